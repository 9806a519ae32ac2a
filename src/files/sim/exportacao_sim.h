// The court's SIM tables written out as the court's monthly text files: for every month of the working year,
// one file per table holding rows of that month ("AP200703.CPF" ... "AF200703.CPF"), into the folder tree
// <root>/SIM/<court code>/<year>/<organ + unit>/<mm>/; a month whose payroll-agents file was written is then
// copied to the copy folder of the SIM page and, with the accounting integration, to the SIM share (drive S:
// of the program's drive mapping).
//
//   ExportacaoSIM x(contexto, {pastaTabelas, raiz, municipio, pastaDestino, integracao});  // Recusa
//   ... the tables filled ...
//   ResultadoExportacaoSIM r = x.exporta();        // contexto.criticas open
//
// Every line is checked before it is written: a value the line cannot hold (a double quote, a line break, a
// character Windows-1252 lacks, a non-number where a number belongs, a negative or oversized amount) is an
// error of the row in the critique log and the row is left out. Files are written under a temporary name and
// renamed; a re-export of a month removes that month's files of the kinds it no longer has rows for.
#pragma once

#include "files/contexto.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace krd::files {

struct OpcoesExportacaoSIM {
    QString pasta;        // the folder of the nine tables
    QString raiz;         // the installation root, a local folder (its EXE folder holds TAB_TRCE.DBF)
    QString municipio;    // the municipality's code: characters 3 to 6 of its folder name ("CE0123" -> "0123")
    QString pastaDestino; // the SIM page's copy folder; empty: no copy
    bool integracaoAtiva = false; // copies also go to the SIM share "S:\<court>\<year>\<organ+unit>\<mm>\"
};

struct ResultadoExportacaoSIM {
    QString pastaOrgao;          // <root>/SIM/<court>/<year>/<organ+unit>/
    QStringList arquivos;        // every file written, in the order written
    QMap<QString, int> linhas;   // lines written per kind over the year ("AP" -> 40)
    int recusados = 0;           // rows left out for a value their line cannot hold (logged)
    int copiados = 0;            // copies made (copy folder and share)
    QStringList falhas;          // "Erro ao copiar ... para ...", "Erro ao apagar ..."
};

class ExportacaoSIM {
public:
    // Resolves the court code of the municipality from <root>/EXE/TAB_TRCE.DBF and the organ and unit folder
    // from the entity (a city hall writes under "AAAA") and its departments. Throws Recusa, before anything
    // is written, when the court table or the municipality is missing or a folder name would leave its folder.
    ExportacaoSIM(const Context &contexto, const OpcoesExportacaoSIM &opcoes);

    const QString &codigoTribunal() const { return m_tribunal; }
    const QString &orgaoUnidade() const { return m_orgaoUnidade; }
    // <root>/SIM/<court>/<year>/<organ+unit>/
    QString pastaOrgao() const;

    // Writes the twelve months. Throws Recusa before any file is written when a table or one of its exported
    // columns is missing.
    ResultadoExportacaoSIM exporta();

private:
    const Context &c;
    OpcoesExportacaoSIM o;
    QString m_tribunal, m_orgaoUnidade;
};

// The options of the session's installation: its root and municipality folder (the main window's start-up
// parameters), the accounting integration, and the SIM page's copy folder.
OpcoesExportacaoSIM opcoesExportacaoSIM(const Context &contexto, const QString &pastaTabelas);
// Copies the direct route's finished files to the SIM page's copy folder; what the operator is told of it:
// how many went where, the failures, or that no folder is set.
QString copiaArquivosSIM(const QStringList &arquivos, const QString &pastaDestino);
// What the operator is told of an export: where the files went, what was left out, copied or failed.
QString resumoExportacaoSIM(const ResultadoExportacaoSIM &r, const QString &pastaDestino);

} // namespace krd::files
