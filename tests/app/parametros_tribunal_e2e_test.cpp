// The court parameters in the running program: read at login from the demo's entity register, shown and
// saved on the settings window's page "Parâmetros do Tribunal".
#include "programa_na_demo.h"

#include "ui/settings/frm_confimpressao.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

class ParametrosTribunalNaDemo : public apptest::ProgramaNaDemo {};

TEST_F(ParametrosTribunalNaDemo, TheLoginReadsThemAndTheSettingsPageSavesThem)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // The list as the login left it is the yardstick for both the page's text and the edited
    // version below.
    const QStringList demo = janela().MemoVinculos;
    // Stops the test on another count, since first() and at(7) need entries to be there.
    ASSERT_EQ(demo.size(), 13);
    EXPECT_EQ(demo.first(), QStringLiteral("[VINC1]=AAAAA"));
    EXPECT_EQ(demo.at(7).left(5), QStringLiteral("[41]="));

    mensagens->clear();
    QAction *configuracoes = menu(QStringLiteral("Configurações"));
    ASSERT_NE(configuracoes, nullptr);
    configuracoes->trigger();
    ASSERT_NE(Frm_ConfImpressao, nullptr);
    Frm_ConfImpressao->PageControlConfig->setCurrentWidget(Frm_ConfImpressao->TS_Tribunal);
    QPlainTextEdit *memo = Frm_ConfImpressao->MemoParametrosTribunal;
    EXPECT_EQ(memo->toPlainText(), demo.join(QLatin1Char('\n')));

    QStringList linhas = demo;
    // Only the second entry changes, so the comparisons after the save also show that the other
    // twelve come through untouched.
    linhas[1] = QStringLiteral("[VINC2]=BBBBB");
    memo->setPlainText(linhas.join(QLatin1Char('\n')));
    Frm_ConfImpressao->SpeedButton1->click();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
    EXPECT_EQ(janela().MemoVinculos, linhas);
    // Reads the saved record through python3-dbfread, outside the program: the TEXTO of the row
    // whose CODIGO is 01. The memo separates its entries with a line feed, the table with carriage
    // return and line feed.
    const QString gravado = apptest::colunaLida(pasta() + QStringLiteral("KRDD9903.DBF"), QStringLiteral("TEXTO"),
                                                QStringLiteral("CODIGO"))
                                .value(QStringLiteral("01"));
    EXPECT_EQ(gravado, linhas.join(QStringLiteral("\r\n")));
    Frm_ConfImpressao->hide();
}

} // namespace
