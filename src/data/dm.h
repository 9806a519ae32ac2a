// TDM: the main data module. It holds the connection to the open database folder and the datasets every
// window, report and generator shares; the program owns one instance for the whole run and reaches it through
// the global DM (set by the first TDM constructed, cleared by its destructor).
//
//   TDM dm;                                   // in main(): DM == &dm
//   DM->conectaBanco(Frm_Principal->PastaDados());
//   DM->Qry_Cargo.open();                     // "KRDDXX05.MMM" becomes KRDD0105.MAR for entity 01, March
//   DM->Qry_Pessoal.setSql(...); DM->Qry_Pessoal.open();
//
// Queries are designed with the table-name templates ("KRDDXX05.MMM", "KRDD9907.MMM", "KRDDXX14.DYY"); just
// before a query opens, the templates left in its SQL are expanded for the session's entity, month and year
// (Frm_Principal), and the expanded text stays. Users re-point the queries by rewriting their SQL, as they
// always did. conectaBanco() closes every dataset and puts the designed SQL back. The expansion is each
// query's beforeOpen handler: users leave that handler to the module.
//
// Tables reached by file (ds::Table) follow the folder given to conectaBanco(). The occupation and
// municipality tables (CBOTOTAL.DBF, MUNICBR.DBF) live in the installation's program folder, because the
// login deletes stray copies from database folders; see setPastaInstalacao().
//
// A missing table shows when a dataset opens: the sql::Error or xbase::Error reaches the caller.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/dstable.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QList>
#include <QString>
#include <utility>

class TDM {
public:
    // Connects DB_KRD to `pasta`, or, when it is empty, to the session's database folder when there is one.
    // Nothing is connected when neither exists (before the login).
    explicit TDM(const QString &pasta = QString());
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // ---- Connections ----

    // The local-SQL connection of the database folder; every query of the data modules runs on it.
    sql::Connection DB_KRD;
    // (Re)points everything at a database folder (the login's PATH): closes every dataset of the module,
    // opens DB_KRD on the folder, points the tables at it, restores the designed SQL of the queries and
    // registers the installation tables. Throws sql::Error when the folder does not exist; the module is
    // then left disconnected.
    void conectaBanco(const QString &pasta);
    // Closes every dataset and DB_KRD.
    void desconectaBanco();
    bool conectado() const { return DB_KRD.isOpen(); }
    // The working month changed: closes every dataset and puts the designed SQL back.
    void segueMes();
    QString pastaBanco() const { return DB_KRD.folder(); }

    // The folder holding CBOTOTAL.DBF and MUNICBR.DBF (the installation's EXE folder). When never set, the
    // session's PastaRaiz + "/EXE" is used; without either, the tables are looked for in the database folder.
    // Set it before conectaBanco(), or call conectaBanco() again: a file missing from a new folder does not
    // undo the registration of an earlier one on the open connection.
    void setPastaInstalacao(const QString &pasta);
    QString pastaInstalacao() const;

    // Closing connection: a table of a database folder opened exclusively to empty or pack it. Its folder
    // follows conectaBanco(); the year-end closing points it elsewhere with setDatabaseName().
    ds::Table Tab_Fechamento;
    // Opens `tabela` (a plain file name) on Tab_Fechamento exclusively, after releasing DB_KRD's hold on
    // every table file (an exclusive open is refused while any handle, ours included, is open). The caller
    // closes the module's other datasets on that file first. Throws xbase::Error when the table is missing
    // or in use.
    void abreExclusiva(const QString &tabela);

    // Record-level tables (personnel and payroll of a month), pointed at the database folder; their users set
    // the table name.
    ds::Table ApolloTab_Pessoal;
    ds::Table ApolloTab_Folha;
    // Whether table `tabela` (a plain file name of the database folder; no extension means ".DBF") has the
    // column `campo`, without regard to letter case. Throws xbase::Error when the table is missing.
    bool TabelaTemCampo(const QString &tabela, const QString &campo) const;

    // ---- Shared datasets ----

    ds::Table Tab_Prefeituras; // entity register KRDD9903.DBF
    ds::DataSource Ds_Prefeituras;
    sql::Query Qry_Proventos; // event catalogue; its coded columns show captions (see below)
    sql::Query Qry_Cargo;     // positions of the month
    ds::DataSource DS_Cargo;
    sql::Query Qry_Cargos2; // second positions of the month
    ds::DataSource ds_Cargos2;
    sql::Query Qry_Lotacao; // departments of the month
    ds::DataSource DS_Lotacao;
    sql::Query Qry_ConSecretario; // the secretarias (codes ending "000") of the month
    sql::Query Qry_Escolas;
    ds::DataSource DS_Escolas;
    sql::Query Qry_Usuarios;
    ds::DataSource DS_Usuarios;
    sql::Query Qry_INSS; // brackets of the month, physical order
    sql::Query Qry_IR;
    sql::Query Qry_ValMensal;
    sql::Query Qry_Jan, Qry_Fev, Qry_Mar, Qry_Abr, Qry_Mai, Qry_Jun; // payroll 02 of each month
    sql::Query Qry_Jul, Qry_Ago, Qry_Set, Qry_Out, Qry_Nov, Qry_Dez;
    sql::Query Qry_13; // 13th salary of the year
    // Personnel joined with the payroll of the month, with the lookups LOOKCBO, LOOK_OBS_CARGO and LOOKDIARIA
    // (CBO, OBS and DIARIA of Qry_Cargo by FUNCAO).
    sql::Query Qry_Pessoal;
    ds::DataSource Ds_Pessoal;
    sql::Query Qry_ConsDependente; // personnel, payroll and dependants; LOOKFUNCAO, SECRETARIA
    sql::Query Qry_Comp_Dep;       // servants' complement KRDW9915
    sql::Query Qry_Demissao;       // older terminations with personnel; LOOK_FUNCAO
    sql::Query Qry_Resc_Nova;      // terminations 28
    sql::Query Qry_Diarias;        // daily allowances KRDW9927
    sql::Query Qry_Bancos;
    ds::DataSource DS_Bancos;
    sql::Query Qry_CBO;                 // occupations CBOTOTAL.DBF of the installation
    ds::Table Tab_MunicBR;              // municipalities MUNICBR.DBF of the installation
    ds::Table Tab_RaisTp1, Tab_RaisTp2; // RAIS work tables RAISTP1.DBF, RAISTP2.DBF of the database folder

    // Work queries, set by their users.
    sql::Query Qry_NovosEventos, Qry_Calc_Adiantamento, Qry_Cad_Pessoal, Qry_Aux, Qry_aux3;

    // Month code -> that month's payroll query (Qry_Jan .. Qry_Dez); nullptr for an unknown code.
    sql::Query *QryMes(const QString &codigo);

    // ---- Services ----

    // Whether the occupation table has a row whose CBO equals the code (blanks around ignored); false for an
    // empty code. Throws sql::Error when the table is missing.
    bool testarCBO(const QString &cbo);

    // Creates the RAIS work tables in the database folder when they are missing (closed tables only). Throws
    // xbase::Error when no folder is connected or a table cannot be written.
    void criaTabelasRais();

    // The templates of a table name or SQL text expanded for the session (Frm_Principal): "KRDDXX" -> entity,
    // ".MMM" -> working month, ".DYY" -> "D" + the year's last two digits. Without a session the text comes
    // back unchanged.
    static QString expandeModelos(const QString &texto);

    // The caption of an event catalogue's coded column value ("NATUREZA", "P" -> "Provento"); "Vazio" for any
    // other value, empty included. Empty for a column without captions (INCIDEADI ...).
    static QString TextoCodigoEvento(const QString &coluna, const QString &valor);

private:
    void desenhaConsulta(sql::Query &q, const QString &nome, const QString &sqlDesenho);
    void restauraDesenho();
    void fechaTudo();
    void registraTabelasInstalacao();
    QList<ds::DataSet *> todos();

    QList<std::pair<sql::Query *, QString>> m_desenho; // each query with its designed SQL
    QString m_pastaInstalacao;
};

// The data module of the run (nullptr before it exists).
extern TDM *DM;

namespace krd {
// Installs, once, the display and edit texts of numeric fields that have no text handler: the field's
// display format through the program's number masks, otherwise the general form with "," for decimals
// ("1234,5"); a null number shows nothing. Other types keep their own texts. Called by TDM's constructor.
void instalaTextosNumericos();
} // namespace krd
