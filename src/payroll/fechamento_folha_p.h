// Private to the payroll closing's sources: the run's working state (its copies of the closing's tables, the
// folder lock, the month's lookups) and the file helpers the closing, the accounting export and the
// budget-unit generation share.
#pragma once

#include "payroll/fechamento_folha.h"

#include "data/dmproc.h"
#include "data/recuperacao.h"
#include "data/sessao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <unistd.h>

namespace krd {

namespace fechamento {

// The run works in the closing's folder of data/recuperacao.h (kClosingFolder): a leftover of a run that
// died is finished or cleaned up by the next run (it holds the folder lock) or the next login.

constexpr char kCabecalhos[] = "KRDW9919.DBF";
constexpr char kEmpregados[] = "KRDW9934.DBF";
constexpr char kContabil520[] = "KRDW0520.DBF";
constexpr char kContabil540[] = "KRDW0540.DBF";
constexpr char kControle[] = "KRDW0001.DBF";

const QString kInterrompido = QStringLiteral("Fechamento da Folha Interrompido");
const QString kRegua = QString(86, QLatin1Char('-'));

// The run's end after the month was undone and the operator told; carries nothing.
struct Interrompido {};
// A refusal before anything was written; the operator was told.
struct Recusa {};

QString sistema(int erro);
// Copies a file through the engine's I/O seam; the partial target is removed on failure.

// The columns of the payroll row that the normal and complementary kinds select, in order.
QStringList colunasFolha(bool estendidos);
// The columns of the 13th-salary table that its kinds select.
extern const char *const kColunasDecimo[16];

inline QString texto(const QVariant &v)
{
    return v.toString().trimmed();
}

inline double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

inline QString mesSemZero(const QString &mes)
{
    return QString::number(mes.toInt());
}

} // namespace fechamento

using namespace fechamento;

struct FechamentoFolha::Execucao {
    struct Evento {
        QString flags;
        QString natureza;
    };

    std::unique_ptr<OperacaoExclusiva> bloqueio;
    QString pasta;
    QString aparte;
    QStringList nomes;              // the closing's tables present in the folder, catalogue names
    QHash<QString, QString> origem; // name -> the file it copies (the folder's own letter case)
    std::map<QString, std::unique_ptr<xbase::Table>> tabelas; // name -> its working copy
    QSet<QString> comExclusoes;      // copies with rows deleted (packed before the commit)
    bool descartesRelatados = false; // the discarded departments are listed once per run
    bool confirmado = false;
    // The export's closing words; shown once the files are in place, never for a run that was undone.
    QList<QPair<int, QString>> avisosFinais;

    QString ano;
    QString mesNumero;
    QString mesCodigo;
    QString entidade;
    bool integracao = false;
    QString prefixo;
    QHash<QString, Evento> eventos;
    QHash<QString, QString> obsSetores;
    QHash<QString, QPair<QString, QString>> orgaos; // department -> organ, unit (as stored)
    QHash<QString, QVariantMap> rescisoes;
    std::optional<sql::Statement> qry240, qry480;
    // The selection's tables as read, by the other table's name (none: the statement selects).
    std::map<QString, std::shared_ptr<JuncaoFechamento>> juncoes;
    // The month's servants as the summary of those left out reads them (texts trimmed), once for every kind.
    struct ServidorDoMes {
        QString matricula, sistema, lotacao;
        bool demitido = false;
    };
    std::optional<std::vector<ServidorDoMes>> servidoresDoMes;

    ~Execucao()
    {
        if (!confirmado)
            descarta();
    }

    xbase::Table &tabela(const char *nome) const
    {
        const auto it = tabelas.find(QLatin1String(nome));
        if (it == tabelas.end() || !it->second)
            throw xbase::Error(QDir(pasta).filePath(QLatin1String(nome)),
                               QStringLiteral("tabela não encontrada"));
        return *it->second;
    }
    bool tem(const char *nome) const { return tabelas.count(QLatin1String(nome)) > 0; }
    // A file the run writes beside its tables (the accounting copies, the payroll check text): the path to
    // write it to now; it is moved into the database folder with the tables at the commit.
    QString saida(const QString &nome)
    {
        if (!nomes.contains(nome)) {
            nomes << nome;
            origem[nome] = xbase::resolvePath(pasta, nome);
        }
        return novo(nome);
    }
    // Forgets an output that could not be written.
    void descartaSaida(const QString &nome)
    {
        if (tabelas.count(nome) == 0) {
            nomes.removeAll(nome);
            QFile::remove(novo(nome));
        }
    }
    QString novo(const QString &nome) const { return QDir(aparte).filePath(kClosingNewPrefix + nome); }

    // A run that died while moving its copies into place is undone first (data/recuperacao.h).
    void abre(const QString &pastaDados)
    {
        pasta = pastaDados;
        recoverInterruptedClosing(pasta);
        aparte = QDir(pasta).filePath(kClosingFolder);
        if (!QDir().mkpath(aparte))
            throw xbase::Error(aparte, QStringLiteral("não foi possível criar a pasta"));
        for (const char *n : {kCabecalhos, kEmpregados, kContabil520, kContabil540, kControle}) {
            const QString nome = QLatin1String(n);
            const QString caminho = xbase::resolvePath(pasta, nome);
            if (!QFileInfo::exists(caminho)) {
                if (nome == QLatin1String(kCabecalhos) || nome == QLatin1String(kEmpregados))
                    throw xbase::Error(caminho, QStringLiteral("tabela não encontrada"));
                continue;
            }
            xbase::io::copyFile(caminho, novo(nome), true, false);
            nomes << nome;
            origem[nome] = caminho;
            tabelas[nome] = xbase::Table::open(novo(nome), xbase::OpenMode::Exclusive);
        }
    }

    void descarta()
    {
        tabelas.clear();
        if (!aparte.isEmpty())
            QDir(aparte).removeRecursively();
    }

    // Packs the copies with deleted rows, writes them to the disk and moves them over the folder's files.
    // A failure puts back every file already moved and throws; the folder's files are then as before.
    void confirma(sql::Connection &db)
    {
        for (const QString &nome : std::as_const(comExclusoes))
            if (auto it = tabelas.find(nome); it != tabelas.end())
                it->second->pack();
        tabelas.clear();
        db.releaseTables();
        // The month control is replaced under the processing module's tables: they reopen it when next used.
        if (DMProc) {
            DMProc->TabControle.closeIfActive();
            DMProc->ApolloTable_Controle.closeIfActive();
        }

        QList<ClosingFile> arquivos;
        for (const QString &nome : std::as_const(nomes))
            arquivos.append({nome, origem[nome]});
        commitClosingFiles(pasta, arquivos);
        confirmado = true;
    }
};

} // namespace krd
