// TFrm_AguardeRecalculo: the wait window of the processing of a whole month, servant by servant: a blinking
// message, the gauge, the step and the servant in progress, and the time elapsed since the window was made.
//
// A driver sets Gauge1's maximum to the rows to process and its value to 0, writes the step into
// LabelAcompanha, and for every servant writes him into Label_Funcionario, adds 1 to the gauge and lets
// pending events run. A driver that can stop shows Bt_Interromper (setInterrompivel) and polls Interrompido.
// The window is closed (deleted) by its driver; the operator cannot close it.
//
// The clock reads "HH:MM:SS:ZZZ" and stops once the gauge is full. Tests hand in their own time source.
#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TFrm_AguardeRecalculo : public QDialog {
    Q_OBJECT
public:
    // Milliseconds of a steady clock; the default is the system's.
    using Relogio = std::function<qint64()>;

    explicit TFrm_AguardeRecalculo(QWidget *parent = nullptr, Relogio relogio = {});
    ~TFrm_AguardeRecalculo() override;

    QFrame *PanelAguarde;
    QLabel *LabelMensagem;
    QLabel *LabelAcompanha;
    QLabel *Label_Funcionario;
    QProgressBar *Gauge1;
    QTimer *Timer1;
    QLabel *Label1;
    QTimer *Timer2;
    QPushButton *Bt_Interromper;

    void FormCreate();
    void Timer1Timer();
    void Timer2Timer();

    // Shows the stop button; a click sets Interrompido for the driver.
    void setInterrompivel(bool sim);
    bool Interrompido = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void monta();
    void deixaProcessar();

    Relogio m_relogio;
    qint64 m_inicio = 0;
    bool m_processando = false;
};

// The window of the run in progress (nullptr when none).
extern TFrm_AguardeRecalculo *Frm_AguardeRecalculo;

namespace krd {

// What a pass reports before each servant: the servants done, the total and "MATRICULA - NOME".
using ProgressoDoPasso = std::function<void(int feitos, int total, const QString &servidor)>;

// Runs a pass over the working month on the window thread under the wait window: the gauge and the servant
// follow `progresso`, the stop button (or closing the main window) makes `interromper` true. Refused with
// kind 4 `semMes` without a session on a working month; one pass at a time. False when the pass did not
// start or threw (the operator was told); the caller shows its own summary otherwise.
//
//   ExecutaPassoDoMes(parent, relogio, "Nenhum mês ...", "Recálculo ...", [&](auto &progresso, auto &para) {
//       run.progresso = progresso; run.interromper = para; r = run.executa(); });
bool ExecutaPassoDoMes(QWidget *parent, const TFrm_AguardeRecalculo::Relogio &relogio, const QString &semMes,
                       const QString &titulo,
                       const std::function<void(const ProgressoDoPasso &progresso,
                                                const std::function<bool()> &interromper)> &passo);

} // namespace krd
