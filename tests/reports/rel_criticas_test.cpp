// The printout of a critique log: the entity and the working month in the heading of every page, the whole
// log as plain lines in the body, over as many pages as it needs.
#include "reports/rel_criticas.h"

#include "common/errors.h"
#include "data/demo.h"
#include "platform/report/document.h"
#include "platform/sql/connection.h"

#include "apoio_criticas.h"
#include "apoio_relatorios.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RelCriticas : public ::testing::Test {
protected:
    void SetUp() override
    {
        reportstest::ensureApp();
        demo = krd::createDemoInstallation(dir.path());
        conexao.open(demo.databaseFolder);
    }
    QString grava(const QStringList &linhas, bool fimNaUltima = true)
    {
        const QString caminho = dir.filePath(QStringLiteral("CRITICAS.TXT"));
        EXPECT_TRUE(criticastest::gravaLog(caminho, linhas, fimNaUltima));
        return caminho;
    }

    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;
};

TEST_F(RelCriticas, ReadsTheLinesOfALogWhateverItsLineEnds)
{
    const QString caminho = dir.filePath(QStringLiteral("L.TXT"));
    const struct {
        QByteArray bytes;
        QStringList linhas;
    } casos[] = {
        {"", {}},
        {"\r\n", {QString()}},
        {"a\r\nb", {"a", "b"}},                  // the last line without its line end
        {"a\nb\n", {"a", "b"}},                  // LF only
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},      // an empty line inside
        {"JOS\xc9 / CPF\r\n", {QStringLiteral("JOSÉ / CPF")}},   // Windows-1252
    };
    for (const auto &c : casos) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(krd::reports::LinhasArquivoCriticas(caminho), c.linhas) << c.bytes.toHex().toStdString();
    }
    EXPECT_THROW(krd::reports::LinhasArquivoCriticas(dir.filePath(QStringLiteral("NADA.TXT"))), krd::FileError);
}

TEST_F(RelCriticas, PrintsTheEntityTheWorkingMonthAndTheWholeLog)
{
    QStringList linhas = criticastest::logDeDuasGeracoes();
    // Enough records for several pages, and one message wider than the page.
    for (int i = 0; i < 60; ++i)
        linhas << QString(77, QLatin1Char('-')) << QStringLiteral("%1 / SERVIDOR %1 / CPF: 0").arg(i, 6, 10, QLatin1Char('0'))
               << QStringLiteral("* ERRO! *  CBO não informado");
    const QString longa = QStringLiteral("= Aviso =  ") + QString(140, QLatin1Char('x')) + QStringLiteral("FIM");
    linhas << longa;
    linhas << criticastest::fechamentoBloco(60, 1, 0);

    TRel_Criticas rel(conexao, demo.entidade, QStringLiteral("MAR"), QStringLiteral("2007"), grava(linhas, false));
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    ASSERT_GE(doc.pageCount(), 3);

    const QList<QStringList> cabecalhos = rel.capturedTextsOf(QStringLiteral("PageHeaderBand1"));
    ASSERT_EQ(cabecalhos.size(), doc.pageCount());
    for (const QStringList &c : cabecalhos)
        EXPECT_EQ(c, (QStringList{QStringLiteral("01 PREFEITURA MUNICIPAL DE VILA DEMONSTRACAO"),
                                  QStringLiteral("MAR / 2007"), QStringLiteral("RELATÓRIO DE CRÍTICAS")}));

    // The body, page after page, is the log line for line; the wide message goes on in the next line.
    QStringList corpo;
    for (const QStringList &parte : rel.capturedTextsOf(QStringLiteral("DetailBand1")))
        corpo << parte;
    QStringList esperado;
    for (const QString &l : linhas)
        if (!l.isEmpty()) // an empty line places no text
            esperado << l;
    const qsizetype i = esperado.indexOf(longa);
    ASSERT_GE(i, 0);
    ASSERT_GT(corpo.size(), i + 1);
    EXPECT_LT(corpo[i].size(), longa.size());
    EXPECT_EQ(corpo[i] + corpo[i + 1], longa);
    corpo[i] += corpo.takeAt(i + 1);
    EXPECT_EQ(corpo, esperado);
    EXPECT_EQ(rel.capturedTextsOf(QStringLiteral("DetailBand1")).size(), doc.pageCount());
}

TEST_F(RelCriticas, AMissingLogStopsThePrintoutWithTheFileNamed)
{
    const QString caminho = dir.filePath(QStringLiteral("SUMIU.TXT"));
    TRel_Criticas rel(conexao, demo.entidade, QStringLiteral("JAN"), QStringLiteral("2007"), caminho);
    try {
        rel.prepare();
        FAIL() << "no error";
    } catch (const krd::FileError &e) {
        EXPECT_TRUE(e.message().contains(caminho)) << e.what();
    }
}

} // namespace
