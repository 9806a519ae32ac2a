// The remuneration items report: the printed columns of an item (court code of the entity's kind, concession
// act type, registration and school) and the laid-out pages of two servants against their golden text.
#include "files/sim/itens_remuneracao.h"

#include "files/tipos_arquivos.h"
#include "reports/apoio_relatorios.h"

#include <QFile>
#include <QTemporaryDir>

#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::files;
using krd::reports::DadosTribunal;

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Only the entity's remarks vary between cases. The school is keyed "017" without blanks while the
// servants carry "   017", so its caption appears only if the code is trimmed for the lookup.
DadosTribunal dados(const char *obsEntidade)
{
    DadosTribunal d;
    d.relatorio.obsEntidade = q(obsEntidade);
    d.relatorio.lotacoes = {{q("001000"), q("SECRETARIA DE ADMINISTRAÇÃO")}, {q("001001"), q("GABINETE")}};
    d.relatorio.escolas = {{q("017"), q("ESCOLA JOSÉ DE ALENCAR")}};
    d.obsLotacoes = {{q("001001"), q("DOT=02.01")}};
    return d;
}

QVariantMap servidor(const char *matricula, const char *nome, const char *codesc)
{
    return {{q("MATRICULA"), q(matricula)}, {q("NOME"), q(nome)},     {q("LOTACAO"), q("001001")},
            {q("SISTEMA"), q("1")},         {q("CODESC"), q(codesc)}, {q("LOOK_NOMEFUNC"), q("AGENTE")}};
}

QVariantMap item(const char *codItem, const char *tipo)
{
    return {{q("CODITEM"), q(codItem)}, {q("TIPEXPCON"), q(tipo)}, {q("NUMEXPCON"), q("12/2023")},
            {q("DATEXPCON"), QDate(2023, 5, 4)}};
}

} // namespace

TEST(ItensRemuneracao, AnItemPrintsItsCourtCodeActTypeAndServantCaptions)
{
    const QVariantMap ana = servidor("0012345", "ANA", "   017");
    // K1 without a CODTCM gives 1901. With #CAMARA# the leading digit is 2 and CODTCM 7 is padded
    // to three digits, giving 2007. Without a CODTCM, a1 follows the 1 as it is: 1a1. Type 7 has
    // no caption, so that column is empty, and #MAT=00# turns 0012345 into 01234, without its
    // first and last characters.
    const struct {
        const char *obs, *codItem, *codTcm, *tipo, *codigo, *tipoTexto, *matricula;
    } casos[] = {
        {"", "K1", "", "2", "1901", "Decreto", "0012345"},
        {"#CAMARA#", "05", "7", "4", "2007", "Contrato", "0012345"},
        {"#MAT=00#", "a1", "", "7", "1a1", "", "01234"},
    };
    for (const auto &c : casos) {
        const QHash<QString, QString> v =
            TRel_ItensRemun::linha(ana, item(c.codItem, c.tipo), {{q("CODTCM"), q(c.codTcm)}}, q("GRATIFICAÇÃO "),
                                   dados(c.obs), false);
        EXPECT_EQ(v.value(q("CALC_CODTCM")), q(c.codigo)) << c.codItem;
        EXPECT_EQ(v.value(q("TIPEXPCON_TXT")), q(c.tipoTexto)) << c.tipo;
        EXPECT_EQ(v.value(q("MATRICULA_IMP")), q(c.matricula)) << c.obs;
        EXPECT_EQ(v.value(q("ESCOLA_IMP")), q("017-ESCOLA JOSÉ DE ALENCAR"));
        // The name goes in with a trailing blank and has to come out without it.
        EXPECT_EQ(v.value(q("LOOK_NOMEEVENTO")), q("GRATIFICAÇÃO"));
        EXPECT_EQ(v.value(q("DATEXPCON")), q("04/05/2023"));
    }
}

TEST(ItensRemuneracao, TwoServantsWithTheirItemsByDepartment)
{
    reportstest::ensureApp();
    const DadosTribunal d = dados("");
    TRel_ItensRemun rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("JANEIRO / 2024"), d);
    // Ana's two items are added one after the other, so they share one heading. Bruno has no
    // school and his item no act type, which puts blank captions into the golden text too.
    rel.adiciona(TRel_ItensRemun::linha(servidor("0000011", "ANA", "   017"), item("05", "1"), {{q("CODTCM"), q("7")}},
                                        q("ANUÊNIO"), d, false));
    rel.adiciona(TRel_ItensRemun::linha(servidor("0000011", "ANA", "   017"), item("K1", "3"), {}, q("HORA EXTRA"), d,
                                        false));
    rel.adiciona(TRel_ItensRemun::linha(servidor("0000022", "BRUNO", ""), item("Z2", ""), {}, q("ADICIONAL"), d, false));
    // Both settings have to be in place before prepare(), which lays out the pages and collects
    // the texts read below.
    rel.QRSysData1->enabled = false;
    rel.captureTexts = true;
    const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/golden/itens_remuneracao.txt");
    const QString texto = reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n';
    // With the variable set, the comparison below runs against the text just written. The inner
    // scope matters: leaving it destroys g, which flushes and closes the file before it is opened
    // again for reading.
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(texto.toUtf8());
    }
    QFile g(nome);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto, QString::fromUtf8(g.readAll()));
    // One servant heading per servant, on one page of the department.
    const QList<QStringList> servidores = rel.capturedTextsOf(q("QRGroup2"));
    // The size is asserted because the two headings are indexed directly; value(1) gives an empty
    // text if a heading has fewer columns.
    ASSERT_EQ(servidores.size(), 2);
    EXPECT_EQ(servidores[0], (QStringList{q("0000011"), q("ANA"), q("AGENTE"), q("017-ESCOLA JOSÉ DE ALENCAR")}));
    EXPECT_EQ(servidores[1].value(1), q("BRUNO"));
}

TEST(ItensRemuneracao, TheKindListsTheDemoServantsItems)
{
    reportstest::ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerFileKinds();
    const krd::kinds::Kind *k = krd::kinds::findKind(QString::fromLatin1(kItensRemunKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    krd::kinds::Context c = reportstest::contextoDeJaneiro(conexao, demo, kItensRemunKind);
    QList<QStringList> itens;
    // The handler receives the report the kind would preview and keeps its detail rows, one list
    // per printed band. It refers to locals of this test, so it is emptied right after run(); left
    // in place, a later preview would write to a destroyed list.
    krd::reports::setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        itens = r.capturedTextsOf(q("DetailBand1"));
    });
    k->run(c);
    krd::reports::setPreviewHandler({});
    // Every demo item is printed with the city hall's court code: "1" and three characters.
    const sql::Result r = conexao.select(q("SELECT COUNT(*) FROM \"KRDW9933.DBF\" I"));
    ASSERT_FALSE(itens.isEmpty());
    EXPECT_LE(itens.size(), r.rows.value(0).value(0).toInt());
    for (const QStringList &i : itens) {
        EXPECT_EQ(i.value(0).size(), 4) << i.join(u'|').toStdString();
        EXPECT_TRUE(i.value(0).startsWith(u'1'));
    }
}
