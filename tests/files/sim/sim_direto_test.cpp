// The SIM text files of two months made by code (February, then March, as an operator delivers them): each
// March file and the run's critique log byte for byte against their golden files, every file read back by
// the reader written from the court's record tables (tests/files/sim/sim_reader.py), the line store read
// back with dbfread, the once-a-year rules across the months, and the values of the court's number forms.
#include "files/sim/sim_direto.h"
#include "files/sim/sim_mensal.h"

#include "files/armazem_linhas.h"
#include "files/bank/banco_teste.h"
#include "files/criticas.h"
#include "common/cp1252.h"
#include "platform/sql/connection.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

using namespace krd::files;
using krd::testes::linhas;

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/sim_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/golden/");

const char *const kAna = "12345678909", *const kBruno = "23456789173", *const kCarla = "34567891228",
                  *const kDavi = "45678912364";

QVariantMap servidor(const char *matricula, const char *nome, const char *cpf, const char *lotacao,
                     const char *funcao, QVariantMap outros = {})
{
    QVariantMap m{{"MATRICULA", matricula},
                  {"NOME", QString::fromUtf8(nome)},
                  {"CPF", cpf},
                  {"LOTACAO", lotacao},
                  {"FUNCAO", funcao},
                  {"SISTEMA", "1"},
                  {"NOMEPAI", "PEDRO DA SILVA"},
                  {"NOMEMAE", "MARIA DA SILVA"},
                  {"DTNASC", QDate(1980, 5, 17)},
                  {"ENDERECO", "RUA A, 10"},
                  {"BAIRRO", "CENTRO"},
                  {"CIDADE", "SOBRAL"},
                  {"UF", "CE"},
                  {"CEP", "62010000"},
                  {"FONE", "8836110000"},
                  {"SEXO", "2"},
                  {"ESTCIVIL", "1"},
                  {"GRINSTR", "7"},
                  {"IDENTIDADE", "2001234567"},
                  {"ORGAOIDENT", "SSP-CE"},
                  {"TITELEITOR", "012345670701"}};
    for (auto it = outros.cbegin(); it != outros.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

QVariantMap dadosTCM(const char *matricula, const char *ato, QVariantMap outros = {})
{
    QVariantMap m{{"MATRICULA", matricula},     {"NUMDECRETO", ato},
                  {"TIPDECRETO", "A"},          {"DTDECRETO", QDate(2005, 2, 1)},
                  {"TIPAMPARO", "B"},           {"NUMAMPARO", "LEI 100"},
                  {"DATAMPARO", QDate(2004, 12, 1)}, {"PUBAMPARO", QDate(2004, 12, 2)},
                  {"DTPOSSE", QDate(2005, 2, 10)}};
    for (auto it = outros.cbegin(); it != outros.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// An event with its court data and complete creation acts.
void evento(const QString &pasta, const char *codigo, const char *descricao, const char *natureza,
            QVariantMap tcm)
{
    QVariantMap c{{"CODIGO", codigo},        {"STATUS", "1"},
                  {"TIPAMPARO", "A"},        {"NUMAMPARO", "LEI 10"},
                  {"DATAMPARO", QDate(2001, 1, 2)}, {"PUBAMPARO", QDate(2001, 1, 3)},
                  {"NUMDECRETO", "DEC 5"},   {"DATDECRETO", QDate(2001, 2, 1)},
                  {"PUBDECRETO", QDate(2001, 2, 2)}};
    for (auto it = tcm.cbegin(); it != tcm.cend(); ++it)
        c.insert(it.key(), it.value());
    auto acrescenta = [&](const char *tabela, const QVariantMap &row) {
        auto t = xbase::Table::exists(pasta + QLatin1String(tabela))
                     ? xbase::Table::open(pasta + QLatin1String(tabela))
                     : krd::createTable(pasta, QLatin1String(tabela));
        QList<QVariant> v(t->fields().size());
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            v[t->fieldIndex(it.key())] = it.value();
        t->append(v);
    };
    acrescenta("KRDD9910.DBF", {{"CODIGO", codigo}, {"DESCRICAO", QString::fromUtf8(descricao)}, {"NATUREZA", natureza}});
    acrescenta("KRDW9910.DBF", c);
}

QVariantMap extincao(QDate quando)
{
    return {{"TIPAMPEXT", "A"},       {"NUMAMPEXT", "LEI 99"},    {"DATAMPEXT", quando},
            {"PUBAMPEXT", quando},    {"NUMDECEXT", "DEC 99"},    {"DATDECEXT", quando},
            {"PUBDECEXT", quando}};
}

QVariantMap diaria(const char *matricula, const char *mes, QVariantMap outros)
{
    QVariantMap m{{"MATRICULA", matricula},
                  {"ANODIARIAS", "2007"},
                  {"MESDIARIAS", mes},
                  {"NUMATO", "PORT 7/07"},
                  {"DTATO", QDate(2007, 3, 1)},
                  {"MOTIVO", "CURSO DE CAPACITACAO"},
                  {"DESTINO", QStringLiteral("FORTALEZA").leftJustified(44) + QStringLiteral("CE")},
                  {"DTINICIO", QDate(2007, 3, 5)},
                  {"DTFIM", QDate(2007, 3, 7)},
                  {"NUMDIARIAS", 2},
                  {"VALDIARIAS", 100.0},
                  {"VALOR", 200.0},
                  {"DATEMPENHO", QDate(2007, 3, 2)},
                  {"NUMEMPENHO", "123"},
                  {"SUBEMPENHO", "1"},
                  {"NOTAPAGAM", "NP 55"}};
    for (auto it = outros.cbegin(); it != outros.cend(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

class SimDireto : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        QDir().mkpath(pasta + QStringLiteral("SIM"));
        for (const char *ext : {"FEV", "MAR"}) {
            const QString e = QLatin1String(ext);
            const bool marco = e == QLatin1String("MAR");
            QList<QVariantMap> pessoal = {servidor("000001-1", "ANA LIMA", kAna, "010100", "002"),
                                          servidor("000002-2", "BRUNO COSTA", kBruno, "010100", "002",
                                                   {{"ESTCIVIL", marco ? "7" : "1"}})};
            if (marco)
                pessoal << servidor("000003-3", "CARLA REIS", kCarla, "010100", "001",
                                    {{"ESTCIVIL", "5"}, {"NOMEPAI", ""}})
                        << servidor("000004-4", "DAVI XAVIER", kDavi, "020100", "002")
                        << servidor("000005-5", "ELIS REIS", kCarla, "010100", "001");
            linhas(pasta, QStringLiteral("KRDD0101.") + e, pessoal);
            linhas(pasta, QStringLiteral("KRDD0102.") + e, {});
            linhas(pasta, QStringLiteral("KRDD0105.") + e,
                   {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}, {"CBO", "231205"}},
                    {{"CODIGO", "002"}, {"CARGO", "VIGIA"}, {"CBO", "517420"}}});
        }
        linhas(pasta, QStringLiteral("CBOTOTAL.DBF"), {{{"CBO", "231205"}}, {{"CBO", "517420"}}});
        linhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {{{"CODIGO", "010000"}, {"CODORGAO", "02"}, {"STATUS", "1"}},
                {{"CODIGO", "010100"}, {"CODORGAO", "05"}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "XX"}, {"STATUS", "1"}},
                {{"CODIGO", "020100"}, {"CODORGAO", "01"}, {"STATUS", "1"}}});
        linhas(pasta, QStringLiteral("KRDW9905.DBF"),
               {{{"CODIGO", "001"}, {"TCMDADOS", "AB D"}, {"STATUS", "1"}},
                {{"CODIGO", "002"}, {"TCMDADOS", "BCCE"}, {"STATUS", "1"}}});
        linhas(pasta, QStringLiteral("KRDW9915.DBF"),
               {dadosTCM("000001-1", "12/07", {{"DTREINGRES", QDate(2007, 4, 1)}}),
                dadosTCM("000002-2", "13/07"),
                dadosTCM("000003-3", "14/07",
                         {{"PARAMTCM", "C    "},
                          {"TPREINGRES", "B"},
                          {"EXREINGRES", "A"},
                          {"NUREINGRES", "R 1/07"},
                          {"DTREINGRES", QDate(2007, 3, 31)},
                          {"PUREINGRES", QDate(2007, 3, 31)},
                          {"EXAMPREING", "C"},
                          {"NUAMPREING", "LEI 200"},
                          {"DTAMPREING", QDate(2007, 1, 10)},
                          {"PUAMPREING", QDate(2007, 1, 11)}}),
                dadosTCM("000004-4", "15/07"),
                dadosTCM("000005-5", "14/07", {{"PARAMTCM", "C    "}, {"DTREINGRES", QDate(2007, 3, 15)}})});
        // Terminations: Carla's of 2006 (re-admitted now), Ana's and Bruno's of March.
        linhas(pasta, QStringLiteral("KRDW9928.DBF"),
               {{{"MATRICULA", "000003-3"}, {"ANORESC", "2006"}, {"MESRESC", "11"}, {"TIPDESLIG", "O"},
                 {"EXPDESLIG", "A"}, {"NUMDESLIG", "D 9/06"}},
                {{"MATRICULA", "000001-1"}, {"ANORESC", "2007"}, {"MESRESC", "03"}, {"TIPDESLIG", "O"},
                 {"EXPDESLIG", "B"}, {"NUMDESLIG", "D 3/07"}, {"DATDESLIG", QDate(2007, 3, 20)},
                 {"PUBDESLIG", QDate(2007, 3, 21)}, {"CPFPENSION", "98765432100"}},
                {{"MATRICULA", "000002-2"}, {"ANORESC", "2007"}, {"MESRESC", "03"}, {"TIPDESLIG", "A"},
                 {"EXPDESLIG", "A"}, {"NUMDESLIG", "D 4/07"}, {"DATDESLIG", QDate(2007, 3, 25)},
                 {"PUBDESLIG", QDate(2007, 3, 26)}}});
        // Bruno's dependant has notes but no CPF of a pensioner: a blank CPF must not find him.
        linhas(pasta, QStringLiteral("KRDD9912.DBF"),
               {{{"MATRICULA", "000001-1"}, {"NOMEDEP", "JOSE LIMA"}, {"OBS", "PENSAO CPF 98765432100"}},
                {{"MATRICULA", "000002-2"}, {"NOMEDEP", "LUCAS COSTA"}, {"OBS", "FILHO"}}});
        linhas(pasta, QStringLiteral("KRDW9927.DBF"),
               {diaria("000001-1", "02", {{"DTATO", QDate(2007, 2, 1)}}),
                diaria("000001-1", "03",
                       {{"OBS", "#.5 MEIA DIARIA"}, {"NUMDIARIAS", 2}, {"VALDIARIAS", 493.82}, {"VALOR", 1234.56}}),
                diaria("000003-3", "03",
                       {{"OBS", "#.X"}, {"NUMDIARIAS", 3}, {"DTATO", QVariant()}, {"MOTIVO", "CURSO \"A\""}}),
                diaria("000002-2", "03", {{"NUMDIARIAS", 100}}),
                diaria("000004-4", "03", {}), diaria("999999-9", "03", {})});
        evento(pasta, "K1", "SALARIO BASE", "P", {{"FLAGS", "1A"}});
        evento(pasta, "15", "GRATIFICACAO", "P", {{"CODTCM", "12"}, {"FLAGS", "1B"}});
        evento(pasta, "20", "DESCONTO DIVERSO", "D", {{"FLAGS", "  "}});
        evento(pasta, "41", "ABONO EXTINTO", "P", extincao(QDate(2007, 2, 20)));
        linhas(pasta, QStringLiteral("KRDW9935.DBF"), {});

        db.open(pasta);
        c.connection = &db;
        c.folder = pasta;
        c.entityCode = QStringLiteral("01");
        c.year = QStringLiteral("2007");
        c.selection.sim.EditCodMunicipio = QStringLiteral("123");
        c.selection.sim.EditVERSAOORCAMENTO = QStringLiteral("200700");
        c.selection.sim.Check_ERROS = true;
        c.selection.sim.Check_AVISOS = true;
        c.relogio = [] { return QDateTime(QDate(2007, 4, 2), QTime(9, 15)); };
    }

    // March's new items: one declared, one refused for the quote in its description, two extinctions.
    void itensDeMarco()
    {
        db.releaseTables();
        evento(pasta, "50", "ADICIONAL NOTURNO", "P", {{"FLAGS", "1C"}});
        evento(pasta, "60", "AJUDA", "P", {{"FLAGS", "1A"}, {"DESCTOTAL", "AJUDA \"ESPECIAL\""}});
        evento(pasta, "40", "ABONO ANTIGO", "P", extincao(QDate(2007, 3, 10)));
        QVariantMap semTipo = extincao(QDate(2007, 3, 31));
        semTipo.insert(QStringLiteral("TIPAMPEXT"), QString());
        evento(pasta, "42", "PREMIO", "P", semTipo);
    }

    QMap<QString, QString> roda(const char *mes)
    {
        ArquivoCriticas log;
        log.abreEmMemoria();
        c.criticas = &log;
        c.selection.periodo.ComboBoxMes = QLatin1String(mes);
        const QMap<QString, QString> a = geraSIM(c, {QStringLiteral("[VINC1]=AAAAA")}, pasta + QStringLiteral("SIM/"));
        criticas = log.conteudo();
        criticas.replace(QDir::toNativeSeparators(pasta + QStringLiteral("SIM/")).toUtf8(), "");
        c.criticas = nullptr;
        return a;
    }

    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }

    // The reader's fields of each line of a file (faults fail the test).
    static QList<QStringList> le(const QString &arquivo)
    {
        const krd::testes::Leitura l = krd::testes::le(kReader, {arquivo});
        EXPECT_TRUE(l.falhas.isEmpty()) << arquivo.toStdString() << ": " << l.falhas.toStdString();
        QList<QStringList> r;
        for (const QJsonValue &linha : l.resumo.value(QStringLiteral("linhas")).toArray()) {
            QStringList campos;
            for (const QJsonValue &campo : linha.toArray())
                campos << campo.toString();
            r << campos;
        }
        return r;
    }

    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    Context c;
    QByteArray criticas;
};

TEST_F(SimDireto, MarchFilesAndLogAsTheGoldenOnesAndTheCourtTablesRead)
{
    const QMap<QString, QString> fevereiro = roda("FEV");
    // February: no termination, no re-admission, so no such files.
    EXPECT_EQ(fevereiro.keys(), (QStringList{"AP951", "DA805", "ER955", "IR954"}));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/DS200702.CPF")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/RA200702.CPF")));

    itensDeMarco();
    const QMap<QString, QString> marco = roda("MAR");
    ASSERT_EQ(marco.keys(), (QStringList{"AP951", "DA805", "DS952", "ER955", "IR954", "RA953"}));
    for (auto it = marco.cbegin(); it != marco.cend(); ++it) {
        EXPECT_EQ(QFileInfo(*it).fileName(), nomeArquivoSIM(it.key(), QStringLiteral("200703")));
        krd::testes::confereGolden(kGolden + QFileInfo(*it).fileName(), conteudo(*it));
        le(*it);
    }
    krd::testes::confereGolden(kGolden + QStringLiteral("criticas_200703.txt"), criticas);
}

TEST_F(SimDireto, TheCourtFormsOfTheMarchValues)
{
    roda("FEV");
    itensDeMarco();
    const QMap<QString, QString> a = roda("MAR");
    const QList<QStringList> da = le(a.value(QStringLiteral("DA805")));
    const QList<QStringList> ap = le(a.value(QStringLiteral("AP951")));
    const QList<QStringList> ds = le(a.value(QStringLiteral("DS952")));
    const QList<QStringList> ra = le(a.value(QStringLiteral("RA953")));
    const QList<QStringList> ir = le(a.value(QStringLiteral("IR954")));
    const QList<QStringList> er = le(a.value(QStringLiteral("ER955")));
    // Only Ana's allowance passes; Carla's (no act date, a quote), Bruno's (100 allowances), Davi's (organ XX)
    // and one outside the selection do not. Only Carla is a new agent (Ana went in February, Elis repeats her
    // line, Bruno's civil status is refused, Davi's organ is XX).
    ASSERT_EQ(da.size(), 1);
    ASSERT_EQ(ap.size(), 1);
    ASSERT_EQ(ds.size(), 2);
    ASSERT_EQ(ra.size(), 1);
    ASSERT_EQ(ir.size(), 1);
    ASSERT_EQ(er.size(), 1);
    const struct {
        const QStringList &linha;
        int campo;
        const char *esperado;
    } casos[] = {
        {da[0], 6, kAna},
        {da[0], 15, "02.5"},            // 2 allowances and "#." + 5
        {da[0], 16, "0000000493.82"},
        {da[0], 17, "0000001234.56"},
        {da[0], 18, "20070302"},        // intact after the amount
        {da[0], 11, "FORTALEZA                               "},
        {da[0], 12, "CE"},
        {ap[0], 6, kCarla},
        {ap[0], 7, "C"},                // forma A of the position
        {ap[0], 8, "M"},                // relação B of the position
        {ap[0], 18, "1"},               // situação C of the servant
        {ap[0], 22, "03"},              // the position's fourth letter D
        {ap[0], 26, "3"},               // civil status 5
        {ap[0], 31, "                                        "}, // father missing: a warning only
        {ap[0], 9, "14/07     "},
        {ap[0], 34, "19800517"},
        {ds[0], 15, "98765432100"},
        {ds[0], 16, "JOSE LIMA                               "},
        {ds[0], 11, "S"},               // the fifteenth kind of termination
        {ds[1], 15, "           "},     // no CPF: no pensioner borrowed
        {ds[1], 16, "                                        "},
        {ra[0], 6, kCarla},
        {ra[0], 10, "D 9/06    "},      // the termination of an earlier year
        {ra[0], 14, "20070331"},
        {ir[0], 3, "1050"},
        {ir[0], 4, "R"},
        {ir[0], 13, "C"},
        {er[0], 3, "1040"},
        {er[0], 11, "20070310"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(caso.linha.value(caso.campo - 1), QLatin1String(caso.esperado))
            << caso.linha.value(0).toStdString() << " field " << caso.campo;
}

TEST_F(SimDireto, FebruaryItemsAndAgentsAreNotSentAgainAndTheLineStoreHoldsEveryLine)
{
    const QMap<QString, QString> fevereiro = roda("FEV");
    const QList<QStringList> ir = le(fevereiro.value(QStringLiteral("IR954")));
    QStringList codigos;
    for (const QStringList &l : ir)
        codigos << l.value(2) + l.value(3) + l.value(12);
    // K1 without a court code, 15 with CODTCM 12, 20 a deduction without class.
    EXPECT_EQ(codigos, (QStringList{"1012RB", "1020D ", "1901RA"}));
    EXPECT_EQ(le(fevereiro.value(QStringLiteral("AP951"))).value(0).value(5), QLatin1String(kAna));

    roda("MAR");
    // Ana, sent in February, leaves no line and no heading in March.
    EXPECT_FALSE(criticas.contains("ANA LIMA / CPF")) << criticas.toStdString();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/IR200703.CPF"))); // nothing new to declare

    // The line store: one row per written line of each kind and month, numbered in file order and stamped
    // by the run's clock; a month run again replaces only its own rows.
    auto armazem = [&] {
        const krd::testes::Leitura l =
            krd::testes::le(kReader, {QStringLiteral("--armazem"), pasta + QStringLiteral("KRDW9935.DBF")});
        EXPECT_TRUE(l.falhas.isEmpty()) << l.falhas.toStdString();
        QMap<QString, QStringList> m; // ID + AM -> "LI DT line"
        for (const QJsonValue &v : l.resumo.value(QStringLiteral("linhas")).toArray()) {
            const QJsonObject r = v.toObject();
            m[r.value("ID").toString() + r.value("AM").toString()]
                << r.value("LI").toString() + u' ' + r.value("DT").toString() + u' ' + r.value("LINHA").toString();
        }
        return m;
    };
    const QMap<QString, QStringList> antes = armazem();
    roda("MAR");
    EXPECT_EQ(armazem(), antes);
    QStringList chaves;
    for (const char *mes : {"200702", "200703"})
        for (const QString &id : LayoutSIM::tipos()) {
            const QString arquivo = pasta + QStringLiteral("SIM/") + nomeArquivoSIM(id, QLatin1String(mes));
            QStringList esperado;
            if (QFile::exists(arquivo)) {
                const QList<QByteArray> brutas = conteudo(arquivo).split('\n');
                for (const QByteArray &b : brutas)
                    if (!b.isEmpty())
                        esperado << QStringLiteral("%1 020420070915 ").arg(esperado.size() + 1, 6, 10, QLatin1Char('0')) +
                                        krd::fromCp1252(b.chopped(1));
                chaves << id + QLatin1String(mes);
            }
            EXPECT_EQ(antes.value(id + QLatin1String(mes)), esperado) << id.toStdString() << mes;
        }
    chaves.sort();
    EXPECT_EQ(QStringList(antes.keys()), chaves);
}
TEST_F(SimDireto, AnAgentImportedWithAZeroPaddedActNumberIsNotSentAgain)
{
    // A January line as the other route exports it: the act number "12/07" written "0000012/07".
    ArmazemLinhas janeiro(db, QStringLiteral("200701"));
    LinhaSIM l(LayoutSIM::de(QStringLiteral("AP951")));
    for (const auto &[campo, valor] : {std::pair{1, "951"}, {2, "123"}, {4, "02"}, {5, "05"}, {6, kAna}, {7, "M"},
                                       {8, "E"}, {9, "0000012/07"}})
        l.texto(campo, QLatin1String(valor));
    l.numero(3, QStringLiteral("200700"));
    janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), l.monta(nullptr),
                           ArmazemLinhas::kDataImportada);
    const QMap<QString, QString> a = roda("FEV");
    const QList<QStringList> ap = le(a.value(QStringLiteral("AP951")));
    ASSERT_EQ(ap.size(), 1);
    EXPECT_EQ(ap[0].value(5), QLatin1String(kBruno));
}

TEST_F(SimDireto, PageValuesTheFilesCannotHoldAreRefusedBeforeAnyFile)
{
    const struct {
        const char *municipio, *versao, *mes;
    } casos[] = {{"", "200700", "MAR"}, {"12", "200700", "MAR"}, {"123", "2007", "MAR"},
                 {"123", "20070A", "MAR"}, {"123", "200700", "ABR"}};
    for (const auto &caso : casos) {
        c.selection.sim.EditCodMunicipio = QLatin1String(caso.municipio);
        c.selection.sim.EditVERSAOORCAMENTO = QLatin1String(caso.versao);
        EXPECT_THROW(roda(caso.mes), Recusa) << caso.municipio << " " << caso.versao << " " << caso.mes;
    }
    EXPECT_TRUE(QDir(pasta + QStringLiteral("SIM")).isEmpty());
}

TEST(SimFormas, AmountsCountsTitlesKeysAndItemKinds)
{
    const struct {
        QString obtido;
        const char *esperado;
    } casos[] = {
        {ValorSIM(1234.56), "0000001234.56"},
        {ValorSIM(0.005), "0000000000.01"},
        {ValorSIM(9999999999.99), "9999999999.99"},
        {ValorSIM(10000000000.0), ""}, // does not fit: the caller's error
        {ValorSIM(-1), ""},
        {QuantidadeSIM(2.5), "02.5"},
        {QuantidadeSIM(99.9), "99.9"},
        {QuantidadeSIM(100), ""},
        {TituloCargoSIM(QStringLiteral("AB D")), "03"},
        {TituloCargoSIM(QStringLiteral("AAAZ")), "58"},
        {TituloCargoSIM(QStringLiteral("AAA")), "90"},
        {TituloCargoSIM(QStringLiteral("AAA9")), "90"},
        {TipoItemTCM(QStringLiteral("1A"), QStringLiteral("D")), "R"},
        {TipoItemTCM(QStringLiteral("  "), QStringLiteral("D")), "D"},
        {ClasseItemTCM(QStringLiteral("1A"), QStringLiteral("P")), "A"},
        {ClasseItemTCM(QStringLiteral("1 "), QStringLiteral("P")), "O"},
        {ClasseItemTCM(QStringLiteral("2A"), QStringLiteral("P")), ""},
        {DataSIM(QDate(2007, 3, 31)), "20070331"},
        {DataSIM(QDate()), ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(caso.obtido, QLatin1String(caso.esperado));
    // The act number inside the key, however it is padded.
    const QString prefixo = QStringLiteral("\"951\",\"123\",200700,\"02\",\"05\",\"12345678909\",\"C\",\"J\",\"");
    EXPECT_EQ(chaveAgenteSIM(prefixo + QStringLiteral("0000012/07\"")), chaveAgenteSIM(prefixo + QStringLiteral("12/07     \"")));
    EXPECT_NE(chaveAgenteSIM(prefixo + QStringLiteral("0000012/07\"")), chaveAgenteSIM(prefixo + QStringLiteral("12/08     \"")));
}

} // namespace
