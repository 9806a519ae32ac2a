// TFrm_IntegraCont: the list of the organs (mode 0) or of the budget units of one organ (mode 1) that the
// municipality's accounting system keeps in the database folder ("<stem>.040", "<stem>.060"). The departments
// window opens it modally and reads the chosen code afterwards:
//
//   TFrm_IntegraCont picker(this);
//   picker.Tag = 1;  picker.OrgaoDasUnidades = "01";  picker.Panel_Titulo->setText("Unidade");
//   picker.exec();
//   if (picker.Escolhido) codigo = picker.CodigoEscolhido();
//
// The accounting files are another system's tables: each is registered on the connection by its path under a
// fixed name, so no part of a folder name ever becomes statement text.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "ui/base/frm_pai.h"

class QAction;
class QLabel;
class QMenu;

namespace krd {
class DBGrid;
}

class TFrm_IntegraCont : public TFrm_Pai {
    Q_OBJECT
public:
    // The query runs on `db`, the session's connection.
    explicit TFrm_IntegraCont(sql::Connection &db, QWidget *parent = nullptr);
    ~TFrm_IntegraCont() override;

    int Tag = 0;              // 0 organs, 1 budget units
    QString OrgaoDasUnidades; // the organ whose units are listed (mode 1)
    bool Escolhido = false;   // a row was chosen

    sql::Query Qry_Tabelad;
    ds::DataSource DS_Tabelas{&Qry_Tabelad};
    QLabel *Panel_Titulo;
    krd::DBGrid *DBGrid1;
    QMenu *PopupMenu1;
    QAction *Sair1;

    // Builds and opens the list. A missing accounting file: kind 6 "ARQUIVO <stem>.040 Não Localizado" (or
    // ".060") and false; the window is then not shown and nothing is chosen.
    bool FormShow();
    // A row of the list was chosen (double click, Enter): Escolhido and the window closes. Nothing happens on
    // an empty list.
    void DBGrid1DblClick();
    void Sair1Click();
    // CDORGAO (mode 0) or CDUNIDADE (mode 1) of the chosen row, trimmed; empty when nothing was chosen.
    QString CodigoEscolhido() const;
    // "<stem>.040" / "<stem>.060" of the working session.
    QString NomeArquivo() const;

    int exec() override;

private:
    void montaTela();
    sql::Connection &m_db;
};
