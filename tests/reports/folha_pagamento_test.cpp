// The payroll sheet: title, pagination rule, the blocks and the totals, laid out headless (texts compared
// through the report layer's text capture); on the demo month checked against the payroll file as
// python3-dbfread reads it.
#include "reports/folha_pagamento.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/preview.h"
#include "reports/registro.h"

#include <QGuiApplication>
#include <QLocale>

#include <cmath>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "reports_tests";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// Rows of a table as python3-dbfread reads them: the named columns joined by '|', one row a line.
QStringList lidoPorDbfread(const QString &arquivo, const QStringList &colunas)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import dbfread,sys\n"
                                       "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                       "  print('|'.join(str(r[c] if r[c] is not None else '').strip() for c in sys.argv[2:]))\n"),
                        arquivo} +
                colunas);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString brl(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

} // namespace

TEST(FolhaPagamento, TitlesByKindAndEdition)
{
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
        p.novaPagina();
        EXPECT_EQ(p.LinhasPagina, 0);
    }
}

TEST(FolhaPagamentoNaDemo, TheKindPrintsEveryServantAndTheTotalsOfThePayrollFile)
{
    ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    {
        // The demo month waits for its recalculation: give each payroll row a remuneration and a net pay.
        auto t = xbase::Table::open(
            xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.JAN")));
        const int sal = t->fieldIndex(QStringLiteral("SALARIO")), rem = t->fieldIndex(QStringLiteral("REMUNTOT")),
                  liq = t->fieldIndex(QStringLiteral("LIQUIDO"));
        ASSERT_GE(rem, 0);
        for (int r = 1; r <= t->recordCount(); ++r) {
            const double bruto = t->value(r, sal).toDouble() + 12.34 * r;
            t->setValue(r, rem, bruto);
            t->setValue(r, liq, std::round(bruto * 89.0) / 100.0);
        }
    }
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    const ReportKind *k = findKind(QString::fromLatin1(kPayrollSheetKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    EXPECT_EQ(k->menu, QStringLiteral("Relatórios"));

    Context c;
    c.connection = &conexao;
    c.folder = demo.databaseFolder;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.TipoRelatorio = QString::fromLatin1(kPayrollSheetKind);
    c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    c.selection.periodo.Ano = c.year;

    QList<QStringList> cabecalhos, detalhes;
    QStringList resumo;
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        resumo = r.capturedTextsOf(QStringLiteral("QRfooterBand")).value(0);
    });
    k->run(c);
    setPreviewHandler({});

    const QString pasta = demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade;
    QSet<QString> doMes;
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("01.JAN"), {QStringLiteral("MATRICULA")}))
        doMes.insert(l);
    double remuneracao = 0, liquido = 0;
    int servidores = 0;
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("02.JAN"),
                                           {QStringLiteral("MATRICULA"), QStringLiteral("REMUNTOT"),
                                            QStringLiteral("LIQUIDO")})) {
        if (!doMes.contains(l.section(u'|', 0, 0)))
            continue;
        ++servidores;
        remuneracao += l.section(u'|', 1, 1).toDouble();
        liquido += l.section(u'|', 2, 2).toDouble();
    }
    ASSERT_GT(servidores, 0);
    ASSERT_GT(remuneracao, 0);
    EXPECT_EQ(detalhes.size(), servidores);
    ASSERT_EQ(resumo.size(), 4) << resumo.join('\n').toStdString();
    EXPECT_TRUE(resumo[0].startsWith(QStringLiteral("    TOTAL DE PROVENTOS > > >")));
    EXPECT_EQ(resumo[0].section(u' ', -1), brl(remuneracao)) << resumo[0].toStdString();
    EXPECT_EQ(resumo[1].section(u' ', -1), brl(remuneracao - liquido)) << resumo[1].toStdString();
    EXPECT_EQ(resumo[2].section(u' ', -1), brl(liquido)) << resumo[2].toStdString();
    EXPECT_EQ(resumo[3].section(u' ', -1), QString::number(servidores));
    ASSERT_FALSE(cabecalhos.isEmpty());
    EXPECT_TRUE(cabecalhos[0].contains(QStringLiteral("FOLHA DE PAGAMENTO / JANEIRO-%1").arg(demo.ano)))
        << cabecalhos[0].join('|').toStdString();
    EXPECT_TRUE(cabecalhos[0].contains(QStringLiteral("01")));
}
