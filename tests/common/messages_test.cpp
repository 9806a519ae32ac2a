#include "common/messages.h"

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
