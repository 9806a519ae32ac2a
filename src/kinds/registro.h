// The kinds the selection window runs: each kind text (the main window's TipoRelatorio) maps to the routine
// that builds and shows its report, document or file. A routine gets what it may read: the selection state,
// the print settings and the session's folder, connection, entity and year; never a widget. Reports and file
// generators register their kinds here alike, one declaration each.
//
//   krd::reports::registerStandardKinds();                  // at start-up, once each
//   krd::files::registerFileKinds();
//   const auto *k = krd::kinds::findKind(QStringLiteral("FOLHAS_GERADAS"));
//   krd::kinds::Context c{&connection, folder, entity, year, state, settings};
//   k->run(c);
//
// Kinds are offered by the main window only once registered: a menu entry that does nothing is never shown.
#pragma once

#include "kinds/documentos.h"
#include "selection/config_impressao.h"
#include "selection/estado_selecao.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace sql {
class Connection;
}

namespace krd::kinds {

struct SelecaoFeita;

struct Context {
    sql::Connection *connection = nullptr; // the session's connection
    QString folder;                        // the database folder, with its trailing separator
    QString entityCode;                    // the XX of the table names
    QString year;                          // the working year
    QString pastaFotos;                    // the servants' photos (the record card)
    selection::SelectionState selection;
    PrintSettings config;
    // Office documents (kinds with usaDocumentos): appends the rows to the member's workbook, hands the
    // operator's template to the desktop and tells the numbers (the selection window's GeraDocumentosOffice).
    std::function<void(MembroOffice, const QStringList &, const std::vector<LinhaDocumento> &)> documentos;
    // The selection window's progress (its InteracaoVisual: a text, a mode 0 to 5, a value); empty headless.
    std::function<void(const QString &texto, int modo, int valor)> progresso;
    // The selection window's message panel (nothing when unset).
    std::function<void(const QString &)> mensagem;
    // Shows a generator's critique log once the run ends (the selection window's viewer; nothing when unset).
    std::function<void(const QString &caminho)> criticas;
    // The selection the window ran for this run (kinds/linhas_selecao.h: the selected rows by their record
    // numbers, in the selection's order): the sheet and the payslips read each row when they reach it instead
    // of running the selection's query again. None without the window.
    std::shared_ptr<const SelecaoFeita> selecionadas;
};

struct Kind {
    QString kind;  // the kind text
    QString title; // the menu caption
    QString menu;  // the main window's menu that offers it ("Relatórios", "Arquivos", ...)
    std::function<void(Context &)> run;
    // The kind reads the selected servants: the window runs the selection first (a warning stops it there),
    // and the kind gets its condition pieces and texts in Context::selection.condicoes.
    bool usaSelecao = false;
    // An Office document kind: the window shows its document options and gives Context::documentos; without
    // usaSelecao it opens the documents query (DM_FILTRO->Qry_GeraArqWord) instead of the selection.
    bool usaDocumentos = false;
};

// Adds or replaces a kind.
void registerKind(const Kind &kind);
// The kinds in the order they were registered.
const QList<Kind> &registeredKinds();
// nullptr when the kind is not registered.
const Kind *findKind(const QString &kind);

} // namespace krd::kinds
