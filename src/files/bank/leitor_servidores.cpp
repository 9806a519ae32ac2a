/*
 * Steps through the servants of one run with a statement cut down to the columns the caller names.
 * coluna() gathers the names, abre() builds and opens the statement and looks up each field once,
 * and proximo() moves row by row. A column asked for after abre() would have no entry in m_campos,
 * so the order of these calls matters.
 */
#include "files/bank/leitor_servidores.h"

#include "files/selecao_colunas.h"
#include "platform/sql/connection.h"

namespace krd::files::bank {

LeitorServidores::LeitorServidores(const Context &c, VarianteCredito v)
    : m_c(c), m_v(v), m_q(c.connection, v == VarianteCredito::Mensal ? QStringLiteral("Qry_Pessoal_PagtoOnline")
                                                                     : QStringLiteral("Qry_Auxpagto13"))
{
}

Coluna LeitorServidores::coluna(const QString &nome, const QString &alternativa)
{
    m_nomes << nome.toUpper();
    m_alternativas << alternativa.toUpper();
    return Coluna(this, int(m_nomes.size()) - 1);
}

void LeitorServidores::abre()
{
    verificaTabelasServidores(m_c, m_v);
    const ConsultaServidores cs = consultaServidores(m_c, m_v);
    QStringList nomes;
    for (const QStringList *l : {&m_nomes, &m_alternativas})
        for (const QString &n : *l)
            if (!n.isEmpty() && !nomes.contains(n))
                nomes << n;
    m_q.closeIfActive();
    m_q.setSql(consultaComColunas(*m_c.connection, cs.sql, nomes));
    for (auto it = cs.parametros.begin(); it != cs.parametros.end(); ++it)
        if (sql::Param *p = m_q.findParam(it.key()))
            p->setValue(it.value());
    m_q.open();
    m_campos.clear();
    // A missing column still gets an entry, a null pointer, so that position i in m_campos keeps
    // matching the index held by the Coluna made for m_nomes[i].
    for (qsizetype i = 0; i < m_nomes.size(); ++i) {
        const ds::Field *f = m_q.findField(m_nomes[i]);
        if (!f && !m_alternativas[i].isEmpty())
            f = m_q.findField(m_alternativas[i]);
        m_campos.push_back(f);
    }
    m_inicio = true;
}

bool LeitorServidores::proximo()
{
    if (m_inicio) {
        m_inicio = false;
        m_q.first();
    } else {
        m_q.next();
    }
    return !m_q.eof();
}

} // namespace krd::files::bank
