// TDMProc: the queries and tables of the court-of-accounts export and of the accounting integration, the
// month control table and a pack routine.
//
// One instance lives for the whole run (global DMProc, set by the first instance constructed, cleared by its
// destructor). The queries run on the database folder's connection given to the constructor; their SQL is
// written by the code that uses them. The tables are pointed at their files by their users (setPastaDados
// and ApontaTabelasSIM do the usual pointing).
#pragma once

#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/query.h"

#include <QString>

class TDMProc {
    sql::Connection *const m_db; // first: the queries below are built on it

public:
    explicit TDMProc(sql::Connection &db);
    ~TDMProc();
    TDMProc(const TDMProc &) = delete;
    TDMProc &operator=(const TDMProc &) = delete;

    // Points TabControle, ApolloTable_Controle and ApolloTableApaga at the database folder (tables closed).
    void setPastaDados(const QString &pasta);
    // Points the nine SIM tables at `prefixo` + "AP.DBF", "DS.DBF", ... in `pasta`. The prefix is a plain
    // file-name stem: one with a path separator or ".." throws ds::Error and nothing is re-pointed.
    void ApontaTabelasSIM(const QString &pasta, const QString &prefixo);

    sql::Query Qry_Rescisao{m_db, QStringLiteral("Qry_Rescisao")};
    sql::Query Qry_RescisaoGeral{m_db, QStringLiteral("Qry_RescisaoGeral")};
    sql::Query Qry_Reingresso{m_db, QStringLiteral("Qry_Reingresso")};
    sql::Query Qry_ConcItemRemun{m_db, QStringLiteral("Qry_ConcItemRemun")};
    sql::Query Qry_SuspItemRemun{m_db, QStringLiteral("Qry_SuspItemRemun")};
    sql::Query Qry_ComplPessoal{m_db, QStringLiteral("Qry_ComplPessoal")};
    sql::Query Qry_Analiza_Banco{m_db, QStringLiteral("Qry_Analiza_Banco")};
    sql::Query Qry_ConcultaPessoal{m_db, QStringLiteral("Qry_ConcultaPessoal")};
    sql::Query Qry_Lotacao{m_db, QStringLiteral("Qry_Lotacao")};
    sql::Query Qry_Decimo{m_db, QStringLiteral("Qry_Decimo")};
    sql::Query Qry_Decimo_Final{m_db, QStringLiteral("Qry_Decimo_Final")};
    sql::Query Qry_Auxiliar{m_db, QStringLiteral("Qry_Auxiliar")};
    sql::Query Qry_Eventos{m_db, QStringLiteral("Qry_Eventos")};
    sql::Query Qry_Vinculos{m_db, QStringLiteral("Qry_Vinculos")};
    sql::Query Qry_Cargo{m_db, QStringLiteral("Qry_Cargo")};
    sql::Query Qry_auxpessoal{m_db, QStringLiteral("Qry_auxpessoal")};
    sql::Query Qry_ExEventos{m_db, QStringLiteral("Qry_ExEventos")};
    sql::Query Qry_ArmazenaIR{m_db, QStringLiteral("Qry_ArmazenaIR")};
    sql::Query Qry_Aux_Rescisao{m_db, QStringLiteral("Qry_Aux_Rescisao")};
    sql::Query Qry_Setores{m_db, QStringLiteral("Qry_Setores")};
    sql::Query Qry_Aux1{m_db, QStringLiteral("Qry_Aux1")};
    sql::Query Qry_Aux2{m_db, QStringLiteral("Qry_Aux2")};
    sql::Query Qry_Aux3{m_db, QStringLiteral("Qry_Aux3")};
    sql::Query Qry_Livre{m_db, QStringLiteral("Qry_Livre")};
    sql::Query Qry_folha{m_db, QStringLiteral("Qry_folha")};
    sql::Query Qry_Folha_itens{m_db, QStringLiteral("Qry_Folha_itens")};
    sql::Query Qry_PGI{m_db, QStringLiteral("Qry_PGI")};
    // One per file of the accounting system.
    sql::Query Qry_040{m_db, QStringLiteral("Qry_040")};
    sql::Query Qry_060{m_db, QStringLiteral("Qry_060")};
    sql::Query Qry_080{m_db, QStringLiteral("Qry_080")};
    sql::Query Qry_100{m_db, QStringLiteral("Qry_100")};
    sql::Query Qry_120{m_db, QStringLiteral("Qry_120")};
    sql::Query Qry_140{m_db, QStringLiteral("Qry_140")};
    sql::Query Qry_150{m_db, QStringLiteral("Qry_150")};
    sql::Query Qry_160{m_db, QStringLiteral("Qry_160")};
    sql::Query Qry_220{m_db, QStringLiteral("Qry_220")};
    sql::Query Qry_240{m_db, QStringLiteral("Qry_240")};
    sql::Query Qry_260{m_db, QStringLiteral("Qry_260")};
    sql::Query QRY_480{m_db, QStringLiteral("QRY_480")};
    sql::Query Qry_520{m_db, QStringLiteral("Qry_520")};
    sql::Query Qry_540{m_db, QStringLiteral("Qry_540")};
    sql::Query ApolloQry_Auxiliar{m_db, QStringLiteral("ApolloQry_Auxiliar")};

    // The court's SIM tables.
    ds::Table Tabela_Principal{QStringLiteral("Tabela_Principal")};                     // AP
    ds::Table Tabela_Descligamento{QStringLiteral("Tabela_Descligamento")};             // DS
    ds::Table Tabela_REINTEGRACAO{QStringLiteral("Tabela_REINTEGRACAO")};               // RA
    ds::Table Tabela_ITENSREMUNERATORIOS{QStringLiteral("Tabela_ITENSREMUNERATORIOS")}; // IR
    ds::Table Tabela_CONCESSAOITENSREMUMAGPUBLICOS{
        QStringLiteral("Tabela_CONCESSAOITENSREMUMAGPUBLICOS")}; // CR
    ds::Table Tabela_SUSPENCAOITENSREMUMAGPUBLICOS{
        QStringLiteral("Tabela_SUSPENCAOITENSREMUMAGPUBLICOS")};                              // SR
    ds::Table Tabela_EXTITENSREMUNERATORIOS{QStringLiteral("Tabela_EXTITENSREMUNERATORIOS")}; // ER
    ds::Table Tabela_AGENTESPUBLICOSDAFOLHA{QStringLiteral("Tabela_AGENTESPUBLICOSDAFOLHA")}; // AF
    ds::Table Tabela_FOLHAPAGAMENTO{QStringLiteral("Tabela_FOLHAPAGAMENTO")};                 // FP

    ds::Table ApolloTableApaga{
        QStringLiteral("ApolloTableApaga")}; // a table to empty (its folder: setPastaDados)
    ds::Table ApolloTable_Controle{QStringLiteral("ApolloTable_Controle")}; // KRDW0001.DBF
    sql::Connection DB_INTEGRA; // the accounting integration's folder, opened by its user

    ds::MemDataSet CDS_COMPARA{QStringLiteral("CDS_COMPARA")};
    ds::MemDataSet CDS_CONC_NENCONT{QStringLiteral("CDS_CONC_NENCONT")};

    // KRDW0001.DBF, one row per month (ANO_MES "yyyymm"), with CALC_NOMEMES.
    ds::Table TabControle{QStringLiteral("TabControle")};

    // Packs `tabela`, open and opened exclusively, and leaves it open on its first record. Throws ds::Error
    // "A Tabela deve estar Aberta para Compactação" (not open), "Table must be either of Paradox or dBASE
    // type to pack" (not a table file) or "A Tabela deve estar aberta em modo exclusivo para compactação";
    // the table is then left as it was.
    void DBasePack_DMProc(ds::DataSet &tabela);

    void TabControleCalcFields(ds::DataSet &dataSet);
};

extern TDMProc *DMProc;
