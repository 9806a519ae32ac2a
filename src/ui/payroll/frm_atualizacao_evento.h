// TFrm_AtualizacaoEvento: the mass update of one event of the working month (payroll/atualizacao_evento.h).
// The operator chooses the event through the event picker, the kind (percentage or amount) and the number;
// Bt_Atualizar checks them, asks for confirmation (there is no undo) and runs the pass with its gauge.
//
//   TFrm_AtualizacaoEvento w(mainWindow);
//   w.exec();
#pragma once

#include "ui/base/cad_padrao.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFrm_AtualizacaoEvento : public TFrm_CadPadrao {
    Q_OBJECT
public:
    explicit TFrm_AtualizacaoEvento(QWidget *parent = nullptr);
    ~TFrm_AtualizacaoEvento() override;

    QFrame *Panel7;
    QGroupBox *RG_Tipo; // item 0 percentage, item 1 amount
    QButtonGroup *RG_TipoItens;
    QGroupBox *GroupBox1;
    QGroupBox *GroupBox59;
    QLabel *Label213;
    QLabel *Label215;
    QLineEdit *EditCodEvento;
    QLineEdit *EditDescEvento;
    QToolButton *SB_LocalizarEvento;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit1;
    QPushButton *Bt_Atualizar;
    QProgressBar *Gauge1;
    QPushButton *BitBtn1;
    QAction *Sair1;

    int itemIndex() const;
    void setItemIndex(int item);

    void FormShow();
    void RG_TipoClick();
    void SB_LocalizarEventoClick();
    void BitBtn1Click();
    void Bt_AtualizarClick();

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criaControles();
    void ajustaAoPainel();
    bool m_atualizando = false;
};

extern TFrm_AtualizacaoEvento *Frm_AtualizacaoEvento;
