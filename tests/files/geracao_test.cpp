/*
 * Checks what a generation run leaves behind when it succeeds, is refused or breaks off.
 * executaGeracao runs the body it is given: a Recusa becomes a message to the operator and a false
 * result, while a FileError passes on to the caller. Inside the body a TTorvanTXT collects the
 * lines, and concluiArquivo puts the file under its final name or removes it. The log of the run
 * gets its path from caminhoCriticas, and the permissions of both files follow those of the tables
 * in the run's folder.
 */
#include "files/geracao.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/torvantxt.h"
#include "files/criticas.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace krd::files;

namespace {

// The marker for a file that cannot be opened keeps a missing file apart from an empty one, a
// difference the test of files without lines depends on.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nenhum>");
}

void escreve(krd::TTorvanTXT &txt, const QString &caminho, int linhas)
{
    txt.AbrirArquivo(caminho);
    txt.DefinirTamanho(3);
    for (int i = 0; i < linhas; ++i) {
        txt.NovaLinha();
        txt.IncluirNumero(1, 3, i + 1);
        txt.GravarLinha();
    }
}

} // namespace

TEST(Geracao, ARefusalComesBeforeAnyFileAndAFailureLeavesNothingNewUnderTheName)
{
    QTemporaryDir dir;
    const QString novo = dir.filePath(QStringLiteral("NOVO.TXT"));
    const QString antigo = dir.filePath(QStringLiteral("ANTIGO.TXT"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("001\r\n");
    }
    Context c;
    QStringList progresso;
    // Joins mode and text, so "1 Iniciando" is mode 1 with " Iniciando", and the lone "3" is the
    // clearing call with an empty text.
    c.progresso = [&](const QString &t, int modo, int) { progresso << QString::number(modo) + t; };
    krd::ScriptedMessages msgs;

    // Refused: the operator is told, nothing is created, the progress is cleared.
    EXPECT_FALSE(executaGeracao(c, [&] {
        c.progress(QStringLiteral(" Iniciando"), 1, 10);
        throw Recusa(QStringLiteral("Código do Município não informado."));
    }));
    EXPECT_EQ(msgs.log(), (QList<krd::ScriptedMessages::Entry>{{4, "Código do Município não informado."}}));
    EXPECT_EQ(progresso, (QStringList{"1 Iniciando", "3"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ANTIGO.TXT"});

    // A failure half way: the new file is not there, the former one of the other name is as it was, and
    // a former file under the same name stays whole.
    for (const QString &caminho : {novo, antigo}) {
        EXPECT_THROW(executaGeracao(c,
                                    [&] {
                                        krd::TTorvanTXT txt;
                                        escreve(txt, caminho, 2);
                                        // Thrown before concluiArquivo is reached, so the two
                                        // lines written are discarded when txt is destroyed.
                                        throw krd::FileError(QStringLiteral("disco cheio"));
                                    }),
                     krd::FileError);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ANTIGO.TXT"});
    EXPECT_EQ(conteudo(antigo), QByteArray("001\r\n"));
    // Still the one message of the refusal: the two file errors were left to the caller and not
    // shown.
    EXPECT_EQ(msgs.log().size(), 1);
}

TEST(Geracao, AFileOfNoLineIsNotLeftWhenTheLayoutSaysSo)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("DA.OUT"));
    struct Caso {
        int linhas;
        bool removeSemLinhas;
        bool deixa;
        QByteArray bytes;
    };
    // The order matters: the second case leaves an empty file under the name, and the third must
    // find it gone afterwards.
    for (const Caso &k : {Caso{2, true, true, "001\r\n002\r\n"}, Caso{0, false, true, ""},
                          Caso{0, true, false, "<nenhum>"}}) {
        krd::TTorvanTXT txt;
        escreve(txt, caminho, k.linhas);
        EXPECT_EQ(concluiArquivo(txt, caminho, k.removeSemLinhas), k.deixa);
        EXPECT_EQ(conteudo(caminho), k.bytes);
    }
}

TEST(Geracao, TheLogOfARunLivesInTheFoldersCritiqueFolder)
{
    QTemporaryDir dir;
    Context c;
    c.folder = dir.path() + u'/';
    c.year = QStringLiteral("2024");
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    EXPECT_EQ(caminhoCriticas(c, QStringLiteral("SIM")), c.folder + QStringLiteral("CRITICAS/SIM_202403.TXT"));
    // The temporary folder started empty, so asking for the path is what created CRITICAS.
    EXPECT_TRUE(QDir(c.folder + QStringLiteral("CRITICAS")).exists());
}

// Under a umask that opens new files to everyone, a run's files and its log are no more readable than the
// database's tables (0640 here); the next run of a file removes the temporary file a killed one left beside it.
TEST(Geracao, TheFilesOfARunAreNoMoreReadableThanTheTablesWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + u'/';
    for (const char *tabela : {"KRDD0101.MAR", "KRDW9935.DBF", "KRDW9903.DBF"}) {
        QFile f(pasta + QLatin1String(tabela));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    QTemporaryDir saida;
    const QString banco = saida.filePath(QStringLiteral("CREDITO.TXT"));
    {
        QFile f(banco + QStringLiteral(".1a2b3c.tmp")); // a killed run's
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345678909");
    }
    // With this mask a plainly created file would get 0644, so the 0640 checked below cannot come
    // from the mask. The former mask is kept to be put back after the run.
    const mode_t antes = ::umask(022);
    Context c;
    c.folder = pasta;
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    c.year = QStringLiteral("2024");
    QString log;
    EXPECT_TRUE(executaGeracao(c, [&] {
        krd::TTorvanTXT txt;
        escreve(txt, banco, 2);
        concluiArquivo(txt, banco, true);
        ArquivoCriticas criticas;
        log = caminhoCriticas(c, QStringLiteral("SEFIP"));
        criticas.abre(log);
        criticas.fecha();
    }));
    ::umask(antes);
    // Sets the mode again for the tests that follow; the two files checked next already exist and
    // are not changed by it.
    xbase::io::defineModoSigiloso(0600);
    for (const QString &arquivo : {banco, log}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0) << arquivo.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0640u) << arquivo.toStdString();
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // noticed.
    EXPECT_EQ(QDir(saida.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("CREDITO.TXT")});
}
