/*
 * Turns laid-out text into the embedded fonts of a PDF and collects the file's numbered objects
 * with their cross-reference table. Text enters through Fonts::layout, which places glyphs from
 * cached single characters or, for harder texts, from a full Qt layout; both ways give each glyph
 * a code in a face through glyphOf. Faces gather codes and Unicode texts, while sized fonts gather
 * widths and hold the object numbers that pages refer to. Fonts::write then emits the font
 * objects, so it has to follow the last layout and precede Objects::finish, which closes the file.
 */
#include "platform/report/pdf_fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace report::pdf {

// ------------------------------------------------------------------------------------------------ numbers

void appendNumber(QByteArray &out, double v)
{
    // Working on a whole number of ten-thousandths gives plain decimals without an exponent, which
    // PDF syntax has no form for. The sign is taken after rounding, so -0.00001 comes out as "0"
    // and not "-0".
    long long n = std::llround(v * 10000.0);
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[32];
    int len = 0;
    long long whole = n / 10000;
    int frac = int(n % 10000);
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (len > 0)
        out += digits[--len];
    if (frac) {
        out += '.';
        int div = 1000;
        // Stops at the last non-zero digit, so inner zeros are kept and trailing ones dropped:
        // 1.05 has frac 500, which writes 0 (500 / 1000), then 5 (500 / 100).
        while (frac) {
            out += char('0' + frac / div);
            frac %= div;
            div /= 10;
        }
    }
}

// ------------------------------------------------------------------------------------------------ objects

Objects::Objects(std::function<void(const QByteArray &)> sink) : m_sink(std::move(sink))
{
    m_out.reserve(1 << 20);
    // The binary marker line tells transfer programs the file is not text.
    m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

// Opens an object and returns the shared output buffer, to which the caller appends the body
// before calling end(). Objects can't nest: another begin() or stream() before end() would write
// into the middle of the first. Numbers may be written in any order, as finish() looks offsets up
// by number.
QByteArray &Objects::begin(int object)
{
    if (size_t(object) >= m_offsets.size())
        m_offsets.resize(size_t(object) + 1, -1);
    m_offsets[size_t(object)] = offset();
    m_out += QByteArray::number(object) + " 0 obj\n";
    return m_out;
}

void Objects::end()
{
    m_out += "\nendobj\n";
    // The buffer is handed on only between objects, so the reference from begin() shows the whole
    // object until end(). Without a sink the buffer holds everything until finish().
    if (m_sink && m_out.size() >= (1 << 20)) {
        m_sink(m_out);
        m_handed += m_out.size();
        m_out.resize(0); // keeps its room for the next ones
    }
}

void Objects::stream(int object, const QByteArray &dictionary, const QByteArray &data)
{
    // qCompress puts the length in front of the zlib stream; FlateDecode wants the zlib stream alone.
    const QByteArray packed = qCompress(data, 6);
    QByteArray &out = begin(object);
    // Both the length and the bytes leave out the four-byte prefix; a Length that counted it would
    // run past the data.
    out += "<<" + dictionary + "/Filter/FlateDecode/Length " + QByteArray::number(packed.size() - 4) +
           ">>\nstream\n";
    out.append(packed.constData() + 4, packed.size() - 4);
    out += "\nendstream";
    end();
}

// Writes the cross-reference table and trailer and moves the buffer out, so it is the last call on
// the object. With a sink, the result is just the tail not yet handed over, and belongs after the
// bytes the sink got.
QByteArray Objects::finish(int catalog, int info)
{
    const qint64 xref = offset();
    const int count = m_next;
    m_out += "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
    // Object 0 is written above, so the loop starts at 1. Each entry has to be exactly 20 bytes,
    // since readers find entries by multiplication: 10 digits, then the 10 characters of " 00000 n
    // \n".
    for (int i = 1; i < count; ++i) {
        const qint64 at = size_t(i) < m_offsets.size() ? m_offsets[size_t(i)] : -1;
        // A number reserved but not written is listed as free, which keeps one entry per number.
        if (at < 0)
            m_out += "0000000000 65535 f \n";
        else
            m_out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    }
    m_out += "trailer\n<</Size " + QByteArray::number(count) + "/Root " + QByteArray::number(catalog) +
             " 0 R/Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n" + QByteArray::number(xref) +
             "\n%%EOF\n";
    return std::move(m_out);
}

// ---------------------------------------------------------------------------------------------- TrueType

namespace {

// Reads big-endian. A position outside the table gives 0, so a truncated font table yields zeros
// instead of a read past its end.
quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16((uchar(b[at]) << 8) | uchar(b[at + 1]));
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return (quint32(u16(b, at)) << 16) | u16(b, at + 2);
}

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void add16(QByteArray &b, quint16 v)
{
    b += char(v >> 8);
    b += char(v);
}

void add32(QByteArray &b, quint32 v)
{
    add16(b, quint16(v >> 16));
    add16(b, quint16(v));
}

// Sums big-endian 32-bit words modulo 2^32, filling the last one up with zero bytes: 5 bytes count
// as two words. This agrees with the zeros that pad each table in the file.
quint32 checksum(const QByteArray &b)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < b.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < b.size() ? uchar(b[i + k]) : 0);
        sum += word;
    }
    return sum;
}

QByteArray table(const QRawFont &raw, const char *tag)
{
    return raw.fontTable(tag);
}

// The 16-bit integer of a Fixed or FWord value.
qint16 s16(const QByteArray &b, qsizetype at)
{
    return qint16(u16(b, at));
}

} // namespace

// Builds a TrueType file holding just the listed glyphs, numbered by their place in the list, so a
// code that indexes the list is also the glyph index in the new file. Parts of composite glyphs
// are appended to the list, which leaves the earlier numbers as they were. The result is empty
// when the header or outline tables are missing or too short, or when the list grows past 65,535
// glyphs.
QByteArray subsetTrueType(const QRawFont &raw, std::vector<quint32> &glyphs)
{
    const QByteArray head = table(raw, "head"), hhea = table(raw, "hhea"), maxp = table(raw, "maxp"),
                     hmtx = table(raw, "hmtx"), loca = table(raw, "loca"), glyf = table(raw, "glyf");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const bool longLoca = s16(head, 50) != 0;
    const quint32 numGlyphs = u16(maxp, 4);
    const quint32 numMetrics = std::max<quint32>(1, u16(hhea, 34));
    // A glyph's data lies between its own loca entry and the next. Short entries store half the
    // offset: 50 means byte 100. Equal entries mean a glyph without outline, such as a space, and
    // give an empty array, as do ranges past the table.
    auto glyphData = [&](quint32 g) -> QByteArray {
        if (g >= numGlyphs)
            return {};
        const quint32 from = longLoca ? u32(loca, g * 4) : quint32(u16(loca, g * 2)) * 2;
        const quint32 to = longLoca ? u32(loca, (g + 1) * 4) : quint32(u16(loca, (g + 1) * 2)) * 2;
        if (to <= from || to > quint32(glyf.size()))
            return {};
        return glyf.mid(from, to - from);
    };

    // Composite glyphs name their parts by glyph index: every part joins the subset, and the indexes are
    // renumbered in the copy.
    QHash<quint32, quint32> newIndex;
    for (size_t i = 0; i < glyphs.size(); ++i)
        newIndex.insert(glyphs[i], quint32(i));
    QByteArray newGlyf, newLoca, newHmtx;
    // glyphs grows while this loop runs, so the size is read afresh each round and elements are
    // reached by index. Appended parts get their own turn, which also covers composites built of
    // composites.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        QByteArray data = glyphData(glyphs[i]);
        if (data.size() >= 10 && s16(data, 0) < 0) {
            qsizetype at = 10;
            while (at + 4 <= data.size()) {
                const quint16 flags = u16(data, at);
                const quint32 part = u16(data, at + 2);
                auto found = newIndex.constFind(part);
                quint32 index;
                if (found == newIndex.constEnd()) {
                    index = quint32(glyphs.size());
                    glyphs.push_back(part);
                    newIndex.insert(part, index);
                } else {
                    index = *found;
                }
                put16(data, at + 2, quint16(index));
                // Steps to the next part: its two placement values take 4 bytes as words or 2 as
                // bytes, then come 2, 4, 8 or no bytes of scale. With flags 0x0029 the record
                // takes 4 + 4 + 2 = 10 bytes and another follows.
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
                if (!(flags & 0x0020))
                    break;
            }
        }
        add32(newLoca, quint32(newGlyf.size()));
        newGlyf += data;
        while (newGlyf.size() % 4)
            newGlyf += char(0);
        const quint32 g = glyphs[i];
        // Glyphs past the last full metric share its advance and store just a side bearing. With
        // numMetrics 3, glyph 5 has its advance at byte 8 and its bearing at 3 * 4 + 2 * 2 = 16.
        // The new table holds both values for every glyph, so the count in hhea becomes the glyph
        // count.
        const quint32 m = std::min(g, numMetrics - 1);
        add16(newHmtx, u16(hmtx, m * 4));
        add16(newHmtx, g < numMetrics ? u16(hmtx, g * 4 + 2) : u16(hmtx, numMetrics * 4 + (g - numMetrics) * 2));
    }
    add32(newLoca, quint32(newGlyf.size()));
    if (glyphs.size() > 0xFFFF)
        return {};

    QByteArray newHead = head, newHhea = hhea, newMaxp = maxp;
    // These four bytes have to be zero while the checksums are taken, as the adjustment is worked
    // out from the file without it.
    put16(newHead, 8, 0); // checkSumAdjustment, set at the end
    put16(newHead, 10, 0);
    put16(newHead, 50, 1); // long offsets
    put16(newHhea, 34, quint16(glyphs.size()));
    put16(newMaxp, 4, quint16(glyphs.size()));

    std::map<QByteArray, QByteArray> tables; // sorted by tag, as the directory wants them
    tables["head"] = newHead;
    tables["hhea"] = newHhea;
    tables["maxp"] = newMaxp;
    tables["hmtx"] = newHmtx;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    for (const char *tag : {"cvt ", "fpgm", "prep"}) {
        const QByteArray t = table(raw, tag);
        if (!t.isEmpty())
            tables[tag] = t;
    }
    QByteArray file;
    const quint16 n = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    // Finds the largest power of two not above n, for the directory's search fields. With 9 tables
    // power is 8 and log2 is 3, so the fields are 128, 3 and 9 * 16 - 128 = 16.
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    add32(file, 0x00010000);
    add16(file, n);
    add16(file, quint16(power * 16));
    add16(file, log2);
    add16(file, quint16(n * 16 - power * 16));
    // Data starts after the 12-byte header and 16 bytes per table. Offsets advance by the padded
    // size while the directory records the plain one: 5 bytes are listed as 5 but take 8. The
    // second loop walks the same map, so the data lands where these offsets say.
    quint32 offset = 12 + 16 * quint32(n);
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        file += tag;
        add32(file, checksum(data));
        add32(file, offset);
        add32(file, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    for (const auto &[tag, data] : tables) {
        file += data;
        while (file.size() % 4)
            file += char(0);
    }
    // The whole file is summed with the field still zero, and only then is the difference patched
    // in, so that the finished file adds up to the constant.
    const quint32 adjustment = 0xB1B0AFBA - checksum(file);
    put16(file, headAt + 8, quint16(adjustment >> 16));
    put16(file, headAt + 10, quint16(adjustment));
    return file;
}

// ------------------------------------------------------------------------------------------------- fonts

namespace {

// Texts are laid out as on a device of the PDF writer's resolution, as Qt lays them out for its own writer.
constexpr int LayoutResolution = 600;

// Built once on first use and shared by all layouts. Qt takes the resolution in dots per metre:
// 600 / 0.0254 rounds to 23622.
const QImage &layoutDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(LayoutResolution / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

// Qt's fixed-point positions (1/64) are cut, not rounded, from the painter's coordinates.
qint32 fixed(double v)
{
    return qint32(v * 64.0);
}

// The pixel size is not part of the key, so one face serves a font at all its sizes; sizedFont()
// adds the size.
QString rawKey(const QRawFont &raw)
{
    return raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
           QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
}

// Characters drawn one glyph each, left to right, whose glyph Qt finds the same alone as within a text;
// anything else (controls, line breaks, combining marks, other scripts) is laid out by Qt as a whole.
bool simpleChar(char16_t c)
{
    if (c < 0x20)
        return false;
    if (c < 0x7F)
        return true;
    if (c < 0xA0 || c == 0xAD)
        return false;
    if (c < 0x300)
        return true;
    return (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) ||
           (c >= 0x2100 && c <= 0x21FF);
}

constexpr char16_t TableChars = 0x300; // characters kept in the per-font array; the rest in a hash
constexpr char16_t PairChars = 0x180;  // pairs of Latin letters kept in an array; the rest in a hash

QByteArray hex4(quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[i] = digits[v & 15];
        v >>= 4;
    }
    return out;
}

QByteArray utf16Hex(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += hex4(c.unicode());
    return out;
}

} // namespace

struct Fonts::Spec {
    QFont font;
    qint32 ascent = 0, descent = 0; // 1/64 design unit
    double leading = 0;
    double underlinePos = 0, lineWidth = 0;
    bool underline = false;
    std::vector<Glyph> table; // by character below TableChars; font -2 = not yet found, -1 = not simple
    QHash<char16_t, Glyph> others;
    std::vector<quint8> pairs; // pairs below PairChars: 0 unknown, 1 plain, 2 shaped together
    QHash<quint32, bool> otherPairs;
};

// One font program of the output, shared by its sizes. glyphs and texts run in parallel and a code
// is an index into both, so entries must not be moved or removed: runs already handed out contain
// the codes.
struct Fonts::Face {
    QRawFont raw;
    QString key;
    bool trueType = false;
    std::vector<quint32> glyphs; // glyph index by code
    std::vector<QString> texts;  // the characters of each code
    std::vector<int> sized;      // its sized fonts
    QByteArray name;             // BaseFont, subset tag included
    int descriptor = 0, toUnicode = 0, charProcs = 0;
    QRectF bbox; // Type 3: the outlines' box, 1000 per em, y up
};

struct Fonts::Sized {
    int face = 0;
    double size = 0; // pixels of the layout = Tf size in design units
    QByteArray resource;
    int object = 0;
    std::vector<qint32> widths; // by code, 1/64 design unit; -1 unknown
};

Fonts::Fonts(Objects &objects, const QList<FontSpec> &specs)
    : m_objects(objects), m_specs(specs), m_documentSpecs(int(specs.size()))
{
    m_specCache.resize(size_t(specs.size()));
}

// Defined here because Spec, Face and Sized have to be complete types where their owning pointers
// delete them.
Fonts::~Fonts() = default;

Fonts::Spec &Fonts::spec(int index)
{
    // m_documentSpecs stays at the count passed in, and the default font takes the place just
    // after it, appended on first need. With 3 fonts, index -1 and index 7 both become 3, and the
    // second one finds the entry already there.
    if (index < 0 || index >= m_documentSpecs) {
        // An item naming no known font is drawn in the default one, as the painter does.
        if (m_specs.size() == m_documentSpecs) {
            m_specs.append(FontSpec());
            m_specCache.emplace_back();
        }
        index = m_documentSpecs;
    }
    auto &slot = m_specCache[size_t(index)];
    if (!slot) {
        slot = std::make_unique<Spec>();
        Spec &s = *slot;
        s.font = fontFor(m_specs.at(index), &layoutDevice());
        s.underline = s.font.underline();
        const QFontMetricsF fm(s.font, &layoutDevice());
        s.leading = fm.leading();
        s.underlinePos = fm.underlinePos();
        s.lineWidth = fm.lineWidth();
        QTextLayout probe(QStringLiteral("x"), s.font, &layoutDevice());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        probe.endLayout();
        s.ascent = qint32(std::lround(line.ascent() * 64));
        s.descent = qint32(std::lround(line.descent() * 64));
        s.table.assign(TableChars, Glyph{-2, 0, 0});
        s.pairs.assign(size_t(PairChars) * PairChars, 0);
    }
    return *slot;
}

// Finds or creates the sized font for a face and pixel size. Its object number is reserved at
// once, so that a page can refer to the font before write() gives it a body. The index returned is
// the position in m_sized and also numbers the resource, /F0 for the first.
int Fonts::sizedFont(int faceIndex, const QRawFont &raw)
{
    const double size = raw.pixelSize();
    const QString key = QString::number(faceIndex) + QLatin1Char('@') + QString::number(size, 'g', 10);
    auto found = m_sizedByKey.constFind(key);
    if (found != m_sizedByKey.constEnd())
        return *found;
    auto sized = std::make_unique<Sized>();
    sized->face = faceIndex;
    sized->size = size;
    sized->resource = "/F" + QByteArray::number(m_sized.size());
    sized->object = m_objects.reserve();
    m_faces[size_t(faceIndex)]->sized.push_back(int(m_sized.size()));
    m_sized.push_back(std::move(sized));
    m_sizedByKey.insert(key, int(m_sized.size() - 1));
    return int(m_sized.size() - 1);
}

// Gives a glyph its code, opening a face when needed. A font key and glyph index keep their first
// face and code for good, even when a full face has been followed by a new one under the same key,
// so a repeated glyph takes no second code.
Glyph Fonts::glyphOf(const QRawFont &raw, quint32 glyphIndex, QStringView text, qint32 advance)
{
    const QString key = rawKey(raw);
    auto found = m_glyphFace.constFind(qMakePair(key, glyphIndex));
    int faceIndex;
    quint16 code;
    if (found != m_glyphFace.constEnd()) {
        faceIndex = found->first;
        code = found->second;
    } else {
        auto open = m_faceByKey.constFind(key);
        faceIndex = open == m_faceByKey.constEnd() ? -1 : *open;
        // A Type 3 font holds 256 codes; a TrueType subset 65,535 glyphs.
        if (faceIndex >= 0) {
            const Face &f = *m_faces[size_t(faceIndex)];
            // One-byte codes end at 255, so the 257th different glyph of a font without TrueType
            // outlines opens a second face, which m_faceByKey then names for later glyphs.
            if (f.glyphs.size() >= (f.trueType ? 0xFFF0u : 256u))
                faceIndex = -1;
        }
        if (faceIndex < 0) {
            auto face = std::make_unique<Face>();
            face->raw = raw;
            face->key = key;
            face->trueType = !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty();
            if (face->trueType) {
                // Glyph 0, the missing-glyph shape, has to come first in a TrueType file, so code
                // 0 is set aside for it. Its empty text keeps it out of the ToUnicode map.
                face->glyphs.push_back(0);
                face->texts.emplace_back();
            }
            m_faces.push_back(std::move(face));
            faceIndex = int(m_faces.size() - 1);
            m_faceByKey.insert(key, faceIndex);
        }
        Face &f = *m_faces[size_t(faceIndex)];
        if (f.trueType && glyphIndex == 0) {
            code = 0;
        } else {
            code = quint16(f.glyphs.size());
            f.glyphs.push_back(glyphIndex);
            f.texts.push_back(text.toString());
        }
        m_glyphFace.insert(qMakePair(key, glyphIndex), qMakePair(faceIndex, code));
    }
    const int sized = sizedFont(faceIndex, raw);
    std::vector<qint32> &widths = m_sized[size_t(sized)]->widths;
    // Codes belong to the face but widths to the size, so this list can lag behind the face's
    // codes; -1 fills the gaps. The first advance seen is what the font will state, while the
    // returned Glyph carries the advance of this call.
    if (widths.size() <= code)
        widths.resize(size_t(code) + 1, -1);
    if (widths[code] < 0)
        widths[code] = advance;
    return Glyph{sized, code, advance};
}

// Finds the glyph and advance of a character laid out alone and remembers them in the spec. A font
// of -1 sends the text to layoutWithQt(); it is cached too, so a failing character is tried just
// once.
Glyph Fonts::charGlyph(Spec &s, char16_t c)
{
    if (c < TableChars && s.table[c].font != -2)
        return s.table[c];
    if (c >= TableChars) {
        auto found = s.others.constFind(c);
        if (found != s.others.constEnd())
            return *found;
    }
    Glyph g{-1, 0, 0};
    if (simpleChar(c)) {
        const QString text(1, QChar(c));
        QTextLayout layout(text, s.font, &layoutDevice());
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1)
            g = glyphOf(runs[0].rawFont(), runs[0].glyphIndexes()[0], text,
                        qint32(std::lround(line.horizontalAdvance() * 64)));
    }
    if (c < TableChars)
        s.table[c] = g;
    else
        s.others.insert(c, g);
    return g;
}

// Tells whether two characters side by side come out as they do alone. Both must already have a
// glyph, because their fonts serve as indexes and -1 would reach outside m_sized; layout() makes
// sure by testing each character before the pair it ends.
bool Fonts::plainPair(Spec &s, char16_t a, char16_t b)
{
    quint8 *known = (a < PairChars && b < PairChars) ? &s.pairs[size_t(a) * PairChars + b] : nullptr;
    if (known && *known)
        return *known == 1;
    const quint32 key = (quint32(a) << 16) | b;
    if (!known) {
        auto found = s.otherPairs.constFind(key);
        if (found != s.otherPairs.constEnd())
            return *found;
    }
    // The pair as Qt lays it out: the same two glyphs, the second after the first's advance, unless the
    // font joins or moves them (ligatures, contextual forms).
    const Glyph ga = charGlyph(s, a), gb = charGlyph(s, b);
    bool plain = false;
    {
        const QChar pair[2] = {QChar(a), QChar(b)};
        QTextLayout layout(QString(pair, 2), s.font, &layoutDevice());
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() == 1 && runs[0].glyphIndexes().size() == 2 && ga.font == gb.font) {
            const Face &face = *m_faces[size_t(m_sized[size_t(ga.font)]->face)];
            const QList<quint32> indexes = runs[0].glyphIndexes();
            const QList<QPointF> positions = runs[0].positions();
            // Adding 1/128 before the cut rounds to the nearest 1/64: a distance of 7.9999 becomes
            // 8.0077, and times 64 is cut to 512, equal to an advance of 8. Kerning by 1/64 or
            // more makes the pair not plain.
            plain = rawKey(runs[0].rawFont()) == face.key && indexes[0] == face.glyphs[ga.code] &&
                    indexes[1] == face.glyphs[gb.code] &&
                    fixed(positions[1].x() - positions[0].x() + 1.0 / 128) == ga.advance;
        } else if (runs.size() == 2 && runs[0].glyphIndexes().size() == 1 && runs[1].glyphIndexes().size() == 1 &&
                   ga.font != gb.font) {
            // Two fonts (a character the first lacks): each glyph as found alone.
            plain = std::abs(runs[1].positions()[0].x() - runs[0].positions()[0].x() - ga.advance / 64.0) < 1e-6;
        }
    }
    if (known)
        *known = plain ? 1 : 2;
    else
        s.otherPairs.insert(key, plain);
    return plain;
}

// In these accessors font is the index carried by Glyph and GlyphRun, not that of a FontSpec.
const QByteArray &Fonts::resourceName(int font) const
{
    return m_sized[size_t(font)]->resource;
}

int Fonts::object(int font) const
{
    return m_sized[size_t(font)]->object;
}

double Fonts::size(int font) const
{
    return m_sized[size_t(font)]->size;
}

double Fonts::advance(int font, quint16 code) const
{
    const std::vector<qint32> &widths = m_sized[size_t(font)]->widths;
    return code < widths.size() && widths[code] > 0 ? widths[code] / 64.0 : 0;
}

bool Fonts::twoByteCodes(int font) const
{
    return m_faces[size_t(m_sized[size_t(font)]->face)]->trueType;
}

// Places a text in the item's rectangle as runs of codes with x positions and a baseline. Runs,
// underlines and clip are reset first, so out can be reused. A text that fails a test for the
// short way is laid out from scratch by layoutWithQt().
void Fonts::layout(const PageItem &item, QStringView text, Laid &out)
{
    out.runs.clear();
    out.underlines.clear();
    out.clip = false;
    Spec &s = spec(item.font);
    const QRectF &r = item.rect;
    // The common text: one line of simple characters, each pair as it comes alone.
    thread_local std::vector<Glyph> glyphs;
    glyphs.clear();
    qint64 width = 0;
    bool simple = !s.underline;
    for (qsizetype i = 0; simple && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Glyph g = (c < TableChars && s.table[c].font != -2) ? s.table[c] : charGlyph(s, c);
        if (g.font < 0 || (i > 0 && !plainPair(s, text[i - 1].unicode(), c))) {
            simple = false;
            break;
        }
        glyphs.push_back(g);
        width += g.advance;
    }
    // A wrapped text that fits on one line is drawn as one; its trailing blanks would count otherwise.
    if (simple && item.wordWrap &&
        (text.isEmpty() || text.back() == QLatin1Char(' ') || width + 1 >= qint64(r.width() * 64)))
        simple = false;
    // The wrap test above leaves 1/64 to spare: in a rectangle 50 wide the limit is 3200, so a
    // width of 3199 already goes to Qt while 3198 stays here.
    if (!simple) {
        layoutWithQt(s, item, text, out);
        return;
    }
    const double w = width / 64.0;
    const double h = (s.ascent + s.descent) / 64.0;
    // Without a matching flag the text stays at the top left. Offsets go negative when the text is
    // larger than the rectangle: 60 wide in 50, right-aligned, starts at -10, and clip is set.
    double xoff = 0, yoff = 0;
    if (item.alignment & Qt::AlignBottom)
        yoff = r.height() - h;
    else if (item.alignment & Qt::AlignVCenter)
        yoff = (r.height() - h) / 2;
    if (item.alignment & Qt::AlignRight)
        xoff = r.width() - w;
    else if (item.alignment & Qt::AlignHCenter)
        xoff = (r.width() - w) / 2;
    out.clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, w, h));
    // x stays a whole number of 1/64 units, so adding up advances gathers no rounding error; it
    // becomes a double only when stored.
    qint32 x = fixed(r.x() + xoff);
    const double y = (fixed(r.y() + yoff) + s.ascent) / 64.0;
    for (const Glyph &g : glyphs) {
        if (out.runs.empty() || out.runs.back().font != g.font) {
            out.runs.emplace_back();
            out.runs.back().font = g.font;
            out.runs.back().y = y;
        }
        GlyphRun &run = out.runs.back();
        run.codes.push_back(g.code);
        run.x.push_back(x / 64.0);
        x += g.advance;
    }
}

void Fonts::layoutWithQt(Spec &s, const PageItem &item, QStringView view, Laid &out)
{
    // As QPainter::drawText(rect, flags, text) lays out and places a text.
    QString text = view.toString();
    // One character replaces another, so the text keeps its length and the line positions used
    // below still fit it.
    for (QChar &c : text) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    const QRectF &r = item.rect;
    QTextLayout layout(text, s.font, &layoutDevice());
    QTextOption option;
    if (!item.wordWrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const double lineWidth = item.wordWrap ? std::max(0.0, r.width()) : double(0x01000000);
    // Starting at minus the leading puts the first line at 0, since the loop adds it before each
    // line. Line tops are rounded up to whole units: after a line ending at 30.5, with no leading,
    // the next begins at 31.
    double height = -s.leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += s.leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= r.height())
            break;
    }
    layout.endLayout();
    double yoff = 0;
    if (item.alignment & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (item.alignment & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    double boundsX = 0;
    if (item.alignment & Qt::AlignRight)
        boundsX = r.width() - width;
    else if (item.alignment & Qt::AlignHCenter)
        boundsX = (r.width() - width) / 2;
    out.clip = !r.contains(QRectF(r.x() + boundsX, r.y() + yoff, width, height));

    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        const double advance = line.horizontalAdvance();
        double xoff = 0;
        if (item.alignment & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (item.alignment & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        const double ox = fixed(r.x() + xoff) / 64.0, oy = fixed(r.y() + yoff) / 64.0;
        const QString lineText = text.mid(line.textStart(), line.textLength());
        qsizetype next = 0; // the next character of the line not yet given to a glyph
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun &run : runs) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                // The characters a glyph stands for: one, or as many as the next glyph's character is away
                // (a ligature), read from the glyph each character has alone.
                qsizetype take = 1;
                // In "office" with the glyphs o, ffi, c, e, the second glyph starts at character
                // 1; the search finds c at 4, so it takes 3 characters. For the o no single
                // character matches the ligature that follows, and take stays 1.
                if (i + 1 < indexes.size() && next + 1 < lineText.size()) {
                    for (qsizetype k = next + 1; k < lineText.size(); ++k) {
                        const QVector<quint32> alone = raw.glyphIndexesForString(lineText.mid(k, 1));
                        if (!alone.isEmpty() && alone[0] == indexes[i + 1]) {
                            take = k - next;
                            break;
                        }
                    }
                } else if (i + 1 == indexes.size() && &run == &runs.constLast()) {
                    // The last glyph of the line takes whatever is left. Comparing addresses works
                    // because the loop refers to the elements of runs themselves, not to copies.
                    take = std::max<qsizetype>(1, lineText.size() - next);
                }
                const QStringView chars = QStringView(lineText).mid(next, take);
                next += take;
                const Glyph g = glyphOf(raw, indexes[i], chars, qint32(std::lround(advances[i].x() * 64)));
                if (out.runs.empty() || out.runs.back().font != g.font ||
                    out.runs.back().y != oy + positions[i].y()) {
                    out.runs.emplace_back();
                    out.runs.back().font = g.font;
                    out.runs.back().y = oy + positions[i].y();
                }
                out.runs.back().codes.push_back(g.code);
                out.runs.back().x.push_back(ox + positions[i].x());
            }
        }
        if (s.underline) {
            // line.y() is added here, while the glyph positions above already include it.
            const double y = oy + line.y() + line.ascent() + std::ceil(s.underlinePos) + 0.5;
            out.underlines.emplace_back(std::floor(ox), y, std::floor(ox + advance), y);
            out.underlineWidth = s.lineWidth;
        }
    }
}

// -------------------------------------------------------------------------------------------- font objects

namespace {

// Drops spaces, non-ASCII characters and PDF delimiters, which can't stand bare in a PDF name:
// family "My Font" with style "Bold" gives MyFont-Bold.
QByteArray psName(const QRawFont &raw)
{
    QByteArray name;
    for (const QChar c : raw.familyName() + QLatin1Char('-') + raw.styleName())
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArrayView("()<>[]{}/%#").contains(char(c.unicode())))
            name += char(c.unicode());
    return name;
}

// Six capitals that name a subset, different for each face of the file.
QByteArray subsetTag(int face)
{
    QByteArray tag(6, 'A');
    // Depends on the face's index alone, so equal documents get equal tags. Face 0 starts from
    // 12345 and gives AAASGV, face 1 from 20264 and gives AABDZK.
    quint32 v = quint32(face) * 7919u + 12345u;
    for (int i = 5; i >= 0; --i) {
        tag[i] = char('A' + v % 26);
        v /= 26;
    }
    return tag;
}

// Maps codes back to characters, for copying and searching. The code width has to match the
// font's: in a Type 3 face, code 5 standing for "ffi" gives <05><006600660069>; a TrueType face
// writes <0005>.
QByteArray toUnicodeCMap(const std::vector<QString> &texts, bool twoBytes)
{
    QByteArray map = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
    map += twoBytes ? "<0000><FFFF>\n" : "<00><FF>\n";
    map += "endcodespacerange\n";
    std::vector<size_t> codes;
    for (size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            codes.push_back(i);
    // A bfchar block may hold at most 100 entries, so 250 codes come out as blocks of 100, 100 and
    // 50.
    for (size_t from = 0; from < codes.size(); from += 100) {
        const size_t to = std::min(codes.size(), from + 100);
        map += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            const QByteArray code = hex4(quint32(codes[i]));
            map += '<' + (twoBytes ? code : code.right(2)) + "><" + utf16Hex(texts[codes[i]]) + ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return map;
}

} // namespace

// Emits each face followed by its sizes. The order matters: writeSized() uses the name, box and
// object numbers that the steps before it set. Glyphs added after this call would have codes that
// the written fonts lack.
void Fonts::write()
{
    for (size_t i = 0; i < m_faces.size(); ++i) {
        Face &face = *m_faces[i];
        face.name = subsetTag(int(i)) + '+' + psName(face.raw);
        face.toUnicode = m_objects.reserve();
        m_objects.stream(face.toUnicode, {}, toUnicodeCMap(face.texts, face.trueType));
        if (face.trueType)
            writeTrueType(face);
        else
            writeType3(face);
        for (const int sized : face.sized)
            writeSized(*m_sized[size_t(sized)]);
    }
}

void Fonts::writeTrueType(Face &face)
{
    // A copy, because subsetTrueType() appends composite parts that have no code; face.glyphs must
    // stay in step with the texts and widths.
    std::vector<quint32> glyphs = face.glyphs;
    const QByteArray file = subsetTrueType(face.raw, glyphs);
    const int fileObject = m_objects.reserve();
    m_objects.stream(fileObject, "/Length1 " + QByteArray::number(file.size()), file);

    const QByteArray head = table(face.raw, "head"), hhea = table(face.raw, "hhea"),
                     post = table(face.raw, "post"), os2 = table(face.raw, "OS/2");
    // The lower bound avoids a division by zero when the units per em read as 0. PDF states these
    // metrics per 1000 em: with an em of 2048, 1536 becomes 750.
    const double em = std::max<quint16>(16, u16(head, 18));
    auto scaled = [&](double v) { return v * 1000.0 / em; };
    const double ascent = scaled(s16(hhea, 4)), descent = scaled(s16(hhea, 6));
    const double capHeight = os2.size() >= 90 ? scaled(s16(os2, 88)) : ascent;
    const double italicAngle = post.size() >= 8 ? double(qint32(u32(post, 4))) / 65536.0 : 0;
    const bool fixedPitch = post.size() >= 16 && u32(post, 12) != 0;
    face.descriptor = m_objects.reserve();
    QByteArray &d = m_objects.begin(face.descriptor);
    // Flag 4 marks a symbolic font, 1 fixed pitch and 64 italic, so an upright proportional font
    // gets 4.
    d += "<</Type/FontDescriptor/FontName/" + face.name + "/Flags " +
         QByteArray::number(4 | (fixedPitch ? 1 : 0) | (italicAngle != 0 ? 64 : 0)) + "/FontBBox[";
    for (int k = 0; k < 4; ++k) {
        appendNumber(d, scaled(s16(head, 36 + 2 * k)));
        d += k < 3 ? " " : "]";
    }
    d += "/ItalicAngle ";
    appendNumber(d, italicAngle);
    d += "/Ascent ";
    appendNumber(d, ascent);
    d += "/Descent ";
    appendNumber(d, descent);
    d += "/CapHeight ";
    appendNumber(d, capHeight);
    d += "/StemV 80/FontFile2 " + QByteArray::number(fileObject) + " 0 R>>";
    m_objects.end();
}

void Fonts::writeType3(Face &face)
{
    // Outlines at 1000 pixels per em are the glyph space of a FontMatrix of 1/1000; Qt's y runs down.
    QRawFont raw = face.raw;
    raw.setPixelSize(1000);
    QByteArray procs = "<<";
    QRectF box;
    for (size_t code = 0; code < face.glyphs.size(); ++code) {
        const QPainterPath path = raw.pathForGlyph(face.glyphs[code]);
        const double advance = raw.advancesForGlyphIndexes({face.glyphs[code]}).value(0).x();
        const QRectF b = path.boundingRect();
        // Turning y over swaps the edges: a shape from -700 to 0 in Qt becomes one from 0 to 700,
        // and up.top() is then its lower edge. That gives d1 the order it wants, lower left before
        // upper right.
        const QRectF up(b.left(), -b.bottom(), b.width(), b.height());
        box = box.united(up);
        QByteArray g;
        appendNumber(g, advance);
        g += " 0 ";
        for (const double v : {up.left(), up.top(), up.right(), up.bottom()}) {
            appendNumber(g, v);
            g += ' ';
        }
        g += "d1\n";
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo() && i > 0)
                g += "h\n";
            auto point = [&](const QPainterPath::Element &p) {
                appendNumber(g, p.x);
                g += ' ';
                appendNumber(g, -p.y);
                g += ' ';
            };
            // Qt stores a cubic curve as three elements, two control points and the end point;
            // they are written together and the other two skipped.
            if (e.isCurveTo() && i + 2 < path.elementCount()) {
                point(e);
                point(path.elementAt(i + 1));
                point(path.elementAt(i + 2));
                g += "c\n";
                i += 2;
            } else {
                point(e);
                g += e.isMoveTo() ? "m\n" : "l\n";
            }
        }
        if (path.elementCount() > 0)
            g += "h f\n";
        const int object = m_objects.reserve();
        m_objects.stream(object, {}, g);
        // The names g0, g1 and so on have to match the Differences array in writeSized().
        procs += "/g" + QByteArray::number(qulonglong(code)) + ' ' + QByteArray::number(object) + " 0 R";
    }
    procs += ">>";
    face.charProcs = m_objects.reserve();
    m_objects.begin(face.charProcs) += procs;
    m_objects.end();
    face.bbox = box;
}

// Writes the font dictionary under the number reserved in sizedFont(). The widths come from
// advances measured at this size; outlines and ToUnicode map are shared with the face's other
// sizes.
void Fonts::writeSized(Sized &sized)
{
    const Face &face = *m_faces[size_t(sized.face)];
    auto width = [&](size_t code) {
        const qint32 w = code < sized.widths.size() ? sized.widths[code] : -1;
        // Converts 1/64 units to thousandths of the size: an advance of 512 is 8 units, which at
        // size 16 gives 500. Codes used only at another size have no width here and get 0.
        return w < 0 ? 0.0 : w / 64.0 / sized.size * 1000.0;
    };
    if (face.trueType) {
        // Reserved first because the Type0 dictionary names its descendant before that is written.
        // The one object has to end before the other begins, as t and c are the same buffer.
        const int cid = m_objects.reserve();
        QByteArray &t = m_objects.begin(sized.object);
        t += "<</Type/Font/Subtype/Type0/BaseFont/" + face.name + "/Encoding/Identity-H/DescendantFonts[" +
             QByteArray::number(cid) + " 0 R]/ToUnicode " + QByteArray::number(face.toUnicode) + " 0 R>>";
        m_objects.end();
        // A two-byte code is at once the CID and the glyph index, which holds because
        // subsetTrueType() keeps the order of the list. W starts at CID 0 and gives one width per
        // code.
        QByteArray &c = m_objects.begin(cid);
        c += "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + face.name +
             "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
             QByteArray::number(face.descriptor) + " 0 R/CIDToGIDMap/Identity/DW 0/W[0[";
        for (size_t code = 0; code < face.glyphs.size(); ++code) {
            appendNumber(c, width(code));
            c += ' ';
        }
        c += "]]>>";
        m_objects.end();
        return;
    }
    QByteArray &t = m_objects.begin(sized.object);
    t += "<</Type/Font/Subtype/Type3/FontBBox[";
    for (const double v : {face.bbox.left(), face.bbox.top(), face.bbox.right(), face.bbox.bottom()}) {
        appendNumber(t, v);
        t += ' ';
    }
    t += "]/FontMatrix[0.001 0 0 0.001 0 0]/CharProcs " + QByteArray::number(face.charProcs) +
         " 0 R/Resources<<>>/Encoding<</Type/Encoding/Differences[0";
    for (size_t code = 0; code < face.glyphs.size(); ++code)
        t += "/g" + QByteArray::number(qulonglong(code));
    // glyphOf() puts a glyph into a new face at once, so size() - 1 can't go below 0. Widths are
    // in glyph space, which FontMatrix scales by 1/1000.
    t += "]>>/FirstChar 0/LastChar " + QByteArray::number(qulonglong(face.glyphs.size() - 1)) + "/Widths[";
    for (size_t code = 0; code < face.glyphs.size(); ++code) {
        appendNumber(t, width(code));
        t += ' ';
    }
    t += "]/ToUnicode " + QByteArray::number(face.toUnicode) + " 0 R>>";
    m_objects.end();
}

} // namespace report::pdf
