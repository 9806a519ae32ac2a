/*
 * Checks how a report is laid out into pages. Tests build a Report from bands and elements in
 * code, run prepare(), and read the resulting Document back as flat lines of text or as page items
 * with rectangles and fonts. Handlers attached to bands and elements change or refuse output while
 * the layout runs; they are lambdas that capture locals by reference, so those locals must live
 * through every prepare() that can call them. A data set goes to the report as a raw pointer and
 * is declared before it, so it is destroyed after it. Several tests lay the same report out twice
 * to show that nothing of the first run leaks into the second.
 */
#include "platform/report/report.h"
#include "report_fixture.h"


#include <QImage>
#include <QTemporaryDir>
#include <QPainter>

using namespace report;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    // Runs before each test, because Qt needs an application object before fonts can be measured
    // or text painted.
    void SetUp() override { rtest::ensureApp(); }
};

// A page of 400 units with margins 20: header 30, footer 20, so the body is 400-40-30-20 = 310 units.
void smallPage(Report &r)
{
    // With no header or footer band the body is 400-40 = 360 units, which is 18 rows of 20; tests
    // that add only some of the bands depend on this.
    r.page.paperWidth = 600;
    r.page.paperHeight = 400;
    r.page.leftMargin = r.page.rightMargin = r.page.topMargin = r.page.bottomMargin = 20;
}

// Builds rows of code, department and value. The integer division puts perDept rows in each
// department: numbered(6, 3) gives D1 to rows 1-3 and D2 to rows 4-6, as (4-1)/3+1 = 2. Codes are
// padded to at least three digits and never cut, so row 1498 is "1498".
QList<std::tuple<QString, QString, double>> numbered(int n, int perDept = 1000)
{
    QList<std::tuple<QString, QString, double>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("D%1").arg((i - 1) / perDept + 1), double(i)});
    return rows;
}

TEST_F(LayoutTest, PagesRepeatHeaderAndFooterAndTitleOnlyOnTheFirst)
{
    struct Case {
        int rows;
        int pages;
    };
    // Body 310 units; the first page also holds the 50-unit title: 260/20 = 13 rows, then 310/20 = 15.
    // 1498 rows: most of the pages are written aside and read back.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{13, 1}, Case{14, 2}, Case{28, 2}, Case{29, 3},
                         Case{1498, 100}}) {
        SCOPED_TRACE(c.rows);
        auto data = rtest::makeRows(numbered(c.rows));
        Report r;
        // The paper must be set before prepare(), since the expected page counts are worked out
        // from these sizes.
        smallPage(r);
        r.dataSet = data.get();
        auto *header = r.addBand(BandType::PageHeader, 30, "cab");
        auto *pageNo = header->add<SysData>("pag", 0, 0, 100, 20);
        pageNo->text = "Pag ";
        r.addBand(BandType::Title, 50, "tit")->add<Label>("t", 0, 0, 200, 20)->caption = "TITULO";
        r.addBand(BandType::PageFooter, 20, "rod")->add<Label>("f", 0, 0, 100, 20)->caption = "RODAPE";
        r.addBand(BandType::Detail, 20, "det")
            ->add<DBText>("c", 0, 0, 100, 20)
            ->setField(data.get(), "CODIGO");
        Document doc = r.prepare();
        // An assertion that stops the test, because the loop below reads the pages by index. For
        // 1498 rows the count is 13 on the first page plus 99 pages of 15, so 100 pages exactly
        // full; for 29 it is 13 + 15 + 1, so 3.
        ASSERT_EQ(doc.pageCount(), c.pages);
        int details = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList lines = rtest::pageFlat(doc, p);
            EXPECT_EQ(lines.first(), QStringLiteral("Pag %1").arg(p + 1));
            EXPECT_EQ(lines.last(), "RODAPE");
            EXPECT_EQ(lines.contains("TITULO"), p == 0);
            // Whatever is not header, footer or title counts as a detail. With 14 rows the first
            // page has 16 lines, 16-2-1 = 13, and the second has 3, 3-2 = 1; the sum must give 14,
            // so no row is lost or doubled at a page break.
            details += int(lines.size()) - 2 - (p == 0 ? 1 : 0);
        }
        EXPECT_EQ(details, c.rows);
        // The footer stands at the foot of every page, whatever the body holds.
        for (const Page &page : doc.pages) {
            // The item is looked up by its text, so the check does not depend on where the footer
            // comes in the display list.
            const auto it = std::find_if(page.items.begin(), page.items.end(),
                                         [&](const PageItem &i) { return page.text(i) == u"RODAPE"; });
            ASSERT_NE(it, page.items.end());
            // Paper height less bottom margin less footer height: the top is 360, also on a last
            // page that is nearly empty.
            EXPECT_DOUBLE_EQ(it->rect.top(), 400 - 20 - 20);
        }
    }
}

// Group footers print while the data set still stands on the group's last row (the look-ahead), and nested
// groups close inner first and open outer first.
TEST_F(LayoutTest, NestedGroupsBreakOnLookAheadWithTheLastRowStillCurrent)
{
    auto data = std::make_unique<ds::MemDataSet>("Qry");
    data->addFieldDef("SEC", ds::FieldType::String, 3);
    data->addFieldDef("SETOR", ds::FieldType::String, 6);
    data->addFieldDef("NOME", ds::FieldType::String, 10);
    data->createDataSet();
    for (const auto &[sec, setor, nome] :
         QList<std::tuple<QString, QString, QString>>{{"001", "001001", "ANA"},
                                                      {"001", "001001", "BIA"},
                                                      {"001", "001002", "CAIO"},
                                                      {"002", "002001", "DUDA"},
                                                      {"002", "002001", "EVA"}})
        data->appendRecord({sec, setor, nome});

    Report r;
    r.dataSet = data.get();
    QStringList trail;
    auto *g1 = r.addGroup("SEC", 16, 16, "QRGroup2", "RodSec");
    auto *g2 = r.addGroup("SETOR", 16, 16, "QRGroup1", "RodSetor");
    auto *det = r.addBand(BandType::Detail, 16, "det");
    int count = 0;
    // Notes the row the data set stands on at the moment of the call, which is how the trail shows
    // whether a footer ran before or after the move to the next group.
    auto log = [&](const QString &what) { trail.append(what + ":" + data->fieldByName("NOME")->asString()); };
    g1->beforePrint = [&](Band &, bool &) { log("H1"); };
    g2->beforePrint = [&](Band &, bool &) { log("H2"); };
    det->beforePrint = [&](Band &, bool &) { ++count; };
    // The detail handler counts rows and this footer reads the count, then clears it. Without the
    // reset the second SETOR group would report 3 rows, not 1.
    g2->footer->beforePrint = [&](Band &, bool &) {
        log("F2/" + QString::number(count));
        count = 0;
    };
    g1->footer->beforePrint = [&](Band &, bool &) { log("F1"); };
    r.prepare();
    // At BIA the next row has another SETOR but the same SEC, so only the inner group closes and
    // reopens. At CAIO the next row changes SEC, so F2 and F1 both run on CAIO before H1 and H2
    // run on DUDA. The end of the data closes both groups on EVA.
    EXPECT_EQ(trail, (QStringList{"H1:ANA", "H2:ANA", "F2/2:BIA", "H2:CAIO", "F2/1:CAIO", "F1:CAIO",
                                  "H1:DUDA", "H2:DUDA", "F2/2:EVA", "F1:EVA"}));
    // A second layout runs the handlers again from the start.
    trail.clear();
    r.prepare();
    EXPECT_EQ(trail.size(), 10);
}

TEST_F(LayoutTest, BeforePrintChangesTextsHidesBandsAndForcesPages)
{
    // Three rows to a department: 001-003 in D1 and 004-006 in D2, so the department changes once,
    // at row 004.
    auto data = rtest::makeRows(numbered(6, 3));
    Report r;
    r.dataSet = data.get();
    auto *det = r.addBand(BandType::Detail, 16, "det");
    auto *code = det->add<DBText>("c", 0, 0, 100, 16);
    code->setField(data.get(), "CODIGO");
    auto *value = det->add<DBText>("v", 120, 0, 100, 16);
    value->setField(data.get(), "VALOR");
    value->mask = "#,##0.00";
    auto *child = r.addChildBand(det, 16, "filho");
    auto *childText = child->add<Label>("l", 0, 0, 100, 16);
    // The caption is rewritten just before the child band prints, so it carries the code of the
    // detail row it follows.
    child->beforePrint = [&](Band &, bool &) {
        childText->caption = "filho " + data->fieldByName("CODIGO")->asString();
    };
    QString previousDept;
    det->beforePrint = [&](Band &band, bool &print) {
        const QString dept = data->fieldByName("LOTACAO")->asString();
        // A new department starts a new page; row 002 is left out, and its child with it.
        band.forceNewPage = !previousDept.isEmpty() && dept != previousDept;
        // Updated before the row is accepted or refused, so a row that is left out still counts as
        // the previous one for the comparison.
        previousDept = dept;
        print = data->fieldByName("CODIGO")->asString() != "002";
    };
    // The handler gets the formatted text by reference and what it leaves there is what prints:
    // "001" becomes "#001". The field in the data set is not touched.
    code->onPrint = [](Element &, QString &text) { text = "#" + text; };
    auto *summary = r.addBand(BandType::Summary, 16, "sum");
    summary->add<Label>("s", 0, 0, 100, 16)->caption = "FIM";
    Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(rtest::pageFlat(doc, 0), (QStringList{"#001 1,00", "filho 001", "#003 3,00", "filho 003"}));
    EXPECT_EQ(rtest::pageFlat(doc, 1), (QStringList{"#004 4,00", "filho 004", "#005 5,00", "filho 005",
                                                    "#006 6,00", "filho 006", "FIM"}));
}

TEST_F(LayoutTest, MemoContinuesAcrossPagesWithoutLosingALine)
{
    // The three lengths cover a memo that fits on one page, one that breaks, and one that needs
    // several breaks. The memo is designed 16 units high, so its lines have to stretch the band.
    for (const int lines : {3, 40, 150}) {
        SCOPED_TRACE(lines);
        Report r;
        smallPage(r);
        r.addBand(BandType::PageHeader, 30, "cab")->add<Label>("c", 0, 0, 100, 20)->caption = "CAB";
        r.addBand(BandType::PageFooter, 20, "rod")->add<Label>("f", 0, 0, 100, 20)->caption = "ROD";
        auto *det = r.addBand(BandType::Detail, 40, "det");
        det->add<Label>("antes", 0, 0, 100, 16)->caption = "ANTES";
        auto *memo = det->add<Memo>("QRMemo1", 0, 20, 500, 16);
        for (int i = 1; i <= lines; ++i)
            memo->lines.append(QStringLiteral("LINHA %1").arg(i, 3, 10, QLatin1Char('0')));
        r.addBand(BandType::Summary, 16, "sum")->add<Label>("s", 0, 0, 100, 16)->caption = "TOTAL";
        Document doc = r.prepare();
        QStringList body;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList page = rtest::pageFlat(doc, p);
            EXPECT_EQ(page.first(), "CAB");
            EXPECT_EQ(page.last(), "ROD");
            // Drops the header and footer lines of each page, so the pieces join into one
            // continuous body that can be compared as a whole. A line lost, repeated or out of
            // order at a break would show up here.
            body += page.mid(1, page.size() - 2);
            // Nothing of the body runs into the footer.
            for (const PageItem &item : doc.pages[size_t(p)].items) {
                if (doc.pages[size_t(p)].text(item).startsWith(u"LINHA")) {
                    // The footer begins at 400-20-20 = 360; the small tolerance absorbs rounding
                    // in the summed line heights.
                    EXPECT_LE(item.rect.bottom(), 400 - 20 - 20 + 1e-6);
                }
            }
        }
        QStringList expected{"ANTES"};
        for (int i = 1; i <= lines; ++i)
            expected.append(QStringLiteral("LINHA %1").arg(i, 3, 10, QLatin1Char('0')));
        expected.append("TOTAL");
        EXPECT_EQ(body, expected);
        // The 15 is just a value between 3, which stays on one page, and 40, which does not; it is
        // not the exact capacity of the page.
        EXPECT_EQ(doc.pageCount() > 1, lines > 15);
    }
}

TEST_F(LayoutTest, EmptyDataSetPrintsNoDetailButTheSummary)
{
    auto data = rtest::makeRows({});
    Report r;
    r.dataSet = data.get();
    int details = 0;
    auto *det = r.addBand(BandType::Detail, 16, "det");
    det->beforePrint = [&](Band &, bool &) { ++details; };
    auto *group = r.addGroup("LOTACAO", 16, 16);
    int groupBands = 0;
    // One handler serves both the group header and its footer, so a single counter catches either
    // of them running without data.
    group->beforePrint = group->footer->beforePrint = [&](Band &, bool &) { ++groupBands; };
    r.addBand(BandType::Summary, 16, "sum")->add<Label>("s", 0, 0, 100, 16)->caption = "RESUMO";
    Document doc = r.prepare();
    EXPECT_EQ(details, 0);
    EXPECT_EQ(groupBands, 0);
    EXPECT_EQ(rtest::flatLines(doc), QStringList{"RESUMO"});
    // By default an empty data set still yields a page with the summary. With the flag off, not
    // even the summary text comes out.
    r.printIfEmpty = false;
    EXPECT_TRUE(rtest::flatLines(r.prepare()).isEmpty());
}

// A window that acts on its current row after printing (the browser's removal) must find the row it had.
TEST_F(LayoutTest, PrintingLeavesTheDataSetOnItsRow)
{
    auto data = rtest::makeRows(numbered(10));
    // Row numbers start at 1, so this is the row with code "004". It lies in the middle, so
    // neither a rewind to the first row nor staying on the last would pass.
    data->setRecNo(4);
    Report r;
    r.dataSet = data.get();
    r.addBand(BandType::Detail, 20, "det")->add<DBText>("c", 0, 0, 100, 20)->setField(data.get(), "CODIGO");
    EXPECT_EQ(rtest::flatLines(r.prepare()).size(), 10);
    EXPECT_EQ(data->recNo(), 4);
    EXPECT_EQ(data->fieldByName("CODIGO")->asString(), "004");
    // Disabled controls left behind would keep a window bound to this data set from following it
    // after the print.
    EXPECT_FALSE(data->controlsDisabled());
    // Also when a handler fails half way.
    r.bandOfType(BandType::Detail)->beforePrint = [&](Band &, bool &) {
        if (data->recNo() == 7)
            throw report::Error("falhou");
    };
    // The exception has to reach the caller, and the row, the controls and the preparing flag must
    // all be put back on the way out. The report can then be laid out again.
    EXPECT_THROW(r.prepare(), report::Error);
    EXPECT_EQ(data->recNo(), 4);
    EXPECT_FALSE(data->controlsDisabled());
    EXPECT_FALSE(r.preparing());
}

TEST_F(LayoutTest, CancelStopsAfterTheCurrentRowAndKeepsThePagesDone)
{
    auto data = rtest::makeRows(numbered(100));
    Report r;
    smallPage(r);
    r.dataSet = data.get();
    r.addBand(BandType::Detail, 20, "det")->add<DBText>("c", 0, 0, 100, 20)->setField(data.get(), "CODIGO");
    r.addBand(BandType::Summary, 16, "sum")->add<Label>("s", 0, 0, 100, 16)->caption = "RESUMO";
    PrepareHooks hooks;
    QList<int> available;
    QList<int> progress;
    hooks.pageAvailable = [&](int page) { available.append(page); };
    // Cancelling from inside the callback means the request arrives while prepare() is running.
    // With 100 rows one percent is one row, so the layout stops after row 30.
    hooks.progress = [&](int percent) {
        progress.append(percent);
        if (percent >= 30)
            r.cancel();
    };
    Document doc;
    r.prepare(doc, hooks);
    EXPECT_TRUE(doc.cancelled);
    // Progress ends at 100 even for a cancelled layout, so a progress display can close on that
    // value.
    EXPECT_EQ(progress.last(), 100);
    const QStringList lines = rtest::flatLines(doc);
    // The 30 rows fill one page of 18 and put 12 on a second. The summary is left out, since its
    // totals would cover only part of the data.
    EXPECT_EQ(lines.size(), 30);
    EXPECT_FALSE(lines.contains("RESUMO"));
    // Each page is announced once, including the last one, which is cut short by the cancel.
    EXPECT_EQ(available.size(), doc.pageCount());
    // The next layout is not cancelled.
    EXPECT_FALSE(r.prepare().cancelled);
}

TEST_F(LayoutTest, ReportWithoutDataSetPrintsWhileNeedDataSaysSo)
{
    Report r;
    auto *det = r.addBand(BandType::Detail, 16, "det");
    auto *l = det->add<Label>("l", 0, 0, 100, 16);
    int n = 0;
    // Without a data set this callback drives the loop: it fills the caption and returns whether
    // there is a row to print. The fourth call sets "4" but returns false, so that text never
    // appears.
    r.onNeedData = [&](Report &) {
        l->caption = QString::number(++n);
        return n <= 3;
    };
    EXPECT_EQ(rtest::flatLines(r.prepare()), (QStringList{"1", "2", "3"}));
    // With neither a data set nor a callback the detail band prints exactly once.
    r.onNeedData = nullptr;
    l->caption = "UMA VEZ";
    EXPECT_EQ(rtest::flatLines(r.prepare()), QStringList{"UMA VEZ"});
}

TEST_F(LayoutTest, LandscapeTurnsThePageAndShapesBecomeItems)
{
    Report r;
    r.page.landscape = true;
    auto *det = r.addBand(BandType::Detail, 16, "det");
    auto *rule = det->add<Shape>("QRShape1", 0, 0, 300, 4);
    rule->shape = ShapeKind::HorizontalLine;
    det->add<Shape>("box", 0, 0, 50, 10);
    Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_GT(doc.pages[0].size.width(), doc.pages[0].size.height());
    ASSERT_EQ(doc.pages[0].items.size(), 2u);
    EXPECT_EQ(doc.pages[0].items[0].kind, PageItem::Line);
    EXPECT_DOUBLE_EQ(doc.pages[0].items[0].rect.width(), 300);
    // The shape is 4 units high by design, but a horizontal line becomes an item of no height that
    // keeps the full width of 300.
    EXPECT_DOUBLE_EQ(doc.pages[0].items[0].rect.height(), 0);
    EXPECT_EQ(doc.pages[0].items[1].kind, PageItem::Rect);
}

// A one-line text that may shrink is set smaller until it fits its box (not below 6 points); a short one
// and one that may not keep their size.
TEST_F(LayoutTest, ShrinkToFitSetsALongTextSmallerDownToSixPoints)
{
    Report r;
    auto *det = r.addBand(BandType::Detail, 16, "det");
    const QString longo = QStringLiteral("ADMINISTRAÇÃO E FINANÇAS");
    const struct {
        const char *nome;
        QString texto;
        double largura;
        bool encolhe;
    } casos[] = {{"cabe", QStringLiteral("OK"), 200, true},
                 {"encolhe", longo, textWidth(FontSpec{}, longo) * 0.8, true},
                 {"limite", longo, 10, true},
                 {"fixo", longo, 10, false}};
    for (const auto &c : casos) {
        auto *l = det->add<Label>(c.nome, 0, 0, c.largura, 16);
        l->caption = c.texto;
        l->shrinkToFit = c.encolhe;
    }
    const Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    ASSERT_EQ(doc.pages[0].items.size(), 4u);
    // Items hold an index into the document's font table, not a font. The labels become items in
    // the order they were added, so item i belongs to casos[i].
    auto pontos = [&](int i) { return doc.fonts[doc.pages[0].items[size_t(i)].font].pointSize; };
    EXPECT_EQ(pontos(0), FontSpec{}.pointSize);
    EXPECT_LT(pontos(1), FontSpec{}.pointSize);
    EXPECT_LE(textWidth(doc.fonts[doc.pages[0].items[1].font], longo), casos[1].largura);
    // At 10 units the text cannot fit even at 6 points, so the size stops at the limit and the
    // text stays wider than its box.
    EXPECT_EQ(pontos(2), 6);
    EXPECT_EQ(pontos(3), FontSpec{}.pointSize);
}

// The page painter draws the display list at any scale: the text's ink lands inside its rectangle.
TEST_F(LayoutTest, PainterDrawsTheDisplayListAtTheGivenScale)
{
    Report r;
    r.page.paperWidth = 200;
    r.page.paperHeight = 100;
    r.page.leftMargin = r.page.topMargin = 10;
    auto *det = r.addBand(BandType::Detail, 30, "det");
    auto *l = det->add<Label>("l", 0, 0, 150, 30);
    l->caption = "XXXXXXXX";
    l->font.pointSize = 14;
    Document doc = r.prepare();
    for (const double zoom : {1.0, 2.0}) {
        QImage image(int(200 * zoom), int(100 * zoom), QImage::Format_ARGB32);
        // 3780 dots a metre is 96 dots an inch (3780 x 0.0254 = 96.01). Fixing it keeps the
        // 14-point text the same size in pixels whatever screen the test runs on.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(zoom, zoom);
        paintPage(p, doc, 0);
        // Ends the painting before the pixels are read.
        p.end();
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    (QRectF(10 * zoom, 10 * zoom, 150 * zoom, 30 * zoom).contains(x, y) ? inside : outside)++;
        // The area of the ink grows with the square of the scale, so the least count is 50 pixels
        // at zoom 1 and 200 at zoom 2. The rectangle starts at 10 because of the margins, and the
        // limit of 128 leaves out the pale pixels of smoothed edges.
        EXPECT_GT(inside, 50 * zoom * zoom);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace

// A long document keeps its first pages in memory and the others aside; copies, the page file and a change of
// a page written aside all see the same pages.
TEST_F(LayoutTest, PagesWrittenAsideReadBackAsLaidOut)
{
    auto data = rtest::makeRows(numbered(3200));
    Report r;
    smallPage(r);
    r.dataSet = data.get();
    r.addBand(BandType::PageHeader, 30, "cab")->add<SysData>("pag", 0, 0, 100, 20)->text = "Pag ";
    r.addBand(BandType::Detail, 20, "det")->add<DBText>("c", 0, 0, 100, 20)->setField(data.get(), "CODIGO");
    Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 200); // 16 rows a page
    // Guards the test itself: if all pages fitted in memory, the checks below would pass without
    // reading one back.
    ASSERT_GT(size_t(doc.pageCount()), PageList::ResidentPages);

    // Taken before any page is changed, so it must go on showing the pages as they were laid out.
    const Document copy = doc;
    QTemporaryDir dir;
    const QString qrp = dir.filePath("longo.QRP");
    saveDocument(doc, qrp);
    const Document loaded = loadDocument(qrp);
    // Pages in an order that runs past the few kept decoded.
    for (int p : {199, 0, 150, 151, 70, 199, 64, 63, 120}) {
        SCOPED_TRACE(p);
        const QStringList lines = rtest::pageFlat(doc, p);
        ASSERT_EQ(lines.size(), 17);
        EXPECT_EQ(lines.first(), QStringLiteral("Pag %1").arg(p + 1));
        // Sixteen rows a page makes the first code on page index p equal to p x 16 + 1: "001" on
        // page 0 and "3185" on page 199.
        EXPECT_EQ(lines.at(1), QStringLiteral("%1").arg(p * 16 + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(rtest::pageFlat(copy, p), lines);
        EXPECT_EQ(rtest::pageFlat(loaded, p), lines);
        EXPECT_EQ(copy.pages[size_t(p)].size, doc.pages[size_t(p)].size);
    }
    // A page changed through the list keeps the change.
    Page &changed = doc.pages[150];
    changed.setText(changed.items[0], u"MUDADA");
    for (int p : {10, 100, 180, 190, 199})
        rtest::pageFlat(doc, p);
    EXPECT_EQ(rtest::pageFlat(doc, 150).first(), QStringLiteral("MUDADA"));
    // The change must not reach the copy, even though both documents came from the same layout.
    EXPECT_EQ(rtest::pageFlat(copy, 150).first(), QStringLiteral("Pag 151"));
}

// The text capture records what each band printed, per page, after the handlers changed it; a memo split
// across pages is captured once per part, and a refused band not at all. Off, nothing is kept.
TEST_F(LayoutTest, TextCaptureRecordsEachPlacedBandsTexts)
{
    auto data = rtest::makeRows(numbered(3));
    Report r;
    smallPage(r);
    r.dataSet = data.get();
    r.captureTexts = true;
    r.addBand(BandType::PageHeader, 30, "cab")->add<SysData>("pag", 0, 0, 100, 20)->text = "Pag ";
    auto *det = r.addBand(BandType::Detail, 20, "det");
    det->add<DBText>("c", 0, 0, 100, 20)->setField(data.get(), "CODIGO");
    auto *extra = det->add<Label>("x", 120, 0, 100, 20);
    extra->onPrint = [](Element &, QString &text) { text = QStringLiteral("TROCADO"); };
    // Row 002 is refused, so it must leave no entry at all, not an empty one.
    det->beforePrint = [&](Band &, bool &print) { print = data->fieldByName("CODIGO")->asString() != "002"; };
    auto *sum = r.addBand(BandType::Summary, 16, "sum");
    auto *memo = sum->add<Memo>("m", 0, 0, 500, 16);
    for (int i = 1; i <= 40; ++i)
        memo->lines << QStringLiteral("L%1").arg(i);
    r.prepare();
    // One inner list for each printed band, with the texts as they stand after onPrint: the label
    // without a caption is recorded as "TROCADO".
    EXPECT_EQ(r.capturedTextsOf("det"), (QList<QStringList>{{"001", "TROCADO"}, {"003", "TROCADO"}}));
    const QList<QStringList> cab = r.capturedTextsOf("cab");
    ASSERT_EQ(cab.size(), 2);
    EXPECT_EQ(cab[1], QStringList{"Pag 2"});
    const QList<QStringList> partes = r.capturedTextsOf("sum");
    ASSERT_EQ(partes.size(), 2);
    // The split point depends on the height of a line, so the test fixes only the sum of both
    // parts and the last line.
    EXPECT_EQ(partes[0].size() + partes[1].size(), 40);
    EXPECT_EQ(partes[1].last(), "L40");
    // Pages are counted from 0 here, so the second part of the memo is on page 1 while its header
    // prints "Pag 2".
    EXPECT_EQ(r.capturedTexts.last().page, 1);

    r.prepare(); // cleared at each layout
    // Still two entries; if the second layout added to the first there would be four.
    EXPECT_EQ(r.capturedTextsOf("det").size(), 2);
    r.captureTexts = false;
    r.prepare();
    // With capture off, a layout also drops the texts recorded by the one before it.
    EXPECT_TRUE(r.capturedTexts.isEmpty());
}
