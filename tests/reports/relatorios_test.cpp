// Reports laid out headless from a selection state (no window exists in this program), the registry of report
// kinds and the reports held per kind.
#include "kinds/registro.h"
#include "reports/folhas_geradas.h"
#include "reports/preview.h"
#include "reports/retidos.h"

#include "data/demo.h"
#include "platform/report/document.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QDate>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using reportstest::ensureApp;

// Collects the non-empty texts of all pages in page order. The list owns its strings, so it stays
// valid when the temporary document passed by the tests is gone.
QStringList textos(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages)
        for (const report::PageItem &i : p.items)
            if (i.kind == report::PageItem::Text && i.textLength > 0)
                out << p.text(i).toString();
    return out;
}

class RelatorioSemJanela : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the connection goes before the temporary folder
    // that holds its database. Keep dir first.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;

    void SetUp() override
    {
        ensureApp();
        demo = krd::createDemoInstallation(dir.path());
        conexao.open(demo.databaseFolder);
    }

    void cabecalho(const char *seq, const char *tipo, const char *mes, const char *ano, double vantagens,
                   double descontos, double extra)
    {
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDW9919.DBF")));
        // Values go by position and must follow the field order of the table. Year, month and
        // vantagens are written twice. The net is vantagens - descontos, so extra stays out of it.
        t->append({QString::fromLatin1(seq), QString::fromLatin1(tipo), QString::fromLatin1(ano),
                   QString::fromLatin1(mes), QString::fromLatin1(ano), QString::fromLatin1(mes),
                   QDate(2007, 1, 30), QString(), vantagens, descontos, vantagens, extra,
                   vantagens - descontos, QString(), QStringLiteral("0010200003")});
    }

    // The context points to the fixture's connection and must not outlive it. The month goes in as
    // a name and as a number, which have to agree. The year comes from the demo and has to be 2007
    // for the rows added by the tests to be listed.
    krd::kinds::Context contexto(const QString &mes)
    {
        krd::kinds::Context c;
        c.connection = &conexao;
        c.folder = demo.databaseFolder;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.selection.TipoRelatorio = QString::fromLatin1(krd::reports::kGeneratedPayrollsKind);
        c.selection.periodo.ComboBoxMes = mes;
        c.selection.periodo.NumeroMesSelecionado = krd::selection::monthNumber(mes);
        c.selection.periodo.Ano = c.year;
        return c;
    }
};

} // namespace

TEST_F(RelatorioSemJanela, TotalsOfTheSelectedMonthAreLaidOutFromTheSelectionState)
{
    // January adds up to 1000.10 + 2000.00 = 3000.10, with deductions of 150.25 + 300.00 = 450.25,
    // which leaves 2549.85 net. The extra 50.50 enters only the last sum, 3050.60.
    cabecalho("00001", "A", "01", "2007", 1000.10, 150.25, 50.5);
    cabecalho("00002", "D", "01", "2007", 2000, 300, 0);
    cabecalho("00009", "A", "02", "2007", 999, 9, 9); // another month: not listed
    krd::reports::GeneratedPayrollsReport r(contexto(QStringLiteral("JAN")));
    const QStringList t = textos(r.rel.prepare());
    EXPECT_TRUE(t.contains("COMPETÊNCIA  01 / 2007")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("00001")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("00002"));
    EXPECT_FALSE(t.contains("00009"));
    EXPECT_TRUE(t.contains("00003"));                               // budget unit from PARAMETROS 6-10
    // contains() compares whole texts, so this finds the count of two records and not a part of
    // 00002.
    EXPECT_TRUE(t.contains("002"));                                 // records
    EXPECT_TRUE(t.contains("3.000,10"));                            // budget total (TOTVANTAG)
    EXPECT_TRUE(t.contains("450,25"));                              // deductions
    EXPECT_TRUE(t.contains("2.549,85"));                            // net
    EXPECT_TRUE(t.contains("3.050,60"));                            // budget + extra-budget
    EXPECT_TRUE(t.contains("00102"));                               // organ from PARAMETROS 1-5
    EXPECT_FALSE(t.filter(QStringLiteral("PREFEITURA")).isEmpty()); // the entity's description
}

TEST_F(RelatorioSemJanela, AMonthWithoutPayrollsPrintsZeroTotals)
{
    // No row is added for March, yet a page is still printed, with a count of 000 and zero
    // amounts.
    krd::reports::GeneratedPayrollsReport r(contexto(QStringLiteral("MAR")));
    const QStringList t = textos(r.rel.prepare());
    EXPECT_TRUE(t.contains("000"));
    EXPECT_TRUE(t.contains("0,00"));
    EXPECT_TRUE(t.contains("COMPETÊNCIA  03 / 2007"));
}

TEST_F(RelatorioSemJanela, TheRegisteredKindRunsThroughThePreviewHook)
{
    krd::reports::registerStandardKinds();
    krd::reports::registerStandardKinds(); // once is enough
    int vezes = 0;
    for (const auto &t : krd::kinds::registeredKinds())
        vezes += t.kind == QLatin1String(krd::reports::kGeneratedPayrollsKind);
    EXPECT_EQ(vezes, 1);
    const auto *tipo = krd::kinds::findKind(QString::fromLatin1(krd::reports::kGeneratedPayrollsKind));
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->menu, "Relatórios");
    EXPECT_EQ(krd::kinds::findKind(QStringLiteral("NAO_EXISTE")), nullptr);

    cabecalho("00001", "A", "01", "2007", 10, 1, 0);
    // Minus one tells a handler that was not called from a report without pages.
    int paginas = -1;
    krd::reports::setPreviewHandler([&](report::Report &r) { paginas = int(r.prepare().pages.size()); });
    auto c = contexto(QStringLiteral("JAN"));
    tipo->run(c);
    // The handler refers to the local paginas, so it has to be taken off before the test returns.
    krd::reports::setPreviewHandler({});
    EXPECT_EQ(paginas, 1);
}

TEST(HeldReports, TheWindowFreesTheReportOfItsKind)
{
    using krd::reports::HeldReports;
    // Kind and tag are looked up together: 13SALARIO gives a class with tag 1 and none with tag 0.
    // An empty class means there is nothing to free for that kind, as with DIRF.
    struct Caso {
        const char *tipo;
        int tag;
        const char *classe;
    } casos[] = {
        {"ANALÍTICO", 0, "TRel_Folha"},
        {"RES_POR_LOTACAOP", 0, "TRel_Folha"},
        {"SINTÉTICO", 0, "TRel_FolhaS"},
        {"FICHA_FINANCEIRA", 0, "TRel_Ficha_Financ"},
        {"13SALARIO", 1, "TRel_Folha13"},
        {"GPS_13SALARIO", 2, "TRel_Folha13A"},
        {"13SALARIO", 0, ""},
        {"LIST_QUITAÇÃO", 0, "TRel_ListQuitfolha"},
        {"DEMO_ANUAIS_TRIBMARAN", 0, "TRel_TribMaran_AneoI"},
        {"DIRF", 0, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(HeldReports::classForKind(QString::fromUtf8(c.tipo), c.tag), QString::fromUtf8(c.classe))
            << c.tipo << " " << c.tag;

    HeldReports r;
    auto vivo = std::make_shared<int>(1);
    std::weak_ptr<int> observado = vivo;
    // Moving the pointer leaves r as the only owner. With a copy kept here, expired() would stay
    // false even after the release.
    r.retem(QStringLiteral("TRel_Folha13"), std::move(vivo));
    EXPECT_EQ(r.releaseForKind(QStringLiteral("13SALARIO"), 0), ""); // Tag 0 frees nothing
    EXPECT_FALSE(observado.expired());
    // The class name comes back because a report was really let go; its last reference ends inside
    // this call.
    EXPECT_EQ(r.releaseForKind(QStringLiteral("13SALARIO"), 1), "TRel_Folha13");
    EXPECT_TRUE(observado.expired());
    // A later window of the same kind that made no new report frees nothing.
    EXPECT_EQ(r.releaseForKind(QStringLiteral("13SALARIO"), 1), "");
}
