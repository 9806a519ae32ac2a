// The report kinds the selection window runs: each kind text (the main window's TipoRelatorio) maps to the
// routine that builds and shows its report, document or file. A routine gets what a report may read: the
// selection state, the print settings and the session's folder, connection, entity and year; never a widget.
//
//   krd::relatorios::registraRelatoriosPadrao();                  // at start-up, once
//   const auto *k = krd::relatorios::tipoRegistrado(QStringLiteral("FOLHAS_GERADAS"));
//   krd::relatorios::Contexto c{&conexao, pasta, entidade, ano, estado, config};
//   k->executa(c);
//
// Kinds are offered by the main window only once registered: a menu entry that does nothing is never shown.
#pragma once

#include "selection/config_impressao.h"
#include "selection/estado_selecao.h"

#include <QList>
#include <QString>

#include <functional>

namespace sql {
class Connection;
}

namespace krd::relatorios {

struct Contexto {
    sql::Connection *conexao = nullptr; // the session's connection
    QString pasta;                      // the database folder, with its trailing separator
    QString codigoEntidade;             // the XX of the table names
    QString ano;                        // the working year
    selecao::EstadoSelecao selecao;
    ConfigImpressao config;
};

struct TipoRelatorio {
    QString tipo;   // the kind text
    QString titulo; // the menu caption
    QString menu;   // the main window's menu that offers it ("Relatórios", "Arquivos", ...)
    std::function<void(Contexto &)> executa;
};

// Adds or replaces a kind.
void registraTipo(const TipoRelatorio &tipo);
// The kinds in the order they were registered.
const QList<TipoRelatorio> &tiposRegistrados();
// nullptr when the kind is not registered.
const TipoRelatorio *tipoRegistrado(const QString &tipo);
// Registers the kinds of this library (run once; later calls do nothing).
void registraRelatoriosPadrao();

} // namespace krd::relatorios
