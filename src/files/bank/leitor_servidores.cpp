#include "files/bank/leitor_servidores.h"

#include <QHash>
#include <QRegularExpression>

namespace krd::files::bank {

namespace {

// The statement with only `nomes` in its select list, each as the whole row names it ("FOLHA.OBS AS OBS_1"):
// the same rows in the same order, the same values, without reading the other columns. The whole statement
// when a column is no plain column of a table of it.
QString soColunas(const Context &c, const QString &sql, const QStringList &nomes)
{
    const qsizetype from = sql.indexOf(QLatin1String("\nFROM "));
    if (from < 0 || nomes.isEmpty())
        return sql;
    // The tables of the statement by their names ("KRDD0101.JAN" PESSOAL).
    QHash<QString, QString> apelidos;
    static const QRegularExpression tabela(QStringLiteral("\"([^\"]+)\"\\s+(\\w+)"));
    for (auto it = tabela.globalMatch(sql, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        apelidos.insert(m.captured(1).toUpper(), m.captured(2));
    }
    QHash<QString, const sql::Column *> colunas;
    const sql::Statement todas = c.connection->prepare(sql);
    for (const sql::Column &col : todas.columns())
        colunas.insert(col.name.toUpper(), &col);
    QStringList lista;
    for (const QString &nome : nomes) {
        const sql::Column *col = colunas.value(nome.toUpper());
        if (!col)
            continue; // read as empty
        const QString apelido = apelidos.value(col->table.toUpper());
        if (apelido.isEmpty() || col->origin.isEmpty())
            return sql;
        lista << apelido + QLatin1Char('.') + col->origin + QStringLiteral(" AS ") + col->name;
    }
    if (lista.isEmpty())
        return sql;
    return QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + sql.mid(from);
}

} // namespace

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
    m_q.setSql(soColunas(m_c, cs.sql, nomes));
    for (auto it = cs.parametros.begin(); it != cs.parametros.end(); ++it)
        if (sql::Param *p = m_q.findParam(it.key()))
            p->setValue(it.value());
    m_q.open();
    m_campos.clear();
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
