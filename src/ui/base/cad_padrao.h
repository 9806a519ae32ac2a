// TFrm_CadPadrao: the base of every record-maintenance window. It brings the record actions over Ds_LocalCad
// (the descendant points it at its own dataset), the colouring of the focused input in every window while a
// maintenance window is open, the guard against closing with unsaved data, the delete confirmation, the Enter
// key that moves to the next control or back to an anchored one, and the helpers that reach controls and
// their properties by name.
#pragma once

#include "ui/base/dbcontrols.h"

#include <QDialog>

class QFrame;
class QLabel;
class QMenu;

namespace krd {
class KeyPreview;
}

class TFrm_CadPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_CadPadrao(QWidget *parent = nullptr);
    ~TFrm_CadPadrao() override;

    void FormCreate();
    void FormShow();
    // Refuses (silent abort) while the dataset of Ds_LocalCad is being edited or inserted, after the warning.
    void FormClose();
    void BtSairClick();
    void DataSetDeleteCadExecute();
    void FormKeyPress(QChar &Key);
    void Ancorar1Click();
    void Desancorar1Click();
    void FocarComponente();
    void ColorControl();
    QObject *AchaComponente(const QString &name, const QObject *owner) const;
    void AtribuiProp(QObject *object, const QString &property, const QString &value) const;
    QString LeProp(const QObject *object, const QString &property) const;
    void SetBarra(QWidget *control1, QWidget *control2, QWidget *control3, QWidget *control4, bool enabled);
    // Key handlers for the combos of the descendants (OnKeyDown); the key is a Qt key code.
    void limpa_comboKeyDown(QWidget *Sender, int &Key);
    void limpa_comboKeyDown1(QWidget *Sender, int &Key);
    void limpa_combo(QWidget *Sender);
    void limpa_edit(QWidget *Sender);

    const QString &ComponenteAncorado() const { return m_componenteAncorado; }
    bool AncoramentoAtivo() const { return m_ancoramentoAtivo; }

    QFrame *Panel4;
    QObject *ActionListCad;
    krd::DataSetAction *DataSetInsertCad;
    krd::DataSetAction *DataSetDeleteCad;
    krd::DataSetAction *DataSetPostCad;
    krd::DataSetAction *DataSetCancelCad;
    krd::DataSetAction *DataSetFirstCad;
    krd::DataSetAction *DataSetPriorCad;
    krd::DataSetAction *DataSetNextCad;
    krd::DataSetAction *DataSetLastCad;
    ds::DataSource *Ds_LocalCad;
    QMenu *PopupMenuCad;
    QAction *OpPrimeiroRegistro;
    QAction *OpRegistroAnterior;
    QAction *OpRegistroSeguinte;
    QAction *ltimoRegistro1;
    QAction *Ancorar1;
    QAction *Desancorar1;
    QLabel *Image4;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void mantemNaTela(); // raises the window when its foot falls below the screen

private:
    void criaControles();
    QString m_componenteAncorado;
    bool m_ancoramentoAtivo = false;
    bool m_hooked = false;
    int m_larguraCriacao = -1; // width at FormCreate, until the first show
};

namespace krd {

// The application's hint delays set by the maintenance windows (milliseconds); the hide delay is applied to
// every tool tip shown while a maintenance window is open.
struct HintPauses {
    int pause = 500;
    int hidePause = 20000;
};
HintPauses &applicationHints();

// The colour a focused edit gets ($00CA6500).
constexpr int kCorFoco = 0x00CA6500;

} // namespace krd
