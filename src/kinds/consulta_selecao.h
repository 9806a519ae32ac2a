// The selection query and the queries built on it, from the selection state alone.
//
//   GerarFiltro     the servants of the chosen month (personnel full-joined with payroll) restricted by the
//                   active filters or the typed registrations, ordered for the report kind; also the texts of
//                   the companion queries and the condition pieces the reports rebuild their own queries from
//                   (SelectionState::condicoes).
//   Selecao         the documents query (payroll, servant's complement and personnel of the month).
//   AbreRescisao_ComDadosPessoais   the terminations of a range of months.
//   totalizarano    the year's twelve payroll tables and the 13th salary, optionally restricted.
//
// Every typed value reaches the SQL text through sql::literal, after its format was checked (registration
// 999999-9, department six digits, position and school three, marks letters, bonds the digits 1 to 9); the
// admission period travels as the parameters DIAINI and DIAFIM. A check that stops the selection leaves its
// Portuguese text in `mensagem` (shown by the caller as a warning) and builds nothing further.
//
//   krd::kinds::AmbienteSelecao amb{folder, entity, extendedEvents, opcaoRescisao};
//   auto c = krd::kinds::GerarFiltro(state, connection, amb);
//   if (!c.ok()) warn(c.mensagem); else query.setSql(c.sqlPessoal), bind c.parametros, open.
#pragma once

#include "selection/estado_selecao.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

namespace sql {
class Connection;
class Query;
struct Result;
} // namespace sql

namespace krd::kinds {

// What the selection needs besides the state: the database folder (with its trailing separator), the entity
// code of the table names, whether the payroll tables carry event slots 11-17, and the main window's
// termination option (0 without termination payments, 1 with them, 2 only them).
struct AmbienteSelecao {
    QString folder;
    QString entityCode;
    bool eventosEstendidos = false;
    int opcaoRescisao = 1;
};

struct ConsultaSelecao {
    QString mensagem;        // the warning that stopped the selection; empty when the texts were built
    QString sqlPessoal;      // Qry_Pessoal
    QString sqlAuxPessoal;   // Qry_Aux_Pessoal (month of ComboBoxMesImp)
    QString sqlNovosEventos; // Qry_NovosEventos; empty without extended events
    QVariantMap parametros;  // DIAINI/DIAFIM when the admission period is used
    QString sqlSecretaria;   // the departments of a whole secretaria (lotação filter ending "000")
    // The selected rows as sqlPessoal gives them, each by the record numbers of its personnel and payroll rows
    // (RP, RF; null for the side a row lacks), with NOME, LOTACAO and CODESC, in sqlPessoal's order; empty when
    // that order is not by name.
    QString sqlChaves;
    // One selected row by its record numbers (:RP, :RF), the columns of sqlPessoal: the row of both tables, of
    // the personnel table alone (the payroll's columns null), of the payroll table alone.
    QString sqlLinhaAmbos, sqlLinhaPessoal, sqlLinhaFolha;
    bool ok() const { return mensagem.isEmpty(); }
};

// The warnings of the selection.
inline constexpr const char *kMesNaoInicializado = "Mês não inicializado !!!";
inline constexpr const char *kSemEspecificacao = "Existem Opções Selecionadas sem Especificação !!!";
inline constexpr const char *kSemRegistros = "Não Existem Registros a Serem Listados";

// Builds the selection texts and writes the month fields and the condition pieces into `s`. Runs the lookup
// queries of the secretaria and mark filters on `db`.
ConsultaSelecao GerarFiltro(selection::SelectionState &s, sql::Connection &db, const AmbienteSelecao &a);

// GerarFiltro, then the query run: the selected rows, with QtdRegistrosSelecao set. An empty result sets
// `mensagem` to "Não Existem Registros a Serem Listados".
struct SelecaoAberta {
    ConsultaSelecao consulta;
    QList<QVariantList> linhas;
    QStringList colunas;
};
SelecaoAberta abreSelecao(selection::SelectionState &s, sql::Connection &db, const AmbienteSelecao &a);

// The documents query. Reads the month, the typed registrations and the pieces GerarFiltro left in `s`.
// A typed-registrations selection without lines stops with "Não Existem Registros selecionados!!! ".
ConsultaSelecao Selecao(selection::SelectionState &s, const AmbienteSelecao &a);

// The terminations of the months ComboBoxMesImp (initial) .. ComboBoxMes (final) of the working year, after
// GerarFiltro ran on `s`. `tipoMensagem` is the message kind of `mensagem` (6 for the missing termination
// table, 4 otherwise). The query's :DIAINI1/:DIAFIM1 are `inicio`/`fim`; :DIAINI/:DIAFIM the admission period.
struct ConsultaRescisao {
    QString mensagem;
    int tipoMensagem = 4;
    QStringList mm_Aux; // the query text, one SQL line a line
    QDate inicio, fim;
    bool ok() const { return mensagem.isEmpty(); }
};
ConsultaRescisao AbreRescisao_ComDadosPessoais(selection::SelectionState &s, const AmbienteSelecao &a);

// The year's queries. `mensagem` stops the command; `pergunta` (typed registrations present but the filters
// chosen) must be answered Yes before the texts are used. A month (or the 13th salary) whose table does not
// exist has an empty text: its query is closed, never left on an earlier run's rows.
struct ConsultaAno {
    QString mensagem;
    QString pergunta;
    std::array<QString, 12> meses; // JAN .. DEZ
    QString decimoTerceiro;
};
ConsultaAno totalizarano(selection::SelectionState &s, const AmbienteSelecao &a, int Restringir);

// The personnel columns the documents printed a servant a page read (vacation notices, receipts).
extern const char *const kColunasPessoalDocumento[38];

// The WHERE pieces a document query starts with, for the filter's first two choices: the typed registrations
// as :MAT0, :MAT1 ... (choice 1), the admission period as :DIAINI/:DIAFIM when both dates are typed, and the
// selection's condition (choice 0). Nothing for the other choices. Choice 1 without a registration sets
// `mensagem` to "Não Existem Registros selecionados!!! ".
struct FiltroDocumento {
    QStringList partes;
    QVariantMap parametros;
    QString mensagem;
};
FiltroDocumento filtroDocumento(const selection::SelectionState &e);

// Closes `q`, gives it `texto` and binds the values of `parametros` the text names (the others are ignored).
void preparaConsulta(sql::Query &q, const QString &texto, const QVariantMap &parametros);

// The checked literal of one typed registration (999999-9); empty text → '' (matches nothing). Returns an
// empty string and sets `erro` when the format is wrong.
QString literalMatricula(const QString &linha, QString *erro);

// Whether a file exists in `folder`, without regard to letter case.
bool existeArquivo(const QString &folder, const QString &nome);

} // namespace krd::kinds
