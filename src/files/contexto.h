// The context of one file generation: what a generator may read and where it reports. It holds the session's
// connection, folder, entity and year, the selection state and the print settings (never a widget), the run's
// critique log, the progress of the selection window and the clock that stamps dates and times into files
// and rows.
//
//   krd::files::Context c = krd::files::Context::from(reportContext);   // or filled by a test
//   krd::files::ArquivoCriticas log;
//   log.abre(caminhoDoLog);
//   c.criticas = &log;
//   c.progresso = [&](const QString &texto, int modo, int valor) { window.InteracaoVisual(texto, modo, valor); };
//   c.relogio = [] { return QDateTime(QDate(2024, 3, 31), QTime(10, 30)); };  // tests
//
// A generator checks its typed inputs before any file exists (throwing Recusa with the operator's message),
// writes its output through TTorvanTXT (a temporary name renamed when complete), opens its own datasets and
// queries on the connection and never closes one the session holds.
#pragma once

#include "selection/config_impressao.h"
#include "selection/estado_selecao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::files {

class ArquivoCriticas;

// The selection window's progress (its InteracaoVisual): a text, a mode 0 to 5 and a value.
using Progresso = std::function<void(const QString &texto, int modo, int valor)>;
// The moment a generation stamps into what it writes.
using Relogio = std::function<QDateTime()>;

struct Context {
    sql::Connection *connection = nullptr; // the session's connection (DM->DB_KRD)
    QString folder;                        // the database folder, with its trailing separator
    QString entityCode;                    // the XX of the table names
    QString year;                          // the working year, four digits
    selection::SelectionState selection;
    PrintSettings config;
    ArquivoCriticas *criticas = nullptr; // the run's critique log, opened and closed by the caller
    Progresso progresso;                 // empty: no progress shown
    Relogio relogio;                     // empty: the system clock

    // A context with the report context's session values, selection and settings.
    static Context from(const kinds::Context &c);

    // Now, by the clock.
    QDateTime agora() const;
    // The selection window's progress, when there is one.
    void progress(const QString &texto, int modo, int valor) const;

    // The run's month: its code "JAN".."DEZ" (the selection window's ComboBoxMes), its number "01".."12"
    // (empty for an unknown code) and year + number, the AM of what a generation stores ("202403").
    QString mes() const;
    QString numeroMes() const;
    QString anoMes() const;
};

// The selection's own conditions on PESSOAL as lines of a WHERE clause that has a first condition already
// ("AND (...)"): the admission period when the selection asks for it (its dates go into `parametros`) and the
// selection's condition.
QStringList condicoesDaSelecao(const selection::SelectionState &s, QVariantMap &parametros);

// Inputs a run cannot start with: thrown before any file exists; the caller shows the message (kind 4) and
// writes nothing.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

} // namespace krd::files
