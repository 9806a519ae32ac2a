/*
 * Shows the working and the next month and runs the month opening through the abertura object,
 * whose fields, progress and result are copied into the window. Showing the window calls
 * abertura.prepara(); if that refuses, the window closes itself, otherwise the operator starts a
 * run with BitBtnOk or, after a click on LabelContrato, the rebuild from events. During a run
 * m_ocupado turns each attempt to close into a question, and a yes is kept in m_fecharAoFim until
 * the run has returned. The callbacks and DB_KRD must be set before exec(), as the preparation
 * happens on show.
 */
#include "ui/payroll/frm_iniciames.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "ui/base/run_action.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Falls back to Frm_Principal, which is dereferenced unchecked, so it must exist before a window
// is built without a session of its own.
TPrincipal &sessao(TPrincipal *principal)
{
    return principal ? *principal : *Frm_Principal;
}

} // namespace

TFrm_IniciaMes::TFrm_IniciaMes(QWidget *parent, TPrincipal *principal)
    : TFrm_Pai(parent), abertura(sessao(principal)), m_principal(sessao(principal))
{
    monta();
    // A maximo of 0 means a text without a measurable length and hides the bar; with 40 of 200 the
    // bar appears and stands at 20%. repaint() draws the label at once, where update() would wait
    // for the event loop while the run holds the thread.
    abertura.Progresso = [this](const QString &texto, int posicao, int maximo) {
        lbMSG->setText(texto);
        ProgressBar1->setVisible(maximo > 0);
        if (maximo > 0) {
            ProgressBar1->setMaximum(maximo);
            ProgressBar1->setValue(posicao);
        }
        lbMSG->repaint();
    };
    // Ends exec() with Accepted, which is why BitBtnOkClick does not release the buttons after a
    // successful run.
    abertura.AoConcluir = [this] { accept(); };
}

TFrm_IniciaMes::~TFrm_IniciaMes() = default;

void TFrm_IniciaMes::monta()
{
    setObjectName(QStringLiteral("Frm_IniciaMes"));
    auto nomeia = [](QWidget *w, const char *nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };

    EMES_1 = new QLineEdit(this);
    EMES_2 = new QLineEdit(this);
    for (QLineEdit *e : {EMES_1, EMES_2})
        e->setReadOnly(true);
    nomeia(EMES_1, "EMES_1");
    nomeia(EMES_2, "EMES_2");
    mes1 = new QLabel(this);
    mes2 = new QLabel(this);
    LabelCod = new QLabel(this);
    lbMSG = new QLabel(this);
    nomeia(mes1, "mes1");
    nomeia(mes2, "mes2");
    nomeia(LabelCod, "LabelCod");
    nomeia(lbMSG, "lbMSG");
    // A progress text with a servant's name is cut at the window's edge: the window does not widen as it
    // runs.
    lbMSG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar1 = new QProgressBar(this);
    nomeia(ProgressBar1, "ProgressBar1");
    ProgressBar1->setVisible(false);
    BitBtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BIT_FECHAR = new QPushButton(QStringLiteral("&Fechar"), this);
    nomeia(BitBtnOk, "BitBtnOk");
    nomeia(BIT_FECHAR, "BIT_FECHAR");
    Memo2 = new QPlainTextEdit(this);
    Memo2->setReadOnly(true);
    nomeia(Memo2, "Memo2");
    Memo4 = new QPlainTextEdit(this);
    Memo4->setReadOnly(true);
    nomeia(Memo4, "Memo4");
    LabelContrato = new QLabel(QStringLiteral("..."), this);
    LabelContrato->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    LabelContrato->installEventFilter(this);
    nomeia(LabelContrato, "LabelContrato");

    GroupBox2 = new QGroupBox(this);
    nomeia(GroupBox2, "GroupBox2");
    BIT_EV_ATUALIZA_DADOS_DA_FOLHA = new QPushButton(QStringLiteral("Atualizar dados da folha"), GroupBox2);
    nomeia(BIT_EV_ATUALIZA_DADOS_DA_FOLHA, "BIT_EV_ATUALIZA_DADOS_DA_FOLHA");
    auto *g = new QVBoxLayout(GroupBox2);
    g->addWidget(BIT_EV_ATUALIZA_DADOS_DA_FOLHA);

    PageControl1 = new QTabWidget(this);
    nomeia(PageControl1, "PageControl1");
    dbug = new QPlainTextEdit(PageControl1);
    dbug->setReadOnly(true);
    nomeia(dbug, "dbug");
    PageControl1->addTab(dbug, QStringLiteral("Rastreamento"));

    finalizador = new QTimer(this);
    finalizador->setObjectName(QStringLiteral("finalizador"));

    auto *meses = new QGridLayout;
    meses->addWidget(new QLabel(QStringLiteral("Mês atual"), this), 0, 0);
    meses->addWidget(EMES_1, 0, 1);
    meses->addWidget(mes1, 0, 2);
    meses->addWidget(new QLabel(QStringLiteral("Mês seguinte"), this), 1, 0);
    meses->addWidget(EMES_2, 1, 1);
    meses->addWidget(mes2, 1, 2);
    meses->addWidget(LabelCod, 2, 0);
    meses->addWidget(LabelContrato, 2, 2, Qt::AlignRight);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtnOk);
    botoes->addWidget(BIT_FECHAR);

    setWindowTitle(QStringLiteral("Abertura de Mês"));
    Memo4->setPlainText(QStringLiteral(
        "Ao confirmar, as tabelas do mês atual são copiadas para o mês seguinte, os valores próprios do mês "
        "são "
        "zerados e os eventos temporários vencidos são retirados.\n\nOs demais computadores devem sair do "
        "Sistema durante a abertura."));
    auto *layout = new QVBoxLayout(this);
    auto *quadroMemo2 = new QGroupBox(QStringLiteral("Entidade"), this);
    (new QVBoxLayout(quadroMemo2))->addWidget(Memo2);
    layout->addWidget(quadroMemo2);
    layout->addLayout(meses);
    auto *quadroMemo4 = new QGroupBox(QStringLiteral("Abertura do mês"), this);
    quadroMemo4->setObjectName(QStringLiteral("QuadroMemo4"));
    (new QVBoxLayout(quadroMemo4))->addWidget(Memo4);
    layout->addWidget(quadroMemo4);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(lbMSG);
    layout->addWidget(ProgressBar1);
    layout->addWidget(PageControl1);
    layout->addLayout(botoes);

    connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
    connect(BIT_FECHAR, &QPushButton::clicked, this, [this] { BIT_FECHARClick(); });
    connect(BIT_EV_ATUALIZA_DADOS_DA_FOLHA, &QPushButton::clicked, this,
            [this] { BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick(); });
    connect(finalizador, &QTimer::timeout, this, [this] { finalizadorTimer(); });
    // Enter moves to the next control.
    new krd::KeyPreview(this, [this](QWidget *, QChar &tecla) {
        if (tecla == QLatin1Char('\r')) {
            focusNextChild();
            tecla = QChar(0);
        }
    });
    krd::noAutoDefault(this);
}

// FormShow decides whether there is anything to open. A refusal is posted with a zero timer
// instead of rejecting here, so the dialog finishes showing first and is then closed from the
// event loop; FormActivate is skipped in that case.
void TFrm_IniciaMes::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (!FormShow()) {
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    FormActivate();
}

// Returning true consumes the release, so the label does not handle it as well.
bool TFrm_IniciaMes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelContrato && event->type() == QEvent::MouseButtonRelease) {
        LabelContratoClick();
        return true;
    }
    return TFrm_Pai::eventFilter(watched, event);
}

// Puts the window back into its idle state before preparing. The months and LabelCod are copied
// even when prepara() returns false, so the fields always match what abertura holds; the result
// only tells showEvent whether to stay open.
bool TFrm_IniciaMes::FormShow()
{
    Memo2->setPlainText(m_principal.TextoEntidade.join(QLatin1Char('\n')));
    GroupBox2->setVisible(false);
    finalizador->stop();
    ocupado(false);
    const bool ok = abertura.prepara();
    LabelCod->setText(abertura.LabelCod);
    EMES_1->setText(abertura.EMES_1);
    EMES_2->setText(abertura.EMES_2);
    mes1->setText(abertura.mes1);
    mes2->setText(abertura.mes2);
    return ok;
}

// The details start hidden; LabelContratoClick brings them up.
void TFrm_IniciaMes::FormActivate()
{
    GroupBox2->setVisible(false);
    PageControl1->setVisible(false);
}

// Swaps the explanation for the rebuild button and the trace. Nothing here swaps back: the details
// stay until the next show.
void TFrm_IniciaMes::LabelContratoClick()
{
    GroupBox2->setVisible(true);
    PageControl1->setVisible(true);
    // Adding Memo4 to the group box's layout made that box its parent, so this hides QuadroMemo4
    // and not the whole window.
    Memo4->parentWidget()->setVisible(false); // the memo with its frame
}

// Flag and buttons change together: the disabled buttons prevent a second run, and m_ocupado makes
// reject() and closeEvent() ask before stopping. Each path that leaves the window open after a run
// must call this with false.
void TFrm_IniciaMes::ocupado(bool sim)
{
    m_ocupado = sim;
    BitBtnOk->setEnabled(!sim);
    BIT_FECHAR->setEnabled(!sim);
    BIT_EV_ATUALIZA_DADOS_DA_FOLHA->setEnabled(!sim);
}

void TFrm_IniciaMes::mostraTrace()
{
    dbug->setPlainText(abertura.dbug.join(QLatin1Char('\n')));
}

// Runs the opening with the window locked, then shows its trace whatever the outcome. ok starts as
// false, so a call that does not get as far as returning true counts as failed. If the operator
// asked to stop meanwhile, the window closes here, once the run is no longer on the stack.
void TFrm_IniciaMes::BitBtnOkClick()
{
    ocupado(true);
    bool ok = false;
    krd::runAction([&] { ok = abertura.BitBtnOkClick(); });
    mostraTrace();
    if (m_fecharAoFim) {
        ocupado(false);
        Tag = 0;
        // The base version is called directly, since the decision to close was already taken in
        // pedeInterrupcao().
        QDialog::reject();
        return;
    }
    // A failed run left nothing behind, so it may be run again; a successful one closed the window.
    if (!ok)
        ocupado(false);
}

// Follows BitBtnOkClick, but unlocks straight after the run and accepts by itself on success. A
// failed rebuild leaves the window open for another try unless a stop was requested, which closes
// it.
void TFrm_IniciaMes::BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick()
{
    ocupado(true);
    bool ok = false;
    krd::runAction([&] { ok = abertura.BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick(); });
    mostraTrace();
    ocupado(false);
    if (ok)
        accept();
    else if (m_fecharAoFim)
        QDialog::reject();
}

// Only sets flags: Interromper for the run and m_fecharAoFim for the click handler that started
// it. Once the operator has said yes, further attempts to close return at the first test without
// asking again.
bool TFrm_IniciaMes::pedeInterrupcao()
{
    if (m_fecharAoFim ||
        m_principal.Mensagem(1, QStringLiteral("Deseja interromper a abertura do mês?")) != krd::mrYes)
        return false;
    abertura.Interromper = true;
    m_fecharAoFim = true;
    return true;
}

// Also the way out for Esc and BIT_FECHAR. While busy it never closes, even after a yes, because
// the run still uses this window's controls and abertura.
void TFrm_IniciaMes::reject()
{
    if (m_ocupado) {
        pedeInterrupcao();
        return;
    }
    QDialog::reject();
}

void TFrm_IniciaMes::closeEvent(QCloseEvent *event)
{
    if (m_ocupado) {
        // Refused whatever the answer; the handler that started the run closes the window when it
        // returns.
        event->ignore();
        pedeInterrupcao();
        return;
    }
    TFrm_Pai::closeEvent(event);
}

void TFrm_IniciaMes::BIT_FECHARClick()
{
    Tag = 0;
    reject();
}

void TFrm_IniciaMes::finalizadorTimer()
{
    finalizador->stop();
    BIT_FECHAR->setEnabled(true);
    BitBtnOk->setEnabled(false);
    BIT_FECHARClick();
}

namespace krd {

void MostraIniciaMes(QWidget *parent, const std::function<void()> &recalculoCompleto)
{
    TFrm_IniciaMes janela(parent);
    janela.abertura.RecalculoCompleto = recalculoCompleto;
    // Both a missing and an unconnected data module give nullptr. These fields are filled before
    // exec() because showing the window already calls abertura.prepara().
    janela.abertura.DB_KRD = DM && DM->conectado() ? &DM->DB_KRD : nullptr;
    janela.exec();
}

} // namespace krd
