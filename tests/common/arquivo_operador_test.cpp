// Files the operator names: never in the database folder, never a device or a folder, an existing file
// replaced only when he says so.
#include "common/arquivo_operador.h"

#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using krd::ScriptedMessages;

// A file that cannot be opened reads as empty, the same as an empty file, so the checks below
// compare against non-empty contents to prove the file is still there.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file or truncates an old one; the bytes reach the disk when f is destroyed on
// return. A failed ASSERT here leaves only this helper, and the calling test goes on.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ArquivoDoOperador, HostileNamesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    // The database folder and the operator's folder share one parent, so "../dados/2007/..."
    // resolved from casa really arrives in banco.
    const QString banco = dir.filePath("dados/2007");
    const QString casa = dir.filePath("casa");
    ASSERT_TRUE(QDir().mkpath(banco));
    ASSERT_TRUE(QDir().mkpath(casa));
    // Each file holds its own name as contents, which lets the loop at the end of the test detect
    // any change.
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK"})
        grava(banco + '/' + nome, nome);
    // Links into the database folder: to a table, to its folder, and to a file not there yet.
    ASSERT_TRUE(QFile::link(banco + "/KRDSENHA.DBF", casa + "/senha.txt"));
    ASSERT_TRUE(QFile::link(banco, casa + "/atalho"));
    // The target does not exist, so an existence check through the link finds nothing; the refusal
    // has to come from where the link leads.
    ASSERT_TRUE(QFile::link(banco + "/NOVO.DBF", casa + "/novo.txt"));

    // Each name goes with a fragment of the message expected for it, so a refusal for the wrong
    // reason fails too.
    const struct {
        QString nome;
        const char *motivo;
    } casos[] = {
        {banco + "/KRDD0101.JAN", "pasta do banco de dados"},
        {banco + "/KRDSENHA.DBF", "pasta do banco de dados"},
        {banco + "/KRDWIN.LCK", "pasta do banco de dados"},
        {banco + "/sub/../NOVO.TXT", "pasta do banco de dados"},
        {"../dados/2007/KRDSENHA.DBF", "pasta do banco de dados"}, // relative to the operator's folder
        {"senha.txt", "pasta do banco de dados"},
        {"atalho/KRDWIN.LCK", "pasta do banco de dados"},
        {"novo.txt", "pasta do banco de dados"},
        {banco, "não é um arquivo"},
        {"arquivo/", "não é um arquivo"},
        {"/dev/null", "não é um arquivo"},
        {"/proc/self/fd/1", "não é um arquivo"},
        {"/sys/kernel/x", "não é um arquivo"},
        {"saida\n.txt", "caracteres de controle"},
        {"saida\r.txt", "caracteres de controle"},
        {"  ", "Informe o nome"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        // New for each case, so the log size below counts this case's messages alone.
        ScriptedMessages msgs;
        // With a yes at hand, a name that wrongly got as far as the replace question would be
        // accepted and fail the test.
        msgs.answer(krd::mrYes);
        EXPECT_TRUE(krd::arquivoDoOperador(c.nome, banco + '/', casa).isEmpty());
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_EQ(msgs.log()[0].kind, 4);
        EXPECT_TRUE(msgs.log()[0].text.contains(QString::fromUtf8(c.motivo))) << msgs.log()[0].text.toStdString();
        // Holds also for the names that contain a line break: the message must not carry it over.
        EXPECT_FALSE(msgs.log()[0].text.contains('\n'));
    }
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK"})
        EXPECT_EQ(le(banco + '/' + nome), QByteArray(nome));
    // Looks at the link's target itself: nothing was created through casa/novo.txt.
    EXPECT_FALSE(QFile::exists(banco + "/NOVO.DBF"));
}

TEST(ArquivoDoOperador, AnExistingFileIsReplacedOnlyAfterAConfirmation)
{
    QTemporaryDir dir;
    const QString casa = dir.filePath("casa");
    ASSERT_TRUE(QDir().mkpath(casa));
    // One log for the whole test: it is empty after the new name and holds both questions at the
    // end.
    ScriptedMessages msgs;
    // A new file: no question; a relative name lies in the operator's folder.
    EXPECT_EQ(krd::arquivoDoOperador(" relatorio.txt ", dir.filePath("dados"), casa), casa + "/relatorio.txt");
    EXPECT_TRUE(msgs.log().isEmpty());

    grava(casa + "/relatorio.txt", "ANTIGO");
    msgs.answer(krd::mrNo);
    EXPECT_TRUE(krd::arquivoDoOperador(casa + "/relatorio.txt", dir.filePath("dados"), casa).isEmpty());
    msgs.answer(krd::mrYes);
    // The "/./" is gone from the returned path, and also from the question, which is why both log
    // entries below are equal.
    EXPECT_EQ(krd::arquivoDoOperador(casa + "/./relatorio.txt", dir.filePath("dados"), casa),
              casa + "/relatorio.txt");
    const QString pergunta = "O arquivo " + casa + "/relatorio.txt já existe. Deseja substituí-lo?";
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{{11, pergunta}, {11, pergunta}}));
    // Even after the yes the old contents remain: the call only settles the name and does not
    // empty or remove the file.
    EXPECT_EQ(le(casa + "/relatorio.txt"), "ANTIGO");
}

// A link at the name is never followed: refused, naming where it leads. Through a folder that is a link, the
// question names the file that would really be replaced.
TEST(ArquivoDoOperador, ALinkAtTheNameIsRefusedAndTheQuestionNamesTheRealFile)
{
    QTemporaryDir dir;
    const QString casa = dir.filePath("casa");
    const QString outra = dir.filePath("outra");
    ASSERT_TRUE(QDir().mkpath(casa));
    ASSERT_TRUE(QDir().mkpath(outra));
    grava(outra + "/folha.txt", "ALHEIO");
    ASSERT_TRUE(QFile::link(outra + "/folha.txt", casa + "/banco.txt"));
    ASSERT_TRUE(QFile::link(outra + "/nova.txt", casa + "/pendente.txt"));
    for (const char *nome : {"banco.txt", "pendente.txt"}) {
        ScriptedMessages msgs;
        msgs.answer(krd::mrYes);
        EXPECT_TRUE(krd::arquivoDoOperador(nome, dir.filePath("dados"), casa).isEmpty()) << nome;
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_EQ(msgs.log()[0].kind, 4);
        EXPECT_TRUE(msgs.log()[0].text.contains("link simbólico")) << msgs.log()[0].text.toStdString();
        // Both links lead into outra, one to an existing file and one to a missing one, so its
        // path must appear in either message.
        EXPECT_TRUE(msgs.log()[0].text.contains(outra)) << msgs.log()[0].text.toStdString();
    }
    EXPECT_EQ(le(outra + "/folha.txt"), "ALHEIO");

    // Here the link is a folder on the way and the last part is an ordinary file, so the name is
    // asked about (kind 11) instead of refused (kind 4).
    ASSERT_TRUE(QFile::link(outra, casa + "/atalho"));
    ScriptedMessages msgs;
    msgs.answer(krd::mrNo);
    EXPECT_TRUE(krd::arquivoDoOperador("atalho/folha.txt", dir.filePath("dados"), casa).isEmpty());
    // The expected path is canonical because the temporary folder may itself be reached through a
    // link.
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{
                              {11, "O arquivo " + QFileInfo(outra).canonicalFilePath() +
                                       "/folha.txt já existe. Deseja substituí-lo?"}}));
}

} // namespace
