// The annual events report: the year's rows of an event (months with a value, months of leave), the laid-out
// pages with the month columns, the department's count and the heading, and which signatures are printed.
#include "reports/anual_eventos.h"

#include "apoio_relatorios.h"

#include <QFile>
#include <QTemporaryDir>

#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include "krd_test_source_dir.h"
#include "reports/tipos_relatorios.h"
#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

using Meses = std::array<std::optional<QHash<QString, QVariantMap>>, 12>;

// Codes ending in 000 name the secretaria and the others a sector under it. A servant in 001001
// thus takes ADMINISTRAÇÃO from 001000 and GABINETE from its own code.
const QHash<QString, QString> kLotacoes = {{q("001000"), q("ADMINISTRAÇÃO")}, {q("001001"), q("GABINETE")},
                                           {q("002000"), q("EDUCAÇÃO")},      {q("002003"), q("ENSINO")}};

QVariantMap servidor(const char *matricula, const char *nome, const char *lotacao)
{
    return {{q("MATRICULA"), q(matricula)}, {q("NOME"), q(nome)}, {q("LOTACAO"), q(lotacao)}};
}

// Every month has a payroll; `valores` gives a servant's event value in some months (0-based).
Meses meses(const QHash<QString, QHash<int, double>> &valores)
{
    // An engaged optional means that the month has a payroll table, even if its records are empty.
    // A reset one means that there is no table, which gives no row.
    Meses m;
    for (int i = 0; i < 12; ++i) {
        QHash<QString, QVariantMap> folha;
        // Each servant gets a record in each month. Without a value that record is empty, so a
        // missing event is told apart from a missing payroll. The event sits in slot 4, so the
        // slots have to be searched for its code.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            folha.insert(it.key(), it->contains(i) ? QVariantMap{{q("COD4"), q("05")}, {q("VALOR4"), it->value(i)}}
                                                   : QVariantMap{});
        m[size_t(i)] = folha;
    }
    return m;
}

QList<LinhaEventoAnual> linhasDeTeste()
{
    const QList<QVariantMap> servidores = {servidor("0000011", "ANA", "001001"), servidor("0000022", "BRUNO", "001001"),
                                           servidor("0000033", "CARLA", "002003")};
    // Ana in March and June; Bruno every month but on leave in August; Carla in January.
    QHash<int, double> bruno;
    // Index 7 is August, the month of Bruno's leave, so his row there can come only from the leave
    // and not from a value.
    for (int i = 0; i < 12; ++i)
        if (i != 7)
            bruno.insert(i, 1000.5);
    const Meses m = meses({{q("0000011"), {{2, 150.0}, {5, 200.0}}}, {q("0000022"), bruno}, {q("0000033"), {{0, 80.0}}}});
    const QHash<QString, QList<AfastamentoServidor>> afastamentos = {
        {q("0000022"), {{QDate(2024, 8, 10), QDate(2024, 8, 25), q("LICENÇA MÉDICA")}}}};
    // The event's name is passed with a trailing space on purpose: the rows must hold it trimmed,
    // as the NOME_EVENTO check below expects.
    return eventosDoAno(servidores, m, 2024, q("05"), q("GRATIFICAÇÃO "), kLotacoes, afastamentos);
}

} // namespace

TEST(AnualEventos, TheYearsRowsHoldTheMonthsWithAValueOrALeave)
{
    const QList<LinhaEventoAnual> l = linhasDeTeste();
    QStringList ana, bruno;
    // Bruno's filter takes leave rows only, where NOME_EVE_BACO carries the reason of the leave.
    // His eleven value rows are covered by the row count below.
    for (const LinhaEventoAnual &r : l) {
        if (r.MATRICULA == QLatin1String("0000011"))
            ana << r.MES + q(":") + QString::number(r.VALOR);
        if (r.MATRICULA == QLatin1String("0000022") && r.AFASTAMENTO == QLatin1String("1"))
            bruno << r.MES + q(":") + r.NOME_EVE_BACO;
    }
    EXPECT_EQ(ana, (QStringList{q("03:150"), q("06:200")}));
    EXPECT_EQ(bruno, (QStringList{q("08:LICENÇA MÉDICA")}));
    // Ana has 2 rows, Bruno 11 with a value plus 1 of leave, and Carla 1, so 15 in all.
    EXPECT_EQ(l.size(), 2 + 12 + 1);
    EXPECT_EQ(l.first().CODSETOR, q("001001"));
    EXPECT_EQ(l.first().NOMESECRETARIA, q("ADMINISTRAÇÃO"));
    EXPECT_EQ(l.first().NOME_EVENTO, q("GRATIFICAÇÃO"));
    // A month without a payroll table gives no row, even on leave.
    Meses semAgosto = meses({{q("0000022"), {}}});
    // The leave begins in August, so removing that month's payroll must drop its row although the
    // servant is on leave.
    semAgosto[7].reset();
    // A null end date leaves the leave open to the end of the year. January to July have a payroll
    // but neither value nor leave, and August has no table, so only four months remain.
    EXPECT_TRUE(eventosDoAno({servidor("0000022", "BRUNO", "001001")}, semAgosto, 2024, q("05"), q("G"), kLotacoes,
                             {{q("0000022"), {{QDate(2024, 8, 10), QDate(), q("")}}}})
                    .size() == 4); // September to December: the leave has no end
}

TEST(AnualEventos, ThePagesShowEachServantsMonthsAndTheDepartmentsCount)
{
    reportstest::ensureApp();
    AssinaturasEventos a;
    a.CheckBoxAssGest_EvAnuais = true;
    a.entidade = {q("PREFEITO"), q("FULANO DE TAL"), q("SECRETÁRIA"), q("MARIA")};
    TRel_AnualEventos rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("2024"), {}, a);
    rel.adiciona(linhasDeTeste());
    // Switched off before the layout so that system data, which may differ from run to run, stays
    // out of the golden text.
    rel.QRSysData1->enabled = false;
    // Must be set before prepare(), since the band texts checked further down are collected while
    // the pages are laid out.
    rel.captureTexts = true;
    const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/anual_eventos.txt");
    const QString texto = reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n';
    // With the variable set, the golden file is rewritten first and the comparison below then
    // reads back the same text. The inner QFile closes at the end of this block, so its bytes are
    // on disk before the file is opened for reading.
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(texto.toUtf8());
    }
    QFile g(nome);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto, QString::fromUtf8(g.readAll()));

    const QList<QStringList> meses = rel.capturedTextsOf(q("QRBandMeses"));
    ASSERT_EQ(meses.size(), 3);
    // Months without a row add no text to the band, so a position in Ana's list isn't a month
    // number. Bruno has all twelve, which is why index 7 can stand for August below.
    EXPECT_EQ(meses[0], (QStringList{q("150,00"), q("200,00")})); // Ana: March and June only
    EXPECT_EQ(meses[1].value(7), q("LICENÇA MÉDICA"));
    EXPECT_EQ(meses[1].value(0), q("1.000,50"));
    const QList<QStringList> contagens = rel.capturedTextsOf(q("FooterResumo"));
    // One footer for each department: Ana and Bruno in 001001, Carla alone in 002003.
    ASSERT_EQ(contagens.size(), 2);
    EXPECT_EQ(contagens[0].last(), q("2"));
    EXPECT_EQ(contagens[1].last(), q("1"));
    const QStringList cabecalho = rel.capturedTextsOf(q("PageHeaderBand1")).value(0);
    // The six digits of the sector code are printed as two halves of three, each with its own
    // name.
    EXPECT_TRUE(cabecalho.contains(q("001 - ADMINISTRAÇÃO / 001 - GABINETE")));
    EXPECT_TRUE(cabecalho.contains(q(" 05 - GRATIFICAÇÃO ")));
}

TEST(AnualEventos, TheHeadingAndTheSignatures)
{
    reportstest::ensureApp();
    const std::array<QString, 4> entidade = {q("PREFEITO"), q("FULANO"), q("SECRETÁRIA"), q("MARIA")};
    // The left pair is empty, so only the right one may be printed, with the name before the post.
    const std::array<QString, 4> secretaria = {q(""), q(""), q("SECRETÁRIO"), q("JOÃO")};
    const struct {
        const char *caso;
        bool marcado;
        const char *edLot;
        std::optional<std::array<QString, 4>> secretaria;
        QStringList assinaturas;
    } casos[] = {
        {"no secretaria, no filter: the entity's footers", true, "", std::nullopt,
         {q("FULANO"), q("PREFEITO"), q("MARIA"), q("SECRETÁRIA")}},
        {"a filter without the secretaria's: none", true, "001001", std::nullopt, {}},
        {"the secretaria's, its empty left side hidden", true, "001001", secretaria, {q("JOÃO"), q("SECRETÁRIO")}},
        {"not asked", false, "", std::nullopt, {}},
    };
    // A new report is built for each case, so no rows or signatures carry over from the one
    // before.
    for (const auto &c : casos) {
        AssinaturasEventos a;
        a.CheckBoxAssGest_EvAnuais = c.marcado;
        a.EdLot = q(c.edLot);
        a.secretaria = c.secretaria;
        a.entidade = entidade;
        TRel_AnualEventos rel(q("01 - TESTE"), q("2024"), {q("ESCOLA: CENTRAL"), q("segunda")}, a);
        rel.adiciona(linhasDeTeste());
        rel.captureTexts = true;
        rel.prepare();
        // value(0) gives an empty list when the band was never printed, which is how the cases
        // without signatures match their empty expectation.
        EXPECT_EQ(rel.capturedTextsOf(q("ChildBandAssinatural")).value(0), c.assinaturas) << c.caso;
        // The heading shows only what follows "ESCOLA: ". Since filter() matches substrings, a
        // text that still held the label would make the lists differ.
        EXPECT_EQ(rel.capturedTextsOf(q("PageHeaderBand1")).value(0).filter(q("CENTRAL")), QStringList{q("CENTRAL")});
    }
}

TEST(AnualEventos, TheKindRunsOnTheDemo)
{
    reportstest::ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    // The kinds have to be registered before findKind can return one.
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kAnualEventosKind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    Context c = reportstest::contextoDeJaneiro(conexao, demo, kAnualEventosKind);
    // The event code is taken from the demo's own payroll, so the report has something to find
    // whatever codes the demo uses.
    const sql::Result eventos = conexao.select(
        q("SELECT COD1 FROM \"KRDD") + demo.entidade + q("02.JAN\" F WHERE COD1 <> ''"));
    ASSERT_FALSE(eventos.rows.isEmpty());
    c.selection.listagens.EditEventos_EvAnuais = eventos.rows.first().value(0).toString();
    int servidores = 0;
    // The handler receives the report that the kind would preview and lays it out here, so the
    // test needs no window. It counts one month band for each servant printed.
    setPreviewHandler([&](report::Report &r) {
        r.captureTexts = true;
        r.prepare();
        servidores = int(r.capturedTextsOf(q("QRBandMeses")).size());
    });
    k->run(c);
    // The handler refers to a local of this test, so it is cleared before that local goes out of
    // scope.
    setPreviewHandler({});
    EXPECT_GT(servidores, 0);
}
