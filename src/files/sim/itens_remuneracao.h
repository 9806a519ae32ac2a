// The remuneration items report: the items granted to the selected servants (their item records joined with
// the events' court data), with the acts that granted, extended and suspended each one and the item's code in
// the court's numbering (CodigoItemTribunal, the code the court files write), by department and servant.
#pragma once

#include "reports/relatorios_tribunal.h"

namespace krd::files {

inline constexpr const char *kItensRemunKind = "ITENSREMUN";

class TRel_ItensRemun : public reports::TRel_Tribunal {
public:
    TRel_ItensRemun(const QString &empresa, const QString &mesAno, reports::DadosTribunal dados);
    report::Band *QRGroup2;
    report::Label *QRLabelMatricula, *QRLabelNome, *QRLabelCargo, *QRLabelEscola;

    // The printed columns of one item of a servant (the servant's row with the item's and the event's
    // columns): the court code, the event's name, the concession act's type.
    static QHash<QString, QString> linha(const QVariantMap &servidor, const QVariantMap &item,
                                         const QVariantMap &eventoTribunal, const QString &nomeEvento,
                                         const reports::DadosTribunal &d, bool trocaMatricula);
    static void run(kinds::Context &c);
};

} // namespace krd::files
