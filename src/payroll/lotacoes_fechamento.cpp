/*
 * Collects the departments picked for a payroll closing and turns them into memo lines, a count
 * and a filter for the closing's statements. adiciona checks the code before it changes anything,
 * so a refused pick leaves no trace. condicao and quantidade only read what it gathered, and limpa
 * takes that state back to its start.
 */
#include "payroll/lotacoes_fechamento.h"

namespace krd {

// Compares with '0' to '9' because QChar::isDigit would also accept the digits of other scripts.
bool CodigoValido(const QString &codigo, int tamanho)
{
    if (codigo.size() != tamanho)
        return false;
    for (const QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool LotacoesFechamento::adiciona(const QString &codigo, const QString &descricao, const QString &orgao,
                                  const QString &unidade, const QString &orgaoFechamento,
                                  const QString &unidadeFechamento)
{
    // The code goes into a condition the closing appends to its statements: only six digits may.
    if (!CodigoValido(codigo, 6))
        return false;
    QString observacao;
    if (unidade != unidadeFechamento)
        observacao = QStringLiteral("ERRO NA UNIDADE");
    else if (orgao != orgaoFechamento)
        observacao = QStringLiteral("ERRO NA UNIDADE");
    MemoCondicoes << codigo + QStringLiteral(" - ") + descricao;
    MemoLotacoes << codigo;
    MemoFinaliza << QString::fromUtf8("==> Lotação: ") + codigo + QString::fromUtf8("  -  Órgão/Unidade: ") +
                        orgao + QLatin1Char(' ') + unidade + QLatin1Char(' ') + observacao;
    // m_picks starts at -1, so the first pick gives 1. Picking a code again raises the count once
    // more, while codigos still holds it once.
    m_picks = (m_picks < 0 ? 0 : m_picks) + 1;
    if (!codigos.contains(codigo))
        codigos << codigo;
    return true;
}

void LotacoesFechamento::limpa()
{
    MemoCondicoes.clear();
    MemoLotacoes.clear();
    MemoFinaliza.clear();
    codigos.clear();
    m_picks = -1;
}

QString LotacoesFechamento::condicao() const
{
    const QChar dq = u'"';
    if (codigos.isEmpty())
        return {};
    if (codigos.size() == 1)
        return QStringLiteral(" AND(LOTACAO=") + dq + codigos.first() + dq + QLatin1Char(')');
    QStringList termos;
    for (const QString &c : codigos)
        termos << QStringLiteral("(LOTACAO=") + dq + c + dq + QLatin1Char(')');
    return QStringLiteral(" AND(") + termos.join(QStringLiteral("or")) + QLatin1Char(')');
}

QString LotacoesFechamento::quantidade() const
{
    return m_picks < 0 ? QStringLiteral("99") : QString::number(m_picks);
}

} // namespace krd
