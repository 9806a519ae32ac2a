// The payslip: golden 84-column item lines, the head of the slip, and the kind run on the demo month with its
// nets read back from the PDF by pdftotext and compared with the payroll file as python3-dbfread reads it.
#include "reports/contracheque.h"
#include "reports/contracheque_variantes.h"

#include "common/numbertext.h"
#include "data/demo.h"
#include "data/principal.h"
#include "kinds/registro.h"
#include "platform/report/document.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::contextoDeJaneiro;
using reportstest::ensureApp;

// Builds the lookup data the slips are composed from, with round values whose results can be
// worked out by hand. Tests change their own copy, so a value changed here moves the expected
// texts of several blocks at once.
DadosContracheque dados()
{
    DadosContracheque d;
    d.rel.lotacoes = {{"002000", "SECRETARIA DE EDUCACAO"}, {"001000", "ADMINISTRACAO"}, {"001002", "PESSOAL"}};
    d.rel.cargos = {{"001", "PROFESSOR"}};
    d.rel.escolas = {{"010", "ESCOLA SAO JOSE"}};
    d.rel.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.rel.nomesVinculo[0] = QStringLiteral("EFETIVO");
    d.rel.nomeImpost = QStringLiteral("IPREV");
    d.nomeImpostNulo = false;
    d.percImpost = 11;
    d.descricaoSalario[0] = QStringLiteral("SALARIO BASE");
    // Each bracket is from, to and rate, closed at both ends, and the next begins one cent higher.
    // A pay of exactly 1000 therefore still takes 8, which the INSS block relies on.
    d.faixasInss = {{0, 1000, 8}, {1000.01, 2000, 9}, {2000.01, 3000, 11}};
    d.faixasIrrf = {{0, 1500, 0}, {1500.01, 3000, 15}, {3000.01, 99999, 27.5}};
    // The second text of an event is its nature: "D" goes to the deductions and "P" to the
    // earnings. "X" is neither, and is here to show that such an event prints no line.
    d.eventos = {{"05", {QStringLiteral("EMPRESTIMO"), QStringLiteral("D"), QStringLiteral("N")}},
                 {"06", {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S")}},
                 {"07", {QStringLiteral("OUTRO"), QStringLiteral("X"), QStringLiteral("N")}}};
    d.nomeMes = QStringLiteral("JANEIRO");
    d.ano = QStringLiteral("2007");
    // Has to agree with the month of DTNASC for the birthday greeting to appear. The head test
    // changes it to "02" to make the greeting go away.
    d.mesAniversario = QStringLiteral("01");
    return d;
}

// Columns a..b (1-based, inclusive) of a line.
QString cols(const QString &l, int a, int b)
{
    // mid counts from 0, hence a - 1: columns 48 to 53 become mid(47, 6). On a line that ends
    // earlier mid returns fewer characters, so a short line fails the comparison instead of
    // reading past its end.
    return l.mid(a - 1, b - a + 1);
}

} // namespace

// Each block composes a slip from a row holding just the fields it is about, then cuts the lines
// by column. Items whose fields are absent from the row print nothing, which is why the line
// counts stay so small.
TEST(Contracheque, ItemLinesKeepTheirColumns)
{
    const DadosContracheque d = dados();
    {
        // Salary only, DIAS 99 prints 30.
        const Contracheque c = compoeContracheque(
            {{"SALARIO", 1500.0}, {"DIAS", 99.0}, {"SISTEMA", "1"}, {"LIQUIDO", 1500.0}}, d);
        // ASSERT rather than EXPECT, because the next statements index into linhas and must not
        // run on an empty list.
        ASSERT_EQ(c.linhas.size(), 1);
        const QString l = c.linhas[0];
        // An earning line stops at its amount: 5 for the code, 42 for the description, 6 for the
        // quantity, 6 blanks and 10 for the amount make 69. The deduction columns after it are not
        // padded out.
        EXPECT_EQ(l.size(), 69);
        EXPECT_EQ(cols(l, 1, 5), QStringLiteral("     "));
        EXPECT_EQ(cols(l, 6, 47).trimmed(), QStringLiteral("SALARIO BASE"));
        EXPECT_EQ(cols(l, 48, 53), QStringLiteral("    30"));
        EXPECT_EQ(cols(l, 54, 59), QStringLiteral("      "));
        EXPECT_EQ(cols(l, 60, 69), QStringLiteral("  1.500,00"));
        // The two totals are right-aligned in ten places like the item amounts, while the net
        // below is compared without padding.
        EXPECT_EQ(c.vantagens, QStringLiteral("  1.500,00"));
        EXPECT_EQ(c.descontosTexto, QStringLiteral("      0,00"));
        EXPECT_EQ(c.liquido, QStringLiteral("1.500,00"));
        EXPECT_EQ(c.vinculo, QStringLiteral("EFETIVO"));
    }
    {
        // Overtime at 150 % with 0,012 hours: "HORAS EXTRAS 50%", quantity 12.
        const Contracheque c =
            compoeContracheque({{"VALEXTRAS", 80.0}, {"PERCEXTRAS", 150.0}, {"NUMEXTRAS", 0.012}}, d);
        ASSERT_EQ(c.linhas.size(), 1);
        // The label shows what is paid above the normal hour: a stored 150 appears as 50.
        EXPECT_EQ(cols(c.linhas[0], 6, 47).trimmed(), QStringLiteral("HORAS EXTRAS 50%"));
        EXPECT_EQ(cols(c.linhas[0], 48, 53), QStringLiteral("    12"));
    }
    {
        // INSS with the rate of the bracket holding REMUNTOT; "/1" leaves the rate blank.
        const Contracheque c = compoeContracheque({{"INSS", 80.0}, {"REMUNTOT", 1000.0}}, d);
        ASSERT_EQ(c.linhas.size(), 1);
        const QString l = c.linhas[0];
        // A deduction ends in columns 75 to 84, so its line is 15 characters longer than that of
        // an earning.
        EXPECT_EQ(l.size(), 84);
        EXPECT_EQ(cols(l, 6, 47).trimmed(), QStringLiteral("I N S S"));
        EXPECT_EQ(cols(l, 48, 55), QStringLiteral("  8,00% "));
        // The earnings column must stay blank on a deduction, or the amount would read as paid and
        // withheld at once.
        EXPECT_EQ(cols(l, 56, 74).trimmed(), QString());
        EXPECT_EQ(cols(l, 75, 84), QStringLiteral("     80,00"));
        const Contracheque s = compoeContracheque({{"INSS", 80.0}, {"REMUNTOT", 1000.0}, {"OBS_1", "X/1"}}, d);
        // The marker is found although other text stands before it in OBS_1. It hides just the
        // rate: the eight places stay as blanks, so the amount keeps its column, and the 80 still
        // counts in the deductions.
        EXPECT_EQ(cols(s.linhas[0], 48, 55), QStringLiteral("        "));
        EXPECT_EQ(s.descontos, 80.0);
    }
    {
        // A deduction event in slot 3 with a rate; the same code as an earning; another nature prints nothing;
        // slot 9 prints like the others; a value 0 prints nothing.
        const Contracheque c = compoeContracheque({{"COD3", "05"},
                                                   {"PERC3", 5.0},
                                                   {"VALOR3", 25.0},
                                                   {"COD4", "06"},
                                                   {"TEMPO4", 3.0},
                                                   {"VALOR4", 100.0},
                                                   {"COD5", "07"},
                                                   {"VALOR5", 10.0},
                                                   {"COD6", "06"},
                                                   {"VALOR6", 0.0},
                                                   {"COD9", "06"},
                                                   {"QUANT9", 2.0},
                                                   {"VALOR9", 40.0}},
                                                  d);
        // Five slots carry a code but three print: slot 5 has nature "X" and slot 6 has value 0.
        // What remains is slots 3, 4 and 9, in slot order.
        ASSERT_EQ(c.linhas.size(), 3);
        EXPECT_EQ(cols(c.linhas[0], 1, 5), QStringLiteral(" 05  "));
        EXPECT_EQ(cols(c.linhas[0], 48, 55), QStringLiteral("  5,00% "));
        EXPECT_EQ(cols(c.linhas[0], 75, 84), QStringLiteral("     25,00"));
        // The letter tells which field the quantity came from: TEMPO4 gives "T", QUANT9 further
        // down gives "Q", and a PERC field prints a rate with "%".
        EXPECT_EQ(cols(c.linhas[1], 48, 55), QStringLiteral("     3T "));
        EXPECT_EQ(cols(c.linhas[1], 60, 69), QStringLiteral("    100,00"));
        EXPECT_EQ(cols(c.linhas[2], 1, 5), QStringLiteral(" 06  "));
        EXPECT_EQ(cols(c.linhas[2], 48, 55), QStringLiteral("     2Q "));
        // The totals follow the printed lines: 100 from slot 4 and 40 from slot 9 are the
        // earnings, 25 from slot 3 the deductions. The 10 of the "X" event enters neither sum.
        EXPECT_DOUBLE_EQ(c.proventos, 140);
        EXPECT_DOUBLE_EQ(c.descontos, 25);
    }
    {
        // IRRF: rate, "%" in column 54 and the dependants in 55; with "/2" only the dependants.
        const QVariantMap base{{"SALARIO", 2000.0}, {"IRRF", 100.0}, {"NUMDEPIR_1", 2.0}};
        const Contracheque c = compoeContracheque(base, d);
        ASSERT_EQ(c.linhas.size(), 2);
        EXPECT_EQ(cols(c.linhas[1], 48, 55), QStringLiteral(" 15,00%2"));
        QVariantMap comBarra = base;
        comBarra.insert(QStringLiteral("OBS_1"), QStringLiteral("/2"));
        // Seven blanks stand where the rate and its "%" were, so the number of dependants does not
        // move from column 55.
        EXPECT_EQ(cols(compoeContracheque(comBarra, d).linhas[1], 48, 55), QStringLiteral("       2"));
    }
    {
        // Municipal pension with the entity's name and rate; "/3" blanks the rate.
        const Contracheque c = compoeContracheque({{"IMPOSTO", 110.0}}, d);
        EXPECT_EQ(cols(c.linhas[0], 6, 47).trimmed(), QStringLiteral("IPREV"));
        // The rate comes from percImpost in the lookup data, not from the amount of 110 or from a
        // bracket.
        EXPECT_EQ(cols(c.linhas[0], 48, 55), QStringLiteral(" 11,00% "));
    }
}

// Covers the texts above the items, what they become when a code is unknown, and the termination
// lines, which need a marker in the payroll row as well as a row in rescisoes.
TEST(Contracheque, HeadOfTheSlipAndTerminationItems)
{
    DadosContracheque d = dados();
    const Contracheque c = compoeContracheque({{"LOTACAO", "002000"},
                                               {"FUNCAO", "001"},
                                               {"CODESC", "010020"},
                                               {"CODIGOFUN", "12345"},
                                               {"DTNASC", QDate(1970, 1, 5)},
                                               {"CPF", "12345678901"},
                                               {"CONTABANCO", "00112345123456789012"}},
                                              d);
    // LOTACAO is split into three and three digits. The first half is looked up as 002000 and the
    // second names the full code; here both are the same entry, so its name appears twice.
    EXPECT_EQ(c.secretaria, QStringLiteral("002 - SECRETARIA DE EDUCACAO / 000 - SECRETARIA DE EDUCACAO"));
    EXPECT_EQ(c.funcao, QStringLiteral("PROFESSOR"));
    // The school is found by the first three digits of CODESC, so 010020 leads to school 010.
    EXPECT_EQ(c.localidade, QStringLiteral("010-ESCOLA SAO JOSE"));
    EXPECT_EQ(c.matII, QStringLiteral("2ª Mat.:12345"));
    // Day and month come from DTNASC. The greeting is printed because month 1 equals
    // mesAniversario "01".
    EXPECT_EQ(c.aniversario, QStringLiteral("** FELIZ ANIVERSÁRIO 05/01**"));
    EXPECT_EQ(c.documento, QStringLiteral("CPF : 123.456.789-01"));
    EXPECT_EQ(c.mesAno, QStringLiteral("JANEIRO-2007"));
    // Asks only that an account is printed; the exact form of account texts is compared in the
    // tests of the other formats.
    EXPECT_FALSE(c.contaCorrente.isEmpty());
    // Another month: no greeting; an unknown position/department: empty, never another servant's.
    d.mesAniversario = QStringLiteral("02");
    const Contracheque o =
        compoeContracheque({{"LOTACAO", "009009"}, {"FUNCAO", "999"}, {"DTNASC", QDate(1970, 1, 5)}}, d);
    EXPECT_TRUE(o.aniversario.isEmpty());
    EXPECT_TRUE(o.secretaria.isEmpty());
    EXPECT_TRUE(o.funcao.isEmpty());

    // Termination lines only with "RESCISAO" and the servant's termination row.
    d.rescisoes.insert(QStringLiteral("0000017"), {{"AVOS13", 6.0}, {"SAL13PROP", 500.0}, {"IRRF13", 12.0}});
    const Contracheque r = compoeContracheque({{"MATRICULA", "0000017"}, {"OBS_1", "RESCISAO"}}, d);
    // The row gives two lines: the proportional 13th salary of 500 as an earning, with its
    // twelfths as the quantity, and the tax of 12 on it in the deduction columns.
    ASSERT_EQ(r.linhas.size(), 2);
    EXPECT_EQ(cols(r.linhas[0], 6, 47).trimmed(), QStringLiteral("RESC.> 13º SALÁRIO"));
    EXPECT_EQ(cols(r.linhas[0], 48, 53), QStringLiteral("  6/12"));
    EXPECT_EQ(cols(r.linhas[1], 75, 84), QStringLiteral("     12,00"));
    // Each condition is taken away in turn: first the marker with the row still there, then the
    // row with the marker still there. Neither alone may print termination items.
    EXPECT_TRUE(compoeContracheque({{"MATRICULA", "0000017"}}, d).linhas.isEmpty());
    EXPECT_TRUE(compoeContracheque({{"MATRICULA", "0000018"}, {"OBS_1", "RESCISAO"}}, d).linhas.isEmpty());
}

namespace {

// Runs a program for at most 60 seconds and returns its output lines without the blank ones. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value, so after a
// failure the caller still gets a list, perhaps an empty one.
QStringList executa(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

double numeroBr(QString t)
{
    // The thousands dots must go before the comma becomes a dot, otherwise the decimal point would
    // be removed with them: "1.234,56" turns into "1234.56".
    return t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace

// Writes known nets into the demo payroll, runs the kind with a preview handler that saves a PDF,
// and reads the nets back with two outside programs. The composing code is thus not checked
// against itself.
TEST(ContrachequeNaDemo, TheMonthsPayslipsPrintToPdfWithEveryServantsNet)
{
    ensureApp();
    // The folder is deleted when this object is destroyed. It is declared before the connections,
    // which are therefore closed first.
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        // A different net for every servant, in cents.
        sql::Connection w(demo.databaseFolder);
        // A registration beginning with 000012 gets 1000.5 + 0.12 = 1000.62, so a net printed
        // under the wrong servant shows up as a difference.
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade +
               QStringLiteral("02.JAN\" SET LIQUIDO = 1000.5 + CAST(SUBSTR(MATRICULA, 1, 6) AS INTEGER) / 100.0"));
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    // Must come before findKind, which looks the kind up among the registered ones.
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kPayslipKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    EXPECT_EQ(k->menu, QStringLiteral("Relatórios"));

    Context c = contextoDeJaneiro(conexao, demo, kPayslipKind);
    const QString pdf = dir.filePath(QStringLiteral("contracheques.pdf"));
    // Declared outside the handler because it fills them by reference while the kind runs, and
    // they are compared after it has returned.
    QList<QStringList> primeira, segunda;
    // run passes its report to this handler instead of a preview window. captureTexts has to be
    // set before prepare, as the texts are collected while the pages are laid out; they are read
    // per band afterwards.
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        const report::Document doc = r.prepare();
        primeira = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        segunda = r.capturedTextsOf(QStringLiteral("ChildBand1"));
        report::writePdf(doc, pdf);
    });
    k->run(c);
    // The handler holds references to locals of this test, so it is taken out before they go out
    // of scope.
    setPreviewHandler({});
    ASSERT_FALSE(primeira.isEmpty());
    EXPECT_EQ(primeira, segunda); // the second copy equals the first

    // The nets pdftotext reads, per registration.
    const QStringList texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Both expressions are matched against single lines. The -layout option of pdftotext keeps a
    // label and the amount beside it on one line, and the "-" sends the text to standard output.
    const QRegularExpression reMat(QStringLiteral("Matrícula: ([\\d-]+)"));
    const QRegularExpression reLiq(QStringLiteral("LÍQUIDO A RECEBER:\\s+(-?[\\d.]+,\\d\\d)"));
    QHash<QString, QList<double>> liquidos;
    QString atual;
    // A small state machine: the last registration seen owns the nets that follow it. A net found
    // before any registration is dropped, and each registration collects one value per printed
    // copy.
    for (const QString &l : texto) {
        if (const auto m = reMat.match(l); m.hasMatch())
            atual = m.captured(1);
        if (const auto m = reLiq.match(l); m.hasMatch() && !atual.isEmpty())
            liquidos[atual] << numeroBr(m.captured(1));
    }

    // The payroll file as python3-dbfread reads it.
    const QStringList folha = executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import dbfread,sys\n"
                        "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                        "  print((r['MATRICULA'] or '').strip() + '|' + '%.2f' % (r['LIQUIDO'] or 0))\n"),
         demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade + QStringLiteral("02.JAN")});
    // executa goes on after a failed program, so an empty list has to stop the test here.
    ASSERT_FALSE(folha.isEmpty());
    // One entry per slip: two slips with the same registration, or a slip whose net was not found,
    // would make the numbers differ.
    EXPECT_EQ(liquidos.size(), primeira.size());
    int conferidos = 0, comLiquido = 0;
    for (const QString &l : folha) {
        const QStringList p = l.split(u'|');
        // Payroll rows without a slip are skipped. The count after the loop makes up for this by
        // asking that each registration read from the PDF was met in the file.
        if (!liquidos.contains(p[0]))
            continue;
        ++conferidos;
        // The comparison adds 1 or 0. Together with the last check it rules out a pass in which
        // zeros are compared with zeros.
        comLiquido += p[1].toDouble() != 0;
        // Two equal values are expected, one for each copy on the page. Exact comparison of
        // doubles holds because both sides are parsed from text with two decimals.
        EXPECT_EQ(liquidos[p[0]], (QList<double>{p[1].toDouble(), p[1].toDouble()})) << p[0].toStdString();
    }
    EXPECT_EQ(conferidos, liquidos.size());
    EXPECT_GT(conferidos, 10);
    EXPECT_EQ(comLiquido, conferidos);
}

// Puts an item in slot 13 of one servant and composes that slip with EventosEstendidos off and
// then on; the item may show only in the second case.
TEST(ContrachequeNaDemo, AnInstallationWithExtendedSlotsPrintsTheirItems)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    // The quotes are part of the name because the table name contains a dot.
    const QString folha = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("02.JAN\"");
    QString matricula;
    {
        sql::Connection w(demo.databaseFolder);
        matricula = w.select(QStringLiteral("SELECT MIN(MATRICULA) FROM ") + folha).rows.value(0).value(0).toString();
        w.exec(QStringLiteral("UPDATE ") + folha +
                   QStringLiteral(" SET COD13 = '02', PERC13 = 20, VALOR13 = 71.25 WHERE MATRICULA = :M"),
               {{QStringLiteral("M"), matricula}});
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    Context c = contextoDeJaneiro(conexao, demo, kPayslipKind);
    // Composes the slip under the given setting and returns the line with the amount 71,25, or an
    // empty text when there is none.
    const auto linhaDoEvento = [&](bool estendidos) {
        TPrincipal principal;
        principal.EventosEstendidos = estendidos;
        // The global points to a local object, so it is set back to null before the lambda
        // returns. It is already null when the slip is composed, so the setting must take effect
        // in dadosDoContexto.
        Frm_Principal = &principal;
        const DadosContracheque d = dadosDoContexto(c);
        Frm_Principal = nullptr;
        // The row holds no COD13 or VALOR13. The item can reach the slip only through the data
        // read from the context.
        const QVariantMap linha = {{QStringLiteral("MATRICULA"), matricula}, {QStringLiteral("SISTEMA"), "1"}};
        for (const QString &l : compoeContracheque(linha, d).linhas)
            if (l.contains(QStringLiteral("71,25")))
                return l;
        return QString();
    };
    // The control case: without it, a line printed regardless of the setting would pass the check
    // that follows.
    EXPECT_TRUE(linhaDoEvento(false).isEmpty());
    const QString l = linhaDoEvento(true);
    EXPECT_TRUE(l.contains(QStringLiteral("20,00"))) << l.toStdString();
}

TEST(ContrachequeNaDemo, TheHeadTextsFitTheirPlacesOnTheSlip)
{
    // A long secretaria and sector, a long name and position: each is set smaller rather than cut at the next
    // text of the slip's head (the demo's "SECRETARIA DE ADMINISTRAÇÃO E FINANÇAS" ran into the bond).
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        sql::Connection w(demo.databaseFolder);
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade +
               QStringLiteral("01.JAN\" SET NOME = 'MARIA DO SOCORRO ALBUQUERQUE CAVALCANTI'"));
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    // The three layouts go through the same measurement, each with its own counters, so a failure
    // names the kind it belongs to.
    for (const char *tipo : {kPayslipKind, kPayslip2Kind, kPayslip3Kind}) {
        const Kind *k = findKind(QString::fromLatin1(tipo));
        ASSERT_NE(k, nullptr) << tipo;
        Context c = contextoDeJaneiro(conexao, demo, tipo);
        int vistos = 0;
        QStringList cortados;
        setPreviewHandler([&](report::Report &r) {
            const report::Document doc = r.prepare();
            for (const report::Page &pagina : doc.pages)
                for (const report::PageItem &i : pagina.items) {
                    const QString t = pagina.text(i).toString();
                    // Wrapped and multi-line texts are left out: measured as one string they would
                    // be wider than their box without being cut.
                    if (i.kind != report::PageItem::Text || i.wordWrap || t.contains(u'\n'))
                        continue;
                    ++vistos;
                    // Half a unit is allowed for rounding between the measured width and the box.
                    if (report::textWidth(doc.fonts[i.font], t) > i.rect.width() + 0.5)
                        cortados << t;
                }
        });
        k->run(c);
        setPreviewHandler({});
        // Guards against an empty pass: with no texts measured, the list of cut ones would be
        // empty too.
        EXPECT_GT(vistos, 100) << tipo;
        // The same heading comes back on slip after slip; one mention of each is enough in the
        // failure message.
        cortados.removeDuplicates();
        EXPECT_TRUE(cortados.isEmpty()) << tipo << ": " << cortados.join(u'|').toStdString();
    }
}

TEST(ContrachequeNaDemo, TheReceiptPrintsItsDeclarationWholeWithinThePage)
{
    // The receipt's declaration carries the amount in figures and in words: for a large amount it is wider
    // than the page and was cut at the margin, the words lost. It goes on over the lines it needs, each line
    // within the page, the texts under it moved down, nothing over anything else.
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        sql::Connection w(demo.databaseFolder);
        // Both amounts get the same large value, so the text is equally long whichever of them the
        // declaration uses.
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade +
               QStringLiteral("02.JAN\" SET REMUNTOT = 123456.78, LIQUIDO = 123456.78"));
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    Context c = contextoDeJaneiro(conexao, demo, kReceiptKind);
    // Option 1 makes the declaration state the net; option 0 would state the total pay and option
    // 2 would leave the declaration out.
    c.selection.opcoes.RadioGroupTipoPagto_CompPagtos = 1;
    QStringList declaracoes, foraDaPagina, sobrepostos, setores;
    setPreviewHandler([&](report::Report &r) {
        const report::Document doc = r.prepare();
        for (const report::Page &pagina : doc.pages) {
            QList<std::pair<QRectF, QString>> textos;
            for (const report::PageItem &i : pagina.items) {
                const QString t = pagina.text(i).toString();
                if (i.kind != report::PageItem::Text || t.trimmed().isEmpty())
                    continue;
                // A text already broken into lines is measured line by line. Its width is that of
                // the widest line and its height the number of lines times the font's line
                // spacing.
                const QStringList linhas = t.split(u'\n');
                double largura = 0;
                for (const QString &l : linhas)
                    largura = std::max(largura, report::textWidth(doc.fonts[i.font], l));
                const double altura = linhas.size() * report::lineSpacing(doc.fonts[i.font]);
                // Three ways to lose text: wider than its box, taller than its box, or a box
                // reaching beyond the right edge of the page.
                if (largura > i.rect.width() + 0.5 || altura > i.rect.height() + 0.5 ||
                    i.rect.right() > pagina.size.width() + 0.5)
                    foraDaPagina << t;
                // Takes the measured width instead of the box width, so two wide boxes whose empty
                // parts overlap are not reported as texts printed over each other.
                textos.append({QRectF(i.rect.left(), i.rect.top(), largura, i.rect.height()), t});
                // The lines are joined with a space, which stands for the one given up at each
                // break, so the declaration can be compared with its unbroken form.
                if (t.startsWith(QStringLiteral("Recebí")))
                    declaracoes << linhas.join(u' ');
                if (t.startsWith(QStringLiteral("001. ")))
                    setores << t;
            }
            // b starts after a, so each pair is tested once and no text against itself. Both
            // rectangles are shrunk by 0.5 on each side, so texts that merely touch do not count.
            for (qsizetype a = 0; a < textos.size(); ++a)
                for (qsizetype b = a + 1; b < textos.size(); ++b)
                    if (textos[a].first.adjusted(0.5, 0.5, -0.5, -0.5).intersects(
                            textos[b].first.adjusted(0.5, 0.5, -0.5, -0.5)))
                        sobrepostos << textos[a].second + QStringLiteral(" sobre ") + textos[b].second;
        }
    });
    findKind(QString::fromLatin1(kReceiptKind))->run(c);
    setPreviewHandler({});
    ASSERT_EQ(declaracoes.size(), 40);
    EXPECT_EQ(declaracoes.first(),
              QStringLiteral("Recebí da empresa acima identificada, conforme descriminado, a importância de R$ "
                             "123.456,78(") +
                  krd::ValorPorExtenso(QStringLiteral("123.456,78")) + QStringLiteral(")"));
    // The words of the cents come last, so this ending shows that the tail of the declaration was
    // not lost.
    EXPECT_TRUE(declaracoes.first().endsWith(QStringLiteral(" CENTAVOS)"))) << declaracoes.first().toStdString();
    EXPECT_TRUE(foraDaPagina.isEmpty()) << foraDaPagina.join(u'|').toStdString();
    EXPECT_TRUE(sobrepostos.isEmpty()) << sobrepostos.join(u'\n').toStdString();
    // Each receipt names the servant's sector under the secretaria.
    EXPECT_TRUE(setores.contains(QStringLiteral("001. DEPARTAMENTO DE RECURSOS HUMANOS")))
        << setores.join(u'|').toStdString();
}
