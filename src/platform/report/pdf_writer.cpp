// The PDF writer of laid-out pages: texts, rectangles, lines and images written straight from the display
// lists, the glyphs placed where QPainter::drawText places them on Qt's own PDF writer, each font embedded
// once with only the glyphs the document uses.
#include "platform/report/document.h"
#include "platform/report/pdf_fonts.h"

#include <QDateTime>
#include <QHash>
#include <QPageSize>
#include <cmath>

namespace report {

namespace {

using pdf::appendNumber;

// Scales each channel from 0–255 to PDF's 0–1, so 51 is written as 0.2. `op` chooses what is set:
// "rg" the fill colour, "RG" the stroke colour. The alpha byte is not written.
void appendColor(QByteArray &out, QRgb c, const char *op)
{
    appendNumber(out, qRed(c) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(c) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(c) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// `op` may be any operator that ends in a coordinate pair: "m" and "l" for paths, or "Tm" once the
// caller has written the first four numbers of the matrix.
void appendPoint(QByteArray &out, double x, double y, const char *op)
{
    appendNumber(out, x);
    out += ' ';
    appendNumber(out, y);
    out += ' ';
    out += op;
    out += '\n';
}

// Only adds the rectangle to the current path. The caller must follow it with a painting operator,
// or with "W n" to clip.
void appendRect(QByteArray &out, const QRectF &r)
{
    appendNumber(out, r.x());
    out += ' ';
    appendNumber(out, r.y());
    out += ' ';
    appendNumber(out, r.width());
    out += ' ';
    appendNumber(out, r.height());
    out += " re\n";
}

// A PDF text string: UTF-16 with its byte-order mark, in hexadecimal.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    static const char digits[] = "0123456789ABCDEF";
    // Works on UTF-16 units, so a character outside the basic plane goes out as its two
    // surrogates, which is what UTF-16 requires. "A" (U+0041) becomes 0041.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += digits[(u >> 12) & 15];
        out += digits[(u >> 8) & 15];
        out += digits[(u >> 4) & 15];
        out += digits[u & 15];
    }
    return out + '>';
}

// The graphics state a page's content stream is in, so that only changes are written.
struct State {
    // These defaults must match what a page starts with: black and width 1 are PDF's own initial
    // values, and cap 2 is set by the "2 J" that writePage() puts at the top of each stream. If
    // they differ, pen() leaves out a change the page needs.
    QRgb fill = 0xff000000, stroke = 0xff000000;
    double lineWidth = 1;
    int cap = 2;
};

// Writes one document in one pass. Pages come first and gather the fonts and images they show; the
// objects those refer to follow once the last page is known. The document is held by reference and
// must outlive the writer, and m_objects is declared before m_fonts because the fonts are
// constructed with it.
class Writer {
public:
    explicit Writer(const Document &doc, std::function<void(const QByteArray &)> sink = {})
        : m_doc(doc), m_objects(std::move(sink)), m_fonts(m_objects, doc.fonts)
    {
    }

    QByteArray write()
    {
        // Numbers are reserved before anything is written because each page names its parent,
        // while the page tree itself can be written only when all its pages have numbers.
        const int catalog = m_objects.reserve(), pagesObject = m_objects.reserve(), info = m_objects.reserve();
        m_pagesObject = pagesObject;
        std::vector<int> pages;
        pages.reserve(m_doc.pages.size());
        for (const Page &page : m_doc.pages)
            pages.push_back(writePage(page));
        // A document of no page is one blank page of A4, as a printer would give it.
        if (pages.empty()) {
            Page blank;
            // At the page scale of 0.75 this is 595.5 x 842.25 points, which writePage() brings to
            // A4's 595 x 842.
            blank.size = QSizeF(794, 1123);
            pages.push_back(writePage(blank));
        }
        // Laying out text is what decides which glyphs the embedded fonts need, so the fonts wait
        // for the last page, the blank one included.
        m_fonts.write();
        writeImages();

        QByteArray &p = m_objects.begin(pagesObject);
        p += "<</Type/Pages/Count " + QByteArray::number(qulonglong(pages.size())) + "/Kids[";
        for (const int page : pages)
            p += QByteArray::number(page) + " 0 R ";
        p += "]>>";
        m_objects.end();
        m_objects.begin(catalog) += "<</Type/Catalog/Pages " + QByteArray::number(pagesObject) + " 0 R>>";
        m_objects.end();
        QByteArray &i = m_objects.begin(info);
        i += "<</Title" + textString(m_doc.title) + "/Creator" + textString(QStringLiteral("KRDWin")) +
             "/Producer" + textString(QStringLiteral("KRDWin")) + "/CreationDate(D:" +
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")>>";
        m_objects.end();
        return m_objects.finish(catalog, info);
    }

private:
    // Builds the content stream in m_content, noting the fonts and images it uses, then writes the
    // stream and the page dictionary whose resources come from those notes. Returns the page's
    // object number for the page tree.
    int writePage(const Page &page)
    {
        // The page in whole points, a standard size when it is near one, as the printer's page setup has it.
        const QSize points = QPageSize(QSizeF(page.size.width() * 72.0 / UnitsPerInch,
                                              page.size.height() * 72.0 / UnitsPerInch),
                                       QPageSize::Point)
                                 .sizePoints();
        const double width = points.width(), height = points.height();
        QByteArray &c = m_content;
        c.clear();
        // Design units with y down, as the pages are laid out.
        c += "0.75 0 0 -0.75 0 ";
        // The shift by the page height puts design y 0 at the top edge, since PDF counts upwards
        // from the bottom. On a page 842 points high, design y 100 lands at 842 - 75 = 767.
        appendNumber(c, height);
        // Square line caps and bevelled joins; the cap must agree with the initial value in State.
        c += " cm 2 J 2 j\n";
        // A content stream starts from the default graphics state, so nothing carries over from
        // the page before.
        State state;
        // Both sets belong to one page: they become its resource dictionary, and an entry left
        // over would list things this page does not show.
        m_pageFonts.clear();
        m_pageImages.clear();
        for (const PageItem &item : page.items) {
            switch (item.kind) {
            case PageItem::Text:
                if (item.textLength > 0)
                    text(item, page.text(item), state);
                break;
            case PageItem::Rect: {
                // A pen width of 0 means no outline and a fully transparent fill means no fill;
                // with neither, nothing is written.
                const bool stroke = item.penWidth > 0, fill = qAlpha(item.fill) != 0;
                if (!stroke && !fill)
                    break;
                // The cap is asked for each time because a text's underlines may have left it at
                // 0.
                if (stroke)
                    pen(state, item.color, item.penWidth, 2);
                if (fill && state.fill != item.fill) {
                    appendColor(c, item.fill, "rg");
                    state.fill = item.fill;
                }
                // Colours and line settings are written before this point, since PDF allows no
                // such operators between building a path and painting it.
                appendRect(c, item.rect);
                // "B" fills and then strokes, "S" only strokes, "f" only fills.
                c += stroke ? (fill ? "B\n" : "S\n") : "f\n";
                break;
            }
            case PageItem::Line:
                // A width of 0 would be PDF's thinnest device line, which varies with the printer,
                // so lines get at least 0.1 unit.
                pen(state, item.color, std::max(0.1f, item.penWidth), 2);
                appendPoint(c, item.rect.left(), item.rect.top(), "m");
                appendPoint(c, item.rect.right(), item.rect.bottom(), "l");
                c += "S\n";
                break;
            case PageItem::Image:
                // An index outside the document's images draws nothing, and so never reaches the
                // page's resources.
                if (item.image >= 0 && item.image < m_doc.images.size()) {
                    const QRectF &r = item.rect;
                    c += "q ";
                    // PDF draws an image into a unit square with y up, so the height is negated to
                    // undo the page's flip and the origin goes to the lower edge. A 100 x 50 image
                    // at (10, 20) gets "100 0 0 -50 10 70": its top, y 1, lands at 70 - 50 = 20.
                    appendNumber(c, r.width());
                    c += " 0 0 ";
                    appendNumber(c, -r.height());
                    c += ' ';
                    appendNumber(c, r.x());
                    c += ' ';
                    appendNumber(c, r.y() + r.height());
                    c += " cm /I" + QByteArray::number(item.image) + " Do Q\n";
                    m_pageImages.insert(item.image);
                    m_usedImages.insert(item.image);
                }
                break;
            }
        }
        const int contents = m_objects.reserve();
        m_objects.stream(contents, {}, c);

        const int object = m_objects.reserve();
        QByteArray &p = m_objects.begin(object);
        p += "<</Type/Page/Parent " + QByteArray::number(m_pagesObject) + " 0 R/MediaBox[0 0 ";
        appendNumber(p, width);
        p += ' ';
        appendNumber(p, height);
        p += "]/Contents " + QByteArray::number(contents) + " 0 R/Resources<<";
        if (!m_pageFonts.isEmpty()) {
            p += "/Font<<";
            for (const int font : std::as_const(m_pageFonts))
                p += m_fonts.resourceName(font) + ' ' + QByteArray::number(m_fonts.object(font)) + " 0 R";
            p += ">>";
        }
        if (!m_pageImages.isEmpty()) {
            p += "/XObject<<";
            // imageObject() only hands out a number here; the pixels follow in writeImages().
            for (const int image : std::as_const(m_pageImages))
                p += "/I" + QByteArray::number(image) + ' ' + QByteArray::number(imageObject(image)) + " 0 R";
            p += ">>";
        }
        p += ">>>>";
        m_objects.end();
        return object;
    }

    // Writes only the settings that differ from `state` and records them there, so any other code
    // that changes the stroke colour, width or cap must update `state` too.
    void pen(State &state, QRgb color, double width, int cap)
    {
        if (state.stroke != color) {
            appendColor(m_content, color, "RG");
            state.stroke = color;
        }
        if (state.lineWidth != width) {
            appendNumber(m_content, width);
            m_content += " w\n";
            state.lineWidth = width;
        }
        if (state.cap != cap) {
            m_content += QByteArray::number(cap) + " J\n";
            state.cap = cap;
        }
    }

    // Lays the text out into m_laid, which is reused between items, then writes the clip, the
    // glyph runs and the underlines in that order.
    void text(const PageItem &item, QStringView text, State &state)
    {
        m_fonts.layout(item, text, m_laid);
        QByteArray &c = m_content;
        if (m_laid.runs.empty() && m_laid.underlines.empty())
            return;
        // "Q" puts back the viewer's state as it was at "q", so the copy kept here must go back at
        // the same moment, or later items would skip changes they need.
        const State outside = state;
        if (m_laid.clip) {
            c += "q ";
            appendRect(c, item.rect);
            c += "W n\n";
        }
        if (state.fill != item.color) {
            appendColor(c, item.color, "rg");
            state.fill = item.color;
        }
        if (!m_laid.runs.empty()) {
            c += "BT\n";
            // State does not track the font, so each text block starts with none and selects one
            // for its first run.
            int font = -1;
            static const char digits[] = "0123456789ABCDEF";
            for (const pdf::GlyphRun &run : m_laid.runs) {
                if (run.font != font) {
                    font = run.font;
                    m_pageFonts.insert(font);
                    c += m_fonts.resourceName(font) + ' ';
                    appendNumber(c, m_fonts.size(font));
                    c += " Tf\n";
                }
                const bool two = m_fonts.twoByteCodes(font);
                const double size = m_fonts.size(font);
                // The page's y axis points down, so the text matrix flips it again to keep the
                // glyphs upright. It is absolute, so each run is placed independently of the one
                // before. A run must hold at least one glyph, as its first x is read here.
                c += "1 0 0 -1 ";
                appendPoint(c, run.x.front(), run.y, "Tm");
                // Glyphs follow each other by their widths; where a glyph stands elsewhere, the gap is given.
                c += "[<";
                // Where the viewer will stand after the glyphs so far, going by the font's widths.
                double at = run.x.front();
                for (size_t i = 0; i < run.codes.size(); ++i) {
                    const double gap = run.x[i] - at;
                    if (std::abs(gap) > 1e-4) {
                        c += "> ";
                        // Numbers in TJ are thousandths of the font size and are subtracted from
                        // the position, hence the minus sign. A gap of 0.6 at size 12 is written
                        // as -50 and moves the next glyph 0.6 to the right.
                        appendNumber(c, -gap * 1000.0 / size);
                        c += " <";
                    }
                    const quint16 code = run.codes[i];
                    // The number of hex digits must match the font's code length: 0x2A is "002A"
                    // in a two-byte font and "2A" in a one-byte font.
                    if (two) {
                        c += digits[code >> 12];
                        c += digits[(code >> 8) & 15];
                    }
                    c += digits[(code >> 4) & 15];
                    c += digits[code & 15];
                    at = run.x[i] + m_fonts.advance(font, code);
                }
                c += ">]TJ\n";
            }
            c += "ET\n";
        }
        // Underlines are paths, which PDF does not allow inside a text block, so they wait until
        // "ET".
        if (!m_laid.underlines.empty()) {
            // Cap 0 ends the line exactly at its end points. With the page's usual square cap, an
            // underline of width 1 from 10 to 50 would cover 9.5 to 50.5.
            pen(state, item.color, m_laid.underlineWidth, 0);
            for (const QLineF &line : m_laid.underlines) {
                appendPoint(c, line.x1(), line.y1(), "m");
                appendPoint(c, line.x2(), line.y2(), "l");
                c += "S\n";
            }
        }
        if (m_laid.clip) {
            c += "Q\n";
            state = outside;
        }
    }

    // The first request for an image reserves its object and later pages get the same number, so
    // an image shown on many pages is embedded once.
    int imageObject(int image)
    {
        auto found = m_imageObjects.constFind(image);
        if (found != m_imageObjects.constEnd())
            return *found;
        const int object = m_objects.reserve();
        m_imageObjects.insert(image, object);
        return object;
    }

    // Covers exactly the images some page listed in its resources, so it must run after the last
    // page.
    void writeImages()
    {
        for (auto it = m_imageObjects.cbegin(); it != m_imageObjects.cend(); ++it) {
            const QImage &source = m_doc.images.at(it.key());
            const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
            QByteArray pixels;
            pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
            // Qt pads each row to a multiple of four bytes and PDF expects none, so rows are
            // copied one by one: for 5 pixels, 15 of the 16 bytes.
            for (int y = 0; y < rgb.height(); ++y)
                pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
            QByteArray dictionary = "/Type/XObject/Subtype/Image/Width " + QByteArray::number(rgb.width()) +
                                    "/Height " + QByteArray::number(rgb.height()) +
                                    "/ColorSpace/DeviceRGB/BitsPerComponent 8";
            // RGB pixels carry no transparency, so it goes into a grey image of its own that the
            // picture names as its soft mask.
            if (source.hasAlphaChannel()) {
                const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
                QByteArray mask;
                for (int y = 0; y < alpha.height(); ++y)
                    mask.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
                const int maskObject = m_objects.reserve();
                m_objects.stream(maskObject,
                                 "/Type/XObject/Subtype/Image/Width " + QByteArray::number(alpha.width()) +
                                     "/Height " + QByteArray::number(alpha.height()) +
                                     "/ColorSpace/DeviceGray/BitsPerComponent 8",
                                 mask);
                dictionary += "/SMask " + QByteArray::number(maskObject) + " 0 R";
            }
            m_objects.stream(it.value(), dictionary, pixels);
        }
    }

    const Document &m_doc;
    pdf::Objects m_objects;
    pdf::Fonts m_fonts;
    pdf::Fonts::Laid m_laid;
    QByteArray m_content;
    int m_pagesObject = 0;
    QSet<int> m_pageFonts, m_pageImages, m_usedImages;
    QHash<int, int> m_imageObjects;
};

} // namespace

// With no sink the writer keeps everything, so the returned bytes are the whole file.
QByteArray pdf::documentBytes(const Document &doc)
{
    return Writer(doc).write();
}

// The writer hands over pieces as it goes, and write() returns only what is left, the
// cross-reference table included, which goes to the sink last.
void pdf::writeDocument(const Document &doc, const std::function<void(const QByteArray &)> &sink)
{
    sink(Writer(doc, sink).write());
}

} // namespace report
