// The totals report of the payrolls the closing generated for the selected month (KRDW9919.DBF), as a report
// kind of the selection window: one line per payroll header of the competence, totals at the end.
//
//   krd::relatorios::RelatorioFolhasGeradas r(contexto);   // opens the headers of the selected month
//   report::Document doc = r.rel.prepare();                 // headless
//   krd::relatorios::Preview(r.rel);                        // or shown
#pragma once

#include "platform/sql/query.h"
#include "reports/rel_gera_folha.h"

namespace krd::relatorios {

struct Contexto;

inline constexpr const char *kTipoFolhasGeradas = "FOLHAS_GERADAS";

class RelatorioFolhasGeradas {
public:
    // Throws what opening the header table throws (sql::Error).
    explicit RelatorioFolhasGeradas(const Contexto &c);

    sql::Query Qry_Folha;
    TRelGeraFolha rel{&Qry_Folha};

    // Builds the report, shows it and frees it.
    static void executa(Contexto &c);
};

} // namespace krd::relatorios
