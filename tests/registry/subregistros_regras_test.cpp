// What a new leave does to the month record's OBS, and the field checks of its post.
#include "registry/frm_cadsubregistros.h"

#include <gtest/gtest.h>

namespace {

using krd::ObsAfastamento;

TEST(ObsComAfastamento, TheWordReplacesTheOldSituationAndTheTaxTagsStayInTheirOrder)
{
    // Grava rows must return the rebuilt text, while Recusa and Mantem rows must hand back the OBS
    // as it was. The third row is the hardest: "/5 PREMIO/3/1" begins with a tag, loses PREMIO
    // from the middle, and its tags come out in ascending order as "SAUDE/1/3/5".
    const struct {
        const char *obs, *palavra;
        bool rescisao;
        ObsAfastamento::Acao acao;
        const char *esperado;
    } casos[] = {
        {"COMISSIONADO/2", "MEDICA", false, ObsAfastamento::Acao::Grava, "MEDICA/2"},
        {"", "MEDICA", false, ObsAfastamento::Acao::Grava, "MEDICA"},
        {"/5 PREMIO/3/1", "SAUDE", false, ObsAfastamento::Acao::Grava, "SAUDE/1/3/5"},
        {"GESTANTE/4", "INSS", false, ObsAfastamento::Acao::Grava, "INSS/4"}, // ISS informed is kept too
        {"DEMISSAO/1", "PREMIO", false, ObsAfastamento::Acao::Recusa, "DEMISSAO/1"},
        {"RESCISAO", "MEDICA", false, ObsAfastamento::Acao::Recusa, "RESCISAO"},
        {"DEMISSAO/1", "RESCISAO", true, ObsAfastamento::Acao::Mantem, "DEMISSAO/1"},
    };
    for (const auto &c : casos) {
        const ObsAfastamento r = krd::ObsComAfastamento(QString::fromUtf8(c.obs), QString::fromUtf8(c.palavra), c.rescisao);
        EXPECT_EQ(r.acao, c.acao) << c.obs;
        EXPECT_EQ(r.obs.toStdString(), c.esperado) << c.obs;
    }
}

TEST(ObsComAfastamento, TerminationMovementsAndFilledDates)
{
    // The padded " I1 " proves that spaces around the code are ignored.
    for (const char *m : {"H", "I1", "I3", "J", "L", " I1 "})
        EXPECT_TRUE(krd::MovimentoDeRescisao(QString::fromLatin1(m))) << m;
    for (const char *m : {"", "I2", "P1", "X", "Y"})
        EXPECT_FALSE(krd::MovimentoDeRescisao(QString::fromLatin1(m))) << m;
    // An edit mask left blank still holds its slashes, so the text isn't empty yet must count as
    // unfilled.
    EXPECT_FALSE(krd::TextoDataPreenchido(QStringLiteral("  /  /    ")));
    EXPECT_FALSE(krd::TextoDataPreenchido(QString()));
    EXPECT_TRUE(krd::TextoDataPreenchido(QStringLiteral("10/01/2007")));
}

} // namespace
