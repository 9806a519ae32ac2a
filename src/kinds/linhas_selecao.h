// The selected servants as the reports and generators read them. The rows of a selection are held by column:
// one column index for the whole run and, per column, each distinct value once with a small number per row
// that names it, instead of a map of every column per servant.
//
//   const auto linhas = krd::kinds::linhasSelecionadas(c);   // the month: personnel joined with payroll
//   const auto nome = linhas.coluna("NOME");                    // resolved once
//   for (qsizetype i = 0; i < linhas.size(); ++i) use(linhas.texto(i, nome));
//   QVariantMap m = linhas.mapa(i);                             // one row by name, for code that takes a map
//
// Code that takes one map per row (linhasDaSelecao) gets every column by its name in upper case
// (the payroll row's columns that repeat a personnel name end in "_1").
#pragma once

#include "selection/estado_selecao.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace sql {
class Connection;
struct Result;
} // namespace sql

namespace krd::kinds {

struct Context;

// Rows held by column. Each column keeps its distinct values once (with their own types, so a value reads back
// exactly as the query gave it; texts of Latin-1 characters one byte each, in one run per column) and per row
// the number of its value, in 1, 2 or 4 bytes as the distinct values grow. A cell can be absent (a row added
// from a map without that name): mapa() leaves it out.
class LinhasSelecionadas {
public:
    // A column resolved once by name; an unknown name gives a column whose every value is null.
    struct Coluna {
        int indice = -1;
        explicit operator bool() const { return indice >= 0; }
    };

    LinhasSelecionadas() = default;
    explicit LinhasSelecionadas(const QStringList &colunas);
    // The rows of a query result.
    static LinhasSelecionadas deResultado(const sql::Result &r);
    // Runs the statement and keeps its rows, one at a time, without holding them as values.
    static LinhasSelecionadas deConsulta(sql::Connection &db, const QString &texto, const QVariantMap &parametros = {});

    const QStringList &colunas() const { return m_nomes; }
    qsizetype size() const { return m_linhas; }
    bool isEmpty() const { return m_linhas == 0; }
    // The first column of that name (as the query named it; case ignored).
    Coluna coluna(const QString &nome) const;
    // Adds a column (absent in every row so far) unless there is one of that name; `repetida` adds it even
    // then (a query's repeated name: the first keeps the name).
    Coluna acrescentaColuna(const QString &nome, bool repetida = false);

    QVariant valor(qsizetype linha, Coluna c) const;
    QVariant valor(qsizetype linha, const QString &coluna) const { return valor(linha, this->coluna(coluna)); }
    QString texto(qsizetype linha, Coluna c) const { return valor(linha, c).toString(); }
    QString texto(qsizetype linha, const QString &coluna) const { return valor(linha, coluna).toString(); }
    double numero(qsizetype linha, Coluna c) const { return valor(linha, c).toDouble(); }
    // The values of a row in column order (absent cells null).
    QVariantList linha(qsizetype linha) const;
    // One row by name, every column by its name in upper case (the first of a repeated name).
    QVariantMap mapa(qsizetype linha) const;
    QList<QVariantMap> mapas() const;

    // A row in column order (missing values null).
    void acrescenta(const QVariantList &valores);
    // A row by name: new names become columns; the row's other columns stay absent.
    void acrescenta(const QVariantMap &valores);
    void defineValor(qsizetype linha, Coluna c, const QVariant &valor);
    // Frees what only building needed; values added later are still kept, each distinct one once more.
    void fecha();

private:
    struct Dados;
    Dados &dados(int coluna);
    QStringList m_nomes;
    QStringList m_maiusculas;
    std::vector<bool> m_primeira;  // the first column of its name
    QHash<QString, int> m_indice; // upper-case name -> first column of that name
    std::vector<std::shared_ptr<Dados>> m_colunas;
    qsizetype m_linhas = 0;
};

// The selection as the selection window ran it for a run (Context::selecionadas): the query's text before its
// order and its parameters, and the selected rows in the selection's order (by name), each by the record numbers
// of its personnel and payroll rows (RP, RF: null for a side it lacks) with NOME, LOTACAO and CODESC; a row's
// columns are read by those numbers with one of the three statements (ConsultaSelecao::sqlLinha...).
struct SelecaoFeita {
    QString texto;
    QVariantMap parametros;
    LinhasSelecionadas chaves;
    QString sqlLinhaAmbos, sqlLinhaPessoal, sqlLinhaFolha;
};

// The selection's query as linhasSelecionadas runs it, before its order: its text, its parameters, and whether
// the selection was run here (no selection window: the caller sets QtdRegistrosSelecao and warns when nobody
// was selected). Runs the selection when the state holds none; a selection that stops shows its warning and
// ends the command quietly.
struct ConsultaSelecionada {
    QString texto;
    QVariantMap parametros;
    bool executadaAqui = false;
};
ConsultaSelecionada consultaSelecionada(Context &c);

// The selection's rows in the selection's order (by name). Runs the selection first when the state holds none
// (a report built without the window); a selection that stops shows its warning and ends the command quietly.
// Nobody selected gives no rows and no message.
LinhasSelecionadas linhasSelecionadas(Context &c);
// The selection the window handed for the query `q` (same text and parameters); none when it handed none.
std::shared_ptr<const SelecaoFeita> selecaoDaJanela(const Context &c, const ConsultaSelecionada &q);

// The same rows, one map per row (column names in upper case). Runs the selection first when the state holds none
// (a report built without the window); a selection that stops or finds nobody shows its warning and ends the
// command quietly.
QList<QVariantMap> linhasDaSelecao(Context &c);

// The same rows held by column: nobody selected shows the warning and ends the command quietly.
LinhasSelecionadas linhasDaSelecaoPorColuna(Context &c);

// The year's 13th-salary table ("KRDD" + entity + "14.D" + two-digit year) joined with the month's personnel
// table, restricted by the selection's condition, ordered by name. A missing table or no row: a warning and
// the command ends quietly.
LinhasSelecionadas linhasDoDecimo(Context &c);
// The text of that query before its order (the warnings and the count of the month's selection as there).
QString consultaDoDecimo(Context &c);
// The SELECT of those rows without its WHERE part (every 13th-salary column, then the personnel columns).
QString sqlBaseDecimo(const QString &entidade, const QString &mes, const QString &ano);

// A stable sort by the key (rows of one key stay in the selection's order).
void ordenaPorChave(QList<QVariantMap> &linhas, const std::function<QString(const QVariantMap &)> &chave);

// The rows' numbers sorted by the key of each row (stable: rows of one key stay in the selection's order).
std::vector<qsizetype> ordemPorChave(const LinhasSelecionadas &linhas, const std::function<QString(qsizetype)> &chave);

// Takes the rows of `linhas` in `ordem` into `destino` (whole when it holds no row yet, else one by one) and gives
// their numbers in `destino`, in that order.
std::vector<qsizetype> juntaLinhas(LinhasSelecionadas &destino, LinhasSelecionadas linhas,
                                   const std::vector<qsizetype> &ordem);

} // namespace krd::kinds
