/*
 * Checks the import that reads the court's monthly text files from a folder tree and stores each
 * line as a row of the line store, replacing the rows of the same year or of the whole store. The
 * fixture makes an empty store and a drive root; helpers add rows of earlier runs and a small
 * tree, and the tests compare the summary, the progress calls and the table as read by a separate
 * DBF reader. The later tests break files, writes and the process itself, and require either the
 * former table or the complete new one. Connections release their tables before the file is read
 * or rewritten directly.
 */
#include "files/sim/importacao_sim.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "files/armazem_linhas.h"
#include "platform/sql/connection.h"
#include "platform/xbase/interrupcao.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include "../linhas_dbfread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::files;
using namespace krd::files::sim;
using linhastest::lidoPeloDbfread;

namespace {

QString repete(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

// Creates the folders on the way and replaces a file that is already there. A failed ASSERT leaves
// just this helper and not the test that called it.
void escreve(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
    f.write(bytes);
}

QByteArray leBytes(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table's bytes without the date of its last change (bytes 1 to 3 of the header).
QByteArray semData(QByteArray bytes)
{
    // Two runs on either side of midnight would differ in the date alone. The size check leaves an
    // empty or cut file as it is, so it still compares as different from a whole table.
    if (bytes.size() > 4)
        bytes.replace(1, 3, QByteArray(3, '\0'));
    return bytes;
}

// Puts saved bytes back as the table's whole content. The callers make sure first that no
// connection of theirs holds the table.
void poe(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database folder with its line store, and beside it the root of a drive holding the court's tree.
class Importacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QStringLiteral("/BANCO/");
        raiz = dir.path() + QStringLiteral("/UNIDADE");
        QDir().mkpath(pasta);
        QDir().mkpath(raiz);
        // The store is created before the connection is opened on its folder, and it starts
        // without rows.
        krd::createTable(pasta, ArmazemLinhas::kTabela);
        db.open(pasta);
    }
    QString tabela() const { return xbase::resolvePath(pasta, ArmazemLinhas::kTabela); }
    // Rows of earlier runs: two lines of December 2023, a deleted one of 2023, and one of January and one of
    // May 2024.
    void gravaAnteriores()
    {
        // A fixed clock makes the stamp of these rows predictable: 10 January 2024 at 08:30 is
        // stored as 100120240830. Imported rows carry 999999999999 in that column, which tells the
        // two apart.
        auto relogio = [] { return QDateTime(QDate(2024, 1, 10), QTime(8, 30)); };
        {
            ArmazemLinhas dez(db, QStringLiteral("202312"), relogio);
            dez.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("AGENTE 1"));
            dez.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), QStringLiteral("AGENTE 2"));
            dez.GravarLinhaSIM(QStringLiteral("IR954"), QStringLiteral("000001"), QStringLiteral("APAGADO"));
        }
        {
            ArmazemLinhas jan(db, QStringLiteral("202401"), relogio);
            jan.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("VELHO JANEIRO"));
        }
        {
            ArmazemLinhas mai(db, QStringLiteral("202405"), relogio);
            mai.GravarLinhaSIM(QStringLiteral("FP958"), QStringLiteral("000001"), QStringLiteral("VELHO MAIO"));
        }
        // The row is marked as deleted and not taken out of the file, so four of the five rows
        // written still count. The tests check that it is neither counted nor kept after an
        // import.
        db.exec(QStringLiteral("DELETE FROM \"KRDW9935.DBF\" KRDW9935 WHERE ID = 'IR954'"));
        db.releaseTables();
    }
    // January with three kinds (the payroll-agents file beside them is not read), March with one whose name
    // is in small letters; the other months have no folder.
    // A line of the tree: the text, then blanks up to 100 characters (past every kind's key part).
    static QByteArray l(const QByteArray &texto) { return texto.leftJustified(100, ' ') + "\r\n"; }
    // Returns the organ's folder with a slash at its end. The files that are read hold 2, 3, 12
    // and 1 lines, and these 18 are the basis of the totals checked below.
    QString montaArvore(bool comPastaSIM)
    {
        const QString base =
            raiz + (comPastaSIM ? QStringLiteral("/SIM") : QString()) + QStringLiteral("/2211/2024/AAAA/");
        escreve(base + QStringLiteral("01/DA202401.OUT"), l("DA1") + l("DA2"));
        escreve(base + QStringLiteral("01/AP202401.CPF"), l("AP1") + l("AP2") + l("AP3"));
        // Twelve lines take the numbering past one digit, so the order and the zero padding of the
        // line numbers are tested too.
        QByteArray fp;
        for (int i = 1; i <= 12; ++i)
            fp += l("FP" + QByteArray::number(i));
        escreve(base + QStringLiteral("01/FP202401.CPF"), fp);
        escreve(base + QStringLiteral("01/AF202401.CPF"), l("AF1"));
        // The two bytes are Ç and Ã in Windows-1252, and the row must read IRÇÃO. The small
        // letters check that the file is found whatever the case of its name.
        escreve(base + QStringLiteral("03/ir202403.cpf"), l("IR\xC7\xC3O"));
        return base;
    }
    // With false the import replaces the rows of 2024 alone; with true it clears the whole store,
    // other years included.
    PedidoImportacaoSIM pedido(bool apagaTodos = false) const
    {
        return {raiz, QStringLiteral("2211"), QStringLiteral("2024"), QStringLiteral("AAAA"), apagaTodos};
    }

    QTemporaryDir dir;
    QString pasta, raiz;
    sql::Connection db;
};

} // namespace

// Each line becomes a row: its number, the imported mark and its characters in four pieces of 250. Every line
// holds at least the kind's key part (IR954: 20 characters).
TEST_F(Importacao, EachLineOfAFileIsARowInPiecesOf250)
{
    const QString a250 = repete('A', 250), b250 = repete('B', 250), c250 = repete('C', 250),
                  d250 = repete('D', 250);
    // Twenty characters are the least a line of IR954 may have, so the cases put this in front of
    // their short texts to have them accepted.
    const QString k = repete('K', 20);
    const QByteArray kb = k.toLatin1();
    // The expected rows show the limits: 260 characters fill one piece and put ten in the second,
    // and 1000 fill all four. With 1001 the last character is dropped, the line's number goes into
    // longas, and the next line is still read. The three kinds of line end are accepted, also a
    // last line without one.
    const struct {
        const char *caso;
        QByteArray conteudo;
        QStringList linhas; // LI|C1|C2|C3|C4 as the reader sees them
        QList<int> longas;
    } casos[] = {
        {"empty file", "", {}, {}},
        {"three lines", kb + "1\r\n" + kb + "22\r\n" + kb + "333\r\n", {"000001|" + k + "1|||", "000002|" + k + "22|||", "000003|" + k + "333|||"}, {}},
        {"260 characters",
         (a250 + repete('B', 10)).toLatin1() + "\r\n",
         {"000001|" + a250 + "|" + repete('B', 10) + "||"},
         {}},
        {"1000 characters",
         (a250 + b250 + c250 + d250).toLatin1(),
         {"000001|" + a250 + "|" + b250 + "|" + c250 + "|" + d250},
         {}},
        {"1001 characters",
         (a250 + b250 + c250 + d250 + "E\r\n" + k + "X\r\n").toLatin1(),
         {"000001|" + a250 + "|" + b250 + "|" + c250 + "|" + d250, "000002|" + k + "X|||"},
         {1}},
        {"line feeds, last line without its end", kb + "X\n" + kb + "Y", {"000001|" + k + "X|||", "000002|" + k + "Y|||"}, {}},
        {"carriage returns", kb + "X\r" + kb + "Y\r", {"000001|" + k + "X|||", "000002|" + k + "Y|||"}, {}},
        {"Windows-1252", kb + "A\xC7\xC3O\r\n", {QStringLiteral("000001|") + k + QStringLiteral("AÇÃO|||")}, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case has its own folder and store, so the row counts do not add up from one case to
        // the next.
        QTemporaryDir d;
        krd::createTable(d.path() + u'/', ArmazemLinhas::kTabela);
        sql::Connection banco(d.path() + u'/');
        // The file is named as AP while the calls below pass IR954. The kind stored, and the least
        // length asked of a line, come from the argument and not from the name.
        const QString arquivo = d.path() + QStringLiteral("/AP202403.CPF");
        escreve(arquivo, c.conteudo);
        // Reading alone reports the lines that were too long, numbered from 1, before anything is
        // stored.
        EXPECT_EQ(leArquivoSIM(QStringLiteral("IR954"), QStringLiteral("202403"), arquivo).linhasLongas,
                  c.longas);
        EXPECT_EQ(ImportarArquivoSIM(banco, QStringLiteral("IR954"), QStringLiteral("202403"), arquivo),
                  c.linhas.size());
        // The DBF reader opens the file by itself, so the connection lets go of it first.
        banco.releaseTables();
        QStringList esperado{QStringLiteral("%1 0").arg(c.linhas.size())};
        for (const QString &l : c.linhas)
            esperado << QStringLiteral("IR954|202403|999999999999|") + l;
        EXPECT_EQ(lidoPeloDbfread(xbase::resolvePath(d.path(), ArmazemLinhas::kTabela)), esperado);
    }
}

// A normal run from start to end: months with files, a month without a folder, kinds without a
// file, and rows of another year that must stay.
TEST_F(Importacao, TheYearsFilesReplaceTheYearsRowsAndLeaveOtherYears)
{
    gravaAnteriores();
    const QString base = montaArvore(true);
    ImportacaoSIM imp(db, pedido());
    EXPECT_EQ(imp.pastaBase(), base);
    EXPECT_EQ(imp.contaGravados(), 2); // January and May 2024; not 2023, not the deleted row
    QStringList progresso;
    // Each progress call is kept as one text, so both the order and the number of calls can be
    // checked afterwards.
    const QStringList resumo = imp.importa(true, [&](const QString &texto, int modo, int valor) {
        progresso << QStringLiteral("%1 %2 %3").arg(texto).arg(modo).arg(valor);
    });

    const QString regua = repete('-', 70);
    const QString jan = QDir::toNativeSeparators(base + QStringLiteral("01/"));
    const QString fev = QDir::toNativeSeparators(base + QStringLiteral("02/"));
    const QString mar = QDir::toNativeSeparators(base + QStringLiteral("03/"));
    // Each month opens with a ruler and its folder. If the folder exists, all nine kinds are
    // named, found or not; if not, one line says so. The payroll agents' file is in January's
    // folder but is not named, and March's file appears under its real name in small letters.
    QStringList esperado{regua,
                         "Lendo Diretório " + jan,
                         regua,
                         jan + "DA202401.OUT - 00002 Registros Importados.",
                         jan + "AP202401.CPF - 00003 Registros Importados.",
                         jan + "DS202401.CPF - Arquivo não Existe.",
                         jan + "RA202401.CPF - Arquivo não Existe.",
                         jan + "IR202401.CPF - Arquivo não Existe.",
                         jan + "ER202401.CPF - Arquivo não Existe.",
                         jan + "CR202401.CPF - Arquivo não Existe.",
                         jan + "SR202401.CPF - Arquivo não Existe.",
                         jan + "FP202401.CPF - 00012 Registros Importados.",
                         QString(),
                         regua,
                         "Lendo Diretório " + fev,
                         "Diretório não Existe " + fev,
                         QString(),
                         regua,
                         "Lendo Diretório " + mar,
                         regua,
                         mar + "DA202403.OUT - Arquivo não Existe.",
                         mar + "AP202403.CPF - Arquivo não Existe.",
                         mar + "DS202403.CPF - Arquivo não Existe.",
                         mar + "RA202403.CPF - Arquivo não Existe.",
                         mar + "ir202403.cpf - 00001 Registros Importados.",
                         mar + "ER202403.CPF - Arquivo não Existe.",
                         mar + "CR202403.CPF - Arquivo não Existe.",
                         mar + "SR202403.CPF - Arquivo não Existe.",
                         mar + "FP202403.CPF - Arquivo não Existe.",
                         QString()};
    for (int m = 4; m <= 12; ++m) {
        const QString p =
            QDir::toNativeSeparators(base + QStringLiteral("%1/").arg(m, 2, 10, QLatin1Char('0')));
        esperado << regua << "Lendo Diretório " + p << "Diretório não Existe " + p << QString();
    }
    EXPECT_EQ(resumo, esperado);
    // Two existing folders with nine kinds each make 18 calls, and two more close the run, 20 in
    // all. Kinds without a file are counted as well; months without a folder are not.
    EXPECT_EQ(progresso.size(), 2 * 9 + 2); // each file of the two month folders, the replacement, the end
    EXPECT_EQ(progresso.first(), "Importando Arquivo de " + jan + "DA202401.OUT ,    AGUARDE.... 4 20");
    // The replacement is announced after the last file has been read, so the old rows are still in
    // place while the files are being gone through.
    EXPECT_EQ(progresso.mid(progresso.size() - 2),
              (QStringList{"Excluido Registros,    AGUARDE.... 4 15", " 3 0"}));

    // Two rows of December 2023 and 18 imported ones make 20. The kept rows come first, with their
    // old stamp, and the row deleted earlier is gone.
    QStringList linhas{"20 0", "AP951|202312|100120240830|000001|AGENTE 1|||",
                       "AP951|202312|100120240830|000002|AGENTE 2|||"};
    // Builds the expected rows of one file. The text goes in last because each arg() call replaces
    // the lowest marker left, so a percent sign in the text could not be taken for one.
    auto importadas = [&](const char *id, const char *am, const QStringList &textos) {
        for (int i = 0; i < textos.size(); ++i)
            linhas << QStringLiteral("%1|%2|999999999999|%3|%4|||")
                          .arg(QLatin1String(id), QLatin1String(am))
                          .arg(i + 1, 6, 10, QLatin1Char('0'))
                          .arg(textos[i]);
    };
    // Rows follow the order in which the import goes through kinds and months, not the alphabet:
    // DA comes before AP, and March after all of January.
    importadas("DA805", "202401", {"DA1", "DA2"});
    importadas("AP951", "202401", {"AP1", "AP2", "AP3"});
    QStringList fp;
    for (int i = 1; i <= 12; ++i)
        fp << QStringLiteral("FP%1").arg(i);
    importadas("FP958", "202401", fp);
    importadas("IR954", "202403", {QStringLiteral("IRÇÃO")});
    EXPECT_EQ(lidoPeloDbfread(tabela()), linhas);
}

// With "SIM" missing on the drive, the tree is looked for right under its root; the whole store is counted
// and cleared when asked.
TEST_F(Importacao, WithoutTheSIMFolderTheRootHoldsTheTreeAndTheWholeStoreIsCleared)
{
    gravaAnteriores();
    const QString base = montaArvore(false);
    ImportacaoSIM imp(db, pedido(true));
    EXPECT_EQ(imp.pastaBase(), base);
    // All four live rows count now, those of December 2023 too, since the whole store is going to
    // be cleared.
    EXPECT_EQ(imp.contaGravados(), 4);
    // Listing the organs must find the tree in the same way as the import does, here without a SIM
    // folder.
    EXPECT_EQ(ImportacaoSIM::orgaos(raiz, QStringLiteral("2211"), QStringLiteral("2024")),
              QStringList{QStringLiteral("AAAA")});
    imp.importa(true);
    const QStringList lidas = lidoPeloDbfread(tabela());
    ASSERT_FALSE(lidas.isEmpty());
    // Just the 18 imported rows are left; the two of 2023 that the test before this one keeps are
    // gone.
    EXPECT_EQ(lidas.first(), QStringLiteral("18 0"));
    EXPECT_TRUE(lidas[1].startsWith(QStringLiteral("DA805|202401|999999999999|000001|DA1")))
        << lidas[1].toStdString();
}

// A year not yet in the store: nothing is asked, and the other years' rows stay.
TEST_F(Importacao, AYearNotStoredAddsItsRows)
{
    gravaAnteriores();
    montaArvore(true);
    // Deletes the rows of January and May, which leaves December 2023 as the only live content of
    // the store.
    db.exec(QStringLiteral("DELETE FROM \"KRDW9935.DBF\" KRDW9935 WHERE AM LIKE '2024%'"));
    ImportacaoSIM imp(db, pedido());
    EXPECT_EQ(imp.contaGravados(), 0);
    imp.importa(false);
    // The same 20 rows as in a replacement: two kept and 18 imported. The rows marked as deleted
    // do not come back.
    EXPECT_EQ(lidoPeloDbfread(tabela()).first(), QStringLiteral("20 0"));
}

// The typed parts become folder names, so empty ones, "..", either kind of slash and a year of two
// digits are refused. The constructor throws, before an import can be started.
TEST_F(Importacao, TypedFoldersThatLeaveTheTreeAreRefused)
{
    const struct {
        const char *municipio, *ano, *orgao;
    } casos[] = {
        {"", "2024", "AAAA"}, {"..", "2024", "AAAA"}, {"22/11", "2024", "AAAA"}, {"2211", "24", "AAAA"},
        {"2211", "2024", ""}, {"2211", "2024", ".."}, {"2211", "2024", "A\\B"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.municipio) + " " + c.ano + " " + c.orgao);
        EXPECT_THROW(ImportacaoSIM(db, {raiz, QString::fromLatin1(c.municipio), QString::fromLatin1(c.ano),
                                        QString::fromLatin1(c.orgao), false}),
                     Recusa);
    }
    // Here the three typed parts are good and the root folder does not exist, which must be
    // refused in the same way.
    EXPECT_THROW(ImportacaoSIM(db, {dir.path() + QStringLiteral("/NADA"), QStringLiteral("2211"),
                                    QStringLiteral("2024"), QStringLiteral("AAAA"), false}),
                 Recusa);
}

// A file that cannot be stored whole, a write that fails anywhere, a table another workstation holds, or
// a crash while the table is replaced: the store keeps the rows it had.
TEST_F(Importacao, AFailureLeavesTheStoreAsItWas)
{
    gravaAnteriores();
    const QString base = montaArvore(true);
    // The bytes on disk are the reference for all the checks below, so even a change in the header
    // would be noticed.
    const QByteArray antes = leBytes(tabela());

    {
        // A million line feeds need line number 1000000, one digit more than the six kept in a
        // row. The whole import must be refused here, whereas a file with a short line is just
        // left out.
        escreve(base + QStringLiteral("03/SR202403.CPF"), QByteArray(1000000, '\n'));
        ImportacaoSIM imp(db, pedido());
        EXPECT_THROW(imp.importa(true), Recusa);
        EXPECT_EQ(leBytes(tabela()), antes);
        // The oversized file is taken away again so that the runs below can succeed when no fault
        // is injected.
        QFile::remove(base + QStringLiteral("03/SR202403.CPF"));
    }
    for (xbase::io::Fault falha : {xbase::io::Fault::Fail, xbase::io::Fault::Short}) {
        // Has no upper bound: each pass makes the next file operation fail, counted from 0. The
        // loop ends with the first run that has fewer operations than alvo, so added operations
        // are covered without changing the test.
        for (int alvo = 0;; ++alvo) {
            SCOPED_TRACE(alvo);
            int n = 0;
            bool disparou = false;
            // Lets each operation through except number alvo, and notes that it was reached.
            // Without that note, a finished run could not be told from one that swallowed the
            // fault.
            xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
                if (n++ != alvo)
                    return xbase::io::Fault::None;
                disparou = true;
                return falha;
            });
            bool falhou = false;
            try {
                ImportacaoSIM(db, pedido()).importa(true);
            } catch (const std::exception &) {
                falhou = true;
            }
            // The hook is removed before the checks and the restoring, so that they do not meet an
            // injected fault.
            xbase::io::setFaultHook({});
            if (!disparou) {
                // Every operation has failed once; this run went through.
                EXPECT_FALSE(falhou);
                db.releaseTables();
                // The run that went through has replaced the table. The old bytes go back so that
                // the next kind of fault starts from the same state.
                poe(tabela(), antes);
                break;
            }
            EXPECT_TRUE(falhou);
            EXPECT_EQ(leBytes(tabela()), antes);
        }
    }
    {
        // Another workstation holds the table: the operator is told and gives up at the second refusal.
        auto outra = xbase::Table::open(tabela(), xbase::OpenMode::Shared);
        krd::ScriptedMessages msgs;
        // One answer for each of the two messages expected in the log. The run then ends with
        // SilentAbort and not with the Recusa used for bad files.
        msgs.answer(krd::mrCancel);
        msgs.answer(krd::mrOk);
        EXPECT_THROW(ImportacaoSIM(db, pedido()).importa(true), krd::SilentAbort);
        EXPECT_EQ(msgs.log(), (QList<krd::ScriptedMessages::Entry>{
                                  {6, QStringLiteral("Necessário Abertura Exclusiva!")},
                                  {6, QStringLiteral("Necessário Abertura Exclusiva!")}}));
        EXPECT_EQ(leBytes(tabela()), antes);
    }
    // Killed at each file operation: the table is the former one or the complete new one, never a mix.
    db.close();
    // Holds the table as a complete import leaves it. It is made on a copy in another folder, so
    // the store under test still has its former rows.
    QByteArray depois;
    {
        QTemporaryDir copia;
        QFile::copy(tabela(), copia.path() + QStringLiteral("/KRDW9935.DBF"));
        sql::Connection outro(copia.path() + u'/');
        ImportacaoSIM(outro, pedido()).importa(true);
        outro.releaseTables();
        depois = leBytes(copia.path() + QStringLiteral("/KRDW9935.DBF"));
    }
    // If both states were equal, the check in the loop would pass without proving anything, so the
    // test stops here.
    ASSERT_NE(depois, antes);
    int alvo = 1;
    for (;; ++alvo) {
        SCOPED_TRACE(alvo);
        // Runs the import and kills it at operation number alvo. A true result means the import
        // got to its end before reaching that number, which ends the loop. The connection is
        // opened inside, so each run starts with its own.
        const bool terminou = interrupcao::mataNaOperacao(alvo, [&] {
            sql::Connection banco(pasta);
            ImportacaoSIM(banco, pedido()).importa(true);
            return true;
        });
        // The date in the header is blanked on both sides, since these runs may fall on another
        // day than the reference.
        const QByteArray agora = semData(leBytes(tabela()));
        EXPECT_TRUE(agora == semData(antes) || agora == semData(depois)) << "a mixed table";
        if (terminou)
            break;
        // A kill after the replacement took effect leaves the new table in place, so the former
        // one is put back before the next try.
        poe(tabela(), antes);
    }
    // Guards the loop itself: if the import ended after a few operations, the passes above would
    // have said little about the replacement.
    EXPECT_GT(alvo, 4); // the replacement's writes, its sync and its rename were each reached
}

// A line shorter than its kind's key part (a cut file) or holding a control byte (a binary one) refuses its
// file, named with the line; the other files of the tree are imported.
TEST_F(Importacao, AShortOrBinaryLineRefusesItsFileNamingFileAndLine)
{
    // The agent's key takes 63 characters, so the line of 62 in the first case below is one short.
    // The lines made by l() have 100 and pass for all three kinds.
    EXPECT_EQ(tamanhoChaveSIM(QStringLiteral("AP951")), 63);
    EXPECT_EQ(tamanhoChaveSIM(QStringLiteral("IR954")), 20);
    EXPECT_EQ(tamanhoChaveSIM(QStringLiteral("CR956")), 68);
    const QString base = montaArvore(true);
    // The 633 NUL bytes are longer than the key, so that line fails for its content and not its
    // length. The tab lies within a line of full length. The line named is 2 each time, counted
    // from 1, and the good first line must not be stored either.
    const struct {
        const char *caso;
        QByteArray conteudo;
        const char *motivo;
    } casos[] = {
        {"an agent cut at his key", l("AP1") + QByteArray(62, 'A') + "\r\n" + l("AP3"), "linha 2: 62 caracteres"},
        {"an empty line", l("AP1") + "\r\n" + l("AP3"), "linha 2: 0 caracteres"},
        {"NUL bytes", l("AP1") + QByteArray(633, '\0') + "\r\n", "linha 2: caracter de controle (código 0)"},
        {"a tab", l("AP1") + l("AP2\tX"), "linha 2: caracter de controle (código 9)"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString arquivo = base + QStringLiteral("01/AP202401.CPF");
        escreve(arquivo, c.conteudo);
        // Importing a single file throws at the bad line. The import of the tree, run next,
        // catches this for the one file, lists it in recusados() and goes on.
        EXPECT_THROW(ImportarArquivoSIM(db, QStringLiteral("AP951"), QStringLiteral("202401"), arquivo), Recusa);
        db.releaseTables();
        // Clearing the whole store makes each case start anew; rows left by the case before cannot
        // change the count of 15.
        ImportacaoSIM imp(db, pedido(true));
        const QStringList resumo = imp.importa(true);
        ASSERT_EQ(imp.recusados().size(), 1);
        EXPECT_TRUE(imp.recusados().first().contains(QDir::toNativeSeparators(arquivo))) << imp.recusados().first().toStdString();
        EXPECT_TRUE(imp.recusados().first().contains(QString::fromUtf8(c.motivo))) << imp.recusados().first().toStdString();
        // The summary tells the operator as well, in the place where the number of imported
        // records would otherwise be.
        EXPECT_TRUE(resumo.contains(QDir::toNativeSeparators(arquivo) + QString::fromUtf8(" - Arquivo NÃO Importado.")));
        // Nothing of the agents' file; the others are there (2 + 12 + 1 lines).
        const QStringList lidas = lidoPeloDbfread(tabela());
        ASSERT_FALSE(lidas.isEmpty());
        EXPECT_EQ(lidas.first(), QStringLiteral("15 0"));
        for (const QString &r : lidas)
            EXPECT_FALSE(r.startsWith(QLatin1String("AP951"))) << r.toStdString();
    }
}
