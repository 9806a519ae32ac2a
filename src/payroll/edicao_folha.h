// The generated payrolls of the working month: the list of the headers the closing wrote (KRDW9919.DBF), and
// the removal of one payroll or of the month's whole closing. No widgets: the browser window shows Qry_Folha
// in its grid and calls the operations with the row the operator selected (Qry_Folha's current row).
//
//   krd::EdicaoFolha e(*Frm_Principal, DM->DB_KRD);
//   e.FormShow();            // the working month's headers in Qry_Folha
//   e.SBFOLHAClick();        // removes the payroll of Qry_Folha's current row (working years up to 2006)
//   e.SpeedButton3Click();   // removes the month's closing
//   e.FormClose();           // packs KRDW9919.DBF and KRDW9934.DBF
//
// A removal is all or nothing: it holds the database folder alone (krd::OperacaoExclusiva) and changes copies
// of the tables (krd::ClosingCopies) that replace the folder's files only at its end; a refusal or a
// failure leaves every file as it was. Messages go through the session's Mensagem.
#pragma once

#include "platform/sql/query.h"

#include <QString>

#include <functional>

class TPrincipal;

namespace sql {
class Connection;
}

namespace krd {

class ClosingCopies;

class EdicaoFolha {
public:
    EdicaoFolha(TPrincipal &principal, sql::Connection &db);
    ~EdicaoFolha();
    EdicaoFolha(const EdicaoFolha &) = delete;
    EdicaoFolha &operator=(const EdicaoFolha &) = delete;

    // The payroll headers of the competence ANO_CORRENTE / MES_CORRENTE, in SEQUENCIAL order, with the
    // calculated ORGAO, UNIDADE, CALC_LOATACOES and CALC_ORCAMENTARIO; TIPOFOLHA shows its two-letter form.
    sql::Query Qry_Folha;

    // The working month's number "01".."12", set by FormShow.
    QString monthNumber;

    // monthNumber from the working month; Qry_Folha reopened on the working year and that month.
    void FormShow();
    // Qry_Folha closed and opened again with its parameters.
    void reopen();

    // Removes the payroll of Qry_Folha's current row (header and servants); refused after 2006. True when
    // removed; Qry_Folha is then reopened.
    bool SBFOLHAClick();
    // Removes the working month's closing: its headers and servants, every row of the accounting tables,
    // and the closing, SIM and check dates of the month control row; refused while the SIM agents table holds
    // the following month. True when removed; Qry_Folha is then reopened.
    bool SpeedButton3Click();
    // Packs KRDW9919.DBF and then KRDW9934.DBF (those with deleted rows), each opened alone; a table that
    // cannot be opened exclusively is asked about ("Necessário Abertura Exclusiva!") until it packs or the
    // operator answers Retorna.
    void FormClose();

    // "COMPETÊNCIA  " + MESCOMP + " / " + ANOCOMP of Qry_Folha's current row: the title of both reports.
    QString competenceTitle() const;
    // DESCRICAO of the entity register (KRDD9903.DBF), the entity of the session; "" when absent.
    QString entityName() const;
    // Whether the SIM agents table of the month's integration holds rows of the following month.
    bool followingMonthSimExists() const;

    // The calculated fields of the current row, and the type's display text.
    static void Qry_FolhaCalcFields(ds::DataSet &d);
    static QString Qry_FolhaTIPOFOLHAGetText(const ds::Field &f);

    // Test hook: runs inside a removal after the copies were changed, before they replace the files.
    std::function<void()> beforeCommit;

private:
    bool remove(const std::function<void(ClosingCopies &)> &corpo, bool mes);
    QString userName() const;

    TPrincipal &m_principal;
    sql::Connection &m_db;
};

} // namespace krd
