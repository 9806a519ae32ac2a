/*
 * Runs the window that opens the next month, over a demo installation whose current month each
 * test chooses, and checks its messages, its closing and the files in the folder. The window takes
 * no arguments, so cria must come first to open the folder and set Frm_Principal. Replies are
 * queued before the click that needs them, and the callbacks in abertura show what happens while
 * the run is in progress.
 */
#include "ui/payroll/frm_iniciames.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application object and its arguments are static so that they last through all tests of the
// process.
void garanteAplicacao()
{
    static int argc = 1;
    static char arg0[] = "uipayroll_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class JanelaIniciaMes : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    TPrincipal sessao;
    krd::ScriptedMessages mensagens;

    // Returns void because the ASSERT macros need it. It is a separate step rather than SetUp
    // because the month differs between tests.
    void cria(int mes)
    {
        garanteAplicacao();
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), {1, mes, 7});
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
        Frm_Principal = &sessao;
    }
    void TearDown() override { Frm_Principal = nullptr; }
};

TEST_F(JanelaIniciaMes, DecemberClosesTheWindowAtOnce)
{
    cria(12);
    // A year with another month than December ends with it.
    ASSERT_TRUE(QFile::copy(QDir(demo.databaseFolder).filePath("KRDD0102.DEZ"),
                            QDir(demo.databaseFolder).filePath("KRDD0102.NOV")));
    // Opened once more after the copy, so that the folder is read with both months in it.
    ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
    TFrm_IniciaMes w;
    w.show();
    // The window closes itself after being shown, so its state is read only after pending events
    // have run.
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{
                                   {4, QStringLiteral("Mês de Janeiro Não Pode Ser Criado")}}));
}

TEST_F(JanelaIniciaMes, OpensTheNextMonthAndClosesBeforeTheQuestion)
{
    cria(3);
    TFrm_IniciaMes w;
    // Starts as true so that the test also fails if the callback is never reached. The callback
    // stands in for the complete recalculation and notes whether the window was still visible at
    // that point.
    bool abertaNaPergunta = true;
    w.abertura.RecalculoCompleto = [&] { abertaNaPergunta = w.isVisible(); };
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.EMES_1->text(), QStringLiteral("MAR"));
    EXPECT_EQ(w.EMES_2->text(), QStringLiteral("ABR"));
    EXPECT_TRUE(w.GroupBox2->isHidden());
    w.LabelContratoClick();
    EXPECT_FALSE(w.GroupBox2->isHidden());
    EXPECT_FALSE(w.PageControl1->isHidden());

    // The progress texts (a servant's name each) do not widen the window while it runs.
    const int largura = w.width();
    int maisLarga = largura;
    const auto mostra = w.abertura.Progresso;
    // Events are processed inside the callback so that a longer text would take effect on the
    // layout before the width is measured; the maximum keeps even a passing growth.
    w.abertura.Progresso = [&](const QString &texto, int posicao, int maximo) {
        mostra(texto, posicao, maximo);
        QApplication::processEvents();
        maisLarga = std::max(maisLarga, w.width());
    };
    // Two replies are queued, taken in this order: OK first, then Yes to the recalculation
    // question.
    mensagens.answer(krd::mrOk);
    mensagens.answer(krd::mrYes);
    w.BitBtnOk->click();
    EXPECT_EQ(maisLarga, largura);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(abertaNaPergunta);
    EXPECT_EQ(w.lbMSG->text(), QStringLiteral("  Inicialização Concluída "));
    EXPECT_TRUE(QFile::exists(demo.databaseFolder + QStringLiteral("KRDD0101.ABR")));
}

TEST_F(JanelaIniciaMes, AFailedRunCanBeRunAgain)
{
    cria(3);
    // An empty file with the new month's extension makes the run fail. Window and buttons must
    // stay usable, because once the file is removed the same window object runs again and
    // succeeds.
    QFile f(demo.databaseFolder + QStringLiteral("KRDD9908.ABR"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TFrm_IniciaMes w;
    w.show();
    QApplication::processEvents();
    w.BitBtnOk->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.BitBtnOk->isEnabled());
    EXPECT_TRUE(w.BIT_FECHAR->isEnabled());
    EXPECT_EQ(mensagens.log().last().text, QStringLiteral("ERRO ao inicializar !!! Inicialização cancelada"));

    ASSERT_TRUE(QFile::remove(f.fileName()));
    mensagens.clear();
    w.BitBtnOk->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mensagens.log().first().text, QStringLiteral("Inicialização realizada com sucesso."));
}

} // namespace
