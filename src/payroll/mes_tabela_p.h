// A record-level table pointed at one of the working month's files for the time of a run over the month, and
// given back as it was (name, open state and row) when the run ends, whatever way it ends.
#pragma once

#include "payroll/calculo_p.h"

#include "platform/dataset/dstable.h"

namespace krd::calculo {

class MesDaTabela {
public:
    MesDaTabela(ds::DataSet *d, const QString &nome) : m_d(d), m_t(dynamic_cast<ds::Table *>(d))
    {
        m_ativa = d->active();
        if (m_ativa && d->findField(QStringLiteral("MATRICULA")))
            m_matricula = texto(d, QStringLiteral("MATRICULA"));
        if (m_t) {
            m_nome = m_t->tableName();
            if (m_ativa && m_nome.compare(nome, Qt::CaseInsensitive) != 0)
                m_t->close();
            m_t->setTableName(nome);
        }
        if (!d->active())
            d->open();
    }
    ~MesDaTabela()
    {
        try {
            if (m_d->state() == ds::State::Edit || m_d->state() == ds::State::Insert)
                m_d->cancel();
            if (m_t && m_t->tableName() != m_nome) {
                m_t->close();
                m_t->setTableName(m_nome);
                if (m_ativa)
                    m_t->open();
            }
            if (!m_ativa)
                m_d->closeIfActive();
            else if (!m_matricula.isEmpty())
                m_d->locate(QStringLiteral("MATRICULA"), m_matricula);
        } catch (...) {
            // giving the table back must not hide the run's own result
        }
    }
    MesDaTabela(const MesDaTabela &) = delete;
    MesDaTabela &operator=(const MesDaTabela &) = delete;

private:
    ds::DataSet *m_d;
    ds::Table *m_t;
    QString m_nome;
    QString m_matricula;
    bool m_ativa = false;
};

} // namespace krd::calculo
