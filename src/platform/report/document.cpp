/*
 * Turns a laid-out Document into painted pages, PDF, text, CSV, HTML or a binary page file, and
 * reads that page file back. The text-based outputs share textLines, which sorts a page's texts
 * into lines; painting and HTML instead follow the items in their stored order, so later items
 * cover earlier ones. Output bytes are built in memory and handed to save, except for PDF, which
 * streams to its file. saveDocument and loadDocument must agree field by field, as must PageList's
 * spill and load. PageList sits under all of this, fetching pages from a temporary file as the
 * loops reach them.
 */
#include "platform/report/document.h"
#include "platform/report/pdf_fonts.h"

#include "platform/xbase/codepage.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

namespace report {

// The base class gets the text as UTF-8 for what(), while message() keeps the QString for display.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

// Equal descriptions share one entry, so an index identifies a font for the whole document and
// entries must not be reordered once items refer to them.
quint16 Document::fontIndex(const FontSpec &font)
{
    const qsizetype at = fonts.indexOf(font);
    if (at >= 0)
        return quint16(at);
    // Indexes are stored in 16 bits. The test lets the list grow to 65535 fonts, making 65534 the
    // highest index; a font already listed is still found when the list is full.
    if (fonts.size() >= 0xFFFF)
        throw Error(QStringLiteral("Fontes demais no relatório"));
    fonts.append(font);
    return quint16(fonts.size() - 1);
}

namespace {

// Text exports are Windows-1252, as the program's other text files; a character it cannot hold becomes "?".
QByteArray windows1252(const QString &text)
{
    const xbase::CodePage &page = xbase::CodePage::cp1252();
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each UTF-16 unit gives exactly one byte, so columns worked out from QString sizes still hold
    // in the written file.
    for (const QChar c : text) {
        const int b = page.byteOf(c.unicode());
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

// The text items of a page grouped into lines, each line ordered left to right.
std::vector<std::vector<const PageItem *>> textLines(const Page &page)
{
    // The result points into page.items, so the page must stay alive and unchanged while the lines
    // are used. For a page read through PageList's const accessors, that means not reading several
    // other pages meanwhile.
    std::vector<const PageItem *> texts;
    for (const PageItem &item : page.items)
        if (item.kind == PageItem::Text && item.textLength > 0)
            texts.push_back(&item);
    // The sort is stable so that texts with equal tops keep their item order, which then also
    // settles ties in the left-to-right sort below.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    std::vector<std::vector<const PageItem *>> lines;
    double lineTop = 0;
    double tolerance = 0;
    for (const PageItem *item : texts) {
        // The limit is measured from the first text of the line and does not move as others join,
        // so a staircase of texts cannot drift into one line. With a first text at top 10 and
        // height 12, the tolerance is 6: a text at 14 joins, one at 20 starts a new line.
        if (lines.empty() || item->rect.top() > lineTop + tolerance) {
            lines.emplace_back();
            lineTop = item->rect.top();
            // The floor of 2 units keeps very low texts from splitting over tiny differences in
            // their tops.
            tolerance = std::max(2.0, item->rect.height() / 2);
        }
        lines.back().push_back(item);
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(), [](const PageItem *a, const PageItem *b) {
            return a->rect.left() < b->rect.left();
        });
    return lines;
}

// The file is replaced only once every byte is on the disk.
void save(const QString &path, const QByteArray &bytes)
{
    // File errors are rethrown as report::Error with the path added, so callers of the exports
    // handle one error type.
    try {
        xbase::io::writeFile(path, bytes);
    } catch (const xbase::Error &e) {
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, e.message()));
    }
}

} // namespace

QList<QStringList> Document::pageLines(int page) const
{
    QList<QStringList> result;
    // at() rejects a bad page number with std::out_of_range; a negative one becomes a huge size_t
    // and is rejected too.
    const Page &p = pages.at(size_t(page));
    for (const auto &line : textLines(p)) {
        QStringList texts;
        for (const PageItem *item : line)
            texts.append(p.text(*item).toString());
        result.append(texts);
    }
    return result;
}

QFont fontFor(const FontSpec &spec, const QPaintDevice *device)
{
    QFont font(spec.family);
    // The painter maps design units to the device, so the font is sized as if the device had the design's
    // resolution.
    const double dpi = device ? device->logicalDpiY() : UnitsPerInch;
    // An 8-point text on a 600 dpi device is set to 8 * 96 / 600 = 1.28 points, which is 10.67
    // device pixels, the same number as 8 points give in units at 96 per inch. The painter's
    // scaling then brings it to its real size. The floor is there because Qt requires a point size
    // above zero.
    font.setPointSizeF(std::max(0.01, spec.pointSize * UnitsPerInch / dpi));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setKerning(false);
    return font;
}

void paintPage(QPainter &painter, const Document &doc, int index)
{
    const Page &page = doc.pages.at(size_t(index));
    // Pens, brushes, fonts and hints set below are undone by the restore at the end, so the
    // caller's painter keeps its state and transform.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Fonts are built once for the page, in the order of doc.fonts, so that item.font indexes both
    // lists.
    std::vector<QFont> fonts;
    fonts.reserve(size_t(doc.fonts.size()));
    for (const FontSpec &spec : doc.fonts)
        fonts.push_back(fontFor(spec, painter.device()));
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Text:
            // An index beyond the list leaves the painter's current font in place instead of
            // reading past the end.
            if (item.font < fonts.size())
                painter.setFont(fonts[item.font]);
            painter.setPen(QColor::fromRgba(item.color));
            painter.drawText(item.rect, item.alignment | (item.wordWrap ? Qt::TextWordWrap : 0),
                             page.text(item).toString());
            break;
        case PageItem::Rect:
            // Zero must be turned into NoPen here, because Qt draws a pen of width 0 as a
            // one-pixel line.
            if (item.penWidth > 0)
                painter.setPen(QPen(QColor::fromRgba(item.color), item.penWidth));
            else
                painter.setPen(Qt::NoPen);
            painter.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            break;
        case PageItem::Line:
            // The minimum of 0.1 units keeps a zero width from becoming Qt's cosmetic pen, which
            // stays one pixel wide at any scale.
            painter.setPen(QPen(QColor::fromRgba(item.color), std::max(0.1f, item.penWidth)));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Image:
            if (item.image >= 0 && item.image < doc.images.size())
                painter.drawImage(item.rect, doc.images.at(item.image));
            break;
        }
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------- PDF

void writePdf(const Document &doc, const QString &path)
{
    // Written to the file as it is made: a long document's file is never held whole.
    try {
        xbase::io::AtomicFile file(path);
        // Each block the PDF writer produces goes straight to the file. The commit comes after the
        // last one, so an exception on the way skips it.
        pdf::writeDocument(doc, [&](const QByteArray &bytes) { file.write(bytes); });
        file.commit();
    } catch (const xbase::Error &e) {
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, e.message()));
    }
}

// ---------------------------------------------------------------------------------------------- exports

namespace {

// Columns of the text export: one character per this many design units (an 8-point text's average width).
constexpr double UnitsPerColumn = 6.0;

// Builds the line from left to right and relies on the order textLines gives; each text is placed
// relative to what is already in the string.
QString textOfLine(const Page &page, const std::vector<const PageItem *> &line)
{
    QString out;
    for (const PageItem *item : line) {
        // A line break inside a text would split the output line, so it becomes a blank, which
        // also keeps the text's length.
        const QString text = page.text(*item).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
        int column = int(std::lround(item->rect.left() / UnitsPerColumn));
        const int last = int(std::lround(item->rect.right() / UnitsPerColumn));
        // With edges at columns 10 and 20, a right-aligned text of 5 characters starts at 20 - 5 =
        // 15, and a centred one of 4 starts at (10 + 20 - 4) / 2 = 13.
        if (item->alignment & Qt::AlignRight)
            column = last - int(text.size());
        else if (item->alignment & Qt::AlignHCenter)
            column = (column + last - int(text.size())) / 2;
        // Texts never run into each other: at least one blank between two.
        const int minimum = out.isEmpty() ? 0 : int(out.size()) + 1;
        // This also catches negative columns: a 12-character text right-aligned to column 8 would
        // start at -4 and is moved to 0. A text pushed right this way can push the following ones
        // in turn.
        column = std::max(column, minimum);
        out += QString(column - out.size(), QLatin1Char(' '));
        out += text;
    }
    return out;
}

// Quotes are doubled inside a quoted field, so a"b becomes "a""b". Fields without a comma, quote
// or line break pass unchanged.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString px(double v)
{
    // QString::number uses a decimal point whatever the system's locale, as CSS requires.
    return QString::number(v, 'f', 2) + QLatin1String("px");
}

// The alpha is dropped here, so a caller that treats alpha 0 as no colour must test it first, as
// the rectangle fill in exportHtml does.
QString cssColor(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

} // namespace

QStringList pageTextLines(const Document &doc, int index)
{
    const Page &page = doc.pages.at(size_t(index));
    QStringList lines;
    for (const auto &line : textLines(page))
        lines.append(textOfLine(page, line));
    return lines;
}

void exportText(const Document &doc, const QString &path)
{
    QString out;
    // A page without texts still adds its form feed, so the number of form feeds matches the
    // number of pages.
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const QString &line : pageTextLines(doc, p))
            out += line + QLatin1String("\r\n");
        out += QLatin1Char('\f');
    }
    save(path, windows1252(out));
}

void exportCsv(const Document &doc, const QString &path)
{
    QString out;
    // Pages follow each other without a separator, and a record has as many fields as its line has
    // texts, so field counts can differ between records. Line breaks inside a text are kept,
    // within quotes.
    for (const Page &page : doc.pages) {
        for (const auto &line : textLines(page)) {
            QStringList fields;
            for (const PageItem *item : line)
                fields.append(csvField(page.text(*item).toString()));
            out += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
        }
    }
    save(path, windows1252(out));
}

void exportHtml(const Document &doc, const QString &path)
{
    QString out;
    out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           doc.title.toHtmlEscaped() + QLatin1String("</title>\n<style>\n") +
           QLatin1String(".page{position:relative;margin:8px auto;background:#fff;border:1px solid #999;"
                         "overflow:hidden}\n.page div,.page img{position:absolute;box-sizing:border-box}\n"
                         ".page .t{white-space:pre;overflow:hidden}\n</style>\n</head>\n<body>\n");
    for (const Page &page : doc.pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(px(page.size.width()), px(page.size.height()));
        // Items are written in display-list order; absolutely positioned elements without a
        // z-index stack in document order, which gives the same overlaps as painting.
        for (const PageItem &item : page.items) {
            const QRectF &r = item.rect;
            switch (item.kind) {
            case PageItem::Text: {
                // An index outside the list falls back to the default FontSpec, so the text is
                // still shown.
                const FontSpec font = item.font < doc.fonts.size() ? doc.fonts.at(item.font) : FontSpec();
                QString align = QStringLiteral("left");
                if (item.alignment & Qt::AlignRight)
                    align = QStringLiteral("right");
                else if (item.alignment & Qt::AlignHCenter)
                    align = QStringLiteral("center");
                // All values go into one arg() call, which replaces the markers in a single pass;
                // a percent sign in a font name is therefore not taken for a marker. The page text
                // is appended outside it. The pre-wrap suffix comes as an inline style and so
                // overrides the "t" class for wrapped texts.
                out += QStringLiteral("<div class=\"t\" style=\"left:%1;top:%2;width:%3;height:%4;"
                                      "font-family:'%5';font-size:%6pt;font-weight:%7;font-style:%8;"
                                      "text-decoration:%9;text-align:%10;color:%11%12\">")
                           .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()),
                                font.family.toHtmlEscaped(), QString::number(font.pointSize),
                                font.bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                                font.italic ? QStringLiteral("italic") : QStringLiteral("normal"),
                                font.underline ? QStringLiteral("underline") : QStringLiteral("none"), align,
                                cssColor(item.color),
                                item.wordWrap ? QStringLiteral(";white-space:pre-wrap") : QString()) +
                       page.text(item).toString().toHtmlEscaped() + QLatin1String("</div>\n");
                break;
            }
            case PageItem::Rect:
                // The border-box sizing in the style sheet counts the border within the given
                // width and height. A pen width of 0 gives a border of 0.00px, hence no outline.
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;border:%5 solid %6%7\">"
                                      "</div>\n")
                           .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()), px(item.penWidth),
                                cssColor(item.color),
                                qAlpha(item.fill) ? QStringLiteral(";background:") + cssColor(item.fill)
                                                  : QString());
                break;
            case PageItem::Line: {
                // Only the horizontal and vertical rules a report draws.
                const QRectF n = r.normalized();
                // The rule is drawn as a filled box whose thin side is raised to this width. A
                // line from (100,50) to (20,50) with pen 0.5 is normalized to left 20, width 80,
                // height 0, and comes out 80 by 1.
                const double w = std::max(1.0, double(item.penWidth));
                out +=
                    QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                        .arg(px(n.left()), px(n.top()), px(std::max(n.width(), w)),
                             px(std::max(n.height(), w)), cssColor(item.color));
                break;
            }
            case PageItem::Image: {
                // This break leaves the switch, so just the item with the bad index is skipped.
                if (item.image < 0 || item.image >= doc.images.size())
                    break;
                QByteArray png;
                // The picture is embedded as base64, so the HTML needs no files beside it. An
                // image is encoded again for each item that shows it.
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                doc.images.at(item.image).save(&buffer, "PNG");
                out += QStringLiteral("<img style=\"left:%1;top:%2;width:%3;height:%4\" src=\"data:image/png;"
                                      "base64,%5\" alt=\"\">\n")
                           .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()),
                                QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        out += QLatin1String("</div>\n");
    }
    out += QLatin1String("</body>\n</html>\n");
    save(path, out.toUtf8());
}

// -------------------------------------------------------------------------------------------- page file
//
// Layout (big-endian): the magic "KRDQRP", format version (quint16), title, the fonts (family, point size,
// style bits), the images (PNG bytes), then the pages (size and items). Texts and byte blocks carry their
// length first; every length and count is checked against what is left of the file before anything is
// allocated, so a damaged file is refused instead of read wrongly.

namespace {

// The array also holds a terminating zero; the reader and the writer use just the first six bytes.
constexpr char PageFileMagic[] = "KRDQRP";
// loadDocument accepts exactly this number, so a change to the order or width of any field needs a
// new one.
constexpr quint16 PageFileVersion = 1;

// The length is written by hand rather than through QDataStream's own QByteArray operator, which
// marks null arrays specially; here null and empty both become a length of 0.
void writeBytes(QDataStream &out, const QByteArray &bytes)
{
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

void writeString(QDataStream &out, const QString &text)
{
    writeBytes(out, text.toUtf8());
}

// Reads the fields in file order and throws through fail() at the first one that is missing or
// impossible, so loadDocument needs no status checks of its own.
class PageFileReader {
public:
    PageFileReader(const QByteArray &data, const QString &path) : m_data(data), m_path(path)
    {
        m_buffer.setData(m_data);
        m_buffer.open(QIODevice::ReadOnly);
        m_in.setDevice(&m_buffer);
        m_in.setByteOrder(QDataStream::BigEndian);
    }

    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("O arquivo %1 não é um relatório salvo válido").arg(m_path));
    }
    qint64 remaining() const { return m_buffer.size() - m_buffer.pos(); }
    // T fixes how many bytes are consumed, so it must be the exact type saveDocument wrote. The
    // status is checked after each value, so a default left by a short read does not reach the
    // caller.
    template <class T> T read()
    {
        T v{};
        m_in >> v;
        if (m_in.status() != QDataStream::Ok)
            fail();
        return v;
    }
    // A count of entries of at least `minBytes` each.
    quint32 count(qint64 minBytes)
    {
        const auto n = read<quint32>();
        // The product is taken in 64 bits so that a large count cannot wrap around. With 500 bytes
        // left, a claim of 10 items of at least 64 bytes needs 640 and is refused before the
        // caller reserves memory.
        if (qint64(n) * minBytes > remaining())
            fail();
        return n;
    }
    QByteArray bytes()
    {
        const quint32 n = count(1);
        // The count has already been compared with the remaining bytes, so this allocation cannot
        // exceed the file's size. It may start uninitialized because the read fills all of it or
        // fails.
        QByteArray b(qsizetype(n), Qt::Uninitialized);
        if (n && m_in.readRawData(b.data(), int(n)) != int(n))
            fail();
        return b;
    }
    QString string() { return QString::fromUtf8(bytes()); }
    bool atEnd() const { return m_buffer.atEnd(); }

private:
    QByteArray m_data;
    QString m_path;
    // Declared before the stream that reads from it, so the stream is destroyed first.
    QBuffer m_buffer;
    QDataStream m_in;
};

} // namespace

void saveDocument(const Document &doc, const QString &path)
{
    QByteArray data;
    {
        // The inner block ends the stream and its buffer before the bytes are passed to save.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setByteOrder(QDataStream::BigEndian);
        // The reader takes floating-point values as eight-byte doubles, and its minimum sizes
        // count on that.
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out.writeRawData(PageFileMagic, 6);
        out << PageFileVersion;
        writeString(out, doc.title);
        out << quint32(doc.fonts.size());
        for (const FontSpec &f : doc.fonts) {
            writeString(out, f.family);
            // The style bits add up: bold and underlined gives 1 + 4 = 5. loadDocument tests the
            // same bits.
            out << f.pointSize << quint8((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0));
        }
        // Fonts and images precede the pages because the reader checks each item's indexes against
        // lists it has already filled.
        out << quint32(doc.images.size());
        for (const QImage &image : doc.images) {
            QByteArray png;
            QBuffer pngBuffer(&png);
            pngBuffer.open(QIODevice::WriteOnly);
            image.save(&pngBuffer, "PNG");
            writeBytes(out, png);
        }
        out << quint32(doc.pages.size());
        for (const Page &page : doc.pages) {
            out << page.size.width() << page.size.height() << quint32(page.items.size());
            for (const PageItem &item : page.items) {
                // textStart and textLength are left out: each item carries its own text, and the
                // reader rebuilds the slices with setText.
                out << quint8(item.kind) << quint8(item.wordWrap) << item.font << qint32(item.alignment)
                    << double(item.penWidth) << quint32(item.color) << quint32(item.fill)
                    << qint32(item.image) << item.rect.x() << item.rect.y() << item.rect.width()
                    << item.rect.height();
                writeString(out, page.text(item).toString());
            }
        }
    }
    save(path, data);
}

// ---- Page list ----

struct PageList::Spill {
    // Qt deletes the temporary file when this object is destroyed, which happens when the last
    // PageList sharing it lets go.
    QTemporaryFile file;
    // Governs writing alone: once it is false no more pages are put aside, but those already in
    // the file can still be read.
    bool usable = false;
};

PageList::PageList() = default;
PageList::~PageList() = default;
PageList::PageList(PageList &&) noexcept = default;
PageList &PageList::operator=(PageList &&) noexcept = default;

// Pages in memory are copied, while those put aside are shared through the same file. That works
// because spill only appends, so an offset stays good for both lists. The cache is not copied and
// starts empty.
PageList::PageList(const PageList &other) : m_spill(other.m_spill)
{
    m_slots.reserve(other.m_slots.size());
    for (const Slot &s : other.m_slots)
        m_slots.push_back({s.resident ? std::make_unique<Page>(*s.resident) : nullptr, s.offset, s.length});
}

PageList &PageList::operator=(const PageList &other)
{
    if (this != &other) {
        // The copy is complete before anything is replaced, so an exception while copying leaves
        // this list as it was.
        PageList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void PageList::push_back(Page page)
{
    // Adding the 65th page puts page index 63 aside, the 66th puts index 64 aside, and so on;
    // indexes 0 to 62 and the newest page stay in memory. A reference to the previous last page
    // must not be used after this call, since its page may be released here.
    if (!m_slots.empty() && m_slots.size() >= ResidentPages)
        spill(m_slots.size() - 1);
    m_slots.push_back({std::make_unique<Page>(std::move(page)), -1, 0});
}

void PageList::spill(size_t i)
{
    Slot &slot = m_slots[i];
    if (!slot.resident)
        return;
    // The file is created at the first page put aside, so short reports never touch the disk. If
    // opening fails, the object remains with usable false and later calls do not try again.
    if (!m_spill) {
        m_spill = std::make_shared<Spill>();
        m_spill->file.setFileTemplate(QDir::tempPath() + QStringLiteral("/krdwin-paginas-XXXXXX"));
        m_spill->usable = m_spill->file.open();
    }
    if (!m_spill->usable)
        return; // no room aside: the page stays in memory
    QByteArray data;
    {
        // Unlike the saved page file, this form keeps the slice positions and writes the page's
        // texts as one string. Both sides use QDataStream's default settings, and load must read
        // the same fields in the same order.
        QDataStream out(&data, QIODevice::WriteOnly);
        const Page &p = *slot.resident;
        out << p.size << quint32(p.items.size());
        for (const PageItem &item : p.items)
            out << quint8(item.kind) << quint8(item.wordWrap) << item.font << qint32(item.alignment)
                << item.penWidth << quint32(item.color) << quint32(item.fill) << qint32(item.image)
                << item.rect << item.textStart << item.textLength;
        out << p.texts;
    }
    QFile &f = m_spill->file;
    // Writing starts at the end of the file, not at the current position, which load moves and
    // which copies of the list share.
    const qint64 offset = f.size();
    if (!f.seek(offset) || f.write(data) != data.size()) {
        m_spill->usable = false; // a full disk: this page and the next stay in memory
        return;
    }
    // The slot changes after the write has succeeded, so a failed write leaves the page in memory
    // and its slot untouched.
    slot.offset = offset;
    slot.length = data.size();
    slot.resident.reset();
}

// Requires a slot whose page was put aside; both callers check resident first. It moves the
// position of the shared file, so even const reads of a list or its copies must not run on several
// threads at once without a lock.
Page PageList::load(size_t i) const
{
    const Slot &slot = m_slots[i];
    QFile &f = m_spill->file;
    QByteArray data;
    if (f.seek(slot.offset))
        data = f.read(slot.length);
    // A failed seek leaves data empty, so this one comparison catches both that and a short read.
    // The page number in the message counts from 1.
    if (data.size() != slot.length)
        throw Error(QStringLiteral("Não foi possível ler a página %1 do arquivo temporário %2")
                        .arg(i + 1)
                        .arg(f.fileName()));
    QDataStream in(data);
    Page p;
    quint32 count = 0;
    in >> p.size >> count;
    p.items.resize(count);
    for (PageItem &item : p.items) {
        quint8 kind = 0, wrap = 0;
        qint32 alignment = 0, image = 0;
        quint32 color = 0, fill = 0;
        in >> kind >> wrap >> item.font >> alignment >> item.penWidth >> color >> fill >> image >>
            item.rect >> item.textStart >> item.textLength;
        item.kind = PageItem::Kind(kind);
        item.wordWrap = wrap != 0;
        item.alignment = alignment;
        item.color = color;
        item.fill = fill;
        item.image = image;
    }
    in >> p.texts;
    return p;
}

const Page &PageList::operator[](size_t i) const
{
    const Slot &slot = m_slots[i];
    // The page in memory comes first: once a page has been changed through the non-const accessor,
    // the copy in the file may be out of date.
    if (slot.resident)
        return *slot.resident;
    for (const Cached &c : m_cache)
        if (c.index == i)
            return *c.page;
    // The four entries are replaced in turn: after pages 70 to 73 have been read, reading 74
    // replaces 70 and ends references to it. The index is set after the load, so an exception
    // leaves the old entry with its matching index.
    Cached &c = m_cache[m_nextCache];
    m_nextCache = (m_nextCache + 1) % m_cache.size();
    c.page = std::make_unique<Page>(load(i));
    c.index = i;
    return *c.page;
}

Page &PageList::operator[](size_t i)
{
    Slot &slot = m_slots[i];
    if (!slot.resident) {
        slot.resident = std::make_unique<Page>(load(i));
        // The cached copy is dropped because the resident page replaces it and may now change. A
        // const reference to that copy taken earlier ends here.
        for (Cached &c : m_cache)
            if (c.index == i)
                c = Cached{};
    }
    return *slot.resident;
}

const Page &PageList::at(size_t i) const
{
    // The range is checked here alone; operator[], front and back expect an index that exists.
    if (i >= m_slots.size())
        throw std::out_of_range("report page out of range");
    return (*this)[i];
}

Document loadDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    PageFileReader in(file.readAll(), path);
    // Six bytes of magic and two of version are the least a file can hold.
    if (in.remaining() < 8)
        in.fail();
    char magic[6];
    for (char &c : magic)
        c = char(in.read<quint8>());
    // The version is read only when the magic matches, and both must be consumed before the title.
    if (QByteArray(magic, 6) != QByteArray(PageFileMagic, 6) || in.read<quint16>() != PageFileVersion)
        in.fail();

    // Smallest encodings, for the counts: a font 4+8+1 bytes, an image 4, a page 8+8+4, an item 64.
    Document doc;
    doc.title = in.string();
    const quint32 fonts = in.count(13);
    for (quint32 i = 0; i < fonts; ++i) {
        FontSpec f;
        f.family = in.string();
        f.pointSize = in.read<double>();
        const auto style = in.read<quint8>();
        f.bold = style & 1;
        f.italic = style & 2;
        f.underline = style & 4;
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well; the page size check below works the same way.
        if (!(f.pointSize > 0 && f.pointSize < 1000))
            in.fail();
        doc.fonts.append(f);
    }
    const quint32 images = in.count(4);
    for (quint32 i = 0; i < images; ++i) {
        QImage image = QImage::fromData(in.bytes(), "PNG");
        if (image.isNull())
            in.fail();
        doc.images.append(image);
    }
    const quint32 pages = in.count(20);
    // The reserve covers the slots alone. Pages past the resident limit are put aside as they are
    // added, so a long file does not keep all its display lists in memory.
    doc.pages.reserve(pages);
    for (quint32 p = 0; p < pages; ++p) {
        Page page;
        const double w = in.read<double>();
        const double h = in.read<double>();
        if (!(w > 0 && h > 0 && w < 1e5 && h < 1e5))
            in.fail();
        page.size = QSizeF(w, h);
        // The 64 bytes are 1 + 1 + 2 + 4 for kind, wrap, font and alignment, 8 for the pen width,
        // 12 for colour, fill and image, 32 for the rectangle and 4 for the length of an empty
        // text.
        const quint32 items = in.count(64);
        page.items.reserve(items);
        for (quint32 i = 0; i < items; ++i) {
            PageItem item;
            const auto kind = in.read<quint8>();
            // Image is the last enumerator, so this keeps the cast below within the values that
            // the switches handle.
            if (kind > PageItem::Image)
                in.fail();
            item.kind = PageItem::Kind(kind);
            item.wordWrap = in.read<quint8>() != 0;
            item.font = in.read<quint16>();
            item.alignment = in.read<qint32>();
            item.penWidth = float(in.read<double>());
            item.color = in.read<quint32>();
            item.fill = in.read<quint32>();
            item.image = in.read<qint32>();
            const double x = in.read<double>(), y = in.read<double>(), iw = in.read<double>(),
                         ih = in.read<double>();
            item.rect = QRectF(x, y, iw, ih);
            // The text is appended to this page's string and the item receives its slice, so the
            // item must go into the same page.
            page.setText(item, in.string());
            // An index is checked just for the kind that uses it; a rectangle normally carries
            // image -1. Negative widths and heights are allowed, since a line may run left or up.
            if ((item.kind == PageItem::Text && item.font >= doc.fonts.size()) ||
                (item.kind == PageItem::Image && (item.image < 0 || item.image >= doc.images.size())) ||
                !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(iw) || !std::isfinite(ih))
                in.fail();
            page.items.push_back(std::move(item));
        }
        doc.pages.push_back(std::move(page));
    }
    // Bytes left after the last page mean the counts do not match the contents, so the file is
    // refused.
    if (!in.atEnd())
        in.fail();
    return doc;
}

} // namespace report
