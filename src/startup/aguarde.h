// Two small windows of the start-up: the wait window (a blinking message and a progress text set by the
// caller) and the progress window of long runs (two gauges and a blinking message).
//
//   TFrm_Aguarde aguarde(janela);
//   aguarde.LabelAcompanha->setText("  Copiando ...");
//   aguarde.Timer1->start();
//   aguarde.show();
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

class TFrm_Aguarde : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Aguarde(QWidget *parent = nullptr);

    QFrame *PanelAguarde;
    QLabel *LabelMensagem;  // blinks while Timer1 runs
    QLabel *LabelAcompanha; // progress text of the caller
    QTimer *Timer1;

    // One tick: toggles LabelMensagem and lets pending events run.
    void Timer1Timer();
};

class Tfrm_MsgIntegracao : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_MsgIntegracao(QWidget *parent = nullptr);

    QFrame *Panel1, *Panel2;
    QLabel *Label_Proc, *Label_Acomp;
    QProgressBar *GaugeProc, *GaugeAcomp;
    QLabel *Label1; // blinks while Timer1 runs
    QTimer *Timer1;

    void Timer1Timer();
    // Advances its gauge by one, repaints the window and shows it.
    void AvancaProcesso();
    void AvancaAcompanhamento();
};

// Blink interval of both windows, in milliseconds.
inline constexpr int kIntervaloPisca = 500;
