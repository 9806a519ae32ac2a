// TDM_Apollo: the in-memory tables of one employee's pay calculation (event list, bases and totals), the
// entity's court and tax codes, and the salary classes and levels of a position.
//
// One instance lives for the whole run (global DM_Apollo, set by the first instance constructed, cleared by
// its destructor). Its datasets are opened, re-pointed and closed by the code that uses them; the client
// datasets start closed (createDataSet() opens them empty).
//
// The module reads two records of the maintenance data module: the employee being calculated (its Apollo
// personnel table) and the position being maintained (its Apollo positions table). The program wires them
// through PessoalCalculo and CargoMantido; left null they read as an empty record.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/query.h"

#include <QString>

class TDM_Apollo {
public:
    explicit TDM_Apollo(sql::Connection &db);
    ~TDM_Apollo();
    TDM_Apollo(const TDM_Apollo &) = delete;
    TDM_Apollo &operator=(const TDM_Apollo &) = delete;

    // Points the tables at the database folder chosen at login (they must be closed).
    void setPastaDados(const QString &pasta);

    // ---- the employee's calculation ----
    ds::MemDataSet CDS_EventosMarcados;      // CODIGO, PERC, VALOR, MARCA
    ds::MemDataSet CDS_BASES_CALCULOS_FOLHA; // one row: bases and totals, with the CALC_ fields
    ds::MemDataSet CDS_FolhaProvDesc;        // one row per event of the employee's month

    // ---- entity ----
    ds::Table Tab_PrefeituraDOS; // KRDD9903.DBF, the entity register (CODIGO read by name)
    ds::Table Tab_PrefeituraWIN; // KRDW9903.DBF, court, social-security and statistics codes

    // ---- salary classes and levels of a position ----
    ds::Table Tab_Classe; // KRDW9936.DBF
    ds::DataSource DS_Classe;
    sql::Query Qry_Nivel; // KRDW9937.DBF levels of the current class; parameters CLASSE and CARGO
    sql::UpdateSql UpdateSQL_Nivel;
    ds::Table Tab_Nivel; // KRDW9937.DBF as the calculation reads it

    // The maintenance data module's Apollo personnel table (current record: the employee being calculated)
    // and Apollo positions table (current record: the position being maintained).
    ds::DataSet *PessoalCalculo = nullptr;
    ds::DataSet *CargoMantido = nullptr;

    // ---- handlers (attached to the datasets by the constructor) ----
    void CDS_BASES_CALCULOS_FOLHACalcFields(ds::DataSet &dataSet);
    void Tab_ClasseNewRecord(ds::DataSet &dataSet);
    void Tab_ClasseAfterScroll(ds::DataSet &dataSet);
    void Qry_NivelNewRecord(ds::DataSet &dataSet);
    void Tab_NivelNewRecord(ds::DataSet &dataSet);
    void Qry_NivelAfterPost(ds::DataSet &dataSet);

private:
    // The bases row's fields, found once: its handler runs on every change of the row.
    struct CamposBases {
        ds::Field *remuneracaoIrrf, *deducaoIrrf, *proventos, *descontos, *remuneracao;
        ds::Field *liquido, *baseInss, *fgts, *baseIrrf;
    } m_bases{};
};

extern TDM_Apollo *DM_Apollo;
