#include "reports/situacoes.h"

namespace krd::reports {

const std::array<PalavraSituacao, 23> &palavrasSituacao()
{
    static const std::array<PalavraSituacao, 23> t{{
        {"ELETIVO", "LIC. MANDATO ELETIVO"},
        {"DEMISSAO", ""},
        {"MEDICA", "LICENÇA MÉDICA"},
        {"INSS", "LICENÇA I N S S"},
        {"CONVENIADO", "CONVENIADO"},
        {"DISPOSICAO", "DISPOSIÇÃO SEM ÔNUS"},
        {"PREMIO", "LICENÇA PRÊMIO"},
        {"AFASTAMENTO", "AFASTAMENTO"},
        {"DISPONIBILIDADE", "EM DISPONIBILIDADE"},
        {"GESTANTE", "LICENÇA MATERNIDADE"},
        {"LICENCA", "LICENÇA SEM REMUNERAÇÃO"},
        {"FERIAS", "F É R I A S"},
        {"AUXFUNDO", ""},
        {"APOSENTADORIA", "AFAST. APOSENTADORIA"},
        {"DISPOSICAO2", "DISPOSIÇÃO COM ÔNUS"},
        {"SAUDE", "LIC. TRATAMENTO SAÚDE"},
        {"DOENCA", "LIC. DOENÇA P. FAMÍLIA"},
        {"MILITAR", "LIC. SERVIÇO MILITAR"},
        {"CONJUGE", "LIC. ACOMP. CONJUGE"},
        {"PARTICULAR", "LIC. INTERESSE PARTIC."},
        {"ABANDONO", "PROC. ABANDONO CARGO"},
        {"COMISSIONADO", "OPCAO CARGO COMISSIONADO"},
        {"AGAPOSENTADORIA", "AGUARD. APOSENTADORIA"},
    }};
    return t;
}

int indiceSituacao(const QString &obs)
{
    const auto &t = palavrasSituacao();
    for (size_t i = 0; i < t.size(); ++i)
        if (obs == QLatin1String(t[i].palavra))
            return int(i);
    return -1;
}

QString linhaDemissao(const QDate &data, const QString &codigo, const QString &causa)
{
    return QStringLiteral("DEMISSÃO / EXONERAÇÃO  EM ") +
           (data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString()) +
           QStringLiteral(" MOTIVO *** ") + codigo + QLatin1Char('-') + causa + QStringLiteral(" ***");
}

QString textoSituacaoComparece(const QString &obs, const DemissaoEncontrada &demissao, const QString &nomeImpost)
{
    const int i = indiceSituacao(obs);
    if (i < 0)
        return {};
    const QLatin1String palavra(palavrasSituacao()[size_t(i)].palavra);
    if (palavra == QLatin1String("DEMISSAO"))
        return demissao.achou ? linhaDemissao(demissao.data, demissao.codigo, demissao.causa)
                              : linhaDemissao(QDate(), QString(), QString());
    if (palavra == QLatin1String("AUXFUNDO"))
        return QStringLiteral("AUXILIO DOENCA ") + nomeImpost;
    return QString::fromUtf8(palavrasSituacao()[size_t(i)].texto);
}

} // namespace krd::reports
