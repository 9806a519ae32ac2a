/*
 * Checks the contents and the geometry of two reports: the totals over a set of payroll rows, and
 * the list built from a grid's columns. The rows come from folhas(), whose amounts follow simple
 * formulas so that the expected sums can be worked out by hand. Reports are laid out with
 * prepare() and their text read line by line; captions of totals are read from the labels after
 * that call. One test goes through the preview window, using a hook in place of an operator.
 */
#include "ui_report_support.h"

#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/datasource.h"
#include "ui/base/dbcontrols.h"
#include "ui/report/qz_tpl_rel_bas_lista.h"
#include "reports/preview.h"
#include "reports/rel_gera_folha.h"

#include <QHeaderView>
#include <QTemporaryDir>

using namespace report;

namespace {

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override { uirtest::ensureApp(); }
    krd::ScriptedMessages messages;
};

// The browser's header query as the totals report reads it.
std::unique_ptr<ds::MemDataSet> folhas(int rows)
{
    // appendRecord() fills the fields by position, so the values below must stay in the order in
    // which the fields are defined here.
    auto q = std::make_unique<ds::MemDataSet>("Qry_Folha");
    for (const char *name : {"SEQUENCIAL", "TIPOFOLHA", "ORGAO", "UNIDADE", "MESREF", "ANOREF"})
        q->addFieldDef(name, ds::FieldType::String, 6);
    q->addFieldDef("DTEMISSAO", ds::FieldType::Date);
    for (const char *name : {"CALC_ORCAMENTARIO", "TOTEXTRA", "TOTREMUN", "TOTDESCON", "TOTLIQUIDO"})
        q->addFieldDef(name, ds::FieldType::Float, 14, 2);
    q->createDataSet();
    for (int i = 1; i <= rows; ++i)
        q->appendRecord({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), "A", "00101", "00201", "03",
                         "2006", QDate(2006, 3, 31), 1000.10 * i, 50.25, 1100.0 * i, 200.5,
                         1000.0 * i - 150.25});
    return q;
}

// Gives the captions in the order count, budget, extra, deductions, net, and budget plus extra.
// They hold totals only after prepare() has run.
QStringList summaryOf(const TRelGeraFolha &rel)
{
    return {rel.QRLabelQtd_Reg->caption, rel.QRLabelTotalOrc->caption, rel.QRLabelTotExtra->caption,
            rel.QRLabelTotDesc->caption, rel.QRLabelTotLiq->caption,   rel.QRL_TotOrcExtra->caption};
}

TEST_F(ReportsTest, TotalsOfAnEmptyQueryAreZero)
{
    auto q = folhas(0);
    TRelGeraFolha rel(q.get());
    const Document doc = rel.prepare();
    // A query without rows still gives one page, with the summary on it.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(summaryOf(rel), (QStringList{"000", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    const QStringList lines = uirtest::docLines(doc);
    EXPECT_TRUE(lines.contains("Registros: 000 0,00 0,00 0,00 0,00")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("Total Orçamentário + Extra-Orçamentário: 0,00"));
}

TEST_F(ReportsTest, TotalsAddEveryRowOnceAndPagesAreNumbered)
{
    // With 3 rows the i add up to 6: budget 6 * 1000.10 = 6000.60, extra 3 * 50.25 = 150.75, net
    // 6000 - 3 * 150.25 = 5549.25, and budget plus extra 6151.35. With 150 rows they add up to
    // 11325.
    struct Case {
        int rows;
        QStringList totals;
        int pages;
    };
    // Budget 1000.10 * i, extra 50.25, deductions 200.50, net 1000 * i - 150.25.
    const Case cases[] = {
        {3, {"003", "6.000,60", "150,75", "601,50", "5.549,25", "6.151,35"}, 1},
        {150, {"150", "11.326.132,50", "7.537,50", "30.075,00", "11.302.462,50", "11.333.670,00"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        auto q = folhas(c.rows);
        TRelGeraFolha rel(q.get());
        rel.QRLabelEmpresa->caption = "PREFEITURA MUNICIPAL DE TESTE";
        rel.QRLabelCompetencia->caption = "COMPETÊNCIA  03 / 2006";
        for (int run = 0; run < 2; ++run) { // a second layout (a reprint) gives the same totals
            const Document doc = rel.prepare();
            // Totals carried over from the first run would show up here as doubled amounts,
            // 12.001,20 instead of 6.000,60.
            EXPECT_EQ(summaryOf(rel), c.totals);
            ASSERT_EQ(doc.pageCount(), c.pages);
            for (int p = 0; p < doc.pageCount(); ++p) {
                // The heading must be repeated on each page, with the page number counted from 1
                // and padded to two digits.
                const QStringList first = doc.pageLines(p).first();
                EXPECT_EQ(first, (QStringList{"PREFEITURA MUNICIPAL DE TESTE", "Página:",
                                              QStringLiteral("%1").arg(p + 1, 2, 10, QLatin1Char('0'))}));
            }
        }
    }
    // A detail line shows the row's columns, amounts with the mask.
    auto q = folhas(1);
    // For row 1 the net is 1000 - 150.25 = 849.75, printed with a decimal comma.
    TRelGeraFolha rel(q.get());
    EXPECT_TRUE(
        uirtest::docLines(rel.prepare())
            .contains("000001 A 00101 00201 03 2006 31/03/2006 1.000,10 50,25 1.100,00 200,50 849,75"));
}

TEST_F(ReportsTest, TotalsReportPreviewsThroughTheWindow)
{
    auto q = folhas(3);
    TRelGeraFolha rel(q.get());
    int shown = 0;
    uirtest::HookGuard hook([&](TQzFrmReportPreview &w) {
        ++shown;
        EXPECT_EQ(w.edtCabec->text(), "Relação das Folhas Geradas");
        EXPECT_EQ(w.QzQRPreview->pageCount(), 1);
    });
    rel.Preview(); // headless: laid out, nothing shown
    EXPECT_EQ(shown, 0);
    // From here on Preview() goes to the window; the hook then receives it and no operator is
    // needed.
    krd::installReportPreview();
    rel.Preview();
    // The handler outlives the test unless it is emptied, and a later Preview() would open a
    // window.
    krd::reports::setPreviewHandler({});
    EXPECT_EQ(shown, 1);
}

using Coluna = TfQZTPLRELBASLista::ColunaGrade;

// Titles and fields are numbered by position from T1 and C1. The fields exist in no dataset, which
// is enough for tests that look at positions and never call prepare().
QList<Coluna> colunas(const QList<int> &larguras)
{
    QList<Coluna> out;
    for (int i = 0; i < larguras.size(); ++i)
        out.append({QStringLiteral("T%1").arg(i + 1), QStringLiteral("C%1").arg(i + 1), larguras[i],
                    int(Qt::AlignLeft | Qt::AlignVCenter)});
    return out;
}

// Columns of 5 units or less are left out; each kept column advances by its width and a gap of 7 from 5;
// past 718 the page turns to landscape for good.
TEST_F(ReportsTest, ListLayoutDropsNarrowColumnsAndTurnsLandscapePast718)
{
    struct Case {
        const char *what;
        QList<int> widths;
        QList<double> lefts; // of the kept columns
        double ruleWidth;    // -1: untouched
        bool landscape;
    };
    // For widths 100, 0, 6 and 200 the lefts are 5, 5 + 107 = 112 and 112 + 13 = 125, and the rule
    // ends at 125 + 207 = 332. A last width of 92 ends at 619 + 99 = 718 and stays portrait; 93
    // gives 719 and turns the page.
    const Case cases[] = {
        {"all narrow", {5, 3, 0}, {}, -1, false},
        {"hidden column left out", {100, 0, 6, 200}, {5, 112, 125}, 332, false},
        {"ends exactly at 718", {300, 300, 92}, {5, 312, 619}, 718, false},
        {"passes 718 at the last", {300, 300, 93}, {5, 312, 619}, 719, true},
        {"passes 718, then narrow ones", {700, 20, 3}, {5, 712}, 739, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfQZTPLRELBASLista lista;
        // Taken before the layout, since with no column kept the rules must keep the width they
        // were built with.
        const double ruleBefore = lista.QRShape3->width;
        lista.TituloRelatorio = "COMPETÊNCIA  03 / 2006";
        lista.GerarListaDaGrade(nullptr, colunas(c.widths));
        QList<double> headings, fields;
        // The title band holds other elements too, so the headings are picked by name; in the
        // detail band every element counts as a field.
        for (const auto &e : lista.pnlTitle->elements())
            if (e->name.startsWith("lblColuna_")) {
                headings.append(e->left);
                EXPECT_EQ(e->top, 80);
                EXPECT_TRUE(static_cast<Label *>(e.get())->font.bold);
            }
        for (const auto &e : lista.pnlDetail->elements()) {
            fields.append(e->left);
            EXPECT_EQ(e->top, 3);
        }
        EXPECT_EQ(headings, c.lefts);
        EXPECT_EQ(fields, c.lefts);
        EXPECT_EQ(lista.QzQRMain.page.landscape, c.landscape);
        // The subtitle panel and the three rules must all be as wide as the columns.
        for (const Shape *s : {lista.pnlSubTitle, lista.QRShape3, lista.QRShape4, lista.QRShape5})
            EXPECT_EQ(s->width, c.ruleWidth < 0 ? ruleBefore : c.ruleWidth);
        EXPECT_EQ(lista.lblTitulo->caption, "COMPETÊNCIA  03 / 2006");
        EXPECT_EQ(lista.QzQRMain.title, "COMPETÊNCIA  03 / 2006");
    }
}

TEST_F(ReportsTest, ListPrintsWhatTheGridShowsInItsOrder)
{
    auto q = folhas(2);
    q->fieldByName("SEQUENCIAL")->setDisplayLabel("Sequencial");
    // Declared after the query and before the grid, so that the grid is destroyed first and the
    // data it shows last.
    ds::DataSource source(q.get());
    krd::DBGrid grid;
    grid.setDataSource(&source);
    const auto *model = grid.dataSetModel();
    ASSERT_NE(model, nullptr);
    // The header would otherwise raise the width of 4 set below to its own minimum, and the narrow
    // column would not be tested.
    grid.horizontalHeader()->setMinimumSectionSize(0);
    for (int col = 0; col < model->columnCount(); ++col)
        grid.setColumnWidth(col, 60);
    grid.setColumnHidden(model->columnOf("TIPOFOLHA"), true);
    // A width of 4 is under the limit of 5, so the list drops this column although the grid shows
    // it.
    grid.setColumnWidth(model->columnOf("ORGAO"), 4);
    // TOTLIQUIDO shown first.
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(model->columnOf("TOTLIQUIDO")),
                                         0);

    const QList<Coluna> cols = krd::colunasDaGrade(&grid);
    // All 12 fields are returned, the hidden and the narrow one included; leaving them out is the
    // job of the list layout.
    ASSERT_EQ(cols.size(), 12);
    EXPECT_EQ(cols[0].campo, "TOTLIQUIDO");
    EXPECT_EQ(cols[0].alinhamento & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(cols[1].titulo, "Sequencial");
    EXPECT_EQ(cols[2].largura, 0); // hidden TIPOFOLHA

    TfQZTPLRELBASLista lista;
    lista.TituloRelatorio = "COMPETÊNCIA  03 / 2006";
    krd::GerarListaDaGrade(lista, &grid);
    EXPECT_EQ(lista.QzQRMain.dataSet, q.get());
    // 10 columns of 60 kept: 5 + 10 * 67 = 675, still portrait.
    EXPECT_FALSE(lista.QzQRMain.page.landscape);
    const QStringList lines = uirtest::docLines(lista.QzQRMain.prepare());
    // Stops the test here if there are too few lines, since the checks below index up to the
    // fifth.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "COMPETÊNCIA  03 / 2006");
    EXPECT_EQ(lines[3],
              "TOTLIQUIDO Sequencial UNIDADE MESREF ANOREF DTEMISSAO CALC_ORCAMENTARIO TOTEXTRA TOTREMUN "
              "TOTDESCON");
    // The list prints the net amount with a point and no mask, unlike the totals report, which
    // shows 849,75 for the same row.
    EXPECT_TRUE(lines[4].startsWith("849.75 000001 00201 03 2006 31/03/2006")) << lines[4].toStdString();
    EXPECT_EQ(lines.last(), "Página: 1");
}

} // namespace
