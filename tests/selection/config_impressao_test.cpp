// The typed print settings against the lines of KRDD9999.IMP.
#include "selection/config_impressao.h"

#include "common/settings_imp.h"

#include <gtest/gtest.h>

namespace imp = krd::imp;

namespace {
QStringList arquivoNovo()
{
    QStringList linhas{imp::titulo()};
    for (int n = 1; n <= imp::kUltimaLinha; ++n)
        linhas << imp::linhaPadrao(n);
    return linhas;
}
} // namespace

TEST(PrintSettings, ReadsEachLineIntoItsMember)
{
    QStringList linhas = arquivoNovo();
    imp::gravaCampo(linhas, 1, QStringLiteral("7,50"));
    imp::gravaCampo(linhas, 4, QStringLiteral("1"));
    imp::gravaCampo(linhas, 21, QStringLiteral("MARIA DA SILVA"));
    imp::gravaCampo(linhas, 31, QStringLiteral("1"));
    imp::gravaCampo(linhas, 56, QStringLiteral("15"));
    imp::gravaCampo(linhas, 75, QStringLiteral("45"));
    const krd::PrintSettings c = krd::PrintSettings::read(linhas);
    EXPECT_EQ(c.MEditPercVPat_Folha, "7,50");
    EXPECT_TRUE(c.CheckBoxContaCor_Folha);
    EXPECT_FALSE(c.CheckBoxAssFunc_Folha);
    EXPECT_EQ(c.EditNomeAssinatura_Folha, "MARIA DA SILVA");
    EXPECT_TRUE(c.CheckBoxTrocaMatricula);
    EXPECT_EQ(c.MaskEditDiaEmissaoFolha, "15");
    EXPECT_EQ(c.Ed_ContratadoRAIS, "45");
    EXPECT_TRUE(c.invalidLines.isEmpty());
}

TEST(PrintSettings, WritingBackChangesOnlyTheValueFields)
{
    // Line 31 writes its unset value as a blank (a new file holds "0" there).
    QStringList original = arquivoNovo();
    // With the "0" left in place, the round trip would turn it into a blank and the comparison of
    // whole lines would fail at 31.
    imp::gravaCampo(original, 31, QStringLiteral(" "));
    QStringList linhas = original;
    krd::PrintSettings::read(linhas).write(linhas);
    // A round trip leaves the file as it was, labels and lines 42-47 included.
    ASSERT_EQ(linhas.size(), original.size());
    for (int n = 0; n < original.size(); ++n)
        EXPECT_EQ(linhas[n].toStdString(), original[n].toStdString()) << n;

    krd::PrintSettings c = krd::PrintSettings::read(linhas);
    c.CheckBoxVias = true;
    c.Edit_GPM_LINHA2 = QStringLiteral("SEGUNDA");
    c.CheckBoxTrocaMatricula = false;
    c.write(linhas);
    EXPECT_EQ(krd::PrintSettings::read(linhas), c);
    EXPECT_TRUE(linhas[20].startsWith(u'1'));
    EXPECT_TRUE(linhas[49].startsWith(QStringLiteral("SEGUNDA")));
    EXPECT_TRUE(linhas[31].startsWith(u' ')); // line 31's unset value is a blank
    for (int n = 0; n < original.size(); ++n) {
        if (n != 20 && n != 49 && n != 31) {
            EXPECT_EQ(linhas[n], original[n]) << n;
        }
    }
    // The value takes the first largura characters of the line and the label follows. A short text
    // such as SEGUNDA must not pull the label to the left or cut it.
    EXPECT_TRUE(linhas[49].endsWith(original[49].mid(imp::definicao(49).largura)));
}

TEST(PrintSettings, InvalidValuesGiveTheDefaultAndAreListed)
{
    QStringList linhas = arquivoNovo();
    imp::gravaCampo(linhas, 1, QStringLiteral("abc"));
    imp::gravaCampo(linhas, 56, QStringLiteral("45"));
    const krd::PrintSettings c = krd::PrintSettings::read(linhas);
    EXPECT_EQ(c.MEditPercVPat_Folha, imp::valorPadrao(1));
    EXPECT_EQ(c.MaskEditDiaEmissaoFolha, imp::valorPadrao(56));
    // List equality also checks the order, so the invalid lines must come in ascending order, each
    // once.
    EXPECT_EQ(c.invalidLines, (QList<int>{1, 56}));
    // A short file reads defaults for the lines it lacks.
    const krd::PrintSettings curto = krd::PrintSettings::read(linhas.mid(0, 10));
    EXPECT_EQ(curto.Ed_ContratadoRAIS, imp::valorPadrao(75));
}
