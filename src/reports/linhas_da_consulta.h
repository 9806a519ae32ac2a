// Rows a report reads by position while its pages are laid out, without holding them all: a query stepped
// as the layout goes (only the rows around the one printed are kept), and the data set the report's bands
// walk, whose rows are made when read.
//
//   auto fonte = std::make_shared<LinhasDaConsulta>(db, texto + " ORDER BY NOME", parametros, total);
//   LinhasPorPosicao posicoes(QStringLiteral("Qry_Pessoal"), {{"INDICE", ds::FieldType::Integer}});
//   posicoes.total = fonte->size();
//   posicoes.linha = [](qsizetype i) { return QVariantList{int(i)}; };
//   ... in a band: QVariantMap servidor = fonte->mapa(posicao);
#pragma once

#include "platform/dataset/dataset.h"
#include "platform/sql/connection.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace krd::kinds {
struct SelecaoFeita;
}

namespace krd::reports {

// Told after a report whose rows changed while it was laid out.
inline constexpr const char *kLinhasMudaram =
    "Os servidores selecionados mudaram enquanto o relatório era gerado; gere-o novamente.";

// The rows of a report in printing order, by position.
class FonteLinhas {
public:
    virtual ~FonteLinhas() = default;
    virtual qsizetype size() const = 0;
    virtual QString texto(qsizetype posicao, const QString &coluna) const = 0;
    // Every column by its name in upper case (the first of a repeated name).
    virtual QVariantMap mapa(qsizetype posicao) const = 0;
    // A position the source could not give (the rows changed since they were counted): printed as nothing.
    virtual bool falta(qsizetype) const { return false; }
    // Whether the rows read differ from those counted.
    virtual bool mudou() const { return false; }
    // Before a layout: the rows read afresh from the first.
    virtual void reinicia() {}
};

// A result's column names in upper case: a name repeated in the result is found, and mapped, by its first
// column.
class NomesColunas {
public:
    explicit NomesColunas(const QList<sql::Column> &colunas);
    // The first column of that name (case ignored); -1 when none.
    int indice(const QString &nome) const { return m_indice.value(nome.toUpper(), -1); }
    QVariantMap mapa(const QVariantList &valores) const;

private:
    QStringList m_nomes;
    std::vector<bool> m_primeira; // the first column of its name
    QHash<QString, int> m_indice;
};

// A query read while the report is laid out: a window of the rows around the one asked for is held, and the
// first row (a layout goes back to it at its end); asking for an earlier row runs the query again. `total`
// is how many rows the caller counted; rows that `aceita` refuses are skipped and take no position.
class LinhasDaConsulta : public FonteLinhas {
public:
    LinhasDaConsulta(sql::Connection &db, const QString &texto, const QVariantMap &parametros, qsizetype total,
                     std::function<bool(const sql::Statement &)> aceita = {});

    qsizetype size() const override { return m_total; }
    // The first column of that name (case ignored); -1 when none.
    int coluna(const QString &nome) const { return m_nomes.indice(nome); }
    const QVariantList &valores(qsizetype posicao) const { return linha(posicao).valores; }
    QString texto(qsizetype posicao, const QString &coluna) const override;
    QVariantMap mapa(qsizetype posicao) const override;
    bool falta(qsizetype posicao) const override { return linha(posicao).falta; }
    bool mudou() const override { return m_mudou; }
    void reinicia() override;

protected:
    void marcaMudanca() const { m_mudou = true; }

private:
    struct Linha {
        QVariantList valores;
        bool falta = false;
    };
    static constexpr size_t kJanela = 8;

    bool proxima() const;
    void recomeca() const;
    const Linha &linha(qsizetype posicao) const;

    mutable sql::Statement m_consulta;
    qsizetype m_total;
    std::function<bool(const sql::Statement &)> m_aceita;
    NomesColunas m_nomes;
    mutable std::deque<Linha> m_janela;
    mutable qsizetype m_inicio = 0; // the position of the window's first row
    mutable bool m_fim = false;
    mutable bool m_mudou = false;
    mutable std::optional<Linha> m_primeiraLinha;
};

// The rows of a selection the window handed (kinds::SelecaoFeita) in the order given (numbers of its rows),
// each row's columns read by its record numbers when it is asked for (the last few kept). A row whose records
// are gone or deleted since the selection is one the source could not give.
class LinhasPorRegistro : public FonteLinhas {
public:
    LinhasPorRegistro(sql::Connection &db, std::shared_ptr<const kinds::SelecaoFeita> selecao,
                      std::vector<qsizetype> ordem);

    qsizetype size() const override { return qsizetype(m_ordem.size()); }
    QString texto(qsizetype posicao, const QString &coluna) const override;
    QVariantMap mapa(qsizetype posicao) const override;
    bool falta(qsizetype posicao) const override { return linha(posicao).falta; }
    bool mudou() const override { return m_mudou; }

private:
    struct Linha {
        qsizetype posicao = -1;
        QVariantList valores;
        bool falta = false;
    };
    static constexpr size_t kGuardadas = 16;
    const Linha &linha(qsizetype posicao) const;

    std::shared_ptr<const kinds::SelecaoFeita> m_selecao;
    std::vector<qsizetype> m_ordem;
    mutable sql::Statement m_ambos, m_pessoal, m_folha;
    int m_rp = -1, m_rf = -1;
    NomesColunas m_nomes;
    mutable std::deque<Linha> m_guardadas;
    mutable bool m_mudou = false;
};

// A read-only data set of `total` rows with the fields given, each row made by `linha` when it is read (the
// data set's own small cache aside, nothing is kept).
class LinhasPorPosicao : public ds::DataSet {
public:
    LinhasPorPosicao(const QString &nome, QList<ds::FieldDef> campos);
    qsizetype total = 0;
    std::function<QVariantList(qsizetype posicao)> linha;

protected:
    QList<ds::FieldDef> openSource() override { return m_campos; }
    QList<ds::RowKey> sourceRows() override;
    QVariantList readRow(ds::RowKey key) const override;
    void closeSource() override {}
    bool canModify() const override { return false; }

private:
    QList<ds::FieldDef> m_campos;
};

} // namespace krd::reports
