#include "data/demo.h"

#include "common/checkdigits.h"
#include "common/cp1252.h"
#include "data/catalog.h"
#include "data/tablenames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krd;

namespace {

QVariant get(const xbase::Table &t, int recno, const char *column)
{
    const int i = t.fieldIndex(QString::fromLatin1(column));
    EXPECT_GE(i, 0) << column;
    return t.value(recno, i);
}

QString text(const xbase::Table &t, int recno, const char *column)
{
    return get(t, recno, column).toString();
}

double number(const xbase::Table &t, int recno, const char *column)
{
    return get(t, recno, column).toDouble();
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
}

class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_demo = new DemoInstallation(createDemoInstallation(s_dir->path()));
    }
    static void TearDownTestSuite()
    {
        delete s_demo;
        delete s_dir;
    }
    std::unique_ptr<xbase::Table> table(const char *model) const
    {
        const QString name = tableFileName(*catalogTable(QString::fromLatin1(model)),
                                           {s_demo->entidade, s_demo->mes, s_demo->ano, s_demo->prefixo});
        return xbase::Table::open(s_demo->databaseFolder + name, xbase::OpenMode::ReadOnly);
    }

    static QTemporaryDir *s_dir;
    static DemoInstallation *s_demo;
};

QTemporaryDir *DemoTest::s_dir = nullptr;
DemoInstallation *DemoTest::s_demo = nullptr;

} // namespace

TEST_F(DemoTest, LaysOutTheInstallationAsTheMapSaysUnderDriveC)
{
    const QString root = s_dir->path();
    EXPECT_EQ(s_demo->pastaRaiz, root + "/TORVAN");
    EXPECT_EQ(s_demo->databaseFolder, root + "/TORVAN/KRD/CE0123/PM01/2007/");
    EXPECT_EQ(s_demo->entidade, "01");
    EXPECT_EQ(s_demo->mes, "JAN");
    EXPECT_EQ(s_demo->prefixo, "01230107");
    for (const char *folder : {"TORVAN/EXE", "TORVAN/EXE/2007", "TORVAN/INS/INT_CONT", "TORVAN/INS/KRDW",
                               "TORVAN/KRD/CE0123/PM01/2007"})
        EXPECT_TRUE(QDir(root + "/" + folder).exists()) << folder;

    const QStringList expected = {
        "", "*VILA DEMONSTRACAO CE =", "#2007 =",
        "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01", ""};
    EXPECT_EQ(readLines(root + "/TORVAN/EXE/KRD.MAP"), expected);
    EXPECT_EQ(readLines(root + "/TORVAN/EXE/FP0000.BNC"), expected);
    EXPECT_EQ(s_demo->mapLine, expected.at(3));

    // The stored database folder, with C: as the installation root, is the folder the tables are in.
    const QStringList words = s_demo->mapLine.section('=', 1).split(' ');
    ASSERT_EQ(words.size(), 5);
    QString stored = words[2] + "\\KRD\\" + words[3] + "\\" + words[4] + "\\" + words[1] + "\\";
    ASSERT_TRUE(stored.startsWith("C:"));
    stored = root + stored.mid(2).replace('\\', '/');
    EXPECT_EQ(stored, s_demo->databaseFolder);

    const QStringList ini = readLines(root + "/TORVAN/INS/TORVAN.INI");
    ASSERT_GE(ini.size(), 5);
    EXPECT_EQ(ini[0], QString::fromUtf8("CONFIGURAÇÕES DE INICIALIZAÇÃO DO SISTEMAS DA FOLHA DE PAGAMENTO"));
    EXPECT_EQ(ini[2].left(70).trimmed(), "PREFEITURA MUNICIPAL DE VILA DEMONSTRACAO");
    EXPECT_EQ(ini[2].mid(70), "= NOME LOCAL ");

    auto municipios = xbase::Table::open(root + "/TORVAN/EXE/MUNICBR.DBF");
    ASSERT_EQ(municipios->recordCount(), 1);
    EXPECT_EQ(text(*municipios, 1, "CDMUNI"), "0123"); // characters 3-6 of CE0123
    EXPECT_EQ(xbase::Table::open(root + "/TORVAN/EXE/KRD.INT")->recordCount(), 0);
    EXPECT_TRUE(QFile::exists(root + "/TORVAN/INS/INT_CONT/CONTROLE.DBF"));
}

TEST_F(DemoTest, CreatesEveryTableOfTheFolderFromTheCatalogue)
{
    QSet<QString> files;
    for (const QString &f : QDir(s_demo->databaseFolder).entryList(QDir::Files))
        files.insert(f.toUpper());
    for (const TableDef &t : catalog()) {
        const QString name =
            tableFileName(t, {s_demo->entidade, s_demo->mes, s_demo->ano, s_demo->prefixo}).toUpper();
        const bool expected = t.scope == TableScope::EntityMonth || t.scope == TableScope::EntityYear ||
                              t.scope == TableScope::Entity || t.scope == TableScope::Folder ||
                              t.scope == TableScope::FolderMonth || t.scope == TableScope::Sim;
        EXPECT_EQ(files.contains(name), expected) << name.toStdString();
    }
    EXPECT_TRUE(files.contains("KRDD0101.JAN"));
    EXPECT_TRUE(files.contains("KRDD0114.D07"));
    EXPECT_FALSE(files.contains("KRDD0102.C01")); // no complementary payroll was made
    EXPECT_FALSE(files.contains("KRDD9901.DBF")); // not an older-arrangement folder
}

TEST_F(DemoTest, RegistryHasValidServantsInKnownDepartmentsPositionsAndBonds)
{
    auto pessoal = table("KRDDXX01.MMM");
    auto folha = table("KRDDXX02.MMM");
    auto cargos = table("KRDDXX05.MMM");
    auto lotacoes = table("KRDDXX06.MMM");
    auto entidade = table("KRDD9903.DBF");
    auto bancos = table("KRDD9911.DBF");
    auto dependentes = table("KRDD9912.DBF");
    ASSERT_EQ(pessoal->recordCount(), 40);
    ASSERT_EQ(folha->recordCount(), 40);
    ASSERT_EQ(entidade->recordCount(), 1);
    EXPECT_EQ(text(*entidade, 1, "CODIGO"), "01");
    EXPECT_TRUE(ValidaCNPJ(text(*entidade, 1, "CGC")));

    QSet<QString> positions, departments, agencies;
    for (int r = 1; r <= cargos->recordCount(); ++r)
        positions.insert(text(*cargos, r, "CODIGO"));
    for (int r = 1; r <= lotacoes->recordCount(); ++r) {
        const QString code = text(*lotacoes, r, "CODIGO");
        departments.insert(code);
        // Every sector's secretaria exists.
        EXPECT_GE(lotacoes->find({0}, {code.left(3) + "000"}).size(), 1) << code.toStdString();
    }
    for (int r = 1; r <= bancos->recordCount(); ++r)
        agencies.insert(text(*bancos, r, "NUMBANCO") + text(*bancos, r, "NUMAGENCIA"));

    QSet<QString> registrations, cpfs;
    QSet<QString> bonds;
    int secretariaLevel = 0;
    for (int r = 1; r <= 40; ++r) {
        const QString m = text(*pessoal, r, "MATRICULA");
        SCOPED_TRACE(m.toStdString());
        ASSERT_EQ(m.size(), 8);
        EXPECT_EQ(m.at(6), '-');
        EXPECT_EQ(m.mid(7), DigitoModulo11(m.left(6)));
        EXPECT_FALSE(registrations.contains(m));
        registrations.insert(m);
        EXPECT_EQ(text(*folha, r, "MATRICULA"), m); // the payroll rows follow the registry
        const QString cpf = text(*pessoal, r, "CPF");
        EXPECT_TRUE(ValidaCPF(cpf)) << cpf.toStdString();
        EXPECT_NE(cpf, QString(11, cpf.at(0)));
        EXPECT_FALSE(cpfs.contains(cpf));
        cpfs.insert(cpf);
        EXPECT_TRUE(positions.contains(text(*pessoal, r, "FUNCAO")));
        const QString lotacao = text(*pessoal, r, "LOTACAO");
        EXPECT_TRUE(departments.contains(lotacao));
        secretariaLevel += lotacao.endsWith("000");
        const QString bond = text(*pessoal, r, "SISTEMA");
        bonds.insert(bond);
        EXPECT_FALSE(text(*entidade, 1, ("NOMEVINC" + bond).toLatin1().constData()).isEmpty());
        EXPECT_TRUE(agencies.contains(text(*pessoal, r, "CONTABANCO").left(8)));
        EXPECT_FALSE(text(*pessoal, r, "NOME").isEmpty());
        EXPECT_TRUE(get(*pessoal, r, "DTADMISSAO").toDate() >
                    get(*pessoal, r, "DTNASC").toDate().addYears(18));
        EXPECT_GT(number(*folha, r, "SALARIO"), 0.0);
        // The dependant counts agree with the dependants table.
        int sf = 0, ir = 0;
        for (int d : dependentes->find({dependentes->fieldIndex("MATRICULA")}, {m})) {
            sf += get(*dependentes, d, "DEPSF").toBool();
            ir += get(*dependentes, d, "DEPIR").toBool();
        }
        EXPECT_EQ(number(*pessoal, r, "NUMDEPSF"), sf);
        EXPECT_EQ(number(*pessoal, r, "NUMDEPIR"), ir);
        EXPECT_EQ(number(*folha, r, "NUMDEPSF"), sf);
    }
    EXPECT_GE(bonds.size(), 2);
    EXPECT_LT(secretariaLevel, 40);
    // The next admission continues after the numbers in use.
    EXPECT_GE(number(*entidade, 1, "SEQMATRIC"), 1.0);
}

TEST_F(DemoTest, TaxTablesHoldThe2007RowsInPhysicalOrder)
{
    struct Row {
        double a, b, c, d;
    };
    auto check = [](const xbase::Table &t, const char *last, const QList<Row> &rows) {
        ASSERT_EQ(t.recordCount(), rows.size());
        for (int r = 1; r <= rows.size(); ++r) {
            SCOPED_TRACE(r);
            const Row &e = rows[r - 1];
            EXPECT_DOUBLE_EQ(number(t, r, "VALINF"), e.a);
            EXPECT_DOUBLE_EQ(number(t, r, "VALSUP"), e.b);
            EXPECT_DOUBLE_EQ(number(t, r, "ALIQUOTA"), e.c);
            EXPECT_DOUBLE_EQ(number(t, r, last), e.d);
        }
    };
    check(*table("KRDD9907.MMM"), "VALMAX",
          {{0.00, 868.29, 7.65, 318.37},
           {868.30, 1140.00, 8.65, 318.37},
           {1140.01, 1447.14, 9.00, 318.37},
           {1447.15, 2894.28, 11.00, 318.37}});
    check(*table("KRDD9908.MMM"), "DEDUCAO",
          {{0.00, 1313.69, 0.00, 0.00},
           {1313.70, 2625.12, 15.00, 197.05},
           {2625.13, 999999999.99, 27.50, 525.19}});
    check(*table("KRDD9930.MMM"), "VALMAX",
          {{0.00, 868.29, 11.00, 318.37},
           {868.30, 1140.00, 11.00, 318.37},
           {1140.01, 1447.14, 11.00, 318.37},
           {1447.15, 999999999.99, 11.00, 318.37}});

    const double values[] = {350.00, 23.08, 16.26, 449.93, 676.27, 132.05, 23.08, 16.26, 449.93, 676.27};
    auto mensal = table("KRDD9909.MMM");
    ASSERT_EQ(mensal->recordCount(), 10);
    for (int r = 1; r <= 10; ++r)
        EXPECT_DOUBLE_EQ(number(*mensal, r, "VALOR"), values[r - 1]) << r;
}

TEST_F(DemoTest, EventsBanksUsersAndMonthControl)
{
    auto eventos = table("KRDD9910.DBF");
    auto legal = table("KRDW9910.DBF");
    ASSERT_EQ(eventos->recordCount(), legal->recordCount());
    QSet<QString> codes;
    for (int r = 1; r <= eventos->recordCount(); ++r) {
        codes.insert(text(*eventos, r, "CODIGO"));
        // An earning always has its budget class, or the closing could not classify it.
        const QString flags = text(*legal, r, "FLAGS");
        if (text(*eventos, r, "NATUREZA") == "P")
            EXPECT_TRUE(flags == "1O" || flags == "1E") << flags.toStdString();
        else
            EXPECT_EQ(flags, "2");
    }
    for (const char *fixed : {"K1", "K8", "K9", "W1", "W5", "Y0", "YC"})
        EXPECT_TRUE(codes.contains(fixed)) << fixed;
    const int w5 = eventos->find({0}, {QStringLiteral("W5")}).value(0);
    EXPECT_EQ(text(*eventos, w5, "DESCRICAO"), "SALARIO FAMILIA");
    EXPECT_EQ(text(*eventos, w5, "ABREVIA"), "*FIXO*");
    EXPECT_EQ(text(*eventos, w5, "OBS"), "#FIXO#");

    auto bancos = table("KRDD9911.DBF");
    QStringList banks;
    for (int r = 1; r <= bancos->recordCount(); ++r) {
        banks << text(*bancos, r, "NUMBANCO");
        const QString ag = text(*bancos, r, "NUMAGENCIA");
        ASSERT_EQ(ag.size(), 5);
        EXPECT_EQ(ag.mid(4), DigitoModulo11(ag.left(4)));
    }
    EXPECT_EQ(banks, QStringList({"001", "104", "237", "341", "399"}));

    for (const char *users : {"KRDD9904.DBF", "KRDW9904.DBF"}) {
        auto t = table(users);
        ASSERT_EQ(t->recordCount(), 1) << users;
        EXPECT_EQ(text(*t, 1, "USUARIO"), s_demo->administrator);
        EXPECT_EQ(text(*t, 1, "DIREITOS").size(), 200);
        EXPECT_EQ(text(*t, 1, "PASSWORD"), QString());
    }

    auto controle = table("KRDW0001.DBF");
    ASSERT_EQ(controle->recordCount(), 1);
    EXPECT_EQ(text(*controle, 1, "ANO_MES"), "200701");
    auto entidade = table("KRDD9903.DBF");
    EXPECT_EQ(text(*entidade, 1, "ANO"), "2007");
    EXPECT_EQ(text(*entidade, 1, "SEQFGTS"), "2007.00");
    EXPECT_EQ(text(*entidade, 1, "NOMEVINC2"), QString::fromUtf8("ESTATUTÁRIO"));
    // The signatory: RODAPE2A holds the name, RODAPE2B the title.
    EXPECT_EQ(text(*entidade, 1, "RODAPE2A"), "MARIA DO SOCORRO FEITOSA");
    EXPECT_EQ(text(*entidade, 1, "RODAPE2B"), QString::fromUtf8("SECRETÁRIA DE ADMINISTRAÇÃO"));
}

// An independent reader sees the demo's registry: count, registrations and accented texts in Windows-1252.
TEST_F(DemoTest, IndependentReaderSeesTheRegistry)
{
    const char *script = R"(
import sys
from dbfread import DBF
p = DBF(sys.argv[1], encoding='cp1252')
rows = list(p)
print(len(rows))
print(rows[0]['MATRICULA'])
e = list(DBF(sys.argv[2], encoding='cp1252'))[0]
print(e['NOMEVINC2'])
print(e['CODIGO'])
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, s_demo->databaseFolder + "KRDD0101.JAN",
                                  s_demo->databaseFolder + "KRDD9903.DBF"});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    ASSERT_GE(out.size(), 4);
    EXPECT_EQ(out[0], "40");
    EXPECT_EQ(out[1], text(*table("KRDDXX01.MMM"), 1, "MATRICULA"));
    EXPECT_EQ(out[2], QString::fromUtf8("ESTATUTÁRIO"));
    EXPECT_EQ(out[3], "01");
}

// The court data every court file of the demo month reads, as an independent reader sees it.
TEST_F(DemoTest, CourtDataReadsBackForTheDemoMonth)
{
    const char *script = R"(
import sys, json
from dbfread import DBF
d = sys.argv[1]
def rows(n): return list(DBF(d + n, encoding='cp1252'))
def s(v): return '' if v is None else str(v).strip()
out = {}
out['texto'] = rows('KRDD9903.DBF')[0]['TEXTO'].split('\r\n')
comp = rows('KRDW9915.DBF')
out['comAto'] = sum(1 for r in comp if s(r['NUMDECRETO']) and r['DTDECRETO'] and s(r['TIPDECRETO']) == '2')
out['paramtcm'] = [r['PARAMTCM'] for r in comp if s(r['PARAMTCM'])]
out['reingresso'] = [[s(r['MATRICULA']), r['DTREINGRES'].isoformat()] for r in comp if r['DTREINGRES']]
out['orgaos'] = {s(r['CODIGO']): [s(r['CODORGAO']), s(r['NUMCONTAB']), s(r['TIPOORGAO'])] for r in rows('KRDW9906.DBF')}
out['cargos'] = {s(r['CODIGO']): [r['TCMDADOS'], s(r['LEICRIA']), s(r['NIVELESC'])] for r in rows('KRDW9905.DBF')}
ev = {s(r['CODIGO']): r for r in rows('KRDW9910.DBF')}
out['eventosComAto'] = sum(1 for r in ev.values() if s(r['NUMDECRETO']) and r['DATDECRETO'] and s(r['NUMAMPARO']))
out['extintos'] = [[k, r['DATDECEXT'].isoformat()] for k, r in ev.items() if r['DATDECEXT']]
out['diarias'] = [[s(r['ANODIARIAS']) + s(r['MESDIARIAS']), s(r['MATRICULA']), r['NUMDIARIAS'], s(r['DESTINO'])[-2:]] for r in rows('KRDW9927.DBF')]
out['afastamentos'] = [[s(r['ANOREF']) + s(r['MESREF']), s(r['CODAFAST'])] for r in rows('KRDW9917.DBF')]
out['desligamentos'] = [[s(r['MATRICULA']), s(r['ANORESC']) + s(r['MESRESC']), s(r['TIPDESLIG'])] for r in rows('KRDW9928.DBF')]
folha = {s(r['MATRICULA']): [s(r['COD%d' % i]) for i in range(1, 10)] for r in rows('KRDD0102.JAN')}
itens = rows('KRDW9933.DBF')
out['itens'] = len(itens)
out['itensForaDaFolha'] = [s(r['MATRICULA']) + ' ' + s(r['CODITEM']) for r in itens if s(r['CODITEM']) not in folha.get(s(r['MATRICULA']), []) and s(r['CODITEM'])[0] not in 'KWY']
out['semSalario'] = sorted(set(folha) - {s(r['MATRICULA']) for r in itens if s(r['CODITEM']) == 'K1'})
out['decimo'] = len(rows('KRDD0114.D07'))
out['suspensos'] = [r['DATEXPSUSP'].isoformat() for r in itens if r['DATEXPSUSP']]
print(json.dumps(out))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, s_demo->databaseFolder});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    auto lista = [&](const char *chave) { return o.value(QLatin1String(chave)).toArray(); };

    // The entity's court lines: the seven bonds and the six laws.
    const QJsonArray texto = lista("texto");
    ASSERT_EQ(texto.size(), 13);
    EXPECT_EQ(texto[1].toString(), QStringLiteral("[VINC2]=ABBBB"));
    EXPECT_EQ(texto[7].toString(), QStringLiteral("[41]=00000123115031990DIARIO OFICIAL DO MUNICIPIO"));
    EXPECT_TRUE(texto[12].toString().startsWith(QStringLiteral("[46]=")));

    // Every servant has an appointment act and his court letters, all valid.
    EXPECT_EQ(o.value("comAto").toInt(), 40);
    const QJsonArray param = lista("paramtcm");
    EXPECT_EQ(param.size(), 40);
    for (const QJsonValue &v : param)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Q][A-J][A-I][A-F][AB]$")).match(v.toString()).hasMatch())
            << v.toString().toStdString();

    // Secretarias are managing units, their sectors budget units; the positions carry their court data.
    const QJsonObject orgaos = o.value("orgaos").toObject();
    EXPECT_EQ(orgaos.value("001000").toArray()[1].toString(), QStringLiteral("UG=0000101"));
    EXPECT_EQ(orgaos.value("001001").toArray()[1].toString(), QStringLiteral("UG=0000101 UO=0001001"));
    EXPECT_EQ(orgaos.value("005000").toArray()[2].toString(), QStringLiteral("A"));
    const QJsonObject cargos = o.value("cargos").toObject();
    EXPECT_EQ(cargos.value("009").toArray()[0].toString(), QStringLiteral("BCCE"));
    EXPECT_EQ(cargos.value("001").toArray()[0].toString(), QStringLiteral("AAAB"));
    EXPECT_EQ(cargos.value("002").toArray()[0].toString(), QStringLiteral("   C"));
    EXPECT_EQ(cargos.value("001").toArray()[1].toString(), QStringLiteral("12"));

    // Every event has its acts; the loose overtime is extinguished in the month.
    EXPECT_EQ(o.value("eventosComAto").toInt(), table("KRDD9910.DBF")->recordCount());
    EXPECT_EQ(lista("extintos"), QJsonArray({QJsonArray({"05", "2007-01-10"})}));

    // Allowances, leaves, termination acts and items of the demo month, none for the first servants.
    QSet<QString> primeiros;
    auto pessoal = table("KRDDXX01.MMM");
    for (int r = 1; r <= 10; ++r)
        primeiros << text(*pessoal, r, "MATRICULA").trimmed();
    const QJsonArray diarias = lista("diarias");
    EXPECT_GE(diarias.size(), 2);
    for (const QJsonValue &v : diarias) {
        const QJsonArray d = v.toArray();
        EXPECT_EQ(d[0].toString(), QStringLiteral("200701"));
        EXPECT_FALSE(primeiros.contains(d[1].toString()));
        EXPECT_EQ(d[3].toString(), QStringLiteral("CE"));
    }
    EXPECT_GE(lista("afastamentos").size(), 1);
    const QJsonArray desligamentos = lista("desligamentos");
    ASSERT_EQ(desligamentos.size(), 2);
    EXPECT_EQ(desligamentos[0].toArray()[1].toString(), QStringLiteral("200701"));
    EXPECT_EQ(desligamentos[1].toArray()[1].toString(), QStringLiteral("200606"));
    // The servant terminated last year comes back in the month.
    const QJsonArray reingresso = lista("reingresso");
    ASSERT_EQ(reingresso.size(), 1);
    EXPECT_EQ(reingresso[0].toArray()[0].toString(), desligamentos[1].toArray()[0].toString());
    EXPECT_EQ(reingresso[0].toArray()[1].toString(), QStringLiteral("2007-01-02"));
    EXPECT_GE(o.value("itens").toInt(), 5);
    // The items granted are the payroll row's events and the fixed items: every servant has his salary's.
    EXPECT_TRUE(lista("itensForaDaFolha").isEmpty());
    EXPECT_TRUE(lista("semSalario").isEmpty());
    // The year's 13th salary is left to the program's own demo (DemoOptions::completa).
    EXPECT_EQ(o.value("decimo").toInt(), 0);
    EXPECT_GE(lista("suspensos").size(), 1);
}

TEST(Demo, SameSeedGivesTheSameRegistry)
{
    QTemporaryDir a, b, c;
    const auto da = createDemoInstallation(a.path(), {5, 1, 99});
    const auto db = createDemoInstallation(b.path(), {5, 1, 99});
    const auto dc = createDemoInstallation(c.path(), {5, 1, 100});
    auto records = [](const DemoInstallation &d, const char *file) {
        auto t = xbase::Table::open(d.databaseFolder + file);
        QList<QList<QVariant>> rows;
        for (int r = 1; r <= t->recordCount(); ++r)
            rows << t->record(r);
        return rows;
    };
    for (const char *file : {"KRDD0101.JAN", "KRDD0102.JAN", "KRDD9912.DBF", "KRDW9915.DBF"})
        EXPECT_EQ(records(da, file), records(db, file)) << file;
    EXPECT_NE(records(da, "KRDD0101.JAN"), records(dc, "KRDD0101.JAN"));
}

TEST(Demo, MonthDecidesTheMonthlyTablesAndTheMinimumWage)
{
    struct Case {
        int month;
        const char *code;
        double minimumWage;
    };
    for (const Case &c : {Case{3, "MAR", 350.00}, Case{4, "ABR", 380.00}, Case{12, "DEZ", 380.00}}) {
        SCOPED_TRACE(c.code);
        QTemporaryDir dir;
        const auto d = createDemoInstallation(dir.path(), {2, c.month, 1});
        EXPECT_EQ(d.mes, c.code);
        EXPECT_TRUE(QFile::exists(d.databaseFolder + "KRDD0101." + c.code));
        EXPECT_FALSE(QFile::exists(d.databaseFolder + "KRDD0101.JAN") && c.month != 1);
        auto mensal = xbase::Table::open(d.databaseFolder + "KRDD9909." + c.code);
        EXPECT_DOUBLE_EQ(number(*mensal, 1, "VALOR"), c.minimumWage);
        auto controle = xbase::Table::open(d.databaseFolder + "KRDW0001.DBF");
        EXPECT_EQ(text(*controle, 1, "ANO_MES"), "2007" + MesNumero(c.code));
    }
}

TEST(Demo, RefusesAnExistingInstallationAndABadMonth)
{
    QTemporaryDir dir;
    createDemoInstallation(dir.path(), {1, 1, 1});
    auto before = xbase::Table::open(dir.path() + "/TORVAN/KRD/CE0123/PM01/2007/KRDD0101.JAN")->recordCount();
    EXPECT_THROW(createDemoInstallation(dir.path(), {3, 1, 1}), std::runtime_error);
    EXPECT_EQ(xbase::Table::open(dir.path() + "/TORVAN/KRD/CE0123/PM01/2007/KRDD0101.JAN")->recordCount(),
              before);
    QTemporaryDir other;
    for (DemoOptions bad :
         {DemoOptions{1, 13, 1}, DemoOptions{1, 0, 1}, DemoOptions{-1, 1, 1}, DemoOptions{200001, 1, 1}}) {
        EXPECT_THROW(createDemoInstallation(other.path(), bad), std::runtime_error);
        EXPECT_FALSE(QDir(other.path() + "/TORVAN").exists());
    }

    // An installation without this database keeps its map untouched.
    QTemporaryDir installed;
    QDir().mkpath(installed.path() + "/TORVAN/EXE");
    QFile map(installed.path() + "/TORVAN/EXE/KRD.MAP");
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("*OUTRA CIDADE PB =\r\n");
    map.close();
    EXPECT_THROW(createDemoInstallation(installed.path(), {1, 1, 1}), std::runtime_error);
    EXPECT_EQ(readLines(installed.path() + "/TORVAN/EXE/KRD.MAP"), QStringList({"*OUTRA CIDADE PB =", ""}));
    EXPECT_FALSE(QDir(installed.path() + "/TORVAN/KRD").exists());
}

TEST(Demo, TwoThousandServantsInReasonableTime)
{
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const auto d = createDemoInstallation(dir.path(), {2000, 1, 7});
    const qint64 ms = timer.elapsed();
    EXPECT_LT(ms, 30000) << "took " << ms << " ms";
    auto pessoal = xbase::Table::open(d.databaseFolder + "KRDD0101.JAN");
    ASSERT_EQ(pessoal->recordCount(), 2000);
    QSet<QString> registrations;
    for (int r = 1; r <= 2000; ++r)
        registrations.insert(text(*pessoal, r, "MATRICULA"));
    EXPECT_EQ(registrations.size(), 2000);
}

// The program's demo has a second municipality whose entity reports to the SAGRES court: its own map entry and
// folder, position types as digits 1-5 and act numbers of digits; the first entity keeps the letters.
TEST(Demo, TheSagresEntityHasDigitTypesAndNumericActs)
{
    QTemporaryDir dir;
    DemoOptions o;
    o.completa = true;
    const DemoInstallation d = createDemoInstallation(dir.path(), o);
    ASSERT_EQ(d.sagresDatabaseFolder, dir.path() + QStringLiteral("/TORVAN/KRD/PB0456/PM01/2007/"));
    EXPECT_EQ(readLines(dir.path() + "/TORVAN/EXE/KRD.MAP"),
              QStringList({"", "*VILA DEMONSTRACAO CE =", "#2007 =", d.mapLine, "*SERRA DEMONSTRACAO PB =", "#2007 =",
                           "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN PB0456 PM01", ""}));
    auto cargos = xbase::Table::open(d.sagresDatabaseFolder + "KRDW9905.DBF");
    for (int r = 1; r <= cargos->recordCount(); ++r)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-5]$")).match(text(*cargos, r, "TIPOCARGO")).hasMatch());
    auto complemento = xbase::Table::open(d.sagresDatabaseFolder + "KRDW9915.DBF");
    EXPECT_EQ(complemento->recordCount(), 12);
    for (int r = 1; r <= complemento->recordCount(); ++r)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(text(*complemento, r, "NUMDECRETO")).hasMatch())
            << text(*complemento, r, "NUMDECRETO").toStdString();
    auto entidade = xbase::Table::open(d.sagresDatabaseFolder + "KRDD9903.DBF");
    EXPECT_EQ(text(*entidade, 1, "UF"), "PB");
    EXPECT_TRUE(ValidaCNPJ(text(*entidade, 1, "CGC")));
    auto primeira = xbase::Table::open(d.databaseFolder + "KRDW9905.DBF");
    EXPECT_EQ(text(*primeira, 1, "TIPOCARGO"), "B");
    // The year's 13th salary of every servant, read by python3-dbfread; the document model.
    for (const QString &pasta : {d.databaseFolder, d.sagresDatabaseFolder}) {
        QProcess py;
        py.start("/usr/bin/python3",
                 {"-c",
                  "import sys\nfrom dbfread import DBF\n"
                  "r = list(DBF(sys.argv[1] + 'KRDD0114.D07'))\n"
                  "print(len(r), all(x['SALARIO13'] >= 350 and 0 < x['LIQUIDO13'] <= x['SALARIO13'] for x in r))",
                  pasta});
        ASSERT_TRUE(py.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
                  pasta == d.databaseFolder ? QStringLiteral("40 True") : QStringLiteral("12 True"));
        EXPECT_TRUE(QFileInfo(pasta + "DOCUMENTOS/CONTRATO.docx").size() > 0);
    }
}
