// The SIM text files of two months made by code (February, then March, as an operator delivers them): each
// March file and the run's critique log byte for byte against their golden files, every file read back by
// the reader written from the court's record tables (tests/files/sim/sim_reader.py), the line store read
// back with dbfread, the once-a-year rules across the months, and the values of the court's number forms.
#include "files/sim/sim_direto.h"
#include "files/sim/sim_mensal.h"
#include "files/sim/importacao_sim.h"

#include "files/armazem_linhas.h"
#include "files/bank/banco_teste.h"
#include "files/criticas.h"
#include "common/messages.h"
#include "common/cp1252.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "files/geracao.h"

#include "../linhas_dbfread.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QProcessEnvironment>

#include <iostream>

#include <gtest/gtest.h>

#include "krd_test_source_dir.h"
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace krd::files;
using krd::testes::linhas;

// Googletest looks PrintTo up in the namespace of the argument's type. Qt can be built inside a
// namespace of its own, so the function is placed between Qt's macros to stay beside QString in
// either case.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/sim_reader.py");
const QString kGolden = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/golden/");

// The last two digits of these numbers are real check digits, computed as in cpfDe. A number that
// failed the check would have its servant refused for a reason the tests do not mean.
const char *const kAna = "12345678909", *const kBruno = "23456789173", *const kCarla = "34567891228",
                  *const kDavi = "45678912364";

// Runs a script with python3 -c and returns its standard output followed by its standard error. A
// traceback therefore ends up in the returned text, where it breaks the caller's comparison and
// shows in the failure message instead of being lost.
QString python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// One personnel row that passes the run's checks unless the test changes it. The entries of
// `outros` are inserted last and replace a default of the same name, so a case states just the
// field it is about, such as {"ESTCIVIL", "7"} for a refused civil status.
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

// The court data that goes with a servant's row, joined to it by MATRICULA. `ato` fills
// NUMDECRETO, the act number that enters the agent's key together with his CPF: two servants given
// the same CPF and the same act count as one agent. Entries of `outros` replace the defaults.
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
    // Both the act and the decree of the creation are filled in, so an item is not refused for
    // them. They also serve as a fallback: a concession without an act of its own is written with
    // DEC 5 of 2001-02-01.
    QVariantMap c{{"CODIGO", codigo},        {"STATUS", "1"},
                  {"TIPAMPARO", "A"},        {"NUMAMPARO", "LEI 10"},
                  {"DATAMPARO", QDate(2001, 1, 2)}, {"PUBAMPARO", QDate(2001, 1, 3)},
                  {"NUMDECRETO", "DEC 5"},   {"DATDECRETO", QDate(2001, 2, 1)},
                  {"PUBDECRETO", QDate(2001, 2, 2)}};
    for (auto it = tcm.cbegin(); it != tcm.cend(); ++it)
        c.insert(it.key(), it.value());
    auto acrescenta = [&](const char *tabela, const QVariantMap &row) {
        // The table is opened when its file exists and created otherwise, so evento can be called
        // again and again, before the first run or between two runs, and adds one row per call.
        auto t = xbase::Table::exists(pasta + QLatin1String(tabela))
                     ? xbase::Table::open(pasta + QLatin1String(tabela))
                     : krd::createTable(pasta, QLatin1String(tabela));
        // A row needs one value per field of the table, in the table's order. The list starts with
        // null values, and the fields named in `row` are placed by their index, so fields not
        // named stay empty.
        QList<QVariant> v(t->fields().size());
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            v[t->fieldIndex(it.key())] = it.value();
        t->append(v);
    };
    // An event is two rows with the same code, one in the catalogue and one with the court data. A
    // test that wants court data without a catalogue event writes the second table by itself, as
    // is done for code 77.
    acrescenta("KRDD9910.DBF", {{"CODIGO", codigo}, {"DESCRICAO", QString::fromUtf8(descricao)}, {"NATUREZA", natureza}});
    acrescenta("KRDW9910.DBF", c);
}

// The extinction act, its publication and its decree share one date, and that date decides the
// month in which the extinction is reported: 2007-02-20 puts event 41 in February's ER955, and
// 2007-03-10 puts event 40 in March's.
QVariantMap extincao(QDate quando)
{
    return {{"TIPAMPEXT", "A"},       {"NUMAMPEXT", "LEI 99"},    {"DATAMPEXT", quando},
            {"PUBAMPEXT", quando},    {"NUMDECEXT", "DEC 99"},    {"DATDECEXT", quando},
            {"PUBDECEXT", quando}};
}

// The registration and a valid CPF of servant k of a month of many.
QString matriculaDe(int k)
{
    // Servant 0 gets 000010-0 and servant 1299 gets 001309-0. The zero padding makes the order of
    // the texts the order of k, which the tests of registration order depend on.
    return QStringLiteral("%1-0").arg(k + 10, 6, 10, QLatin1Char('0'));
}
QString cpfDe(int k)
{
    // Nine digits, spaced by 7 so that no two servants share a number, then two check digits. The
    // first pass weighs the digits 10 down to 2, the second 11 down to 2 with the first check
    // digit included. For k = 0 the sum is 10, and 100 % 11 gives 1; then 11 + 2 = 13, and 130 %
    // 11 gives 9, so the number ends in 19. A remainder of 10 becomes 0 through the last % 10.
    QString c = QString::number(100000000 + 7 * k);
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += c.at(i).digitValue() * (n + 1 - i);
        c += QString::number(soma * 10 % 11 % 10);
    }
    return c;
}

// Servant k as the agent before him: his CPF and act.
void mesmoAgenteQueOAnterior(int k, QVariantMap &servidor, QVariantMap &dados)
{
    // Needs k of at least 1. The registration and the name stay those of servant k, and only the
    // CPF and the act change: servant 515 gets the CPF of 514 and the act "A 514", which is what
    // makes the run see one agent twice.
    servidor.insert(QStringLiteral("CPF"), cpfDe(k - 1));
    dados.insert(QStringLiteral("NUMDECRETO"), QStringLiteral("A ") + QString::number(k - 1));
}

// The last lines of a kind's block in the log.
QStringList totaisDoBloco(int erros, int avisos, int gravados)
{
    // Counts are padded to four digits, so 7 is written 0007 and 1300 stays as it is. The rulers
    // are part of the result because blocoDoLog returns the block up to the ruler after its
    // totals.
    const auto quatro = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    return {QString(77, u'-'),
            QStringLiteral("Erros: ") + quatro(erros) + QStringLiteral("     Avisos: ") + quatro(avisos) +
                QStringLiteral("     Registros Gravados: ") + quatro(gravados),
            QString(77, u'-')};
}

// A daily allowance that can be written as it stands: 2 allowances of 100.00 make the 200.00 of
// VALOR. DESTINO packs two values in one text, the city padded to 44 characters and then the
// state, and the court file carries them as two separate fields.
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

// The run's context on the folder the fixture made.
Context contextoDaPasta(const QString &pasta, sql::Connection &db)
{
    // The context keeps a pointer to the connection, so `db` must outlive it. The clock is fixed
    // at 2007-04-02 09:15 because the line store stamps its rows with the run's moment; the tests
    // look for exactly 020420070915.
    Context c;
    c.connection = &db;
    c.folder = pasta;
    c.entityCode = QStringLiteral("01");
    c.year = QStringLiteral("2007");
    c.selection.sim.EditCodMunicipio = QStringLiteral("123");
    c.selection.sim.EditVERSAOORCAMENTO = QStringLiteral("200700");
    c.selection.sim.Check_ERROS = true;
    c.selection.sim.Check_AVISOS = true;
    c.relogio = [] { return QDateTime(QDate(2007, 4, 2), QTime(9, 15)); };
    return c;
}

// The fixture holds the tables of February and March 2007 for one small town. What a run sends
// depends on what the line store KRDW9935 already holds of earlier months, so a test runs February
// first, then adds March's tables, then runs March. Changing that order changes which agents and
// items count as new.
class SimDireto : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        QDir().mkpath(pasta + QStringLiteral("SIM"));
        for (const char *ext : {"FEV", "MAR"}) {
            const QString e = QLatin1String(ext);
            // February has two servants. March gives the second one civil status 7, which is
            // refused, and adds three more: 000003-3 without a father's name, 000004-4 in a unit
            // left out of the files, and 000005-5 with the CPF and the act number of 000003-3.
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
        // The two levels of a unit get different codes on purpose. Unit 010100 gives organ 02 from
        // row 010000 and 05 from its own row. Unit 020100 has a code of its own, 01, but row
        // 020000 above it says XX, and that is enough to keep its servant out.
        linhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {{{"CODIGO", "010000"}, {"CODORGAO", "02"}, {"STATUS", "1"}},
                {{"CODIGO", "010100"}, {"CODORGAO", "05"}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "XX"}, {"STATUS", "1"}},
                {{"CODIGO", "020100"}, {"CODORGAO", "01"}, {"STATUS", "1"}}});
        // The four letters are read by their place: the first and second give the form and the
        // relation written in AP951, and the fourth gives the title code. For "AB D" the title
        // comes from D and is 03, while the blank third letter is legitimate data.
        linhas(pasta, QStringLiteral("KRDW9905.DBF"),
               {{{"CODIGO", "001"}, {"TCMDADOS", "AB D"}, {"STATUS", "1"}},
                {{"CODIGO", "002"}, {"TCMDADOS", "BCCE"}, {"STATUS", "1"}}});
        // The re-admission dates stand around the end of March: 2007-03-31 for 000003-3 belongs to
        // the month, and 2007-04-01 for 000001-1 falls one day after it. Neither is in February,
        // so that month makes no RA953 file. Servants 000003-3 and 000005-5 share the act 14/07,
        // the other half of their being one agent.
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
        // The first row is February's, the others March's. The digit after "#." in OBS is a
        // fraction of an allowance, so 2 with "#.5" is written 02.5. The remaining March rows are
        // made to be left out: no act date and a quote in the reason, 100 allowances where two
        // digits fit, an organ marked XX, and a registration with no personnel row.
        linhas(pasta, QStringLiteral("KRDW9927.DBF"),
               {diaria("000001-1", "02", {{"DTATO", QDate(2007, 2, 1)}}),
                diaria("000001-1", "03",
                       {{"OBS", "#.5 MEIA DIARIA"}, {"NUMDIARIAS", 2}, {"VALDIARIAS", 493.82}, {"VALOR", 1234.56}}),
                diaria("000003-3", "03",
                       {{"OBS", "#.X"}, {"NUMDIARIAS", 3}, {"DTATO", QVariant()}, {"MOTIVO", "CURSO \"A\""}}),
                diaria("000002-2", "03", {{"NUMDIARIAS", 100}}),
                diaria("000004-4", "03", {}), diaria("999999-9", "03", {})});
        // The court's item code comes from the event code: K1 becomes 1901, 15 becomes 1012
        // through its CODTCM 12, and 20, which has no CODTCM, becomes 1020. FLAGS gives type and
        // class, so 1A is R with class A. Event 20 has blank FLAGS and takes its type from the
        // nature D.
        evento(pasta, "K1", "SALARIO BASE", "P", {{"FLAGS", "1A"}});
        evento(pasta, "15", "GRATIFICACAO", "P", {{"CODTCM", "12"}, {"FLAGS", "1B"}});
        evento(pasta, "20", "DESCONTO DIVERSO", "D", {{"FLAGS", "  "}});
        evento(pasta, "41", "ABONO EXTINTO", "P", extincao(QDate(2007, 2, 20)));
        linhas(pasta, QStringLiteral("KRDW9935.DBF"), {});

        // The connection is opened after the tables were written, and the context is built last
        // because it stores the address of `db`.
        db.open(pasta);
        c = contextoDaPasta(pasta, db);
    }

    // March's new items: one declared, one refused for the quote in its description, two extinctions.
    void itensDeMarco()
    {
        // February's run has used these tables through the connection. They are released before
        // evento opens the same files itself to add rows.
        db.releaseTables();
        evento(pasta, "50", "ADICIONAL NOTURNO", "P", {{"FLAGS", "1C"}});
        evento(pasta, "60", "AJUDA", "P", {{"FLAGS", "1A"}, {"DESCTOTAL", "AJUDA \"ESPECIAL\""}});
        evento(pasta, "40", "ABONO ANTIGO", "P", extincao(QDate(2007, 3, 10)));
        // The extinction is dated 2007-03-31, inside the month, but its act has no type, so it is
        // refused. ER955 of March must therefore hold item 1040 alone.
        QVariantMap semTipo = extincao(QDate(2007, 3, 31));
        semTipo.insert(QStringLiteral("TIPAMPEXT"), QString());
        evento(pasta, "42", "PREMIO", "P", semTipo);
    }

    // March's payroll: the headers, the lists of servants in each payroll, the month's and the complementary
    // payroll rows, the 13th salary and a termination, the items granted to the servants and their events.
    void folhaDeMarco(bool concede = true)
    {
        db.releaseTables();
        // These four events are new to the catalogue, so March's run declares them in IR954 before
        // their concessions are checked. Their court codes are 1903, 1908, 1916 and 1929.
        evento(pasta, "K3", "HORAS EXTRAS", "P", {{"FLAGS", "1A"}});
        evento(pasta, "K8", "INSS", "D", {{"FLAGS", "2 "}});
        evento(pasta, "W6", "AVISO PREVIO", "P", {{"FLAGS", "1A"}});
        evento(pasta, "Y9", "ADIANTAMENTO DO 13", "P", {{"FLAGS", "1C"}});
        // An item granted but never declared: court data without a catalogue event.
        auto tcm = xbase::Table::open(pasta + QStringLiteral("KRDW9910.DBF"));
        // Just the code and the active status are filled in. The row has no partner in the
        // catalogue, so item 77 is not declared, and the concession of it further down must end in
        // an error message.
        QList<QVariant> semEvento(tcm->fields().size());
        semEvento[tcm->fieldIndex(QStringLiteral("CODIGO"))] = QStringLiteral("77");
        semEvento[tcm->fieldIndex(QStringLiteral("STATUS"))] = QStringLiteral("1");
        tcm->append(semEvento);
        // Closes the table before other code opens the same file, in particular the two UPDATE
        // statements at the end of this method.
        tcm.reset();
        const QVariantMap cabecalho{{"ANOCOMP", "2007"}, {"MESCOMP", "03"}, {"ANOREF", "2007"}, {"MESREF", "03"},
                                    {"DTEMISSAO", QDate(2007, 3, 30)}, {"TOTDESCON", 200.0},
                                    {"PARAMETROS", "0000200005#"}};
        // Takes its first argument by value and returns the changed copy, so the shared header
        // keeps its defaults for the next row.
        auto com = [](QVariantMap m, const QVariantMap &outros) {
            for (auto it = outros.cbegin(); it != outros.cend(); ++it)
                m.insert(it.key(), it.value());
            return m;
        };
        // Header 00001 is the one meant to be written, with earnings of 1000.00, deductions of
        // 200.00 and 150.00 outside the budget. The others differ from it in one way or another:
        // 00002 already has a 1 as the first character of FLAGFOLHA, 00003 has no flag and no
        // earnings, 00004 has type X and no emission date, and 00005 refers to February.
        linhas(pasta, QStringLiteral("KRDW9919.DBF"),
               {com(cabecalho, {{"SEQUENCIAL", "00001"}, {"TIPOFOLHA", "A"}, {"FLAGFOLHA", "0000000000"},
                                {"TOTVANTAG", 1000.0}, {"TOTEXTRA", 150.0}}),
                com(cabecalho, {{"SEQUENCIAL", "00002"}, {"TIPOFOLHA", "B"}, {"FLAGFOLHA", "1000000000"}}),
                com(cabecalho, {{"SEQUENCIAL", "00003"}, {"TIPOFOLHA", "C"}}),
                com(cabecalho, {{"SEQUENCIAL", "00004"}, {"TIPOFOLHA", "X"}, {"FLAGFOLHA", "0000000000"},
                                {"DTEMISSAO", QVariant()}}),
                com(cabecalho, {{"SEQUENCIAL", "00005"}, {"TIPOFOLHA", "A"}, {"FLAGFOLHA", "0000000000"},
                                {"MESREF", "02"}})});
        auto lista = [](const char *m, const char *seq, const char *tipo, QDate emissao) {
            return QVariantMap{{"MATRICULA", m}, {"SEQUENCIAL", seq}, {"TIPOFOLHA", tipo}, {"ANOCOMP", "2007"},
                               {"MESCOMP", "03"}, {"DTEMISSAO", emissao}, {"STATUS", "0"}};
        };
        // Says in which payrolls a servant takes part. 000001-1 is in the month's, the
        // complementary and the 13th salary payroll, and 000003-3 in the first and the last.
        // 000002-2 and 000004-4 are in none although they have payroll rows below, which is the
        // source of the message about an agent not found in the payroll.
        linhas(pasta, QStringLiteral("KRDW9934.DBF"),
               {lista("000001-1", "00001", "A", QDate(2007, 3, 30)), lista("000001-1", "00002", "B", QDate(2007, 3, 31)),
                lista("000001-1", "00003", "C", QDate(2007, 3, 20)), lista("000003-3", "00001", "A", QDate(2007, 3, 30)),
                lista("000003-3", "00003", "C", QDate(2007, 3, 20))});
        // Ana: K3 is VALEXTRAS + VALEXTRA1, event 15 in slots 3 and 12 is one line, event 20 sits in slot 9.
        QFile::remove(pasta + QStringLiteral("KRDD0102.MAR"));
        // In numbers, the first servant has 100 + 50 = 150.00 of K3, 200 + 50 = 250.00 of event 15
        // and 30.00 of event 20. The fixture had made this table empty, and that file was removed
        // just above so the new rows are its whole content.
        linhas(pasta, QStringLiteral("KRDD0102.MAR"),
               {{{"MATRICULA", "000001-1"}, {"SALARIO", 1500.0}, {"VALEXTRAS", 100.0}, {"VALEXTRA1", 50.0},
                 {"INSS", 165.0}, {"COD3", "15"}, {"VALOR3", 200.0}, {"COD12", "15"}, {"VALOR12", 50.0},
                 {"COD9", "20"}, {"VALOR9", 30.0}},
                {{"MATRICULA", "000002-2"}, {"SALARIO", 1000.0}},
                {{"MATRICULA", "000003-3"}, {"SALARIO", 2000.0}, {"INSS", 220.0}},
                {{"MATRICULA", "000004-4"}, {"SALARIO", 900.0}}});
        // The complementary payroll pays the same servant a salary again, which is refused as a
        // repeated K1, and a VALADNOT of 40.00, which is item K4 and was not granted to her. Both
        // messages are looked for in the log.
        linhas(pasta, QStringLiteral("KRDD0102.C03"),
               {{{"MATRICULA", "000001-1"}, {"SALARIO", 100.0}, {"VALADNOT", 40.0}}});
        // The advance of 750.00 counts because MESADIANT is 3, the month of the run, and it is
        // written under payroll type AD as item Y9. Servant 000003-3 was granted item 15 alone, so
        // none of her amounts here may reach the file.
        linhas(pasta, QStringLiteral("KRDD0114.D07"),
               {{{"MATRICULA", "000001-1"}, {"MESADIANT", 3}, {"ADIANTA13", 750.0}},
                {{"MATRICULA", "000003-3"}, {"FGTS13B", 3}, {"SALARIO13", 2000.0}, {"INSS13", 10.0}}});
        // The same table holds terminations of different months. The 300.00 of March is paid as
        // item W6; the 999.00 of January must not show up, and an odd value like that is easy to
        // spot if it does.
        linhas(pasta, QStringLiteral("KRDD0128.DBF"),
               {{{"MATRICULA", "000001-1"}, {"ANORESC", "2007"}, {"MESRESC", "03"}, {"AVISOPREV", 300.0}},
                {{"MATRICULA", "000002-2"}, {"ANORESC", "2007"}, {"MESRESC", "01"}, {"AVISOPREV", 999.0}}});
        // A granted item with its act. The type B stored here is written as D in CR956, so the
        // tests compare with "C 1/07 D 20070105".
        auto concessao = [](const char *m, const char *item, QVariantMap outros = {}) {
            QVariantMap r{{"MATRICULA", m},        {"CODITEM", item},
                          {"NUMEXPCON", "C 1/07"}, {"TIPEXPCON", "B"},
                          {"DATEXPCON", QDate(2007, 1, 5)}, {"PUBEXPCON", QDate(2007, 1, 6)}};
            for (auto it = outros.cbegin(); it != outros.cend(); ++it)
                r.insert(it.key(), it.value());
            return r;
        };
        QList<QVariantMap> itens;
        // With `concede` false the table is still written, but empty. The run then has a payroll
        // and nothing granted, the case in which the whole month is undone.
        if (concede)
            itens = {concessao("000001-1", "K1"), concessao("000001-1", "K3"), concessao("000001-1", "K8"),
                     concessao("000001-1", "15"), concessao("000001-1", "W6"), concessao("000001-1", "Y9"),
                     // no concession act: the item's creation act stands for it; suspended in March
                     concessao("000001-1", "20",
                               {{"NUMEXPCON", ""}, {"DATEXPCON", QVariant()}, {"PUBEXPCON", QVariant()},
                                {"NUMEXPSUSP", "S 1/07"}, {"TIPEXPSUSP", "A"}, {"DATEXPSUSP", QDate(2007, 3, 15)},
                                {"PUBEXPSUSP", QDate(2007, 3, 16)}}),
                     concessao("000001-1", "77"), concessao("000002-2", "K1"), concessao("000003-3", "15")};
        // The table of concessions is complete before the two statements below change the court
        // data, and both changes come after February has declared K1 and 20, which is what makes
        // the declared and the current class of K1 differ.
        linhas(pasta, QStringLiteral("KRDW9933.DBF"), itens);
        // K1's class in the catalogue is no longer the one its item was declared with in February.
        db.exec(QStringLiteral("UPDATE \"KRDW9910.DBF\" SET FLAGS = \"1B\" WHERE CODIGO = \"K1\""));
        // Event 20 was declared a deduction by its nature; its catalogue now says so itself.
        db.exec(QStringLiteral("UPDATE \"KRDW9910.DBF\" SET FLAGS = \"2 \" WHERE CODIGO = \"20\""));
    }

    // March's personnel of `n` servants ("SERVIDOR k", matriculaDe(k), cpfDe(k)), each with his court data
    // (act "A k"); `ajusta(k, servidor, dados)` makes his case.
    void muitosServidores(int n, const std::function<void(int, QVariantMap &, QVariantMap &)> &ajusta)
    {
        QList<QVariantMap> pessoal, tcm;
        for (int k = 0; k < n; ++k) {
            // These byte arrays have names because servidor and dadosTCM take bare character
            // pointers, which must stay valid through both calls.
            const QByteArray m = matriculaDe(k).toLatin1(), nome = "SERVIDOR " + QByteArray::number(k),
                             ato = "A " + QByteArray::number(k);
            QVariantMap servidor_ = servidor(m.constData(), nome.constData(), cpfDe(k).toLatin1().constData(),
                                             "010100", "002"),
                        dados = dadosTCM(m.constData(), ato.constData());
            // The adjustment comes after the defaults and before the rows are collected, so what
            // `ajusta` inserts in either map is what the tables receive.
            ajusta(k, servidor_, dados);
            pessoal << servidor_;
            tcm << dados;
        }
        // The fixture has already written both tables. They are released and deleted first, so
        // that the month consists of exactly the `n` servants made here.
        db.releaseTables();
        for (const char *tabela : {"KRDD0101.MAR", "KRDW9915.DBF"})
            QFile::remove(pasta + QLatin1String(tabela));
        linhas(pasta, QStringLiteral("KRDD0101.MAR"), pessoal);
        linhas(pasta, QStringLiteral("KRDW9915.DBF"), tcm);
    }

    // A kind's block of the log: after its title, its file and the "=" ruler, up to the ruler after its
    // totals.
    QStringList blocoDoLog(const QString &titulo) const
    {
        const QStringList log = krd::fromCp1252(criticas).split(QStringLiteral("\r\n"));
        qsizetype i = 0;
        while (i < log.size() && log.at(i).trimmed() != titulo)
            ++i;
        qsizetype fim = i + 3;
        while (fim < log.size() && !log.at(fim).startsWith(QStringLiteral("Erros: ")))
            ++fim;
        return fim + 1 < log.size() ? log.mid(i + 3, fim + 2 - (i + 3)) : QStringList();
    }

    // A month's run: the ten kinds, or (`todos` false) the six about agents and items alone.
    // `apenas`: those of the six kinds and CR956 alone, in the run's order.
    QMap<QString, QString> roda(const char *mes, bool todos = false, const QStringList &apenas = {})
    {
        // The log stays in memory and belongs to this call; the context receives a pointer to it
        // for the length of the run. The text is copied to `criticas` before returning, where the
        // tests read the log of the latest run.
        ArquivoCriticas log;
        log.abreEmMemoria();
        c.criticas = &log;
        c.selection.periodo.ComboBoxMes = QLatin1String(mes);
        const QStringList memo{QStringLiteral("[VINC1]=AAAAA")};
        const QString saida = pasta + QStringLiteral("SIM/");
        QMap<QString, QString> a;
        // geraSIM is the complete run, with its lock on the month, its temporary files and its
        // undoing. The other branch drives the generators one by one on a single ExecucaoSIM, so
        // that they share what the run has read and written so far.
        if (todos) {
            a = geraSIM(c, memo, saida);
        } else {
            ExecucaoSIM e(c, memo);
            // The order of this array is the order of execution, whatever the order of the names
            // in `apenas`. It matters because concessions in CR956 are checked against agents and
            // items, which AP951 and IR954 handle earlier.
            const std::pair<const char *, void (*)(ExecucaoSIM &, const QString &)> tipos[] = {
                {"DA805", GerarArquivoDA805}, {"AP951", GerarArquivoAP951}, {"DS952", GerarArquivoDS952},
                {"RA953", GerarArquivoRA953}, {"IR954", GerarArquivoIR954}, {"ER955", GerarArquivoER955},
                {"CR956", GerarArquivoCR956}};
            // With an empty `apenas`, CR956 is skipped and the six others run. With names given,
            // just those run, and CR956 is among them if it was named.
            for (const auto &[id, gera] : tipos)
                if (apenas.isEmpty() ? QLatin1String(id) != QLatin1String("CR956")
                                     : apenas.contains(QLatin1String(id)))
                    gera(e, saida + nomeArquivoSIM(QLatin1String(id), c.anoMes()));
            // The map goes from the kind to the path of its file. A kind that wrote no line has no
            // entry and no file, which is why tests compare the keys.
            a = e.ArquivosGerados;
        }
        // The log names each file by its path, centred: the golden logs name it alone, whatever the folder.
        QList<QByteArray> linhasLog = log.conteudo().split('\n');
        // The folder is temporary and its name changes from run to run, so a line that contains it
        // is reduced to the bare file name. Trimming also removes the carriage return left by the
        // split, which is put back by hand to keep the CR LF ends that the golden files are
        // compared with.
        const QByteArray prefixo = QDir::toNativeSeparators(saida).toUtf8();
        for (QByteArray &l : linhasLog)
            if (l.contains(prefixo))
                l = l.trimmed().mid(prefixo.size()) + '\r';
        criticas = linhasLog.join('\n');
        c.criticas = nullptr;
        return a;
    }

    // Reads raw bytes, without decoding or changing line ends, since the golden comparison is byte
    // for byte.
    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }

    // The reader's fields of each line of a file (faults fail the test).
    static QList<QStringList> le(const QString &arquivo)
    {
        // The external reader both parses the file by the court's record tables and reports
        // faults, so calling le is a check even when its result is not used. The returned fields
        // count from 0: field 6 of a record, the CPF in AP951, is at index 5.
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

    // Members are destroyed from the last to the first, so the context and the connection go
    // before the folder is deleted. `criticas` holds the log of the last call of roda and is
    // overwritten by the next one.
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    Context c;
    QByteArray criticas;
};

TEST_F(SimDireto, MarchFilesAndLogAsTheGoldenOnesAndTheCourtTablesRead)
{
    // February has to run first: it fills the line store, and March's files contain what is new
    // compared with it. It has two agents, two events with court classes, one deduction and the
    // extinction of event 41.
    const QMap<QString, QString> fevereiro = roda("FEV");
    // February: no termination, no re-admission, so no such files.
    EXPECT_EQ(fevereiro.keys(), (QStringList{"AP951", "DA805", "ER955", "IR954"}));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/DS200702.CPF")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/RA200702.CPF")));

    itensDeMarco();
    const QMap<QString, QString> marco = roda("MAR");
    ASSERT_EQ(marco.keys(), (QStringList{"AP951", "DA805", "DS952", "ER955", "IR954", "RA953"}));
    for (auto it = marco.cbegin(); it != marco.cend(); ++it) {
        // The name depends on the kind and on year and month. The same name is used for the golden
        // file, so a new kind needs a golden file of that name.
        EXPECT_EQ(QFileInfo(*it).fileName(), nomeArquivoSIM(it.key(), QStringLiteral("200703")));
        krd::testes::confereGolden(kGolden + QFileInfo(*it).fileName(), conteudo(*it));
        le(*it);
    }
    krd::testes::confereGolden(kGolden + QStringLiteral("criticas_200703.txt"), criticas);
}

// A month of many agents: each one's messages in the log under his heading and his line in the file, in
// registration order all along, and the block's totals those of every agent, however many there are.
TEST_F(SimDireto, ManyAgentsAreLoggedAndWrittenInRegistrationOrder)
{
    // ForaDoSIM is a servant whose unit leads to an organ marked XX. He leaves neither a heading
    // nor a line, unlike an agent in error, who leaves a heading and no line.
    enum Caso { Normal, Erro, Aviso, ForaDoSIM, Duplicado };
    constexpr int kAgentes = 1300;
    // Some of each around the 500s and the 1000s, the rest spread over the month.
    const auto caso = [](int k) {
        // The conditions are tried from top to bottom and the first match wins, so k = 1023 is an
        // error although its neighbours are other cases. Some examples of the spread ones are 50
        // and 147 for errors, 30 for notices and 40 for a duplicate.
        if (k == 0 || k == 511 || k == 1023 || k == 1024 || k == 1299 || k % 97 == 50)
            return Erro;
        if (k == 512 || k == 1022 || k % 89 == 30)
            return Aviso;
        if (k == 513 || k == 1025 || k % 101 == 60)
            return ForaDoSIM;
        if (k == 515 || k == 1027 || k % 83 == 40)
            return Duplicado; // of the agent before him, a normal one
        return Normal;
    };
    // Each case changes one thing in a valid servant. Civil status 7 is refused, an empty father's
    // name gives a notice and the line is still written, and unit 020100 is out of the files.
    muitosServidores(kAgentes, [&](int k, QVariantMap &servidor, QVariantMap &dados) {
        if (caso(k) == Erro)
            servidor.insert(QStringLiteral("ESTCIVIL"), QStringLiteral("7"));
        else if (caso(k) == Aviso)
            servidor.insert(QStringLiteral("NOMEPAI"), QString());
        else if (caso(k) == ForaDoSIM)
            servidor.insert(QStringLiteral("LOTACAO"), QStringLiteral("020100"));
        else if (caso(k) == Duplicado)
            mesmoAgenteQueOAnterior(k, servidor, dados);
    });
    // Guards the choice of numbers above. A duplicate is recognised by the line of the agent
    // before him, so that agent must be one whose line is written; after an agent in error the
    // expected text below would be wrong.
    for (int k = 1; k < kAgentes; ++k)
        ASSERT_TRUE(caso(k) != Duplicado || caso(k - 1) == Normal) << k;

    const QMap<QString, QString> arquivos = roda("MAR");

    // The expected log and file are built from the cases alone, in order of k, without asking the
    // run. Wrong order, a lost message or a message under another heading makes the texts differ.
    QStringList esperado, cpfs;
    int erros = 0, avisos = 0;
    for (int k = 0; k < kAgentes; ++k) {
        const QString cabecalho =
            matriculaDe(k) + QStringLiteral(" / SERVIDOR ") + QString::number(k) + QStringLiteral(" / CPF: ");
        const QString regua(77, u'-');
        switch (caso(k)) {
        case Normal:
            cpfs << cpfDe(k);
            break;
        case Erro:
            // An agent in error costs one error and one notice: the refusal itself, and then the
            // notice that he was not reported. No CPF is added, so the file must have no line of
            // him.
            esperado << regua << cabecalho + cpfDe(k)
                     << QStringLiteral("* ERRO! *  Estado Civil do Agente Público inválido ")
                     << QStringLiteral("= Aviso =  ") + matriculaDe(k) +
                            QStringLiteral(" AGENTE PUBLICO NAO INFORMADO ");
            ++erros;
            ++avisos;
            break;
        case Aviso:
            esperado << regua << cabecalho + cpfDe(k)
                     << QStringLiteral("= Aviso =  Nome do Pai do Agente Público NÃO Cadastrado.");
            ++avisos;
            cpfs << cpfDe(k);
            break;
        case ForaDoSIM:
            break;
        case Duplicado:
            // The heading shows his own registration with the CPF of the agent before him, as
            // mesmoAgenteQueOAnterior set it. One notice is counted and no line is expected.
            esperado << regua << cabecalho + cpfDe(k - 1)
                     << QStringLiteral("= Aviso =  ") + matriculaDe(k) +
                            QStringLiteral(" AGENTE PUBLICO DUPLICADO ");
            ++avisos;
            break;
        }
    }
    // The last number is the count of written lines, which is the number of CPFs collected above:
    // normal agents and those with a notice.
    esperado << totaisDoBloco(erros, avisos, int(cpfs.size()));
    EXPECT_EQ(blocoDoLog(QStringLiteral("ARQUIVO: Agentes Públicos Municipais")).join(u'\n'),
              esperado.join(u'\n'));

    QStringList escritos;
    for (const QStringList &campos : le(arquivos.value(QStringLiteral("AP951"))))
        escritos << campos.value(5).trimmed();
    EXPECT_EQ(escritos, cpfs);
}

// A month of many servants granted items: the texts of each one's items in the log under his heading, the
// marker of an item left out, and the lines in the file, in registration and item order all along.
TEST_F(SimDireto, ManyServantsItemsAreLoggedAndWrittenInRegistrationOrder)
{
    // All servants receive K1. The cases differ in what is wrong with it or in what is granted
    // beside it, and Normal has one valid K1 and nothing in the log.
    enum Caso { Normal, AtoInvalido, SemAtoDeConcessao, NaoDeclarado, Duplicado, ItemRepetido };
    constexpr int kServidores = 1300;
    // Some of each around the 500s and the 1000s, the rest spread over the month.
    const auto caso = [](int k) {
        // As in the test of agents, the first match wins and the special numbers sit around the
        // 500s and 1000s. The loop below checks again that a duplicate follows a normal servant.
        if (k == 0 || k == 511 || k == 1024 || k % 97 == 50)
            return AtoInvalido;
        if (k == 512 || k == 1023 || k % 89 == 30)
            return SemAtoDeConcessao;
        if (k == 513 || k == 1299 || k % 101 == 60)
            return NaoDeclarado;
        if (k == 515 || k == 1026 || k % 83 == 40)
            return Duplicado; // of the servant before him, a normal one
        if (k == 516 || k == 1028 || k % 79 == 25)
            return ItemRepetido; // granted twice, then an item of his own left out
        return Normal;
    };
    for (int k = 1; k < kServidores; ++k)
        ASSERT_TRUE(caso(k) != Duplicado || caso(k - 1) == Normal) << k;
    // The personnel differ from the default in duplicates alone. The other cases come from the
    // concessions, which are written further down.
    muitosServidores(kServidores, [&](int k, QVariantMap &servidor, QVariantMap &dados) {
        if (caso(k) == Duplicado)
            mesmoAgenteQueOAnterior(k, servidor, dados);
    });
    // Item 77: court data without a catalogue event, never declared.
    auto tcm = xbase::Table::open(pasta + QStringLiteral("KRDW9910.DBF"));
    // The same kind of row as in folhaDeMarco: an active code in the court data, without an entry
    // in the catalogue. The table is closed again before the run.
    QList<QVariant> semEvento(tcm->fields().size());
    semEvento[tcm->fieldIndex(QStringLiteral("CODIGO"))] = QStringLiteral("77");
    semEvento[tcm->fieldIndex(QStringLiteral("STATUS"))] = QStringLiteral("1");
    tcm->append(semEvento);
    tcm.reset();
    QList<QVariantMap> itens;
    const auto concessao = [&](int k, const char *item, const QVariantMap &outros = {}) {
        QVariantMap r{{"MATRICULA", matriculaDe(k)},    {"CODITEM", item},
                      {"NUMEXPCON", "C 1/07"},          {"TIPEXPCON", "B"},
                      {"DATEXPCON", QDate(2007, 1, 5)}, {"PUBEXPCON", QDate(2007, 1, 6)}};
        for (auto it = outros.cbegin(); it != outros.cend(); ++it)
            r.insert(it.key(), it.value());
        itens << r;
    };
    // The rows are added in order of registration, and for one servant the numbered items come
    // before K1, the order in which their messages and lines are expected. In the repeated case
    // item 15 is added twice with the same act, and then K1 with the act type Z, which is refused.
    for (int k = 0; k < kServidores; ++k) {
        if (caso(k) == SemAtoDeConcessao) // the item's creation act stands for it
            concessao(k, "15", {{"NUMEXPCON", ""}, {"DATEXPCON", QVariant()}, {"PUBEXPCON", QVariant()}});
        if (caso(k) == NaoDeclarado)
            concessao(k, "77");
        if (caso(k) == ItemRepetido)
            for (int vez = 0; vez < 2; ++vez)
                concessao(k, "15");
        concessao(k, "K1",
                  caso(k) == AtoInvalido || caso(k) == ItemRepetido ? QVariantMap{{"TIPEXPCON", "Z"}}
                                                                    : QVariantMap{});
    }
    linhas(pasta, QStringLiteral("KRDW9933.DBF"), itens);

    // AP951 and IR954 are run as well, because a concession is accepted for an agent who was sent
    // and an item that was declared.
    const QMap<QString, QString> arquivos = roda("MAR", false, {"AP951", "IR954", "CR956"});

    QStringList esperado, escritas;
    int erros = 0, avisos = 0;
    for (int k = 0; k < kServidores; ++k) {
        // For a duplicate the heading carries the CPF of the servant before him, since that is the
        // number in his personnel row.
        const QStringList cabecalho = {
            QString(77, u'-'), matriculaDe(k) + QStringLiteral(" / SERVIDOR ") + QString::number(k) +
                                   QStringLiteral(" / CPF: ") + cpfDe(caso(k) == Duplicado ? k - 1 : k)};
        // A line is compared by CPF and court code: K1 appears as 1901 and event 15 as 1012.
        const QString linhaK1 = cpfDe(k) + QStringLiteral(" 1901");
        switch (caso(k)) {
        case Normal:
            escritas << linhaK1;
            break;
        case AtoInvalido:
            esperado << cabecalho
                     << QStringLiteral(
                            "* ERRO! *  [K1] Tipo da CONCESSÃO inválido - Concessão de Itens Remuneratórios")
                     << QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [1901] >>>>>>>>>>>>>");
            ++erros;
            break;
        case SemAtoDeConcessao:
            // The missing act is a notice, not an error: the creation act of the item takes its
            // place. Two lines are expected, 1012 and then 1901.
            esperado << cabecalho
                     << QStringLiteral(
                            "= Aviso =  1012 Dados da CONCESSÃO NÃO Preenchido na Concessão de Itens "
                            "Remuneratórios.");
            ++avisos;
            escritas << cpfDe(k) + QStringLiteral(" 1012") << linhaK1;
            break;
        case NaoDeclarado:
            // Item 77 is refused without touching the rest of the record, so the K1 granted after
            // it is still written.
            esperado << cabecalho
                     << QStringLiteral(
                            "* ERRO! *  Item da Concessão NÃO Encontrado nos Ítens Remuneratórios.");
            ++erros;
            escritas << linhaK1;
            break;
        case Duplicado:
            // This servant has the CPF of the one before him, so his K1 repeats a concession that
            // was already written, and nothing goes to the file.
            esperado << cabecalho << QStringLiteral("* ERRO! *  Item <K1> CONCESSÃO Duplicado.");
            ++erros;
            break;
        case ItemRepetido: // one heading for the whole record
            esperado << cabecalho << QStringLiteral("* ERRO! *  Item <15> CONCESSÃO Duplicado.")
                     << QStringLiteral(
                            "* ERRO! *  [K1] Tipo da CONCESSÃO inválido - Concessão de Itens Remuneratórios")
                     << QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [1901] >>>>>>>>>>>>>");
            // Two errors under one heading: the second 15 repeats the first, and K1 has an invalid
            // act type. The first 15 was good and is the single line expected.
            erros += 2;
            escritas << cpfDe(k) + QStringLiteral(" 1012");
            break;
        }
    }
    esperado << totaisDoBloco(erros, avisos, int(escritas.size()));
    EXPECT_EQ(blocoDoLog(QStringLiteral("ARQUIVO: Concessão de Itens Remuneratórios")).join(u'\n'),
              esperado.join(u'\n'));

    // Fields 6 and 10 of a concession line hold the CPF and the item code. The list is compared as
    // a whole, so a line in the wrong place fails as well as a missing one.
    QStringList lidas;
    for (const QStringList &campos : le(arquivos.value(QStringLiteral("CR956"))))
        lidas << campos.value(5).trimmed() + u' ' + campos.value(9).trimmed();
    EXPECT_EQ(lidas, escritas);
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
    // Field numbers count from 1, as in the court's tables, and the loop subtracts 1 to index the
    // list. `linha` is a reference into the lists read above, which must stay alive and unchanged
    // while the cases are used.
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
    // value() gives an empty text for a field that the line does not have, so a short line fails
    // the comparison instead of ending the program. The first field is printed to tell the kind of
    // record.
    for (const auto &caso : casos)
        EXPECT_EQ(caso.linha.value(caso.campo - 1), QLatin1String(caso.esperado))
            << caso.linha.value(0).toStdString() << " field " << caso.campo;
}

TEST_F(SimDireto, FebruaryItemsAndAgentsAreNotSentAgainAndTheLineStoreHoldsEveryLine)
{
    const QMap<QString, QString> fevereiro = roda("FEV");
    const QList<QStringList> ir = le(fevereiro.value(QStringLiteral("IR954")));
    // Joins fields 3, 4 and 13: code, type and class. The blank at the end of "1020D " is the
    // class of a deduction, which is written as a blank and not left out.
    QStringList codigos;
    for (const QStringList &l : ir)
        codigos << l.value(2) + l.value(3) + l.value(12);
    // K1 without a court code, 15 with CODTCM 12, 20 a deduction without class.
    EXPECT_EQ(codigos, (QStringList{"1012RB", "1020D ", "1901RA"}));
    EXPECT_EQ(le(fevereiro.value(QStringLiteral("AP951"))).value(0).value(5), QLatin1String(kAna));

    // March is run without itensDeMarco, so its events are the ones February already declared.
    roda("MAR");
    // Ana, sent in February, leaves no line and no heading in March.
    EXPECT_FALSE(criticas.contains("ANA LIMA / CPF")) << criticas.toStdString();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("SIM/IR200703.CPF"))); // nothing new to declare

    // The line store: one row per written line of each kind and month, numbered in file order and stamped
    // by the run's clock; a month run again replaces only its own rows.
    auto armazem = [&] {
        // The store is read by the external reader, not by the program's own table code. Rows are
        // grouped under kind and month, such as IR954200702, and keep the order in which the
        // reader gives them.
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
    // The rows before and after a second run of March are compared whole. If the old rows were not
    // removed first, the lists would be twice as long; if February's were touched, its keys would
    // differ.
    const QMap<QString, QStringList> antes = armazem();
    roda("MAR");
    EXPECT_EQ(armazem(), antes);
    QStringList chaves;
    for (const char *mes : {"200702", "200703"})
        for (const QString &id : LayoutSIM::tipos()) {
            const QString arquivo = pasta + QStringLiteral("SIM/") + nomeArquivoSIM(id, QLatin1String(mes));
            // Rebuilds the rows from the file on disk: the number starts at 000001 and grows by
            // one per line, followed by the fixed clock as day, month, year, hour and minute.
            // Splitting at the line feed leaves a carriage return, which chopped(1) removes. A
            // kind without a file has an empty list, and so must have no rows.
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
    // QMap gives its keys sorted, so the list is sorted before comparing. This last check finds
    // rows of a kind or month for which there is no file.
    chaves.sort();
    EXPECT_EQ(QStringList(antes.keys()), chaves);
}
// The files of the two months, imported into an emptied line store, give back the rows the runs stored, with
// the imported mark in place of the run's moment.
TEST_F(SimDireto, TheFilesImportedIntoAnEmptiedStoreGiveBackItsRows)
{
    roda("FEV");
    roda("MAR");
    // The table is read next by dbfread, outside the connection, so the connection gives it up
    // first.
    db.releaseTables();
    const QString tabela = pasta + QStringLiteral("KRDW9935.DBF");
    // The first entry returned is dropped as it is not a row. Sorting makes the comparison
    // independent of the order in which rows were stored, since the import goes through months and
    // kinds in its own order.
    auto armazenadas = [&] {
        QStringList l = linhastest::lidoPeloDbfread(tabela).mid(1);
        l.sort();
        return l;
    };
    QStringList esperadas;
    for (const QString &l : armazenadas()) {
        // The third column is the moment of storing, the one value an import cannot know from a
        // file. It is replaced by the mark of imported rows, after checking that the run did not
        // already write that mark.
        QStringList campos = l.split(u'|');
        EXPECT_NE(campos.value(2), ArmazemLinhas::kDataImportada);
        campos[2] = ArmazemLinhas::kDataImportada;
        esperadas << campos.join(u'|');
    }
    // Keeps the test from passing on an almost empty store, where the comparison at the end would
    // prove little.
    ASSERT_GT(esperadas.size(), 5);

    db.exec(QStringLiteral("DELETE FROM \"KRDW9935.DBF\" KRDW9935"));
    int importadas = 0;
    for (const char *mes : {"200702", "200703"})
        for (const char *id : sim::TiposArquivoSIM) {
            // Tries each known kind for both months. Kinds that had nothing to send have no file
            // and are passed over, and the returned counts are added to be compared with the
            // number of rows.
            const QString arquivo = pasta + QStringLiteral("SIM/") + nomeArquivoSIM(QLatin1String(id), QLatin1String(mes));
            if (QFile::exists(arquivo))
                importadas += sim::ImportarArquivoSIM(db, QLatin1String(id), QLatin1String(mes), arquivo);
        }
    db.releaseTables();
    EXPECT_EQ(importadas, esperadas.size());
    EXPECT_EQ(armazenadas(), esperadas);
}

TEST_F(SimDireto, AnAgentImportedWithAZeroPaddedActNumberIsNotSentAgain)
{
    // A January line as the other route exports it: the act number "12/07" written "0000012/07".
    ArmazemLinhas janeiro(db, QStringLiteral("200701"));
    // Builds the line field by field, fields 1 to 9 being the part from which the agent's key is
    // made. Besides the act number they hold the values February's run would give the same agent;
    // a difference in one of them would make her a new agent.
    LinhaSIM l(LayoutSIM::de(QStringLiteral("AP951")));
    for (const auto &[campo, valor] : {std::pair{1, "951"}, {2, "123"}, {4, "02"}, {5, "05"}, {6, kAna}, {7, "M"},
                                       {8, "E"}, {9, "0000012/07"}})
        l.texto(campo, QLatin1String(valor));
    // The budget version is set as a number because it stands in the line without quotes, unlike
    // the texts around it.
    l.numero(3, QStringLiteral("200700"));
    janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), l.monta(nullptr),
                           ArmazemLinhas::kDataImportada);
    // Writes out the lines held in memory, so that the run that follows finds January's line in
    // the store.
    janeiro.descarrega();
    const QMap<QString, QString> a = roda("FEV");
    const QList<QStringList> ap = le(a.value(QStringLiteral("AP951")));
    // February has two servants to send. The one imported for January is recognised despite the
    // zeros in front of 12/07, so a single line is left, that of the other servant.
    ASSERT_EQ(ap.size(), 1);
    EXPECT_EQ(ap[0].value(5), QLatin1String(kBruno));
}

TEST_F(SimDireto, PageValuesTheFilesCannotHoldAreRefusedBeforeAnyFile)
{
    // Each case breaks one value and keeps the other two valid: a municipality that is empty or
    // has two digits, a version of four characters or with a letter in it, and a month for which
    // the fixture wrote no tables.
    const struct {
        const char *municipio, *versao, *mes;
    } casos[] = {{"", "200700", "MAR"}, {"12", "200700", "MAR"}, {"123", "2007", "MAR"},
                 {"123", "20070A", "MAR"}, {"123", "200700", "ABR"}};
    for (const auto &caso : casos) {
        c.selection.sim.EditCodMunicipio = QLatin1String(caso.municipio);
        c.selection.sim.EditVERSAOORCAMENTO = QLatin1String(caso.versao);
        EXPECT_THROW(roda(caso.mes), Recusa) << caso.municipio << " " << caso.versao << " " << caso.mes;
    }
    // The refusal must come before the first file is opened. The fixture created this folder
    // empty, so a file left behind by one of the cases shows here.
    EXPECT_TRUE(QDir(pasta + QStringLiteral("SIM")).isEmpty());
}

// The month's rows of the line store by kind, as an independent reader counts them.
QString linhasDoMes(const QString &pasta)
{
    // Counts March's rows per kind and prints them sorted, so that two stores can be compared as
    // text. It is the measure by which the test of two workstations tells one run's lines from
    // those of two.
    return python(QStringLiteral("import sys, collections, dbfread\n"
                                 "c = collections.Counter(r['ID'] for r in dbfread.DBF(sys.argv[1]) if r['AM'] == '200703')\n"
                                 "print(sorted(c.items()))"),
                  {pasta + QStringLiteral("KRDW9935.DBF")})
        .trimmed();
}

// Another workstation's run of March on the folder `pasta`, in a process of its own (this program, running
// the test SimDiretoEstacao.UmaGeracaoDeMarco). `acao`: "pausa" stops as its first file goes to the disk
// until `sinais`/segue exists (after making `sinais`/parou); "mata" ends it there as by a kill.
QProcess *outraEstacao(const QString &pasta, const QString &acao, const QString &sinais)
{
    // The process is started and handed over at once, without waiting. The caller owns it and
    // passes it to resultado, which waits for it and deletes it.
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRD_TESTE_ESTACAO"), pasta);
    env.insert(QStringLiteral("KRD_TESTE_ACAO"), acao);
    env.insert(QStringLiteral("KRD_TESTE_SINAIS"), sinais);
    p->setProcessEnvironment(env);
    // /proc/self/exe leads to the running test program, so the child is the same build. The filter
    // limits it to one test, which is skipped in ordinary runs because KRD_TESTE_ESTACAO is not
    // set.
    p->start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
             {QStringLiteral("--gtest_filter=SimDiretoEstacao.UmaGeracaoDeMarco")});
    return p;
}

// What the other workstation's run ended with ("gerado", "recusa: ...", "erro: ..."; "" when it died).
QString resultado(QProcess *p)
{
    // Waits up to two minutes, then deletes the process, so the pointer must not be used
    // afterwards. The answer is the text after "RESULTADO=", which has 10 characters, up to the
    // end of its line. A process that ended before printing it gives an empty text.
    EXPECT_TRUE(p->waitForFinished(120000));
    const QString saida = QString::fromUtf8(p->readAllStandardOutput());
    delete p;
    const qsizetype i = saida.indexOf(QStringLiteral("RESULTADO="));
    return i < 0 ? QString() : saida.mid(i + 10).section(u'\n', 0, 0);
}

bool espera(const QString &arquivo)
{
    // Looks every 10 ms, at most 12,000 times, which is about two minutes. The result tells
    // whether the file appeared or the time ran out.
    for (int i = 0; i < 12000 && !QFileInfo::exists(arquivo); ++i)
        QThread::msleep(10);
    return QFileInfo::exists(arquivo);
}

// Two workstations on one month: the second, started while the first runs, is refused naming the month and
// the holder, and the store holds the lines of one run.
TEST_F(SimDireto, ASecondWorkstationOnTheSameMonthIsRefusedAndTheStoreHoldsOneRun)
{
    roda("FEV");
    folhaDeMarco();
    roda("MAR", true);
    // The count after one complete run is the yardstick. Later runs of March replace their own
    // rows, so the figure must be the same at the end of the test.
    const QString umaGeracao = linhasDoMes(pasta);
    ASSERT_TRUE(umaGeracao.contains(QStringLiteral("AP951"))) << umaGeracao.toStdString();
    db.releaseTables();

    QTemporaryDir sinais;
    // The order matters here: the second run is started after the first has signalled that it
    // stopped in the middle of its work, so the month is certainly taken at that moment. No signal
    // within the time of espera ends the test.
    QProcess *primeira = outraEstacao(pasta, QStringLiteral("pausa"), sinais.path());
    ASSERT_TRUE(espera(sinais.filePath(QStringLiteral("parou"))));
    // An empty action lets the second process run without stopping. resultado waits for its end,
    // so the refusal is known before the first is allowed to go on.
    const QString segunda = resultado(outraEstacao(pasta, QString(), sinais.path()));
    QFile segue(sinais.filePath(QStringLiteral("segue")));
    // Creating the file is the signal; its content does not matter. The first run finds it in its
    // waiting loop and goes on to the end.
    ASSERT_TRUE(segue.open(QIODevice::WriteOnly));
    segue.close();
    EXPECT_EQ(resultado(primeira), QStringLiteral("gerado"));
    EXPECT_TRUE(segunda.startsWith(QStringLiteral("recusa: O SIM de 03/2007 está sendo gerado por ")))
        << segunda.toStdString();
    // Rows written by the refused run, or by both, would raise the counts.
    EXPECT_EQ(linhasDoMes(pasta), umaGeracao);
}

// Links planted inside the database folder: nothing outside it is written, no table is made through them,
// and the run says so.
TEST_F(SimDireto, LinksInTheDatabaseFolderAreNeverFollowed)
{
    roda("FEV");
    folhaDeMarco();
    QTemporaryDir fora;
    const QString alheio = fora.filePath(QStringLiteral("alheio.txt"));
    {
        // The braces close the file, so its text is on disk before the links to it are made.
        QFile f(alheio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro");
    }
    // Three things are checked after each attempt: the outside file has its text, the outside
    // folder has no new entry, hidden ones included, and the table that the first link points to
    // was not created.
    const auto intacto = [&] {
        QFile f(alheio);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "de outro");
        EXPECT_EQ(QDir(fora.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("alheio.txt")});
        EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("KRDSENHA.DBF")));
    };
    const QString sim = pasta + QStringLiteral("SIM/");
    // A file's name leading to a table not there yet, and to a file elsewhere.
    ASSERT_TRUE(QFile::link(pasta + QStringLiteral("KRDSENHA.DBF"), sim + QStringLiteral("DA200703.OUT")));
    ASSERT_TRUE(QFile::link(alheio, sim + QStringLiteral("AP200703.CPF")));
    {
        krd::ScriptedMessages m;
        // The run may show messages on its way to the exception, and ScriptedMessages takes them
        // so that the test does not wait for an answer.
        EXPECT_THROW(roda("MAR", true), std::exception);
    }
    intacto();
    // The first link is removed so that the second run meets the other one, which leads to an
    // existing file outside the folder.
    QFile::remove(sim + QStringLiteral("DA200703.OUT"));
    {
        krd::ScriptedMessages m;
        EXPECT_THROW(roda("MAR", true), std::exception);
    }
    intacto();
    QFile::remove(sim + QStringLiteral("AP200703.CPF"));
    // The month's folder and the critique folder leading elsewhere.
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    // Now folders instead of files: writing below either link would put the month's files or the
    // log in the outside folder. The functions that work out these paths must refuse by
    // themselves, before a file name is even formed.
    ASSERT_TRUE(QFile::link(fora.path(), sim + QStringLiteral("200703")));
    ASSERT_TRUE(QFile::link(fora.path(), pasta + QStringLiteral("CRITICAS")));
    for (const QString &caminho : {pasta + QStringLiteral("SIM/200703"), pasta + QStringLiteral("CRITICAS")}) {
        SCOPED_TRACE(caminho.toStdString());
        try {
            krd::ScriptedMessages m;
            if (caminho.endsWith(QLatin1String("CRITICAS")))
                caminhoCriticas(c, QStringLiteral("SIM"));
            else
                pastaArquivosSIM(c);
            ADD_FAILURE() << "not refused";
        } catch (const Recusa &r) {
            // Besides being refused, the operator must be told why, so the text is checked for
            // naming the symbolic link.
            EXPECT_TRUE(r.mensagem().contains(QStringLiteral("link simbólico"))) << r.mensagem().toStdString();
        }
        intacto();
    }
}

// A run killed half way leaves its temporary files; the month's next run removes them and tells that the
// former one stopped before its end.
TEST_F(SimDireto, AKilledRunsLeftoversGoWithTheNextRunWhichTellsOfIt)
{
    roda("FEV");
    folhaDeMarco();
    db.releaseTables();
    const QString sim = pasta + QStringLiteral("SIM/");
    QTemporaryDir sinais;
    // An empty result means that the process ended without reporting, which is the wanted death
    // half way. With any other text the rest of the test would have nothing to look for.
    EXPECT_EQ(resultado(outraEstacao(pasta, QStringLiteral("mata"), sinais.path())), QString());
    // Hidden files are listed too, so the test does not depend on whether temporary names begin
    // with a dot. If there were none, the check of their removal below would pass without proving
    // anything.
    const QStringList deixados = QDir(sim).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    ASSERT_FALSE(deixados.isEmpty());

    krd::ScriptedMessages m;
    // The former run is dead and no longer holds the month, so this one is accepted, removes what
    // was left and goes through to the concessions.
    const QMap<QString, QString> a = roda("MAR", true);
    EXPECT_TRUE(a.contains(QStringLiteral("CR956")));
    EXPECT_EQ(QDir(sim).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    ASSERT_FALSE(m.log().isEmpty());
    // The notice is the first message of the run, before messages about its own work.
    EXPECT_EQ(m.log().constFirst().kind, 3);
    EXPECT_TRUE(m.log().constFirst().text.startsWith(QStringLiteral("A geração anterior do SIM de 03/2007")))
        << m.log().constFirst().text.toStdString();
    // Told once: the run that ended leaves nothing to tell.
    m.clear();
    // A second complete run follows to see that the notice is tied to an interrupted run and not
    // repeated from then on.
    roda("MAR", true);
    for (const auto &e : m.log())
        EXPECT_FALSE(e.text.contains(QStringLiteral("interrompida"))) << e.text.toStdString();
}

// Files holding CPFs are no more readable than the tables, whatever the umask.
TEST_F(SimDireto, TheFilesAndTheLogAreNoMoreReadableThanTheTables)
{
    roda("FEV");
    folhaDeMarco();
    // With a mask of 022 a file made without further care would come out as 0644, readable by
    // others. The former mask is put back before the assertions, so a failed one does not leave
    // the process with the mask of this test.
    const mode_t antes = ::umask(022);
    // The tables are set to 0640, neither the usual 0644 nor 0600, so the expected mode can only
    // come from the tables themselves.
    for (const QString &t : QDir(pasta).entryList({QStringLiteral("*.DBF"), QStringLiteral("KRDD*")}, QDir::Files))
        ::chmod(QFile::encodeName(pasta + t).constData(), 0640);
    const QMap<QString, QString> a = roda("MAR", true);
    // The run in roda keeps its log in memory. The log on disk is therefore made here, opened and
    // closed without content, to check the mode it is created with.
    ArquivoCriticas log;
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    const QString caminhoLog = caminhoCriticas(c, QStringLiteral("SIM"));
    log.abre(caminhoLog);
    log.fecha();
    ::umask(antes);
    ASSERT_FALSE(a.isEmpty());
    QStringList arquivos = a.values();
    arquivos << caminhoLog;
    for (const QString &arquivo : std::as_const(arquivos)) {
        // The lower nine bits are compared whole: a file with fewer rights than the tables fails
        // as well as one with more.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << arquivo.toStdString();
    }
    // The mode is kept by xbase::io outside the fixture, so it is set to 0600 for the tests that
    // come after.
    xbase::io::defineModoSigiloso(0600);
}

TEST(SimFormas, AmountsCountsTitlesKeysAndItemKinds)
{
    DatasSIM datas; // a pass's dates, each day's text made once
    // Amounts have ten digits, a point and two decimals: 9999999999.99 is the largest that fits,
    // and one cent more gives an empty text, as do negative values. Counts have two digits and one
    // decimal. A title needs a letter in fourth place, and "AAA" and "AAA9" both give 90. FLAGS
    // decides an item's type before its nature does, so 1A with nature D is R. Days 2007-03-31,
    // 2018-06-17 and 1973-08-08 lie 4,096 and 3 × 4,096 days apart and so share a place in
    // DatasSIM.
    const struct {
        QString obtido;
        const char *esperado;
    } casos[] = {
        {ValorSIM(1234.56), "0000001234.56"},
        {ValorSIM(0.005), "0000000000.01"},
        {ValorSIM(0), "0000000000.00"},
        {ValorSIM(0.1), "0000000000.10"},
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
        // The same date again, and others in between.
        {DataSIM(QDate(2007, 3, 31)), "20070331"},
        {DataSIM(QDate(2007, 4, 1)), "20070401"},
        {DataSIM(QDate()), ""},
        {DataSIM(QDate(2007, 4, 1)), "20070401"},
        {DataSIM(QDate(2007, 3, 31)), "20070331"},
        {DataSIM(QDate(12, 1, 9)), "00120109"},
        // The same through a pass's dates: days kept in one place (4,096 days apart) each their own.
        {datas(QDate(2007, 3, 31)), "20070331"},
        {datas(QDate(2018, 6, 17)), "20180617"},
        {datas(QDate(2007, 3, 31)), "20070331"},
        {datas(QDate()), ""},
        {datas(QDate(1973, 8, 8)), "19730808"},
        {datas(QDate(2007, 4, 1)), "20070401"},
        {datas(QDate(2007, 3, 31)), "20070331"},
        {datas(QDate(12, 1, 9)), "00120109"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(caso.obtido, QLatin1String(caso.esperado));
    // The act number inside the key, however it is padded.
    const QString prefixo = QStringLiteral("\"951\",\"123\",200700,\"02\",\"05\",\"12345678909\",\"C\",\"J\",\"");
    // Leading zeros and trailing blanks of the act number do not count: "0000012/07" and "12/07"
    // in ten columns are one key, while 12/08 is another. Without this, a line exported by another
    // route would make the agent be sent again.
    EXPECT_EQ(chaveAgenteSIM(prefixo + QStringLiteral("0000012/07\"")), chaveAgenteSIM(prefixo + QStringLiteral("12/07     \"")));
    EXPECT_NE(chaveAgenteSIM(prefixo + QStringLiteral("0000012/07\"")), chaveAgenteSIM(prefixo + QStringLiteral("12/08     \"")));
    // Made in its place, the same key, whatever the slice's length and the act number's padding.
    for (const QString &fatia :
         {prefixo + QStringLiteral("0000012/07\""), prefixo + QStringLiteral("12/07     \""),
          prefixo + QStringLiteral("  0012/07 \",\"x\",1234"), prefixo + QStringLiteral("          \","),
          prefixo + QStringLiteral("0000000000\""), prefixo + QStringLiteral("1234567890"),
          prefixo + QStringLiteral("\t007 \n"), prefixo + QStringLiteral("\t0012/07\n \","), prefixo.left(60),
          prefixo.left(10), QString()}) {
        // formaAgenteSIM changes its argument, so it works on a copy and the slice stays as the
        // input of chaveAgenteSIM. The slices include a number that is all zeros or blank, one
        // without a closing quote, control characters, and texts cut before the act number or
        // empty.
        QString noLugar = fatia;
        formaAgenteSIM(noLugar);
        EXPECT_EQ(noLugar, chaveAgenteSIM(fatia)) << fatia.toStdString();
    }
}

TEST_F(SimDireto, TheMonthsPayrollFilesAsTheGoldenOnesAndTheCourtTablesRead)
{
    roda("FEV");
    folhaDeMarco();
    const QMap<QString, QString> a = roda("MAR", true);
    // ER955 is missing because itensDeMarco was not called: the one extinction in the tables is
    // February's. IR954 is there for the events that folhaDeMarco adds.
    ASSERT_EQ(a.keys(), (QStringList{"AF959", "AP951", "CR956", "DA805", "DS952", "FP958", "IR954", "RA953", "SR957"}));
    // These four kinds exist in the complete run alone among the golden tests; the files of agents
    // and items are compared in the test without a payroll.
    for (const char *id : {"CR956", "SR957", "FP958", "AF959"}) {
        const QString arquivo = a.value(QLatin1String(id));
        krd::testes::confereGolden(kGolden + QFileInfo(arquivo).fileName(), conteudo(arquivo));
        le(arquivo);
    }
    krd::testes::confereGolden(kGolden + QStringLiteral("criticas_folha_200703.txt"), criticas);
    // The headers written are marked sent, keeping the closing's other characters; the others stay.
    EXPECT_EQ(python(QStringLiteral("import sys, dbfread\n"
                                                 "for r in dbfread.DBF(sys.argv[1]): print(r['SEQUENCIAL'], r['FLAGFOLHA'])"),
                                  {pasta + QStringLiteral("KRDW9919.DBF")}),
              QStringLiteral("00001 0010000000\n00002 1000000000\n00003 \n00004 0000000000\n00005 0000000000\n"));
    // Only the first character is asked: a second run declares the header again.
    const QMap<QString, QString> outra = roda("MAR", true);
    EXPECT_EQ(le(outra.value(QStringLiteral("FP958"))).size(), 1);
}

TEST_F(SimDireto, ThePayrollsValuesAndItsItemsAddUpToWhatWasGranted)
{
    roda("FEV");
    folhaDeMarco();
    const QMap<QString, QString> a = roda("MAR", true);
    const QList<QStringList> fp = le(a.value(QStringLiteral("FP958")));
    // Four of the five headers must be left out. Fields 4 to 12 of the one written hold the organ
    // and unit codes, the month, the type, the dates and then the three amounts, 1000.00, 200.00
    // and 150.00.
    ASSERT_EQ(fp.size(), 1);
    // Budget earnings as both closings keep them, the deductions and the extra-budget amounts.
    EXPECT_EQ(fp[0].mid(3, 9), (QStringList{"02", "05", "200703", "AN", "20070330", "200703", "0000001000.00",
                                            "0000000200.00", "0000000150.00"}));
    const QList<QStringList> cr = le(a.value(QStringLiteral("CR956")));
    // Fields 10 to 13 are code, act, act type and date. The first seven lines are the first
    // servant's in order of court code, then K1 of 000002-2 and 15 of 000003-3. Item 1020 was
    // granted without an act and shows the creation act DEC 5 of 2001-02-01. Item 77 does not
    // appear as it was not declared.
    QStringList concessoes;
    for (const QStringList &l : cr)
        concessoes << l.value(9) + u' ' + l.value(10).trimmed() + u' ' + l.value(11) + u' ' + l.value(12);
    EXPECT_EQ(concessoes, (QStringList{"1012 C 1/07 D 20070105", "1020 DEC 5 A 20010201", "1901 C 1/07 D 20070105",
                                       "1903 C 1/07 D 20070105", "1908 C 1/07 D 20070105", "1916 C 1/07 D 20070105",
                                       "1929 C 1/07 D 20070105", "1901 C 1/07 D 20070105", "1012 C 1/07 D 20070105"}))
        << concessoes.join(u'|').toStdString();
    // Event 20 is the one concession with a suspension act, dated inside March.
    const QList<QStringList> sr = le(a.value(QStringLiteral("SR957")));
    ASSERT_EQ(sr.size(), 1);
    EXPECT_EQ(sr[0].mid(9), (QStringList{"1020", "S 1/07    ", "A", "20070315", "20070316"}));

    // Every agent's items per payroll add up to his granted, non-zero amounts, as the tables hold them.
    QMap<QString, qint64> af;
    // Amounts are summed as whole cents per CPF and payroll type, so that the comparison is of
    // integers and not of sums of doubles.
    QStringList classes;
    for (const QStringList &l : le(a.value(QStringLiteral("AF959")))) {
        af[l.value(8) + u' ' + l.value(6)] += qRound64(l.value(13).toDouble() * 100);
        classes << l.value(12) + l.value(14);
    }
    // The script works the sums out again from the tables, without the program's code. It takes
    // the CPFs already sent from characters 30 to 40 of the stored AP951 lines and counts an item
    // once per servant. The first servant gets 1500 + 150 + 165 + 250 + 30 + 300 = 2395.00 in
    // payroll AN and the 750.00 of Y9 in AD. Her complementary payroll adds nothing: K1 is a
    // repeat and K4 was not granted.
    const QString esperado = python(
        QStringLiteral(R"(
import sys, os, dbfread
d = sys.argv[1]
t = lambda n: list(dbfread.DBF(os.path.join(d, n), encoding='cp1252'))
concedidos = {}
for r in t('KRDW9933.DBF'):
    concedidos.setdefault(r['MATRICULA'], set()).add(r['CODITEM'])
enviados = {r['C1'][30:41] for r in t('KRDW9935.DBF') if r['ID'] == 'AP951'}
cpf = {r['MATRICULA']: r['CPF'] for r in t('KRDD0101.MAR')}
tipos = {'A': 'AN', 'B': 'AC', 'C': 'AD'}
listas = {}
for r in t('KRDW9934.DBF'):
    listas.setdefault(r['MATRICULA'], []).append(r['TIPOFOLHA'])
fixos = [('K1', 'SALARIO'), ('K2', 'VALAULAS'), ('K3', 'VALEXTRAS'), ('K4', 'VALADNOT'), ('K5', 'POGIZ'),
         ('K6', 'ADIANTA'), ('K7', 'VALFALTAS'), ('K8', 'INSS'), ('K9', 'IRRF'), ('W1', 'IMPOSTO'), ('W2', 'ISS'),
         ('W3', 'VALVT'), ('W4', 'VALCS'), ('W5', 'SALFAM')]
somas, escritos = {}, set()
def soma(m, tipo, item, valor):
    if not valor or item not in concedidos.get(m, ()) or cpf[m] not in enviados or (m, item) in escritos:
        return
    escritos.add((m, item))
    k = cpf[m] + ' ' + tipo
    somas[k] = somas.get(k, 0) + int(round(valor * 100))
for tabela, normal in (('KRDD0102.MAR', True), ('KRDD0102.C03', False)):
    for r in t(tabela):
        m = r['MATRICULA']
        tipo = [x for x in listas.get(m, []) if (x in 'BEH') != normal]
        if not tipo:
            continue
        tipo = tipos[tipo[0]]
        for item, col in fixos:
            soma(m, tipo, item, (r[col] or 0) + ((r['VALEXTRA1'] or 0) if col == 'VALEXTRAS' else 0))
        eventos = {}
        for i in list(range(1, 10)) + list(range(11, 18)):
            if r['COD%d' % i]:
                eventos[r['COD%d' % i]] = eventos.get(r['COD%d' % i], 0) + (r['VALOR%d' % i] or 0)
        for cod, valor in eventos.items():
            soma(m, tipo, cod, valor)
        if normal:
            for r2 in t('KRDD0128.DBF'):
                if r2['MATRICULA'] == m and r2['ANORESC'] == '2007' and r2['MESRESC'] == '03':
                    soma(m, tipo, 'W6', r2['AVISOPREV'])
            for r2 in t('KRDD0114.D07'):
                if r2['MATRICULA'] == m and r2['MESADIANT'] == 3:
                    soma(m, 'AD', 'Y9', r2['ADIANTA13'])
for k in sorted(somas):
    print(k, somas[k])
)"),
        {pasta});
    // Written in the format of the script's print, a key, a blank and the cents. Both sides are
    // sorted by key, the map by itself and the script by sorted(), so the texts can be compared
    // directly.
    QString obtido;
    for (auto it = af.cbegin(); it != af.cend(); ++it)
        obtido += it.key() + u' ' + QString::number(it.value()) + u'\n';
    EXPECT_EQ(obtido, esperado) << obtido.toStdString() << "---\n" << esperado.toStdString();
    EXPECT_FALSE(af.isEmpty());
    // K1 takes the class its item was declared with; a deduction has none.
    EXPECT_TRUE(classes.contains(QStringLiteral("1901A"))) << classes.join(u' ').toStdString();
    EXPECT_TRUE(classes.contains(QStringLiteral("1908 "))) << classes.join(u' ').toStdString();
    const QString log = krd::fromCp1252(criticas);
    for (const char *texto : {"Classificação do Item [K1] Remuneratório(ALTERADA) DE \"B\" PARA \"A\"",
                              "Item <K1> AGENTE ou ITEM Duplicado.", "Item <K4> NÃO Concedido a Este Funcionário.",
                              "Item <YA> NÃO Concedido a Este Funcionário.",
                              "Item da Concessão NÃO Encontrado nos Ítens Remuneratórios.",
                              "Agente não Consta na Folha - Geração da Folha."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(texto))) << texto;
    // The class change is told for each agent paid the item (each line of it and each refusal), not once.
    const qsizetype alteradas =
        log.count(QString::fromUtf8("Classificação do Item [K1] Remuneratório(ALTERADA) DE \"B\" PARA \"A\""));
    EXPECT_GE(alteradas, 2);
    EXPECT_EQ(alteradas, classes.count(QStringLiteral("1901A")) +
                             log.count(QString::fromUtf8("Item <K1> NÃO Concedido a Este Funcionário.")) +
                             log.count(QString::fromUtf8("Item <K1> AGENTE ou ITEM Duplicado.")));
}

TEST_F(SimDireto, AMonthWithoutAnyPayrollItemIsUndone)
{
    krd::ScriptedMessages mensagens;
    roda("FEV");
    // The payroll is there, but the table of concessions is empty. Nothing can be written for the
    // items paid, and a month without them is not delivered.
    folhaDeMarco(false);
    const QMap<QString, QString> a = roda("MAR", true);
    EXPECT_TRUE(a.isEmpty());
    // Undoing covers the files and the store alike. Files are searched by the month in their
    // names, and the store must be left with February's four kinds, so the undoing may not reach
    // into another month.
    EXPECT_TRUE(QDir(pasta + QStringLiteral("SIM")).entryList({QStringLiteral("*200703*")}, QDir::Files).isEmpty());
    EXPECT_EQ(python(QStringLiteral("import sys, dbfread\n"
                                                 "print(sorted({(r['AM'], r['ID']) for r in dbfread.DBF(sys.argv[1])}))"),
                                  {pasta + QStringLiteral("KRDW9935.DBF")})
                  .trimmed(),
              QStringLiteral("[('200702', 'AP951'), ('200702', 'DA805'), ('200702', 'ER955'), ('200702', 'IR954')]"));
    // The last message is compared with its kind and its whole text. Earlier messages of the run
    // are allowed.
    ASSERT_FALSE(mensagens.log().isEmpty());
    EXPECT_EQ(mensagens.log().constLast(),
              (krd::ScriptedMessages::Entry{6, QStringLiteral("Erro na Geração dos Arquivos do SIM,\n"
                                                              "Todos os Registro do Mês Foram Excluidos !!!")}));
}

TEST_F(SimDireto, AComplementaryPassWithoutLinesDoesNotUndoTheMonth)
{
    roda("FEV");
    folhaDeMarco();
    // Nothing of the complementary payroll is granted; the month's payroll is.
    db.releaseTables();
    // The new complementary row pays VALADNOT alone, which is item K4. It was not granted to this
    // servant, so the pass has a row to work on and writes no line.
    QFile::remove(pasta + QStringLiteral("KRDD0102.C03"));
    linhas(pasta, QStringLiteral("KRDD0102.C03"), {{{"MATRICULA", "000001-1"}, {"VALADNOT", 40.0}}});
    const QMap<QString, QString> a = roda("MAR", true);
    EXPECT_TRUE(a.contains(QStringLiteral("AF959")));
    // Two blocks of the payroll agents, closed by the complementary pass's counts.
    const QString log = krd::fromCp1252(criticas);
    // The payroll agents are processed in two passes, each with its own block in the log. The log
    // must end with the second pass's count of 0000, although the month as a whole has lines and
    // its file is kept.
    EXPECT_EQ(log.count(QStringLiteral("ARQUIVO: Agentes Públicos da Folha")), 2);
    EXPECT_TRUE(log.endsWith(QStringLiteral("Registros Gravados: 0000\r\n") + QString(77, u'-') + QStringLiteral("\r\n")))
        << log.right(300).toStdString();
}

// One workstation's run of March for the tests above, in a process of its own; skipped when not asked for.
TEST(SimDiretoEstacao, UmaGeracaoDeMarco)
{
    // The environment is how the parent process speaks to this one: the folder, what to do half
    // way and where the signal files are. Without a folder the test is skipped, as in an ordinary
    // run of the whole program.
    const QString pasta = qEnvironmentVariable("KRD_TESTE_ESTACAO");
    if (pasta.isEmpty())
        GTEST_SKIP() << "run by the tests of two workstations";
    const QString acao = qEnvironmentVariable("KRD_TESTE_ACAO");
    const QString sinais = qEnvironmentVariable("KRD_TESTE_SINAIS");
    sql::Connection db;
    db.open(pasta);
    Context c = contextoDaPasta(pasta, db);
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    ArquivoCriticas log;
    log.abreEmMemoria();
    c.criticas = &log;
    krd::ScriptedMessages m;
    bool parou = false;
    // The hook is called for the operations on files. It acts on the first synchronisation of
    // DA200703.OUT, a point at which the run has work under way and has not finished, and `parou`
    // keeps it from acting twice. It returns None, so the operation itself goes on as usual.
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &caminho) {
        if (!parou && op == xbase::io::Op::Sync && caminho.endsWith(QLatin1String("DA200703.OUT"))) {
            parou = true;
            // _exit ends the process at once, without destructors or exit handlers. Nothing gets
            // the chance to remove the temporary files, and no result line is printed.
            if (acao == QLatin1String("mata"))
                ::_exit(9);
            // The file "parou" is made before the wait begins, so the parent knows the run is held
            // here. If "segue" does not come, espera gives up after its two minutes and the run
            // goes on.
            if (acao == QLatin1String("pausa")) {
                QFile f(sinais + QStringLiteral("/parou"));
                (void)f.open(QIODevice::WriteOnly);
                f.close();
                espera(sinais + QStringLiteral("/segue"));
            }
        }
        return xbase::io::Fault::None;
    });
    QString fim;
    // A refusal is caught by its own type first, so that it reaches the parent with its text and
    // is told apart from other failures.
    try {
        geraSIM(c, {QStringLiteral("[VINC1]=AAAAA")}, pasta + QStringLiteral("SIM/"));
        fim = QStringLiteral("gerado");
    } catch (const Recusa &r) {
        fim = QStringLiteral("recusa: ") + r.mensagem();
    } catch (const std::exception &e) {
        fim = QStringLiteral("erro: ") + QString::fromUtf8(e.what());
    }
    // The hook refers to local variables of this test, so it is taken away before they go out of
    // scope.
    xbase::io::setFaultHook({});
    // The parent searches the output for this line among what googletest prints. endl also flushes
    // it.
    std::cout << "RESULTADO=" << fim.toStdString() << std::endl;
}

} // namespace

TEST_F(SimDireto, WhatTheRunKeepsOfEachOfManyServantsIsWhatHeAloneGives)
{
    // Enough servants for the run to work them out in parts; units with and without codes, positions with
    // and without court data, CPFs of every state, bonds and court parameters in turn.
    const char *const lotacoes[] = {"010100", "020100", "020000", "030100", " 10100"};
    const char *const funcoes[] = {"001", "002", "009", "", " 02", "001"};
    const char *const cpfs[] = {kAna, "11111111111", "", "123", " 2345678917", "23456789170", kDavi};
    const char *const sistemas[] = {"1", "2", "", "X"};
    const char *const parametros[] = {"C    ", "     ", "ABCDE", "  B  "};
    constexpr int kServidores = 4500;
    QList<QVariantMap> pessoal, dados;
    for (int i = 0; i < kServidores; ++i) {
        const QByteArray m = QByteArray::number(100000 + i) + '-' + QByteArray::number(i % 10);
        pessoal << servidor(m.constData(), "NOME  ", cpfs[i % 7], lotacoes[i % 5], funcoes[i % 6],
                            {{"SISTEMA", sistemas[i % 4]}});
        // Servants whose number is a multiple of 3 get no court data, so the run must cope with
        // gaps spread evenly over the table.
        if (i % 3 != 0)
            dados << dadosTCM(m.constData(), "1/07", {{"PARAMTCM", parametros[i % 4]}});
    }
    // The fixture's March tables are deleted, so the new ones hold the 4500 servants alone. No run
    // has used the connection yet in this test.
    for (const QString &tabela : {QStringLiteral("KRDD0101.MAR"), QStringLiteral("KRDW9915.DBF")})
        ASSERT_TRUE(QFile::remove(pasta + tabela));
    linhas(pasta, QStringLiteral("KRDD0101.MAR"), pessoal);
    linhas(pasta, QStringLiteral("KRDW9915.DBF"), dados);
    ArquivoCriticas log;
    log.abreEmMemoria();
    c.criticas = &log;
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    // The execution is built but no generator is called: the test is about what it prepares when
    // constructed. The log must stay alive as long as the execution may write to it through the
    // context.
    const ExecucaoSIM e(c, {QStringLiteral("[VINC1]=AAAAA"), QStringLiteral("[VINC2]=BCBCB")});
    ASSERT_EQ(e.servidores.size(), kServidores);
    int comDados = 0, comCargo = 0, validos = 0;
    for (const ServidorSIM &s : e.servidores) {
        // A copy is not one of the run's servants: what the run gives of it is worked out there and then.
        const ServidorSIM sozinho = s;
        SCOPED_TRACE(s.MATRICULA.toStdString());
        EXPECT_EQ(e.parametros(s), e.parametros(sozinho));
        EXPECT_EQ(e.cabecalho(s), e.cabecalho(sozinho));
        EXPECT_EQ(e.codigoOrgao(s, 0), e.codigoOrgao(sozinho, 0));
        EXPECT_EQ(e.codigoOrgao(s, 1), e.codigoOrgao(sozinho, 1));
        QString cpf, cpfSozinho;
        // The state is the returned value and the number comes back through the second argument.
        // Two separate variables are used so that a call that leaves its argument alone cannot
        // pass on the other's number.
        EXPECT_EQ(e.cpf(s, cpf), e.cpf(sozinho, cpfSozinho));
        EXPECT_EQ(cpf, cpfSozinho);
        EXPECT_EQ(e.dadosTCM(s), e.dadosTCM(sozinho));
        EXPECT_EQ(e.cargo(s), e.cargo(sozinho));
        comDados += e.dadosTCM(s) ? 1 : 0;
        comCargo += e.cargo(s) ? 1 : 0;
        validos += e.cpf(s, cpf) == ExecucaoSIM::EstadoCPF::Valido ? 1 : 0;
    }
    // Of the numbers 0 to 4499, (4500 + 2) / 3 = 1500 are multiples of 3 and have no court data,
    // so 3000 must have it. The bounds on the other two counts show that both outcomes occurred,
    // without which the comparisons above would cover one case alone.
    EXPECT_EQ(comDados, kServidores - (kServidores + 2) / 3);
    EXPECT_GT(comCargo, 0);
    EXPECT_LT(comCargo, kServidores);
    EXPECT_GT(validos, 0);
    EXPECT_LT(validos, kServidores);
    c.criticas = nullptr;
}
