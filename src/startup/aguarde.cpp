#include "startup/aguarde.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

QLabel *piscante(QWidget *pai, const char *nome, const QString &texto)
{
    auto *l = nomeado(new QLabel(texto, pai), nome);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

void avanca(QWidget *janela, QProgressBar *barra)
{
    if (barra->value() < barra->maximum())
        barra->setValue(barra->value() + 1);
    janela->show();
    janela->repaint();
}

} // namespace

TFrm_Aguarde::TFrm_Aguarde(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_Aguarde"));
    setWindowTitle(QStringLiteral("Aguarde"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *raiz = new QVBoxLayout(this);
    PanelAguarde = nomeado(new QFrame(this), "PanelAguarde");
    PanelAguarde->setFrameShape(QFrame::StyledPanel);
    auto *painel = new QVBoxLayout(PanelAguarde);
    LabelMensagem = piscante(PanelAguarde, "LabelMensagem", QStringLiteral("Aguarde..."));
    LabelAcompanha = nomeado(new QLabel(PanelAguarde), "LabelAcompanha");
    LabelAcompanha->setMinimumWidth(360);
    painel->addWidget(LabelMensagem);
    painel->addWidget(LabelAcompanha);
    raiz->addWidget(PanelAguarde);
    Timer1 = nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(kIntervaloPisca);
    connect(Timer1, &QTimer::timeout, this, &TFrm_Aguarde::Timer1Timer);
}

void TFrm_Aguarde::Timer1Timer()
{
    LabelMensagem->setVisible(!LabelMensagem->isVisible());
    QCoreApplication::processEvents();
}

Tfrm_MsgIntegracao::Tfrm_MsgIntegracao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_MsgIntegracao"));
    setWindowTitle(QStringLiteral("Aguarde"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *raiz = new QVBoxLayout(this);
    Panel1 = nomeado(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *p1 = new QVBoxLayout(Panel1);
    Label1 = piscante(Panel1, "Label1", QStringLiteral("Processando... Aguarde"));
    p1->addWidget(Label1);
    raiz->addWidget(Panel1);
    Panel2 = nomeado(new QFrame(this), "Panel2");
    auto *p2 = new QVBoxLayout(Panel2);
    Label_Proc = nomeado(new QLabel(QStringLiteral("Processo"), Panel2), "Label_Proc");
    GaugeProc = nomeado(new QProgressBar(Panel2), "GaugeProc");
    Label_Acomp = nomeado(new QLabel(QStringLiteral("Acompanhamento"), Panel2), "Label_Acomp");
    GaugeAcomp = nomeado(new QProgressBar(Panel2), "GaugeAcomp");
    for (QProgressBar *g : {GaugeProc, GaugeAcomp}) {
        g->setRange(0, 100);
        g->setValue(0);
        g->setMinimumWidth(360);
    }
    p2->addWidget(Label_Proc);
    p2->addWidget(GaugeProc);
    p2->addWidget(Label_Acomp);
    p2->addWidget(GaugeAcomp);
    raiz->addWidget(Panel2);
    Timer1 = nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(kIntervaloPisca);
    connect(Timer1, &QTimer::timeout, this, &Tfrm_MsgIntegracao::Timer1Timer);
}

void Tfrm_MsgIntegracao::Timer1Timer()
{
    Label1->setVisible(!Label1->isVisible());
    QCoreApplication::processEvents();
}

void Tfrm_MsgIntegracao::AvancaProcesso()
{
    avanca(this, GaugeProc);
}

void Tfrm_MsgIntegracao::AvancaAcompanhamento()
{
    avanca(this, GaugeAcomp);
}
