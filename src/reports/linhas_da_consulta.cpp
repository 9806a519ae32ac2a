/*
 * Turns a row position into column values, going to the database when a position is asked for. In
 * both sources texto(), mapa() and falta() go through linha(), which keeps a few recent rows, so
 * these const calls move a statement and change mutable state that they share. One source steps a
 * single ordered query and does best when positions rise; the other looks up the records of one
 * position at a time. LinhasPorPosicao is the data set whose row keys are such positions.
 */
#include "reports/linhas_da_consulta.h"

#include "kinds/linhas_selecao.h"

#include <numeric>

namespace krd::reports {

NomesColunas::NomesColunas(const QList<sql::Column> &colunas)
{
    // Columns NOME, LOTACAO, nome give m_primeira true, true, false and leave NOME at index 0, so
    // in mapa() the third column does not overwrite the first.
    for (int i = 0; i < colunas.size(); ++i) {
        const QString nome = colunas[i].name.toUpper();
        m_primeira.push_back(!m_indice.contains(nome));
        m_nomes << nome;
        if (m_primeira.back())
            m_indice.insert(nome, i);
    }
}

QVariantMap NomesColunas::mapa(const QVariantList &valores) const
{
    QVariantMap m;
    for (int i = 0; i < valores.size() && i < m_nomes.size(); ++i)
        if (m_primeira[size_t(i)])
            m.insert(m_nomes[i], valores[i]);
    return m;
}

LinhasDaConsulta::LinhasDaConsulta(sql::Connection &db, const QString &texto, const QVariantMap &parametros,
                                   qsizetype total, std::function<bool(const sql::Statement &)> aceita)
    : m_consulta(db.prepare(texto)), m_total(total), m_aceita(std::move(aceita)), m_nomes(m_consulta.columns())
{
    m_consulta.bindAll(parametros);
}

QString LinhasDaConsulta::texto(qsizetype posicao, const QString &coluna) const
{
    const int i = this->coluna(coluna);
    return i < 0 ? QString() : linha(posicao).valores.value(i).toString();
}

QVariantMap LinhasDaConsulta::mapa(qsizetype posicao) const
{
    return m_nomes.mapa(linha(posicao).valores);
}

void LinhasDaConsulta::reinicia()
{
    if (m_inicio == 0 && m_janela.size() <= 1)
        return; // nothing read past the first row
    // recomeca() leaves m_mudou and m_primeiraLinha alone because linha() also calls it in the
    // middle of a layout; they are cleared here, for a new one.
    recomeca();
    m_mudou = false;
    m_primeiraLinha.reset();
}

bool LinhasDaConsulta::proxima() const
{
    while (m_consulta.next())
        if (!m_aceita || m_aceita(m_consulta))
            return true;
    return false;
}

void LinhasDaConsulta::recomeca() const
{
    m_consulta.reset();
    m_janela.clear();
    m_inicio = 0;
    m_fim = false;
}

const LinhasDaConsulta::Linha &LinhasDaConsulta::linha(qsizetype posicao) const
{
    if (posicao == 0 && m_primeiraLinha)
        return *m_primeiraLinha;
    // The statement goes forward only: with rows 12 to 19 in the window, asking for 5 runs the
    // query again and reads 0 to 5.
    if (posicao < m_inicio)
        recomeca();
    // With positions 0 to 7 held, asking for 8 reads one row, drops position 0 and sets m_inicio
    // to 1, so the result is at index 8 - 1 = 7.
    while (m_inicio + qsizetype(m_janela.size()) <= posicao) {
        const qsizetype lida = m_inicio + qsizetype(m_janela.size());
        Linha l;
        if (!m_fim && proxima()) {
            l.valores = m_consulta.row();
        } else {
            // Fewer rows than counted: the last one's values keep the group, and nothing prints.
            m_fim = true;
            m_mudou = true;
            l.falta = true;
            if (!m_janela.empty())
                l.valores = m_janela.back().valores;
        }
        // At the last counted row one more step tells whether the query has extra rows; l.valores
        // is filled before it, since the step moves the statement on.
        if (lida + 1 == m_total && !m_fim && proxima())
            m_mudou = true; // more rows than counted
        if (lida == 0)
            m_primeiraLinha = l;
        m_janela.push_back(std::move(l));
        if (m_janela.size() > kJanela) {
            m_janela.pop_front();
            ++m_inicio;
        }
    }
    return m_janela[size_t(posicao - m_inicio)];
}

// The names come from m_ambos alone, so the three queries must return the same columns in the same
// order. The initializers read m_selecao because the parameter has already been moved from.
LinhasPorRegistro::LinhasPorRegistro(sql::Connection &db, std::shared_ptr<const kinds::SelecaoFeita> selecao,
                                     std::vector<qsizetype> ordem)
    : m_selecao(std::move(selecao)), m_ordem(std::move(ordem)), m_ambos(db.prepare(m_selecao->sqlLinhaAmbos)),
      m_pessoal(db.prepare(m_selecao->sqlLinhaPessoal)), m_folha(db.prepare(m_selecao->sqlLinhaFolha)),
      m_nomes(m_ambos.columns())
{
    m_rp = m_selecao->chaves.coluna(QStringLiteral("RP")).indice;
    m_rf = m_selecao->chaves.coluna(QStringLiteral("RF")).indice;
}

QString LinhasPorRegistro::texto(qsizetype posicao, const QString &coluna) const
{
    const int i = m_nomes.indice(coluna);
    return i < 0 ? QString() : linha(posicao).valores.value(i).toString();
}

QVariantMap LinhasPorRegistro::mapa(qsizetype posicao) const
{
    return m_nomes.mapa(linha(posicao).valores);
}

const LinhasPorRegistro::Linha &LinhasPorRegistro::linha(qsizetype posicao) const
{
    for (const Linha &l : m_guardadas)
        if (l.posicao == posicao)
            return l;
    Linha l;
    l.posicao = posicao;
    if (posicao >= 0 && posicao < size()) {
        const qsizetype i = m_ordem[size_t(posicao)];
        const kinds::LinhasSelecionadas &chaves = m_selecao->chaves;
        const QVariant rp = chaves.valor(i, kinds::LinhasSelecionadas::Coluna{m_rp}),
                       rf = chaves.valor(i, kinds::LinhasSelecionadas::Coluna{m_rf});
        // A null RP picks m_folha, otherwise a null RF picks m_pessoal, and two values pick
        // m_ambos; a null key is not bound.
        sql::Statement &st = rp.isNull() ? m_folha : rf.isNull() ? m_pessoal : m_ambos;
        st.reset();
        if (!rp.isNull())
            st.bind(QStringLiteral("RP"), rp);
        if (!rf.isNull())
            st.bind(QStringLiteral("RF"), rf);
        if (st.next()) {
            l.valores = st.row();
            st.reset();
        } else {
            l.falta = true;
            m_mudou = true;
        }
    } else {
        // A position outside the list is missing too, but does not count as a change of the rows.
        l.falta = true;
    }
    if (l.falta && !m_guardadas.empty())
        l.valores = m_guardadas.back().valores; // the last one's values keep the group, and nothing prints
    m_guardadas.push_back(std::move(l));
    if (m_guardadas.size() > kGuardadas)
        m_guardadas.pop_front();
    return m_guardadas.back();
}

LinhasPorPosicao::LinhasPorPosicao(const QString &nome, QList<ds::FieldDef> campos)
    : ds::DataSet(nome), m_campos(std::move(campos))
{
}

QList<ds::RowKey> LinhasPorPosicao::sourceRows()
{
    // The keys are made from total as it stands now, so it must be set before they are asked for;
    // 3 gives 0, 1, 2.
    QList<ds::RowKey> rows(total);
    std::iota(rows.begin(), rows.end(), ds::RowKey(0));
    return rows;
}

QVariantList LinhasPorPosicao::readRow(ds::RowKey key) const
{
    return key >= 0 && key < total && linha ? linha(qsizetype(key)) : QVariantList();
}

} // namespace krd::reports
