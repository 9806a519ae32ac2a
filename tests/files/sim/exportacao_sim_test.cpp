/*
 * Checks the export that turns nine SIM tables into text files laid out by month under a court,
 * year and organ folder, and that copies the month holding payroll agents. The fixture builds
 * tables, database and folders in a temporary directory; the tests change rows, options or the
 * drive mapping, run the export and look at its result, the log kept in memory and the files on
 * disk. A separate Python reader parses the files, so the layout is not judged by the exporter's
 * own code. The last test hands the exported tree to the import and compares what it stored.
 */
#include "files/sim/exportacao_sim.h"

#include "data/catalog.h"
#include "files/armazem_linhas.h"
#include "files/criticas.h"
#include "files/sim/importacao_sim.h"
#include "platform/shell/pathmap.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include "../linhas_dbfread.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include "linhas_teste.h"

#include <gtest/gtest.h>

using namespace krd;
using namespace krd::files;

// gtest finds PrintTo through the namespace of the argument's type. QString is in the global
// namespace, so this stays outside the unnamed namespace below; inside it, failed comparisons
// would no longer show the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using testes::Row;
using testes::acrescentaLinhas;

// A file that cannot be opened gives the same empty array as an empty file. Comparing two results
// therefore proves something only after the file names have been compared, as the tests below do.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files under a folder as the reader written from the court's layout sees them; fails the test when a
// line breaks the layout.
QJsonObject lidoPeloLeitor(const QString &pasta)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/cpf_reader.py"), pasta});
    // The exit code and the output are read after this wait, which allows the reader one minute.
    // The checks are EXPECTs because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The object is keyed by the file's path below the folder, such as
    // 123/2024/AAAA/03/AP202403.CPF, and each value is an array with one object per line. Output
    // that is not JSON gives an empty object, so the comparisons that follow fail too.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Gives bare names without their path, sorted, and leaves subfolders out. A folder that does not
// exist gives an empty list, the same as an empty folder.
QStringList arquivosEm(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

// Each code is both the name of a table (AP.DBF) and the start of the exported file's name
// (AP202403.CPF). The order here does not matter: expected names are sorted before they are
// compared.
const QStringList kNove = {"AP", "DS", "RA", "IR", "ER", "CR", "SR", "FP", "AF"};

// Holds the columns that the kinds about an agent share. TPDOCUMENT starts as 951, the value for
// AP; rows for the other tables put their own number over it. The month is given as year and
// month, as in 202403.
Row agente(const char *am, const char *cpf)
{
    return Row{{"AM", am},           {"TPDOCUMENT", "951"}, {"CDTCMCE", "123"},   {"DTVERORCA", "202400"},
               {"CDORGAO", "02"},    {"CDUNIDADE", "01"},   {"CDCPFAGENT", cpf},  {"FRMINGRESS", "A"},
               {"TIPOVINCUL", "B"},  {"NUEXPENOME", "0000000012"}};
}

// An installation root with its court table, a database folder with the entity (a city hall) and its
// departments, and the nine tables holding January (one agent) and March 2024 (every kind), beside rows of
// 2023 and a deleted March row that never leave.
class ExportaTabelasSIM : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        raiz = dir.path() + QStringLiteral("/TORVAN");
        banco = dir.path() + QStringLiteral("/BANCO/");
        tabelas = dir.path() + QStringLiteral("/TABELAS/");
        copias = dir.path() + QStringLiteral("/COPIAS");
        QDir().mkpath(raiz + QStringLiteral("/EXE"));
        QDir().mkpath(banco);
        QDir().mkpath(copias);
        // The row for 0999 comes before the wanted one, so a lookup that took the first row would
        // give 999 instead of 123.
        acrescentaLinhas(raiz + QStringLiteral("/EXE"), QStringLiteral("TAB_TRCE.DBF"),
                   {{{"COD", "0999"}, {"CD_TRIB", "999"}}, {{"COD", "0123"}, {"CD_TRIB", "123"}}});
        // The description begins with "Prefeitura", which makes the organ folder AAAA. The
        // department's 02 in the next table therefore does not show in the path.
        acrescentaLinhas(banco, QStringLiteral("KRDD9903.DBF"),
                   {{{"CODIGO", "01"}, {"DESCRICAO", "Prefeitura Municipal de Teste"}}});
        acrescentaLinhas(banco, QStringLiteral("KRDW9906.DBF"), {{{"CODIGO", "010000"}, {"CODORGAO", "02"}}});
        // The court's program keeps the agent's whole name; the line takes its first 40 characters.
        QDir().mkpath(tabelas);
        // The field list is a copy, so widening a column here leaves the catalog's own definition
        // as it was for the other tests.
        QList<xbase::FieldDef> ap = catalogTable(QStringLiteral("PPPPPPPPAP.DBF"))->fields;
        for (xbase::FieldDef &f : ap)
            if (f.name == QLatin1String("NOMEAGENTE"))
                f.length = 60;
        // With 60 characters the column takes the 45-character name given below whole. The cut to
        // 40 seen in the exported line is then the work of the export and not of the table.
        xbase::Table::create(tabelas + QStringLiteral("AP.DBF"), ap);
        // Comes after AP.DBF has been created. The 60-character column lasts only as long as this
        // call leaves an existing table as it is.
        createSimTables(tabelas);

        Row ap1 = agente("202401", "11111111111");
        ap1.insert("NOMEAGENTE", "AGENTE DE JANEIRO");
        ap1.insert("CARHORSEMA", "40");
        // The CPF has nine digits and CARHORSEMA is not set. The export test uses this row to see
        // short and empty values filled with blanks up to the width of their column.
        Row ap3 = agente("202403", "123456789");
        ap3.insert("NOMEAGENTE", QStringLiteral("MARIA DAS GRAÇAS DE SOUZA E SILVA FERREIRA XY"));
        ap3.insert("ENDEREAGEN", "RUA A, 10 - CENTRO");
        ap3.insert("DTNASCAGEN", "19800131");
        Row ap3b = agente("202403", "22222222222");
        Row apVelho = agente("202303", "33333333333");
        // The order fixes the record numbers that the tests rely on: 1 is January, 2 and 3 are
        // March, 4 is 2023 and 5 is the March row deleted next. Rows appended by a test start at
        // 6.
        acrescentaLinhas(tabelas, QStringLiteral("AP.DBF"), {ap1, ap3, ap3b, apVelho, agente("202403", "44444444444")});
        {
            // The table is opened in a block of its own, so this handle is gone before the other
            // tables are filled and the export opens this one.
            auto t = xbase::Table::open(xbase::resolvePath(tabelas, QStringLiteral("AP.DBF")));
            t->setDeleted(5, true);
        }
        Row ds = agente("202403", "22222222222");
        ds.insert("TPDOCUMENT", "952");
        ds.insert("NUEXPEDESL", "5/2024");
        ds.insert("DTEXPEDESL", "20240315");
        acrescentaLinhas(tabelas, QStringLiteral("DS.DBF"), {ds});
        Row ra = agente("202403", "22222222222");
        ra.insert("TPDOCUMENT", "953");
        ra.insert("NUEXPEREIN", "R-1");
        acrescentaLinhas(tabelas, QStringLiteral("RA.DBF"), {ra});
        // Rows of IR and ER describe a pay item and not a person, so they carry none of the
        // agent's columns and do not start from agente().
        auto item = [](const char *tp, const char *codigo) {
            return Row{{"AM", "202403"},   {"TPDOCUMENT", tp},       {"CDTCMCE", "123"}, {"CDITEMREMU", codigo},
                       {"TPITEMREMU", "R"}, {"DEITEMREMU", "SALARIO"}, {"CLASSIITEM", "O"}};
        };
        acrescentaLinhas(tabelas, QStringLiteral("IR.DBF"), {item("954", "1901")});
        acrescentaLinhas(tabelas, QStringLiteral("ER.DBF"), {item("955", "1113")});
        Row cr = agente("202403", "123456789");
        cr.insert("TPDOCUMENT", "956");
        cr.insert("CDITEMREMU", "1901");
        acrescentaLinhas(tabelas, QStringLiteral("CR.DBF"), {cr});
        Row sr = agente("202403", "123456789");
        sr.insert("TPDOCUMENT", "957");
        sr.insert("CDITEMREMU", "1901");
        sr.insert("NUMEXPSUSP", "S-9");
        acrescentaLinhas(tabelas, QStringLiteral("SR.DBF"), {sr});
        // The third decimal of 1234.567 is there to be rounded: the exported line must show
        // 1234.57. The zero checks that an amount of nothing is still written out in full width.
        acrescentaLinhas(tabelas, QStringLiteral("FP.DBF"),
                   {{{"AM", "202403"},
                     {"TPDOCUMENT", "958"},
                     {"CDTCMCE", "123"},
                     {"DTVERORCA", "202400"},
                     {"CDORGAO", "02"},
                     {"CDUNIDADE", "01"},
                     {"DTCOMPFPAG", "202403"},
                     {"TPFOPAGAME", "AN"},
                     {"DTEMISFPAG", "20240331"},
                     {"DTREFEDOCU", "202403"},
                     {"TTPROVORCA", 1234.567},
                     {"TTDEDUCOES", 10.0},
                     {"TTPROVEXTR", 0.0}}});
        // Makes a payroll row. These rows exist for March alone, and a month with an AF file is
        // the one whose files are copied to the destination folder.
        auto af = [](const char *cpf, const char *codigo, double valor) {
            return Row{{"AM", "202403"},         {"TPDOCUMENT", "959"},  {"CDTCMCE", "123"},
                       {"DTVERORCA", "202400"},  {"CDORGAO", "02"},      {"CDUNIDADE", "01"},
                       {"DTCOMPFPAG", "202403"}, {"TPFOPAGAME", "AN"},   {"DTEMISFPAG", "20240331"},
                       {"CDCPFAGENT", cpf},      {"FRMINGRESS", "A"},    {"TIPOVINCUL", "B"},
                       {"NUEXPENOME", "0000000012"}, {"CDITEMREMU", codigo}, {"VLITEMREMU", valor},
                       {"CLASSIITEM", "O"}};
        };
        acrescentaLinhas(tabelas, QStringLiteral("AF.DBF"), {af("123456789", "1901", 1500.0), af("22222222222", "1113", 0.5)});

        db.open(banco);
        // The context holds the addresses of the fixture's connection and log, so both must
        // outlive every export run with it. refaz() reopens the same objects and the addresses
        // stay good.
        contexto.connection = &db;
        contexto.folder = banco;
        contexto.entityCode = QStringLiteral("01");
        contexto.year = QStringLiteral("2024");
        log.abreEmMemoria();
        contexto.criticas = &log;
        // integracaoAtiva is not set here. The test of the mapped drive turns it on to get the
        // second copy.
        opcoes.pasta = tabelas;
        opcoes.raiz = raiz;
        opcoes.municipio = QStringLiteral("0123");
        opcoes.pastaDestino = copias;
    }

    // Everything made again from nothing.
    void refaz()
    {
        // The connection is closed first so that it holds no table in the folder about to be
        // removed.
        db.close();
        // This removes the temporary folder itself and not just its contents, hence the mkpath
        // that follows. The path stays the same, so texts built from raiz or tabelas before the
        // call still match afterwards.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        // Clears options that a case may have changed, including those SetUp does not assign.
        opcoes = {};
        SetUp();
    }

    // Ends with a slash, so callers append the month directly. 123 is the court's code for
    // municipality 0123, and AAAA is the folder of a city hall.
    QString orgao() const { return raiz + QStringLiteral("/SIM/123/2024/AAAA/"); }
    // Builds a new exporter for each call, so changes a test made to the options or the context
    // just before are taken up. A refusal passes through to the caller as an exception.
    ResultadoExportacaoSIM exporta() { return ExportacaoSIM(contexto, opcoes).exporta(); }
    QString textoLog() const { return QString::fromLatin1(log.conteudo()); }

    // Declared first and therefore destroyed last: the log and the connection are gone by the time
    // the folder is deleted.
    QTemporaryDir dir;
    QString raiz, banco, tabelas, copias;
    sql::Connection db;
    Context contexto;
    ArquivoCriticas log;
    OpcoesExportacaoSIM opcoes;
};

} // namespace

// Follows the fixture's rows from table to file. Twelve live rows of 2024 must give ten files: one
// for January, which has just an agent, and nine for March.
TEST_F(ExportaTabelasSIM, WritesEachMonthsKindsUnderTheCourtsTreeAndCopiesTheMonthWithPayrollAgents)
{
    const ResultadoExportacaoSIM r = exporta();
    EXPECT_EQ(r.pastaOrgao, orgao());
    // All twelve month folders must exist, also those of months without rows. The number is padded
    // to two digits, so 3 becomes 03.
    for (int m = 1; m <= 12; ++m)
        EXPECT_TRUE(QDir(orgao() + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))).exists()) << m;

    const QJsonObject lido = lidoPeloLeitor(raiz + QStringLiteral("/SIM"));
    QStringList esperados = {QStringLiteral("123/2024/AAAA/01/AP202401.CPF")};
    for (const QString &k : kNove)
        esperados << QStringLiteral("123/2024/AAAA/03/") + k + QStringLiteral("202403.CPF");
    QStringList nomes = lido.keys();
    // Both lists are sorted before they are compared, so what counts is which files exist. An
    // unexpected file fails the test just as a lacking one does.
    nomes.sort();
    esperados.sort();
    EXPECT_EQ(nomes, esperados);
    EXPECT_EQ(r.arquivos.size(), 10);
    EXPECT_EQ(r.recusados, 0);

    // A path the reader did not report gives an empty array, so the sizes are asserted before
    // agents and payroll rows are indexed.
    auto linhas = [&](const char *arquivo) { return lido.value(QLatin1String(arquivo)).toArray(); };
    const QJsonArray janeiro = linhas("123/2024/AAAA/01/AP202401.CPF");
    ASSERT_EQ(janeiro.size(), 1);
    EXPECT_EQ(janeiro[0].toObject().value("carhorsema").toString(), "40");
    // The deleted row and the row of 2023 stay out; rows in the table's order.
    const QJsonArray ap = linhas("123/2024/AAAA/03/AP202403.CPF");
    ASSERT_EQ(ap.size(), 2);
    const QJsonObject maria = ap[0].toObject();
    // The stored name has 45 characters; the line keeps 40, which ends it inside FERREIRA. The Ç
    // counts as one character and not as two bytes.
    EXPECT_EQ(maria.value("nomeagente").toString(), QStringLiteral("MARIA DAS GRAÇAS DE SOUZA E SILVA FERREI"));
    // Text is filled with blanks on the right up to the column's width: nine digits and two blanks
    // make the 11 of a CPF.
    EXPECT_EQ(maria.value("cdcpfagent").toString(), "123456789  ");
    EXPECT_EQ(maria.value("endereagen").toString(), QStringLiteral("RUA A, 10 - CENTRO").leftJustified(255));
    EXPECT_EQ(maria.value("dtnascagen").toString(), "19800131");
    // A value never given comes out as blanks over the whole width, here two, and not as zeros.
    EXPECT_EQ(maria.value("carhorsema").toString(), "  ");
    EXPECT_EQ(ap[1].toObject().value("cdcpfagent").toString(), "22222222222");

    const QJsonObject fp = linhas("123/2024/AAAA/03/FP202403.CPF")[0].toObject();
    // Amounts take 13 characters: ten digits with leading zeros, a point and two decimals.
    // 1234.567 becomes 0000001234.57.
    EXPECT_EQ(fp.value("ttprovorca").toString(), "0000001234.57");
    EXPECT_EQ(fp.value("ttdeducoes").toString(), "0000000010.00");
    EXPECT_EQ(fp.value("ttprovextr").toString(), "0000000000.00");
    const QJsonArray af = linhas("123/2024/AAAA/03/AF202403.CPF");
    ASSERT_EQ(af.size(), 2);
    EXPECT_EQ(af[0].toObject().value("vlitemremu").toString(), "0000001500.00");
    EXPECT_EQ(af[1].toObject().value("vlitemremu").toString(), "0000000000.50");
    // The table holds 957, yet the line of this kind has just two characters for the column, so
    // the reader sees 95.
    EXPECT_EQ(linhas("123/2024/AAAA/03/SR202403.CPF")[0].toObject().value("tpdocument").toString(), "95");
    EXPECT_EQ(linhas("123/2024/AAAA/03/ER202403.CPF")[0].toObject().value("cditemremu").toString(), "1113");
    QMap<QString, int> porTipo;
    for (const QString &k : kNove)
        porTipo.insert(k, 1);
    // Lines are counted by kind over the whole year: AP has one in January and two in March. The
    // nine counts add up to the 12 records in the log's total.
    porTipo["AP"] = 3;
    porTipo["AF"] = 2;
    EXPECT_EQ(r.linhas, porTipo);

    // Only March wrote a payroll agents' file: its nine files are copied as written, January's is not.
    QStringList marco;
    for (const QString &k : kNove)
        marco << k + QStringLiteral("202403.CPF");
    marco.sort();
    EXPECT_EQ(arquivosEm(copias), marco);
    // The copies are compared byte for byte with the files of the tree, so a changed line ending
    // would show. The names were compared just above, which rules out two absent files passing as
    // equal.
    for (const QString &a : marco)
        EXPECT_EQ(bytesDe(copias + u'/' + a), bytesDe(orgao() + QStringLiteral("03/") + a)) << a.toStdString();
    EXPECT_EQ(r.copiados, 9);
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join(u'\n').toStdString();

    EXPECT_TRUE(textoLog().contains(QStringLiteral("Erros: 0000     Avisos: 0000     Registros Gravados: 0012")))
        << textoLog().toStdString();
}

// Shows how the four-character folder is made. The entity's description decides first; otherwise
// the organ's and the unit's CODORGAO are joined, two characters each.
TEST_F(ExportaTabelasSIM, OrganAndUnitFolderFromTheEntityAndItsDepartments)
{
    // A description starting with "prefeitura" in small letters still gives AAAA. In the second
    // case, 04 from 030000 and 07 from 030001 give 0407, and the XX of the earlier rows does not
    // appear. A part without a row becomes 01: a lone organ 03 gives 0301, and no departments at
    // all give 0101.
    struct Caso {
        const char *entidade;
        QList<std::pair<const char *, const char *>> lotacoes; // CODIGO, CODORGAO in the table's order
        const char *pasta;
    } casos[] = {
        {"prefeitura municipal de teste", {{"010000", "02"}}, "AAAA"},
        {"CAMARA MUNICIPAL", {{"010000", "XX"}, {"020001", "XX"}, {"030000", "04"}, {"030001", "07"}}, "0407"},
        {"CAMARA MUNICIPAL", {{"010000", "03"}}, "0301"},
        {"FUNDO MUNICIPAL", {}, "0101"},
    };
    for (const Caso &caso : casos) {
        // The connection may still hold the tables from the case before, so they are released
        // before their files are removed and made again.
        db.releaseTables();
        for (const char *t : {"KRDD9903.DBF", "KRDW9906.DBF"})
            xbase::Table::remove(xbase::resolvePath(banco, QLatin1String(t)));
        acrescentaLinhas(banco, QStringLiteral("KRDD9903.DBF"), {{{"CODIGO", "01"}, {"DESCRICAO", caso.entidade}}});
        QList<Row> lotacoes;
        for (const auto &[codigo, orgao] : caso.lotacoes)
            lotacoes << Row{{"CODIGO", codigo}, {"CODORGAO", orgao}};
        acrescentaLinhas(banco, QStringLiteral("KRDW9906.DBF"), lotacoes);
        // Nothing is exported here: folder and court code can be asked of a newly built object.
        // The court code stays 123 in each case, since it comes from the municipality and not from
        // the entity.
        const ExportacaoSIM x(contexto, opcoes);
        EXPECT_EQ(x.orgaoUnidade(), QLatin1String(caso.pasta)) << caso.entidade;
        EXPECT_EQ(x.codigoTribunal(), "123");
    }
}

// Each case spoils one precondition, and the export must stop with the exact message before it
// creates any folder or copy.
TEST_F(ExportaTabelasSIM, RefusesBeforeWritingAnything)
{
    // The messages are put together here, before refaz() runs, and the changes are made later
    // through prepara. This works because the rebuilt fixture has the same paths. An empty
    // municipality leaves two blanks in a row in its message.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString mensagem;
    } casos[] = {
        {"no court table",
         [&] { QFile::remove(xbase::resolvePath(raiz + QStringLiteral("/EXE"), QStringLiteral("TAB_TRCE.DBF"))); },
         QStringLiteral("Arquivo ") + raiz + QStringLiteral("/EXE/TAB_TRCE.DBF não encontrado")},
        {"municipality not in it", [&] { opcoes.municipio = QStringLiteral("0555"); },
         QStringLiteral("Código do TRIBUNAL não encontrado para o código 0555 do municipio")},
        {"no municipality", [&] { opcoes.municipio.clear(); },
         QStringLiteral("Código do TRIBUNAL não encontrado para o código  do municipio")},
        {"court code leaving its folder",
         [&] {
             // The court code becomes a folder name, and ".." would lead out of the SIM folder.
             // The row is found, so the refusal is about its value and not about a code that is
             // absent.
             acrescentaLinhas(raiz + QStringLiteral("/EXE"), QStringLiteral("TAB_TRCE.DBF"),
                        {{{"COD", "0777"}, {"CD_TRIB", ".."}}});
             opcoes.municipio = QStringLiteral("0777");
         },
         QStringLiteral("Código do TRIBUNAL inválido (..) para o código 0777 do municipio")},
        {"organ leaving its folder",
         [&] {
             db.releaseTables();
             for (const char *t : {"KRDD9903.DBF", "KRDW9906.DBF"})
                 xbase::Table::remove(xbase::resolvePath(banco, QLatin1String(t)));
             // "CAMARA" is not a city hall, so the organ comes from the department row. Its "/"
             // joined with the default unit 01 gives the /01 named in the message.
             acrescentaLinhas(banco, QStringLiteral("KRDD9903.DBF"), {{{"CODIGO", "01"}, {"DESCRICAO", "CAMARA"}}});
             acrescentaLinhas(banco, QStringLiteral("KRDW9906.DBF"), {{{"CODIGO", "020000"}, {"CODORGAO", "/"}}});
         },
         QStringLiteral("Código do órgão e da unidade inválido para nome de pasta: /01")},
        {"a table missing",
         [&] { xbase::Table::remove(xbase::resolvePath(tabelas, QStringLiteral("SR.DBF"))); },
         QStringLiteral("Tabelas do SIM não encontradas na pasta ") + tabelas + QStringLiteral(": SR.DBF")},
        {"a column missing",
         [&] {
             // The new table has AM alone, so the message must list the other twelve columns, all
             // at once and not just the first one lacking.
             xbase::Table::remove(xbase::resolvePath(tabelas, QStringLiteral("FP.DBF")));
             xbase::Table::create(tabelas + QStringLiteral("FP.DBF"), {{"AM", xbase::FieldType::Character, 6}});
         },
         QStringLiteral("A tabela ") + tabelas +
             QStringLiteral("FP.DBF não tem as colunas: TPDOCUMENT, CDTCMCE, DTVERORCA, CDORGAO, CDUNIDADE, "
                            "DTCOMPFPAG, TPFOPAGAME, DTEMISFPAG, DTREFEDOCU, TTPROVORCA, TTDEDUCOES, TTPROVEXTR")},
    };
    for (Caso &caso : casos) {
        // Every case starts from a whole fixture; without this, the table removed by one case
        // would cause the refusal of the next.
        refaz();
        caso.prepara();
        try {
            exporta();
            ADD_FAILURE() << caso.nome << ": not refused";
        } catch (const Recusa &e) {
            EXPECT_EQ(e.mensagem(), caso.mensagem) << caso.nome;
        }
        // The SIM folder itself must be absent, so all the checks have to come before the month
        // folders are made.
        EXPECT_FALSE(QDir(raiz + QStringLiteral("/SIM")).exists()) << caso.nome;
        EXPECT_TRUE(arquivosEm(copias).isEmpty()) << caso.nome;
    }
}

// Three rows each hold one bad value: a quotation mark in a name, a letter in a date and a
// negative amount. Each is left out and reported, while the rest of its file is still written.
TEST_F(ExportaTabelasSIM, AValueTheLineCannotHoldLeavesItsRowOutWithACritique)
{
    Row aspas = agente("202403", "55555555555");
    aspas.insert("NOMEAGENTE", "JOSE \"ZE\" DA SILVA");
    // The fifth character of the date is the letter O and not a zero.
    Row data = agente("202403", "66666666666");
    data.insert("DTNASCAGEN", "1980O131");
    acrescentaLinhas(tabelas, QStringLiteral("AP.DBF"), {aspas, data});
    {
        // Changes the second payroll row in place. The first one stays good, so the file is still
        // written with one line.
        auto t = xbase::Table::open(xbase::resolvePath(tabelas, QStringLiteral("AF.DBF")));
        t->setValue(2, t->fieldIndex(QStringLiteral("VLITEMREMU")), -3.0);
    }
    const ResultadoExportacaoSIM r = exporta();
    EXPECT_EQ(r.recusados, 3);
    const QJsonObject lido = lidoPeloLeitor(raiz + QStringLiteral("/SIM"));
    EXPECT_EQ(lido.value("123/2024/AAAA/03/AP202403.CPF").toArray().size(), 2);
    EXPECT_EQ(lido.value("123/2024/AAAA/03/AF202403.CPF").toArray().size(), 1);

    const QString l = textoLog();
    const QString regua = QString(50, u'-');
    const QString marcador = QStringLiteral("<<<<<<<<<<<<<<<< LINHA NÃO EXPORTADA >>>>>>>>>>>>>>>>");
    // The number in the heading is the row's record number in the table, not its place among the
    // exported lines. The appended agents are records 6 and 7 because the fixture left five,
    // counting the deleted one.
    for (const QString &bloco :
         {regua + QStringLiteral("\r\nAP 202403 - Registro 6 / CPF: 55555555555\r\n"
                                 "* ERRO! *  NOME do Agente Público COM CARACTER inválido.\r\n") + marcador,
          regua + QStringLiteral("\r\nAP 202403 - Registro 7 / CPF: 66666666666\r\n"
                                 "* ERRO! *  DATA DE NASCIMENTO do Agente Público não é numérico: 1980O131\r\n") +
              marcador,
          regua + QStringLiteral("\r\nAF 202403 - Registro 2 / CPF: 22222222222\r\n"
                                 "* ERRO! *  VALOR DO ITEM não cabe no arquivo: -3.00\r\n") +
              marcador})
        EXPECT_TRUE(l.contains(bloco)) << bloco.toStdString() << "\n---\n" << l.toStdString();
    // The two bad agents were additions and never counted among the 12; the bad payroll row was
    // one of them, which leaves 11.
    EXPECT_TRUE(l.contains(QStringLiteral("Erros: 0003     Avisos: 0000     Registros Gravados: 0011")))
        << l.toStdString();
}

TEST_F(ExportaTabelasSIM, AMonthExportedAgainLosesTheKindsItNoLongerHasOthersKeepTheirFiles)
{
    exporta();
    const QString marco = orgao() + QStringLiteral("03/");
    // Two files the export did not make. The second ends in 202403.CPF like an exported one, but
    // OUTRO is not a kind, so clearing the month must pass it by.
    QFile::copy(marco + QStringLiteral("DS202403.CPF"), marco + QStringLiteral("LEIAME.TXT"));
    QFile::copy(marco + QStringLiteral("DS202403.CPF"), marco + QStringLiteral("OUTRO202403.CPF"));
    for (const char *t : {"DS.DBF", "AP.DBF"}) {
        auto tabela = xbase::Table::open(xbase::resolvePath(tabelas, QLatin1String(t)));
        // In both tables the rows outside March are deleted; in DS the March rows go as well. AP
        // keeps its two live March rows, so March is exported again without DS, and January has no
        // row left in any table.
        for (int r = 1; r <= tabela->recordCount(); ++r)
            if (tabela->value(r, tabela->fieldIndex(QStringLiteral("AM"))).toString() != QLatin1String("202403"))
                tabela->setDeleted(r, true);
            else if (QLatin1String(t) == QLatin1String("DS.DBF"))
                tabela->setDeleted(r, true);
    }
    const ResultadoExportacaoSIM r = exporta();
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_FALSE(QFile::exists(marco + QStringLiteral("DS202403.CPF")));
    EXPECT_TRUE(QFile::exists(marco + QStringLiteral("AP202403.CPF")));
    EXPECT_TRUE(QFile::exists(marco + QStringLiteral("LEIAME.TXT")));
    EXPECT_TRUE(QFile::exists(marco + QStringLiteral("OUTRO202403.CPF")));
    // January has no rows any more: what was sent stays.
    EXPECT_TRUE(QFile::exists(orgao() + QStringLiteral("01/AP202401.CPF")));
    // March's nine kinds less DS. January's old file stays on disk but is not listed, since this
    // run did not write it.
    EXPECT_EQ(r.arquivos.size(), 8);
}

// Runs the export with both copy destinations out of reach, then with both in place. A failed copy
// is listed in the result and does not stop the export.
TEST_F(ExportaTabelasSIM, FailedCopiesAreToldAndTheShareIsTheMappedDriveS)
{
    // The drive map is shared by the whole process. The destructor puts back an empty one even
    // when an ASSERT leaves the test early, so later tests do not see drive S.
    struct Mapa {
        explicit Mapa(const QString &s)
        {
            shell::PathMap m;
            if (!s.isEmpty())
                m.setDrive(u'S', s);
            shell::setPathMap(m);
        }
        ~Mapa() { shell::setPathMap(shell::PathMap{}); }
    };
    opcoes.pastaDestino = dir.path() + QStringLiteral("/NAOEXISTE");
    opcoes.integracaoAtiva = true;
    {
        Mapa semS{QString()};
        const ResultadoExportacaoSIM r = exporta();
        EXPECT_EQ(r.copiados, 0);
        // Nine files for two destinations make 18 failures. It is an ASSERT because first() and
        // last() below need a list that is not empty.
        ASSERT_EQ(r.falhas.size(), 18);
        EXPECT_EQ(r.falhas.first(), QStringLiteral("Erro ao copiar ") + orgao() + QStringLiteral("03/AP202403.CPF para ") +
                                        dir.path() + QStringLiteral("/NAOEXISTE/AP202403.CPF"));
        // The destination folder is tried first and the S drive last. The message shows the S path
        // as Windows writes it, not a mapped local one.
        EXPECT_EQ(r.falhas.last(), QStringLiteral("Erro ao copiar ") + orgao() +
                                       QStringLiteral("03/AF202403.CPF para S:\\123\\2024\\AAAA\\03\\AF202403.CPF"));
    }
    const QString compartilhado = dir.path() + QStringLiteral("/COMPARTILHADO");
    QDir().mkpath(compartilhado);
    opcoes.pastaDestino = copias;
    // The block above has ended, so the earlier map's destructor has already run and cannot undo
    // this one.
    Mapa comS(compartilhado);
    const ResultadoExportacaoSIM r = exporta();
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join(u'\n').toStdString();
    EXPECT_EQ(r.copiados, 18);
    // Just the root of the share was created here; the folders down to the month are made by the
    // export.
    EXPECT_EQ(arquivosEm(compartilhado + QStringLiteral("/123/2024/AAAA/03")), arquivosEm(copias));
    EXPECT_EQ(bytesDe(compartilhado + QStringLiteral("/123/2024/AAAA/03/FP202403.CPF")),
              bytesDe(orgao() + QStringLiteral("03/FP202403.CPF")));
}

// The exported tree read back by the SIM import: the line store holds every exported line under its kind and
// month (the payroll agents' file is not imported).
TEST_F(ExportaTabelasSIM, TheImportOfTheExportedTreeStoresExactlyItsLines)
{
    exporta();
    // The fixture's database has no line store, so the table is created before the import writes
    // to it.
    createTable(banco, ArmazemLinhas::kTabela);
    sim::ImportacaoSIM importacao(db, {raiz, QStringLiteral("123"), QStringLiteral("2024"), QStringLiteral("AAAA")});
    importacao.importa(true);

    QMap<QString, QStringList> esperado; // ID|AM -> lines, right-trimmed as the reader gives them
    const QJsonObject lido = lidoPeloLeitor(raiz + QStringLiteral("/SIM"));
    for (auto it = lido.begin(); it != lido.end(); ++it) {
        const QString nome = it.key().section(u'/', -1);
        if (nome.startsWith(QLatin1String("AF")))
            continue;
        QString id;
        // Finds the import's longer identifier from the two letters in the file name, so
        // AP202403.CPF is looked up as AP951.
        for (const char *k : sim::TiposArquivoSIM)
            if (nome.startsWith(QLatin1String(k).left(2)))
                id = QLatin1String(k);
        const QByteArray bytes = bytesDe(raiz + QStringLiteral("/SIM/") + it.key());
        // Splitting at the line feed leaves a carriage return at the end of each piece, which
        // chopped(1) removes, and an empty last piece, which is skipped.
        for (const QByteArray &linha : bytes.split('\n'))
            if (!linha.isEmpty())
                esperado[id + u'|' + nome.mid(2, 6)] << QString::fromLatin1(linha).chopped(1).trimmed();
    }
    // The ten exported files less the payroll agents' one: eight kinds of March and the agent file
    // of January.
    ASSERT_EQ(esperado.size(), 9);

    QMap<QString, QStringList> gravado;
    const QStringList linhas = linhastest::lidoPeloDbfread(xbase::resolvePath(banco, ArmazemLinhas::kTabela));
    // Starts at 1 because the first entry holds the table's counts and not a row. The fields are
    // ID, AM, the mark, the line number and four pieces of text.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QStringList c = linhas[i].split(u'|');
        ASSERT_EQ(c.size(), 8) << linhas[i].toStdString();
        EXPECT_EQ(c[2], "999999999999");
        // The pieces of 250 characters, each right-trimmed by the reader, joined again.
        const QString linha = c[4].leftJustified(250) + c[5].leftJustified(250) + c[6].leftJustified(250) + c[7];
        gravado[c[0] + u'|' + c[1]] << linha.trimmed();
    }
    // The keys are compared first, so a kind or month stored without having been exported is
    // noticed; the loop after it looks up just the expected ones.
    EXPECT_EQ(gravado.keys(), esperado.keys());
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        EXPECT_EQ(gravado.value(it.key()), it.value()) << it.key().toStdString();
}
