// TFrm_LocalizarCadastro: the base of the record search dialogs: a result grid over Ds_Pesquisa and two
// search pages (by the start of a text, by a text contained). Descendants search in Btn_PesquisarClick; the
// caller reads the current record of the result after the dialog closes (exec() gives Accepted after a
// selection).
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace ds {
class DataSet;
class DataSource;
} // namespace ds
namespace krd {
class DBGrid;
class RadioGroup;
} // namespace krd

class TFrm_LocalizarCadastro : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_LocalizarCadastro(QWidget *parent = nullptr);

    void FormShow();
    void PageControl_PesqChange();
    void RG_FormaPesqClick();
    virtual void Btn_PesquisarClick();
    void Btn_SelecionarClick();
    void DBGrid1DblClick();
    void BitBtn1Click();
    void Sair1Click();

    QFrame *Panel1;
    QLabel *lbNUM_REG;
    QFrame *Panel3;
    QLabel *Label9;
    krd::DBGrid *DBGrid1;
    QPushButton *Btn_Selecionar;
    QPushButton *BitBtn1;
    ds::DataSource *Ds_Pesquisa;
    QLabel *Image4;
    QTabWidget *PageControl_Pesq;
    QWidget *TabSheet_Aprox;
    QWidget *TabSheet_Cont;
    QLabel *Label1;
    QLineEdit *edNOME;
    QLabel *LabelTituloPesq;
    QLineEdit *EditPesquisa;
    QPushButton *Btn_Pesquisar;
    krd::RadioGroup *RG_FormaPesq;
    QMenu *PopupMenu1;
    QAction *Sair1;

protected:
    void showEvent(QShowEvent *event) override;
    // Called on a choice from a non-empty result, before the dialog closes: a descendant hands the current
    // row's key to its opener here.
    virtual void entregaSelecao() {}

private:
    void criaControles();
    void seleciona();
};
