#include "ui/payroll/aguarde_recalculo.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

TFrm_AguardeRecalculo *Frm_AguardeRecalculo = nullptr;

namespace {

qint64 relogioDoSistema()
{
    static QElapsedTimer relogio;
    if (!relogio.isValid())
        relogio.start();
    return relogio.elapsed();
}

// "HH:MM:SS:ZZZ" of a duration; hours beyond a day keep counting.
QString duracao(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3:%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

TFrm_AguardeRecalculo::TFrm_AguardeRecalculo(QWidget *parent, Relogio relogio)
    : QDialog(parent), m_relogio(relogio ? std::move(relogio) : Relogio(relogioDoSistema))
{
    if (!Frm_AguardeRecalculo)
        Frm_AguardeRecalculo = this;
    monta();
    FormCreate();
}

TFrm_AguardeRecalculo::~TFrm_AguardeRecalculo()
{
    if (Frm_AguardeRecalculo == this)
        Frm_AguardeRecalculo = nullptr;
}

void TFrm_AguardeRecalculo::monta()
{
    setObjectName(QStringLiteral("Frm_AguardeRecalculo"));
    setWindowTitle(QStringLiteral("Aguarde..."));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);

    auto *raiz = new QVBoxLayout(this);
    PanelAguarde = new QFrame(this);
    PanelAguarde->setObjectName(QStringLiteral("PanelAguarde"));
    PanelAguarde->setFrameShape(QFrame::StyledPanel);
    raiz->addWidget(PanelAguarde);

    auto *painel = new QVBoxLayout(PanelAguarde);
    auto rotulo = [&](QLabel *&l, const char *nome, const QString &texto) {
        l = new QLabel(texto, PanelAguarde);
        l->setObjectName(QLatin1String(nome));
        l->setAlignment(Qt::AlignCenter);
        painel->addWidget(l);
    };
    rotulo(LabelMensagem, "LabelMensagem", QStringLiteral("AGUARDE... PROCESSANDO"));
    QFont destaque = LabelMensagem->font();
    destaque.setBold(true);
    destaque.setPointSizeF(destaque.pointSizeF() * 1.4);
    LabelMensagem->setFont(destaque);
    rotulo(LabelAcompanha, "LabelAcompanha", QString());
    rotulo(Label_Funcionario, "Label_Funcionario", QString());
    Gauge1 = new QProgressBar(PanelAguarde);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    painel->addWidget(Gauge1);
    rotulo(Label1, "Label1", QString());

    Bt_Interromper = new QPushButton(QStringLiteral("&Interromper"), this);
    Bt_Interromper->setObjectName(QStringLiteral("Bt_Interromper"));
    Bt_Interromper->setAutoDefault(false);
    Bt_Interromper->hide();
    raiz->addWidget(Bt_Interromper, 0, Qt::AlignCenter);
    connect(Bt_Interromper, &QPushButton::clicked, this, [this] {
        Interrompido = true;
        Bt_Interromper->setEnabled(false);
        LabelAcompanha->setText(QStringLiteral("Interrompendo..."));
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer1->start();
    Timer2->start();
    resize(420, 200);
}

void TFrm_AguardeRecalculo::FormCreate()
{
    Label1->setText(QStringLiteral("00:00:00:000"));
    m_inicio = m_relogio();
}

void TFrm_AguardeRecalculo::deixaProcessar()
{
    // The timers fire inside the driver's own processEvents; one level of ours is enough.
    if (m_processando)
        return;
    m_processando = true;
    QCoreApplication::processEvents();
    m_processando = false;
}

void TFrm_AguardeRecalculo::Timer1Timer()
{
    if (!Timer1->isActive())
        return;
    LabelMensagem->setVisible(!LabelMensagem->isVisible());
    deixaProcessar();
}

void TFrm_AguardeRecalculo::Timer2Timer()
{
    // A gauge never set (Qt's value below the minimum) counts as at its minimum: a maximum of 0 is full.
    const int progresso = std::max(Gauge1->value(), Gauge1->minimum());
    if (progresso == Gauge1->maximum())
        return;
    Label1->setText(duracao(m_relogio() - m_inicio));
    deixaProcessar();
}

void TFrm_AguardeRecalculo::setInterrompivel(bool sim)
{
    Bt_Interromper->setVisible(sim);
    Bt_Interromper->setEnabled(sim);
}

void TFrm_AguardeRecalculo::closeEvent(QCloseEvent *event)
{
    // The operator's close is a stop request when the driver can stop; the driver closes the window itself.
    if (event->spontaneous()) {
        if (Bt_Interromper->isVisible() && Bt_Interromper->isEnabled() &&
            krd::Mensagem(1, QStringLiteral("Deseja interromper o processamento?")) == krd::mrYes)
            Bt_Interromper->click();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrm_AguardeRecalculo::keyPressEvent(QKeyEvent *event)
{
    // Esc must not close the window behind its driver's back.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace krd {

bool ExecutaPassoDoMes(
    QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio, const QString &semMes,
    const QString &titulo,
    const std::function<void(const ProgressoDoPasso &, const std::function<bool()> &)> &passo)
{
    static bool emCurso = false;
    if (emCurso)
        return false;
    if (!Frm_Principal || !DM || !DM_Cad || !DM_Apollo || !Frm_Principal->sessao().aberta() ||
        Frm_Principal->mes().isEmpty()) {
        Mensagem(4, semMes);
        return false;
    }
    emCurso = true;
    struct Fim {
        ~Fim() { emCurso = false; }
    } fim;

    QPointer<TFrm_AguardeRecalculo> aguarde;
    const OperacaoLonga operacao([&] {
        if (aguarde)
            aguarde->Interrompido = true;
    });
    auto janela = std::make_unique<TFrm_AguardeRecalculo>(parent, relogio);
    aguarde = janela.get();
    janela->setInterrompivel(true);
    janela->LabelAcompanha->setText(titulo);
    janela->show();
    QCoreApplication::processEvents();

    const ProgressoDoPasso progresso = [&](int feitos, int total, const QString &servidor) {
        if (!aguarde)
            return;
        aguarde->Gauge1->setMaximum(total);
        aguarde->Gauge1->setValue(feitos);
        if (!servidor.isEmpty())
            aguarde->Label_Funcionario->setText(servidor);
        QCoreApplication::processEvents();
    };
    const std::function<bool()> interromper = [&] { return !aguarde || aguarde->Interrompido; };
    return runAction([&] { passo(progresso, interromper); });
}

} // namespace krd
