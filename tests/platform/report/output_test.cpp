#include "platform/report/report.h"
#include "report_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace report;

namespace {

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtest::ensureApp();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Three pages: a header with accents, a detail of amounts, a rule and a summary with a comma and quotes.
    Document sample(int rows = 90)
    {
        data = rtest::makeRows({});
        for (int i = 1; i <= rows; ++i)
            data->appendRecord({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), "001001", i * 1000.5});
        Report r;
        r.title = "Folhas Geradas";
        r.dataSet = data.get();
        auto *cab = r.addBand(BandType::PageHeader, 40, "cab");
        cab->add<Label>("t", 0, 0, 400, 20)->caption = "COMPETÊNCIA  MARÇO / 2006";
        cab->add<SysData>("p", 600, 0, 100, 20)->text = "Página ";
        auto *det = r.addBand(BandType::Detail, 20, "det");
        det->add<DBText>("c", 0, 0, 60, 20)->setField(data.get(), "CODIGO");
        auto *v = det->add<DBText>("v", 100, 0, 120, 20);
        v->setField(data.get(), "VALOR");
        v->mask = "#,##0.00";
        v->alignment = Qt::AlignRight | Qt::AlignVCenter;
        auto *rule = det->add<Shape>("r", 0, 19, 300, 1);
        rule->shape = ShapeKind::HorizontalLine;
        r.addBand(BandType::Summary, 20, "sum")->add<Label>("s", 0, 0, 400, 20)->caption = "Total, \"geral\"";
        return r.prepare();
    }

    QTemporaryDir dir;
    std::unique_ptr<ds::MemDataSet> data;
};

TEST_F(OutputTest, PdfPassesQpdfAndItsTextsReadBackInOrder)
{
    const Document doc = sample();
    ASSERT_EQ(doc.pageCount(), 2);
    const QString pdf = path("folha.pdf");
    writePdf(doc, pdf);
    const rtest::Tool check = rtest::run("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const rtest::Tool pages = rtest::run("qpdf", {"--show-npages", pdf});
    EXPECT_EQ(pages.out.trimmed(), "2");

    const rtest::Tool text = rtest::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Every line's texts, in the order laid out, are read back from the PDF in the same order.
    QStringList expected;
    for (const QString &line : rtest::flatLines(doc))
        expected += line.split(' ', Qt::SkipEmptyParts);
    const QStringList found = text.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    EXPECT_EQ(found, expected);
}

TEST_F(OutputTest, PageFileRoundTripKeepsEveryItem)
{
    Document doc = sample(30);
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    doc.images.append(picture);
    PageItem image;
    image.kind = PageItem::Image;
    image.image = 0;
    image.rect = QRectF(1, 2, 8, 4);
    doc.pages[0].items.push_back(image);
    const QString file = path("folha.QRP");
    saveDocument(doc, file);
    const Document back = loadDocument(file);
    EXPECT_EQ(back.title, doc.title);
    EXPECT_EQ(back.fonts, doc.fonts);
    ASSERT_EQ(back.images.size(), 1);
    EXPECT_EQ(back.images[0].pixel(3, 2), picture.pixel(3, 2));
    ASSERT_EQ(back.pageCount(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page &a = doc.pages[size_t(p)];
        const Page &b = back.pages[size_t(p)];
        EXPECT_EQ(a.size, b.size);
        ASSERT_EQ(a.items.size(), b.items.size());
        for (size_t i = 0; i < a.items.size(); ++i) {
            EXPECT_EQ(a.items[i].kind, b.items[i].kind);
            EXPECT_EQ(a.text(a.items[i]).toString(), b.text(b.items[i]).toString());
            EXPECT_EQ(a.items[i].rect, b.items[i].rect);
            EXPECT_EQ(a.items[i].font, b.items[i].font);
            EXPECT_EQ(a.items[i].alignment, b.items[i].alignment);
            EXPECT_EQ(a.items[i].penWidth, b.items[i].penWidth);
        }
    }
}

TEST_F(OutputTest, DamagedPageFilesAreRefused)
{
    const QString good = path("bom.QRP");
    saveDocument(sample(5), good);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    struct Case {
        const char *what;
        QByteArray content;
    };
    QByteArray hugeCount = bytes;
    // The title's length: a count far beyond the file.
    hugeCount[8] = char(0x7f);
    QByteArray otherVersion = bytes;
    otherVersion[7] = 9;
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not ours", QByteArray("%PDF-1.4 something else entirely")},
        {"truncated", bytes.left(bytes.size() - 7)},
        {"trailing bytes", bytes + "x"},
        {"huge count", hugeCount},
        {"other version", otherVersion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile out(path("ruim.QRP"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        EXPECT_THROW(loadDocument(path("ruim.QRP")), report::Error);
    }
    EXPECT_THROW(loadDocument(path("nao-existe.QRP")), report::Error);
}

// The text export places texts at their columns in Windows-1252, one form feed per page; the CSV export is
// read by Python's csv module.
TEST_F(OutputTest, TextAndCsvExportsReadBack)
{
    const Document doc = sample();
    const QString txt = path("folha.txt");
    exportText(doc, txt);
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray raw = t.readAll();
    EXPECT_EQ(raw.count('\f'), 2);
    EXPECT_TRUE(raw.contains("COMPET\xCANCIA  MAR\xC7O / 2006")); // Windows-1252 bytes
    // Amounts are right-aligned on one column.
    const QList<QByteArray> lines = raw.split('\n');
    int amountEnd = -1;
    for (const QByteArray &line : lines) {
        if (!line.trimmed().startsWith("0"))
            continue;
        const QByteArray trimmed = line.trimmed();
        const int end = int(line.indexOf(trimmed) + trimmed.size());
        if (amountEnd < 0)
            amountEnd = end;
        EXPECT_EQ(end, amountEnd) << line.toStdString();
    }
    EXPECT_GT(amountEnd, 0);

    const QString csv = path("folha.csv");
    exportCsv(doc, csv);
    const rtest::Tool read =
        rtest::run("python3", {"-c",
                               "import csv,sys\n"
                               "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline='')))\n"
                               "print(len(rows)); print(rows[1]); print(rows[-1])",
                               csv});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QStringList out = read.out.split('\n');
    EXPECT_EQ(out[0], QString::number(rtest::flatLines(doc).size()));
    EXPECT_EQ(out[1], "['001', '1.000,50']");
    EXPECT_EQ(out[2], "['Total, \"geral\"']");
}

TEST_F(OutputTest, HtmlExportHoldsEveryTextEscaped)
{
    const Document doc = sample(3);
    const QString html = path("folha.html");
    exportHtml(doc, html);
    const rtest::Tool read = rtest::run(
        "python3", {"-c",
                    "import sys\nfrom html.parser import HTMLParser\n"
                    "class P(HTMLParser):\n"
                    "  def __init__(s): super().__init__(); s.t=[]; s.tag=''\n"
                    "  def handle_starttag(s,tag,a): s.tag=tag\n"
                    "  def handle_data(s,d):\n"
                    "    if d.strip() and s.tag not in ('style','title'): s.t.append(d)\n"
                    "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); print('|'.join(p.t))",
                    html});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out.trimmed(),
              "COMPETÊNCIA  MARÇO / 2006|Página 1|001|1.000,50|002|2.001,00|003|3.001,50|Total, \"geral\"");
}

TEST_F(OutputTest, AWriterThatCannotWriteThrowsAndLeavesNoFile)
{
    const Document doc = sample(3);
    const QString target = path("sem-pasta/folha");
    using Writer = void (*)(const Document &, const QString &);
    for (const Writer w : {Writer(writePdf), Writer(exportText), Writer(exportCsv), Writer(exportHtml),
                           Writer(saveDocument)}) {
        EXPECT_THROW(w(doc, target), report::Error);
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
