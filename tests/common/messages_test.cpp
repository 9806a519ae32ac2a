#include "common/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd;

TEST(ScriptedMessages, RecordsMessagesAndAnswersFromItsQueue)
{
    ScriptedMessages msgs;
    msgs.answer(mrYes);
    EXPECT_EQ(Mensagem(1, "Confirma?"), mrYes);
    EXPECT_EQ(Mensagem(1, "De novo?"), mrNo); // queue empty: the default answer
    ShowMessage("Erro ao Abrir Tabela!");
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{{1, "Confirma?"}, {1, "De novo?"}, {0, "Erro ao Abrir Tabela!"}}));
}

TEST(ScriptedMessages, RestoresThePreviousServiceWhenDestroyed)
{
    ScriptedMessages outer;
    {
        ScriptedMessages inner;
        Mensagem(3, "inner");
    }
    Mensagem(3, "outer");
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

TEST(ScriptedMessages, TheSystemsReasonsReachTheOperatorInPortuguese)
{
    QTemporaryDir dir;
    ScriptedMessages msgs;
    // Real failures, worded by the system as Qt passes them on.
    QFile semPasta(dir.filePath("NAO_EXISTE/ARQ.TXT"));
    ASSERT_FALSE(semPasta.open(QIODevice::WriteOnly));
    QFile pasta(dir.path());
    ASSERT_FALSE(pasta.open(QIODevice::WriteOnly));
    Mensagem(6, "Não foi possível gravar o arquivo ARQ.TXT: " + semPasta.errorString());
    ShowMessage("Erro ao gravar: " + pasta.errorString());
    Mensagem(4, "Permission denied e NO SPACE LEFT ON DEVICE");
    Mensagem(3, "Arquivo gerado.");
    EXPECT_EQ(msgs.texts(), (QStringList{"Não foi possível gravar o arquivo ARQ.TXT: arquivo ou pasta inexistente",
                                         "Erro ao gravar: o caminho é uma pasta, não um arquivo",
                                         "sem permissão de acesso e não há espaço livre no disco", "Arquivo gerado."}));
}
