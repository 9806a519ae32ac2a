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
    const QString pasta = demo.databaseFolder + QStringLiteral("/KRDD") + demo.entidade;
    {
        // The demo month waits for its recalculation: give each payroll row a remuneration, an INSS and a
        // net pay.
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder,
                                                       QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.JAN")));
        const int sal = t->fieldIndex(QStringLiteral("SALARIO")), rem = t->fieldIndex(QStringLiteral("REMUNTOT")),
                  liq = t->fieldIndex(QStringLiteral("LIQUIDO")), inss = t->fieldIndex(QStringLiteral("INSS"));
        ASSERT_GE(rem, 0);
        for (int r = 1; r <= t->recordCount(); ++r) {
            const double bruto = t->value(r, sal).toDouble() + 12.34 * r;
            const double desconto = std::round(bruto * 8.0) / 100.0;
            t->setValue(r, rem, bruto);
            t->setValue(r, inss, desconto);
            t->setValue(r, liq, bruto - desconto);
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

    QList<QStringList> cabecalhos, detalhes, resumos, valores;
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        cabecalhos = r.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
        detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        resumos = r.capturedTextsOf(QStringLiteral("QRfooterBand"));
        valores = r.capturedTextsOf(QStringLiteral("ChildBand1"));
    });
    k->run(c);
    setPreviewHandler({});

    // Independent reading: the month's servants, their payroll rows and the event catalogue.
    QSet<QString> doMes, lotacoes;
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("01.JAN"), {QStringLiteral("MATRICULA"), QStringLiteral("LOTACAO")})) {
        doMes.insert(l.section(u'|', 0, 0));
        lotacoes.insert(l.section(u'|', 1, 1));
    }
    QHash<QString, QString> natureza;
    for (const QString &l : lidoPorDbfread(demo.databaseFolder + QStringLiteral("/KRDD9910.DBF"),
                                           {QStringLiteral("CODIGO"), QStringLiteral("NATUREZA")}))
        natureza.insert(l.section(u'|', 0, 0), l.section(u'|', 1, 1));
    QStringList colunas{QStringLiteral("MATRICULA"), QStringLiteral("REMUNTOT"), QStringLiteral("LIQUIDO"),
                        QStringLiteral("SALARIO"), QStringLiteral("INSS")};
    for (int i = 1; i <= 9; ++i)
        colunas << QStringLiteral("COD%1").arg(i) << QStringLiteral("VALOR%1").arg(i);
    double remuneracao = 0, liquido = 0, proventos = 0, descontos = 0;
    int servidores = 0;
    for (const QString &l : lidoPorDbfread(pasta + QStringLiteral("02.JAN"), colunas)) {
        const QStringList v = l.split(u'|');
        if (!doMes.contains(v[0]))
            continue;
        ++servidores;
        remuneracao += v[1].toDouble();
        liquido += v[2].toDouble();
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
    ASSERT_GT(servidores, 0);
    ASSERT_GT(remuneracao, 0);
    EXPECT_EQ(detalhes.size(), servidores);
    // One summary per department; their totals add up to the payroll file's.
    ASSERT_EQ(resumos.size(), lotacoes.size());
    ASSERT_EQ(valores.size(), lotacoes.size());
    auto valorDe = [](const QString &texto) {
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed());
    };
    double somaProventos = 0, somaDescontos = 0, somaRemuneracao = 0, somaLiquido = 0;
    int somaServidores = 0;
    for (const QStringList &r : resumos)
        for (const QString &linha : r) {
            if (linha.startsWith(QStringLiteral("    TOTAL DE PROVENTOS > > >")))
                somaProventos += valorDe(linha.mid(38));
            if (linha.startsWith(QStringLiteral("    TOTAL DE DESCONTOS > > >")))
                somaDescontos += valorDe(linha.mid(38));
        }
    for (const QStringList &r : valores)
        for (const QString &linha : r) {
            if (linha.startsWith(QStringLiteral("REMUNERAÇÃO TOTAL: ")))
                somaRemuneracao += valorDe(linha.section(u' ', 2, 2));
            if (linha.startsWith(QStringLiteral("LÍQUIDO TOTAL: ")))
                somaLiquido += valorDe(linha.section(u' ', 2, 2));
            if (linha.startsWith(QStringLiteral("TOTAL DE SERVIDORES: ")))
                somaServidores += linha.section(u' ', -1).toInt();
        }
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
