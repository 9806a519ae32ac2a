/*
 * Exercises backup and restore of a database folder from end to end, mostly against a demo
 * installation that each fixture test gets anew. A typical test makes an archive, takes a byte
 * snapshot of the folder, disturbs the folder or the archive, runs a restore and compares the
 * folder with the snapshot and its sibling folders with the expected list. Failures are brought in
 * through a replaceable rename function, a forked child that dies midway, system calls made to
 * fail, and hand-built archives. The password travels in an environment variable and the rename
 * function is set through a free function, so both outlive a test and have to be reset around each
 * one.
 */
#include "startup/backup.h"

#include "acesso_fixture.h"
#include "data/bloqueio_banco.h"
#include "data/recuperacao.h"
#include "platform/xbase/interrupcao.h"
#include "startup/acesso_login.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>

#include <QStandardPaths>
#include <cstdio>

namespace krd::teste {

namespace {

// Relative path -> bytes of every file below a folder.
QMap<QString, QByteArray> relativa(const QString &pasta)
{
    // Keys relative to the folder let two folders in different places be compared with one
    // equality, which then covers missing files, extra files and changed bytes alike.
    QMap<QString, QByteArray> m;
    const auto todos = fotografia(pasta);
    for (auto it = todos.begin(); it != todos.end(); ++it)
        m.insert(QDir(pasta).relativeFilePath(it.key()), it.value());
    return m;
}

// Names the folders in the parent of the given one, itself included. Hidden ones count too, so a
// leftover working folder shows up whatever its name. For ".../PM01/2007/" with nothing beside it
// the result is just "2007".
QStringList irmas(const QString &pasta)
{
    // cleanPath drops a trailing slash; without that, ".../2007/" would give the folder itself as
    // the parent and the list would hold its subfolders.
    QDir pai = QFileInfo(QDir::cleanPath(pasta)).dir();
    return pai.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Replaces the file's whole content, or creates it; the folder must exist already. A failed ASSERT
// here returns from this helper only, so the calling test goes on with the failure recorded.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Another process holding the database folder's lock shared (a logged-in workstation) while it lives.
class OutroProcesso {
public:
    explicit OutroProcesso(const QString &pasta)
    {
        // The lock covers one byte at offset 1<<30 (1073741824), shared. fcntl raises an error
        // when refused, so "locked" is printed only with the lock held, and the flush is needed
        // because output to a pipe is buffered. Reading stdin then keeps the process, and with it
        // the lock, alive until the channel is closed.
        const QString script = QStringLiteral("import fcntl,os,struct,sys\n"
                                              "fd=os.open(sys.argv[1],os.O_RDWR|os.O_CREAT)\n"
                                              "l=struct.pack('hhqqi',fcntl.F_RDLCK,0,1<<30,1,0)\n"
                                              "fcntl.fcntl(fd,37,l)\n"
                                              "print('locked',flush=True)\n"
                                              "sys.stdin.read()\n");
        m_py.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), script,
                    QDir(pasta).filePath(QString::fromLatin1(BloqueioBanco::kArquivo))});
        // Waits for the script's word, at most 30 seconds, so that the test does not run ahead of
        // the lock. If Python is absent or the lock is refused, m_travou stays false and the test
        // must stop on it.
        m_py.waitForReadyRead(30000);
        m_travou = m_py.readAllStandardOutput().contains("locked");
    }
    ~OutroProcesso()
    {
        // End of input ends the script, and the system drops its lock with the process. Waiting
        // for that end means the lock is gone once the object's scope has closed.
        m_py.closeWriteChannel();
        m_py.waitForFinished(30000);
    }
    bool travou() const { return m_travou; }

private:
    QProcess m_py;
    bool m_travou = false;
};

} // namespace

TEST(NomeBackup, TheNameRulesOfTheBackupPage)
{
    struct Caso {
        const char *nome, *destino, *mensagem;
    };
    // An empty message means the name is accepted. The blank name and the literal "NOME DO
    // ARQUIVO" get the same answer as no name at all, and both kinds of slash are refused inside a
    // name.
    const Caso casos[] = {
        {"", "/tmp", "O Nome do Arquivo não foi Informado!"},
        {"   ", "/tmp", "O Nome do Arquivo não foi Informado!"},
        {"NOME DO ARQUIVO", "/tmp", "O Nome do Arquivo não foi Informado!"},
        {"COPIA", "", "Escolha o LOCAL para Backup!"},
        {"COPIA", "/tmp/meus backups", "Erro no Caminho!"},
        {"../COPIA", "/tmp", "Nome do Arquivo Inválido! Informe apenas o nome, sem pastas."},
        {"A\\B", "/tmp", "Nome do Arquivo Inválido! Informe apenas o nome, sem pastas."},
        {"COPIA", "/tmp", ""},
        {"COPIA MARCO", "/tmp", ""}, // only the destination must be without blanks
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RecusaNomeBackup(QString::fromUtf8(c.nome), QString::fromUtf8(c.destino)),
                  QString::fromUtf8(c.mensagem))
            << c.nome << " | " << c.destino;
    // The blanks around the name are trimmed before the folder and the .KRD ending are put on.
    EXPECT_EQ(ArquivoDeBackup("/b", " COPIA "), "/b/COPIA.KRD");
}

TEST(NomeBackup, BuildStampIsMonthLetterDayAndYear)
{
    // The month becomes a letter counted from A, followed by two digits of day and two of year:
    // March is the third month, so 5 March 2007 gives C, 05, 07.
    EXPECT_EQ(CarimboVersao(QDate(2007, 3, 5)), "C0507");
    EXPECT_EQ(CarimboVersao(QDate(2010, 12, 31)), "L3110");
    EXPECT_EQ(CarimboVersao(QDate(2000, 1, 1)), "A0100");
    // A null date gives an empty stamp instead of a letter worked out from an invalid month.
    EXPECT_EQ(CarimboVersao(QDate()), "");
    QTemporaryDir d;
    const QString programa = d.filePath("krdwin");
    grava(programa, "x");
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // setFileTime works only on an open file, hence the ReadWrite open, which keeps the content.
    // Noon keeps the date well away from midnight.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2007, 3, 5), QTime(12, 0)), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(CarimboDoPrograma(programa), "C0507");
}

// Fixture on top of the demo installation. The archive goes to a "backups" folder under the
// temporary folder, not into the database folder. The inherited pasta ends in a slash, which is
// why tests append file names to it directly and chop one character to name a sibling.
class Backup : public Instalacao {
protected:
    void SetUp() override
    {
        Instalacao::SetUp();
        // A password already set in the environment of the test run would otherwise turn every
        // archive here into an encrypted one.
        qunsetenv(kVariavelSenhaBackup);
        destino = tmp.filePath("backups");
        QDir().mkpath(destino);
        arquivo = ArquivoDeBackup(destino, "COPIA");
    }
    void TearDown() override
    {
        // Tests install lambdas that capture their own locals by reference, and a failed ASSERT
        // can leave a test before it resets them. Clearing here keeps the next test from calling
        // into variables that are gone.
        defineRenomeadorRestauracao({});
        qunsetenv(kVariavelSenhaBackup);
        Instalacao::TearDown();
    }
    QString destino, arquivo;
};

TEST_F(Backup, TheDemoRestoredIntoAnEmptyFolderIsByteIdentical)
{
    // The parameters are what stands right of the first equals sign in the map line, hence the +1.
    const RotuloBackup rotulo = MontaRotulo(
        pasta, CarregaParametros(demo.mapLine.mid(demo.mapLine.indexOf('=') + 1)),
        "0001 - PREFEITURA TESTE  ", "*CE - TESTE", raiz, QCoreApplication::applicationFilePath());
    EXPECT_FALSE(rotulo.descricao.isEmpty());
    EXPECT_EQ(rotulo.entidade, "PM01");
    // The number before the dash and the blanks at the end are left out of the title.
    EXPECT_EQ(rotulo.titulo, "PREFEITURA TESTE");
    const ResultadoOperacao b = FazBackup(pasta, arquivo, "ANA", rotulo.texto());
    ASSERT_TRUE(b.ok) << b.mensagem.toStdString();
    // A floor on the count, so that an almost empty archive cannot pass the comparisons that
    // follow.
    EXPECT_GT(b.arquivos, 40);

    // Two independent readers check the archive, so an error shared by the program's own writer
    // and reader would still show. Both unzip and Python must be installed for this test to pass.
    QProcess unzip;
    unzip.start("unzip", {"-t", arquivo});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys,zipfile\n"
                                  "z=zipfile.ZipFile(sys.argv[1])\n"
                                  "assert z.testzip() is None\n"
                                  "print(len([n for n in z.namelist() if not n.endswith('/')]))\n"
                                  "print('KRDWIN.LCK' in z.namelist())",
                                  arquivo});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QString saida = QString::fromUtf8(py.readAllStandardOutput());
    // The number of entries that are not folders must equal the reported count, and the second
    // line says that the lock file was not archived.
    EXPECT_EQ(saida, QString("%1\nFalse\n").arg(b.arquivos)) << py.readAllStandardError().toStdString();
    EXPECT_EQ(shell::zipComment(arquivo), rotulo.texto());

    const QString vazia = tmp.filePath("outra/2007");
    // The target has to exist but holds nothing, not even a lock file, so whatever is compared
    // below was put there by the restore.
    QDir().mkpath(vazia);
    const ResultadoOperacao r = RestauraBackup(arquivo, vazia, "ANA");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.arquivos, b.arquivos);
    // Every file, the lock file (empty once released) included.
    EXPECT_EQ(relativa(vazia), relativa(pasta));
    EXPECT_EQ(irmas(vazia), QStringList{"2007"});
}

TEST_F(Backup, ARestoreBringsBackTheSavedDataAndLeavesNothingAside)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    // Taken after the backup, because the backup itself leaves a lock file in the folder that the
    // restore will find.
    const auto antes = relativa(pasta);
    grava(naPasta("KRDD0101.JAN"), "estragado");
    grava(pasta + "NOVO.TXT", "criado depois do backup");
    const ResultadoOperacao r = RestauraBackup(arquivo, pasta, "ANA");
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.isEmpty());
    // One comparison shows both effects: the spoiled table has its old bytes back and NOVO.TXT,
    // unknown to the archive, is gone.
    EXPECT_EQ(relativa(pasta), antes);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
    // The restored folder opens for the login again.
    EXPECT_TRUE(principal.abrePasta(pasta));
}

// Subfolders are not the database's: the backup leaves them out and the restore leaves them in place.
TEST_F(Backup, SubfoldersStayOutOfTheArchiveAndInTheFolder)
{
    QDir().mkpath(pasta + "SIM");
    grava(pasta + "SIM/ARQUIVO.CPF", "gerado");
    const ResultadoOperacao b = FazBackup(pasta, arquivo, "ANA", {});
    ASSERT_TRUE(b.ok) << b.mensagem.toStdString();
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import sys,zipfile\nprint(any('/' in n for n in zipfile.ZipFile(sys.argv[1]).namelist()))",
              arquivo});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.readAllStandardOutput(), "False\n");
    // The content now differs from what it was at backup time, so a subfolder emptied, replaced or
    // rolled back by the restore would be noticed.
    grava(pasta + "SIM/ARQUIVO.CPF", "gerado de novo");
    ASSERT_TRUE(RestauraBackup(arquivo, pasta, "ANA").ok);
    EXPECT_EQ(bytesDe(pasta + "SIM/ARQUIVO.CPF"), "gerado de novo");
}

// A move that fails at any step of putting the restored files in place is undone: the folder stays as it was.
TEST_F(Backup, AFailedMoveAtAnyStepOfTheRestoreLeavesTheFolderAsItWas)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    grava(naPasta("KRDD0101.JAN"), "mudou depois do backup");
    grava(pasta + "NOVO.TXT", "criado depois do backup");
    // The snapshot holds the changes made after the backup: this state, not the archived one, is
    // what a failed restore must give back.
    const auto antes = relativa(pasta);
    int movimentos = 0;
    auto sistema = [](const QString &de, const QString &para) {
        return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
    };
    // Counts each move and still carries it out, so that the restore below succeeds and passes
    // through its full sequence.
    defineRenomeadorRestauracao([&](const QString &de, const QString &para) {
        ++movimentos;
        return sistema(de, para);
    });
    {
        // A dry count on a copy of the folder: how many moves a restore makes.
        const QString copia = tmp.filePath("contagem/2007");
        QDir().mkpath(copia);
        for (auto it = antes.begin(); it != antes.end(); ++it)
            grava(copia + "/" + it.key(), it.value());
        ASSERT_TRUE(RestauraBackup(arquivo, copia, "ANA").ok);
    }
    const int total = movimentos;
    // Guards the loop below, which would prove little if hardly any move went through the
    // replaceable function.
    ASSERT_GT(total, 80);
    // Steps one by one near both ends and by 17 between them, as each round costs a whole restore.
    // With a total of 90 the moves tried are 1 to 5, 22, 39, 56, 73 and 90.
    for (int falha = 1; falha <= total; falha += (falha < 5 || falha > total - 5) ? 1 : 17) {
        int n = 0;
        // Only the chosen move reports failure, and it does so without touching the disk. The
        // counter runs on, so any later move through this function, one that undoes an earlier
        // step included, is really made.
        defineRenomeadorRestauracao(
            [&](const QString &de, const QString &para) { return ++n != falha && sistema(de, para); });
        const ResultadoOperacao r = RestauraBackup(arquivo, pasta, "ANA");
        EXPECT_FALSE(r.ok) << "move " << falha;
        EXPECT_TRUE(r.mensagem.endsWith("Os dados não foram alterados.")) << r.mensagem.toStdString();
        EXPECT_EQ(relativa(pasta), antes) << "move " << falha;
        // The working folders must be gone after a failure too, not only after success.
        EXPECT_EQ(irmas(pasta), QStringList{"2007"}) << "move " << falha;
    }
    // An empty function brings back the normal rename; the restore that follows shows that the
    // failed rounds left nothing in its way.
    defineRenomeadorRestauracao({});
    ASSERT_TRUE(RestauraBackup(arquivo, pasta, "ANA").ok);
    EXPECT_FALSE(QFile::exists(pasta + "NOVO.TXT"));
}

TEST_F(Backup, DamagedArchivesAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const QByteArray bom = bytesDe(arquivo);
    QByteArray trocado = bom;
    // Counts 100 bytes on from the first place where the table's name occurs, to get past the name
    // itself. XOR with a value other than zero is sure to change the byte.
    const qsizetype meio = bom.indexOf("KRDD0101.JAN") + 100;
    trocado[meio] = char(trocado[meio] ^ 0x5A);
    QTemporaryDir semBanco;
    grava(semBanco.filePath("LEIA.TXT"), "nada");
    const QString soTexto = tmp.filePath("texto.KRD");
    // A well-formed ZIP without any database table, so the refusal has to come from looking at the
    // content and not from a reading error.
    ASSERT_TRUE(shell::writeZip(semBanco.path(), soTexto, {}).ok());
    struct Caso {
        const char *nome;
        QByteArray bytes;
        const char *mensagem;
    };
    // Cutting 300 bytes off the end takes away the closing record by which a ZIP is opened, so the
    // first case fails before any entry is read. The second opens normally and is found out only
    // by checking its data.
    const Caso casos[] = {
        {"truncated", bom.left(bom.size() - 300), "não é um arquivo de backup válido"},
        {"one byte changed", trocado, "danificado"},
        {"not a database", bytesDe(soTexto), "não contém um banco de dados"},
    };
    const auto antes = relativa(pasta);
    for (const Caso &c : casos) {
        const QString ruim = tmp.filePath("ruim.KRD");
        grava(ruim, c.bytes);
        const ResultadoOperacao r = RestauraBackup(ruim, pasta, "ANA");
        EXPECT_FALSE(r.ok) << c.nome;
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.mensagem)))
            << c.nome << ": " << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains("Os dados não foram alterados.")) << c.nome;
        EXPECT_EQ(relativa(pasta), antes) << c.nome;
        EXPECT_EQ(irmas(pasta), QStringList{"2007"}) << c.nome;
    }
}

TEST_F(Backup, AnotherProcessInTheDatabaseRefusesBackupAndRestore)
{
    // This first archive serves both halves: it is what the restore tries to read and what the
    // refused backup must not overwrite.
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const QByteArray arquivoAntes = bytesDe(arquivo);
    const auto antes = relativa(pasta);
    {
        OutroProcesso outro(pasta);
        ASSERT_TRUE(outro.travou());
        const ResultadoOperacao r = RestauraBackup(arquivo, pasta, "ANA");
        EXPECT_FALSE(r.ok);
        // The name list is empty, and the restore adds the assurance that nothing was changed; the
        // refused backup below gives the bare message.
        EXPECT_EQ(r.mensagem, BloqueioBanco::mensagemRecusa({}) + " Os dados não foram alterados.");
        const ResultadoOperacao b = FazBackup(pasta, arquivo, "ANA", {});
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.mensagem, BloqueioBanco::mensagemRecusa({}));
    }
    // Compared after the block, when the other process has already ended and released its lock.
    EXPECT_EQ(relativa(pasta), antes);
    EXPECT_EQ(bytesDe(arquivo), arquivoAntes);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
    // Once the other workstation has left, the restore goes through.
    EXPECT_TRUE(RestauraBackup(arquivo, pasta, "ANA").ok);
}

// A stop at any file of either operation leaves the old archive, or the database, as they were.
TEST_F(Backup, AStopLeavesTheOldArchiveAndTheDatabaseUntouched)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", "primeiro").ok);
    const QByteArray arquivoAntes = bytesDe(arquivo);
    // Makes the folder differ from the archive, so that a restore that stopped halfway could not
    // be mistaken for an untouched folder.
    grava(naPasta("KRDD0101.JAN"), "mudou depois do primeiro backup");
    const auto antes = relativa(pasta);
    for (shell::ZipStage etapa : {shell::ZipStage::Writing, shell::ZipStage::Checking}) {
        QList<int> vistos;
        // The label "segundo" differs from that of the archive in place, so the comment read
        // afterwards tells which of the two survived.
        const ResultadoOperacao b = FazBackup(pasta, arquivo, "ANA", "segundo",
                                              [&](shell::ZipStage e, int feito, int, const QString &) {
                                                  if (e == etapa)
                                                      vistos << feito;
                                                  // Returning false asks for the stop. It happens at
                                                  // the third file of the stage under test only, so
                                                  // for Checking the whole writing stage has passed
                                                  // and the new archive is complete but not yet
                                                  // accepted.
                                                  return !(e == etapa && feito == 3);
                                              });
        EXPECT_TRUE(b.cancelado);
        EXPECT_FALSE(b.ok);
        // Shows that the stop came from the callback at the intended file and not from something
        // earlier.
        EXPECT_TRUE(vistos.contains(3));
        EXPECT_EQ(bytesDe(arquivo), arquivoAntes);
        EXPECT_EQ(shell::zipComment(arquivo), "primeiro");
    }
    // Goes on while fewer than five files are done and stops at the fifth, whatever the stage.
    const ResultadoOperacao r = RestauraBackup(
        arquivo, pasta, "ANA", [](shell::ZipStage, int feito, int, const QString &) { return feito < 5; });
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(relativa(pasta), antes);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
}

TEST_F(Backup, AnArchiveInsideTheDatabaseFolderIsRefused)
{
    const ResultadoOperacao b = FazBackup(pasta, ArquivoDeBackup(pasta, "COPIA"), "ANA", {});
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.mensagem, "O LOCAL do Backup não pode ser a pasta do banco de dados!");
    EXPECT_FALSE(QFile::exists(ArquivoDeBackup(pasta, "COPIA")));
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const auto antes = relativa(pasta);
    QDir().mkpath(pasta + "SUB");
    // One level further down is still inside the database folder, so the check cannot be a mere
    // comparison of the two folder names.
    ASSERT_TRUE(QFile::copy(arquivo, pasta + "SUB/COPIA.KRD"));
    const ResultadoOperacao r = RestauraBackup(pasta + "SUB/COPIA.KRD", pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith("O arquivo de backup está dentro da pasta"))
        << r.mensagem.toStdString();
    EXPECT_TRUE(QFile::exists(pasta + "SUB/COPIA.KRD"));
    // The snapshot takes in files in subfolders, so the copy has to go before the folder is
    // compared.
    QFile::remove(pasta + "SUB/COPIA.KRD");
    QDir().rmdir(pasta + "SUB");
    EXPECT_EQ(relativa(pasta), antes);
}

TEST_F(Backup, ThePasswordSettingEncryptsTheArchive)
{
    qputenv(kVariavelSenhaBackup, "Sigilo7");
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    EXPECT_FALSE(bytesDe(arquivo).contains("Sigilo7"));
    // The listing by 7z is an extra check, skipped where that program is not installed.
    if (!QStandardPaths::findExecutable("7z").isEmpty()) {
        QProcess z;
        z.start("7z", {"l", "-slt", "-pSigilo7", arquivo});
        ASSERT_TRUE(z.waitForFinished(60000));
        const QString lista = QString::fromUtf8(z.readAllStandardOutput());
        // Equal counts mean that no encrypted entry uses another method; the next line rules out
        // the empty case of 0 equal to 0.
        EXPECT_EQ(lista.count("Method = AES-256"), lista.count("Encrypted = +"));
        EXPECT_GT(lista.count("Encrypted = +"), 40);
    }
    const auto antes = relativa(pasta);
    // The same archive is tried with no password, a wrong one and the right one. The first two
    // have messages of their own and must leave the folder alone.
    qunsetenv(kVariavelSenhaBackup);
    ResultadoOperacao r = RestauraBackup(arquivo, pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains("protegido por senha")) << r.mensagem.toStdString();
    qputenv(kVariavelSenhaBackup, "outra");
    r = RestauraBackup(arquivo, pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains("Senha incorreta")) << r.mensagem.toStdString();
    EXPECT_EQ(relativa(pasta), antes);
    qputenv(kVariavelSenhaBackup, "Sigilo7");
    r = RestauraBackup(arquivo, pasta, "ANA");
    EXPECT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(relativa(pasta), antes);
}

// A restore killed at any move is undone by the next login: the folder is as before or wholly restored, and
// nothing is left beside it.
TEST_F(Backup, ARestoreKilledAtAnyMoveIsUndoneAtTheNextLogin)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const auto salvo = relativa(pasta);
    grava(naPasta("KRDD0101.JAN"), "mudou depois do backup");
    grava(pasta + "NOVO.TXT", "criado depois do backup");
    const auto antes = relativa(pasta);
    int total = 0;
    // Counts the moves of a full restore on a copy, leaving the folder itself in the changed state
    // that each killed run starts from.
    defineRenomeadorRestauracao([&](const QString &de, const QString &para) {
        ++total;
        return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
    });
    {
        const QString copia = tmp.filePath("contagem/2007");
        QDir().mkpath(copia);
        for (auto it = antes.begin(); it != antes.end(); ++it)
            grava(copia + "/" + it.key(), it.value());
        ASSERT_TRUE(RestauraBackup(arquivo, copia, "ANA").ok);
    }
    ASSERT_GT(total, 80);
    int desfeitas = 0;
    for (int alvo = 1; alvo <= total; alvo += (alvo < 5 || alvo > total - 5) ? 1 : 13) {
        SCOPED_TRACE(alvo);
        // The child has its own copy of memory but shares the disk, so its death leaves the files
        // as a real crash would while the test lives on to look at them.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int n = 0;
            defineRenomeadorRestauracao([&](const QString &de, const QString &para) {
                // Dies just before the chosen move, so exactly alvo - 1 moves are on disk. _exit
                // skips destructors and exit handlers, so no cleanup code gets a chance to tidy
                // up.
                if (++n == alvo)
                    ::_exit(9);
                return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) ==
                       0;
            });
            ::_exit(RestauraBackup(arquivo, pasta, "ANA").ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Code 9 comes only from the replaced rename; 0 or 1 would mean that the child reached the
        // end of the restore.
        EXPECT_EQ(WEXITSTATUS(status), 9);
        EXPECT_TRUE(HaOperacaoInterrompida(pasta));
        // The next login.
        msgs.clear();
        // Opening the folder does the undoing. It also sets up the next round, which relies on the
        // folder being back in its earlier state.
        EXPECT_TRUE(principal.abrePasta(pasta));
        EXPECT_TRUE(msgs.texts().contains(
            "A restauração interrompida foi desfeita; os dados voltaram ao estado anterior."));
        const auto depois = relativa(pasta);
        desfeitas += depois == antes;
        EXPECT_EQ(depois, antes);
        EXPECT_EQ(irmas(pasta), QStringList{"2007"});
    }
    EXPECT_GT(desfeitas, 5);
    defineRenomeadorRestauracao({});
    // A restore that died before its moves leaves only folders beside the database: the next one removes
    // them.
    QDir().mkpath(pasta.chopped(1) + ".restaura-999999");
    QDir().mkpath(pasta.chopped(1) + ".anterior-999999");
    // The two folders made above sit beside the database, because chopping the final slash turns
    // the name into ".../2007.restaura-999999".
    ASSERT_TRUE(RestauraBackup(arquivo, pasta, "ANA").ok);
    EXPECT_EQ(relativa(pasta), salvo);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
}

// The system refuses one write, sync, rename, link or removal of the restore (ENOSPC, EIO): after the next
// login the folder is as before or wholly restored, nothing is left beside it, and a restore that did not
// happen says why.
TEST_F(Backup, AFailingCallOfTheSystemLeavesTheFolderAsBeforeOrRestoredAndIsReported)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const auto salvo = relativa(pasta);
    grava(naPasta("KRDD0101.JAN"), "mudou depois do backup");
    grava(pasta + "NOVO.TXT", "criado depois do backup");
    const auto antes = relativa(pasta);
    const interrupcao::Arquivos arquivoAntes = interrupcao::instantaneo(destino);
    // The restore works beside the database folder too.
    const QString entidade = QFileInfo(QDir::cleanPath(pasta)).path();
    // Lives outside the lambdas so that relato can read the message of the very run that restaura
    // has just made.
    ResultadoOperacao resultado;
    const auto restaura = [&] {
        resultado = RestauraBackup(arquivo, pasta, "ANA");
        return resultado.ok;
    };
    const auto relato = [&] { return resultado.mensagem; };
    // Puts the changed state back after a run that did restore. It rewrites files but deletes
    // none, so the comparison also catches a file that should not be there.
    const auto volta = [&] {
        for (auto it = antes.begin(); it != antes.end(); ++it)
            grava(pasta + it.key(), it.value());
        ASSERT_EQ(relativa(pasta), antes);
    };
    // Target 0 lets every call through and only counts them; the folder must therefore come out
    // fully restored, as the next line checks.
    const int total =
        interrupcao::falhaNaChamada(entidade, KRD_FALHA_TODAS, 0, 0, 0, restaura, relato).chamadas;
    ASSERT_EQ(relativa(pasta), salvo);
    ASSERT_GT(total, 20);
    ASSERT_NO_FATAL_FAILURE(volta());
    int desfeitas = 0;
    // One round: fail the chosen call, log in again, then accept only the two whole states. If the
    // folder is as before, the restore must also have returned failure and given a reason.
    const auto prova = [&](int chamadas, int alvo, int erro) {
        const interrupcao::Falha r =
            interrupcao::falhaNaChamada(entidade, chamadas, alvo, erro, 0, restaura, relato);
        EXPECT_TRUE(r.alcancada);
        // The next login.
        msgs.clear();
        EXPECT_TRUE(principal.abrePasta(pasta)) << msgs.texts().join("\n").toStdString();
        const auto depois = relativa(pasta);
        EXPECT_TRUE(depois == antes || depois == salvo)
            << "the folder is neither as before nor restored: " << r.relato.toStdString();
        if (depois == antes) {
            ++desfeitas;
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.relato.isEmpty());
        }
        EXPECT_EQ(irmas(pasta), QStringList{"2007"});
        // A restore only reads its archive, so the backup folder has to be the same even when the
        // disk refuses calls.
        EXPECT_EQ(interrupcao::instantaneo(destino), arquivoAntes);
        volta();
    };
    int vez = 0;
    for (const int alvo : interrupcao::amostra(total, 8)) {
        // Alternates the two errors, starting with ENOSPC since the counter is 1 in the first
        // round.
        const int erro = ++vez % 2 ? ENOSPC : EIO;
        SCOPED_TRACE(QString("call %1 of %2, errno %3").arg(alvo).arg(total).arg(erro).toStdString());
        ASSERT_NO_FATAL_FAILURE(prova(KRD_FALHA_TODAS, alvo, erro));
    }
    // Makes sure the sample did hit calls whose failure prevents the restore, and not just ones it
    // can do without.
    EXPECT_GT(desfeitas, 5);

    // A disk that stays full: every write and sync from the n-th on fails, the undo's included.
    const int escritas = KRD_FALHA_WRITE | KRD_FALHA_FSYNC;
    const int totalEscritas =
        interrupcao::falhaNaChamada(entidade, escritas, 0, 0, 0, restaura, relato).chamadas;
    ASSERT_NO_FATAL_FAILURE(volta());
    for (const int alvo : interrupcao::amostra(totalEscritas, 4)) {
        SCOPED_TRACE(QString("full from write %1 of %2").arg(alvo).arg(totalEscritas).toStdString());
        // The minus sign asks for a lasting failure from that call on, where a positive target
        // fails a single one.
        ASSERT_NO_FATAL_FAILURE(prova(escritas, -alvo, ENOSPC));
    }
}

// An archive whose files would not fit in the free space (a few bytes that claim a petabyte, as a zip bomb
// does) is refused before anything is extracted: the folder stays and nothing is left beside it.
TEST_F(Backup, AnArchiveThatWouldNotFitIsRefusedBeforeExtraction)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok); // the folder as a restore finds it (its lock file)
    const auto antes = relativa(pasta);
    const QByteArray nome = "KRDD0101.JAN";
    const QByteArray dados(16, '\x03'); // never read
    // 2 to the 50th, or 1125899906842624 bytes, claimed for an entry that has 16 bytes of data.
    const quint64 declarado = quint64(1) << 50;
    // ZIP stores numbers with the low byte first: 0x0001 becomes 01 00, and the signature
    // 0x04034b50 becomes 50 4B 03 04, which begins with the letters PK. The wider helpers build on
    // this one, low half first.
    const auto le16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray &b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    const auto le64 = [&](QByteArray &b, quint64 v) {
        le32(b, quint32(v & 0xFFFFFFFF));
        le32(b, quint32(v >> 32));
    };
    // The sizes go in the 64-bit extra field: uncompressed, then compressed.
    QByteArray extra;
    le16(extra, 0x0001);
    // Length of what follows in the field: two sizes of eight bytes each.
    le16(extra, 16);
    le64(extra, declarado);
    le64(extra, quint64(dados.size()));
    QByteArray zip;
    le32(zip, 0x04034b50);
    for (quint16 v : {45, 0, 8, 0, 0x21})
        le16(zip, v); // version, flags, deflated, time, date
    // The full 32-bit value tells a reader to look for the real size in the extra field, which is
    // the only place that can hold a number this large.
    for (quint32 v : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu})
        le32(zip, v); // crc, sizes in the extra field
    le16(zip, quint16(nome.size()));
    le16(zip, quint16(extra.size()));
    zip += nome + extra + dados;
    // The directory begins after the local entry: 30 bytes of header, 12 of name, 20 of extra
    // field and 16 of data, so at offset 78.
    const quint32 central = quint32(zip.size());
    le32(zip, 0x02014b50);
    for (quint16 v : {(3 << 8) | 45, 45, 0, 8, 0, 0x21})
        le16(zip, v); // made by Unix, version, flags, deflated, time, date
    for (quint32 v : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu})
        le32(zip, v);
    for (quint16 v : {quint16(nome.size()), quint16(extra.size()), quint16(0), quint16(0), quint16(0)})
        le16(zip, v); // name, extra, comment, disk, internal attributes
    // The upper half holds the Unix mode, here a regular file with permissions 644.
    le32(zip, quint32(0100644) << 16);
    le32(zip, 0); // the local header's offset
    zip += nome + extra;
    // Must be taken before the closing record is appended: 46 bytes of header, 12 of name and 20
    // of extra field give 78.
    const quint32 tamanhoCentral = quint32(zip.size()) - central;
    le32(zip, 0x06054b50);
    // Both disk numbers are 0, and one entry is counted for this disk and for the whole archive.
    for (quint16 v : {0, 0, 1, 1})
        le16(zip, v);
    le32(zip, tamanhoCentral);
    le32(zip, central);
    le16(zip, 0);
    const QString bomba = tmp.filePath("bomba.KRD");
    grava(bomba, zip);

    const ResultadoOperacao r = RestauraBackup(bomba, pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains("Espaço insuficiente em disco")) << r.mensagem.toStdString();
    EXPECT_EQ(relativa(pasta), antes);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
}

TEST_F(Backup, ARestoreRefusesAnArchiveThatWouldBreakTheDatabase)
{
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    const auto antes = relativa(pasta);
    // A copy of the folder whose monthly table is no table.
    const QString outra = tmp.filePath("outra/2007");
    QDir().mkpath(outra);
    for (auto it = antes.begin(); it != antes.end(); ++it)
        grava(outra + "/" + it.key(), it.value());
    grava(outra + "/KRDD0102.JAN", "isto não é uma tabela");
    const QString ruim = tmp.filePath("ruim.KRD");
    // The backup succeeds with the broken table in it, so it is the restore that has to look into
    // the tables before it replaces good ones.
    ASSERT_TRUE(FazBackup(outra, ruim, "ANA", {}).ok);
    ResultadoOperacao r = RestauraBackup(ruim, pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains("KRDD0102.JAN")) << r.mensagem.toStdString();
    EXPECT_EQ(relativa(pasta), antes);

    // With a password set only archives made with it are taken.
    qputenv(kVariavelSenhaBackup, "Sigilo7");
    // This archive was restorable a moment ago; the setting alone makes the restore refuse it,
    // since it was made without a password.
    r = RestauraBackup(arquivo, pasta, "ANA");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains("não é protegido pela senha")) << r.mensagem.toStdString();
    EXPECT_EQ(relativa(pasta), antes);
    EXPECT_EQ(irmas(pasta), QStringList{"2007"});
}

TEST_F(Backup, ArchiveAndRestoredFilesKeepTheDatabasesPermissions)
{
    // Keeps the nine permission bits and drops the file type, so a regular file of mode 0100600
    // reads as 0600. A file that cannot be examined gives -1, which matches no real mode.
    const auto modo = [](const QString &f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    ASSERT_EQ(::chmod(QFile::encodeName(naPasta("KRDD9904.DBF")).constData(), 0600), 0);
    // A partial archive of a backup that died is removed by the next one.
    grava(arquivo + ".parcial.Ab12Cd", "meio arquivo");
    ASSERT_TRUE(FazBackup(pasta, arquivo, "ANA", {}).ok);
    EXPECT_FALSE(QFile::exists(arquivo + ".parcial.Ab12Cd"));
    // The archive holds a copy of the private users table, so it must not be readable by others
    // either.
    EXPECT_EQ(modo(arquivo), 0600);
    // Restored over the folder, the users table stays private; restored into a new folder too.
    ASSERT_TRUE(RestauraBackup(arquivo, pasta, "ANA").ok);
    EXPECT_EQ(modo(naPasta("KRDD9904.DBF")), 0600);
    const QString vazia = tmp.filePath("nova/2007");
    QDir().mkpath(vazia);
    ASSERT_TRUE(RestauraBackup(arquivo, vazia, "ANA").ok);
    // The target was empty, so there was no older file whose permissions could have been taken
    // over.
    EXPECT_EQ(modo(xbase::resolvePath(vazia, "KRDD9904.DBF")), 0600);
    // The other table must come back with its own mode, which shows that the restore does not
    // simply make every file private.
    EXPECT_EQ(modo(xbase::resolvePath(vazia, "KRDD9903.DBF")), modo(naPasta("KRDD9903.DBF")));
}

} // namespace krd::teste
