// Rows of several tables written as one step: every value checked, every row held, then all written; a
// failure leaves every row as it was.
//
//   krd::GravacaoConjunta g;
//   g.linha(*pessoal.engine(), recno, valoresPorColuna);           // the new values of some columns
//   g.linha(*folha, recnoFolha, [](QList<QVariant> &v) { ... });   // computed from the row as stored
//   g.grava();   // ValorRecusado, xbase::RecordInUse or xbase::Error with nothing written
//
// The rows are held (xbase::Table::lockRecord) before anything is read for the write, and released afterwards
// when the hold was taken here; a row the table object already held stays held. A failed write puts back the
// bytes of every row already written.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <stdexcept>
#include <vector>

namespace xbase {
class Table;
}

namespace krd {

// A value a table cannot store: the column, and the Portuguese text for the operator.
class ValorRecusado : public std::runtime_error {
public:
    ValorRecusado(const QString &coluna, const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), coluna(coluna), mensagem(mensagem)
    {
    }
    QString coluna;
    QString mensagem;
};

// The operator's text for a value `t` cannot store in `coluna`; empty when it can.
QString MotivoRecusa(const xbase::Table &t, const QString &coluna, const QVariant &valor);

class GravacaoConjunta {
public:
    using Alteracao = std::function<void(QList<QVariant> &valores)>;

    // The row takes these values by column name (names the table lacks are ignored).
    void linha(xbase::Table &t, int recno, const QVariantMap &valores);
    // The row is changed by `alteracao` from its values as stored when held.
    void linha(xbase::Table &t, int recno, Alteracao alteracao);

    // Checks the values given by name, holds every row, reads and changes them, checks again and writes them.
    void grava();

private:
    struct Linha {
        xbase::Table *tabela;
        int recno;
        QVariantMap valores;
        Alteracao alteracao;
    };
    std::vector<Linha> m_linhas;
};

} // namespace krd
