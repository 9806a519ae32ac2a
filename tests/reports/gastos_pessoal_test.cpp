// The personnel expenditure report: month bounds, the lines of the list of changes, the deduction, the
// admissions query with and without a condition, and the kind run on a demo month whose admissions and
// terminations were set for February 2024.
#include "reports/gastos_pessoal.h"

#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/preview.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

using reportstest::ensureApp;

// Exercises the report's helpers on plain values, with no application object and no database, so a
// failure here points at a formatting or arithmetic rule and not at the demo data used by the last
// test.
TEST(GastosPessoal, MonthBoundsLinesAndDeduction)
{
    // The month index counts from zero, as the month combo box does: 1 is February and 11 is
    // December. The two February rows differ in the year alone, so 29/02/2024 against 28/02/2023
    // shows that the leap year is taken into account.
    struct Limite {
        int indice;
        const char *ano, *inicio, *fim;
    } limites[] = {{1, "2024", "01/02/2024", "29/02/2024"},
                   {1, "2023", "01/02/2023", "28/02/2023"},
                   {11, "2008", "01/12/2008", "31/12/2008"},
                   {0, "2007", "01/01/2007", "31/01/2007"}};
    for (const Limite &l : limites) {
        const LimitesMes m = limitesDoMes(l.indice, QLatin1String(l.ano));
        EXPECT_EQ(m.inicio.toString(QStringLiteral("dd/MM/yyyy")), QLatin1String(l.inicio));
        EXPECT_EQ(m.fim.toString(QStringLiteral("dd/MM/yyyy")), QLatin1String(l.fim));
    }

    // The fields are 9, 30, 22, 17 and 10 characters wide with a bar after each, which is 88 + 5 =
    // 93 characters before the date. The 10 blanks stand where a termination line carries its
    // date.
    const QString adm = linhaAdmissao(QStringLiteral("000123-4"), QStringLiteral("PROFESSOR"),
                                      QStringLiteral("EFETIVO"), QDate(2024, 2, 29));
    EXPECT_EQ(adm, QStringLiteral("000123-4 |PROFESSOR                     |EFETIVO               |Admissão         |"
                                  "          |29/02/2024"));
    EXPECT_EQ(adm.indexOf(QStringLiteral("29/02/2024")), 93); // column 94
    // The list holds columns counted from 1, hence the c - 1 for the string index. These bars must
    // stay aligned with those of linhaDemissao, because both kinds of line are printed in the same
    // list.
    for (int c : {10, 41, 64, 82, 93})
        EXPECT_EQ(adm.at(c - 1), QLatin1Char('|')) << c;

    // An empty bond name and an overlong cause are passed on purpose. The name must still fill its
    // 22 blanks, and the cause must be cut to 14 characters, or the date and the closing bar would
    // shift to the right.
    const QString dem = linhaDemissao(QStringLiteral("000555-1"), QStringLiteral("VIGIA"), QString(),
                                      QStringLiteral("10"), QStringLiteral("PEDIDO DE DEMISSAO DO SERVIDOR"),
                                      QDate(2024, 2, 15));
    EXPECT_EQ(dem.size(), 93);
    // Code and cause share the 17 characters that hold "Admissão" in an admission line: 3 for the
    // padded code and 14 for the cause.
    EXPECT_EQ(dem.mid(64, 3), QStringLiteral("10 "));            // columns 65-67
    EXPECT_EQ(dem.mid(67, 14), QStringLiteral("PEDIDO DE DEMI")); // columns 68-81
    EXPECT_EQ(dem.mid(82, 10), QStringLiteral("15/02/2024"));     // columns 83-92
    EXPECT_EQ(dem.mid(41, 22), QString(22, QLatin1Char(' ')));    // no bond name
    EXPECT_EQ(dem.back(), QLatin1Char('|'));

    // A bond code is a single digit from 1 to 9 and names the entry one below it, so "3" reads
    // nomes[2]. Entry 0 is filled so that reading "10" by its first digit would wrongly give
    // EFETIVO and fail the loop below.
    std::array<QString, 9> nomes;
    nomes[0] = QStringLiteral("EFETIVO");
    nomes[2] = QStringLiteral("CONTRATADO");
    EXPECT_EQ(nomeVinculo(nomes, QStringLiteral("3")), QStringLiteral("CONTRATADO"));
    for (const char *s : {"", " ", "0", "A", "10"})
        EXPECT_EQ(nomeVinculo(nomes, QLatin1String(s)), QString()) << s;

    // The deduction is dependants × value per dependant + family allowance + INSS: 2 × 150 + 40 +
    // 100 = 440. A null operand counts as zero, so without dependants and allowance only the 100
    // remains, and the 150 alone contributes nothing.
    EXPECT_DOUBLE_EQ(calcDeducao(2, 150, 40, 100), 440);
    EXPECT_DOUBLE_EQ(calcDeducao(QVariant(), 150, QVariant(), 100), 100);
    EXPECT_DOUBLE_EQ(calcDeducao(QVariant(), 150, QVariant(), QVariant()), 0);
}

TEST(GastosPessoal, AdmissionsQueryFollowsTheSelectionText)
{
    // Index 1 of 2024 gives 01/02/2024 to 29/02/2024, the two dates expected in the parameters of
    // each query below.
    const LimitesMes l = limitesDoMes(1, QStringLiteral("2024"));
    krd::selection::SelectionState s;
    // The text brings its own leading " and ", so it can only follow an existing WHERE. That is
    // why the period condition has to be placed before it, as the third case shows.
    s.condicoes.CondicaoFiltroLotacao = QStringLiteral(" and (PESSOAL.LOTACAO = '001001')");
    // Each case pairs a selection text with the expected end of the query. The department filter
    // is present in the state for all three, so comLotacao alone decides whether it is appended.
    struct Caso {
        QString selecao;
        bool comLotacao;
        QString fim;
    } casos[] = {
        {QStringLiteral("SELECT X\nFROM F\nWHERE (A = 1)"), false,
         QStringLiteral("WHERE (A = 1)\n AND (DTADMISSAO between :DTINI and :DTFIM)  ORDER BY NOME")},
        // No filter: the selection has no condition part, so the period starts one.
        {QStringLiteral("SELECT X\nFROM F"), false,
         QStringLiteral("FROM F\n WHERE (DTADMISSAO between :DTINI and :DTFIM)  ORDER BY NOME")},
        {QStringLiteral("SELECT X\nFROM F"), true,
         QStringLiteral("FROM F\n WHERE (DTADMISSAO between :DTINI and :DTFIM)  and (PESSOAL.LOTACAO = '001001') "
                        "ORDER BY NOME")},
    };
    for (const Caso &c : casos) {
        // The state is shared by the cases and only the selection text is replaced, so the queries
        // differ through that text and the flag.
        s.condicoes.SQLSelecao = c.selecao;
        const ConsultaAlteracoes a = consultaAdmissoes(s, l, c.comLotacao);
        // Only the tail is compared, since the part before it is the selection text. The dates
        // travel as parameters and do not appear in the SQL.
        EXPECT_TRUE(a.sql.endsWith(c.fim)) << a.sql.toStdString();
        EXPECT_EQ(a.parametros.value(QStringLiteral("DTINI")).toDate(), QDate(2024, 2, 1));
        EXPECT_EQ(a.parametros.value(QStringLiteral("DTFIM")).toDate(), QDate(2024, 2, 29));
    }
    // Both day edits filled: the selection's own period parameters take the month, nothing is added.
    s.periodo.MaskEditDiaINI = QStringLiteral("01012000");
    // The edits hold bare digits in day, month, year order. Their range, 2000 to 2030, is far
    // wider than the month, so the assertions on DIAINI and DIAFIM would fail if the typed dates
    // were used in place of the bounds in l.
    s.periodo.MaskEditDiaFIM = QStringLiteral("31122030");
    s.condicoes.SQLSelecao = QStringLiteral("SELECT X\nFROM F\nWHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM)");
    const ConsultaAlteracoes a = consultaAdmissoes(s, l, false);
    // The query must be the selection text unchanged: no second period condition and no ORDER BY
    // either.
    EXPECT_EQ(a.sql, s.condicoes.SQLSelecao);
    EXPECT_EQ(a.parametros.value(QStringLiteral("DIAINI")).toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(a.parametros.value(QStringLiteral("DIAFIM")).toDate(), QDate(2024, 2, 29));

    // Terminations have their own query and ignore the selection text: even with both day edits
    // still filled, it uses DTINI and DTFIM. The column list passed in must end with a comma,
    // because the DEMITIDOS columns are appended straight after it.
    const ConsultaAlteracoes d = consultaDemissoes(
        sqlDemitidos(QStringLiteral("SELECT PESSOAL.MATRICULA,\nPESSOAL.OBS,"), QStringLiteral("01"), QStringLiteral("FEV")),
        s, l);
    // The terminations table has the fixed extension DBF while the personnel table takes the
    // month's, here FEV. No flag is passed for the department, and its condition is appended
    // because the state holds one.
    EXPECT_EQ(d.sql, QStringLiteral("SELECT PESSOAL.MATRICULA,\nPESSOAL.OBS, DEMITIDOS.MATRICULA,  DEMITIDOS.DTAFAST,  "
                                    "DEMITIDOS.CAUSAFAST,  DEMITIDOS.MESRESC,  DEMITIDOS.ANORESC,  DEMITIDOS.CODAFAST,  "
                                    "DEMITIDOS.DTAVISO  FROM \"KRDD0128.DBF\" DEMITIDOS   INNER JOIN  \"KRDD0101.FEV\" "
                                    "PESSOAL ON(PESSOAL.MATRICULA = DEMITIDOS.MATRICULA) WHERE (DTAFAST between :DTINI "
                                    "and :DTFIM) and (PESSOAL.LOTACAO = '001001') order by DTAFAST"));
}

namespace {

// Prepares the February tables so that each expected line has a near miss beside it: an admission
// one day after the month and a termination in March. All the work is done in the constructor, and
// its table objects are gone before the test opens a connection on the same folder.
struct DemoFevereiro {
    // Declared first so that it is destroyed last; the temporary folder must outlive whatever
    // refers to its files.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    // The list counts from 0 and the records from 1: matriculas[2] belongs to record 3, ANA.
    QStringList matriculas; // the first four servants of the month
    DemoFevereiro()
    {
        // The test using this struct does not call ensureApp itself, so it depends on this
        // constructor having run before any report is laid out.
        ensureApp();
        krd::DemoOptions o;
        // Month 2 makes the demo create the tables with the extension FEV that are opened below.
        o.month = 2;
        demo = krd::createDemoInstallation(dir.path(), o);
        auto pessoal = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0101.FEV")));
        const int mat = pessoal->fieldIndex(QStringLiteral("MATRICULA")), nome = pessoal->fieldIndex(QStringLiteral("NOME")),
                  adm = pessoal->fieldIndex(QStringLiteral("DTADMISSAO")), sis = pessoal->fieldIndex(QStringLiteral("SISTEMA"));
        // Every other servant was admitted long ago; ZULMIRA on 01/03 (outside), BRUNO on 29/02, ANA on 10/02.
        for (int r = 1; r <= pessoal->recordCount(); ++r) {
            // Record 4 keeps this old date, so that servant can reach the list of changes only
            // through the termination appended further down.
            pessoal->setValue(r, adm, QDate(2001, 1, 1));
            if (r <= 4)
                matriculas << pessoal->value(r, mat).toString().trimmed();
        }
        // The names run against the record order, ZULMIRA, BRUNO, ANA, so the expected ANA before
        // BRUNO proves a sort by name and not the order of the table.
        pessoal->setValue(1, nome, QStringLiteral("ZULMIRA"));
        pessoal->setValue(1, adm, QDate(2024, 3, 1));
        pessoal->setValue(2, nome, QStringLiteral("BRUNO"));
        // The last day of the month tests that the upper bound of the period is inclusive.
        pessoal->setValue(2, adm, QDate(2024, 2, 29));
        pessoal->setValue(3, nome, QStringLiteral("ANA"));
        pessoal->setValue(3, adm, QDate(2024, 2, 10));
        pessoal->setValue(3, sis, QString()); // a blank bond: no bond name
        // ANA pays income tax: two dependants, family allowance 40, INSS 100.
        auto folha = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0102.FEV")));
        // The payroll row is found by registration, not by record number, so nothing depends on
        // the two tables having the same order.
        const int fm = folha->fieldIndex(QStringLiteral("MATRICULA"));
        for (int r = 1; r <= folha->recordCount(); ++r)
            if (folha->value(r, fm).toString().trimmed() == matriculas[2])
                for (auto [c, v] : {std::pair{"IRRF", 50.0}, {"NUMDEPIR", 2.0}, {"SALFAM", 40.0}, {"INSS", 100.0}})
                    folha->setValue(r, folha->fieldIndex(QLatin1String(c)), v);
        auto valores = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD9909.FEV")));
        // The month's deduction per dependant: 150.
        int deducao = 0;
        // Records count from 1, which leaves 0 free to mean that the label was not found. The
        // value is then overwritten or appended, so the 150 holds whatever the demo created.
        for (int r = 1; r <= valores->recordCount(); ++r)
            if (valores->value(r, 0).toString().trimmed() == QLatin1String("DEDUCAO POR DEP.IRRF"))
                deducao = r;
        if (deducao > 0)
            valores->setValue(deducao, 1, 150.0);
        else
            valores->append({QStringLiteral("DEDUCAO POR DEP.IRRF"), 150.0});
        auto demitidos = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0128.DBF")));
        auto campo = [&](const char *c) { return demitidos->fieldIndex(QLatin1String(c)); };
        // One slot per field of the table, filled by field index; the slots not named below stay
        // invalid variants.
        QList<QVariant> v(demitidos->fields().size());
        v[campo("MATRICULA")] = matriculas[3];
        v[campo("DTAFAST")] = QDate(2024, 2, 15);
        v[campo("CODAFAST")] = QStringLiteral("10");
        v[campo("CAUSAFAST")] = QStringLiteral("PEDIDO DE DEMISSAO DO SERVIDOR");
        demitidos->append(v);
        // The same row is reused with another date and registration, so it keeps the code and the
        // cause. It belongs to ZULMIRA, who is thus outside the month in both her admission and
        // her termination.
        v[campo("DTAFAST")] = QDate(2024, 3, 2); // next month: not listed
        v[campo("MATRICULA")] = matriculas[0];
        demitidos->append(v);
    }
};

} // namespace

TEST(GastosPessoal, TheKindListsTheMonthsChangesAndTheIncomeTaxDeductions)
{
    DemoFevereiro f;
    // Opened only after the fixture has written its rows, and declared after it, so it is
    // destroyed before the temporary folder is removed.
    sql::Connection conexao;
    conexao.open(f.demo.databaseFolder);
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kExpenditureKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    EXPECT_EQ(k->title, QStringLiteral("Gastos com Pessoal"));

    // Both passes expect the same list of changes. What differs is the selection text, with or
    // without a WHERE, and so the way the period condition is attached to it.
    for (bool comDemitidos : {false, true}) {
        SCOPED_TRACE(comDemitidos);
        // A new context for each pass, because the run writes its results into it: the SQLSelecao
        // checked afterwards was put there by the kind.
        Context c;
        c.connection = &conexao;
        c.folder = f.demo.databaseFolder;
        c.entityCode = f.demo.entidade;
        c.year = QStringLiteral("2024");
        c.selection.TipoRelatorio = QString::fromLatin1(kExpenditureKind);
        c.selection.periodo.ComboBoxMes = QStringLiteral("FEV");
        // The index counts from zero and has to agree with the month name set beside it.
        c.selection.periodo.ComboBoxMesIndice = 1;
        c.selection.periodo.Ano = QStringLiteral("2024");
        // Terminated servants included and no filter: the selection has no condition at all.
        c.selection.filtro.CheckBoxDemissao = comDemitidos;

        // These outlive the handler call, so the captured texts can be examined after the run has
        // returned.
        QList<QStringList> alteracoes, irrf, titulo, detalhes;
        setPreviewHandler([&](report::Report &r) {
            // Has to be set before prepare(), as the texts are collected during the layout.
            r.captureTexts = true;
            r.prepare();
            alteracoes = r.capturedTextsOf(QStringLiteral("QRChildBand1"));
            irrf = r.capturedTextsOf(QStringLiteral("QRBand3"));
            titulo = r.capturedTextsOf(QStringLiteral("TitleBand1"));
            detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        });
        k->run(c);
        // The handler holds references to this pass's local lists and must be removed before they
        // go out of scope.
        setPreviewHandler({});
        EXPECT_EQ(c.selection.condicoes.SQLSelecao.contains(QLatin1String("WHERE")), !comDemitidos);

        ASSERT_EQ(alteracoes.size(), 1);
        const QStringList &l = alteracoes[0];
        // Two admissions and one termination. ZULMIRA's two rows in March would bring the count to
        // five if the period were ignored.
        ASSERT_EQ(l.size(), 3) << l.join('\n').toStdString();
        EXPECT_TRUE(l[0].startsWith(f.matriculas[2])) << l[0].toStdString();
        EXPECT_EQ(l[0].mid(41, 22), QString(22, QLatin1Char(' '))); // ANA: blank bond
        // In an admission the date starts after 93 characters, whereas the termination below has
        // it at index 82.
        EXPECT_EQ(l[0].mid(93), QStringLiteral("10/02/2024"));
        EXPECT_TRUE(l[1].startsWith(f.matriculas[1]));
        EXPECT_EQ(l[1].mid(93), QStringLiteral("29/02/2024"));
        EXPECT_TRUE(l[2].startsWith(f.matriculas[3]));
        EXPECT_EQ(l[2].mid(64, 17), QStringLiteral("10 PEDIDO DE DEMI"));
        EXPECT_EQ(l[2].mid(82, 10), QStringLiteral("15/02/2024"));

        EXPECT_GT(detalhes.size(), 3);
        ASSERT_EQ(titulo.size(), 1);
        // The title's count is compared with the number of detail bands laid out, so it holds for
        // any number of servants in the demo. contains() on a string list matches a whole text,
        // not a part of one.
        EXPECT_TRUE(titulo[0].contains(QStringLiteral("SERVIDORES: %1").arg(detalhes.size())))
            << titulo[0].join('|').toStdString();
        ASSERT_EQ(irrf.size(), 1);
        EXPECT_TRUE(irrf[0].contains(QStringLiteral("IMPOSTO DE RENDA RETIDO NA FONTE - DEDUÇÕES")));
        // ANA's deduction: 2 dependants × 150 + 40 + 100.
        const QString deducao = QStringLiteral("440,00");
        QString linhaAna;
        for (const QString &t : irrf[0])
            if (t.startsWith(f.matriculas[2]))
                linhaAna = t;
        // The blanks on both sides make sure that the whole figure is 440,00 and not the end of a
        // larger one such as 1.440,00.
        EXPECT_TRUE(linhaAna.contains(QStringLiteral(" ") + deducao + QStringLiteral(" "))) << linhaAna.toStdString();
    }
}
