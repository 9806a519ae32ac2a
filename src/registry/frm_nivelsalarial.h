// TFrm_NivelSalarial: the salary class and level picker of the employee record. With Tag 1 it lists the
// classes of the servant's first position (KRDW9936.DBF), with any other tag the levels of his position and
// class (KRDW9937.DBF); BitBtn1 writes the chosen CODCLASSE into CLASSE, or CODNIVEL into NIVEL, of the
// personnel row being edited (DM_Cad->ApolloTabPessoalDOS) and closes. Closing otherwise writes nothing.
//
//   TFrm_NivelSalarial picker(cadPessoal);
//   picker.Tag = 1;
//   picker.exec();
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "ui/base/frm_grid.h"

namespace krd {
class DBGrid;
}

class TFrm_NivelSalarial : public TFrm_Grid {
    Q_OBJECT
public:
    explicit TFrm_NivelSalarial(QWidget *owner = nullptr);

    int Tag = 0;
    sql::Query Qry_Classe, Qry_Nivel;
    ds::DataSource DS_Classe, DS_Nivel;
    krd::DBGrid *DBGrid_Classe;

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
};
