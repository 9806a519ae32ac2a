// TFrm_IniciaMes: the month opening window. It shows the working and the next month and runs the opening
// (payroll/abertura_mes.h) when the operator presses BitBtnOk; the details panel (LabelContrato) holds the
// rebuild from events and the trace.
//
//   krd::MostraIniciaMes(mainWindow, [mainWindow] { /* the full recalculation */ });
#pragma once

#include "payroll/abertura_mes.h"
#include "ui/base/frm_pai.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class TPrincipal;

class TFrm_IniciaMes : public TFrm_Pai {
    Q_OBJECT
public:
    // The session is Frm_Principal unless another is given.
    explicit TFrm_IniciaMes(QWidget *parent = nullptr, TPrincipal *principal = nullptr);
    ~TFrm_IniciaMes() override;

    krd::AberturaMes abertura; // the opening's logic; RecalculoCompleto, DB_KRD
    int Tag = 0;

    QLineEdit *EMES_1;
    QLineEdit *EMES_2;
    QLabel *mes1;
    QLabel *mes2;
    QLabel *LabelCod;
    QLabel *lbMSG;
    QProgressBar *ProgressBar1;
    QPushButton *BitBtnOk;
    QPushButton *BIT_FECHAR;
    QPlainTextEdit *Memo2;
    QPlainTextEdit *Memo4;
    QLabel *LabelContrato;
    QGroupBox *GroupBox2;
    QPushButton *BIT_EV_ATUALIZA_DADOS_DA_FOLHA;
    QTabWidget *PageControl1;
    QPlainTextEdit *dbug;
    QTimer *finalizador;

    // False (and the window closes) when nothing may be opened.
    bool FormShow();
    void FormActivate();
    void BitBtnOkClick();
    void BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick();
    void BIT_FECHARClick();
    void finalizadorTimer();
    void LabelContratoClick();

    // While a run goes on, closing the window asks whether to stop it; the window closes when it has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void monta();
    void mostraTrace();
    void ocupado(bool sim);

    // Asked while busy: true when the operator chose to stop (the window then closes after the run).
    bool pedeInterrupcao();

    TPrincipal &m_principal;
    bool m_ocupado = false;
    bool m_fecharAoFim = false;
};

namespace krd {
// The main window's menu entry of the month opening: shows TFrm_IniciaMes modally for the session's working
// month, on DM->DB_KRD when the data module is connected; `recalculoCompleto` runs when the operator accepts
// the full recalculation offered at the end.
void MostraIniciaMes(QWidget *parent, const std::function<void()> &recalculoCompleto);
} // namespace krd
