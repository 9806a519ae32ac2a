#include "ui/payroll/frm_atualizacao_evento.h"

#include "payroll/atualizacao_evento.h"

#include "common/messages.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "registry/frm_proventos.h"
#include "ui/base/janela_principal.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_AtualizacaoEvento *Frm_AtualizacaoEvento = nullptr;

namespace {

constexpr int kAlturaBarra = 40; // the base window's record bar

template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrm_AtualizacaoEvento::TFrm_AtualizacaoEvento(QWidget *parent) : TFrm_CadPadrao(parent)
{
    setObjectName(QStringLiteral("Frm_AtualizacaoEvento"));
    setWindowTitle(QStringLiteral("Atualização de Evento"));
    criaControles();
    FormCreate();
    if (!Frm_AtualizacaoEvento)
        Frm_AtualizacaoEvento = this;
}

TFrm_AtualizacaoEvento::~TFrm_AtualizacaoEvento()
{
    if (Frm_AtualizacaoEvento == this)
        Frm_AtualizacaoEvento = nullptr;
}

void TFrm_AtualizacaoEvento::criaControles()
{
    resize(640, 340);
    Panel7 = nomeado(new QFrame(this), "Panel7");
    Panel7->setFrameShape(QFrame::StyledPanel);
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, kAlturaBarra, 0, 0);
    raiz->addWidget(Panel7);
    auto *painel = new QVBoxLayout(Panel7);

    Label213 =
        nomeado(new QLabel(QStringLiteral("Atualização de um Evento de todos os Servidores do Mês"), Panel7),
                "Label213");
    QFont negrito = Label213->font();
    negrito.setBold(true);
    Label213->setFont(negrito);
    painel->addWidget(Label213);

    GroupBox59 = nomeado(new QGroupBox(QStringLiteral("Evento"), Panel7), "GroupBox59");
    auto *evento = new QHBoxLayout(GroupBox59);
    EditCodEvento = nomeado(new QLineEdit(GroupBox59), "EditCodEvento");
    EditCodEvento->setReadOnly(true);
    EditCodEvento->setFixedWidth(40);
    EditDescEvento = nomeado(new QLineEdit(GroupBox59), "EditDescEvento");
    EditDescEvento->setReadOnly(true);
    SB_LocalizarEvento = nomeado(new QToolButton(GroupBox59), "SB_LocalizarEvento");
    SB_LocalizarEvento->setText(QStringLiteral("..."));
    SB_LocalizarEvento->setToolTip(QStringLiteral("Localizar Evento"));
    evento->addWidget(EditCodEvento);
    evento->addWidget(EditDescEvento, 1);
    evento->addWidget(SB_LocalizarEvento);
    painel->addWidget(GroupBox59);

    auto *meio = new QHBoxLayout;
    RG_Tipo = nomeado(new QGroupBox(QStringLiteral("Tipo de Atualização"), Panel7), "RG_Tipo");
    auto *tipos = new QVBoxLayout(RG_Tipo);
    RG_TipoItens = new QButtonGroup(RG_Tipo);
    const QString itens[] = {QStringLiteral("Percentual"), QStringLiteral("Valor")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(itens[i], RG_Tipo);
        b->setObjectName(QStringLiteral("RG_Tipo%1").arg(i));
        RG_TipoItens->addButton(b, i);
        tipos->addWidget(b);
    }
    RG_TipoItens->button(0)->setChecked(true);
    meio->addWidget(RG_Tipo);

    GroupBox1 = nomeado(new QGroupBox(QStringLiteral("Atualizar"), Panel7), "GroupBox1");
    auto *valor = new QGridLayout(GroupBox1);
    Label1 = nomeado(new QLabel(QStringLiteral("Percentual"), GroupBox1), "Label1");
    Edit1 = nomeado(new QLineEdit(GroupBox1), "Edit1");
    Edit1->setFixedWidth(110);
    Label2 = nomeado(new QLabel(QStringLiteral("%"), GroupBox1), "Label2");
    valor->addWidget(Label1, 0, 0);
    valor->addWidget(Edit1, 1, 0);
    valor->addWidget(Label2, 1, 1);
    valor->setColumnStretch(2, 1);
    meio->addWidget(GroupBox1, 1);
    painel->addLayout(meio);

    Label215 =
        nomeado(new QLabel(QStringLiteral("Os valores dos servidores não são recalculados: faça o Cálculo "
                                          "da Folha após a atualização."),
                           Panel7),
                "Label215");
    Label215->setWordWrap(true);
    painel->addWidget(Label215);

    Gauge1 = nomeado(new QProgressBar(Panel7), "Gauge1");
    Gauge1->hide();
    painel->addWidget(Gauge1);
    painel->addStretch();

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    Bt_Atualizar = nomeado(new QPushButton(QStringLiteral("&Atualizar"), Panel7), "Bt_Atualizar");
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("&Fechar"), Panel7), "BitBtn1");
    botoes->addWidget(Bt_Atualizar);
    botoes->addWidget(BitBtn1);
    painel->addLayout(botoes);

    Sair1 = nomeado(PopupMenuCad->addAction(QStringLiteral("Sair")), "Sair1");

    connect(RG_TipoItens, &QButtonGroup::idClicked, this, [this] { RG_TipoClick(); });
    connect(SB_LocalizarEvento, &QToolButton::clicked, this,
            [this] { krd::runAction([this] { SB_LocalizarEventoClick(); }); });
    connect(Bt_Atualizar, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_AtualizarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Sair1, &QAction::triggered, this, [this] { BitBtn1Click(); });
}

int TFrm_AtualizacaoEvento::itemIndex() const
{
    return RG_TipoItens->checkedId();
}

void TFrm_AtualizacaoEvento::setItemIndex(int item)
{
    if (QAbstractButton *b = RG_TipoItens->button(item))
        b->setChecked(true);
    RG_TipoClick();
}

void TFrm_AtualizacaoEvento::showEvent(QShowEvent *event)
{
    TFrm_CadPadrao::showEvent(event); // runs the base window's show handler
    if (!event->spontaneous())
        ajustaAoPainel();
}

void TFrm_AtualizacaoEvento::FormShow()
{
    TFrm_CadPadrao::FormShow();
    ajustaAoPainel();
}

void TFrm_AtualizacaoEvento::ajustaAoPainel()
{
    // Over the main window's work area.
    const QRect area = Frm_Principal ? Frm_Principal->painelTrabalho() : QRect();
    if (area.isEmpty())
        return;
    QPoint origem(0, 0);
    if (QWidget *principal = krd::janelaPrincipal())
        origem = principal->geometry().topLeft();
    resize(area.width() - 5, area.height());
    const int larguraTela = QGuiApplication::primaryScreen()->geometry().width();
    move(larguraTela / 2 - width() / 2, origem.y() + area.top() + 50);
}

void TFrm_AtualizacaoEvento::RG_TipoClick()
{
    const bool percentual = itemIndex() == 0;
    Label1->setText(percentual ? QStringLiteral("Percentual") : QStringLiteral("Valor"));
    Label2->setVisible(percentual);
    Edit1->setFocus();
}

void TFrm_AtualizacaoEvento::SB_LocalizarEventoClick()
{
    if (Frm_Principal)
        Frm_Principal->TipoRelatorio.clear();
    {
        TFrm_Proventos picker(this);
        picker.Tag = 0;
        picker.exec();
    }
    Edit1->setFocus();
}

void TFrm_AtualizacaoEvento::BitBtn1Click()
{
    close();
}

void TFrm_AtualizacaoEvento::done(int result)
{
    // The pass lets window events run; closing in the middle of it waits for its end.
    if (m_atualizando)
        return;
    TFrm_CadPadrao::done(result);
}

void TFrm_AtualizacaoEvento::Bt_AtualizarClick()
{
    if (m_atualizando)
        return;
    const bool percentual = itemIndex() == 0;
    const QString codigo = EditCodEvento->text().trimmed();
    if (codigo.isEmpty()) {
        krd::Mensagem(6, QStringLiteral("O Evento deve ser informado"));
        return;
    }
    const QString texto = Edit1->text().trimmed();
    if (texto.isEmpty()) {
        krd::Mensagem(6, percentual ? QStringLiteral("O Percentual deve ser informado")
                                    : QStringLiteral("O Valor deve ser informado"));
        Edit1->setFocus();
        return;
    }
    // A text that is not a number is refused before any row is touched.
    double numero = 0;
    if (!krd::AtualizacaoEventoMes::leNumero(texto, &numero)) {
        krd::Mensagem(6, (percentual ? QStringLiteral("O Percentual informado não é um número válido: ")
                                     : QStringLiteral("O Valor informado não é um número válido: ")) +
                             texto);
        Edit1->setFocus();
        return;
    }
    if (!Frm_Principal || !DM_Cad || !Frm_Principal->sessao().aberta() || Frm_Principal->mes().isEmpty()) {
        krd::Mensagem(4, QStringLiteral("Nenhum mês de folha aberto para a Atualização de Evento."));
        return;
    }
    const QString como = percentual ? texto + QStringLiteral(" %") : QStringLiteral("o valor ") + texto;
    const QString pergunta =
        QStringLiteral("Confirma a atualização do evento ") + codigo + QStringLiteral(" - ") +
        EditDescEvento->text().trimmed() + QStringLiteral(" de todos os servidores de ") +
        TPrincipal::MesExtenso(Frm_Principal->mes()) + QLatin1Char('/') + Frm_Principal->ano() +
        QStringLiteral(" em ") + como + QStringLiteral(" ?\nO evento de cada servidor passa a ter o novo valor; se a atualização for "
                       "interrompida, nenhum servidor fica alterado.");
    if (krd::Mensagem(1, pergunta) != 6)
        return;

    m_atualizando = true;
    Bt_Atualizar->setEnabled(false);
    Gauge1->setValue(0);
    Gauge1->show();
    struct Fim {
        TFrm_AtualizacaoEvento *w;
        ~Fim()
        {
            w->Gauge1->hide();
            w->Bt_Atualizar->setEnabled(true);
            w->m_atualizando = false;
        }
    } fim{this};

    // Closing the main window during the pass stops it between two rows.
    bool parar = false;
    const krd::OperacaoLonga emCurso([&parar] { parar = true; });
    krd::AtualizacaoEventoMes atualizacao(DM_Cad->ApolloTabFolhaDOS, *Frm_Principal);
    atualizacao.interromper = [&parar] { return parar; };
    atualizacao.progresso = [this](int feitos, int total) {
        Gauge1->setMaximum(total);
        Gauge1->setValue(feitos);
        QCoreApplication::processEvents();
    };
    const krd::ResultadoAtualizacaoEvento r = atualizacao.executa(
        codigo, percentual ? krd::TipoAtualizacao::Percentual : krd::TipoAtualizacao::Valor, numero);
    if (!r.desfeita.isEmpty())
        krd::Mensagem(7, r.desfeita);
    if (!r.erro.isEmpty())
        krd::Mensagem(6, QStringLiteral("Atualização de Evento interrompida por erro; nenhum registro da folha "
                                         "foi alterado.\n") +
                             r.erro);
    else if (r.interrompido)
        krd::Mensagem(4, QStringLiteral("Atualização de Evento interrompida; nenhum registro da folha foi "
                                        "alterado."));
    else
        krd::Mensagem(3, krd::AtualizacaoEventoMes::mensagemConcluido(r));
}
