// The totals report of the payrolls the closing generated for the selected month (KRDW9919.DBF), as a report
// kind of the selection window: one line per payroll header of the competence, totals at the end.
//
//   krd::reports::GeneratedPayrollsReport r(contexto);   // opens the headers of the selected month
//   report::Document doc = r.rel.prepare();                 // headless
//   krd::reports::preview(r.rel);                        // or shown
#pragma once

#include "platform/sql/query.h"
#include "reports/rel_gera_folha.h"

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kGeneratedPayrollsKind = "FOLHAS_GERADAS";

class GeneratedPayrollsReport {
public:
    // Throws what opening the header table throws (sql::Error).
    explicit GeneratedPayrollsReport(const kinds::Context &c);

    sql::Query Qry_Folha;
    TRelGeraFolha rel{&Qry_Folha};

    // Builds the report, shows it and frees it.
    static void run(kinds::Context &c);
};

} // namespace krd::reports
