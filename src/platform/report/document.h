// Laid-out report pages: each page is a display list of texts, rectangles, lines and images in design units
// (pixels at 96 per inch, the unit the report designs use), never a bitmap. A report is laid out once into a
// Document; the preview and the printer draw it with the one page painter (paintPage), the PDF writer writes
// the same lists with the texts where the painter puts them, and the text, CSV and HTML exports and the saved
// page file read the same lists.
//
//   report::Document doc = rel.prepare();
//   report::writePdf(doc, "/tmp/folha.pdf");          // throws report::Error on a file error
//   report::saveDocument(doc, "/tmp/folha.QRP");       // our own page file; loadDocument reads it back
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

class QFont;
class QPaintDevice;
class QPainter;

namespace report {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Design units per inch; a page of A4 is 794 x 1123 units.
constexpr double UnitsPerInch = 96.0;

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

struct PageItem {
    enum Kind : quint8 { Text, Rect, Line, Image };
    Kind kind = Text;
    bool wordWrap = false;
    quint16 font = 0;        // index into Document::fonts (texts)
    int alignment = 0;       // Qt::Alignment (texts)
    float penWidth = 1;      // rectangles and lines; 0 = no outline
    QRgb color = 0xff000000; // text or pen colour
    QRgb fill = 0;           // rectangle brush; alpha 0 = none
    int image = -1;          // index into Document::images (images)
    QRectF rect;             // lines run from rect.topLeft() to rect.bottomRight()
    quint32 textStart = 0;   // the text: a slice of Page::texts (see Page::text)
    quint32 textLength = 0;
};

// The texts of a page live in one string, each item holding its slice: a page of a few hundred texts costs
// one allocation instead of one per text.
struct Page {
    QSizeF size; // design units
    std::vector<PageItem> items;
    QString texts;
    QStringView text(const PageItem &item) const
    {
        return QStringView(texts).mid(item.textStart, item.textLength);
    }
    void setText(PageItem &item, QStringView text)
    {
        item.textStart = quint32(texts.size());
        item.textLength = quint32(text.size());
        texts += text;
    }
};

// The pages of a document. The first pages stay in memory; past them, every page but the last is written to a
// temporary file once the next one starts and read back when asked for, so a long report holds a small index
// per page instead of its display lists. A page asked for through the non-const accessors stays in memory
// from then on (it may be changed). A reference returned by a const accessor stays valid until a few other
// pages have been read through them.
class PageList {
public:
    PageList();
    ~PageList();
    PageList(const PageList &other);
    PageList &operator=(const PageList &other);
    PageList(PageList &&) noexcept;
    PageList &operator=(PageList &&) noexcept;

    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    void reserve(size_t n) { m_slots.reserve(n); }
    void push_back(Page page);
    const Page &operator[](size_t i) const;
    Page &operator[](size_t i);
    const Page &at(size_t i) const;
    const Page &front() const { return (*this)[0]; }
    const Page &back() const { return (*this)[size() - 1]; }
    Page &back() { return (*this)[size() - 1]; }
    // Pages kept in memory before any is written aside; 0 keeps them all.
    static constexpr size_t ResidentPages = 64;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Page;
        using difference_type = std::ptrdiff_t;
        using pointer = const Page *;
        using reference = const Page &;
        const_iterator(const PageList *list, size_t i) : m_list(list), m_i(i) {}
        const Page &operator*() const { return (*m_list)[m_i]; }
        const Page *operator->() const { return &(*m_list)[m_i]; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const PageList *m_list;
        size_t m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Spill;
    struct Slot {
        std::unique_ptr<Page> resident;
        qint64 offset = -1; // in the spill file
        qint64 length = 0;
    };
    void spill(size_t i);
    Page load(size_t i) const;

    std::vector<Slot> m_slots;
    std::shared_ptr<Spill> m_spill; // shared by copies: pages written aside never change
    struct Cached {
        size_t index = size_t(-1);
        std::unique_ptr<Page> page;
    };
    mutable std::array<Cached, 4> m_cache;
    mutable size_t m_nextCache = 0;
};

struct Document {
    QString title;
    QList<FontSpec> fonts;
    QList<QImage> images;
    PageList pages;
    bool cancelled = false; // the layout was stopped before its end

    int pageCount() const { return int(pages.size()); }
    // The index of `font` in fonts, added when new.
    quint16 fontIndex(const FontSpec &font);
    // The texts of a page in reading order (top to bottom, then left to right), one entry per line of the
    // page; items whose tops lie within half a line of each other share a line.
    QList<QStringList> pageLines(int page) const;
};

// The QFont of a font description for painting on `device` at design scale (the painter maps design units to
// the device). Without a device, the font measures in design units.
QFont fontFor(const FontSpec &spec, const QPaintDevice *device = nullptr);

// Draws one page in design units on the painter as it is transformed: the preview scales it by its zoom,
// the printer by its resolution over UnitsPerInch.
void paintPage(QPainter &painter, const Document &doc, int page);

// Writers. Each writes to a temporary file beside the target and renames it when complete, so a failure
// never leaves half a file; a failure throws Error naming the file.
// PDF: each font embedded once with only the glyphs the document uses; the texts read back by any reader.
void writePdf(const Document &doc, const QString &path);
// The lines of a page as plain text, the texts placed at their columns (what exportText writes of it).
QStringList pageTextLines(const Document &doc, int page);
// Plain text in Windows-1252: each page's lines, the texts placed at their columns; pages end with a form
// feed.
void exportText(const Document &doc, const QString &path);
// One record per line of a page, its texts as comma-separated fields, quoted where needed; Windows-1252.
void exportCsv(const Document &doc, const QString &path);
// One HTML document (UTF-8) with every page positioned as laid out.
void exportHtml(const Document &doc, const QString &path);
// Our own page file (conventionally named ".QRP"): every page's display list, to be shown again later.
void saveDocument(const Document &doc, const QString &path);
// Throws Error when the file is missing, not a page file of ours, or damaged.
Document loadDocument(const QString &path);

} // namespace report
