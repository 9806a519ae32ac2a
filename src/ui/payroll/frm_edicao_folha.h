// TFrm_EdicaoFolha: the browser of the payrolls the closing generated for the working month. It lists their
// headers, prints their totals (TRelGeraFolha) and the grid as a list, and removes one payroll (working years
// up to 2006) or the month's whole closing (payroll/edicao_folha.h holds the logic). Closing it packs the
// headers' and servants' tables.
//
//   krd::showGeneratedPayrolls(parent);   // modal, on DM->DB_KRD; Frm_EdicaoFolha points at it while it is
//   open
#pragma once

#include "payroll/edicao_folha.h"
#include "ui/base/frm_pai.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TPrincipal;

namespace ds {
class DataSource;
}
namespace krd {
class DBGrid;
}
namespace sql {
class Connection;
}

class TFrm_EdicaoFolha : public TFrm_Pai {
    Q_OBJECT
public:
    // The session is Frm_Principal unless another is given.
    TFrm_EdicaoFolha(QWidget *parent, sql::Connection &db, TPrincipal *principal = nullptr);
    ~TFrm_EdicaoFolha() override;

    krd::EdicaoFolha edicao;
    sql::Query &Qry_Folha;
    ds::DataSource *DS_Folha;
    krd::DBGrid *DBGrid1;
    QLabel *LabelTitulo;
    QLabel *LabelContrato;
    QPushButton *SBFOLHA;           // removes the selected payroll
    QPushButton *SpeedButton3;      // removes the month's closing
    QPushButton *SpeedButton1;      // totals report
    QPushButton *SpeedButton2;      // list report of the grid
    QPushButton *SpeedButtonFechar; // closes the window
    QMenu *PopupMenu1;
    QAction *Sair1;

    void FormShow();
    void SBFOLHAClick();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButtonFecharClick();
    // Packs the tables; runs once each time the window closes, whichever way.
    void FormClose();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fitColumns();
    void showCompetence();

    TPrincipal &m_principal;
    bool m_shown = false;
    bool m_closed = false;
};

// The browser while it is open; nullptr otherwise.
extern TFrm_EdicaoFolha *Frm_EdicaoFolha;

namespace krd {
// Opens the browser modally: on `db` when given, otherwise on DM->DB_KRD (or a connection of its own to the
// session's folder when the data module is not connected).
void showGeneratedPayrolls(QWidget *parent, sql::Connection *db = nullptr, TPrincipal *principal = nullptr);
} // namespace krd
