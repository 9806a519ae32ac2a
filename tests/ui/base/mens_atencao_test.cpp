#include "ui/base/mens_atencao.h"

#include "common/messages.h"
#include "ui/base/run_action.h"
#include "ui/base/vcl_color.h"
#include "ui/base/window_messages.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "uibase_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

QColor fundo(QWidget *w)
{
    return w->palette().color(QPalette::Window);
}
QColor corMemo(const TFrm_MensAtencao &w, QPalette::ColorRole role)
{
    return w.Memomensagem->palette().color(QPalette::Disabled, role);
}

// Runs `acao` on the message window once its modal loop is running. A guard closes any window still open
// after a few seconds, so a broken case fails instead of blocking.
int respondeCom(const std::function<int()> &mostra, const std::function<void(TFrm_MensAtencao *)> &acao)
{
    QTimer::singleShot(0, [acao] {
        if (Frm_MensAtencao)
            acao(Frm_MensAtencao);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            static_cast<QDialog *>(w)->done(-1);
    });
    guard.start(5000);
    return mostra();
}

} // namespace

TEST(VclColor, BlueIsTheHighByte)
{
    EXPECT_EQ(krd::vclColor(0x00102EA4), QColor(0xA4, 0x2E, 0x10));
    EXPECT_EQ(krd::vclColor(0x0099F3FE), QColor(0xFE, 0xF3, 0x99));
}

TEST(MensAtencao, EachKindShowsItsButtonsPictureColoursAndCaption)
{
    ensureApp();
    struct Caso {
        int tipo;
        QStringList botoes;
        const char *figura;
        quint32 cor;
        bool branca;
        const char *sufixo;
    } casos[] = {
        {1, {"BtSim", "BtNao"}, "ImgYesNo", 0x0099F3FE, false, " - Confirmação ..."},
        {2, {"BtCancelar", "BtOk"}, "ImgYesNo", 0x0099F3FE, false, " - Confirmação ..."},
        {3, {"BtOk1"}, "ImgInformation", 0x0066CC66, false, " - Informação ..."},
        {4, {"BtRetorna"}, "ImgWarning", 0x0099F3FE, false, " - Aviso ..."},
        {5, {"BtCancelar", "BtOk"}, "ImgWarning", 0x0066CC66, false, " - Aviso ..."},
        {6, {"BtRetorna"}, "ImgError", 0x00102EA4, true, " - Erro ..."},
        {7, {"BtOk"}, "ImgInformation", 0x0096BFA3, false, " - Informação ..."},
        {8, {"BtOk1"}, "ImgWarning", 0x0099F3FE, false, " - Informação ..."},
        {9, {}, "ImgWarning", 0x0099F3FE, false, " - Aguarde ..."},
        {10, {"BtOk1"}, "ImgInformation", 0x0099F3FE, false, " - Informação ..."},
        {11, {"BtSim", "BtNao"}, "ImgYesNo", 0x0099F3FE, false, " - Confirmação ..."},
    };
    for (const Caso &c : casos) {
        TFrm_MensAtencao w;
        w.setTag(c.tipo);
        w.setPrefixoTitulo("KRDWin");
        w.setMensagem("Linha 1\r\nLinha 2");
        w.FormShow();

        QStringList visiveis;
        for (QPushButton *b : {w.BtCancelar, w.BtOk, w.BtSim, w.BtNao, w.BtOk1, w.BtRetorna})
            if (!b->isHidden())
                visiveis << b->objectName();
        EXPECT_EQ(visiveis, c.botoes) << "kind " << c.tipo;
        QStringList figuras;
        for (QLabel *l : {w.ImgInformation, w.ImgError, w.ImgWarning, w.ImgYesNo})
            if (!l->isHidden())
                figuras << l->objectName();
        EXPECT_EQ(figuras, QStringList{c.figura}) << "kind " << c.tipo;

        const QColor cor = krd::vclColor(c.cor);
        EXPECT_EQ(fundo(w.PanelBotoes), cor) << "kind " << c.tipo;
        EXPECT_EQ(fundo(w.Panel_memo), cor) << "kind " << c.tipo;
        EXPECT_EQ(corMemo(w, QPalette::Base), cor) << "kind " << c.tipo;
        EXPECT_EQ(corMemo(w, QPalette::Text), c.branca ? QColor(Qt::white) : QColor(Qt::black))
            << "kind " << c.tipo;
        EXPECT_FALSE(w.Panel_memo->isEnabled()) << "kind " << c.tipo;
        EXPECT_EQ(w.windowTitle(), "KRDWin" + QString::fromUtf8(c.sufixo)) << "kind " << c.tipo;
        EXPECT_EQ(w.Memomensagem->toPlainText(), "Linha 1\nLinha 2");
        EXPECT_EQ(w.BtOk->x(), c.tipo == 7 ? 160 : 130) << "kind " << c.tipo;
    }
}

TEST(MensAtencao, AKindOutsideTheRangeChangesNothing)
{
    ensureApp();
    for (int tipo : {0, 12, -1}) {
        TFrm_MensAtencao w;
        const QString caption = w.windowTitle();
        w.setTag(tipo);
        w.setPrefixoTitulo("KRDWin");
        w.FormShow();
        for (QPushButton *b : {w.BtCancelar, w.BtOk, w.BtSim, w.BtNao, w.BtOk1, w.BtRetorna})
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString() << " kind " << tipo;
        EXPECT_EQ(w.windowTitle(), caption);
        EXPECT_EQ(w.escapeResult(), krd::mrNone);
    }
}

TEST(MensAtencao, LongTextsGrowTheWindow)
{
    ensureApp();
    TFrm_MensAtencao curta, longa;
    curta.setMensagem("Ok");
    longa.setMensagem(QString("Tabela de CARGOS não encontrada. Verifique as tabelas\n").repeated(8));
    EXPECT_GT(longa.height(), curta.height());
}

TEST(MensAtencao, ButtonsEnterAndEscGiveTheModalResults)
{
    ensureApp();
    krd::WindowMessages service;
    auto clica = [](QPushButton *TFrm_MensAtencao::*botao) {
        return [botao](TFrm_MensAtencao *w) { QTest::mouseClick(w->*botao, Qt::LeftButton); };
    };
    auto tecla = [](Qt::Key key) { return [key](TFrm_MensAtencao *w) { QTest::keyClick(w, key); }; };
    struct Caso {
        const char *nome;
        int tipo;
        std::function<void(TFrm_MensAtencao *)> acao;
        int esperado;
    } casos[] = {
        {"kind 1 Sim", 1, clica(&TFrm_MensAtencao::BtSim), krd::mrYes},
        {"kind 1 Não", 1, clica(&TFrm_MensAtencao::BtNao), krd::mrNo},
        {"kind 1 Enter", 1, tecla(Qt::Key_Return), krd::mrYes},
        {"kind 1 Esc", 1, tecla(Qt::Key_Escape), krd::mrNo},
        {"kind 11 Enter", 11, tecla(Qt::Key_Return), krd::mrNo},
        {"kind 11 Sim", 11, clica(&TFrm_MensAtencao::BtSim), krd::mrYes},
        {"kind 2 Ok", 2, clica(&TFrm_MensAtencao::BtOk), krd::mrOk},
        {"kind 5 Cancelar", 5, clica(&TFrm_MensAtencao::BtCancelar), krd::mrCancel},
        {"kind 5 Esc", 5, tecla(Qt::Key_Escape), krd::mrCancel},
        {"kind 6 Retorna", 6, clica(&TFrm_MensAtencao::BtRetorna), krd::mrOk},
        {"kind 4 Retorna", 4, clica(&TFrm_MensAtencao::BtRetorna), krd::mrOk},
        {"kind 3 Ok", 3, clica(&TFrm_MensAtencao::BtOk1), krd::mrOk},
        {"kind 7 Ok", 7, clica(&TFrm_MensAtencao::BtOk), krd::mrOk},
        {"kind 9 Esc", 9, tecla(Qt::Key_Escape), krd::mrNone},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(respondeCom([&] { return krd::Mensagem(c.tipo, "Pergunta"); }, c.acao), c.esperado)
            << c.nome;
}

TEST(MensAtencao, KindElevenFocusesNo)
{
    ensureApp();
    krd::WindowMessages service;
    // The window is freed when it closes: read the focused control's name while it is open.
    QString foco;
    respondeCom([] { return krd::Mensagem(11, "Confirma a exclusão?"); },
                [&](TFrm_MensAtencao *w) {
                    if (QWidget *f = w->focusWidget())
                        foco = f->objectName();
                    w->done(0);
                });
    EXPECT_EQ(foco, "BtNao");
}

TEST(MensAtencao, TheServiceFillsCaptionUserAndInstallation)
{
    ensureApp();
    krd::WindowMessages service;
    service.setPrefixoTitulo("KRDWin");
    service.setUsuario("MARIA");
    service.setInstalacao("/srv/krd");
    QString titulo, usuario, instalacao;
    const int r = respondeCom([] { return krd::Mensagem(6, "Necessário Abertura Exclusiva!"); },
                              [&](TFrm_MensAtencao *w) {
                                  titulo = w->windowTitle();
                                  usuario = w->Label_NomeUsu->text();
                                  instalacao = w->LabelInstalacao->text();
                                  QTest::mouseClick(w->BtRetorna, Qt::LeftButton);
                              });
    EXPECT_EQ(r, krd::mrOk);
    EXPECT_EQ(titulo, "KRDWin - Erro ...");
    EXPECT_EQ(usuario, "MARIA");
    EXPECT_EQ(instalacao, "/srv/krd");
    EXPECT_EQ(Frm_MensAtencao, nullptr);

    // A long folder keeps its beginning and its end; the whole is in the tool tip.
    const QString longa = "/srv/compartilhado/instalacoes/TORVAN/KRD/CE0123/PM01/2007/";
    service.setInstalacao(longa);
    QString dica;
    respondeCom([] { return krd::Mensagem(3, "ok"); },
                [&](TFrm_MensAtencao *w) {
                    instalacao = w->LabelInstalacao->text();
                    dica = w->LabelInstalacao->toolTip();
                    w->done(0);
                });
    EXPECT_EQ(dica, longa);
    EXPECT_TRUE(instalacao.startsWith("/srv") && instalacao.endsWith("2007/")) << instalacao.toStdString();
}

TEST(MensAtencao, MostraMensagemHasNoCaptionPrefix)
{
    ensureApp();
    QString titulo;
    const int r = respondeCom([] { return MostraMensagem(1, "Gerar o arquivo?"); },
                              [&](TFrm_MensAtencao *w) {
                                  titulo = w->windowTitle();
                                  QTest::mouseClick(w->BtNao, Qt::LeftButton);
                              });
    EXPECT_EQ(r, krd::mrNo);
    EXPECT_EQ(titulo, " - Confirmação ...");
    EXPECT_EQ(Frm_MensAtencao, nullptr);
}

TEST(WindowMessages, PlainMessageIsAnOkBoxAndTheServiceUninstallsItself)
{
    ensureApp();
    krd::ScriptedMessages outer;
    {
        krd::WindowMessages service;
        QString texto;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texto = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        krd::ShowMessage("Erro ao Abrir Tabela!");
        EXPECT_EQ(texto, "Erro ao Abrir Tabela!");
    }
    krd::Mensagem(3, "depois");
    EXPECT_EQ(outer.texts(), QStringList{"depois"});
}

TEST(RunAction, ExceptionsEndTheActionAndOnlyErrorsAreShown)
{
    krd::ScriptedMessages msgs;
    EXPECT_TRUE(krd::runAction([] {}));
    EXPECT_FALSE(krd::runAction([] { throw krd::SilentAbort(); }));
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_FALSE(krd::runAction([] { throw std::runtime_error("Tabela KRDD0102.MAR não encontrada"); }));
    EXPECT_EQ(msgs.log(), (QList<krd::ScriptedMessages::Entry>{{6, "Tabela KRDD0102.MAR não encontrada"}}));
}
