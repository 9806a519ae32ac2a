// SIM files read back into the line store "KRDW9935.DBF": files sent from elsewhere (an earlier year,
// another installation, the tables route) become stored lines, marked imported (DT "999999999999"), so that
// the once-a-year rules know what the court already has.
//
//   int n = ImportarArquivoSIM(db, "AP951", "202403", "/mnt/SIM/2211/2024/AAAA/03/AP202403.CPF");
//
//   ImportacaoSIM imp(db, {raiz, municipio, ano, orgao, apagaTodos});
//   if (imp.contaGravados() > 0 && <the operator agrees>) ...
//   QStringList resumo = imp.importa(substitui, progresso);   // every file read first, then one step
//
// Every file is read whole and checked before the table changes; the table then changes in one step (a new
// file renamed over it), so that a failure or a crash leaves the rows it had.
#pragma once

#include "files/contexto.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace sql {
class Connection;
}

namespace krd::files::sim {

// The kinds imported, in order (the payroll-agents file is not imported); each file is named as the direct
// route names it (nomeArquivoSIM: "AP202403.CPF", "DA202403.OUT").
extern const std::array<const char *, 9> TiposArquivoSIM;

// The most characters a line keeps in the store (C1 to C4).
inline constexpr int kCaracteresLinha = 1000;

// One file read whole, with the key its lines are stored under.
struct ArquivoLido {
    QString id, am, caminho;
    QStringList linhas;      // without their line ends (CR LF, LF or CR); Windows-1252
    QList<int> linhasLongas; // numbers (from 1) of lines longer than kCaracteresLinha
    // Why the file is not imported: its first line shorter than its kind's key part or holding a byte below
    // 0x20 (a cut or binary file would later turn the agent's items into "NÃO Concedido"); empty when sound.
    QString recusa;
};

// The characters of a kind's line that identify it (its key fields): AP951 63, IR954 20, CR956 68 ...
int tamanhoChaveSIM(const QString &id);

// Reads a file. Throws Recusa with the operator's message when it cannot be read or has more lines than LI
// can number; a line shorter than the kind's key part or holding a control character sets `recusa`.
ArquivoLido leArquivoSIM(const QString &id, const QString &am, const QString &caminho);

// Replaces, in one step, the rows of the line store that `apaga` selects (by AM; empty: none) by the lines of
// `arquivos`, each file in its order. The table is opened exclusively after the connection lets go of it;
// while that is refused the operator is told "Necessário Abertura Exclusiva!" and, unless he gives up (a
// silent abort), it is tried again. Returns the rows written.
int gravaArquivosLidos(sql::Connection &db, const std::function<bool(const QString &am)> &apaga,
                       const QList<ArquivoLido> &arquivos);

// Stores every line of one file in the line store under ID and AM: LI the line's number "000001", C1..C4
// its characters 1-250 ... 751-1000. Returns the number of lines. The caller has checked that the file
// exists and removed earlier rows of the key when it wants them gone. A file with a short or binary line is
// refused (Recusa naming file and line) and nothing of it is stored.
int ImportarArquivoSIM(sql::Connection &db, const QString &ID, const QString &AM, const QString &NomeArquivo);

// What the import window asks: the folder of the chosen drive, the municipality code of the SIM page, the
// working year, the organ folder, and whether the whole line store is cleared (else the year's rows only).
struct PedidoImportacaoSIM {
    QString raiz;
    QString municipio;
    QString ano;
    QString orgao;
    bool apagaTodos = false;
};

class ImportacaoSIM {
public:
    // Throws Recusa when a typed part is empty or would leave its folder (a separator, ".."), or the year
    // is not four digits.
    ImportacaoSIM(sql::Connection &db, const PedidoImportacaoSIM &pedido);

    // The organ's folder: the root's "SIM" folder when there is one, else the root itself, then municipality,
    // year and organ; with a trailing separator.
    const QString &pastaBase() const { return m_base; }
    // The month folder "01".."12" under the base, with a trailing separator.
    QString pastaMes(int mes) const;

    // The stored rows the import would replace: all of them, or those of the year.
    int contaGravados() const;
    // Reads every file of the twelve months (progress per file), then stores their lines in one step, in
    // place of the counted rows when `substitui` (the operator agreed to their removal). Returns the summary,
    // a line per entry. A file that cannot be read throws Recusa before anything changed; a file with a short
    // or binary line is left out (its summary line says why) and listed in recusados().
    QStringList importa(bool substitui, const Progresso &progresso = {});
    // The files the last import left out, each with its file and line.
    const QStringList &recusados() const { return m_recusados; }

    // The organ folders under municipality and year of a root, for the window's list.
    static QStringList orgaos(const QString &raiz, const QString &municipio, const QString &ano);

private:
    bool apaga(const QString &am) const;

    sql::Connection &m_db;
    PedidoImportacaoSIM m_pedido;
    QString m_base;
    QStringList m_recusados;
};

} // namespace krd::files::sim
