/*
 * Reads and changes the first sheet of an .xlsx workbook without holding its whole text. Opening
 * keeps the zip package in memory and indexes the rows; reads then stream the sheet through
 * PartReader and Splitter, parsing one row at a time. Changes gather in Data::edits and
 * removedFrom, and walk() merges them with the stored rows, so reads see them at once. Saving
 * streams the sheet again with the changes applied, puts it in a copy of the package, replaces the
 * file and indexes the result. The order of rows in the sheet is what the merging relies on.
 */
#include "platform/office/xlsx.h"

#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <pugixml.hpp>
#include <zip.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace office {

namespace {

const char *const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Files may write the same element as "row" or "x:row"; names are compared without the prefix, and
// the namespace itself is not looked at.
const char *localName(const pugi::xml_node &n)
{
    const char *name = n.name();
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(const pugi::xml_node &n, const char *local)
{
    return std::strcmp(localName(n), local) == 0;
}

// A null parent gives a null node, so calls can be nested without a test at each level.
pugi::xml_node childNamed(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && isNamed(c, local))
            return c;
    return {};
}

// The element name `local` with the prefix that `like` uses ("x:c" beside "x:row").
std::string sameNamespace(const pugi::xml_node &like, const char *local)
{
    const char *name = like.name();
    const char *colon = std::strchr(name, ':');
    if (!colon)
        return local;
    // The copy includes the colon: from "x:row" and "c" comes "x:c".
    return std::string(name, colon + 1) + local;
}

// The last column a sheet may have (XFD); a reference past it (a damaged or hostile file) reads as one past.
constexpr int kMaxColumn = 16384;

// Reads the letters of a reference as a number in base 26 with digits 1 to 26 and stops at the
// first other character: "AB12" gives 1 * 26 + 2 = 28. A text without leading letters gives 0.
int columnOf(const char *ref)
{
    int col = 0;
    for (; *ref && std::isalpha(static_cast<unsigned char>(*ref)); ++ref) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(*ref)) - 'A' + 1);
        // Checked at each letter, so that a long run of letters cannot overflow the int.
        if (col > kMaxColumn)
            return kMaxColumn + 1;
    }
    return col;
}

QString zipError(zip_t *z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// Reads a whole part into *out; meant for the small ones (workbook, relationships, styles). The
// name is matched without regard to case, and fewer bytes than the package declares count as a
// failure.
bool readEntry(zip_t *z, const char *name, QByteArray *out)
{
    zip_int64_t index = zip_name_locate(z, name, ZIP_FL_NOCASE);
    if (index < 0)
        return false;
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return false;
    zip_file_t *f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f)
        return false;
    out->resize(static_cast<qsizetype>(st.size));
    zip_int64_t n = zip_fread(f, out->data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size);
}

// Part name of a relationship target, relative to the folder of the part that refers to it.
QString resolvePart(const QString &fromFolder, const QString &target)
{
    // A leading "/" counts from the root of the package, whose entries are named without it:
    // "/xl/styles.xml" is the entry "xl/styles.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // From folder "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; cleanPath()
    // also resolves "..".
    return QDir::cleanPath(fromFolder + QLatin1Char('/') + target);
}

// XML 1.0 has no way to hold control characters below 0x20 other than tab, line feed and carriage
// return, not even escaped; one left in a cell would make the sheet unreadable.
QString stripInvalidXml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += c;
    return out;
}

QString textOf(const pugi::xml_node &container)
{
    // <t> directly, or the runs <r><t>; phonetic runs (<rPh>) are not part of the text.
    QString s;
    // A text with mixed formatting is split in several runs, so the pieces are joined in document
    // order.
    for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
        if (isNamed(c, "t"))
            s += QString::fromUtf8(c.text().get());
        else if (isNamed(c, "r"))
            s += QString::fromUtf8(childNamed(c, "t").text().get());
    }
    return s;
}

// The document's text written straight into one buffer (a sheet's text can be large: no stream and copies).
QByteArray saveXml(const pugi::xml_document &doc)
{
    struct Escrita : pugi::xml_writer {
        QByteArray texto;
        void write(const void *data, size_t size) override
        {
            texto.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
        }
    } escrita;
    // format_no_declaration just keeps pugixml from adding a declaration of its own; one that was
    // parsed into the document, as setDate() does for the styles, is still written.
    doc.save(escrita, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The text is a member of a local, which a plain return would copy.
    return std::move(escrita.texto);
}

QString temporaryBeside(const QString &path)
{
    // For "/a/b.xlsx" this is "/a/.b.xlsx.krdtmp": in the workbook's own folder, under a name that
    // cannot be the workbook's.
    QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".krdtmp");
}

// The decompressed text of one part of a package, read in pieces (a sheet's text can be far larger than the
// file: it is never held whole).
class PartReader {
public:
    PartReader() = default;
    ~PartReader() { close(); }
    PartReader(const PartReader &) = delete;
    PartReader &operator=(const PartReader &) = delete;

    // Call it once per reader: the handles are released by the destructor. The package is read in
    // place, not copied, so its bytes must stay unchanged for as long as the reader lives.
    bool open(const QByteArray &package, const QString &part)
    {
        zip_error_t ze;
        zip_error_init(&ze);
        zip_source_t *src =
            zip_source_buffer_create(package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &ze);
        m_zip = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
        // libzip takes the source over only when the archive opens; after a failure it is still
        // ours to free.
        if (!m_zip && src)
            zip_source_free(src);
        zip_error_fini(&ze);
        const zip_int64_t index = m_zip ? zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
        // A part that is not in the package gives false here, and the archive opened for it is
        // closed by the destructor.
        m_file = index >= 0 ? zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0) : nullptr;
        return m_file != nullptr;
    }
    // Serves a text already in memory through the same read(), so that a new workbook's sheet
    // follows the same path as a stored one.
    void openText(const QByteArray &text) { m_text = text; }
    // Up to `size` bytes; 0 at the end, -1 when the part cannot be read.
    qint64 read(char *into, qint64 size)
    {
        if (m_file)
            return zip_fread(m_file, into, static_cast<zip_uint64_t>(size));
        const qint64 n = std::min<qint64>(size, m_text.size() - m_textPos);
        std::memcpy(into, m_text.constData() + m_textPos, static_cast<size_t>(n));
        m_textPos += n;
        return n;
    }

private:
    // The entry is closed before the archive it belongs to. The archive was opened for reading, so
    // discarding it loses nothing.
    void close()
    {
        if (m_file)
            zip_fclose(m_file);
        if (m_zip)
            zip_discard(m_zip);
        m_file = nullptr;
        m_zip = nullptr;
    }
    zip_t *m_zip = nullptr;
    zip_file_t *m_file = nullptr;
    QByteArray m_text;
    qint64 m_textPos = 0;
};

// Splits a part's text at the items of one container element (the rows of <sheetData>, the texts <si> of
// <sst>): every item comes whole, everything else as it is, so that a part is read or copied holding one item
// at a time.
class Splitter {
public:
    // Bytes is what needs no handling and can be copied as it is; Open and Close are the
    // container's tags, OpenEmpty a container written as one self-closing tag, which no Close
    // follows. End is a proper end of the text; Bad means that reading failed or that a markup is
    // cut short.
    enum Kind { Bytes, Marked, Open, OpenEmpty, Item, Close, End, Bad };

    // `marked`: an element before the container given apart (the sheet's <dimension>), or nullptr.
    Splitter(PartReader &in, const char *container, const char *item, const char *marked = nullptr)
        : m_in(in), m_container(container), m_item(item), m_marked(marked)
    {
    }

    // The next piece; `piece` is valid until the next call.
    Kind next(std::string_view *piece)
    {
        // Consumed text is dropped only after 64 KB of it has gathered; erasing at each call would
        // move the rest of the buffer for every small token.
        if (m_pos >= kChunk) {
            m_buf.erase(0, m_pos);
            m_pos = 0;
        }
        const size_t at = m_pos;
        // The end of the text between two tokens is a normal end, unless it came from a failed
        // read.
        if (!ensure(at + 1))
            return m_bad ? Bad : End;
        Kind kind = Bytes;
        size_t end = 0;
        Tag tag;
        if (!token(at, &end, &tag))
            return Bad;
        // Items are looked for only inside the container, and the container and marked element
        // only outside it, so an element of the same name elsewhere passes as Bytes.
        if (!m_inside) {
            if (tag.start && tag.local == m_container) {
                m_prefix = tag.prefix;
                // A self-closing container has no inside; waiting for its end tag would take the
                // rest of the part as its content.
                m_inside = !tag.selfClosing;
                kind = tag.selfClosing ? OpenEmpty : Open;
            } else if (m_marked && tag.start && tag.local == m_marked) {
                kind = Marked;
            }
        } else if (tag.end && tag.local == m_container) {
            m_inside = false;
            kind = Close;
        } else if (tag.start && tag.local == m_item) {
            kind = Item;
            // The item runs to its end tag (items do not nest).
            if (!tag.selfClosing)
                do
                    if (!token(end, &end, &tag))
                        return Bad;
                while (!(tag.end && tag.local == m_item));
        }
        // Offsets stay good while the item is read, since growing the buffer keeps them and
        // erasing waits for the next call. The view is made last, when the buffer no longer moves.
        m_pos = end;
        *piece = std::string_view(m_buf.data() + at, end - at);
        return kind;
    }
    // The namespace prefix of the container's name ("x:" or "").
    const std::string &prefix() const { return m_prefix; }

private:
    // `local` points into the buffer and is good until more text is read; `prefix` is a copy
    // because the splitter keeps the container's. A self-closing tag counts as a start.
    struct Tag {
        bool start = false, end = false, selfClosing = false;
        std::string_view local;
        std::string prefix;
    };

    // Reads on until the buffer holds `size` bytes. False means the text ended first; what was
    // read stays in the buffer.
    bool ensure(size_t size)
    {
        while (m_buf.size() < size) {
            if (m_eof)
                return false;
            const size_t old = m_buf.size();
            m_buf.resize(old + kChunk);
            const qint64 n = m_in.read(m_buf.data() + old, kChunk);
            // The buffer was grown by a full chunk before reading and is cut back to what arrived,
            // so its size is again the end of the known text.
            m_buf.resize(old + static_cast<size_t>(std::max<qint64>(n, 0)));
            // Both an end and an error stop further reading; m_bad remembers which of them it was
            // for next().
            if (n <= 0) {
                m_eof = true;
                m_bad = n < 0;
            }
        }
        return true;
    }
    // The offset of `needle` at or after `from`; npos at the end of the text.
    size_t find(size_t from, std::string_view needle)
    {
        for (;;) {
            const size_t at = std::string_view(m_buf).find(needle, from);
            if (at != std::string_view::npos)
                return at;
            // The needle may be split between two reads, so the search resumes at the last bytes
            // that could start it: for "-->" and 65536 bytes read, at 65534. Starting over from
            // `from` would scan a long text again with every chunk.
            if (m_buf.size() >= needle.size())
                from = std::max(from, m_buf.size() - needle.size() + 1);
            if (!ensure(m_buf.size() + 1))
                return std::string_view::npos;
        }
    }
    // The token at `at` (text up to the next "<", or one markup) ends at *end; an element's tag is described.
    bool token(size_t at, size_t *end, Tag *tag)
    {
        *tag = Tag();
        if (!ensure(at + 1))
            return false;
        // Text at the very end of the part has no "<" after it and runs to the end of the buffer.
        if (m_buf[at] != '<') {
            const size_t next = find(at, "<");
            *end = next == std::string_view::npos ? m_buf.size() : next;
            return true;
        }
        // Nine bytes are the length of "<![CDATA[", the longest opening told apart below. The
        // result is ignored because the text may rightly end sooner, as after a short closing tag.
        ensure(at + 9);
        const std::string_view rest = std::string_view(m_buf).substr(at);
        std::string_view close;
        if (rest.starts_with("<!--"))
            close = "-->";
        else if (rest.starts_with("<![CDATA["))
            close = "]]>";
        else if (rest.starts_with("<?"))
            close = "?>";
        else if (rest.starts_with("<!"))
            close = ">";
        // Comments, CDATA, declarations and instructions are passed over whole, so a "<row>"
        // written inside a comment is not taken for an element.
        if (!close.empty()) {
            const size_t e = find(at + 2, close);
            if (e == std::string_view::npos)
                return false;
            *end = e + close.size();
            return true;
        }
        // A tag: up to the ">" outside quoted values.
        size_t i = at + 1;
        // Holds the quote character that opened the value, as the other kind may appear inside it;
        // a ">" within quotes does not end the tag.
        char quote = 0;
        for (;; ++i) {
            if (!ensure(i + 1))
                return false;
            const char c = m_buf[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        *end = i + 1;
        // Taken after the last ensure(), which may move the buffer and leave earlier views
        // dangling.
        const std::string_view text(m_buf.data() + at, *end - at);
        tag->end = text.size() > 1 && text[1] == '/';
        tag->start = !tag->end;
        // The character before the closing ">" decides: "<row/>" is complete by itself.
        tag->selfClosing = text.size() > 2 && text[text.size() - 2] == '/';
        const size_t nameAt = tag->end ? 2 : 1;
        size_t nameEnd = nameAt;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])) &&
               text[nameEnd] != '/' && text[nameEnd] != '>')
            ++nameEnd;
        const std::string_view name = text.substr(nameAt, nameEnd - nameAt);
        // "x:row" splits into the prefix "x:", colon included, and the local name "row"; without a
        // colon the prefix is empty.
        const size_t colon = name.find(':');
        tag->local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        tag->prefix = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
        return true;
    }

    static constexpr size_t kChunk = 64 * 1024;
    // Held by reference: the reader must outlive the splitter. The container and item names are
    // views too, so callers pass literals.
    PartReader &m_in;
    std::string_view m_container, m_item;
    const char *m_marked;
    std::string m_buf;
    // Where the next piece starts; what lies before it in m_buf is already consumed.
    size_t m_pos = 0;
    bool m_eof = false, m_bad = false, m_inside = false;
    std::string m_prefix;
};

// pugixml drops text made of blanks by default; the extra flag keeps it when it is the sole
// content of an element, so a cell holding one space does not read as empty.
const unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

// One item of a Splitter parsed on its own.
bool parsePiece(pugi::xml_document &doc, std::string_view piece)
{
    // The buffer is copied by pugixml, so the piece may go afterwards. Loading replaces the
    // document's former content: nodes of the previous row are no longer valid. Prefixes declared
    // outside the piece do no harm, since pugixml does not check namespaces.
    return doc.load_buffer(piece.data(), piece.size(), kParse, pugi::encoding_utf8) && doc.document_element();
}

void printNode(const pugi::xml_node &n, std::string *out)
{
    struct Escrita : pugi::xml_writer {
        std::string *out;
        void write(const void *data, size_t size) override { out->append(static_cast<const char *>(data), size); }
    } escrita;
    escrita.out = out;
    // Appends to *out; the caller clears it between nodes.
    n.print(escrita, "", pugi::format_raw, pugi::encoding_utf8);
}

// The number of a row (or the column of a cell) element: its "r", or the one after the previous.
int rowNumber(const pugi::xml_node &row, int previous)
{
    // The attribute is optional in the format: after row 4, a row without it is row 5. Callers
    // must therefore pass on the number of the row just before, in document order.
    return row.attribute("r") ? row.attribute("r").as_int() : previous + 1;
}

// The cell element of column c in the row element, created in order when `create`.
pugi::xml_node cellOf(pugi::xml_node rowNode, int r, int c, bool create)
{
    // A created cell carries its full reference, so its column does not depend on its neighbours.
    // `r` serves for nothing else here, and a caller that just looks may pass 0.
    const auto named = [&](pugi::xml_node fresh) {
        fresh.append_attribute("r") = cellReference(r, c).toUtf8().constData();
        return fresh;
    };
    // Cells added from left to right land after the last one; this shortcut spares scanning the
    // row for each of them.
    pugi::xml_node last = rowNode.last_child();
    if (create && last && isNamed(last, "c") && last.attribute("r") && columnOf(last.attribute("r").value()) < c)
        return named(rowNode.append_child(sameNamespace(rowNode, "c").c_str()));
    // Column of the latest cell seen: after a cell at B2, one without a reference is in column 3.
    int implicit = 0;
    for (pugi::xml_node n = rowNode.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !isNamed(n, "c"))
            continue;
        ++implicit;
        int nc = n.attribute("r") ? columnOf(n.attribute("r").value()) : implicit;
        implicit = nc;
        if (nc == c)
            return n;
        // Columns go up within a row, so the first cell past c shows that c is absent, and a new
        // one goes right before it to keep the order.
        if (nc > c)
            return create ? named(rowNode.insert_child_before(sameNamespace(rowNode, "c").c_str(), n))
                          : pugi::xml_node();
    }
    return create ? named(rowNode.append_child(sameNamespace(rowNode, "c").c_str())) : pugi::xml_node();
}

// A cell that carries just a format, or a formula without a stored result, has no value.
bool hasValue(const pugi::xml_node &c)
{
    return childNamed(c, "v") || childNamed(c, "is");
}

// A cell set since the workbook was read: it replaces the stored cell's value and keeps its other attributes.
struct Edit {
    // Text is written inline in the cell; Number and Date both become a plain value, and a Date
    // also sets the cell's format.
    enum Kind : char { Text, Number, Date } kind = Text;
    QString text;   // the text, the number as stored or the day number
    int style = -1; // a date's cell format

    // Setting an empty text is how a cell is cleared; a number or a date is never empty, 0
    // included.
    bool empty() const { return kind == Text && text.isEmpty(); }

    // Changes column c of the given row element, creating the cell if needed. The row may be a
    // stored one or one just made by writeSheet().
    void applyTo(pugi::xml_node rowNode, int r, int c) const
    {
        pugi::xml_node cell = cellOf(rowNode, r, c, true);
        // Formula, value and inline text go together: a formula left behind would stand beside a
        // value it did not compute. The inner loop also removes repeated children.
        for (const char *child : {"f", "v", "is"})
            while (pugi::xml_node n = childNamed(cell, child))
                cell.remove_child(n);
        // The old type would misread the new value: under "s", a number 12 would be taken as the
        // index of a shared text.
        cell.remove_attribute("t");
        if (kind == Text) {
            // A cleared cell stays in the row with its format and no content.
            if (text.isEmpty())
                return;
            // Inline text leaves the shared texts part untouched, so the indexes used by other
            // cells stay right.
            cell.append_attribute("t") = "inlineStr";
            pugi::xml_node t =
                cell.append_child(sameNamespace(cell, "is").c_str()).append_child(sameNamespace(cell, "t").c_str());
            // Without this attribute a program reading the sheet may drop leading and trailing
            // blanks.
            if (text.front().isSpace() || text.back().isSpace())
                t.append_attribute("xml:space") = "preserve";
            t.text() = text.toUtf8().constData();
            return;
        }
        // A stored day number looks like any other number; the format is what shows it as a date.
        // Text and numbers keep the format the cell had.
        if (kind == Date) {
            pugi::xml_attribute s = cell.attribute("s");
            if (!s)
                s = cell.append_attribute("s");
            s = style;
        }
        cell.append_child(sameNamespace(cell, "v").c_str()).text() = text.toUtf8().constData();
    }
};
using RowEdits = std::map<int, Edit>;

} // namespace

// The state behind a Workbook: the package as last read or saved, an index of its stored rows, and
// the changes not saved yet. The package itself is not altered by an edit, so stored rows can be
// read again at any time.
struct Workbook::Data {
    bool isNew = true;
    QByteArray package;                     // the file as read (opened workbooks)
    std::map<QString, QByteArray> newParts; // the parts of a new workbook, the sheet excepted
    QByteArray newSheet;                    // ... and its sheet as it starts
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QString sharedPart;
    std::vector<bool> sharedEmpty; // per shared text: whether it is empty
    // The stored rows in order: number and last column of a cell (for the dimension).
    struct Row {
        // An empty row has lastColumn 0 and does not count for the dimension.
        int r, lastColumn;
    };
    std::vector<Row> rows;
    std::map<int, RowEdits> edits; // cells set since, by row
    // Applies to stored rows alone: cells set later at or past this number are kept in `edits` and
    // written as new rows.
    int removedFrom = INT_MAX;     // stored rows from this one on are gone
    // Tells save() whether the sheet must be written again.
    bool changed = false;
    QString stylesPart;        // opened workbooks: the styles part, when the package has one
    QByteArray stylesXml;      // ... as stored
    pugi::xml_document styles; // ... parsed when a date is first written
    bool stylesChanged = false;
    int dateStyle = -1; // index of a cell format showing dates; -1 not known yet

    // The reader refers to `package`, which must not be replaced while it is in use.
    bool openSheet(PartReader &in) const
    {
        if (isNew) {
            in.openText(newSheet);
            return true;
        }
        return in.open(package, sheetPart);
    }

    // Reads the sheet and the shared texts once: the rows' index, which shared texts are empty. False when
    // either cannot be read.
    bool index(QString *detail)
    {
        // save() calls this again over the new package, so what the former one gave is dropped
        // first.
        rows.clear();
        sharedEmpty.clear();
        PartReader in;
        if (!openSheet(in)) {
            *detail = QStringLiteral("sem a primeira planilha");
            return false;
        }
        Splitter sp(in, "sheetData", "row");
        std::string_view piece;
        pugi::xml_document doc;
        bool data = false;
        int previous = 0;
        for (Splitter::Kind k; (k = sp.next(&piece)) != Splitter::End;) {
            if (k == Splitter::Bad) {
                *detail = QStringLiteral("primeira planilha ilegível");
                return false;
            }
            // A well-formed part without <sheetData> would otherwise pass for an empty sheet; it
            // is refused after the loop.
            data = data || k == Splitter::Open || k == Splitter::OpenEmpty;
            if (k != Splitter::Item)
                continue;
            if (!parsePiece(doc, piece)) {
                *detail = QStringLiteral("primeira planilha ilegível");
                return false;
            }
            const pugi::xml_node row = doc.document_element();
            // `previous` follows along because a row without a number takes the one after it.
            const int r = previous = rowNumber(row, previous);
            int last = 0;
            for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling())
                if (isNamed(c, "c"))
                    last = std::max(last, columnOf(c.attribute("r").value()));
            rows.push_back({r, last});
        }
        if (!data) {
            *detail = QStringLiteral("primeira planilha ilegível");
            return false;
        }
        // A package that names no shared texts is complete without them.
        if (sharedPart.isEmpty())
            return true;
        PartReader sst;
        if (!sst.open(package, sharedPart))
            return true; // named but absent: no shared texts
        Splitter texts(sst, "sst", "si");
        for (Splitter::Kind k; (k = texts.next(&piece)) != Splitter::End;) {
            if (k == Splitter::Bad || (k == Splitter::Item && !parsePiece(doc, piece))) {
                *detail = QStringLiteral("textos compartilhados ilegíveis");
                return false;
            }
            // One entry per <si>, empty ones included: the position in the vector is the index
            // that cells store.
            if (k == Splitter::Item)
                sharedEmpty.push_back(textOf(doc.document_element()).isEmpty());
        }
        return true;
    }

    // Scans the shared texts from the start up to number i, so the cost grows with i; callers that
    // only test for emptiness go by sharedEmpty instead. An empty text or an index out of range is
    // answered without opening the part.
    QString sharedText(int i) const
    {
        PartReader sst;
        if (i < 0 || static_cast<size_t>(i) >= sharedEmpty.size() || sharedEmpty[size_t(i)] ||
            !sst.open(package, sharedPart))
            return {};
        Splitter texts(sst, "sst", "si");
        std::string_view piece;
        pugi::xml_document doc;
        int n = 0;
        for (Splitter::Kind k; (k = texts.next(&piece)) != Splitter::End && k != Splitter::Bad;)
            if (k == Splitter::Item && n++ == i)
                return parsePiece(doc, piece) ? textOf(doc.document_element()) : QString();
        return {};
    }

    // The value of a stored cell element: its text as cellText() gives it, or only whether it is empty.
    QString text(pugi::xml_node c) const { return value(c, true); }
    bool empty(pugi::xml_node c) const { return value(c, false).isEmpty(); }
    // The text depends on the cell's type: inline text from <is>, a shared text through its index,
    // and for other types <v> as stored, so a date comes as its day number.
    QString value(pugi::xml_node c, bool wholeText) const
    {
        if (!c)
            return {};
        const std::string type = c.attribute("t").value();
        if (type == "inlineStr")
            return textOf(childNamed(c, "is"));
        const QString v = QString::fromUtf8(childNamed(c, "v").text().get());
        if (type != "s")
            return v;
        bool ok = false;
        const int i = v.toInt(&ok);
        // An index that is no number or lies past the shared texts reads as an empty cell.
        if (!ok || i < 0 || static_cast<size_t>(i) >= sharedEmpty.size() || sharedEmpty[size_t(i)])
            return {};
        // "x" merely stands for "not empty": the index already knows that much, and fetching the
        // text would mean scanning the shared texts for each cell tested.
        return wholeText ? sharedText(i) : QStringLiteral("x");
    }

    // Every row of the sheet as it stands now, in order: the stored rows still there (parsed) merged with the
    // rows of cells set since; `visit` returns false to stop. False when the sheet could not be read.
    bool walk(const std::function<bool(int r, pugi::xml_node stored, const RowEdits *edited)> &visit) const
    {
        // `e` moves forward together with the stored rows; both run in ascending order, which
        // makes one pass enough. With stored rows 1 and 3 and edits on 2 and 3, the visits are 1
        // stored, 2 edited, 3 with both.
        auto e = edits.begin();
        bool go = true;
        // Rows that exist only as edits get a null node; visitors must accept one.
        const auto editedBefore = [&](int r) {
            for (; go && e != edits.end() && e->first < r; ++e)
                go = visit(e->first, {}, &e->second);
        };
        // With no stored row left, the edits alone make the sheet and the part is not opened.
        if (!rows.empty() && rows.front().r < removedFrom) {
            PartReader in;
            if (!openSheet(in))
                return false;
            Splitter sp(in, "sheetData", "row");
            std::string_view piece;
            pugi::xml_document doc;
            int previous = 0;
            // Stops at the container's end, as what follows the rows is of no use to a visitor.
            for (Splitter::Kind k; go && (k = sp.next(&piece)) != Splitter::End && k != Splitter::Close;) {
                if (k == Splitter::Bad)
                    return false;
                if (k != Splitter::Item)
                    continue;
                if (!parsePiece(doc, piece))
                    return false;
                const int r = previous = rowNumber(doc.document_element(), previous);
                // Rows ascend, so the first removed one ends the stored part; edits beyond it are
                // visited after the loop.
                if (r >= removedFrom)
                    break;
                editedBefore(r);
                if (!go)
                    break;
                // The edits of this row are taken and `e` steps past them, so that they are not
                // visited a second time as a row of their own.
                const RowEdits *mine = e != edits.end() && e->first == r ? &(e++)->second : nullptr;
                // The node lives in `doc`, which the next row overwrites: a visitor must not keep
                // it.
                go = visit(r, doc.document_element(), mine);
            }
        }
        // Edits past the last stored row. After a visitor asked to stop, `go` is false and this
        // does nothing.
        editedBefore(INT_MAX);
        return true;
    }

    // The text of column c in a row of walk().
    QString textIn(pugi::xml_node stored, const RowEdits *edited, int c, bool wholeText) const
    {
        // A cell set since wins over the stored one even when its text is empty, which is how a
        // cleared cell reads as empty.
        if (edited)
            if (const auto it = edited->find(c); it != edited->end())
                return it->second.text;
        return stored ? value(cellOf(stored, 0, c, false), wholeText) : QString();
    }

    bool storedRow(int r) const
    {
        // A binary search, which relies on the rows being in ascending order as indexed.
        const auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row &a, int b) { return a.r < b; });
        return it != rows.end() && it->r == r;
    }

    void edit(int row, int column, Edit e)
    {
        // Setting a cell twice keeps the later value.
        edits[row][column] = std::move(e);
        changed = true;
    }

    // "A1:<last cell>" of the sheet as it will be written.
    QString dimension() const
    {
        // Row and column maxima are taken apart: stored cells up to D10 and an edit at B12 give
        // "A1:D12". Without cells it is "A1".
        int maxRow = 0, maxCol = 0;
        for (const Row &r : rows)
            if (r.r < removedFrom && r.lastColumn > 0) {
                maxRow = std::max(maxRow, r.r);
                maxCol = std::max(maxCol, r.lastColumn);
            }
        for (const auto &[r, cells] : edits)
            if (!cells.empty()) {
                maxRow = std::max(maxRow, r);
                // The map is ordered by column, so its last key is the last column set.
                maxCol = std::max(maxCol, cells.rbegin()->first);
            }
        return maxRow == 0 ? QStringLiteral("A1") : QStringLiteral("A1:") + cellReference(maxRow, maxCol);
    }

    // Writes the sheet as it stands now into `path`, copying the stored rows nobody changed as they are.
    bool writeSheet(const QString &path, QString *why) const;
};

// Copies the part piece by piece and changes three things: the dimension, the rows with edits and
// the removed rows. On failure *why is set and the partly written file is left for the caller to
// remove.
bool Workbook::Data::writeSheet(const QString &path, QString *why) const
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    PartReader in;
    if (!openSheet(in)) {
        std::fclose(out);
        *why = QStringLiteral("a planilha não pôde ser lida");
        return false;
    }
    // Unlike in walk(), <dimension> is singled out, because its reference has to follow the edits.
    Splitter sp(in, "sheetData", "row", "dimension");
    std::string text;
    bool ok = true;
    // After a first failed write nothing more is written, and the loop below ends.
    const auto put = [&](std::string_view bytes) {
        ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    };
    auto e = edits.begin();
    // Builds a row from edits alone. The container's prefix is used so that the row belongs to the
    // sheet's namespace; it is known by now, since rows come after the container's opening tag.
    const auto newRow = [&](int r, const RowEdits &cells) {
        pugi::xml_document doc;
        pugi::xml_node row = doc.append_child((sp.prefix() + "row").c_str());
        row.append_attribute("r") = r;
        for (const auto &[c, edit] : cells)
            edit.applyTo(row, r, c);
        text.clear();
        printNode(row, &text);
        put(text);
    };
    // Writes the edited rows that fall before stored row r, keeping the rows ascending as the
    // format wants them and as `e` expects.
    const auto newRowsBefore = [&](int r) {
        for (; e != edits.end() && e->first < r; ++e)
            newRow(e->first, e->second);
    };
    std::string_view piece;
    pugi::xml_document doc;
    int previous = 0;
    for (Splitter::Kind k; ok && (k = sp.next(&piece)) != Splitter::End;) {
        switch (k) {
        case Splitter::Bad:
            ok = false;
            break;
        case Splitter::Marked:
            if (!parsePiece(doc, piece)) {
                ok = false;
                break;
            }
            {
                pugi::xml_node dim = doc.document_element();
                pugi::xml_attribute a = dim.attribute("ref");
                if (!a)
                    a = dim.append_attribute("ref");
                // <dimension> stands before the rows in the file, so its value comes from the
                // index and the edits, not from the rows as they are written.
                a = dimension().toUtf8().constData();
                text.clear();
                printNode(dim, &text);
                put(text);
            }
            break;
        // "<sheetData/>" has no place for rows, so it is written as an opening and a closing tag
        // with the new rows between them. A new workbook starts this way.
        case Splitter::OpenEmpty:
            put("<" + sp.prefix() + "sheetData>");
            newRowsBefore(INT_MAX);
            put("</" + sp.prefix() + "sheetData>");
            break;
        // Edited rows past the last stored one go in before the closing tag.
        case Splitter::Close:
            newRowsBefore(INT_MAX);
            put(piece);
            break;
        case Splitter::Item: {
            if (!parsePiece(doc, piece)) {
                ok = false;
                break;
            }
            pugi::xml_node row = doc.document_element();
            const int r = previous = rowNumber(row, previous);
            newRowsBefore(r);
            const bool edited = e != edits.end() && e->first == r;
            // A removed row is left out. If cells were set in it after the removal, a fresh row
            // takes its place, with none of the old cells or attributes.
            if (r >= removedFrom) {
                if (edited)
                    newRow(r, (e++)->second);
            } else if (edited) {
                // "spans" is an optional hint of the columns a row uses; an added cell could lie
                // outside it, and without the hint the row is still valid.
                row.remove_attribute("spans");
                for (const auto &[c, edit] : e->second)
                    edit.applyTo(row, r, c);
                ++e;
                text.clear();
                printNode(row, &text);
                put(text);
            } else {
                // The bytes as read: whatever the row holds that this code does not know about is
                // kept.
                put(piece);
            }
            break;
        }
        // Opening tag and everything outside the rows.
        default:
            put(piece);
        }
    }
    // Buffered bytes may be refused by the disk only now. The call stands first so that it runs
    // whatever `ok` says.
    ok = std::fflush(out) == 0 && ok;
    const int error = errno;
    // Also first in its expression: the file must be closed after a failure too.
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        *why = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("a planilha não pôde ser lida");
    return ok;
}

Workbook::Workbook() : d(std::make_unique<Data>()) {}
// Defined here, where Data is a complete type that can be destroyed.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook &&) noexcept = default;
Workbook &Workbook::operator=(Workbook &&) noexcept = default;

// The reverse of columnOf(). There is no zero digit, hence the c - 1: column 28 gives 27 % 26 = 1,
// "B", then 27 / 26 = 1, "A", so "AB"; column 26 stays a single "Z".
QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool openElsewhere(const QString &path)
{
    // Goes by the presence of lock files, so one left behind by a program that crashed counts as
    // open too. For "relatorio.xlsx" the shortened Excel name is "~$latorio.xlsx".
    QFileInfo fi(path);
    const QString dir = fi.absolutePath() + QLatin1Char('/');
    // Excel names its owner file "~$" + the name, or, for names of eight characters or more, "~$" + the name
    // without its first two characters; LibreOffice ".~lock." + the name + "#".
    return QFileInfo::exists(dir + QStringLiteral("~$") + fi.fileName()) ||
           (fi.completeBaseName().size() >= 8 &&
            QFileInfo::exists(dir + QStringLiteral("~$") + fi.fileName().mid(2))) ||
           QFileInfo::exists(dir + QStringLiteral(".~lock.") + fi.fileName() + QLatin1Char('#'));
}

// Makes the parts of a one-sheet workbook in memory; nothing reaches the disk before save().
Workbook Workbook::create(const QString &sheetName)
{
    Workbook w;
    Data &d = *w.d;
    d.isNew = true;
    // Declares the type of each part by its name; a part added to the package or moved must be
    // entered here too, or programs will refuse the file.
    d.newParts[QStringLiteral("[Content_Types].xml")] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";
    d.newParts[QStringLiteral("_rels/.rels")] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    // The sheet name goes into an attribute, so it is escaped. "rId1" must match the worksheet's
    // entry in the relationships below.
    d.newParts[QStringLiteral("xl/workbook.xml")] =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                   "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   "<sheets><sheet name=\"") +
        sheetName.toHtmlEscaped().toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    d.newParts[QStringLiteral("xl/_rels/workbook.xml.rels")] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // Cell format 0 is the general one and format 1 the built-in short date (14); dateStyle below
    // is an index into this list.
    d.newParts[QStringLiteral("xl/styles.xml")] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyNumberFormat=\"1\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    // The dimension and the empty <sheetData/> are the two places writeSheet() fills in, so both
    // must be there from the start.
    d.newSheet = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
                 kMainNs + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
    // With the index known from the start, setDate() has no need to parse the styles.
    d.dateStyle = 1;
    d.changed = true;
    return w;
}

// Everything is checked on a separate Data, so that a failed open leaves the workbook as it was,
// unsaved changes included.
bool Workbook::open(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(path);
    if (openElsewhere(path))
        return fail(QStringLiteral("A planilha %1 está aberta em outro programa. Feche-a e tente novamente.")
                        .arg(shown));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("A planilha %1 não pôde ser lida: %2").arg(shown, f.errorString()));
    QByteArray bytes = f.readAll();
    f.close();
    // The old format is told by its first bytes before the zip is tried, so that the operator
    // learns how to convert the file instead of just that it is not valid.
    if (bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return fail(QStringLiteral("A planilha %1 está no formato antigo do Excel (.xls). "
                                   "Salve-a no formato .xlsx e tente novamente.")
                        .arg(shown));
    auto notWorkbook = [&](const QString &detail) {
        return fail(QStringLiteral("O arquivo %1 não é uma planilha .xlsx válida (%2).").arg(shown, detail));
    };

    zip_error_t ze;
    zip_error_init(&ze);
    // The archive reads from `bytes` without copying them, so they must stay put until it is
    // discarded.
    zip_source_t *src =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    zip_t *z = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!z) {
        if (src)
            zip_source_free(src);
        zip_error_fini(&ze);
        return notWorkbook(QStringLiteral("não é um pacote zip"));
    }
    zip_error_fini(&ze);
    // Discards the archive on each early return below.
    struct Closer {
        zip_t *z;
        ~Closer()
        {
            if (z)
                zip_discard(z);
        }
    } closer{z};

    QByteArray workbookXml, relsXml;
    if (!readEntry(z, "xl/workbook.xml", &workbookXml) ||
        !readEntry(z, "xl/_rels/workbook.xml.rels", &relsXml))
        return notWorkbook(QStringLiteral("sem a pasta de trabalho"));
    pugi::xml_document wb, rels;
    if (!wb.load_buffer(workbookXml.constData(), static_cast<size_t>(workbookXml.size())) ||
        !rels.load_buffer(relsXml.constData(), static_cast<size_t>(relsXml.size())))
        return notWorkbook(QStringLiteral("pasta de trabalho ilegível"));
    // The first in the workbook's own order, which is the order of the tabs and need not match the
    // part names.
    pugi::xml_node firstSheet = childNamed(childNamed(wb.document_element(), "sheets"), "sheet");
    QString rid;
    for (pugi::xml_attribute a = firstSheet.first_attribute(); a; a = a.next_attribute()) {
        const char *n = a.name();
        const char *colon = std::strchr(n, ':');
        // The relationship id is an attribute with a prefix, usually "r:id", but the prefix is the
        // file's choice. "sheetId" has no colon and is not mistaken for it.
        if (colon && std::strcmp(colon + 1, "id") == 0)
            rid = QString::fromUtf8(a.value());
    }
    QString sheetPart, sharedPart, stylesPart;
    for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling()) {
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        const QString target = QString::fromUtf8(r.attribute("Target").value());
        if (QString::fromUtf8(r.attribute("Id").value()) == rid)
            sheetPart = resolvePart(QStringLiteral("xl"), target);
        // Only the end of the type is compared, since its beginning differs between variants of
        // the format.
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sharedPart = resolvePart(QStringLiteral("xl"), target);
        if (type.endsWith(QLatin1String("/styles")))
            stylesPart = resolvePart(QStringLiteral("xl"), target);
    }
    // The relationships may name a part that the package lacks.
    if (sheetPart.isEmpty() || zip_name_locate(z, sheetPart.toUtf8().constData(), ZIP_FL_NOCASE) < 0)
        return notWorkbook(QStringLiteral("sem a primeira planilha"));

    // The sheet and the shared texts are read a piece at a time, now to index them and later as needed: only
    // the package itself is held.
    auto data = std::make_unique<Data>();
    data->isNew = false;
    data->sheetPart = sheetPart;
    data->sharedPart = sharedPart;
    // stylesPart is set just when the styles could be read; left empty, it makes setDate() write
    // dates as text.
    if (!stylesPart.isEmpty() && readEntry(z, stylesPart.toUtf8().constData(), &data->stylesXml))
        data->stylesPart = stylesPart;
    // The archive goes before its bytes change hands, and Closer is emptied first so that it is
    // not discarded twice.
    closer.z = nullptr;
    zip_discard(z);
    data->package = std::move(bytes);
    QString detail;
    if (!data->index(&detail))
        return notWorkbook(detail);
    // The earlier workbook, if there was one, is let go only here.
    d = std::move(data);
    return true;
}

QString Workbook::cellText(int row, int column) const
{
    // A cell set since is answered from memory, with its text as it will be stored: a date gives
    // its day number, as a saved one does.
    if (const auto r = d->edits.find(row); r != d->edits.end())
        if (const auto c = r->second.find(column); c != r->second.end())
            return c->second.text;
    // Spares reading the sheet for a row that is known to be absent.
    if (row >= d->removedFrom || !d->storedRow(row))
        return {};
    QString text;
    d->walk([&](int r, pugi::xml_node stored, const RowEdits *edited) {
        if (r == row)
            text = d->textIn(stored, edited, column, true);
        // Stops at the wanted row. The sheet is still read from its start on each call, so reading
        // many cells this way is slow on a large sheet.
        return r < row;
    });
    return text;
}

// First row from `from` on whose cell in this column is empty, be it a blank cell or a row that
// does not exist.
int Workbook::firstEmptyRow(int column, int from) const
{
    int esperada = std::max(from, 1);
    int found = 0;
    d->walk([&](int r, pugi::xml_node stored, const RowEdits *edited) {
        if (r < esperada)
            return true;
        // With the column filled in rows 2, 3 and 5 and from = 2, `esperada` goes to 3 and 4; then
        // row 5 comes, past 4, so row 4 is not in the sheet and is the answer.
        if (r > esperada || d->textIn(stored, edited, column, false).isEmpty()) {
            found = esperada; // a row not written is empty
            return false;
        }
        ++esperada;
        return true;
    });
    // When the walk ends without a gap, the row after the last filled one is the answer.
    return found ? found : esperada;
}

// An empty text clears the cell. Text made of digits stays text; setNumber() is for values to be
// calculated with.
void Workbook::setText(int row, int column, const QString &text)
{
    d->edit(row, column, {Edit::Text, stripInvalidXml(text)});
}

void Workbook::setNumber(int row, int column, double value)
{
    // The format has no infinity or NaN; such a value clears the cell.
    if (!std::isfinite(value))
        setText(row, column, QString());
    else
        d->edit(row, column, {Edit::Number, QString::number(value, 'f', QLocale::FloatingPointShortest)});
}

namespace {

// The index of a cell format of `styles` that shows dates (the built-in short date), added when there is
// none.
int dateFormatIndex(pugi::xml_document &styles, bool *changed)
{
    // Formats are known to cells by their position among the <xf> of <cellXfs>; the list of the
    // same name under <cellStyleXfs> is another one.
    pugi::xml_node xfs = childNamed(styles.document_element(), "cellXfs");
    // Nothing to add to: setDate() then falls back to text.
    if (!xfs)
        return -1;
    int index = 0;
    for (pugi::xml_node xf = xfs.first_child(); xf; xf = xf.next_sibling()) {
        if (!isNamed(xf, "xf"))
            continue;
        if (xf.attribute("numFmtId").as_int() == 14)
            return index;
        ++index;
    }
    // Added at the end, since an insertion would shift the indexes that stored cells use. With
    // five formats the new one has index 5 and the count becomes 6.
    pugi::xml_node xf = xfs.append_child(sameNamespace(xfs, "xf").c_str());
    for (const char *a : {"fontId", "fillId", "borderId", "xfId"})
        xf.append_attribute(a) = 0;
    // Put first among the attributes, ahead of the four zero references to the default font, fill,
    // border and style.
    xf.prepend_attribute("numFmtId") = 14;
    xf.append_attribute("applyNumberFormat") = 1;
    pugi::xml_attribute count = xfs.attribute("count");
    if (!count)
        count = xfs.append_attribute("count");
    count = index + 1;
    *changed = true;
    return index;
}

} // namespace

void Workbook::setDate(int row, int column, const QDate &date)
{
    if (!date.isValid()) {
        setText(row, column, QString());
        return;
    }
    // The styles are parsed at the first date only, so a workbook that gets none has its styles
    // part saved untouched. The declaration is kept in the document for saveXml() to write back.
    if (d->dateStyle < 0 && !d->stylesPart.isEmpty()) {
        const unsigned opts = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
        // A document already parsed is used again, as loading it anew would lose a format added to
        // it.
        if (d->styles.document_element() ||
            d->styles.load_buffer(d->stylesXml.constData(), static_cast<size_t>(d->stylesXml.size()), opts))
            d->dateStyle = dateFormatIndex(d->styles, &d->stylesChanged);
    }
    // Without a date format the day number would show as a bare number, so the date goes in as
    // text.
    if (d->dateStyle < 0) {
        setText(row, column, date.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    // Sheets store a date as the days since 30/12/1899: 01/01/2000 is 36526. This start matches
    // Excel's numbers from 01/03/1900 (61) on.
    d->edit(row, column, {Edit::Date, QString::number(QDate(1899, 12, 30).daysTo(date)), d->dateStyle});
}

// Drops the rows from `row` to the end, stored and set since. Cells set there afterwards make new
// rows.
void Workbook::removeRowsFrom(int row)
{
    const auto edited = d->edits.lower_bound(row);
    // Whether a stored row is still there to remove; without one, and without edits, the workbook
    // is not marked as changed and the sheet is not rewritten.
    const bool stored = !d->rows.empty() && d->rows.back().r >= row && row < d->removedFrom;
    if (edited == d->edits.end() && !stored)
        return;
    d->edits.erase(edited, d->edits.end());
    // A later call with a higher row must not bring back what an earlier one removed.
    d->removedFrom = std::min(d->removedFrom, row);
    d->changed = true;
}

// Last row that holds a value, 0 when there is none. Rows with just formats or cleared cells do
// not count, so this can be less than the last row of the dimension.
int Workbook::lastUsedRow() const
{
    int last = 0;
    d->walk([&](int r, pugi::xml_node stored, const RowEdits *edited) {
        bool value = false;
        if (edited)
            for (const auto &[c, e] : *edited)
                value = value || !e.empty();
        // For a row that exists only as edits, `stored` is null and the loop does not run.
        for (pugi::xml_node c = stored.first_child(); c && !value; c = c.next_sibling())
            if (isNamed(c, "c") && hasValue(c))
                value = !edited || !edited->contains(c.attribute("r") ? columnOf(c.attribute("r").value()) : 0);
        if (value)
            last = r;
        return true;
    });
    return last;
}

// Works on files beside the target and replaces it as the last step, so a failure before that
// leaves the workbook on disk as it was. The changes stay in memory then, and the save can be
// tried again.
bool Workbook::save(const QString &path, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("A planilha %1 não pôde ser gravada: %2").arg(shown, why);
        return false;
    };
    if (openElsewhere(path)) {
        if (error)
            *error = QStringLiteral("A planilha %1 está aberta em outro programa. Feche-a e tente novamente.")
                         .arg(shown);
        return false;
    }
    const QString tmp = temporaryBeside(path);
    // Removes what an interrupted save may have left under this name.
    QFile::remove(tmp);
    // The sheet is written first into a file of its own, from which the package takes it a piece at a time.
    const QString sheetTmp = tmp + QStringLiteral(".planilha");
    const bool writeSheet = d->isNew || d->changed;
    // Removes the sheet's file however save() ends. It must exist until zip_close(), which is when
    // libzip reads it.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeSheet{sheetTmp};
    if (writeSheet) {
        QString why;
        if (!d->writeSheet(sheetTmp, &why))
            return fail(why);
    }
    // An opened workbook starts from a full copy of its package, in which the sheet and styles are
    // replaced if changed; charts, other sheets and whatever else it has pass through as they are.
    if (!d->isNew) {
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly) || out.write(d->package) != d->package.size() || !out.flush()) {
            QString why = out.errorString();
            out.close();
            QFile::remove(tmp);
            return fail(why);
        }
        out.close();
    }
    int zerr = 0;
    // Without flags the copy just written is opened for changing; a new workbook begins with an
    // empty archive.
    zip_t *z = zip_open(QFile::encodeName(tmp).constData(), d->isNew ? ZIP_CREATE | ZIP_TRUNCATE : 0, &zerr);
    if (!z) {
        QFile::remove(tmp);
        return fail(QStringLiteral("erro %1 ao criar o arquivo temporário").arg(zerr));
    }
    std::list<QByteArray> keep; // buffers must live until zip_close
    // Adds the part, or replaces the one of that name.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        keep.push_back(bytes);
        zip_source_t *s =
            zip_source_buffer(z, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        if (!s)
            return false;
        const QByteArray n = name.toUtf8();
        zip_int64_t index = zip_name_locate(z, n.constData(), 0);
        if (index >= 0 ? zip_file_replace(z, static_cast<zip_uint64_t>(index), s, 0) != 0
                       : zip_file_add(z, n.constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns the source once it is accepted; after a refusal it has to be freed
            // here.
            zip_source_free(s);
            return false;
        }
        return true;
    };
    bool ok = true;
    if (d->isNew)
        for (const auto &[name, bytes] : d->newParts)
            ok = ok && put(name, bytes);
    if (writeSheet) {
        // The length -1 takes the file to its end. Just the path is noted here; the content is
        // read when the archive is closed.
        zip_source_t *sheet = zip_source_file(z, QFile::encodeName(sheetTmp).constData(), 0, -1);
        const QByteArray n = d->sheetPart.toUtf8();
        const zip_int64_t index = zip_name_locate(z, n.constData(), 0);
        ok = ok && sheet &&
             (index >= 0 ? zip_file_replace(z, static_cast<zip_uint64_t>(index), sheet, 0) == 0
                         : zip_file_add(z, n.constData(), sheet, ZIP_FL_ENC_UTF_8) >= 0);
        // `ok` is false here either because the sheet was refused or because an earlier part
        // failed and it was not offered; in both cases the source is still ours.
        if (!ok && sheet)
            zip_source_free(sheet);
    }
    // Written only when a date format was added. A new workbook's styles are among its newParts.
    if (!d->isNew && d->stylesChanged)
        ok = ok && put(d->stylesPart, saveXml(d->styles));
    if (!ok) {
        // The message is taken before zip_discard() frees the archive that holds it.
        QString why = zipError(z);
        zip_discard(z);
        QFile::remove(tmp);
        return fail(why);
    }
    // The archive is actually written here, so a full disk shows up at this point. A failed close
    // leaves it open, and it must still be discarded.
    if (zip_close(z) != 0) {
        QString why = zipError(z);
        zip_discard(z);
        QFile::remove(tmp);
        return fail(why);
    }
    // The package made, it replaces the workbook through the program's writer: on the disk before its name
    // moves, never through a link at the name, the former file's permissions kept.
    try {
        QFile pronto(tmp);
        if (!pronto.open(QIODevice::ReadOnly))
            throw xbase::Error(tmp, pronto.errorString());
        xbase::io::AtomicFile destino(path);
        QByteArray pedaco;
        // Copied a megabyte at a time. An empty read means the end or an error, which the test
        // after the loop tells apart before the commit.
        while (!(pedaco = pronto.read(1 << 20)).isEmpty())
            destino.write(pedaco);
        if (pronto.error() != QFileDevice::NoError)
            throw xbase::Error(tmp, pronto.errorString());
        destino.commit();
    } catch (const xbase::Error &e) {
        QFile::remove(tmp);
        return fail(e.message());
    }
    QFile::remove(tmp);
    // What is on disk now is the package; a later save starts from it.
    QFile back(path);
    if (back.open(QIODevice::ReadOnly)) {
        // Emptied first, so that the former and the new package are not in memory together.
        d->package = QByteArray();
        d->package = back.readAll();
        d->isNew = false;
        d->newParts.clear();
        d->newSheet.clear();
        // The edits and the removal are part of the package now; kept, they would be applied again
        // over the new rows.
        d->edits.clear();
        d->removedFrom = INT_MAX;
        d->changed = false;
        QString detail;
        d->index(&detail);
        // stylesXml follows what was written. dateStyle stays valid, as the list of formats in the
        // package is the same.
        if (d->stylesChanged) {
            d->stylesXml = saveXml(d->styles);
            d->stylesChanged = false;
        }
        // From here on the workbook counts as an opened one, whose styles part has to be named.
        if (d->stylesPart.isEmpty() && d->dateStyle >= 0) // the new workbook's own styles
            d->stylesPart = QStringLiteral("xl/styles.xml");
    }
    return true;
}

} // namespace office
