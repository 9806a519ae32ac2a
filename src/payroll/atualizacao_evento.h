// The mass update of one event: every event slot of the working month's payroll table that holds the event is
// raised by a percentage of its value or by a fixed amount. The servants are not recomputed.
//
//   krd::AtualizacaoEventoMes atualizacao(DM_Cad->ApolloTabFolhaDOS, *Frm_Principal);
//   double numero;
//   if (!krd::AtualizacaoEventoMes::leNumero(texto, &numero)) ...   // refused before the pass
//   atualizacao.progresso = [&](int feitos, int total) { ...; processEvents(); };
//   krd::ResultadoAtualizacaoEvento r = atualizacao.executa("01", krd::TipoAtualizacao::Percentual, 10);
//
// The pass is all or nothing: every row holding the event is held first (a row held by another workstation
// or window refuses the pass before anything is written, naming the holder), each is raised from what the
// file holds under its hold, and a failure or a stop puts back the rows already written, so that running it
// again never raises a row twice. The rows' former bytes are journaled beside the table before the first write
// and the journal removed at the end, so that a pass killed half way is undone by the next pass before it
// starts. A servant holding the event in two slots has both raised and counts twice. The fixed items (K1..K9, W1..W9, Y0..YC) live in fixed columns,
// never in slots, so they are never changed here.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TPrincipal;

namespace ds {
class DataSet;
}

namespace krd {

enum class TipoAtualizacao { Percentual = 0, Valor = 1 };

struct ResultadoAtualizacaoEvento {
    int atualizacoes = 0;   // slots changed
    double total = 0;       // sum of the new values of the changed slots
    int linhasGravadas = 0; // payroll rows written (none after a stop or a failure)
    int totalLinhas = 0;    // payroll rows of the month
    bool interrompido = false;
    QString erro; // the failure that stopped the pass, nothing written ("" when none)
    // A pass killed before was undone first: what was put back, for the operator ("" when none).
    QString desfeita;
};

// Undoes the passes killed half way on every payroll table of `pasta` (their journals), as the next pass
// would; the session's opening runs it. The texts for the operator, one per pass undone or that could not be
// undone now (its journal then stays for the next pass).
QStringList DesfazAtualizacoesInterrompidas(const QString &pasta);
// Has the session's opening of a folder run DesfazAtualizacoesInterrompidas (once, whatever the calls).
void registraDesfazAtualizacoesAoAbrir();

class AtualizacaoEventoMes {
public:
    // `folha` is the payroll table the pass points at the session's working month and gives back as it was.
    AtualizacaoEventoMes(ds::DataSet &folha, TPrincipal &principal);

    // Called before each row holding the event with the rows already done and their count.
    std::function<void(int feitos, int total)> progresso;
    // Polled after each row; true stops the pass there and puts back the rows already written.
    std::function<bool()> interromper;

    ResultadoAtualizacaoEvento executa(const QString &codigo, TipoAtualizacao tipo, double numero);

    // The operator's number: an optional sign, digits and a decimal part after "," (or "."), with "." as
    // thousands separator when a "," follows ("1.234,50"). False for anything else, empty included.
    static bool leNumero(const QString &texto, double *numero);
    // "Atualização de Evento concluído!! " + count + " Atualizações - Total = " + total as "#,##0.00".
    static QString mensagemConcluido(const ResultadoAtualizacaoEvento &r);

private:
    ds::DataSet &m_folha;
    TPrincipal &m_principal;
};

} // namespace krd
