// The servants one payroll of the closing takes: the month's personnel rows joined by registration with the
// rows of the payroll (or of the year's 13th-salary table), of the chosen bonds and departments, without the
// dismissed ("DEMISSAO" in the personnel OBS), in registration order.
//
// The rows are read through the table engine's typed readers, each table once per payroll kind
// (JuncaoFechamento), and the conditions are tested here as the statement of selecaoPorConsulta() tests them;
// tables whose key columns are not of the usual types are selected by that statement instead.
//
//   const PedidoFechamento pedido{pasta, "KRDD0101.MAR", "KRDD0102.MAR", "KRDD0102", colunasDaFolha};
//   auto juncao = JuncaoFechamento::abre(pedido);          // nullptr: use selecaoPorConsulta()
//   LinhasFechamento s = *juncao->seleciona(pedido, lotacoes, "12");
//   const int liquido = s.coluna("LIQUIDO");
//   for (qsizetype i = 0; i < s.size(); ++i) total += s.numero(i, liquido);
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace sql {
class Connection;
}

namespace krd {

// What one payroll reads: the tables (file names in the database folder; the other one's alias in the
// statement), the other table's columns, and for the 13th-salary kinds the condition on its row: `colunaMes`
// (when set) equal to `mes`, and `colunaValor` > 0. The personnel's and the other table's columns and the
// numbers read are the same for every request of the same other table.
struct PedidoFechamento {
    QString pasta;
    QString pessoal;
    QString outra;
    QString aliasOutra;
    QStringList colunasOutra;
    // The numbers of the other table the caller reads (none: all of them): those are read with the selection,
    // which fails on one that holds no number, as the statement does; the others are read when asked for.
    QStringList numerosLidos;
    QString colunaMes;
    int mes = 0;
    QString colunaValor;
};

class JuncaoFechamento;

// The selected rows. Columns are named as the statement's result names them: the personnel's MATRICULA,
// SISTEMA, LOTACAO, FUNCAO, CPF and OBS, then the other table's, a repeated name ending in "_1".
class LinhasFechamento {
public:
    LinhasFechamento() = default;
    // Rows of a statement, by its column names.
    LinhasFechamento(const QStringList &colunas, QList<QVariantList> linhas);
    // One row by name.
    static LinhasFechamento deMapa(const QVariantMap &linha);

    const QStringList &colunas() const { return m_colunas; }
    qsizetype size() const { return m_linhas; }
    bool isEmpty() const { return m_linhas == 0; }
    // The column of a name (upper case); -1 when there is none.
    int coluna(const QString &nome) const { return m_indice.value(nome, -1); }

    // A value as the statement gives it (null when blank).
    QVariant valor(qsizetype linha, int coluna) const;
    // The value as a number (0 when null or no column).
    double numero(qsizetype linha, int coluna) const;
    // The value's text ("" when null or no column).
    QString texto(qsizetype linha, int coluna) const;

private:
    friend class JuncaoFechamento;
    void nomeia(const QStringList &colunas);
    double numeroLido(qsizetype linha, int coluna) const; // NaN when blank

    QStringList m_colunas;
    QHash<QString, int> m_indice;
    qsizetype m_linhas = 0;
    // Rows of a statement.
    QList<QVariantList> m_valores;
    // Rows read from the tables: per column where its value is; per row the two records, its numbers (NaN
    // for a blank one) and the values of other types.
    std::shared_ptr<const JuncaoFechamento> m_juncao;
    std::vector<int> m_origem;    // column -> place in the junction's columns
    std::vector<int> m_registros; // two per row: personnel record, other record
    std::vector<int> m_pessoas;   // per row its place among the personnel rows
    std::vector<double> m_numeros;
    std::vector<QVariant> m_outros;
};

// The month's personnel and the other table of a payroll kind, read once for all its groups.
class JuncaoFechamento : public std::enable_shared_from_this<JuncaoFechamento> {
public:
    ~JuncaoFechamento();
    // Reads the other table, and the personnel table unless `anterior` read the same one. nullptr when a key
    // column (MATRICULA, SISTEMA, LOTACAO, OBS) is not text: the statement selects those. A missing table or
    // column throws.
    static std::shared_ptr<JuncaoFechamento> abre(const PedidoFechamento &pedido,
                                                  const JuncaoFechamento *anterior = nullptr);
    // The rows of these departments and bond codes (one character each) that pass the request's condition, in
    // registration order; none when a condition's column is not a number (the statement selects those). A
    // value the statement would refuse (a number field holding no number) throws, as the statement does.
    std::optional<LinhasFechamento> seleciona(const PedidoFechamento &pedido, const QStringList &lotacoes,
                                              const QString &vinculos) const;

    // A servant lodged in a department whose code ends in "000", with the other table's LIQUIDO.
    struct Lotado {
        QString matricula, nome, lotacao;
        double liquido = 0;
    };
    // Every such servant, the dismissed too, ordered by department and name. A missing column throws.
    QList<Lotado> lotadosEmSecretaria() const;

private:
    friend class LinhasFechamento;
    JuncaoFechamento() = default;
    struct Pessoal;
    struct Dados;
    std::unique_ptr<Dados> d;
};

// The same selection as a statement of the SQL layer (the personnel's alias is its file's name without the
// extension): its text and parameters, and its rows.
QString sqlSelecaoFechamento(const PedidoFechamento &pedido, const QStringList &lotacoes,
                             const QString &vinculos, QVariantMap &parametros);
LinhasFechamento selecaoPorConsulta(sql::Connection &db, const PedidoFechamento &pedido,
                                    const QStringList &lotacoes, const QString &vinculos);

} // namespace krd
