#include "platform/office/xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <pugixml.hpp>
#include <zip.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <utility>
#include <vector>

namespace office {

namespace {

const char *const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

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
    return std::string(name, colon + 1) + local;
}

// The last column a sheet may have (XFD); a reference past it (a damaged or hostile file) reads as one past.
constexpr int kMaxColumn = 16384;

int columnOf(const char *ref)
{
    int col = 0;
    for (; *ref && std::isalpha(static_cast<unsigned char>(*ref)); ++ref) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(*ref)) - 'A' + 1);
        if (col > kMaxColumn)
            return kMaxColumn + 1;
    }
    return col;
}

QString zipError(zip_t *z)
{
    return QString::fromUtf8(zip_strerror(z));
}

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
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(fromFolder + QLatin1Char('/') + target);
}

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
    doc.save(escrita, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(escrita.texto);
}

QString temporaryBeside(const QString &path)
{
    QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".krdtmp");
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

struct Workbook::Data {
    bool isNew = true;
    QByteArray package;                     // the file as read (opened workbooks)
    std::map<QString, QByteArray> newParts; // the parts of a new workbook, the sheet excepted
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    pugi::xml_document sheet;
    QByteArray sheetText; // the sheet's text as read: the parsed sheet points into it
    std::vector<QString> sharedStrings;
    bool changed = false;
    QString stylesPart;        // opened workbooks: the styles part, when the package has one
    QByteArray stylesXml;      // ... as stored
    pugi::xml_document styles; // ... parsed when a date is first written
    bool stylesChanged = false;
    int dateStyle = -1; // index of a cell format showing dates; -1 not known yet

    pugi::xml_node sheetData() const { return childNamed(sheet.document_element(), "sheetData"); }
    // The text of a cell element as cellText() gives it.
    QString text(pugi::xml_node c) const;

    // The row element r, created in order when `create`.
    pugi::xml_node row(int r, bool create)
    {
        pugi::xml_node data = sheetData();
        // Rows are mostly written in order: the last row answers without a walk.
        pugi::xml_node last = data.last_child();
        if (last && isNamed(last, "row") && last.attribute("r")) {
            const int lr = last.attribute("r").as_int();
            if (lr == r)
                return last;
            if (lr < r) {
                if (!create)
                    return {};
                pugi::xml_node fresh = data.append_child(sameNamespace(data, "row").c_str());
                fresh.append_attribute("r") = r;
                return fresh;
            }
        }
        int implicit = 0;
        for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || !isNamed(n, "row"))
                continue;
            ++implicit;
            int nr = n.attribute("r") ? n.attribute("r").as_int() : implicit;
            implicit = nr;
            if (nr == r)
                return n;
            if (nr > r) {
                if (!create)
                    return {};
                pugi::xml_node fresh = data.insert_child_before(sameNamespace(data, "row").c_str(), n);
                fresh.append_attribute("r") = r;
                return fresh;
            }
        }
        if (!create)
            return {};
        pugi::xml_node fresh = data.append_child(sameNamespace(data, "row").c_str());
        fresh.append_attribute("r") = r;
        return fresh;
    }

    pugi::xml_node cell(pugi::xml_node rowNode, int r, int c, bool create)
    {
        const std::string ref = cellReference(r, c).toStdString();
        pugi::xml_node last = rowNode.last_child();
        if (create && last && isNamed(last, "c") && last.attribute("r") &&
            columnOf(last.attribute("r").value()) < c) {
            pugi::xml_node fresh = rowNode.append_child(sameNamespace(rowNode, "c").c_str());
            fresh.append_attribute("r") = ref.c_str();
            return fresh;
        }
        int implicit = 0;
        for (pugi::xml_node n = rowNode.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || !isNamed(n, "c"))
                continue;
            ++implicit;
            int nc = n.attribute("r") ? columnOf(n.attribute("r").value()) : implicit;
            implicit = nc;
            if (nc == c)
                return n;
            if (nc > c) {
                if (!create)
                    return {};
                pugi::xml_node fresh = rowNode.insert_child_before(sameNamespace(rowNode, "c").c_str(), n);
                fresh.append_attribute("r") = ref.c_str();
                return fresh;
            }
        }
        if (!create)
            return {};
        pugi::xml_node fresh = rowNode.append_child(sameNamespace(rowNode, "c").c_str());
        fresh.append_attribute("r") = ref.c_str();
        return fresh;
    }

    void updateDimension()
    {
        pugi::xml_node dim = childNamed(sheet.document_element(), "dimension");
        if (!dim)
            return;
        int maxRow = 0, maxCol = 0;
        for (pugi::xml_node r = sheetData().first_child(); r; r = r.next_sibling()) {
            if (!isNamed(r, "row"))
                continue;
            int rr = r.attribute("r").as_int();
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
                if (isNamed(c, "c")) {
                    maxRow = std::max(maxRow, rr);
                    maxCol = std::max(maxCol, columnOf(c.attribute("r").value()));
                }
        }
        const QString ref =
            maxRow == 0 ? QStringLiteral("A1") : QStringLiteral("A1:") + cellReference(maxRow, maxCol);
        pugi::xml_attribute a = dim.attribute("ref");
        if (!a)
            a = dim.append_attribute("ref");
        a = ref.toUtf8().constData();
    }
};

Workbook::Workbook() : d(std::make_unique<Data>()) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook &&) noexcept = default;
Workbook &Workbook::operator=(Workbook &&) noexcept = default;

QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool openElsewhere(const QString &path)
{
    QFileInfo fi(path);
    const QString dir = fi.absolutePath() + QLatin1Char('/');
    // Excel names its owner file "~$" + the name, or, for names of eight characters or more, "~$" + the name
    // without its first two characters; LibreOffice ".~lock." + the name + "#".
    return QFileInfo::exists(dir + QStringLiteral("~$") + fi.fileName()) ||
           (fi.completeBaseName().size() >= 8 &&
            QFileInfo::exists(dir + QStringLiteral("~$") + fi.fileName().mid(2))) ||
           QFileInfo::exists(dir + QStringLiteral(".~lock.") + fi.fileName() + QLatin1Char('#'));
}

Workbook Workbook::create(const QString &sheetName)
{
    Workbook w;
    Data &d = *w.d;
    d.isNew = true;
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
    pugi::xml_node decl = d.sheet.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node ws = d.sheet.append_child("worksheet");
    ws.append_attribute("xmlns") = kMainNs;
    ws.append_child("dimension").append_attribute("ref") = "A1";
    ws.append_child("sheetData");
    d.dateStyle = 1;
    d.changed = true;
    return w;
}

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
    if (bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return fail(QStringLiteral("A planilha %1 está no formato antigo do Excel (.xls). "
                                   "Salve-a no formato .xlsx e tente novamente.")
                        .arg(shown));
    auto notWorkbook = [&](const QString &detail) {
        return fail(QStringLiteral("O arquivo %1 não é uma planilha .xlsx válida (%2).").arg(shown, detail));
    };

    zip_error_t ze;
    zip_error_init(&ze);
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
    struct Closer {
        zip_t *z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    QByteArray workbookXml, relsXml, sheetXml, sharedXml;
    if (!readEntry(z, "xl/workbook.xml", &workbookXml) ||
        !readEntry(z, "xl/_rels/workbook.xml.rels", &relsXml))
        return notWorkbook(QStringLiteral("sem a pasta de trabalho"));
    pugi::xml_document wb, rels;
    if (!wb.load_buffer(workbookXml.constData(), static_cast<size_t>(workbookXml.size())) ||
        !rels.load_buffer(relsXml.constData(), static_cast<size_t>(relsXml.size())))
        return notWorkbook(QStringLiteral("pasta de trabalho ilegível"));
    pugi::xml_node firstSheet = childNamed(childNamed(wb.document_element(), "sheets"), "sheet");
    QString rid;
    for (pugi::xml_attribute a = firstSheet.first_attribute(); a; a = a.next_attribute()) {
        const char *n = a.name();
        const char *colon = std::strchr(n, ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            rid = QString::fromUtf8(a.value());
    }
    QString sheetPart, sharedPart, stylesPart;
    for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling()) {
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        const QString target = QString::fromUtf8(r.attribute("Target").value());
        if (QString::fromUtf8(r.attribute("Id").value()) == rid)
            sheetPart = resolvePart(QStringLiteral("xl"), target);
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sharedPart = resolvePart(QStringLiteral("xl"), target);
        if (type.endsWith(QLatin1String("/styles")))
            stylesPart = resolvePart(QStringLiteral("xl"), target);
    }
    if (sheetPart.isEmpty() || !readEntry(z, sheetPart.toUtf8().constData(), &sheetXml))
        return notWorkbook(QStringLiteral("sem a primeira planilha"));

    auto data = std::make_unique<Data>();
    data->isNew = false;
    data->sheetPart = sheetPart;
    const unsigned opts = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
    // Parsed in place, so that the sheet's text is held once.
    data->sheetText = std::move(sheetXml);
    if (!data->sheet.load_buffer_inplace(data->sheetText.data(), static_cast<size_t>(data->sheetText.size()),
                                         opts) ||
        !data->sheetData())
        return notWorkbook(QStringLiteral("primeira planilha ilegível"));
    if (!sharedPart.isEmpty() && readEntry(z, sharedPart.toUtf8().constData(), &sharedXml)) {
        pugi::xml_document sst;
        if (!sst.load_buffer(sharedXml.constData(), static_cast<size_t>(sharedXml.size()), opts))
            return notWorkbook(QStringLiteral("textos compartilhados ilegíveis"));
        for (pugi::xml_node si = sst.document_element().first_child(); si; si = si.next_sibling())
            if (isNamed(si, "si"))
                data->sharedStrings.push_back(textOf(si));
    }
    if (!stylesPart.isEmpty() && readEntry(z, stylesPart.toUtf8().constData(), &data->stylesXml))
        data->stylesPart = stylesPart;
    data->package = std::move(bytes);
    d = std::move(data);
    return true;
}

QString Workbook::cellText(int row, int column) const
{
    pugi::xml_node r = d->row(row, false);
    return r ? d->text(d->cell(r, row, column, false)) : QString();
}

int Workbook::firstEmptyRow(int column, int from) const
{
    int esperada = std::max(from, 1);
    int implicit = 0;
    for (pugi::xml_node n = d->sheetData().first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !isNamed(n, "row"))
            continue;
        ++implicit;
        const int nr = n.attribute("r") ? n.attribute("r").as_int() : implicit;
        implicit = nr;
        if (nr < esperada)
            continue;
        if (nr > esperada || d->text(d->cell(n, nr, column, false)).isEmpty())
            return esperada; // a row not written is empty
        ++esperada;
    }
    return esperada;
}

QString Workbook::Data::text(pugi::xml_node c) const
{
    if (!c)
        return {};
    const std::string type = c.attribute("t").value();
    if (type == "inlineStr")
        return textOf(childNamed(c, "is"));
    const QString v = QString::fromUtf8(childNamed(c, "v").text().get());
    if (type == "s") {
        bool ok = false;
        const int i = v.toInt(&ok);
        return ok && i >= 0 && static_cast<size_t>(i) < sharedStrings.size()
                   ? sharedStrings[static_cast<size_t>(i)]
                   : QString();
    }
    return v;
}

void Workbook::setText(int row, int column, const QString &text)
{
    pugi::xml_node r = d->row(row, true);
    r.remove_attribute("spans");
    pugi::xml_node c = d->cell(r, row, column, true);
    for (const char *child : {"f", "v", "is"})
        while (pugi::xml_node n = childNamed(c, child))
            c.remove_child(n);
    c.remove_attribute("t");
    d->changed = true;
    const QString clean = stripInvalidXml(text);
    if (clean.isEmpty())
        return;
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t =
        c.append_child(sameNamespace(c, "is").c_str()).append_child(sameNamespace(c, "t").c_str());
    if (clean.front().isSpace() || clean.back().isSpace())
        t.append_attribute("xml:space") = "preserve";
    t.text() = clean.toUtf8().constData();
}

void Workbook::setNumber(int row, int column, double value)
{
    setText(row, column, QString());
    if (!std::isfinite(value))
        return;
    pugi::xml_node r = d->row(row, false);
    pugi::xml_node c = d->cell(r, row, column, false);
    c.append_child(sameNamespace(c, "v").c_str()).text() =
        QString::number(value, 'f', QLocale::FloatingPointShortest).toUtf8().constData();
}

namespace {

// The index of a cell format of `styles` that shows dates (the built-in short date), added when there is
// none.
int dateFormatIndex(pugi::xml_document &styles, bool *changed)
{
    pugi::xml_node xfs = childNamed(styles.document_element(), "cellXfs");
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
    pugi::xml_node xf = xfs.append_child(sameNamespace(xfs, "xf").c_str());
    for (const char *a : {"fontId", "fillId", "borderId", "xfId"})
        xf.append_attribute(a) = 0;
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
    if (d->dateStyle < 0 && !d->stylesPart.isEmpty()) {
        const unsigned opts = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
        if (d->styles.document_element() ||
            d->styles.load_buffer(d->stylesXml.constData(), static_cast<size_t>(d->stylesXml.size()), opts))
            d->dateStyle = dateFormatIndex(d->styles, &d->stylesChanged);
    }
    if (d->dateStyle < 0) {
        setText(row, column, date.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    setText(row, column, QString());
    pugi::xml_node c = d->cell(d->row(row, true), row, column, true);
    pugi::xml_attribute s = c.attribute("s");
    if (!s)
        s = c.append_attribute("s");
    s = d->dateStyle;
    c.append_child(sameNamespace(c, "v").c_str()).text() =
        static_cast<long long>(QDate(1899, 12, 30).daysTo(date));
}

void Workbook::removeRowsFrom(int row)
{
    pugi::xml_node data = d->sheetData();
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling())
        if (isNamed(n, "row") && n.attribute("r").as_int() >= row)
            gone.push_back(n);
    for (auto &n : gone)
        data.remove_child(n);
    if (!gone.empty())
        d->changed = true;
}

int Workbook::lastUsedRow() const
{
    int last = 0;
    for (pugi::xml_node r = d->sheetData().first_child(); r; r = r.next_sibling()) {
        if (!isNamed(r, "row"))
            continue;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
            if (isNamed(c, "c") && (childNamed(c, "v") || childNamed(c, "is")))
                last = std::max(last, r.attribute("r").as_int());
    }
    return last;
}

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
    d->updateDimension();
    const QString tmp = temporaryBeside(path);
    QFile::remove(tmp);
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
    zip_t *z = zip_open(QFile::encodeName(tmp).constData(), d->isNew ? ZIP_CREATE | ZIP_TRUNCATE : 0, &zerr);
    if (!z) {
        QFile::remove(tmp);
        return fail(QStringLiteral("erro %1 ao criar o arquivo temporário").arg(zerr));
    }
    std::list<QByteArray> keep; // buffers must live until zip_close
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
            zip_source_free(s);
            return false;
        }
        return true;
    };
    bool ok = true;
    if (d->isNew)
        for (const auto &[name, bytes] : d->newParts)
            ok = ok && put(name, bytes);
    if (d->isNew || d->changed)
        ok = ok && put(d->sheetPart, saveXml(d->sheet));
    if (!d->isNew && d->stylesChanged)
        ok = ok && put(d->stylesPart, saveXml(d->styles));
    if (!ok) {
        QString why = zipError(z);
        zip_discard(z);
        QFile::remove(tmp);
        return fail(why);
    }
    if (zip_close(z) != 0) {
        QString why = zipError(z);
        zip_discard(z);
        QFile::remove(tmp);
        return fail(why);
    }
    if (!renameOver(tmp, path)) {
        QFile::remove(tmp);
        return fail(QStringLiteral("não foi possível substituir o arquivo"));
    }
    // What is on disk now is the package; a later save starts from it.
    QFile back(path);
    if (back.open(QIODevice::ReadOnly)) {
        d->package = back.readAll();
        d->isNew = false;
        d->newParts.clear();
        d->changed = false;
        if (d->stylesChanged) {
            d->stylesXml = saveXml(d->styles);
            d->stylesChanged = false;
        }
        if (d->stylesPart.isEmpty() && d->dateStyle >= 0) // the new workbook's own styles
            d->stylesPart = QStringLiteral("xl/styles.xml");
    }
    return true;
}

} // namespace office
