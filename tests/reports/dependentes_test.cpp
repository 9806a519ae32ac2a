// The dependants' documents: the decoded captions, the query built from the selection on a small demo, and
// the declaration laid out with the chosen document and the dependants' kinship and standing.
#include "reports/dependentes.h"

#include "data/demo.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include "apoio_relatorios.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::ensureApp;

// Builds a dependant's name as stored: padded to 39 characters with the kinship letter as the
// 40th. A name longer than 39 is not cut and would push the letter out of its place.
QString nomeDep(const QString &nome, const char *parentesco)
{
    return nome.leftJustified(39, QLatin1Char(' ')) + QLatin1String(parentesco);
}

} // namespace

TEST(Dependentes, Captions)
{
    EXPECT_EQ(CALCPARENTESCO(nomeDep(QStringLiteral("ANA"), "C")), QStringLiteral("Conjuge"));
    EXPECT_EQ(CALCPARENTESCO(nomeDep(QStringLiteral("ANA"), "F")), QStringLiteral("Filho(a)"));
    EXPECT_EQ(CALCPARENTESCO(nomeDep(QStringLiteral("ANA"), "A")), QString::fromUtf8("Avós"));
    EXPECT_EQ(CALCPARENTESCO(QStringLiteral("ANA")), QString()); // shorter than 40 characters
    EXPECT_EQ(CALCPARENTESCO(nomeDep(QStringLiteral("ANA"), "X")), QString());
    EXPECT_EQ(CALCESCOLARIDADE(QStringLiteral("8")), QStringLiteral("SUPERIOR IMCOMPLETO"));
    EXPECT_EQ(CALCESCOLARIDADE(QStringLiteral("2")), QString::fromUtf8("PRIMÁRIO INCOMPLETO"));
    EXPECT_EQ(CALCESTCIVEL(QStringLiteral("2")), QStringLiteral("CASADO"));
    EXPECT_EQ(CALCSEXO(QStringLiteral("2")), QStringLiteral("FEMININO"));
    EXPECT_EQ(CALCNACIONALIDADE(QStringLiteral("N")), QStringLiteral("NATURALIZADO"));
    EXPECT_EQ(CALCSEXO(QStringLiteral("3")), QString());

    // An invalid QVariant stands for a null column, which the captions tell apart from false.
    const QVariant n, t(true), f(false);
    // The two captions differ only when the dependant counts for neither purpose. The declaration
    // then shows one blank; the personal record shows "FORA DE FAIXA " if the income tax flag is
    // false and nothing if it is null. A null family allowance flag acts as false.
    const struct {
        QVariant sf, ir;
        const char *declaracao, *ficha;
    } casos[] = {{t, t, "SAL.FAM. e IRRF", "SAL.FAM. e IRRF"},
                 {t, f, "SAL.FAM.", "SAL.FAM."},
                 {f, t, "IRRF", "IRRF"},
                 {n, t, "IRRF", "IRRF"},
                 {f, f, " ", "FORA DE FAIXA "},
                 {n, f, " ", "FORA DE FAIXA "},
                 {n, n, " ", ""}};
    for (const auto &c : casos) {
        EXPECT_EQ(CALCSIT_DEP(c.sf, c.ir), QLatin1String(c.declaracao));
        EXPECT_EQ(CALCSIT_DEPFicha(c.sf, c.ir), QLatin1String(c.ficha));
    }

    // The street fills the first 30 characters and the number starts at the 31st, keeping its
    // leading zeros. An address that ends sooner has no number.
    const QString endereco =
        QStringLiteral("RUA DAS FLORES").leftJustified(30, QLatin1Char(' ')) + QStringLiteral("00123");
    EXPECT_EQ(ruaDoEndereco(endereco).trimmed(), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(numeroDoEndereco(endereco), QStringLiteral("00123"));
    EXPECT_EQ(numeroDoEndereco(QStringLiteral("RUA CURTA")), QString());

    // The choice shown on screen is turned into a printed caption and the column to read. A name
    // that is not known returns false, so the result must be checked before the document is used.
    DocumentoDeclaracao d;
    ASSERT_TRUE(documentoDeclaracao(QStringLiteral("C.P.F."), &d));
    EXPECT_EQ(d.legenda, QStringLiteral("C.P.F........:"));
    EXPECT_EQ(d.coluna, QStringLiteral("CPF"));
    ASSERT_TRUE(documentoDeclaracao(QString::fromUtf8("Título de eleitor"), &d));
    EXPECT_EQ(d.coluna, QStringLiteral("TITELEITOR"));
    EXPECT_FALSE(documentoDeclaracao(QStringLiteral("Outro"), &d));
}

// Gives each test a new demo installation, so the rows added and the departments renamed by one
// test never reach another. The folder is declared first and therefore destroyed last, after the
// connection that reads its files.
class DependentesNaDemo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;
    QStringList matriculas; // the servants, by name
    // The first servant found without dependants in the demo. SetUp then adds three, so in the
    // tests this servant has exactly those three.
    QString semDependentes;

    void SetUp() override
    {
        // Laying out the report measures text, and Qt needs its application object for fonts.
        ensureApp();
        demo = krd::createDemoInstallation(dir.path(), {12, 1, 2007});
        conexao.open(demo.databaseFolder);
        for (const QVariantList &l :
             conexao.select(QStringLiteral("SELECT MATRICULA FROM \"KRDD0101.JAN\" P ORDER BY NOME")).rows)
            matriculas << l.value(0).toString();
        const sql::Result r =
            conexao.select(QStringLiteral("SELECT MATRICULA FROM \"KRDD0101.JAN\" P WHERE MATRICULA NOT IN "
                                          "(SELECT MATRICULA FROM \"KRDD9912.DBF\" D)"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty registration.
        ASSERT_FALSE(r.rows.isEmpty());
        semDependentes = r.rows.first().value(0).toString();
        // Three dependants: a spouse counted for income tax, a child for both, a parent for neither.
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD9912.DBF")));
        // Values go in by position. The two logical ones are the family allowance flag and, last,
        // the income tax flag, which is why this spouse is later captioned "IRRF" only.
        t->append({semDependentes, nomeDep(QStringLiteral("JOANA SOUSA"), "C"), QDate(1970, 5, 1), false,
                   QString(), true});
        t->append({semDependentes, nomeDep(QStringLiteral("PEDRO SOUSA"), "F"), QDate(2001, 5, 1), true,
                   QString(), true});
        t->append({semDependentes, nomeDep(QStringLiteral("JOSE SOUSA"), "P"), QDate(1940, 5, 1), false,
                   QString(), false});
    }

    // Item 0 selects by filters and item 1 by the registrations typed in memo. The month JAN
    // matches the extension of the demo's monthly tables.
    krd::selection::SelectionState estado(int item, const QStringList &memo = {})
    {
        krd::selection::SelectionState s;
        s.TipoRelatorio = QString::fromLatin1(kDependantsDeclarationKind);
        s.periodo.ComboBoxMes = QStringLiteral("JAN");
        s.filtro.RadioGroupMatUnica = item;
        s.filtro.MemoMat = memo;
        s.filtro.CheckBoxDemissao = true;
        return s;
    }

    // Counts straight from the dependants table, apart from the query under test, to give an
    // independent expected number. A servant without dependants adds 0.
    int contaDependentes(const QStringList &m)
    {
        int n = 0;
        for (const QString &x : m)
            n += conexao
                     .select(QStringLiteral("SELECT COUNT(*) FROM \"KRDD9912.DBF\" D WHERE MATRICULA = :M"),
                             {{QStringLiteral("M"), x}})
                     .rows.first()
                     .value(0)
                     .toInt();
        return n;
    }
};

TEST_F(DependentesNaDemo, QueryFollowsTheSelection)
{
    const AmbienteSelecao a{demo.databaseFolder, demo.entidade, false, 1};
    OpcoesConsultaDependentes o;

    // No filter and no typed registration: every servant with dependants, no condition.
    auto s = estado(0);
    ConsultaDependentes q = consultaDependentes(s, conexao, a, o);
    ASSERT_TRUE(q.ok()) << q.mensagem.toStdString();
    EXPECT_TRUE(q.pergunta.isEmpty());
    EXPECT_FALSE(q.sql.contains(QLatin1String("WHERE")));
    // The query gives one row per dependant, not per servant, so the row count is compared with
    // the number of dependants.
    EXPECT_EQ(linhasConsulta(conexao, q.sql, q.parametros).size(), contaDependentes(matriculas));

    // The servant with three dependants: three rows, with the complement's and the dependants' columns.
    s = estado(1, {semDependentes});
    q = consultaDependentes(s, conexao, a, o);
    ASSERT_TRUE(q.ok()) << q.mensagem.toStdString();
    QList<QVariantMap> l = linhasConsulta(conexao, q.sql, q.parametros);
    ASSERT_EQ(l.size(), 3);
    // The rows are maps read by column name, so a column dropped from the query would show up as
    // an empty value and not as an error.
    for (const char *c : {"NOMEDEP", "DEPSF", "BAIXAIR", "OBS2", "BRASILEIRO", "CPF", "OBS_1", "OBS_2"})
        EXPECT_TRUE(l.first().contains(QLatin1String(c))) << c;

    // Three typed registrations and an admission period: only those servants admitted in it.
    const QStringList tres = matriculas.mid(0, 3);
    s = estado(1, tres);
    s.periodo.MaskEditDiaINI = QStringLiteral("01011900");
    s.periodo.MaskEditDiaFIM = QStringLiteral("31122100");
    // The period is held twice, as typed text and as dates. Both are filled here with the same
    // days.
    s.periodo.DataDiaINI = QDate(1900, 1, 1);
    s.periodo.DataDiaFIM = QDate(2100, 12, 31);
    q = consultaDependentes(s, conexao, a, o);
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(linhasConsulta(conexao, q.sql, q.parametros).size(), contaDependentes(tres));
    // Only the date changes while the typed text still says 2100, and the rows disappear: the
    // query filters by the dates.
    s.periodo.DataDiaFIM = QDate(1900, 12, 31);
    q = consultaDependentes(s, conexao, a, o);
    EXPECT_TRUE(linhasConsulta(conexao, q.sql, q.parametros).isEmpty());

    // Typed registrations while choosing by filters: a question first; none while choosing by them: a stop.
    s = estado(0, {semDependentes});
    // The query result carries its own dialogue: a question is for the caller to put to the user
    // before going on, while a message means there is no query to run.
    EXPECT_EQ(consultaDependentes(s, conexao, a, o).pergunta,
              QString::fromUtf8("Existe Seleção Individual, Continuar?"));
    s = estado(1);
    EXPECT_EQ(consultaDependentes(s, conexao, a, o).mensagem, QString::fromUtf8("Não Existe Seleção!!!"));

    // A termination filter of the payroll never reaches this query (the payroll table is not joined).
    s = estado(0);
    s.TipoRelatorio = QStringLiteral("FICHA_PESSOAL");
    q = consultaDependentes(s, conexao, {demo.databaseFolder, demo.entidade, false, 2}, o);
    ASSERT_TRUE(q.ok());
    EXPECT_FALSE(q.sql.contains(QLatin1String("FOLHA")));
    // Running the query matters as well as searching its text: a condition on a table that is not
    // joined would fail only here.
    EXPECT_NO_THROW(linhasConsulta(conexao, q.sql, q.parametros));
}

TEST_F(DependentesNaDemo, DeclarationShowsTheChosenDocumentAndTheDependants)
{
    auto s = estado(1, {semDependentes});
    const ConsultaDependentes q =
        consultaDependentes(s, conexao, {demo.databaseFolder, demo.entidade, false, 1}, {});
    const QList<QVariantMap> linhas = linhasConsulta(conexao, q.sql, q.parametros);
    // The report's own data is loaded for JAN, the month used in the selection.
    TRel_Dependentes rel(DadosRelatorio::carrega(conexao, demo.entidade, QStringLiteral("JAN")));
    DocumentoDeclaracao d;
    ASSERT_TRUE(documentoDeclaracao(QStringLiteral("C.P.F."), &d));
    // The document, the line thickness and the rows are all handed over before prepare(), which
    // lays out the pages from them.
    rel.documento(d);
    rel.EspessuraLinhas = 2;
    for (const QVariantMap &l : linhas)
        rel.adiciona(l);
    // Must be on before prepare(), because the texts per band are collected during the layout and
    // read afterwards by capturedTextsOf.
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    const QStringList textos = reportstest::textosDasPaginas(doc);
    EXPECT_TRUE(textos.contains(QStringLiteral("C.P.F........:")));
    // The value printed beside the caption comes from the column named by the chosen document.
    EXPECT_TRUE(textos.contains(linhas.first().value(QStringLiteral("CPF")).toString().trimmed()));
    // Each dependant added in SetUp is traced to the page: the letter C gives "Conjuge", F gives
    // "Filho(a)" and P gives "Pais", with the standing derived from the two flags.
    for (const char *t :
         {"JOANA SOUSA", "Conjuge", "IRRF", "PEDRO SOUSA", "Filho(a)", "SAL.FAM. e IRRF", "Pais"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " | " << textos.join('|').toStdString();
    EXPECT_EQ(rel.capturedTextsOf(QStringLiteral("DetailBand1")).size(), 3);
    // The one thickness set above reaches both the drawn shapes and the band frames.
    EXPECT_EQ(rel.QRShape10->penWidth, 2);
    EXPECT_EQ(rel.PageHeaderBand1->frame.width, 2);
}

TEST_F(DependentesNaDemo, ALongDepartmentLineIsSetSmallerInsteadOfCut)
{
    // Departments and secretarias of names as long as their column: the line names both, then the bond.
    auto lotacoes = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0106.JAN")));
    // Record numbers start at 1, so the last one equals recordCount(). The name has 39 characters,
    // and printed twice on one line it is meant to be too wide at the normal size.
    for (int r = 1; r <= lotacoes->recordCount(); ++r)
        lotacoes->setValue(r, lotacoes->fieldIndex(QStringLiteral("DESCRICAO")),
                           QStringLiteral("SECRETARIA MUNICIPAL DE DESENVOLVIMENTO"));
    // Lets go of the table used for writing before the connection reads the same file.
    lotacoes.reset();
    auto s = estado(1, matriculas);
    const ConsultaDependentes q =
        consultaDependentes(s, conexao, {demo.databaseFolder, demo.entidade, false, 1}, {});
    TRel_Dependentes rel(DadosRelatorio::carrega(conexao, demo.entidade, QStringLiteral("JAN")));
    for (const QVariantMap &l : linhasConsulta(conexao, q.sql, q.parametros))
        rel.adiciona(l);
    const report::Document doc = rel.prepare();
    int linhasDeLotacao = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::Page &pagina = doc.pages[size_t(p)];
        for (const report::PageItem &i : pagina.items) {
            // The text is taken for every item, but only text items that start with the department
            // label are measured.
            const QString t = pagina.text(i).toString();
            if (i.kind != report::PageItem::Text || !t.startsWith(QString::fromUtf8("Lotação: ")))
                continue;
            ++linhasDeLotacao;
            // The width is measured with the font stored for this very item, so a line that was
            // made smaller is judged at its reduced size.
            EXPECT_LE(report::textWidth(doc.fonts[i.font], t), i.rect.width()) << t.toStdString();
            // Shrinking has a floor: below 6 points the line would fit but be hard to read.
            EXPECT_GE(doc.fonts[i.font].pointSize, 6);
        }
    }
    // Without this count the test would pass unnoticed if the label changed and the loop skipped
    // every item.
    EXPECT_GT(linhasDeLotacao, 1);
}
