// What the PDF writer needs of fonts: the objects of a PDF file written one after another, the glyphs a text is
// drawn with (found once per font and character, as Qt's text layout finds them) and the embedded fonts that
// hold only the glyphs a document uses (a TrueType subset, or a Type 3 font of outlines for fonts that have no
// TrueType outlines), each with its widths and a ToUnicode map so that the text can be read back.
#pragma once

#include "platform/report/document.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <functional>
#include <set>
#include <vector>

namespace report::pdf {

// Numbers as PDF writes them: at most four decimals, no exponent.
void appendNumber(QByteArray &out, double v);

// The body of a PDF file: objects numbered from 1, written in any order, with the cross-reference table.
class Objects {
public:
    // With a sink, the file's bytes are handed to it as objects are finished, so that the file is never held
    // whole; without one, finish() gives the whole file.
    explicit Objects(std::function<void(const QByteArray &)> sink = {});
    int reserve() { return m_next++; }
    QByteArray &begin(int object);
    void end();
    // A stream object, Flate-compressed; `dictionary` holds the entries besides /Length and /Filter.
    void stream(int object, const QByteArray &dictionary, const QByteArray &data);
    // The cross-reference table and trailer: the bytes not yet handed to the sink.
    QByteArray finish(int catalog, int info);

private:
    qint64 offset() const { return m_handed + m_out.size(); }
    std::function<void(const QByteArray &)> m_sink;
    QByteArray m_out;
    qint64 m_handed = 0; // bytes handed to the sink
    std::vector<qint64> m_offsets;
    int m_next = 1;
};

// A glyph as a text shows it: the PDF font it is shown with (a face at a size) and its code in that font.
struct Glyph {
    int font = -1;     // index of the sized font
    quint16 code = 0;  // two bytes in a TrueType font, one in a Type 3 font
    qint32 advance = 0; // in 1/64 design unit
};

// A placed run of glyphs of one sized font, as the writer shows it.
struct GlyphRun {
    int font = -1;
    std::vector<quint16> codes;
    std::vector<double> x; // left of each glyph, design units
    double y = 0;          // baseline
};

class Fonts {
public:
    Fonts(Objects &objects, const QList<FontSpec> &specs);
    ~Fonts();

    // The laid-out lines of a text item: its glyph runs, the rectangle to clip to when the text does not
    // fit in it, and the underlines. Positions follow QPainter::drawText(rect, alignment, text).
    struct Laid {
        std::vector<GlyphRun> runs;
        bool clip = false;
        std::vector<QLineF> underlines;
        double underlineWidth = 0;
    };
    void layout(const PageItem &item, QStringView text, Laid &out);

    // The resource name of a sized font ("/F3") and its Tf size.
    const QByteArray &resourceName(int font) const;
    int object(int font) const;
    double size(int font) const;
    bool twoByteCodes(int font) const;
    // The advance of a code of a sized font, design units.
    double advance(int font, quint16 code) const;
    int count() const { return int(m_sized.size()); }

    // Writes every font object; called once, after the last page.
    void write();

private:
    struct Spec;
    struct Face;
    struct Sized;
    Spec &spec(int index);
    Glyph charGlyph(Spec &s, char16_t c);
    bool plainPair(Spec &s, char16_t a, char16_t b);
    Glyph glyphOf(const QRawFont &raw, quint32 glyphIndex, QStringView text, qint32 advance);
    int sizedFont(int face, const QRawFont &raw);
    void layoutWithQt(Spec &s, const PageItem &item, QStringView text, Laid &out);
    void writeTrueType(Face &face);
    void writeType3(Face &face);
    void writeSized(Sized &sized);

    Objects &m_objects;
    QList<FontSpec> m_specs; // the document's, then the default font for items naming none
    int m_documentSpecs = 0;
    std::vector<std::unique_ptr<Spec>> m_specCache;
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<std::unique_ptr<Sized>> m_sized;
    QHash<QString, int> m_faceByKey;        // the open face of a raw font
    QHash<QString, int> m_sizedByKey;       // face and size
    QHash<QPair<QString, quint32>, QPair<int, quint16>> m_glyphFace; // raw font and glyph -> face, code
};

// The whole PDF file of a document.
QByteArray documentBytes(const Document &doc);
// The same file handed to `sink` piece by piece as it is written.
void writeDocument(const Document &doc, const std::function<void(const QByteArray &)> &sink);

// A TrueType font holding only `glyphs` of `raw` (its glyph i is raw's glyphs[i]; glyph 0 should be 0), their
// composite parts appended after them. Empty when raw has no TrueType outlines.
QByteArray subsetTrueType(const QRawFont &raw, std::vector<quint32> &glyphs);

} // namespace report::pdf
