// The fourteen SAGRES files on a small database made by code: every file compared byte for byte with its golden
// file and read back by the reader written from the court's record tables (tests/files/court/sagres_reader.py);
// the duplicate rule across months and within a run, the rows sent, the month of the items, the keys in the
// line store as python3-dbfread reads them, and the names refused before any file exists.
#include "files/court/sagres.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "data/tablenames.h"
#include "data/catalog.h"
#include "files/armazem_linhas.h"
#include "files/criticas.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "krd_test_source_dir.h"

using namespace krd::files;
using namespace krd::files::court;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l.join(u',').toStdString();
}
QT_BEGIN_NAMESPACE
inline void PrintTo(const QJsonArray &a, std::ostream *os)
{
    *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}
QT_END_NAMESPACE

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/sagres_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/golden/");

using Linha = QHash<QString, QVariant>;

void linhas(const QString &pasta, const QString &tabela, const QList<Linha> &rows)
{
    auto t = xbase::Table::exists(pasta + tabela) ? xbase::Table::open(pasta + tabela)
                                                 : krd::createTable(pasta, tabela);
    for (const auto &row : rows) {
        QList<QVariant> v(t->fields().size());
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const int f = t->fieldIndex(it.key());
            EXPECT_GE(f, 0) << it.key().toStdString();
            v[f] = it.value();
        }
        t->append(v);
    }
}

// The decoded files: file name -> records, or the reader's complaint.
struct Leitura {
    QJsonObject arquivos;
    QString falha;
    QJsonArray registros(const QString &nome) const
    {
        return arquivos.value(nome).toObject().value(QStringLiteral("records")).toArray();
    }
};
Leitura le(const QStringList &arquivos)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{kReader} + arquivos);
    EXPECT_TRUE(p.waitForFinished(60000));
    Leitura l;
    l.arquivos = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    if (p.exitCode() != 0)
        l.falha = QString::fromUtf8(p.readAllStandardError());
    return l;
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One servant of the month: personnel, payroll and complement rows.
struct Servidor {
    const char *matricula, *nome, *cpf, *sexo, *codigofun, *funcao, *sistema, *lotacao, *obs;
    QDate nascimento;
};

const Servidor kServidores[] = {
    {"000011-8", "ANA SILVA", "52998224725", "2", "", "001", "2", "010001", "", QDate(1980, 5, 10)},
    {"000022-3", "BRUNO COSTA", "11144477735", "1", "1234", "002", "3", "010002", "", QDate(1975, 1, 2)},
    {"000033-9", "BRUNO COSTA", "11144477735", "1", "", "001", "2", "020001", "", QDate(1975, 1, 2)},
    {"000044-4", "CARLA SOUZA", "11111111111", "2", "", "001", "2", "010001", "", QDate(1990, 7, 7)},
    {"000055-0", "DIEGO LIMA", "39053344705", "3", "", "003", "9", "030001", "", QDate(1985, 3, 3)},
    {"000066-5", "EVA NUNES", "12345678909", "2", "", "001", "2", "010001", "#N/TCM#", QDate(1970, 1, 1)},
};

QStringList memoLeis()
{
    const QString meio = QStringLiteral("DIARIO OFICIAL DO MUNICIPIO");
    return {
        QStringLiteral("[VINC2]=ABBBB"),
        QStringLiteral("[41]=123     115031990") + meio,
        QStringLiteral("[42]=123     0000045610061998") + meio,
        QStringLiteral("[42]=123     0000045610061998") + meio, // the same law twice: one line
        QStringLiteral("[44]=0000021000000789150720") + QStringLiteral("05") + meio,
        QStringLiteral("[45]=00000098"),                         // its date and medium missing
        QStringLiteral("[46]=98      00000345") + QStringLiteral("12032003") + meio,
    };
}

class Sagres : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(saida.isValid());
        pasta = dir.path() + u'/';
        for (const char *mes : {"MAR", "MAI", "FEV"})
            mesComDados(QLatin1String(mes));
        linhas(pasta, QStringLiteral("KRDW9905.DBF"),
               {{{"CODIGO", "001"}, {"TIPOCARGO", "1"}, {"NUMVAGAS", 100}, {"NIVELESC", "7"}, {"LEICRIA", "123"},
                 {"DATCRIA", QDate(2001, 3, 1)}, {"LEIREGJUR", "45"}, {"DATREGJUR", QDate(1990, 1, 1)},
                 {"LEIREGPREV", "67"}, {"DATREGPREV", QDate(1993, 1, 1)}},
                {{"CODIGO", "002"}, {"TIPOCARGO", "2"}, {"NUMVAGAS", 5}, {"NIVELESC", "3"}, {"LEICRIA", "12345"},
                 {"DATCRIA", QDate(2005, 6, 1)}, {"LEIREGJUR", "45"}, {"LEIREGPREV", "67"},
                 {"DATREGPREV", QDate(1993, 1, 1)}, {"CODTCM", "7X"}},
                {{"CODIGO", "003"}, {"TIPOCARGO", "X"}, {"NUMVAGAS", 1}, {"NIVELESC", "0"}, {"LEICRIA", "1"}}});
        linhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {{{"CODIGO", "010000"}, {"CODORGAO", "10001"}, {"STATUS", "1"}},
                {{"CODIGO", "010001"}, {"CODORGAO", "20011"}, {"STATUS", "1"}},
                {{"CODIGO", "010002"}, {"CODORGAO", "20012"}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "10002"}, {"STATUS", "1"}},
                {{"CODIGO", "020001"}, {"CODORGAO", "30021"}, {"STATUS", "1"}}});
        linhas(pasta, QStringLiteral("KRDW9915.DBF"),
               {{{"MATRICULA", "000011-8"}, {"NUMDECRETO", "00122005"}, {"DTDECRETO", QDate(2005, 2, 1)}},
                {{"MATRICULA", "000033-9"}, {"NUMDECRETO", "77"}, {"DTREINGRES", QDate(2006, 6, 1)},
                 {"DTDECRETO", QDate(2000, 1, 1)}},
                {{"MATRICULA", "000055-0"}, {"NUMDECRETO", "5"}, {"DTDECRETO", QDate(2001, 1, 1)}}});
        linhas(pasta, QStringLiteral("KRDW9917.DBF"),
               {{{"MATRICULA", "000011-8"}, {"ANOREF", "2007"}, {"MESREF", "03"}, {"DTPUBLIC", QDate(2007, 3, 4)},
                 {"NUMDECRETO", "41"}, {"CODTIPOATO", "02"}},
                {{"MATRICULA", "000055-0"}, {"ANOREF", "2007"}, {"MESREF", "03"}, {"DTPUBLIC", QDate(2007, 3, 4)},
                 {"NUMDECRETO", "42"}, {"CODTIPOATO", "02"}},
                {{"MATRICULA", "000011-8"}, {"ANOREF", "2007"}, {"MESREF", "05"}, {"DTPUBLIC", QDate(2007, 5, 4)},
                 {"NUMDECRETO", "43"}, {"CODTIPOATO", "03"}}});
        struct Evento {
            const char *codigo, *descricao, *natureza, *obs, *codtcm;
        };
        const Evento eventos[] = {
            {"01", "GRATIFICACAO", "P", "", "101"}, {"09", "FORA DO TRIBUNAL", "P", "#N/TCM#", "109"},
            {"50", "CONSIGNADO", "D", "", "7"},      {"51", "PENSAO", "D", "", "7"},
            {"AX", "SEM CODIGO", "P", "", ""},       {"B3", "ADICIONAL B3", "P", "", ""},
            {"K1", "SALARIO BASE", "P", "", ""},     {"K8", "I N S S", "D", "", "45"},
            {"W6", "AVISO PREVIO", "P", "", ""},     {"Y2", "INSS 13", "D", "", nullptr},
        };
        for (const Evento &e : eventos) {
            linhas(pasta, QStringLiteral("KRDD9910.DBF"),
                   {{{"CODIGO", e.codigo}, {"DESCRICAO", e.descricao}, {"NATUREZA", e.natureza}, {"OBS", e.obs}}});
            if (e.codtcm)
                linhas(pasta, QStringLiteral("KRDW9910.DBF"),
                       {{{"CODIGO", e.codigo}, {"CODTCM", e.codtcm}, {"STATUS", "1"}}});
        }
        linhas(pasta, QStringLiteral("KRDD0128.DBF"),
               {{{"MATRICULA", "000011-8"}, {"ANORESC", "2007"}, {"MESRESC", "03"}, {"AVISOPREV", 300.0}},
                {{"MATRICULA", "000022-3"}, {"ANORESC", "2007"}, {"MESRESC", "01"}, {"AVISOPREV", 999.0}}});
        krd::createTable(pasta, ArmazemLinhas::kTabela);
        db.open(pasta);
        contexto.connection = &db;
        contexto.folder = pasta;
        contexto.entityCode = QStringLiteral("01");
        contexto.year = QStringLiteral("2007");
        contexto.relogio = [] { return QDateTime(QDate(2007, 4, 2), QTime(9, 30)); };
        contexto.config.EditEfetivo_Econtas = QStringLiteral("2");
        contexto.config.EditComis_Econtas = QStringLiteral("3");
        mes(QStringLiteral("MAR"));
        for (const Servidor &s : kServidores)
            selecionados << QLatin1String(s.matricula);
    }

    // The month's tables: personnel, payroll, positions and departments.
    void mesComDados(const QString &mes)
    {
        for (const Servidor &s : kServidores)
            linhas(pasta, QStringLiteral("KRDD0101.") + mes,
                   {{{"MATRICULA", s.matricula}, {"NOME", s.nome}, {"CPF", s.cpf}, {"SEXO", s.sexo},
                     {"CODIGOFUN", s.codigofun}, {"FUNCAO", s.funcao}, {"SISTEMA", s.sistema},
                     {"LOTACAO", s.lotacao}, {"OBS", s.obs}, {"DTNASC", s.nascimento}}});
        linhas(pasta, QStringLiteral("KRDD0102.") + mes,
               {{{"MATRICULA", "000011-8"}, {"SALARIO", 2000.0}, {"INSS", 220.0}, {"COD1", "01"}, {"VALOR1", 150.5},
                 {"COD2", "01"}, {"VALOR2", 49.5}, {"COD3", "50"}, {"VALOR3", 100.0}, {"COD11", "B3"},
                 {"VALOR11", 30.0}},
                {{"MATRICULA", "000022-3"}, {"SALARIO", 1000.0}, {"COD1", "AX"}, {"VALOR1", 10.0}, {"COD2", "51"},
                 {"VALOR2", -5.0}},
                {{"MATRICULA", "000033-9"}, {"SALARIO", 500.0}},
                {{"MATRICULA", "000044-4"}, {"SALARIO", 800.0}}});
        if (mes == QLatin1String("FEV"))
            return;
        linhas(pasta, QStringLiteral("KRDD0105.") + mes,
               {{{"CODIGO", "001"}, {"CARGO", "PROFESSOR"}, {"CBO", "231205"}},
                {{"CODIGO", "002"}, {"CARGO", "VIGIA"}, {"CBO", "5174.2"}},
                {{"CODIGO", "003"}, {"CARGO", "ASSESSOR"}, {"CBO", ""}}});
        linhas(pasta, QStringLiteral("KRDD0106.") + mes,
               {{{"CODIGO", "010000"}, {"DESCRICAO", "SECRETARIA DE EDUCACAO"}},
                {{"CODIGO", "010001"}, {"DESCRICAO", "ESCOLA A"}},
                {{"CODIGO", "010002"}, {"DESCRICAO", "ESCOLA B"}},
                {{"CODIGO", "020000"}, {"DESCRICAO", "SECRETARIA DE SAUDE"}},
                {{"CODIGO", "020001"}, {"DESCRICAO", "POSTO DE SAUDE"}}});
    }

    void mes(const QString &m)
    {
        contexto.selection.periodo.ComboBoxMes = m;
        contexto.selection.periodo.ComboBoxMesImp = m;
    }

    // Every ticked file of the month into `saida`, with its critique log in memory; the paths of the files
    // left.
    QStringList gera(const std::array<bool, 14> &quais = todos())
    {
        log.abreEmMemoria();
        Context c = contexto;
        c.criticas = &log;
        GeradorSagres g(c, memo, selecionados);
        QStringList feitos;
        const QString mm = krd::MesNumero(c.mes());
        for (int n = 1; n <= 14; ++n) {
            if (!quais[size_t(n - 1)])
                continue;
            const QString arquivo = saida.path() + QStringLiteral("/PB%1%2%3.TXT").arg(mm, QStringLiteral("07")).arg(n, 2, 10, QLatin1Char('0'));
            g.gera(n, arquivo);
            if (QFile::exists(arquivo))
                feitos << arquivo;
        }
        log.fecha();
        return feitos;
    }
    static std::array<bool, 14> todos()
    {
        std::array<bool, 14> a;
        a.fill(true);
        return a;
    }
    static std::array<bool, 14> so(std::initializer_list<int> numeros)
    {
        std::array<bool, 14> a{};
        for (int n : numeros)
            a[size_t(n - 1)] = true;
        return a;
    }
    QString criticas() const { return krd::fromCp1252(log.conteudo()); }
    QString arquivo(int n) const
    {
        return saida.path() + QStringLiteral("/PB%1%2%3.TXT")
                                  .arg(krd::MesNumero(contexto.mes()), QStringLiteral("07"))
                                  .arg(n, 2, 10, QLatin1Char('0'));
    }

    QTemporaryDir dir, saida;
    QString pasta;
    sql::Connection db;
    Context contexto;
    QStringList memo = memoLeis();
    QStringList selecionados;
    ArquivoCriticas log;
};

} // namespace

// The month's files, each compared with its golden file and decoded by the reader: the lines the fixture's
// data make, and the files of no line (a missing law, positions all in error) left out.
TEST_F(Sagres, TheMonthsFilesAreTheGoldenOnesAndReadBackFieldByField)
{
    const QStringList feitos = gera();
    const Leitura l = le(feitos);
    ASSERT_TRUE(l.falha.isEmpty()) << l.falha.toStdString();
    QStringList nomes;
    for (const QString &f : feitos) {
        const QString nome = QFileInfo(f).fileName();
        nomes << nome;
        EXPECT_EQ(QString::fromLatin1(conteudo(f)), QString::fromLatin1(conteudo(kGolden + nome)))
            << nome.toStdString();
    }
    // 03: no "[43]=" line; 05: its only law in error.
    EXPECT_EQ(nomes, QStringList({"PB030701.TXT", "PB030702.TXT", "PB030704.TXT", "PB030706.TXT",
                                  "PB030707.TXT", "PB030708.TXT", "PB030709.TXT", "PB030710.TXT", "PB030711.TXT",
                                  "PB030712.TXT", "PB030713.TXT", "PB030714.TXT"}));
    // The log names the files where they were written: that line is compared without its folder.
    QStringList log = criticas().split(QStringLiteral("\r\n"));
    for (QString &linha : log)
        if (linha.contains(saida.path()))
            linha = linha.trimmed().replace(saida.path(), QStringLiteral("<pasta>"));
    EXPECT_EQ(log.join(QStringLiteral("\r\n")), krd::fromCp1252(conteudo(kGolden + QStringLiteral("CRITICAS_MAR.TXT"))));

    auto json = [](const char *texto) { return QJsonDocument::fromJson(texto).array(); };
    // Laws: a number zero-filled where the layout has a number, copied as typed where it has a text; the
    // same amending law twice is one line; a law without date and medium is left out.
    EXPECT_EQ(l.registros("PB030701.TXT"),
              json(R"([{"lei":123,"tipo":1,"publicacao":"15031990","meio":"DIARIO OFICIAL DO MUNICIPIO"}])"));
    EXPECT_EQ(l.registros("PB030702.TXT"), json(R"([{"lei":"123","alteracao":"00000456","publicacao":"10061998",
                                                     "meio":"DIARIO OFICIAL DO MUNICIPIO"}])"));
    EXPECT_EQ(l.registros("PB030704.TXT"), json(R"([{"lei":210,"alteracao":789,"publicacao":"15072005",
                                                     "meio":"DIARIO OFICIAL DO MUNICIPIO"}])"));
    EXPECT_EQ(l.registros("PB030705.TXT").size(), 0);
    EXPECT_EQ(l.registros("PB030706.TXT"), json(R"([{"lei":98,"alteracao":345,"publicacao":"12032003",
                                                     "meio":"DIARIO OFICIAL DO MUNICIPIO"}])"));
    // Positions: a court code with a letter gives way to the position's code; a five-digit law pushes the
    // year's last digit out; a law without a date takes "0000"; schooling 7 is level 3, 3 is level 2.
    EXPECT_EQ(l.registros("PB030707.TXT"),
              json(R"([{"codigo":1,"tipo":1,"lei_criacao":"01232001","cargo":"PROFESSOR","cbo":231205,
                        "escolaridade":3,"vagas":100,"lei_regime_juridico":"00451990",
                        "lei_regime_previdenciario":"00671993"},
                       {"codigo":2,"tipo":2,"lei_criacao":"12345200","cargo":"VIGIA","cbo":51742,
                        "escolaridade":2,"vagas":5,"lei_regime_juridico":"00450000",
                        "lei_regime_previdenciario":"00671993"}])"));
    // Servants: one line per person, "S" for two bonds; the registration's digits without a servant code.
    EXPECT_EQ(l.registros("PB030708.TXT"),
              json(R"([{"codigo":118,"nome":"ANA SILVA","cpf":"52998224725","nascimento":"10051980","sexo":"F",
                        "mais_de_um_vinculo":"N"},
                       {"codigo":1234,"nome":"BRUNO COSTA","cpf":"11144477735","nascimento":"02011975","sexo":"M",
                        "mais_de_um_vinculo":"S"}])"));
    // Position acts: the admission act of a person's first line, then the month's leaves; the second bond
    // of a person gets its admission act when the first bond's was refused.
    EXPECT_EQ(l.registros("PB030709.TXT"),
              json(R"([{"cpf":"52998224725","cargo":1,"ato":"00122005","tipo_ato":"01","publicacao":"01022005"},
                       {"cpf":"52998224725","cargo":1,"ato":"00412007","tipo_ato":"02","publicacao":"04032007"},
                       {"cpf":"11144477735","cargo":1,"ato":"00000077","tipo_ato":"01","publicacao":"01062006"}])"));
    EXPECT_EQ(l.registros("PB030710.TXT"),
              json(R"([{"cpf":"52998224725","unidade":20011,"denominacao":"ESCOLA A","orgao":10001},
                       {"cpf":"11144477735","unidade":20012,"denominacao":"ESCOLA B","orgao":10001},
                       {"cpf":"11144477735","unidade":30021,"denominacao":"POSTO DE SAUDE","orgao":10002}])"));
    EXPECT_EQ(l.registros("PB030711.TXT"),
              json(R"([{"codigo":"0101","descricao":"GRATIFICACAO"},{"codigo":"0113","descricao":"ADICIONAL B3"},
                       {"codigo":"0901","descricao":"SALARIO BASE"},{"codigo":"0916","descricao":"AVISO PREVIO"}])"));
    EXPECT_EQ(l.registros("PB030712.TXT"),
              json(R"([{"codigo":"0007","descricao":"CONSIGNADO"},{"codigo":"0045","descricao":"I N S S"},
                       {"codigo":"0922","descricao":"INSS 13"}])"));
    // Items: the fixed columns that have court data (zero amounts too), the slots summed per event (11-17
    // included), the termination of the month only.
    EXPECT_EQ(l.registros("PB030713.TXT"),
              json(R"([{"cpf":"52998224725","codigo":"0901","mes_ano":"032007","valor":200000},
                       {"cpf":"52998224725","codigo":"0101","mes_ano":"032007","valor":20000},
                       {"cpf":"52998224725","codigo":"0113","mes_ano":"032007","valor":3000},
                       {"cpf":"52998224725","codigo":"0916","mes_ano":"032007","valor":30000},
                       {"cpf":"11144477735","codigo":"0901","mes_ano":"032007","valor":100000},
                       {"cpf":"11144477735","codigo":"0916","mes_ano":"032007","valor":0},
                       {"cpf":"11144477735","codigo":"0901","mes_ano":"032007","valor":50000},
                       {"cpf":"11144477735","codigo":"0916","mes_ano":"032007","valor":0}])"));
    EXPECT_EQ(l.registros("PB030714.TXT"),
              json(R"([{"cpf":"52998224725","codigo":"0045","mes_ano":"032007","valor":22000},
                       {"cpf":"52998224725","codigo":"0007","mes_ano":"032007","valor":10000},
                       {"cpf":"11144477735","codigo":"0045","mes_ano":"032007","valor":0},
                       {"cpf":"11144477735","codigo":"0045","mes_ano":"032007","valor":0}])"));
}

// What the critique log says of the records it left out.
TEST_F(Sagres, RecordsWithErrorsAreLoggedAndLeftOut)
{
    gera();
    const QString c = criticas();
    for (const char *esperado : {
             "(ARQUIVO 43) LEGISLACAORJ NÃO GERADO",
             "* ERRO! *  DATA DA PUBLICAÇÃO DA LEI NÃO.",
             "TIPO CARGO [0]INVÁLIDO.",
             "* ERRO! *  CBO INVÁLIDO.",
             "NIVEL ESCOLARIDADE INVÁLIDO.",
             "Caracteres iguais do C.P.F. no",
             "* ERRO! *  SEXO INVÁLIDO.",
             "CODIGO CARGO INVÁLIDO.",
             "TIPO DO ATO DA ADMISSÃO NÃO INFORMADO.",
             "<<<<<<<<<<<<<<<<<<<<<<<<<<< SERVIDOR_CARGO ATO PESSOAL NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>>>>>>>>",
             "000055-0 / DIEGO LIMA / cpf: 39053344705",
             "CÓDIGO IDENTIFICAÇÃO DO PROVENTO INVÁLIDO.",
             "VALOR NEGATIVO NO ITEM 51.",
             "Erros: 0001     Avisos: 0000     Registros Gravados: 0000",
         })
        EXPECT_TRUE(c.contains(QString::fromUtf8(esperado))) << esperado;

    // Unticked, the errors are still counted and their records left out, only not written.
    contexto.selection.tribunal.Check_ERROS_Sagres = false;
    gera(so({8}));
    EXPECT_FALSE(criticas().contains(QStringLiteral("SEXO INVÁLIDO."))) << criticas().toStdString();
    EXPECT_TRUE(criticas().contains(QStringLiteral("Erros: 0002     Avisos: 0000     Registros Gravados: 0002")))
        << criticas().toStdString();
}

// A month generated again writes the same lines; keys are compared whole, so a leave of a person whose
// position acts were sent in another month is still written.
TEST_F(Sagres, AMonthGeneratedAgainWritesTheSameLines)
{
    const QStringList marco = gera();
    QHash<QString, QByteArray> primeira;
    for (const QString &f : marco)
        primeira.insert(f, conteudo(f));
    EXPECT_EQ(gera(), marco);
    for (const QString &f : marco)
        EXPECT_EQ(conteudo(f), primeira.value(f)) << f.toStdString();

    // May: the laws and servants went in March; the person's position acts too, but not May's leave.
    mes(QStringLiteral("MAI"));
    EXPECT_EQ(gera(so({1, 8, 9})), QStringList{arquivo(9)});
    const Leitura l = le({arquivo(9)});
    ASSERT_TRUE(l.falha.isEmpty()) << l.falha.toStdString();
    EXPECT_EQ(l.registros(QStringLiteral("PB050709.TXT")),
              QJsonDocument::fromJson(R"([{"cpf":"52998224725","cargo":1,"ato":"00432007","tipo_ato":"03",
                                           "publicacao":"04052007"}])")
                  .array());
    EXPECT_TRUE(criticas().contains(QStringLiteral("Erros: 0000     Avisos: 0000     Registros Gravados: 0000")));
}

// March generated after May lacks the lines May sent: the admission act, and a leave May reported too.
TEST_F(Sagres, AMonthGeneratedLaterLacksWhatAnEarlierRunSent)
{
    linhas(pasta, QStringLiteral("KRDW9917.DBF"),
           {{{"MATRICULA", "000011-8"}, {"ANOREF", "2007"}, {"MESREF", "05"}, {"DTPUBLIC", QDate(2007, 3, 4)},
             {"NUMDECRETO", "41"}, {"CODTIPOATO", "02"}}});
    mes(QStringLiteral("MAI"));
    gera(so({9}));
    const Leitura maio = le({arquivo(9)});
    ASSERT_TRUE(maio.falha.isEmpty()) << maio.falha.toStdString();
    EXPECT_EQ(maio.registros(QStringLiteral("PB050709.TXT")).size(), 4);
    mes(QStringLiteral("MAR"));
    EXPECT_EQ(gera(so({9})), QStringList());
    EXPECT_TRUE(criticas().contains(QStringLiteral("Registros Gravados: 0000"))) << criticas().toStdString();
}

// The line store holds each written line's key, as an outside reader of the table finds it.
TEST_F(Sagres, TheKeysOfTheWrittenLinesAreInTheLineStore)
{
    gera(so({2, 8, 9}));
    db.releaseTables();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import dbfread,sys\n"
                             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'): "
                             "print('|'.join(r[c] for c in ('ID','AM','DT','LI','C1')))"),
              xbase::resolvePath(pasta, ArmazemLinhas::kTabela)});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"ARJ|200703|020420070930|000001|ARJ\"123     \"+\"00000456\"",
                           "SER|200703|020420070930|000001|SER\"52998224725\"",
                           "SER|200703|020420070930|000002|SER\"11144477735\"",
                           "SCA|200703|020420070930|000001|SCA\"52998224725\"+\"00000001\"+\"00122005\"",
                           "SCA|200703|020420070930|000002|SCA\"52998224725\"+\"00000001\"+\"00412007\"",
                           "SCA|200703|020420070930|000003|SCA\"11144477735\"+\"00000001\"+\"00000077\""}));
}

// Only rows marked "/SAGRES" go when the page asks so: the condition is one whole, never an OR that lets
// the unmarked rows through.
TEST_F(Sagres, OnlyTheMarkedRowsGoWhenAsked)
{
    contexto.selection.tribunal.rgSelecao = 1;
    EXPECT_EQ(CondicaoSelecaoSagres(1, QStringLiteral("P.OBS")),
              QStringLiteral("(((P.OBS NOT LIKE \"%#N/TCM#%\") OR (P.OBS IS NULL )) AND (P.OBS LIKE \"%/SAGRES%\"))"));
    auto t = xbase::Table::open(pasta + QStringLiteral("KRDD0101.MAR"));
    t->setValue(1, t->fieldIndex(QStringLiteral("OBS")), QStringLiteral("/SAGRES"));
    t.reset();
    gera(so({8, 13}));
    const Leitura l = le({arquivo(8), arquivo(13)});
    ASSERT_TRUE(l.falha.isEmpty()) << l.falha.toStdString();
    const QJsonArray ser = l.registros(QStringLiteral("PB030708.TXT"));
    ASSERT_EQ(ser.size(), 1);
    EXPECT_EQ(ser[0].toObject().value(QStringLiteral("cpf")).toString(), QStringLiteral("52998224725"));
    // Only one bond of the person counts now.
    EXPECT_EQ(ser[0].toObject().value(QStringLiteral("mais_de_um_vinculo")).toString(), QStringLiteral("N"));
    for (const QJsonValue &v : l.registros(QStringLiteral("PB030713.TXT")))
        EXPECT_EQ(v.toObject().value(QStringLiteral("cpf")).toString(), QStringLiteral("52998224725"));
}

// The items are those of the second month chosen; their lines carry the selection's month; the termination
// paid in another month is not there.
TEST_F(Sagres, TheItemsComeFromTheSecondMonth)
{
    auto t = xbase::Table::open(pasta + QStringLiteral("KRDD0102.FEV"));
    t->setValue(1, t->fieldIndex(QStringLiteral("SALARIO")), 1900.0);
    t->setValue(1, t->fieldIndex(QStringLiteral("INSS")), 209.0);
    t.reset();
    contexto.selection.periodo.ComboBoxMesImp = QStringLiteral("FEV");
    gera(so({13, 14}));
    const Leitura l = le({arquivo(13), arquivo(14)});
    ASSERT_TRUE(l.falha.isEmpty()) << l.falha.toStdString();
    auto daAna = [](const QJsonArray &registros) {
        QJsonArray a;
        for (const QJsonValue &v : registros)
            if (v.toObject().value(QStringLiteral("cpf")).toString() == QLatin1String("52998224725"))
                a.append(v);
        return a;
    };
    EXPECT_EQ(daAna(l.registros(QStringLiteral("PB030713.TXT"))),
              QJsonDocument::fromJson(R"([{"cpf":"52998224725","codigo":"0901","mes_ano":"032007","valor":190000},
                                          {"cpf":"52998224725","codigo":"0101","mes_ano":"032007","valor":20000},
                                          {"cpf":"52998224725","codigo":"0113","mes_ano":"032007","valor":3000},
                                          {"cpf":"52998224725","codigo":"0916","mes_ano":"032007","valor":0}])")
                  .array());
    EXPECT_EQ(daAna(l.registros(QStringLiteral("PB030714.TXT"))),
              QJsonDocument::fromJson(R"([{"cpf":"52998224725","codigo":"0045","mes_ano":"032007","valor":20900},
                                          {"cpf":"52998224725","codigo":"0007","mes_ano":"032007","valor":10000}])")
                  .array());
}

// The page's run: names a file cannot be written with are refused before any file exists.
TEST_F(Sagres, NamesAFileCannotBeWrittenWithAreRefused)
{
    krd::ScriptedMessages mensagens;
    contexto.selection.tribunal.MemoCaminhoSAGRES = saida.path();
    contexto.selection.tribunal.CBoxSagres.fill(true);
    contexto.selection.tribunal.ArquivosSagres = krd::selection::MONTA_SAGRES(QStringLiteral("03"), QStringLiteral("2007"));
    struct Caso {
        int arquivo;
        QString nome, pasta;
        const char *mensagem;
    } casos[] = {
        {7, QStringLiteral("../PB030707.TXT"), saida.path(), "Nome de arquivo inválido"},
        {7, QStringLiteral("PB030701.TXT"), saida.path(), "foi dado a mais de um arquivo"},
        {1, QStringLiteral("PB030701.TXT"), saida.path() + QStringLiteral("/nada"), "não existe"},
        {1, QStringLiteral("PB030701.TXT"), pasta, "pasta"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        Context ctx = contexto;
        ctx.selection.tribunal.ArquivosSagres[size_t(c.arquivo - 1)] = c.nome;
        ctx.selection.tribunal.MemoCaminhoSAGRES = c.pasta;
        try {
            GerarArquivosSagres(ctx, memo, selecionados);
            ADD_FAILURE() << "not refused";
        } catch (const Recusa &r) {
            EXPECT_TRUE(r.mensagem().contains(QString::fromUtf8(c.mensagem))) << r.mensagem().toStdString();
        }
        EXPECT_TRUE(QDir(saida.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral("PB*")}, QDir::Files).isEmpty());
    }
    // A month whose payroll does not exist for the items.
    contexto.selection.periodo.ComboBoxMesImp = QStringLiteral("JUN");
    EXPECT_THROW(GerarArquivosSagres(contexto, memo, selecionados), Recusa);

    // Accepted: the files and their log; run again, the files in place are replaced only after a yes.
    contexto.selection.periodo.ComboBoxMesImp = QStringLiteral("MAR");
    const ResultadoSagres r = GerarArquivosSagres(contexto, memo, selecionados);
    EXPECT_EQ(r.gerados.size(), 12);
    EXPECT_EQ(r.semLinhas, QStringList({"PB030703.TXT", "PB030705.TXT"}));
    EXPECT_TRUE(QFile::exists(r.criticas));
    mensagens.answer(7);
    EXPECT_THROW(GerarArquivosSagres(contexto, memo, selecionados), krd::SilentAbort);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().constFirst().kind, 11);
}

// The four-digit court code of an event: its court code when it has one, else the rule of its two characters.
TEST(SagresCodigoItem, TheCourtCodeOfAnEvent)
{
    const struct {
        const char *codigo, *codTcm, *esperado;
    } casos[] = {
        {"A1", "", "0101"}, {"05", "", "0005"}, {"K1", "", "0901"},  {"B3", "", "0113"},  {"Z9", "", "0329"},
        {"B3", "7", "0007"}, {"01", " 45 ", "0045"}, {"BA", "", ""},  {"01", "7X", ""},   {"a1", "", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CodigoItemSagres(QLatin1String(c.codigo), QLatin1String(c.codTcm)), QLatin1String(c.esperado))
            << c.codigo << " " << c.codTcm;
}

// The law files by the memo's lines: a tag that is not at a line's start makes no record and no message; a
// memo without the tag says so only when errors are listed; a law file of texts copies them as typed.
TEST_F(Sagres, TheLawLinesOfTheMemo)
{
    const struct {
        QStringList memo;
        bool erros;
        const char *rodape;
        const char *linha; // the file's only line; nullptr: no file
    } casos[] = {
        {{QStringLiteral("OBS [43]=00000210")}, true, "Erros: 0000     Avisos: 0000     Registros Gravados: 0000",
         nullptr},
        {{}, false, "Erros: 0000     Avisos: 0000     Registros Gravados: 0000", nullptr},
        {{}, true, "Erros: 0001     Avisos: 0000     Registros Gravados: 0000", nullptr},
        {{QStringLiteral("[43]=210/93  X20121993DOE")}, true, "Registros Gravados: 0001",
         "000000210/93  X20121993DOE                                               000000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.memo.join(u'|').toStdString());
        memo = c.memo;
        contexto.selection.tribunal.Check_ERROS_Sagres = c.erros;
        const QStringList feitos = gera(so({3}));
        EXPECT_TRUE(criticas().contains(QLatin1String(c.rodape))) << criticas().toStdString();
        EXPECT_EQ(criticas().contains(QStringLiteral("(ARQUIVO 43)")), c.memo.isEmpty() && c.erros);
        if (!c.linha) {
            EXPECT_TRUE(feitos.isEmpty());
            continue;
        }
        ASSERT_EQ(feitos, QStringList{arquivo(3)});
        EXPECT_EQ(conteudo(arquivo(3)), QByteArray(c.linha) + "\r\n");
        const Leitura l = le(feitos);
        ASSERT_TRUE(l.falha.isEmpty()) << l.falha.toStdString();
    }
}
