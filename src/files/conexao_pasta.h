// A connection of its own on another folder: the court's SIM tables, the accounting system's files. Each file
// is registered by its path under a plain name, so SQL texts name only that plain name, never a path, and the
// session's connection is never re-pointed.
//
//   ConexaoPasta sim(QStringLiteral("/dados/SIM/2024/03/PM01"));   // folder + the tables' stem
//   sim.registraTabelasSIM();                                       // "AP.DBF" .. "AF.DBF"
//   sim.conexao().select(QStringLiteral("SELECT * FROM \"AP.DBF\" AGENTES WHERE AM = :AM"), {{"AM", am}});
//
//   ConexaoPasta contabil(pastaDados + prefixoIntegracao);          // "<stem>.220" .. registered as "X.220"
//   contabil.registra(QStringLiteral("IREMUNER.240"), contabil.arquivo(QStringLiteral(".240")));
#pragma once

#include "platform/sql/connection.h"

#include <QString>
#include <QStringList>

namespace krd::files {

class ConexaoPasta {
public:
    // `prefixo` is a folder, optionally followed by the stem its files' names begin with ("/a/b/" or
    // "/a/b/PM01"); the connection opens on the folder.
    explicit ConexaoPasta(const QString &prefixo);

    sql::Connection &conexao() { return m_db; }
    const QString &pasta() const { return m_pasta; }
    const QString &radical() const { return m_radical; }

    // The path of stem + `resto` in the folder, found without regard to letter case ("AP.DBF", ".240").
    QString arquivo(const QString &resto) const;
    bool existe(const QString &resto) const;
    // Registers the file at `caminho` under the plain name `nome`; false (nothing registered) when it does not
    // exist.
    bool registra(const QString &nome, const QString &caminho);
    // The nine SIM tables stem + "AP.DBF" .. "AF.DBF" that exist, each under its plain name "AP.DBF" ..
    // "AF.DBF"; returns the names registered.
    QStringList registraTabelasSIM();

    static const QStringList kTabelasSIM;

private:
    QString m_pasta;
    QString m_radical;
    sql::Connection m_db;
};

} // namespace krd::files
