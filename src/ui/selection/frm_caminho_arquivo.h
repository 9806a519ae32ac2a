// The folder that receives copies of the finished SIM files, chosen or typed by the operator.
#pragma once

#include "ui/base/frm_pai.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace krd {
// The copy folder of the SIM files for the program's run (empty: no copy); the selection window hands it to
// the generations in its state.
QString &PastaDestinoSIM();
} // namespace krd

class TFrm_CaminhoArquivo : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_CaminhoArquivo(QWidget *parent = nullptr);

    void SpeedButton1Click();

    QLabel *Label86;
    QGroupBox *GroupBox1;
    QPushButton *SpeedButton1;
    QPlainTextEdit *MemoCaminhoSIM;
    QWidget *Panel1;
    QPushButton *BtOk1, *BtCancelar;

protected:
    void done(int result) override;
};
