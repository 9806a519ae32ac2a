// The payroll sheet: title, pagination rule, the blocks and the totals, laid out headless (texts compared
// through the report layer's text capture); on the demo month checked against the payroll file as
// python3-dbfread reads it.
#include "reports/folha_pagamento.h"
#include "reports/lista_quitacao.h"

#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/preview.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QGuiApplication>
#include <QLocale>

#include <cmath>
#include <numeric>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::contextoDeJaneiro;
using reportstest::ensureApp;

// Rows of a table as python3-dbfread reads them: the named columns joined by '|', one row a line.
QStringList lidoPorDbfread(const QString &arquivo, const QStringList &colunas)
{
    // The script goes in through -c, so inside it sys.argv[1] is the table and the names after
    // that are the columns, printed in the order asked for. A null field prints as empty text, and
    // values are stripped, so padded DBF text compares equal to trimmed text.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import dbfread,sys\n"
                                       "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                       "  print('|'.join(str(r[c] if r[c] is not None else '').strip() for c in sys.argv[2:]))\n"),
                        arquivo} +
                colunas);
    // These are EXPECT checks, so a reader that fails or takes over 30 seconds marks the test as
    // failed but still returns whatever was printed. Callers get a list in either case.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Splitting drops empty lines, above all the one after the last newline. With two or more
    // columns even a row of blanks keeps its '|' and is counted; with a single column a blank
    // value leaves an empty line and drops out.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Types 0 and 1 share the sheet's title, 2 and 3 share the summary's, and edition 1 turns either
// into its salary advance wording. Types 4 and 7 expect an empty title.
TEST(FolhaPagamento, TitlesByKindAndEdition)
{
    // The type and the edition are printed with a failure, since several rows expect the same text
    // and the text alone would not tell which row broke.
    struct Caso {
        int tipo, edicao;
        const char *esperado;
    } casos[] = {
        {0, 0, "FOLHA DE PAGAMENTO / MARÇO-2008"},
        {1, 0, "FOLHA DE PAGAMENTO / MARÇO-2008"},
        {0, 1, "FOLHA DE ADIANTAMENTO DE SALÁRIO / MARÇO-2008"},
        {2, 0, "RESUMO DA FOLHA DE PAGAMENTO / MARÇO-2008"},
        {3, 1, "RESUMO DO ADIANTAMENTO DE SALÁRIO / MARÇO-2008"},
        {4, 0, ""},
        {7, 0, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(tituloFolha(c.tipo, c.edicao, QStringLiteral("MARÇO"), QStringLiteral("2008")),
                  QString::fromUtf8(c.esperado))
            << c.tipo << "/" << c.edicao;
}

TEST(FolhaPagamento, SetorLineWithTheBudgetAllocation)
{
    // The allocation is the text after "DOT=" up to the next blank, so "X DOT=123 Y" gives 123 and
    // the words around it are left out.
    EXPECT_EQ(setorComDotacao(QStringLiteral("002. SETOR"), QStringLiteral("X DOT=123 Y")),
              QStringLiteral("002. SETOR - Dotação: 123"));
    // A marker with nothing after it counts as no allocation: the department line comes back
    // unchanged, without a dangling "Dotação:" label.
    EXPECT_EQ(setorComDotacao(QStringLiteral("002. SETOR"), QStringLiteral("DOT=")), QStringLiteral("002. SETOR"));
    EXPECT_EQ(setorComDotacao(QStringLiteral("002. SETOR"), QString()), QStringLiteral("002. SETOR"));
}

// fimDoBloco adds the block to the lines already on the page and tells whether the sum passes 51.
// From 45 lines a block of 6 gives 51 and stays; a block of 7 gives 52 and forces a page. The
// pairs sit on both sides of that limit, from an empty page and from a full one.
TEST(FolhaPagamento, PaginationKeepsFiftyOneLinesPerPage)
{
    struct Caso {
        int naPagina, bloco;
        bool forca;
    } casos[] = {{45, 6, false}, {45, 7, true}, {0, 51, false}, {0, 52, true}, {50, 1, false}, {51, 1, true}};
    for (const Caso &c : casos) {
        PaginacaoFolha p;
        p.LinhasPagina = c.naPagina;
        EXPECT_EQ(p.fimDoBloco(c.bloco), c.forca) << c.naPagina << "+" << c.bloco;
        EXPECT_EQ(p.LinhasPagina, c.naPagina + c.bloco); // counted either way
        // The count does not go back by itself after a forced page: the caller starts the page
        // with novaPagina, which sets it to zero.
        p.novaPagina();
        EXPECT_EQ(p.LinhasPagina, 0);
    }
}

TEST(FolhaPagamentoNaDemo, TheKindPrintsEveryServantAndTheTotalsOfThePayrollFile)
{
    // Qt needs its application object before fonts can be measured, so this comes ahead of
    // anything that lays out a report.
    ensureApp();
    // Declared before the connection so that it is destroyed after it: locals go in reverse order,
    // and the folder is removed once the connection to the files in it is gone.
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    const QString pasta = demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade;
    {
        // The demo month waits for its recalculation: give each payroll row a remuneration, an INSS and a
        // net pay.
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder,
                                                       QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.JAN")));
        // The table lives in a scope of its own, so it is closed before the SQL connection and the
        // Python reader open the same file.
        const int sal = t->fieldIndex(QStringLiteral("SALARIO")), rem = t->fieldIndex(QStringLiteral("REMUNTOT")),
                  liq = t->fieldIndex(QStringLiteral("LIQUIDO")), inss = t->fieldIndex(QStringLiteral("INSS"));
        // REMUNTOT is used below as a column number; a negative index would mean that the table
        // has no such field, and the loop would have nowhere to write.
        ASSERT_GE(rem, 0);
        // Records are numbered from 1 up to and including recordCount.
        for (int r = 1; r <= t->recordCount(); ++r) {
            // The part that grows with the record number makes the rows differ, so a servant
            // skipped or counted twice changes the sums. With a salary of 1000 in record 1 the
            // gross is 1012.34.
            const double bruto = t->value(r, sal).toDouble() + 12.34 * r;
            // Eight per cent, rounded to the cent: 1012.34 times 8 is 8098.72, which rounds to
            // 8099 and gives 80.99; the net pay is then 931.35. Without the rounding the file's
            // sums could drift from the printed cents.
            const double desconto = std::round(bruto * 8.0) / 100.0;
            t->setValue(r, rem, bruto);
            t->setValue(r, inss, desconto);
            t->setValue(r, liq, bruto - desconto);
        }
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    // The kind is looked up by name after registerStandardKinds has run. The assertion on the next
    // line stops the test on a null pointer, as the kind is dereferenced from there on.
    const Kind *k = findKind(QString::fromLatin1(kPayrollSheetKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    EXPECT_EQ(k->menu, QStringLiteral("Relatórios"));

    Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);

    QList<QStringList> cabecalhos, detalhes, resumos, valores;
    // The handler receives the finished report in place of a preview window and copies the texts
    // of four bands out of it. It writes to the lists above by reference, so they have to outlive
    // its registration.
    setPreviewHandler([&](report::Report &r) {
        // The capture is switched on before prepare lays the report out, and the bands are read
        // after it; the other order would leave the lists without texts.
        r.captureTexts = true;
        r.prepare();
        cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        resumos = r.capturedTextsOf(QStringLiteral("QRfooterBand"));
        valores = r.capturedTextsOf(QStringLiteral("ChildBand1"));
    });
    // The run calls the handler before it returns, so the four lists can be compared from here on.
    k->run(c);
    // The handler holds references to this test's locals. Left registered, it would write to dead
    // objects when a later test opened a report.
    setPreviewHandler({});

    // Independent reading: the month's servants, their payroll rows and the event catalogue.
    QSet<QString> doMes, lotacoes;
    // Both sets drop duplicates: lotacoes ends up with one entry per department in use, which is
    // the number of groups expected of the sheet, and doMes answers whether a payroll row belongs
    // to a servant of the month.
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("01.JAN"), {QStringLiteral("MATRICULA"), QStringLiteral("LOTACAO")})) {
        doMes.insert(l.section(u'|', 0, 0));
        lotacoes.insert(l.section(u'|', 1, 1));
    }
    // The catalogue maps an event code to its nature, P for an earning and D for a deduction. A
    // code that is not in it yields an empty string from value() and is added to neither sum.
    QHash<QString, QString> natureza;
    for (const QString &l : lidoPorDbfread(demo.databaseFolder + QStringLiteral("/KRDD9910.DBF"),
                                           {QStringLiteral("CODIGO"), QStringLiteral("NATUREZA")}))
        natureza.insert(l.section(u'|', 0, 0), l.section(u'|', 1, 1));
    // The order of this list fixes the positions used below: five fixed columns at 0 to 4, then
    // code and value in turn for the nine slots.
    QStringList colunas{QStringLiteral("MATRICULA"), QStringLiteral("REMUNTOT"), QStringLiteral("LIQUIDO"),
                        QStringLiteral("SALARIO"), QStringLiteral("INSS")};
    for (int i = 1; i <= 9; ++i)
        colunas << QStringLiteral("COD%1").arg(i) << QStringLiteral("VALOR%1").arg(i);
    double remuneracao = 0, liquido = 0, proventos = 0, descontos = 0;
    int servidores = 0;
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("02.JAN"), colunas)) {
        const QStringList v = l.split(u'|');
        // A payroll row whose servant is not in the month's personnel file counts nowhere, neither
        // in the head count nor in the sums.
        if (!doMes.contains(v[0]))
            continue;
        ++servidores;
        remuneracao += v[1].toDouble();
        liquido += v[2].toDouble();
        // The salary and the INSS have columns of their own and do not come through the event
        // slots, so each opens its sum before the slots are added.
        proventos += v[3].toDouble();
        descontos += v[4].toDouble();
        for (int i = 0; i < 9; ++i) {
            const double valor = v[6 + 2 * i].toDouble();
            if (natureza.value(v[5 + 2 * i]) == QLatin1String("P"))
                proventos += valor;
            else if (natureza.value(v[5 + 2 * i]) == QLatin1String("D"))
                descontos += valor;
        }
    }
    // Without servants or with a remuneration of zero, the comparisons below would hold for an
    // empty sheet as well, so the test stops here.
    ASSERT_GT(servidores, 0);
    ASSERT_GT(remuneracao, 0);
    EXPECT_EQ(detalhes.size(), servidores);
    // One summary per department; their totals add up to the payroll file's.
    ASSERT_EQ(resumos.size(), lotacoes.size());
    // The band with the group's values is printed once per department too. A group repeated or
    // left out is caught here, before the sums are taken.
    ASSERT_EQ(valores.size(), lotacoes.size());
    auto valorDe = [](const QString &texto) {
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed());
    };
    double somaProventos = 0, somaDescontos = 0, somaRemuneracao = 0, somaLiquido = 0;
    int somaServidores = 0;
    for (const QStringList &r : resumos)
        for (const QString &linha : r) {
            // The label takes 28 characters and the value is set to the right behind it. Dropping
            // the first 38 characters leaves the value with its leading blanks, which valorDe
            // trims.
            if (linha.startsWith(QStringLiteral("    TOTAL DE PROVENTOS > > >")))
                somaProventos += valorDe(linha.mid(38));
            if (linha.startsWith(QStringLiteral("    TOTAL DE DESCONTOS > > >")))
                somaDescontos += valorDe(linha.mid(38));
        }
    for (const QStringList &r : valores)
        for (const QString &linha : r) {
            // Cut at the blanks, piece 0 is the first word, piece 1 is "TOTAL:" and piece 2 is the
            // value. Taking that piece alone keeps out a count in brackets printed after it.
            if (linha.startsWith(QStringLiteral("REMUNERAÇÃO TOTAL: ")))
                somaRemuneracao += valorDe(linha.section(u' ', 2, 2));
            if (linha.startsWith(QStringLiteral("LÍQUIDO TOTAL: ")))
                somaLiquido += valorDe(linha.section(u' ', 2, 2));
            // The head count is the last word of its line, hence the section counted from the end.
            if (linha.startsWith(QStringLiteral("TOTAL DE SERVIDORES: ")))
                somaServidores += linha.section(u' ', -1).toInt();
        }
    // Half a cent of tolerance absorbs the binary rounding of long sums, while a difference of a
    // single cent still fails.
    EXPECT_NEAR(somaProventos, proventos, 0.005);
    EXPECT_NEAR(somaDescontos, descontos, 0.005);
    EXPECT_NEAR(somaRemuneracao, remuneracao, 0.005);
    EXPECT_NEAR(somaLiquido, liquido, 0.005);
    EXPECT_EQ(somaServidores, servidores);
    ASSERT_FALSE(cabecalhos.isEmpty());
    EXPECT_TRUE(cabecalhos[0].contains(QStringLiteral("FOLHA DE PAGAMENTO / JANEIRO-%1").arg(demo.ano)))
        << cabecalhos[0].join('|').toStdString();
    EXPECT_TRUE(cabecalhos[0].contains(QStringLiteral("01")));
}

namespace {

// One set of references for the block tests. It is returned by value, so a test may change rates,
// signers or options in its copy without touching the others.
ReferenciasFolha referencias()
{
    ReferenciasFolha r;
    r.nomeImpost = QStringLiteral("IPM");
    r.PERCIMPOST = 11;
    r.PERCISS = 5;
    // Each band is lower limit, upper limit and rate. A salary of 3000 falls on the upper limit of
    // the third INSS band and takes 11; an income tax base of 2370 falls in the third IRRF band
    // and takes 15. The tests further down rely on both.
    r.faixasINSS = {{0, 1000, 8}, {1000.01, 2000, 9}, {2000.01, 3000, 11}};
    r.faixasIRRF = {{0, 1499.15, 0}, {1499.16, 2246.75, 7.5}, {2246.76, 2995.70, 15}};
    r.deducaoPorDependente = 150;
    // The first two texts of an event are its description and its nature. There is one earning,
    // 01, and two deductions, 50 and 51; the code ZZ used below is left out of the catalogue on
    // purpose.
    r.eventos = {{QStringLiteral("01"), {QStringLiteral("GRATIFICAÇÃO"), QStringLiteral("P"), {}, QStringLiteral("S")}},
                 {QStringLiteral("50"), {QStringLiteral("CONSIGNADO"), QStringLiteral("D"), {}, QStringLiteral("N")}},
                 {QStringLiteral("51"), {QStringLiteral("PENSÃO"), QStringLiteral("D"), QStringLiteral("#/LIQPENSAO#"), {}}}};
    r.DescricaoSalario.fill(QStringLiteral("SALÁRIO BASE"));
    r.MesReferencia = QStringLiteral("03");
    r.Ano = QStringLiteral("2008");
    return r;
}

} // namespace

TEST(FolhaBloco, ItemLinesSalaryOvertimeAndWideValues)
{
    // An item line is 49 characters long: code, description, quantity and value, with the value
    // ending at the right edge. The blocks' closing lines have the same length, so the totals
    // stand under the values.
    EXPECT_EQ(linhaItem(QStringLiteral("K1"), QStringLiteral("SALÁRIO BASE"), QStringLiteral("30"),
                        QStringLiteral("   "), 1500),
              QStringLiteral(" K1 SALÁRIO BASE                  30     1.500,00"));
    EXPECT_EQ(linhaItem(QStringLiteral("K1"), QStringLiteral("X"), QStringLiteral("30"), QStringLiteral("   "), 1500).size(), 49);
    // A value of millions widens the line; nothing is cut.
    const QString larga = linhaItem(QStringLiteral("K1"), QStringLiteral("X"), QStringLiteral("30"), QStringLiteral("   "), 1234567.89);
    EXPECT_GT(larga.size(), 49);
    EXPECT_TRUE(larga.endsWith(QStringLiteral("1.234.567,89")));

    // Each case puts one value, and perhaps a second one, into a plain servant row and names the
    // line expected among the earnings. DIAS 99 still prints 30, and PERCEXTRAS 150 prints as 50%.
    // The overtime quantities 0.5, 1.2 and 0.9995 expect 500, 1,2 and 0, so a change in their
    // rounding shows here.
    struct Caso {
        const char *coluna;
        double valor;
        const char *extra;
        double extraValor;
        const char *esperado;
    } casos[] = {
        {"DIAS", 99, nullptr, 0, " K1 SALÁRIO BASE                  30     1.000,00"},
        {"VALEXTRAS", 50, "NUMEXTRAS", 0.5, " K3 HORAS EXTRAS 50%             500        50,00"},
        {"VALEXTRAS", 50, "NUMEXTRAS", 1.2, " K3 HORAS EXTRAS 50%             1,2        50,00"},
        {"VALEXTRAS", 50, "NUMEXTRAS", 0.9995, " K3 HORAS EXTRAS 50%               0        50,00"},
    };
    for (const Caso &c : casos) {
        QVariantMap l{{QStringLiteral("SALARIO"), 1000}, {QStringLiteral("SISTEMA"), QStringLiteral("1")},
                      {QStringLiteral("DIAS"), 30}, {QStringLiteral("PERCEXTRAS"), 150}};
        // insert replaces a value that is already there, so the DIAS case overwrites the 30 of the
        // base row, while the VALEXTRAS cases add a new column. A null extra means that there is
        // no second column to set.
        l.insert(QLatin1String(c.coluna), c.valor);
        if (c.extra)
            l.insert(QLatin1String(c.extra), c.extraValor);
        // compoeBloco adds to the totals it is given, so each case starts with fresh ones.
        TotaisFolha t;
        const BlocoFolha b = compoeBloco(l, referencias(), 0, t);
        EXPECT_TRUE(b.proventos.contains(QString::fromUtf8(c.esperado))) << c.coluna << " " << b.proventos.join('|').toStdString();
    }
}

TEST(FolhaBloco, DeductionsSlotsIncomeTaxBaseAndClosing)
{
    // SALARIO 3000, INSS 330, no IMPOSTO, two dependants at 150: base 2370.
    QVariantMap l{{QStringLiteral("MATRICULA"), QStringLiteral("0001234")},
                  {QStringLiteral("SISTEMA"), QStringLiteral("1")},
                  {QStringLiteral("DIAS"), 30},
                  {QStringLiteral("SALARIO"), 3000},
                  {QStringLiteral("INSS"), 330},
                  {QStringLiteral("IRRF"), 80.25},
                  {QStringLiteral("NUMDEPIR"), 2},
                  {QStringLiteral("NUMDEPIR_1"), 2},
                  {QStringLiteral("REMUNTOT"), 3000},
                  {QStringLiteral("LIQUIDO"), 2489.75},
                  {QStringLiteral("COD9"), QStringLiteral("50")},
                  {QStringLiteral("VALOR9"), 100},
                  {QStringLiteral("COD1"), QStringLiteral("ZZ")},
                  {QStringLiteral("VALOR1"), 7}};
    TotaisFolha t;
    const BlocoFolha b = compoeBloco(l, referencias(), 0, t);
    // The base is worked out from 3000 - 330 - 2 x 150 and picks the 15 per cent band; the IRRF
    // amount printed below is the 80.25 of the row and is not computed from that base.
    EXPECT_DOUBLE_EQ(b.BaseIRRF, 2370);
    EXPECT_TRUE(b.descontos.contains(QStringLiteral(" K8 I N S S                       11%      330,00")))
        << b.descontos.join('|').toStdString();
    EXPECT_TRUE(b.descontos.contains(QStringLiteral(" K9 I R R F                    15,00%2      80,25")))
        << b.descontos.join('|').toStdString();
    // Slot 9 prints and counts like every other slot.
    EXPECT_TRUE(b.descontos.contains(QStringLiteral(" 50 CONSIGNADO                     0       100,00")));
    // An event missing from the catalogue takes no other event's description and adds nothing.
    EXPECT_TRUE(b.proventos.contains(QStringLiteral(" ZZ EVENTO NÃO CADASTRADO          0         7,00")));
    // The 7,00 of event ZZ is printed but left out of the sum, which stays at the salary. With no
    // nature known it cannot be counted on either side, and it gives no row to the items of the
    // summary either.
    EXPECT_DOUBLE_EQ(b.TotalProventosServidor, 3000);
    // This is 510.25, the figure at the right of the closing line TD. Taken from the remuneration
    // of 3000 it leaves the 2489.75 that the row carries as net pay.
    EXPECT_DOUBLE_EQ(b.TotalDescontosServidor, 330 + 80.25 + 100);
    // In both closing lines the left figure comes from the servant's row (REMUNTOT, LIQUIDO) and
    // the right one is the total of the lines above.
    EXPECT_EQ(b.TP, QStringLiteral("    REMUNERAÇÃO...:    3.000,00          3.000,00"));
    EXPECT_EQ(b.TD, QStringLiteral("    LÍQUIDO.......:    2.489,75            510,25"));
    EXPECT_EQ(b.TP.size(), 49);
    EXPECT_DOUBLE_EQ(t.TotBaseINSS, 3000);
    EXPECT_EQ(t.QtdBaseINSS, 1);
    EXPECT_EQ(t.itens.size(), 4); // salary, INSS, slot 9, IRRF

    // Markers "/1" and "/2" drop the rates; the dependant count stays.
    l.insert(QStringLiteral("OBS_1"), QStringLiteral("X/1/2"));
    // New totals again, so that this second run over the same servant does not add to the counts
    // checked above.
    TotaisFolha t2;
    const BlocoFolha sem = compoeBloco(l, referencias(), 0, t2);
    EXPECT_TRUE(sem.descontos.contains(QStringLiteral(" K8 I N S S                                330,00")));
    EXPECT_TRUE(sem.descontos.contains(QStringLiteral(" K9 I R R F                          2      80,25")));

    // Nothing paid, no situation: the no-processing line and its count.
    TotaisFolha t3;
    const BlocoFolha vazio = compoeBloco({{QStringLiteral("SISTEMA"), QStringLiteral("1")}}, referencias(), 0, t3);
    // value(0) gives an empty string for an empty list, where an index would abort the whole test
    // program. The text is padded with blanks so that it fills the same width as the holiday
    // banner.
    EXPECT_EQ(vazio.proventos.value(0), QStringLiteral(" *** SEM PROCESSAMENTO ***     "));
    EXPECT_EQ(t3.QtdSemProcessamento, 1);
    // A servant on holiday: the banner first, the salary below it.
    TotaisFolha t4;
    const BlocoFolha ferias = compoeBloco({{QStringLiteral("SISTEMA"), QStringLiteral("1")}, {QStringLiteral("OBS_1"), QStringLiteral("FERIAS")},
                                           {QStringLiteral("SALARIO"), 900}, {QStringLiteral("DIAS"), 30}},
                                          referencias(), 0, t4);
    // The next check indexes the list, so its size is asserted first. Two lines are expected
    // because the holiday does not replace the salary: both are printed.
    ASSERT_EQ(ferias.proventos.size(), 2);
    EXPECT_EQ(ferias.proventos[0], QLatin1Char(' ') + QStringLiteral("*** FÉRIAS ***").leftJustified(30));
    EXPECT_EQ(t4.contagem.value(QStringLiteral("FERIAS")), 1);
}

TEST(FolhaBloco, BlocksKeepOneItemRowPerCodeAndTheSummaryCountsEveryItem)
{
    // A servant with a salary, an INSS and a loan in slot 9, so the same codes come up for each
    // servant and can be gathered in one row per code.
    auto servidor = [](double salario, double inss, double consignado) {
        return QVariantMap{{QStringLiteral("SISTEMA"), QStringLiteral("1")}, {QStringLiteral("SALARIO"), salario},
                           {QStringLiteral("REMUNTOT"), salario},       {QStringLiteral("INSS"), inss},
                           {QStringLiteral("COD9"), QStringLiteral("50")}, {QStringLiteral("VALOR9"), consignado}};
    };
    // Most of these amounts have no exact binary form, so adding them in another order could give
    // another last digit. The loans add up to 1,00 (0.1 + 0.2 + 0.7), which has to come out the
    // same whether gathered on the way or added at the end.
    const QList<QVariantMap> servidores{servidor(1000.1, 110.05, 0.1), servidor(2000.2, 220.15, 0.2),
                                        servidor(1000.1, 110.05, 0.7)};
    // juntos goes through all three servants and merges their items. umAUm receives copies of the
    // items alone, and its bases and counts stay at zero, so the comparison below keeps to the
    // item lines and their totals.
    TotaisFolha juntos, umAUm;
    for (const QVariantMap &l : servidores) {
        compoeBloco(l, referencias(), 0, juntos);
        TotaisFolha s;
        compoeBloco(l, referencias(), 0, s);
        umAUm.itens << s.itens; // every item a row of its own
    }
    ASSERT_FALSE(juntos.itens.isEmpty());
    // These checks come before the summaries because compoeResumo empties the totals it is given.
    // Afterwards there would be no rows left to count.
    EXPECT_LT(juntos.itens.size(), umAUm.itens.size());
    for (const ItemFolha &i : juntos.itens)
        EXPECT_EQ(i.quantidade, 3) << i.COD_EVENTO.toStdString();
    const ResumoFolha a = compoeResumo(juntos, referencias(), 0), b = compoeResumo(umAUm, referencias(), 0);
    EXPECT_EQ(a.proventos, b.proventos);
    EXPECT_EQ(a.descontos, b.descontos);
    // Compared without a tolerance: the merged rows and the separate ones must reach the very same
    // number.
    EXPECT_EQ(a.totalProventos, b.totalProventos);
    EXPECT_EQ(a.totalDescontos, b.totalDescontos);
    EXPECT_TRUE(a.descontos.contains(QStringLiteral(" 50 CONSIGNADO                    3           1,00")))
        << a.descontos.join('|').toStdString();
}

TEST(FolhaBloco, SummaryCountsItemsAndTheEmployerShares)
{
    ReferenciasFolha r = referencias();
    TotaisFolha t;
    // Three entries with one code, to be gathered into a single summary line with the count 3 and
    // the value 60,00.
    for (double v : {10.0, 20.0, 30.0})
        t.itens << ItemFolha{QStringLiteral("101"), QStringLiteral("GRATIFICAÇÃO"), v};
    // The first digit of an item's code tells its group: 0 is the salary, printed without a code,
    // 1 an earning and 2 a deduction. Code 101 therefore prints as 01, and 201 and 205 go to the
    // deductions.
    t.itens << ItemFolha{QStringLiteral("001"), QStringLiteral("SALÁRIO BASE"), 1000};
    t.itens << ItemFolha{QStringLiteral("201"), QStringLiteral("I N S S"), 110};
    t.itens << ItemFolha{QStringLiteral("205"), QStringLiteral("IPM"), 50};
    t.TotBaseINSS = 1000;
    t.TotBasePrev = 1000;
    t.TotPrev = 50;
    t.QtdServidores = 3;
    t.QtdAdmitidos = 2;
    // The employer's rates are texts, as one of them can be the special value "99,99". The INSS
    // share is 20 per cent of the base of 1000, which gives 200.
    r.PercPatronalINSS = QStringLiteral("20");
    r.PercPatronalPrev = QStringLiteral("99,99");
    const ResumoFolha s = compoeResumo(t, r, 0);
    EXPECT_TRUE(s.proventos.contains(QStringLiteral(" 01 GRATIFICAÇÃO                  3          60,00")))
        << s.proventos.join('\n').toStdString();
    EXPECT_TRUE(s.proventos.contains(QStringLiteral("    SALÁRIO BASE                  1       1.000,00")));
    // Both columns have the same number of lines, so that what follows them starts at the same
    // height on either side.
    EXPECT_EQ(s.proventos.size(), s.descontos.size());
    // The earnings are 60 + 1000 and the deductions 110 + 50. The two deductions are also what the
    // INSS guide and the municipal guide start from.
    EXPECT_DOUBLE_EQ(s.totalProventos, 1060);
    EXPECT_DOUBLE_EQ(s.totalDescontos, 160);
    EXPECT_DOUBLE_EQ(s.TotGuiaINSS, 110);
    EXPECT_DOUBLE_EQ(s.TotGuiaPrev, 50);
    EXPECT_DOUBLE_EQ(s.patronalINSS, 200);
    // "99,99": the employer pays what the servants paid, no percentage printed.
    EXPECT_DOUBLE_EQ(s.patronalPrev, 50);
    EXPECT_TRUE(s.valores.contains(QStringLiteral("PATRONAL PREVIDÊNCIA: 50,00")));
    // The number in front is QtdAdmitidos written with three digits, so 2 becomes 002.
    EXPECT_TRUE(s.situacoes.startsWith(QStringLiteral("002=A D M I T I D O S")));
    // The totals return to zero for the next group.
    EXPECT_TRUE(t.itens.isEmpty());
    // The caller relies on this reset: one TotaisFolha serves group after group, and a count left
    // over would be added to the next department's.
    EXPECT_EQ(t.QtdServidores, 0);
    EXPECT_DOUBLE_EQ(t.TotBaseINSS, 0);
    // Municipal guide with "99,99": what the servants paid, twice.
    EXPECT_DOUBLE_EQ(s.valorGuiaPrev, 100);

    // GPS guide: base 1.000,00, 20 % employer's share, 110,00 withheld, 30,00 family allowance, no maternity.
    t.itens << ItemFolha{QStringLiteral("201"), QStringLiteral("I N S S"), 110};
    // The totals were emptied by the summary above, so the base has to be filled in again along
    // with the item 201 that carries the INSS withheld.
    t.TotBaseINSS = 1000;
    t.TotSalFamINSS = 30;
    const ResumoFolha guia = compoeResumo(t, r, 0);
    // 20 per cent of 1000 is 200; with the 110 withheld that makes 310, and the family allowance
    // of 30 already paid out brings it down to 280.
    EXPECT_DOUBLE_EQ(guia.valorGuiaINSS, 280);
    EXPECT_TRUE(guia.valores.contains(QStringLiteral("GUIA INSS (GPS): 280,00")));
    // The net less maternity pay and family allowance, the net less family allowance, the FGTS counts and
    // both dependant counts are printed with the other labels.
    t.TotLiquido = 5000;
    t.QtdLiquido = 10;
    t.TotGestanteINSS = 800;
    t.QtdGestanteINSS = 1;
    t.TotSalFam = 120.5;
    t.QtdSalFam = 3;
    t.TotFGTS = 160;
    t.QtdFGTS = 2;
    t.TotBaseFGTS = 2000;
    t.QtdDependentesINSS = 4;
    t.QtdDependentesPrev = 5;
    // The money and the counts in brackets are worked out alike. 5000 - 800 - 120.5 gives 4.079,50
    // for 10 - 1 - 3 = 6 servants; 5000 - 120.5 gives 4.879,50 for 10 - 3 = 7. The second FGTS
    // line is 8.5 per cent of the base of 2000, which is 170, with the FGTS count.
    const QStringList valores = compoeResumo(t, r, 0).valores;
    for (const char *esperado : {"LÍQUIDO MENOS LIC. GESTANTE E SAL. FAMÍLIA: 4.079,50 (6)",
                                 "LÍQUIDO MENOS SAL. FAMÍLIA: 4.879,50 (7)", "FGTS: 160,00 (2)", "FGTS 8,5%: 170,00 (2)",
                                 "DEPENDENTES SAL. FAMÍLIA INSS: 4", "DEPENDENTES SAL. FAMÍLIA PREVIDÊNCIA: 5"})
        EXPECT_TRUE(valores.contains(QString::fromUtf8(esperado))) << esperado << "\n" << valores.join('\n').toStdString();
    // A percentage that is not a number counts as 0.
    r.PercPatronalINSS = QStringLiteral("vinte");
    // The base is set again because the last summary cleared it. With a base of zero the share
    // would be 0 for a valid percentage too, and the check would prove nothing.
    t.TotBaseINSS = 1000;
    EXPECT_DOUBLE_EQ(compoeResumo(t, r, 0).patronalINSS, 0);
}

TEST(FolhaBloco, SignatureBlockOfTheGroupAndOfTheServant)
{
    ReferenciasFolha r = referencias();
    // The entity's own pairs are the fallback: PREFEITO signs on the left, in tp, and TESOUREIRO
    // on the right, in td.
    r.entidade = {{QStringLiteral("PREFEITO"), QStringLiteral("PREFEITO MUNICIPAL")},
                  {QStringLiteral("TESOUREIRO"), QStringLiteral("TESOURARIA")}};
    // The key is three digits of the secretaria and three of the department, and 000 stands for
    // the secretaria itself. The four texts are the left pair and then the right pair, name line
    // and title line.
    r.assinantes.insert(QStringLiteral("001000"), {QStringLiteral("SECRETARIO"), QStringLiteral("SEC. ADMINISTRACAO"), {}, {}});
    // The right pair has its first line but an empty second one. Such a half pair does not
    // displace the signer already chosen, so the entity's pair has to survive it.
    r.assinantes.insert(QStringLiteral("001002"), {QStringLiteral("CHEFE"), QStringLiteral("CHEFE DO SETOR"),
                                                   QStringLiteral("SO A PRIMEIRA"), QString()});
    QStringList tp, td;
    // The department overrides its secretaria on the left; its right pair has no second line: the entity's stays.
    EXPECT_EQ(verificaAssinatura(0, QStringLiteral("001002"), r, tp, td), 11);
    EXPECT_TRUE(tp.contains(linhaAssinatura(QStringLiteral("CHEFE DO SETOR"))));
    EXPECT_FALSE(tp.contains(linhaAssinatura(QStringLiteral("SEC. ADMINISTRACAO"))));
    EXPECT_TRUE(td.contains(linhaAssinatura(QStringLiteral("TESOURARIA"))));
    EXPECT_TRUE(td.contains(linhaAssinatura(QStringLiteral("Pague-se em ____/____/________"))));
    // Another department of the same secretaria: the secretaria's signers.
    tp.clear();
    // Both lists start empty for each call, so that a line left by the call before cannot satisfy
    // the checks or hide a signer that was not found.
    td.clear();
    verificaAssinatura(0, QStringLiteral("001003"), r, tp, td);
    EXPECT_TRUE(tp.contains(linhaAssinatura(QStringLiteral("SEC. ADMINISTRACAO"))));
    // A 40-character extra signer: no leading blanks after the five-blank margin.
    r.NomeAssinatura = QString(40, QLatin1Char('N'));
    tp.clear();
    td.clear();
    // The extra signer raises the returned number from 11 to 14. The secretaria 002 has no entry
    // among the signers, so the rest of the block comes from the entity.
    EXPECT_EQ(verificaAssinatura(0, QStringLiteral("002000"), r, tp, td), 14);
    EXPECT_TRUE(td.contains(QStringLiteral("     ") + QString(40, QLatin1Char('N'))));
    // The general sheet: the entity's footers.
    tp.clear();
    td.clear();
    // With 1 as the first argument the department code has no effect: 001002 has a signer of its
    // own, yet the entity's is printed.
    verificaAssinatura(1, QStringLiteral("001002"), r, tp, td);
    EXPECT_TRUE(tp.contains(linhaAssinatura(QStringLiteral("PREFEITO MUNICIPAL"))));

    // The lists already hold a line, as a servant's block would. With the option off the result is
    // 0; with it on it is 2, and the signature line ends the earnings side with the length of 45
    // that the margin of five and a forty-character name make.
    QStringList p{QStringLiteral("x")}, d{QStringLiteral("y")};
    EXPECT_EQ(assinaturaServidor(r, p, d), 0);
    r.AssinaturaServidor = true;
    EXPECT_EQ(assinaturaServidor(r, p, d), 2);
    EXPECT_EQ(p.last().size(), 45);
}

TEST(FolhaPagamentoNaDemo, BySchoolOneGroupPerFirstSchoolCode)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
    // With this order the groups are formed by the first three characters of CODESC and not by
    // department.
    c.selection.opcoes.RG_OrdemImp = 1;
    QList<QStringList> resumos, detalhes;
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        resumos = r.capturedTextsOf(QStringLiteral("QRfooterBand"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
    });
    findKind(QString::fromLatin1(kPayrollSheetKind))->run(c);
    setPreviewHandler({});
    QSet<QString> escolas;
    // MATRICULA is read along with CODESC although the groups do not need it: it keeps the line of
    // a servant without a school from being empty and dropped, so linhas.size() is the full head
    // count.
    const QStringList linhas = lidoPorDbfread(demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade +
                                                  QStringLiteral("01.JAN"),
                                              {QStringLiteral("MATRICULA"), QStringLiteral("CODESC")});
    for (const QString &l : linhas)
        escolas.insert(l.section(u'|', 1).left(3)); // servants without a school make a group of their own
    // A summary that runs past the page's foot goes on at the top of the next one: count their titles.
    int titulos = 0;
    for (const QStringList &r : resumos)
        titulos += r.count(QStringLiteral("R E S U M O  D A  F O L H A  D E  P A G A M E N T O"));
    EXPECT_EQ(titulos, escolas.size());
    // Grouping by school moves servants about but loses none and repeats none: one block for each
    // servant in the file.
    EXPECT_EQ(detalhes.size(), linhas.size());
}

TEST(FolhaPagamentoNaDemo, TheQuerysOrderIsTheSelectionsRowsSortedByGroupKeepingEqualOnesInPlace)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    reportstest::igualaServidoresDoGrupo(demo);
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    // The first number is the type of sheet, the second the order, 0 by department and 1 by
    // school. Both orders are tried, along with the general sheet (type 1) and the summaries by
    // group (type 3).
    struct Caso {
        int tipo, ordem;
    } const casos[] = {{0, 0}, {0, 1}, {1, 0}, {3, 1}};
    for (const Caso &caso : casos) {
        // Lays the sheet out and returns its texts by band. With guardadas false the sheet reads
        // its rows in the order of its own query; with true it is handed rows sorted here. Equal
        // results show that the query sorts as a stable sort would.
        auto textos = [&](bool guardadas) {
            Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
            c.selection.opcoes.RG_TipoResumo_Folha = caso.tipo;
            c.selection.opcoes.RG_OrdemImp = caso.ordem;
            const std::unique_ptr<TRel_Folha> folha = TRel_Folha::monta(c);
            if (guardadas) { // the rows held and sorted here, stably, by the group
                LinhasSelecionadas linhas = linhasSelecionadas(c);
                // Positions are sorted and the rows stay where they are: ordem starts as 0, 1, 2
                // and so on, and the sheet is given this order next to the rows.
                std::vector<qsizetype> ordem(size_t(linhas.size()));
                std::iota(ordem.begin(), ordem.end(), 0);
                // The key is the group and nothing else. Servants of one group compare as equal,
                // and the stable sort leaves them in the order of the selection, which is the rule
                // under test.
                auto chave = [&](qsizetype i) {
                    return caso.ordem == 1 ? linhas.texto(i, QStringLiteral("CODESC")).left(3)
                                           : linhas.texto(i, QStringLiteral("LOTACAO")).trimmed();
                };
                // The general sheet is not split into groups, so its rows keep the order in which
                // the selection gave them.
                if (caso.tipo != 1)
                    std::stable_sort(ordem.begin(), ordem.end(), [&](qsizetype a, qsizetype b) { return chave(a) < chave(b); });
                // The rows are moved out here, after the sort, because chave reads them by
                // reference and would find them gone if they were handed over earlier.
                folha->adiciona(std::move(linhas), ordem);
            }
            folha->captureTexts = true;
            folha->prepare();
            QList<QStringList> t;
            for (const char *banda : {"PageHeaderBand1", "DetailBand1", "QRfooterBand"})
                t << folha->capturedTextsOf(QLatin1String(banda));
            return t;
        };
        const QList<QStringList> lidas = textos(false);
        // A lower limit on the texts, as two empty layouts would be equal as well. Types 0 and 1
        // print servant blocks and must reach 40; a summary needs far fewer.
        EXPECT_GE(lidas.size(), caso.tipo < 2 ? 40 : 2); // a block per servant; the summaries print none
        EXPECT_EQ(lidas, textos(true)) << caso.tipo << '/' << caso.ordem;
    }
}

TEST(FolhaPagamentoNaDemo, EachLayoutReadsTheSelectionAgainAndTellsWhenItChanged)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
    // The report is held by the test instead of going through the preview handler, because one and
    // the same object has to be laid out several times while the files change under it.
    const std::unique_ptr<TRel_Folha> folha = TRel_Folha::monta(c);
    folha->captureTexts = true;
    auto dispoe = [&] {
        folha->prepare();
        return std::pair{folha->capturedTextsOf(QStringLiteral("DetailBand1")),
                         folha->capturedTextsOf(QStringLiteral("QRfooterBand"))};
    };
    const auto primeira = dispoe();
    // More than two blocks, so that one servant can be taken away below and a sheet worth
    // comparing remains.
    ASSERT_GT(primeira.first.size(), 2);
    EXPECT_EQ(dispoe(), primeira); // laid out again: the same servants in the same order
    EXPECT_TRUE(folha->mensagens.isEmpty());

    // The servants change after the sheet counted them: one fewer prints one block fewer, one more is left out;
    // either way the operator is told to run it again.
    auto abre = [&](const char *numero) {
        // Opens one of the month's files by its number: 01 holds the servants and 02 their payroll
        // rows.
        return xbase::Table::open(xbase::resolvePath(
            demo.databaseFolder, QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + QStringLiteral(".JAN")));
    };
    auto pessoal = abre("01"), folhaMes = abre("02");
    // Gives the number of the first record with this registration, or 0 if there is none. Records
    // count from 1, so 0 cannot be mistaken for a real one. The stored text is trimmed because the
    // field is padded.
    auto registro = [](xbase::Table &t, const QString &matricula) {
        const int m = t.fieldIndex(QStringLiteral("MATRICULA"));
        for (int r = 1; r <= t.recordCount(); ++r)
            if (t.value(r, m).toString().trimmed() == matricula)
                return r;
        return 0;
    };
    const QString matricula = pessoal->value(1, pessoal->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed();
    const int noMes = registro(*folhaMes, matricula);
    ASSERT_GT(noMes, 0);
    // The servant is marked as deleted in both files, so that the personnel and the payroll still
    // agree and just the number of servants changes. The mark is reversible, and the same records
    // are brought back further down.
    pessoal->setDeleted(1, true);
    folhaMes->setDeleted(noMes, true);
    const auto menos = dispoe();
    EXPECT_EQ(menos.first.size(), primeira.first.size() - 1);
    EXPECT_EQ(folha->mensagens,
              QStringList{QStringLiteral("Os servidores selecionados mudaram enquanto a folha era gerada; gere-a novamente.")});

    pessoal->setDeleted(1, false);
    folhaMes->setDeleted(noMes, false);
    // Each file gets a copy of the same servant under a registration of its own, taken from record
    // 1 in the personnel file and from noMes in the payroll. Appended to both, it is a complete
    // additional servant for the selection.
    for (auto *t : {pessoal.get(), folhaMes.get()}) {
        QList<QVariant> copia = t->record(t == pessoal.get() ? 1 : noMes);
        copia[t->fieldIndex(QStringLiteral("MATRICULA"))] = QStringLiteral("999999");
        t->append(copia);
    }
    const auto mais = dispoe();
    // There is now one servant more than at the start, yet the number of blocks is that of the
    // first layout.
    EXPECT_EQ(mais.first.size(), primeira.first.size());
    // One message and not two: the warning of the layout before does not pile up with this one.
    EXPECT_EQ(folha->mensagens.size(), 1);
}

TEST(FolhaPagamentoNaDemo, TheSalaryAdvanceSheet)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder,
                                                       QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.JAN")));
        // Just the first payroll row receives an advance, 400 at 40 per cent, so the line with
        // these figures can be counted exactly. The scope closes the table before the report reads
        // it.
        const int adianta = t->fieldIndex(QStringLiteral("ADIANTA")), perc = t->fieldIndex(QStringLiteral("PERCADIANT"));
        t->setValue(1, adianta, 400.0);
        t->setValue(1, perc, 40.0);
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
    // Edition 1 selects the salary advance. It changes the title, the items printed and the bands
    // that follow the summary.
    c.selection.opcoes.EdicaoFolha = 1;
    QList<QStringList> cabecalhos, detalhes, resumos, situacoes, fechamentos;
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        resumos = r.capturedTextsOf(QStringLiteral("QRfooterBand"));
        situacoes = r.capturedTextsOf(QStringLiteral("ChildBand1"));
        fechamentos = r.capturedTextsOf(QStringLiteral("ChildBandAssinatura"));
    });
    findKind(QString::fromLatin1(kPayrollSheetKind))->run(c);
    setPreviewHandler({});
    ASSERT_FALSE(cabecalhos.isEmpty());
    EXPECT_TRUE(cabecalhos[0].contains(QStringLiteral("FOLHA DE ADIANTAMENTO DE SALÁRIO / JANEIRO-%1").arg(demo.ano)));
    // The advance prints neither the band with the group's values nor the one with the signatures;
    // both belong to the ordinary payroll sheet.
    EXPECT_TRUE(situacoes.isEmpty());
    EXPECT_TRUE(fechamentos.isEmpty());
    int adiantamentos = 0;
    // Counted over all blocks, as the order of the servants is not what is checked here. A second
    // match would mean that the advance was printed twice or given to another servant.
    for (const QStringList &d : detalhes)
        adiantamentos += d.count(QStringLiteral(" K6 ADIANTAMENTO                  40%      400,00"));
    EXPECT_EQ(adiantamentos, 1);
    bool total = false;
    for (const QStringList &r : resumos)
        total = total || r.contains(QStringLiteral("R E S U M O  D O  A D I A N T A M E N T O   D E  S A L Á R I O"));
    EXPECT_TRUE(total);
}

TEST(FolhaBloco, TheGuideOfASummary)
{
    ReferenciasFolha r = referencias();
    r.PercPatronalINSS = QStringLiteral("20");
    r.PercPatronalPrev = QStringLiteral("99,99");
    r.CodigoPagamentoGuia = QStringLiteral("2402");
    r.CGC = QStringLiteral("12345678000190");
    r.DESCRICAO = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    r.ENDERECO = QStringLiteral("RUA A, 1");
    r.BAIRRO = QStringLiteral("CENTRO");
    r.CIDADE = QStringLiteral("TESTE");
    r.UF = QStringLiteral("CE");
    r.CEP = QStringLiteral("63999000");
    r.LinhasGPM = {QStringLiteral("INSTITUTO DE PREVIDÊNCIA"), QStringLiteral("DO MUNICÍPIO"), QString()};
    // Builds the same summary anew for each guide, because compoeResumo empties the totals. r is
    // captured by reference, so changes made to it between two calls are seen.
    auto resumo = [&] {
        TotaisFolha t;
        t.itens << ItemFolha{QStringLiteral("201"), QStringLiteral("I N S S"), 110}
                << ItemFolha{QStringLiteral("205"), QStringLiteral("IPM"), 50};
        t.TotBaseINSS = 1000;
        t.TotSalFamINSS = 30;
        t.TotBasePrev = 500;
        t.TotPrev = 50;
        t.TotSalFamPrev = 10;
        t.QtdServidores = 4;
        return compoeResumo(t, r, 0);
    };
    // GPS: base 1.000,00 at 20 %, 110,00 withheld, 30,00 family allowance, no maternity pay: 280,00, due on
    // the 2nd of the next month (December 2008: 02/01/2009).
    const GuiaFolha gps = compoeGuia(resumo(), r, QStringLiteral("DEZ"), QStringLiteral("12"), QStringLiteral("2008"),
                                     QStringLiteral(" GERAL "), QStringLiteral("TODOS"));
    EXPECT_EQ(gps.QRLabelValINSS, QStringLiteral("280,00"));
    EXPECT_EQ(gps.QRLabel_PATRONAL, QStringLiteral("200,00"));
    EXPECT_EQ(gps.QRLabel_SEGURADO, QStringLiteral("110,00"));
    EXPECT_EQ(gps.QRLabel_SALFAM, QStringLiteral("30,00"));
    EXPECT_EQ(gps.QRLabel_GESTANTE, QStringLiteral("0,00"));
    EXPECT_EQ(gps.QRLabel_BCALC, QStringLiteral("1.000,00"));
    EXPECT_EQ(gps.QRLabel_PERC_BCALC, QStringLiteral("20"));
    // The due date takes the month number plus one, and month 12 has to carry over to January of
    // the next year.
    EXPECT_EQ(gps.QRLabelvENC, QStringLiteral("02/01/2009"));
    EXPECT_EQ(gps.QRLabelComp, QStringLiteral("DEZ/2008"));
    EXPECT_EQ(gps.QRLabelCodPag, QStringLiteral("2402"));
    // The fourteen digits are grouped as 2, 3, 3, 4 and 2, and the postal code below as 2, 3 and
    // 3.
    EXPECT_EQ(gps.QRLabelIdent, QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(gps.QRLabelVICULOS, QStringLiteral("Vinculos = TODOS")); // the bonds covered, not a head count
    EXPECT_EQ(gps.QRMemoDesc,
              (QStringList{QStringLiteral("1 - NOME OU RAZÃO SOCIAL / NOME / FONE / ENDEREÇO"),
                           QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"), QStringLiteral("RUA A, 1"),
                           QStringLiteral("CENTRO"), QStringLiteral("TESTE-CE"), QStringLiteral("CEP:63.999-000"),
                           QStringLiteral(" GERAL ")}));
    // LinhasGPM is filled in, but a GPS does not take its heading from there; the same lines do
    // appear once the guide is a GPM.
    EXPECT_EQ(gps.titulos[0], QString());

    // GPM with "99,99": the employer's share is what the servants paid (50,00), no percentage; the servants'
    // 50,00, less 10,00 of family allowance: 90,00.
    r.TipoGuia = QStringLiteral("GPM");
    const GuiaFolha gpm = compoeGuia(resumo(), r, QStringLiteral("MAR"), QStringLiteral("03"), QStringLiteral("2008"),
                                     QStringLiteral(" GERAL "), QStringLiteral("2-ESTATUTÁRIO"));
    EXPECT_EQ(gpm.QRLabel_PATRONAL, QStringLiteral("50,00"));
    EXPECT_EQ(gpm.QRLabel_SEGURADO, QStringLiteral("50,00"));
    EXPECT_EQ(gpm.QRLabel_PERC_BCALC, QString());
    EXPECT_EQ(gpm.QRLabel_BCALC, QStringLiteral("500,00"));
    EXPECT_EQ(gpm.QRLabelValINSS, QStringLiteral("90,00"));
    EXPECT_EQ(gpm.QRLabelvENC, QStringLiteral("02/04/2008"));
    EXPECT_EQ(gpm.titulos[0], QStringLiteral("INSTITUTO DE PREVIDÊNCIA"));
    EXPECT_EQ(gpm.QRLabelVICULOS, QStringLiteral("Vinculos = 2-ESTATUTÁRIO"));
}

TEST(FolhaPagamentoNaDemo, SummaryAndGuideKindsPrintNoBlocks)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    QSet<QString> lotacoes;
    for (const QString &l : lidoPorDbfread(demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade +
                                               QStringLiteral("01.JAN"),
                                           {QStringLiteral("LOTACAO")}))
        lotacoes.insert(l);
    // A null title marks the guide, type 4, whose page is checked in a different way. Type 2 makes
    // one summary for the whole selection and type 3 one for each department.
    struct Caso {
        int tipo;
        const char *titulo;
        int resumos; // -1: one per department
    } casos[] = {{2, "RESUMO DA FOLHA DE PAGAMENTO / JANEIRO-", 1}, {3, "RESUMO DA FOLHA DE PAGAMENTO / JANEIRO-", -1},
                 {4, nullptr, 1}};
    for (const Caso &k : casos) {
        Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
        c.selection.opcoes.RG_TipoResumo_Folha = k.tipo;
        // The payment code comes from the configuration and is expected on the guide, once in each
        // copy.
        c.config.MaskEditCOD_GPS_Folha = QStringLiteral("2402");
        QList<QStringList> cabecalhos, detalhes, resumos, guias, extras;
        setPreviewHandler([&](report::Report &r) {
            // A band another report chains to the summary follows every summary.
            r.addChildBand(r.band(QStringLiteral("QRfooterBand")), 10, QStringLiteral("ChildBandExtra"))
                ->add<report::Label>(QStringLiteral("QRLabelExtra"), 0, 0, 100, 10)
                ->caption = QStringLiteral("EXTRA");
            // The band is chained before prepare because the layout works with the bands that the
            // report has at that moment.
            r.captureTexts = true;
            r.prepare();
            extras = r.capturedTextsOf(QStringLiteral("ChildBandExtra"));
            cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
            detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
            resumos = r.capturedTextsOf(QStringLiteral("QRfooterBand"));
            guias = r.capturedTextsOf(QStringLiteral("ChildBandGPS"));
        });
        findKind(QString::fromLatin1(kPayrollSheetKind))->run(c);
        // The lists live in the loop body, so the handler is dropped before they go out of scope
        // at the end of each turn.
        setPreviewHandler({});
        EXPECT_TRUE(detalhes.isEmpty()) << k.tipo;
        EXPECT_EQ(resumos.size(), k.resumos < 0 ? lotacoes.size() : k.resumos) << k.tipo;
        // As many extra bands as summaries: the chained band is printed after each of them, also
        // where a guide follows.
        EXPECT_EQ(extras.size(), resumos.size()) << k.tipo;
        ASSERT_FALSE(cabecalhos.isEmpty());
        if (k.titulo) {
            EXPECT_TRUE(cabecalhos[0].join('|').contains(QLatin1String(k.titulo))) << cabecalhos[0].join('|').toStdString();
            EXPECT_TRUE(guias.isEmpty()) << k.tipo;
        } else {
            // The guide: both copies, every bond, no item lines in the summary.
            ASSERT_EQ(guias.size(), 1);
            EXPECT_EQ(guias[0].count(QStringLiteral("Vinculos = TODOS")), 2) << guias[0].join('|').toStdString();
            EXPECT_EQ(guias[0].count(QStringLiteral("JAN/%1").arg(demo.ano)), 2);
            EXPECT_EQ(guias[0].count(QStringLiteral("2402")), 2);
            EXPECT_EQ(guias[0].count(QStringLiteral(" GERAL ")), 2);
            EXPECT_FALSE(resumos[0].join('|').contains(QStringLiteral("TOTAL DE PROVENTOS")));
        }
    }
}

TEST(FolhaBloco, IdentificationOfTheBlock)
{
    ReferenciasFolha r = referencias();
    r.horasCargo = {{QStringLiteral("003"), QStringLiteral("40")}};
    r.cargos2 = {{QStringLiteral("007"), QStringLiteral("VIGIA")}};
    // SISTEMA counts from 1 and the array from 0, so SISTEMA "1" reads vinculos[0]. A value of "0"
    // has no entry.
    std::array<QString, 9> vinculos;
    vinculos[0] = QStringLiteral("ESTATUTÁRIO");
    const QHash<QString, QString> escolas{{QStringLiteral("002"), QStringLiteral("ESCOLA SÃO JOSÉ")}};
    // CODESC is a row of codes of three characters each. Here the first place is blank and the
    // second holds 002, so the school is found by passing over empty places and not by taking the
    // first three characters.
    QVariantMap l{{QStringLiteral("SISTEMA"), QStringLiteral("1")},
                  {QStringLiteral("FUNCAO"), QStringLiteral("003")},
                  {QStringLiteral("FUNCAO2"), QStringLiteral("007")},
                  {QStringLiteral("CODESC"), QStringLiteral("   002001")},
                  {QStringLiteral("CONTABANCO"), QStringLiteral("00100012345123456789")},
                  {QStringLiteral("DTADMISSAO"), QDate(2001, 3, 5)}};
    IdentificacaoFolha id = identificacaoFolha(l, r, vinculos, escolas);
    EXPECT_EQ(id.QRLabelCARGAHOR, QStringLiteral("40")); // the position's hours when the servant has none
    EXPECT_EQ(id.QRLabelEscola, QStringLiteral("002-ESCOLA SÃO JOSÉ")); // the first school code given
    EXPECT_EQ(id.QRDBText6, QStringLiteral("ESTATUTÁRIO"));
    EXPECT_EQ(id.QRLabelCONTA_CORRENTE, QString()); // not asked for
    EXPECT_EQ(id.QRDBText7, QString());

    // With the three options on, the second position takes over the label of the school, and the
    // account and the admission date are filled in.
    r.CargoII = r.ContaCorrente = r.DataAdmissao = true;
    // The servant's own hours come before the 40 of the position, and the blanks around them are
    // trimmed.
    l.insert(QStringLiteral("HORTRAB"), QStringLiteral(" 20 "));
    id = identificacaoFolha(l, r, vinculos, escolas);
    EXPECT_EQ(id.QRLabelCARGAHOR, QStringLiteral("20"));
    EXPECT_EQ(id.QRLabelEscola, QStringLiteral("007-VIGIA"));
    // The account is taken from the end of CONTABANCO: its last nine digits are 123456789, and the
    // last of these is set off by a dash as the check digit.
    EXPECT_EQ(id.QRLabelCONTA_CORRENTE, QStringLiteral("12345678-9"));
    EXPECT_EQ(id.QRDBText7, QStringLiteral("05/03/2001"));
    // Unknown codes and bonds leave their labels empty.
    l.insert(QStringLiteral("FUNCAO2"), QStringLiteral("099"));
    l.insert(QStringLiteral("SISTEMA"), QStringLiteral("0"));
    id = identificacaoFolha(l, r, vinculos, escolas);
    // The label stays empty and does not fall back to the school, although the servant still has
    // one: with CargoII on, the label belongs to the second position.
    EXPECT_EQ(id.QRLabelEscola, QString());
    EXPECT_EQ(id.QRDBText6, QString());
}

TEST(FolhaPagamento, ExtendedEventSlotsJoinTheServantRows)
{
    QTemporaryDir dir;
    // The table has MATRICULA and then seven columns, 11 to 17, for each of five prefixes, 36
    // fields in all. The codes are text of two characters, the others numbers with two decimals.
    QList<xbase::FieldDef> campos{{QStringLiteral("MATRICULA"), xbase::FieldType::Character, 8, 0}};
    for (const char *pre : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"})
        for (int i = 11; i <= 17; ++i)
            campos << xbase::FieldDef{QLatin1String(pre) + QString::number(i),
                                      qstrcmp(pre, "COD") == 0 ? xbase::FieldType::Character : xbase::FieldType::Numeric,
                                      qstrcmp(pre, "COD") == 0 ? 2 : 12, qstrcmp(pre, "COD") == 0 ? 0 : 2};
    {
        auto t = xbase::Table::create(dir.filePath(QStringLiteral("KRDD0102.JAN")), campos);
        QVariantList linha(campos.size());
        linha[0] = QStringLiteral("0001");
        linha[1] = QStringLiteral("51");      // COD11
        // The column follows from the order of the fields: one for MATRICULA, four whole prefixes
        // of seven before VALOR, then its first column, which makes index 29. A change in the list
        // of prefixes moves it.
        linha[1 + 4 * 7] = 45.5;             // VALOR11
        t->append(linha);
    }
    sql::Connection db;
    db.open(dir.path() + QLatin1Char('/'));
    // The second servant has no record in the table. Such a row must stay as it was, without any
    // added columns, which the check with contains tells apart from a column holding an empty
    // value.
    QList<QVariantMap> servidores{{{QStringLiteral("MATRICULA"), QStringLiteral("0001")}},
                                  {{QStringLiteral("MATRICULA"), QStringLiteral("0002")}}};
    // The rows are extended in place and matched by registration, so the order of the servants and
    // that of the table need not agree.
    acrescentaEventosEstendidos(db, QStringLiteral("01"), QStringLiteral("JAN"), servidores);
    EXPECT_EQ(servidores[0].value(QStringLiteral("COD11")).toString().trimmed(), QStringLiteral("51"));
    EXPECT_DOUBLE_EQ(servidores[0].value(QStringLiteral("VALOR11")).toDouble(), 45.5);
    EXPECT_FALSE(servidores[1].contains(QStringLiteral("VALOR11")));
    // The block prints the extended slot (a pension deduction, rounded percentage rule aside).
    TotaisFolha t;
    const BlocoFolha b = compoeBloco(servidores[0], referencias(), 0, t);
    EXPECT_TRUE(b.descontos.contains(QStringLiteral(" 51 PENSÃO                         0        45,50")))
        << b.descontos.join('|').toStdString();
    // A month without the extended slots: nothing changes.
    QList<QVariantMap> outros{{{QStringLiteral("MATRICULA"), QStringLiteral("0001")}}};
    acrescentaEventosEstendidos(db, QStringLiteral("01"), QStringLiteral("FEV"), outros);
    // No file exists for FEV. The call has to get by without it and leave the row with its single
    // column.
    EXPECT_EQ(outros[0].size(), 1);
}

TEST(FolhaPagamentoNaDemo, TheSituationLineOfASummaryIsNotPrintedOverItsTotals)
{
    // Servants admitted in the sheet's month: each summary names them ("001=A D M I T I D O") on a line of
    // its own, above the totals of the group, not over "BASE DE CÁLCULO INSS".
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        // The change is written through a connection of its own, which closes at the end of the
        // scope, before the report opens the files.
        sql::Connection w(demo.databaseFolder);
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade +
               QStringLiteral("01.JAN\" SET DTADMISSAO = '2007-01-15' WHERE MATRICULA LIKE '0%'"));
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    Context c = contextoDeJaneiro(conexao, demo, kPayrollSheetKind);
    int situacoes = 0;
    QStringList sobrepostos;
    setPreviewHandler([&](report::Report &r) {
        const report::Document doc = r.prepare();
        // Works on the laid out pages and not on captured texts, because an overlap shows in
        // positions. Texts are compared within their own page, as coordinates start again on each
        // one.
        for (const report::Page &p : doc.pages) {
            // The drawn extent of each text of the page.
            QList<std::pair<QRectF, QString>> textos;
            for (const report::PageItem &i : p.items) {
                const QString t = p.text(i).toString();
                // Lines, boxes and blank texts cover nothing that has to be read, and a wrapped
                // text does not fill its box as one line, so its width could not be measured this
                // way.
                if (i.kind != report::PageItem::Text || t.trimmed().isEmpty() || i.wordWrap)
                    continue;
                // Memo lines are laid out in blanks: the text starts after its leading blanks.
                const qsizetype inicio =
                    t.size() - QString(t).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
                const double largura = report::textWidth(doc.fonts[i.font], t.trimmed());
                // The blanks in front are measured in the item's own font and added to the left
                // edge. Without this a line indented with blanks would seem to cover a text
                // printed in the gap before it.
                double x = i.rect.left() + report::textWidth(doc.fonts[i.font], t.left(inicio));
                // A text aligned to the right ends at the right edge of its box, so its start is
                // found by going back by its width.
                if (i.alignment & Qt::AlignRight)
                    x = i.rect.right() - largura;
                // The extent is cut to the box, so a text wider than its box counts as far as the
                // box reaches.
                textos.append(
                    {QRectF(x, i.rect.top(), largura, i.rect.height()).intersected(i.rect), t.trimmed()});
                // The comparison adds 1 or 0. The number in front of "=" is left out of the
                // search, as it differs from one department to the next.
                situacoes += t.contains(QStringLiteral("=A D M I T I D O"));
            }
            // b starts after a, so each pair is looked at once and a text is not compared with
            // itself. Half a unit is taken off each side, which lets neighbours touch without
            // being reported.
            for (qsizetype a = 0; a < textos.size(); ++a)
                for (qsizetype b = a + 1; b < textos.size(); ++b)
                    if (textos[a]
                            .first.adjusted(0.5, 0.5, -0.5, -0.5)
                            .intersects(textos[b].first.adjusted(0.5, 0.5, -0.5, -0.5)))
                        sobrepostos << textos[a].second + QStringLiteral(" sobre ") + textos[b].second;
        }
    });
    findKind(QString::fromLatin1(kPayrollSheetKind))->run(c);
    setPreviewHandler({});
    // The situation line must have been printed in more than one place; otherwise finding no
    // overlap would say nothing about it.
    EXPECT_GT(situacoes, 1);
    EXPECT_TRUE(sobrepostos.isEmpty()) << sobrepostos.join(u'\n').toStdString();
}

TEST(FolhaPagamentoNaDemo, LongNamesAndTheColumnTitlesFitTheirPlaces)
{
    // The sheet's "name - position" line ran into the department code, the quittance list's name into the
    // bank account, and the sheet's column titles lost their "VALOR" at the end of their box, out of line
    // with the item columns under them. Every one-line text fits its box; the titles stand over their columns.
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        // All servants get the same long name, so the narrowest place it is printed in is put to
        // the test whichever servant comes there.
        sql::Connection w(demo.databaseFolder);
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade +
               QStringLiteral("01.JAN\" SET NOME = 'MARIA DO SOCORRO ALBUQUERQUE CAVALCANTI'"));
        // A deduction on every block (the demo's month is not calculated).
        w.exec(QStringLiteral("UPDATE \"KRDD") + demo.entidade + QStringLiteral("02.JAN\" SET INSS = 50"));
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    // What the comparison of columns needs from a printed line: its text, the index of its font in
    // the document and its left edge.
    struct Texto {
        QString texto;
        quint16 fonte;
        double x;
    };
    // Both reports are checked for texts that are too wide; the part about the column titles
    // applies to the payroll sheet alone.
    for (const char *tipo : {kPayrollSheetKind, kListaQuitacaoKind}) {
        Context c = contextoDeJaneiro(conexao, demo, tipo);
        int vistos = 0;
        QStringList cortados;
        QList<Texto> titulos, itens;
        setPreviewHandler([&](report::Report &r) {
            const report::Document doc = r.prepare();
            for (const report::Page &pagina : doc.pages)
                for (const report::PageItem &i : pagina.items) {
                    const QString t = pagina.text(i).toString();
                    if (i.kind != report::PageItem::Text || i.wordWrap || t.contains(u'\n'))
                        continue;
                    ++vistos;
                    // Measured without the blanks around the text, with half a unit allowed for
                    // rounding. The texts that do not fit are collected, so one run shows them
                    // all.
                    if (report::textWidth(doc.fonts[i.font], t.trimmed()) > i.rect.width() + 0.5)
                        cortados << t;
                    if (t.startsWith(QStringLiteral("COD PROVENTOS")) || t.startsWith(QStringLiteral("COD DESCONTOS")))
                        titulos << Texto{t, i.font, i.rect.left()};
                    // K1 is the salary line on the earnings side and K8 the INSS line on the
                    // deductions side. The INSS written above ensures that the second column has
                    // lines to compare with.
                    if (t.startsWith(QStringLiteral(" K1 ")) || t.startsWith(QStringLiteral(" K8 ")))
                        itens << Texto{t, i.font, i.rect.left()};
                }
        });
        findKind(QString::fromUtf8(tipo))->run(c);
        setPreviewHandler({});
        // Guards against a report that printed next to nothing, for which the list of cut texts
        // would be empty too.
        EXPECT_GT(vistos, 80) << tipo;
        // The same label is cut on page after page; one mention is enough in the failure message.
        cortados.removeDuplicates();
        EXPECT_TRUE(cortados.isEmpty()) << tipo << ": " << cortados.join(u'|').toStdString();
        if (QLatin1String(tipo) != QLatin1String(kPayrollSheetKind))
            continue;
        // Two titles a page (earnings, deductions), each in the item lines' font, at their left edge, and as
        // long as a line, so that "QTDE." and "VALOR" end where the quantities and the values end.
        ASSERT_FALSE(titulos.isEmpty());
        ASSERT_FALSE(itens.isEmpty());
        for (const Texto &t : std::as_const(titulos)) {
            EXPECT_TRUE(t.texto.endsWith(QStringLiteral("VALOR"))) << t.texto.toStdString();
            int mesmaColuna = 0;
            for (const Texto &l : std::as_const(itens))
                if (std::abs(l.x - t.x) < 0.5) {
                    ++mesmaColuna;
                    EXPECT_EQ(l.fonte, t.fonte) << l.texto.toStdString();
                    EXPECT_EQ(l.texto.size(), t.texto.size()) << l.texto.toStdString() << " / " << t.texto.toStdString();
                }
            // A title with no line at its left edge would pass the loop without a single
            // comparison, so at least one is required.
            EXPECT_GT(mesmaColuna, 0) << t.texto.toStdString();
        }
    }
}
