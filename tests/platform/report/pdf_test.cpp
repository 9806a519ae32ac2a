// The PDF writer: texts placed as Qt's own writer places them (pdf_compare.h); the fonts hold only the glyphs
// used, and fontTools reads them with the widths the PDF gives.
#include "pdf_compare.h"

#include "platform/report/pdf_fonts.h"

using namespace report;

namespace {

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override { rtest::ensureApp(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    PageItem &text(Page &page, quint16 font, QRectF rect, int alignment, const QString &s, bool wrap = false)
    {
        PageItem item;
        item.kind = PageItem::Text;
        item.font = font;
        item.rect = rect;
        item.alignment = alignment;
        item.wordWrap = wrap;
        page.setText(item, s);
        page.items.push_back(item);
        return page.items.back();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfTest, TextsStandWhereQtsWriterPutsThem)
{
    Document doc;
    doc.title = QStringLiteral("Contracheques");
    const quint16 sans = doc.fontIndex({});
    const quint16 bold = doc.fontIndex({QStringLiteral("DejaVu Sans"), 10, true});
    const quint16 mono = doc.fontIndex({QStringLiteral("DejaVu Sans Mono"), 7});
    const quint16 courier = doc.fontIndex({QStringLiteral("Courier New"), 8});
    const quint16 small = doc.fontIndex({QStringLiteral("DejaVu Sans"), 6.5});
    Page page;
    page.size = QSizeF(794, 1123);
    struct Case {
        quint16 font;
        QRectF rect;
        int alignment;
        const char *text;
        bool wrap;
    };
    const Case cases[] = {
        {sans, {10, 10, 200, 20}, Qt::AlignLeft | Qt::AlignVCenter, "Matrícula: 000123-4 AÇÃO", false},
        {sans, {10.3, 30.7, 200, 14}, Qt::AlignRight | Qt::AlignVCenter, "1.234.567,89", false},
        {sans, {10.3, 50.1, 200.2, 14}, Qt::AlignHCenter | Qt::AlignBottom, "LÍQUIDO A RECEBER:", false},
        {sans, {300, 50, 100, 14}, Qt::AlignRight | Qt::AlignTop, "trailing   ", false},
        {bold, {10, 70, 150, 14}, Qt::AlignLeft, "Gratificação de função", false},     // ligature fi
        {bold, {10, 90, 40, 12}, Qt::AlignLeft | Qt::AlignVCenter, "PREFEITURA MUNICIPAL", false}, // clipped
        {mono, {10, 110, 600, 12}, Qt::AlignLeft | Qt::AlignTop, "  001 SALARIO BASE            30   1.500,00", false},
        {courier, {10, 130, 600, 14}, Qt::AlignLeft | Qt::AlignTop, "JAN   1.000,00   FEV   2.000,00 ½ €", false},
        {small, {10, 150, 60, 40}, Qt::AlignLeft | Qt::AlignTop, "Texto longo que quebra em linhas", true},
        {small, {100, 150, 300, 40}, Qt::AlignLeft | Qt::AlignTop, "Cabe numa linha", true},
        {sans, {10, 200, 300, 30}, Qt::AlignLeft | Qt::AlignTop, "primeira\nsegunda", false},
        {sans, {10, 240, 300, 14}, Qt::AlignLeft | Qt::AlignVCenter, "“aspas” – travessão • 25% §2º", false},
    };
    for (const Case &c : cases)
        text(page, c.font, c.rect, c.alignment, QString::fromUtf8(c.text), c.wrap);
    // A clipped text in colour, then texts in black and underlined.
    text(page, bold, {400, 10, 60, 14}, Qt::AlignLeft, QStringLiteral("EM VERMELHO")).color = qRgb(200, 0, 0);
    text(page, sans, {400, 30, 200, 14}, Qt::AlignLeft, QStringLiteral("EM PRETO"));
    const quint16 underlined = doc.fontIndex({QStringLiteral("DejaVu Sans"), 9, false, false, true});
    text(page, underlined, {400, 50, 200, 14}, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Assinatura do servidor"));
    // Boxes, rules and a picture drawn alike.
    PageItem box;
    box.kind = PageItem::Rect;
    box.rect = QRectF(400, 300, 200, 60);
    box.penWidth = 2;
    box.fill = qRgb(220, 220, 220);
    page.items.push_back(box);
    PageItem rule;
    rule.kind = PageItem::Line;
    rule.rect = QRectF(QPointF(400, 400), QPointF(700, 400));
    page.items.push_back(rule);
    rule.rect = QRectF(QPointF(650, 300), QPointF(650, 500));
    rule.penWidth = 0.5;
    page.items.push_back(rule);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(0, 160, 0));
    doc.images.append(picture);
    PageItem image;
    image.kind = PageItem::Image;
    image.image = 0;
    image.rect = QRectF(400, 420, 80, 40);
    page.items.push_back(image);
    doc.pages.push_back(page);
    // A second page of another size.
    Page landscape;
    landscape.size = QSizeF(1123, 794);
    text(landscape, sans, {900, 700, 200, 20}, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Página 2"));
    doc.pages.push_back(landscape);
    rtest::expectSamePdf(doc, dir, {"JAN", "1.000,00", "FEV", "2.000,00", "½", "€"});
}

TEST_F(PdfTest, FontsHoldOnlyTheGlyphsUsedWithTheirWidths)
{
    Document doc;
    const quint16 sans = doc.fontIndex({});
    const quint16 courier = doc.fontIndex({QStringLiteral("Courier New"), 8});
    for (int p = 0; p < 3; ++p) {
        Page page;
        page.size = QSizeF(794, 1123);
        text(page, sans, {10, 10, 300, 20}, Qt::AlignLeft, QStringLiteral("SERVIDOR NÚMERO %1").arg(p));
        text(page, courier, {10, 40, 300, 20}, Qt::AlignLeft, QStringLiteral("Total: 1.234,56"));
        doc.pages.push_back(page);
    }
    const QString pdf = path("sub.pdf");
    writePdf(doc, pdf);
    const rtest::Tool check = rtest::run("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    // Each embedded TrueType font read by fontTools: few glyphs, each width in the PDF that of the font.
    const rtest::Tool fonts = rtest::run("/usr/bin/python3", {"-c", R"(
import io, sys
from pypdf import PdfReader
from fontTools.ttLib import TTFont
r = PdfReader(sys.argv[1])
seen = set()
for page in r.pages:
    for name, ref in page['/Resources']['/Font'].items():
        font = ref.get_object()
        if font['/Subtype'] != '/Type0':
            if ref.idnum not in seen:
                seen.add(ref.idnum)
                print('outlines', font['/Subtype'], len(font['/Widths']))
            continue
        cid = font['/DescendantFonts'][0].get_object()
        data = cid['/FontDescriptor']['/FontFile2'].get_object().get_data()
        if data in seen:
            continue
        seen.add(data)
        tt = TTFont(io.BytesIO(data))
        em = tt['head'].unitsPerEm
        order = tt.getGlyphOrder()
        widths = cid['/W'][1]
        worst = max(abs(float(w) - tt['hmtx'][order[i]][0] * 1000.0 / em) for i, w in enumerate(widths) if i > 0)
        print('truetype', tt['maxp'].numGlyphs, len(widths), 'ok' if worst < 2 else 'width off by %s' % worst)
)",
                                                        pdf});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    const QStringList lines = fonts.out.split('\n', Qt::SkipEmptyParts);
    // "SERVIDOR NÚMERO 0".."2": 14 distinct characters and .notdef, and the two parts of the composite Ú;
    // the Courier text in a font of its own.
    EXPECT_TRUE(lines.contains(QStringLiteral("truetype 17 15 ok"))) << fonts.out.toStdString();
    EXPECT_EQ(lines.size(), 2) << fonts.out.toStdString();

    const rtest::Tool text = rtest::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    EXPECT_EQ(text.out.count(QStringLiteral("SERVIDOR NÚMERO")), 3);
    EXPECT_EQ(text.out.count(QStringLiteral("Total: 1.234,56")), 3);
}

TEST_F(PdfTest, ALongDocumentIsWrittenToItsFileAsItIsMade)
{
    // Pictures that do not compress make a file of several megabytes: it reaches the file in pieces, and
    // the pieces are the whole file's bytes (the offsets of its objects included).
    Document doc;
    const quint16 sans = doc.fontIndex({});
    quint32 semente = 12345;
    for (int p = 0; p < 3; ++p) {
        QImage ruido(700, 700, QImage::Format_RGB32);
        for (int y = 0; y < ruido.height(); ++y)
            for (int x = 0; x < ruido.width(); ++x)
                ruido.setPixel(x, y, (semente = semente * 1103515245u + 12345u) >> 8);
        doc.images.append(ruido);
        Page page;
        page.size = QSizeF(794, 1123);
        text(page, sans, {10, 10, 300, 20}, Qt::AlignLeft, QStringLiteral("PÁGINA %1").arg(p + 1));
        PageItem image;
        image.kind = PageItem::Image;
        image.image = p;
        image.rect = QRectF(40, 40, 700, 700);
        page.items.push_back(image);
        doc.pages.push_back(page);
    }
    int pedacos = 0;
    QByteArray escrito;
    pdf::writeDocument(doc, [&](const QByteArray &b) {
        ++pedacos;
        escrito += b;
    });
    EXPECT_GT(pedacos, 2);
    const QString arquivo = path("longo.pdf");
    writePdf(doc, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray lido = f.readAll();
    EXPECT_GT(lido.size(), 3 << 20);
    // The same bytes as the whole file made in memory, but for the second of its making.
    auto semData = [](QByteArray b) {
        const qsizetype i = b.indexOf("/CreationDate(D:");
        return i < 0 ? b : b.remove(i, 30);
    };
    const QByteArray inteiro = semData(pdf::documentBytes(doc));
    EXPECT_TRUE(semData(escrito) == inteiro);
    EXPECT_TRUE(semData(lido) == inteiro);
    const rtest::Tool check = rtest::run("qpdf", {"--check", arquivo});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}
