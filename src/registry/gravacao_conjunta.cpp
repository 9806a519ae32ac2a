/*
 * Queues changes to rows of several tables and writes them in one step. linha only records a
 * request; grava() makes passes over the queue: check the named values, hold the rows, read and
 * change them, check again, write. MotivoRecusa gives the text for both checks, and a refusal
 * leaves grava() as ValorRecusado before the first write. The tables are kept as pointers, so they
 * must outlive grava().
 */
#include "registry/gravacao_conjunta.h"

#include "platform/xbase/codepage.h"
#include "platform/xbase/table.h"

#include <string>

namespace krd {

// Answers empty for a column the table lacks, so unknown names pass. Characters outside the code
// page are reported before length, each one once; codes below 0x80 are not looked up.
QString MotivoRecusa(const xbase::Table &t, const QString &coluna, const QVariant &valor)
{
    const int f = t.fieldIndex(coluna);
    if (f < 0 || t.canStore(f, valor))
        return {};
    const QString nome = t.fields().at(f).name;
    if (valor.typeId() == QMetaType::QString) {
        const QString texto = valor.toString();
        QString fora;
        if (const xbase::CodePage *cp = xbase::CodePage::forNumber(t.codePage()))
            for (const QChar c : texto)
                if (c.unicode() >= 0x80 && cp->byteOf(c.unicode()) < 0 && !fora.contains(c))
                    fora += c;
        if (!fora.isEmpty())
            return QStringLiteral("O campo ") + nome +
                   QStringLiteral(" contém caracteres que o arquivo não aceita: ") + fora +
                   QStringLiteral(". Corrija-o antes de gravar.");
        if (t.fields().at(f).type == xbase::FieldType::Character)
            return QStringLiteral("O campo ") + nome + QStringLiteral(" tem mais de %1 caracteres. Corrija-o antes de gravar.")
                                                          .arg(t.fields().at(f).length);
    }
    return QStringLiteral("O valor do campo ") + nome + QStringLiteral(" não cabe no arquivo. Corrija-o antes de gravar.");
}

void GravacaoConjunta::linha(xbase::Table &t, int recno, const QVariantMap &valores)
{
    m_linhas.push_back({&t, recno, valores, {}});
}

void GravacaoConjunta::linha(xbase::Table &t, int recno, Alteracao alteracao)
{
    m_linhas.push_back({&t, recno, {}, std::move(alteracao)});
}

void GravacaoConjunta::grava()
{
    // The index used in the throw is valid, because a column the table lacks never gets a reason.
    const auto confere = [](const xbase::Table &t, const QString &coluna, const QVariant &valor) {
        const QString motivo = MotivoRecusa(t, coluna, valor);
        if (!motivo.isEmpty())
            throw ValorRecusado(t.fields().at(t.fieldIndex(coluna)).name, motivo);
    };
    // What the operator typed is checked before any row is held.
    for (const Linha &l : m_linhas)
        for (auto it = l.valores.cbegin(); it != l.valores.cend(); ++it)
            confere(*l.tabela, it.key(), it.value());

    // Every row held before any is written; the holds taken here are given back at the end.
    struct Tida {
        xbase::Table *tabela;
        int recno;
    };
    std::vector<Tida> tidas;
    // A failed release is swallowed so that the remaining holds are still given back and the error
    // under way is not replaced.
    const auto solta = [&] {
        for (const Tida &h : tidas) {
            try {
                h.tabela->unlockRecord(h.recno);
            } catch (...) {
            }
        }
    };
    struct Escrita {
        xbase::Table *tabela;
        int recno;
        std::string antes;
        QList<QVariant> depois;
    };
    std::vector<Escrita> escritas;
    try {
        for (const Linha &l : m_linhas) {
            if (!l.tabela->holdsRecord(l.recno)) {
                l.tabela->lockRecord(l.recno);
                tidas.push_back({l.tabela, l.recno});
            }
        }
        // The rows as stored now, and what they become.
        for (const Linha &l : m_linhas) {
            xbase::Table &t = *l.tabela;
            // Buffered copies may be older than the hold, so they are dropped before the row is
            // read.
            t.forgetBufferedRecords();
            Escrita e{&t, l.recno, {}, t.record(l.recno)};
            t.recordBytes(l.recno, e.antes);
            for (auto it = l.valores.cbegin(); it != l.valores.cend(); ++it)
                if (const int f = t.fieldIndex(it.key()); f >= 0)
                    e.depois[f] = it.value();
            // Runs after the named values are in place and sees the whole row in field order.
            if (l.alteracao)
                l.alteracao(e.depois);
            // Every column is checked again, since alteracao may have touched any of them.
            for (int f = 0; f < int(t.fields().size()); ++f)
                confere(t, t.fields().at(f).name, e.depois.value(f));
            escritas.push_back(std::move(e));
        }
        // All written, or none.
        size_t feitas = 0;
        // feitas counts the rows finished: when the third row fails it is 2, and rows 0 and 1 get
        // their earlier bytes back.
        try {
            for (; feitas < escritas.size(); ++feitas) {
                Escrita &e = escritas[feitas];
                if (e.depois != e.tabela->record(e.recno))
                    e.tabela->update(e.recno, e.depois);
            }
        } catch (...) {
            for (size_t i = 0; i < feitas; ++i) {
                try {
                    escritas[i].tabela->restoreRecord(escritas[i].recno, escritas[i].antes);
                } catch (...) {
                }
            }
            throw;
        }
    } catch (...) {
        solta();
        throw;
    }
    solta();
}

} // namespace krd
