// The remuneration items of one employee (a sub-record window) and the build of the items of the year
// from the payroll, which the items window starts with its "Checar" button.
//
//   TFrm_CadItemRemuneratorio itens(Frm_Principal);
//   itens.exec();
#pragma once

#include "registry/frm_cadsubregistros.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListView;
class QStringListModel;
class QProgressBar;
class QPushButton;

namespace krd {
class DBText;
}

class TFrm_CadItemRemuneratorio : public TFrm_CadSubRegistro {
    Q_OBJECT
public:
    explicit TFrm_CadItemRemuneratorio(QWidget *parent = nullptr);

    krd::DBEdit *DBEditCODITEM;
    krd::DBText *LOOK_EVENTO;
    krd::DBComboBox *Combo_CONCESSAO, *Combo_SUSPENSAO; // TIPEXPCON, TIPEXPSUSP
    krd::DBEdit *EditNUMEXPCON, *EditDATEXPCON, *EditPUBEXPCON, *EditNUMEXPSUSP, *EditDATEXPSUSP, *EditPUBEXPSUSP;
    krd::DBMemo *MemoOBS;
    QPushButton *Bt_Checar, *Button1;

    void DataSetPostCadExecute();
    void Bt_ChecarClick();
    void Button1Click();

    // Test seam: runs instead of showing the build window modally (it receives the window, not yet shown).
    std::function<void(class TFrm_ChecarItemRemuneratorio &)> aoChecar;

protected:
    bool confirmaRetornoComEdicao() override;
    QWidget *primeiroCampo() override;
};

class TFrm_ChecarItemRemuneratorio : public QDialog {
    Q_OBJECT
public:
    // The employees are those of the owner's list when the owner is the items window, else the month's.
    explicit TFrm_ChecarItemRemuneratorio(QWidget *owner);
    ~TFrm_ChecarItemRemuneratorio() override;

    QPushButton *bt_todos, *bit_aborta, *bbFechar;
    QWidget *pn_rodaper;
    QLabel *Lbtempo, *lb_adicionados;
    QProgressBar *progresso;
    QListView *DBUG; // the run's log, a line a row (a text document of a row per servant is slow to fill)
    QStringListModel *linhasDBUG;
    QStringList Combo_ChecarItem_Matricula;
    int Adicionados = 0;
    int Alterados = 0;
    bool Abortado = false;

    void bt_todosClick();
    void bit_abortaClick();

protected:
    void closeEvent(QCloseEvent *event) override;
};
