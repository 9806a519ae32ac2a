// Rules of the servant's month events that need no window: which events the employee record refuses, the
// page of the event entry dialog that suits an event, the absence quantity split into days and hours, and
// the codes the event picker lists for each of the employee record's lists.
#pragma once

#include <QString>
#include <QStringList>

namespace krd {

// The servant's tax switches (CALCINSS, CALCIRRF, CALCPREV, CALCSALFAM of KRDW9915.DBF).
struct ChavesTributos {
    QString inss, irrf, prev, salFam;
};

// K8, K9, W1 or W5 whose switch is not "S": the operator may not enter it for this servant.
bool TributoNaoConfigurado(const QString &codigo, const ChavesTributos &chaves);
// The termination items W6-W9 and Y1-Y5, which a change refuses.
bool EventoDaRescisao(const QString &codigo);
// The termination and 13th-salary items an add refuses (W6-W9, Y0-Y9, YA-YC).
bool EventoReservado(const QString &codigo);
// The fixed items the mass update of one event refuses.
bool EventoFixoDaAtualizacao(const QString &codigo);
// ABREVIA holds "*FIXO*".
bool EventoFixo(const QString &abrevia);

// The page index of the event entry dialog for an event (0 TS_Base ... 14 TsAdiantamentoSal); -1 when the
// kind of a common event is none of the four (the page stays as it is).
int PaginaDoEvento(const QString &codigo, const QString &permanen, const QString &tipo);

// An absence quantity is days + hours / 1000 ("0.000": 2,005 is two days and five hours).
struct DiasHoras {
    int dias = 0;
    int horas = 0;
};
DiasHoras DivideFaltas(double qtd);

// The codes the picker lists for the employee record's list `tag` (2 excludes them, 3 and 4 admit only
// them); empty for any other tag. `exclui` tells which.
QStringList CodigosDaLista(int tag, bool *exclui);
// The same as a condition of the catalogue ("CODIGO<>"W6" and ..." or "(CODIGO="Y9" or CODIGO="Y7")").
QString CondicaoDaLista(int tag);

} // namespace krd
