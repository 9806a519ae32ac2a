// TDM_FILTRO: report filters, the data sets of the Office documents and of the bank, eContas, SEFIP, MANAD
// and user-defined reports, with the validation of the user-defined listing's columns.
//
// One instance lives for the whole run (global DM_FILTRO, set by the first instance constructed, cleared by
// its destructor). The queries run on the database folder's connection given to the constructor; their SQL
// is written by the code that uses them. The client datasets start closed (createDataSet() opens them
// empty).
//
// Two things of other modules are wired by the program: the departments of the main data module (its
// Qry_Lotacao, read by the department columns) and the report selection window (TSelecaoRelatoriosBase,
// which keeps the listing's line width and the follow-up controls). Left null, the department description
// is empty and the window is not told.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/query.h"
#include "selection/interface_filtro.h"

#include <QString>

class TDM_FILTRO {
    sql::Connection *const m_db; // first: the queries below are built on it

public:
    explicit TDM_FILTRO(sql::Connection &db);
    ~TDM_FILTRO();
    TDM_FILTRO(const TDM_FILTRO &) = delete;
    TDM_FILTRO &operator=(const TDM_FILTRO &) = delete;

    ds::DataSet *Lotacoes = nullptr;           // the main data module's Qry_Lotacao
    TSelecaoRelatoriosBase *Selecao = nullptr; // the report selection window while it exists

    // Selection filters.
    sql::Query Qry_Func{m_db, QStringLiteral("Qry_Func")};
    sql::Query Qry_Cargos{m_db, QStringLiteral("Qry_Cargos")};
    sql::Query Qry_Secretaria{m_db, QStringLiteral("Qry_Secretaria")};
    // Work queries of the selection window, text-mode printing and statutory files.
    sql::Query Qry_PesoalArq{m_db, QStringLiteral("Qry_PesoalArq")};
    sql::Query Qry_Aux_Pessoal{m_db, QStringLiteral("Qry_Aux_Pessoal")};
    sql::Query Qry_auxOBS{m_db, QStringLiteral("Qry_auxOBS")};
    sql::Query Qry_Aux_procArq{m_db, QStringLiteral("Qry_Aux_procArq")};
    sql::Query Qry_AuxAnualEventos{m_db, QStringLiteral("Qry_AuxAnualEventos")};
    sql::Query Qry_Auxiliar{m_db, QStringLiteral("Qry_Auxiliar")};
    sql::Query QueryGeraArqWord{m_db, QStringLiteral("QueryGeraArqWord")};
    // Reports and files.
    sql::Query Qry_Pessoal{m_db, QStringLiteral("Qry_Pessoal")}; // bank files
    sql::Query Qry_Pagto{m_db, QStringLiteral("Qry_Pagto")};     // vacation payment documents
    sql::Query Qry_GeraArqWord{m_db,
                               QStringLiteral("Qry_GeraArqWord")}; // Office documents; department columns
    sql::Query Qry_Pessoal_PagtoOnline{
        m_db,
        QStringLiteral(
            "Qry_Pessoal_PagtoOnline")}; // on-line payment and account-opening files; department columns
    sql::Query Qry_Resc{m_db, QStringLiteral("Qry_Resc")}; // terminations
    sql::Query Qry_Auxpagto13{
        m_db, QStringLiteral("Qry_Auxpagto13")}; // 13th-salary payment lists; department columns
    sql::Query Qry_Resc_dirf{m_db, QStringLiteral("Qry_Resc_dirf")}; // DIRF

    // Columns of the user-defined listing.
    ds::MemDataSet CDS_Campos_Personalizados{QStringLiteral("CDS_Campos_Personalizados")};
    ds::DataSource DS_Campos_Personalizados{&CDS_Campos_Personalizados};
    // Columns of the vacation calculation.
    ds::MemDataSet CDS_Campos_CalFerias{QStringLiteral("CDS_Campos_CalFerias")};
    ds::DataSource DS_CamposCalcFerias{&CDS_Campos_CalFerias};
    ds::MemDataSet CDS_AnualEventos{QStringLiteral("CDS_AnualEventos")};
    ds::DataSource DSAnualEventos{&CDS_AnualEventos};
    // eContas records: their columns are defined by the eContas generator.
    ds::MemDataSet CDS_EContasCargos{QStringLiteral("CDS_EContasCargos")};
    ds::MemDataSet CDS_EContasFunc{QStringLiteral("CDS_EContasFunc")};
    ds::MemDataSet CDS_EContasPagto{QStringLiteral("CDS_EContasPagto")};
    ds::MemDataSet CDS_EContasLotacaoSetor{QStringLiteral("CDS_EContasLotacaoSetor")};
    ds::MemDataSet CDS_EContasLotacao{QStringLiteral("CDS_EContasLotacao")};
    ds::MemDataSet CDS_Pessoal{QStringLiteral("CDS_Pessoal")}; // SEFIP
    ds::MemDataSet CDS_MANAD{QStringLiteral("CDS_MANAD")};
    ds::MemDataSet CDS_MANAD_Aux{QStringLiteral("CDS_MANAD_Aux")};
    ds::MemDataSet CDS_CRITICA_MANAD{QStringLiteral("CDS_CRITICA_MANAD")};
    ds::MemDataSet CDS_VER_IR{QStringLiteral("CDS_VER_IR")}; // SIM item classification
    ds::MemDataSet CDS_TRIB_MARAN_DEMO11_12{QStringLiteral("CDS_TRIB_MARAN_DEMO11_12")};
    ds::DataSource DS_TRIB_MARAN_DEMO11_12{&CDS_TRIB_MARAN_DEMO11_12};
    ds::MemDataSet CDS_TRIB_MARAN_DEMO16{QStringLiteral("CDS_TRIB_MARAN_DEMO16")};
    ds::DataSource DS_TRIB_MARAN_DEMO16{&CDS_TRIB_MARAN_DEMO16};
    ds::MemDataSet CDS_CARGO{QStringLiteral("CDS_CARGO")}; // chosen positions
    ds::MemDataSet CDS_SERV{QStringLiteral("CDS_SERV")};   // chosen employees

    // ---- handlers (attached to the datasets by the constructor) ----
    void CDS_Campos_PersonalizadosNewRecord(ds::DataSet &dataSet);
    // Shows the first failing check with Mensagem kind 4 and refuses the post (krd::SilentAbort).
    void CDS_Campos_PersonalizadosBeforePost(ds::DataSet &dataSet);
    void CDS_Campos_PersonalizadosBeforeEdit(ds::DataSet &dataSet);
    void CDS_Campos_PersonalizadosAfterPost(ds::DataSet &dataSet);
    void CDS_Campos_PersonalizadosBeforeDelete(ds::DataSet &dataSet);
    void CDS_Campos_PersonalizadosAfterCancel(ds::DataSet &dataSet);
    void Qry_Auxpagto13CalcFields(ds::DataSet &dataSet);
    void Qry_GeraArqWordCalcFields(ds::DataSet &dataSet);
    void Qry_Pessoal_PagtoOnlineCalcFields(ds::DataSet &dataSet);

private:
    void colunasLotacao(ds::DataSet &dataSet);
    void mostraTotalLinha();
};

extern TDM_FILTRO *DM_FILTRO;
