/*
 * Chooses the next registration number from the entity's register row and appends a servant's
 * personnel, complement and payroll rows under it. The register row is locked first, then the
 * sequence is read afresh, the three tables are searched for the candidate number, and only then
 * is anything written, so the number is chosen from data read under the lock. The lock guard keeps
 * the row until the admission leaves, by return or by exception.
 */
#include "registry/admissao.h"

#include "registry/cadpessoal_regras.h"

#include "platform/xbase/table.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <vector>

namespace krd {

namespace {

const QString kMatricula = QStringLiteral("MATRICULA");

// The hold of the register's row for the length of a scope; another workstation holding it is waited for.
class TravaRegistro {
public:
    TravaRegistro(xbase::Table &t, int recno) : m_t(t), m_recno(recno) {}
    ~TravaRegistro()
    {
        // Only a lock that toma obtained is released; after a timed-out wait there is nothing of
        // ours to unlock.
        if (m_tida)
            m_t.unlockRecord(m_recno);
    }
    bool toma(int esperaMs)
    {
        QElapsedTimer relogio;
        relogio.start();
        // The lock is tried at least once, even with a wait of 0. Only RecordInUse is retried;
        // other errors go to the caller.
        for (;;) {
            try {
                m_t.lockRecord(m_recno);
                return m_tida = true;
            } catch (const xbase::RecordInUse &) {
                if (relogio.elapsed() >= esperaMs)
                    return false;
                QThread::msleep(5);
            }
        }
    }

private:
    xbase::Table &m_t;
    int m_recno;
    bool m_tida = false;
};

QList<QVariant> linha(const xbase::Table &t, const QVariantMap &valores, const QString &matricula)
{
    // Columns without a value stay as invalid QVariants and names the table lacks are dropped.
    // MATRICULA is set last, so it wins over one in `valores`; its index must exist, which `abre`
    // has checked.
    QList<QVariant> l(t.fields().size());
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        const int i = t.fieldIndex(it.key());
        if (i >= 0)
            l[i] = it.value();
    }
    l[t.fieldIndex(kMatricula)] = matricula;
    return l;
}

} // namespace

ResultadoAdmissao AdmiteFuncionario(const DadosAdmissao &dados, int esperaMs)
{
    const auto abre = [&](const QString &nome) {
        auto t = xbase::Table::open(xbase::resolvePath(dados.pasta, nome));
        if (t->fieldIndex(kMatricula) < 0)
            throw xbase::Error(t->path(), QStringLiteral("no MATRICULA column"));
        return t;
    };
    auto registro = xbase::Table::open(xbase::resolvePath(dados.pasta, QStringLiteral("KRDD9903.DBF")));
    const int fSeq = registro->fieldIndex(QStringLiteral("SEQMATRIC"));
    if (fSeq < 0 || registro->recordCount() < 1)
        throw xbase::Error(registro->path(), QStringLiteral("no entity register row with SEQMATRIC"));
    // Row 1 serves when the register has no CODIGO column or no row with the entity's code.
    int recno = 1;
    if (const int fCod = registro->fieldIndex(QStringLiteral("CODIGO")); fCod >= 0) {
        const QList<int> achados = registro->find({fCod}, {dados.codigoEntidade});
        if (!achados.isEmpty())
            recno = achados.first();
    }

    ResultadoAdmissao r;
    // Declared after `registro`, so it is destroyed first and unlocks while the table is still
    // open.
    TravaRegistro trava(*registro, recno);
    if (!trava.toma(esperaMs)) {
        r.situacao = ResultadoAdmissao::EmUso;
        return r;
    }
    // A copy buffered before the lock could hold a sequence another workstation has since raised.
    registro->forgetBufferedRecords();
    const int seq = registro->value(recno, fSeq).toInt();
    r.sequencia = seq;

    const QString prefixo = QStringLiteral("KRDD") + dados.codigoEntidade;
    std::unique_ptr<xbase::Table> tabelas[3] = {abre(prefixo + QStringLiteral("01.") + dados.mes),
                                                abre(QStringLiteral("KRDW9915.DBF")),
                                                abre(prefixo + QStringLiteral("02.") + dados.mes)};
    for (auto &t : tabelas)
        t->refresh();
    const auto emUso = [&](const QString &m) {
        for (auto &t : tabelas)
            if (!t->find({t->fieldIndex(kMatricula)}, {m}).isEmpty())
                return true;
        return false;
    };

    constexpr int kMaiorSequencia = 9999;
    if (seq >= kMaiorSequencia) {
        r.situacao = ResultadoAdmissao::Esgotada;
        return r;
    }
    r.matricula = NovaMatricula(dados.ano, seq); // the sequence + 1
    if (emUso(r.matricula)) {
        // Move the sequence past the used numbers that follow, so that the next admission finds a free one.
        int ultimaUsada = seq + 1;
        while (ultimaUsada < kMaiorSequencia && ultimaUsada - seq < kSaltoMaximoMatricula &&
               emUso(NovaMatricula(dados.ano, ultimaUsada)))
            ++ultimaUsada;
        registro->setValue(recno, fSeq, ultimaUsada);
        r.situacao = ResultadoAdmissao::Colisao;
        r.sequencia = ultimaUsada;
        return r;
    }

    // Personnel, complement, payroll; on a failure the rows already written are removed again.
    const QVariantMap vazio;
    const QVariantMap *valores[3] = {&dados.pessoal, &dados.complemento, &vazio};
    std::vector<std::pair<xbase::Table *, int>> escritos;
    try {
        for (int i = 0; i < 3; ++i) {
            xbase::Table &t = *tabelas[i];
            escritos.emplace_back(&t, t.append(linha(t, *valores[i], r.matricula)));
        }
        registro->setValue(recno, fSeq, seq + 1);
    } catch (...) {
        for (const auto &[t, rec] : escritos) {
            // A row that cannot be removed must not stop the removal of the others or replace the
            // original error.
            try {
                t->setDeleted(rec, true);
            } catch (...) {
            }
        }
        throw;
    }
    r.sequencia = seq + 1;
    return r;
}

} // namespace krd
