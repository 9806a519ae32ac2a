#include "ui/base/mens_atencao.h"

#include "common/messages.h"
#include "ui/base/vcl_color.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <memory>

TFrm_MensAtencao *Frm_MensAtencao = nullptr;

namespace {

// Sizes of the designed window.
constexpr int kLargura = 460;
constexpr int kAlturaCabecalho = 40;
constexpr int kTopoMemo = 52;
constexpr int kEsquerdaMemo = 80;
constexpr int kAlturaMinimaMemo = 72;
constexpr int kAlturaMaximaMemo = 420; // longer texts scroll inside the memo
constexpr int kAlturaRodape = 22;
constexpr int kAlturaBotoes = 44;
constexpr int kLarguraBotao = 90;
constexpr int kAlturaBotao = 28;

constexpr quint32 kCorUsual = 0x0099F3FE;   // pale yellow
constexpr quint32 kCorSucesso = 0x0066CC66; // green
constexpr quint32 kCorErro = 0x00102EA4;    // dark red
constexpr quint32 kCorNeutra = 0x0096BFA3;  // grey-green
constexpr quint32 kCorCabecalho = 0x00804000;

enum Botao { Sim = 1, Nao = 2, Ok = 4, Cancelar = 8, Ok1 = 16, Retorna = 32 };
enum Figura { Pergunta, Informacao, Alerta, Erro };

struct Estilo {
    int botoes;
    Figura figura;
    quint32 cor;
    bool fonteBranca;
    const char *sufixo;
};

// Kinds 1 to 11, in order.
const Estilo kEstilos[11] = {
    {Sim | Nao, Pergunta, kCorUsual, false, " - Confirmação ..."},
    {Ok | Cancelar, Pergunta, kCorUsual, false, " - Confirmação ..."},
    {Ok1, Informacao, kCorSucesso, false, " - Informação ..."},
    {Retorna, Alerta, kCorUsual, false, " - Aviso ..."},
    {Ok | Cancelar, Alerta, kCorSucesso, false, " - Aviso ..."},
    {Retorna, Erro, kCorErro, true, " - Erro ..."},
    {Ok, Informacao, kCorNeutra, false, " - Informação ..."},
    {Ok1, Alerta, kCorUsual, false, " - Informação ..."},
    {0, Alerta, kCorUsual, false, " - Aguarde ..."},
    {Ok1, Informacao, kCorUsual, false, " - Informação ..."},
    {Sim | Nao, Pergunta, kCorUsual, false, " - Confirmação ..."},
};

QLabel *figura(QWidget *parent, QStyle::StandardPixmap which)
{
    auto *label = new QLabel(parent);
    label->setGeometry(18, kTopoMemo, 48, 48);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(48, 48));
    label->hide();
    return label;
}

void pintaFundo(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

TFrm_MensAtencao::TFrm_MensAtencao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_MensAtencao"));
    setWindowTitle(QStringLiteral("Atenção"));
    criaControles();
    ajustaAltura();
}

void TFrm_MensAtencao::criaControles()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    Panel3 = named(new QFrame(this), "Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);

    PanelCor = named(new QFrame(this), "PanelCor");
    PanelCor->setGeometry(0, 0, kLargura, kAlturaCabecalho);
    pintaFundo(PanelCor, krd::vclColor(kCorCabecalho));
    Label1 = named(new QLabel(QStringLiteral("KRDWin"), PanelCor), "Label1");
    Label1->setGeometry(12, 2, 200, 20);
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    Label2 = named(new QLabel(QStringLiteral("Folha de Pagamento e Pessoal"), PanelCor), "Label2");
    Label2->setGeometry(12, 20, 300, 18);
    Label3 = named(new QLabel(QStringLiteral("Mensagem"), PanelCor), "Label3");
    Label3->setGeometry(kLargura - 112, 10, 100, 20);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {Label1, Label2, Label3}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }

    ImgInformation = named(figura(this, QStyle::SP_MessageBoxInformation), "ImgInformation");
    ImgError = named(figura(this, QStyle::SP_MessageBoxCritical), "ImgError");
    ImgWarning = named(figura(this, QStyle::SP_MessageBoxWarning), "ImgWarning");
    ImgYesNo = named(figura(this, QStyle::SP_MessageBoxQuestion), "ImgYesNo");

    Panel_memo = named(new QFrame(this), "Panel_memo");
    Memomensagem = named(new QPlainTextEdit(Panel_memo), "Memomensagem");
    Memomensagem->setReadOnly(true);
    Memomensagem->setFrameShape(QFrame::NoFrame);
    Memomensagem->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Label_NomeUsu = named(new QLabel(this), "Label_NomeUsu");
    LabelInstalacao = named(new QLabel(this), "LabelInstalacao");
    LabelInstalacao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PanelBotoes = named(new QFrame(this), "PanelBotoes");
    pintaFundo(PanelBotoes, krd::vclColor(kCorUsual));
    auto botao = [&](const char *name, const QString &caption, int left, int result) {
        auto *b = named(new QPushButton(caption, PanelBotoes), name);
        b->setGeometry(left, (kAlturaBotoes - kAlturaBotao) / 2, kLarguraBotao, kAlturaBotao);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    // Declared order is the tab order.
    BtCancelar = botao("BtCancelar", QStringLiteral("Cancelar"), 240, krd::mrCancel);
    BtOk = botao("BtOk", QStringLiteral("Ok"), 130, krd::mrOk);
    BtSim = botao("BtSim", QStringLiteral("Sim"), 130, krd::mrYes);
    BtNao = botao("BtNao", QStringLiteral("Não"), 240, krd::mrNo);
    BtOk1 = botao("BtOk1", QStringLiteral("Ok"), 185, krd::mrOk);
    BtRetorna = botao("BtRetorna", QStringLiteral("Retorna"), 185, krd::mrOk);
}

void TFrm_MensAtencao::setMensagem(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Memomensagem->setPlainText(lines);
    ajustaAltura();
}

void TFrm_MensAtencao::setInstalacao(const QString &pasta)
{
    LabelInstalacao->setToolTip(pasta);
    LabelInstalacao->setText(
        LabelInstalacao->fontMetrics().elidedText(pasta, Qt::ElideMiddle, LabelInstalacao->width()));
}

void TFrm_MensAtencao::ajustaAltura()
{
    const int largura = kLargura - kEsquerdaMemo - 12;
    const QFontMetrics fm(Memomensagem->font());
    const QRect needed =
        fm.boundingRect(QRect(0, 0, largura - 12, 100000), Qt::TextWordWrap, Memomensagem->toPlainText());
    const int altura = qBound(kAlturaMinimaMemo, needed.height() + 16, kAlturaMaximaMemo);

    Panel_memo->setGeometry(kEsquerdaMemo, kTopoMemo, largura, altura);
    Memomensagem->setGeometry(0, 0, largura, altura);
    const int rodape = kTopoMemo + altura + 4;
    Label_NomeUsu->setGeometry(12, rodape, kLargura / 2 - 12, kAlturaRodape - 4);
    LabelInstalacao->setGeometry(kLargura / 2, rodape, kLargura / 2 - 12, kAlturaRodape - 4);
    setInstalacao(LabelInstalacao->toolTip());
    const int topoBotoes = rodape + kAlturaRodape;
    PanelBotoes->setGeometry(0, topoBotoes, kLargura, kAlturaBotoes);
    const int total = topoBotoes + kAlturaBotoes;
    Panel3->setGeometry(0, 0, kLargura, total);
    setFixedSize(kLargura, total);
}

void TFrm_MensAtencao::pinta(quint32 cor, bool fonteBranca)
{
    const QColor fundo = krd::vclColor(cor);
    const QColor texto = fonteBranca ? QColor(Qt::white) : QColor(Qt::black);
    pintaFundo(PanelBotoes, fundo);
    pintaFundo(Panel_memo, fundo);
    // The memo sits in a disabled panel; its disabled colours must be the kind's, not greyed out.
    QPalette p = Memomensagem->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, fundo);
        p.setColor(group, QPalette::Text, texto);
    }
    Memomensagem->setPalette(p);
}

void TFrm_MensAtencao::FormShow()
{
    if (m_tag >= 1 && m_tag <= 11) {
        const Estilo &e = kEstilos[m_tag - 1];
        const std::pair<int, QPushButton *> botoes[] = {{Sim, BtSim}, {Nao, BtNao},
                                                        {Ok, BtOk},   {Cancelar, BtCancelar},
                                                        {Ok1, BtOk1}, {Retorna, BtRetorna}};
        for (const auto &[bit, b] : botoes)
            if (e.botoes & bit)
                b->show();
        QLabel *const figuras[] = {ImgYesNo, ImgInformation, ImgWarning, ImgError};
        figuras[e.figura]->show();
        pinta(e.cor, e.fonteBranca);
        Panel_memo->setEnabled(false);
        setWindowTitle(m_prefixoTitulo + QString::fromUtf8(e.sufixo));

        if (m_tag == 7)
            BtOk->move(160, BtOk->y());
        // Kind 11 answers No to a bare Enter; kind 1 keeps the designed default, Yes.
        QPushButton *foco = m_tag == 11 ? BtNao : m_tag == 1 ? BtSim : nullptr;
        if (foco) {
            foco->setDefault(true);
            foco->setFocus();
        }
    }
    FormActivate();
}

void TFrm_MensAtencao::FormActivate()
{
    const QColor cor = PanelBotoes->palette().color(QPalette::Window);
    QPalette p = Memomensagem->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, cor);
    Memomensagem->setPalette(p);
}

int TFrm_MensAtencao::escapeResult() const
{
    switch (m_tag) {
    case 1:
    case 11:
        return krd::mrNo;
    case 2:
    case 5:
        return krd::mrCancel;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 10:
        return krd::mrOk;
    default:
        return krd::mrNone;
    }
}

void TFrm_MensAtencao::reject()
{
    done(escapeResult());
}

void TFrm_MensAtencao::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFrm_MensAtencao::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

int MostraMensagem(int kind, const QString &text)
{
    auto janela = std::make_unique<TFrm_MensAtencao>();
    Frm_MensAtencao = janela.get();
    janela->setTag(kind);
    janela->setMensagem(text);
    const int result = janela->exec();
    Frm_MensAtencao = nullptr;
    return result;
}
