// The year-end closing: the database of the following year built from the closed year's database of a map
// entry. The new year's folder is built aside (a hidden folder beside it), filled, emptied of the closed
// year's movements and marked with the new year; the maps are updated and only then is the folder renamed to
// its year. Any failure before that rename removes the folder aside, puts the maps back and removes the
// shortcut made by this run, so a new attempt starts clean. Only data files are copied: no program file is
// installed by the closing.
//
//   krd::EncerramentoAnual e(*Frm_Principal);
//   e.status = [&](const QString &t) { StatusBarMensagem->setText(t); QCoreApplication::processEvents(); };
//   if (e.FazerEncerramentoAnual(textoDoNo, linhaComandoDaEntrada)) ...   // every outcome told by message
//
// The closed year's database folder is locked exclusively (krd::OperacaoExclusiva) while the closing runs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TPrincipal;

namespace krd {

// ---- The database map (KRD.MAP, FP0000.BNC) ----

// The entry of the new year: titulo + "=" + raiz + "\EXE\" + ano + "\KRD.BAT " + ano + " " + raiz + " " +
// municipio + " " + entidade.
QString EntradaMapaNovoAno(const QString &titulo, int ano, const QString &raiz, const QString &municipio,
                           const QString &entidade);
// Whether the map text holds year groups of year `ano` ("#" + ano).
bool MapaTemGrupos(const QStringList &linhas, int ano);
// A map without year groups given them: first "*" + cidade + " " + uf + " = ", then every line, a title line
// ("*" first) becoming "#" + year + " =" with the first of ano, ano-1 ... 1997 found in it (ano when none).
QStringList ConverteMapaSemGrupos(const QStringList &linhas, int ano, const QString &cidade, const QString &uf);

struct MapaAtualizado {
    QStringList linhas;
    bool blocoNovo = false; // no line of the map named the city: a new municipality block was added
};
// The map with the new year's entry: under each title line naming `cidade` (upper case) a new year group
// and the entry, when the map has no database of this municipality for the new year yet; otherwise right
// under the "#" + novoAno line whose following line ends with the same municipality folder. When neither
// place exists, a new block ("", "*" + cidade + " " + uf + " =", the year line, the entry) is added at the
// end, so the entry is never missing.
MapaAtualizado InsereEntradaMapa(const QStringList &linhas, int novoAno, const QString &raiz,
                                 const QString &municipio, const QString &cidade, const QString &uf,
                                 const QString &entrada);

// ---- The closing ----

class EncerramentoAnual {
public:
    explicit EncerramentoAnual(TPrincipal &principal);

    // The launcher's status text (followed by a run of pending events).
    std::function<void(const QString &)> status;
    // A pause of n milliseconds that keeps the window alive; none when empty.
    std::function<void(int)> pausa;
    // Called at the start of each numbered step (6 to 16) and before the final rename (17); whatever it
    // throws stops the closing like any other failure.
    std::function<void(int)> aoPasso;
    // Asked once the closing can run, before anything is locked or written; false stops it with nothing done.
    // None: no question (callers that asked already).
    std::function<bool(const QString &pergunta)> confirma;
    // The command the new year's desktop shortcut starts (default: this program with its arguments).
    QStringList comandoAtalho;

    // The closing of the entry whose tree text is `textoEntrada` and command line `linhaComando`. True when
    // the new year's folder was created; every outcome has been told to the operator.
    bool FazerEncerramentoAnual(const QString &textoEntrada, const QString &linhaComando);

    // After a run: the new year's folder (local) and the title used.
    QString pastaNova() const { return m_pastaNova; }
    QString titulo() const { return m_titulo; }

private:
    void passo(int n);
    void mostra(const QString &texto);
    void espera(int ms);

    TPrincipal &m_principal;
    QString m_pastaNova;
    QString m_titulo;
};

} // namespace krd
