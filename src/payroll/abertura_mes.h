// The month opening: creates the next payroll month from the working month and prepares its payroll rows
// (the month's inputs cleared, temporary events aged, vacation and termination markers settled). Also the
// rebuild of the next month's payroll rows from the working month's events.
//
//   krd::AberturaMes abertura(*Frm_Principal);
//   abertura.RecalculoCompleto = [&] { ... };     // offered when the opening succeeded
//   if (abertura.prepara())                        // refuses December
//       abertura.BitBtnOkClick();                  // messages through Frm_Principal->Mensagem
//
// All or nothing: the new month's files are copied into a folder of their own inside the database folder,
// every row is prepared there, and only then are the files moved into the database folder, the payroll
// table 02 last (its presence means "month opened", for the session too). Any failure removes what the run
// wrote and says so, so the opening can be run again. The rebuild saves the next month's tables 01 and 02
// aside first and puts them back when a statement fails. A run that died (a crash, a kill) is completed or
// undone by the next operation or login (data/recuperacao.h). Each operation holds the database-folder lock
// (OperacaoExclusiva, data/sessao.h).
//
// Every file operation that writes goes through the table engine's I/O seam (platform/xbase/io.h).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TPrincipal;

namespace sql {
class Connection;
}

namespace krd {

class AberturaMes {
public:
    explicit AberturaMes(TPrincipal &principal);
    ~AberturaMes();
    AberturaMes(const AberturaMes &) = delete;
    AberturaMes &operator=(const AberturaMes &) = delete;

    // ---- Seams set by the opener ----

    // The main window's full recalculation (MenuRecalculoCompleto), run when the operator accepts it at the
    // end of a successful opening. Left empty, the question is still asked and nothing runs.
    std::function<void()> RecalculoCompleto;
    // lbMSG and ProgressBar1: the text, the position and the maximum (0 hides the bar). Pending events run
    // after each call (QCoreApplication::processEvents), so the window repaints.
    std::function<void(const QString &texto, int posicao, int maximo)> Progresso;
    // Run after the success message and before the recalculation question: the window closes there.
    std::function<void()> AoConcluir;
    // The connection of the rebuild (DM->DB_KRD); when null the rebuild opens one of its own on the folder.
    sql::Connection *DB_KRD = nullptr;

    // ---- State set by prepara() ----

    int MesAtual = 0;         // 1-12
    int MesSeguinte = 0;      // MesAtual + 1
    QString EMES_1, EMES_2;   // month codes "JAN".."DEZ"
    QString mes1, mes2;       // month names
    QString LabelCod;         // status panel 1 before its first "-"
    QString TabelaFolhaAtual; // "KRDD" + entity + "02." + EMES_1
    QString TabelaFolhaSeguinte;
    QString lbMSG;            // the last progress text
    QStringList dbug;         // the rebuild's trace: its statements, each followed by "<EXECULTE>"

    // Set (by the window) to stop the month opening at its next step; the stopped opening is undone as a
    // failure and leaves the folder as it was. The rebuild runs to its end.
    bool Interromper = false;

    // ---- Operations ----

    // Showing the window: reads the working month of the session. False after "Mês de Janeiro Não Pode Ser
    // Criado" (working month December) or when there is no working month; nothing may run then.
    bool prepara();
    // The month opening. True when the month was opened; false
    // after the operator was told why not (refusals, a failure undone).
    bool BitBtnOkClick();
    // The rebuild of the next month's payroll rows from the working month's events; the next month must
    // exist. True when done; false after a message, with the next month's tables as they were before.
    bool BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick();

    // The target of a working-month file: its first nine characters + the next month's code
    // ("KRDD9907.MAR" -> "KRDD9907.ABR", "A.MAR" -> "A.MARABR").
    static QString nomeDestino(const QString &nome, const QString &codigoSeguinte);

private:
    struct Entidade;
    bool abre();
    bool reconstroi();
    void conclui();
    void progresso(const QString &texto, int posicao, int maximo);
    QString usuario() const;

    TPrincipal &m_principal;
    bool m_rodando = false;
    bool m_interrompivel = false; // an opening is between its first copy and its commit
};

// The main window's menu entry for the month opening: prepares the opening for the working month and runs
// it (the window-less form of TFrm_IniciaMes). `recalculoCompleto` is offered at the end. True when opened.
bool IniciaMes(TPrincipal &principal, const std::function<void()> &recalculoCompleto);

} // namespace krd
