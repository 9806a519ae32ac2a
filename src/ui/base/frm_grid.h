// TFrm_Grid: the base of the small code pickers: a data grid over the descendant's query with a typed search.
// The search, the query behind Ds_pesquisa and what BitBtn1 hands back belong to each descendant.
#pragma once

#include "ui/base/frm_pai.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ds {
class DataSource;
}
namespace krd {
class DBGrid;
}

class TFrm_Grid : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_Grid(QWidget *parent = nullptr);

    void FormShow();
    void CBFormaChange();
    void FormKeyPress(QChar &Key);
    void DBGrid1KeyPress(QChar &Key);
    void BitBtn2Click();
    void Sar1Click();

    // The centred position computed by FormShow, as the formatted numbers it keeps.
    const QString &esquerdaCentro() const { return m_esquerda; }
    const QString &topoCentro() const { return m_topo; }

    QLabel *LabelContrato;
    QFrame *Panel1;
    krd::DBGrid *DBGrid1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn1;
    QLineEdit *Edit1;
    QPushButton *BitBtnPesq;
    ds::DataSource *Ds_pesquisa;
    QLabel *Label1;
    QComboBox *CBForma;
    QLabel *Label2;
    QLineEdit *EditAspas;
    QMenu *PopupMenu1;
    QAction *Sar1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criaControles();
    QString m_esquerda;
    QString m_topo;
};
