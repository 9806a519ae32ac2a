/*
 * Turns the situation word of an OBS text into the wording each report prints. The attendance and
 * vacation lists share one table and an exact lookup, and compose their own text for a dismissal
 * and for the fund's sickness aid. The payroll sheet, its summary and the yearly record each go
 * through a table of their own, whose order and texts differ. The tables are constant and each
 * function only returns a result, so the calls may come in any order.
 */
#include "reports/situacoes.h"

#include "common/numbertext.h"
#include "common/text.h"

namespace krd::reports {

const std::array<PalavraSituacao, 23> &palavrasSituacao()
{
    // The array size is part of the type, here and in the header: a longer list does not compile,
    // while a shorter one leaves null pointers at the end for the lookup to compare with. The
    // words are plain ASCII and are read as Latin-1; the texts hold accents and must be read as
    // UTF-8.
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

// Walks the table from its start and returns the position of the equal word: "FERIAS" gives 11,
// "ELETIVO" gives 0. Since 0 is a valid result, callers must test for a negative value.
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
    // With no date, code or cause the fixed pieces still print: "DEMISSÃO / EXONERAÇÃO  EM  MOTIVO
    // *** - ***".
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
    // This word and "AUXFUNDO" have an empty text in the table, so both must be answered before
    // the general return below, which would print nothing for them.
    if (palavra == QLatin1String("DEMISSAO"))
        return demissao.achou ? linhaDemissao(demissao.data, demissao.codigo, demissao.causa)
                              : linhaDemissao(QDate(), QString(), QString());
    if (palavra == QLatin1String("AUXFUNDO"))
        return QStringLiteral("AUXILIO DOENCA ") + nomeImpost;
    return QString::fromUtf8(palavrasSituacao()[size_t(i)].texto);
}

QString textoSituacaoListaFerias(const QString &obs, const DemissaoEncontrada &demissao, const QString &nomeImpost)
{
    // These two words have texts in the shared table, so they must be stopped before the call
    // below.
    if (obs == QLatin1String("COMISSIONADO") || obs == QLatin1String("AGAPOSENTADORIA"))
        return {};
    return textoSituacaoComparece(obs, demissao, nomeImpost);
}

SituacaoFolha situacaoFolha(const QString &obsFolha, const QString &nomeImpost)
{
    struct Banner {
        const char *palavra, *banner;
    };
    // A null banner and an empty one differ: null marks a word that is recognised but neither
    // prints nor counts, while the empty one of "AUXFUNDO" is replaced below by a text holding the
    // fund's name.
    static const Banner banners[] = {
        {"ELETIVO", "*** LIC. MANDATO ELETIVO ***"},
        {"DEMISSAO", nullptr},
        {"RESCISAO", "*** DEMISSÃO ***"},
        {"MEDICA", "*** LICENÇA MÉDICA ***"},
        {"INSS", "*** LICENÇA INSS ***"},
        {"CONVENIADO", "*** CONVENIADO ***"},
        {"DISPOSICAO", "*** DISPOSIÇÃO SEM ÔNUS***"},
        {"PREMIO", "*** LICENÇA PRÊMIO ***"},
        {"AFASTAMENTO", "*** AFASTAMENTO ***"},
        {"DISPONIBILIDADE", "*** EM DISPONIBILIDADE ***"},
        {"GESTANTE", "*** LICENÇA MATERNIDADE ***"},
        {"LICENCA", "***LICENÇA SEM VENCIMENTO***"},
        {"FERIAS", "*** FÉRIAS ***"},
        {"AUXFUNDO", ""},
        {"APOSENTADORIA", "*** AFAST. APOSENTADORIA ***"},
        {"DISPOSICAO2", "*** DISPOSIÇÃO COM ÔNUS***"},
        {"SAUDE", "*** LIC. TRATAMENTO SAÚDE ***"},
        {"DOENCA", "*** LIC. DOENÇA P. FAMÍLIA ***"},
        {"MILITAR", "*** LIC. SERVIÇO MILITAR ***"},
        {"CONJUGE", "*** LIC. ACOMP. CONJUGE ***"},
        {"PARTICULAR", "*** LIC. INTERESSE PARTIC. ***"},
        {"ABANDONO", "*** PROC. ABANDONO CARGO ***"},
        {"COMISSIONADO", "* OPCAO CARGO COMISSIONADO *"},
        {"AGAPOSENTADORIA", "*** AGUARD. APOSENTADORIA ***"},
    };
    // Only this lookup trims: "FERIAS " is found here, but not by indiceSituacao or the yearly
    // record.
    const QString obs = obsFolha.trimmed();
    for (const Banner &b : banners) {
        if (obs != QLatin1String(b.palavra))
            continue;
        SituacaoFolha s;
        s.palavra = obs;
        // Returns with the word set, so the caller can tell a dismissal from a text that is no
        // word; this must come before the banner is read, as the pointer is null.
        if (!b.banner)
            return s; // DEMISSAO
        s.conta = true;
        const QString banner = obs == QLatin1String("AUXFUNDO")
                                   ? QStringLiteral("*** AUXILIO DOENCA ") + nomeImpost + QStringLiteral(" ***")
                                   : QString::fromUtf8(b.banner);
        s.linha = QLatin1Char(' ') + CompletaDireita(banner, obs == QLatin1String("LICENCA") ? 26 : 30);
        return s;
    }
    return {};
}

QString textoSituacoesResumo(const ContagemSituacao &contagem, int largura)
{
    struct Texto {
        const char *chave, *um, *varios;
    };
    // The order of this table is the order of the printed entries, whatever the order of the hash.
    // A null third text means that the same wording serves one and many.
    static const Texto textos[] = {
        {"SEMPROCESSAMENTO", "=SEM PROCESSAMENTO", nullptr},
        {"ADMITIDOS", "=A D M I T I D O", "=A D M I T I D O S"},
        {"ELETIVO", "=LIC. MANDATO ELETIVO", nullptr},
        {"RESCISAO", "=DEMITIDO/EXONERADO", "=DEMITIDOS/EXONERADOS"},
        {"MEDICA", "=LIC. MÉDICA", nullptr},
        {"INSS", "=LIC. I N S S", nullptr},
        {"CONVENIADO", "=CONVENIADO", "=CONVENIADOS"},
        {"DISPOSICAO", "=DISPOSIÇÃO SEM ÔNUS", nullptr},
        {"PREMIO", "=LIC. PRÊMIO", nullptr},
        {"AFASTAMENTO", "=AFASTAMENTO", nullptr},
        {"DISPONIBILIDADE", "=EM DISPONIBILIDADE", nullptr},
        {"GESTANTE", "=LIC. MATERNIDADE", nullptr},
        {"LICENCA", "=LIC. SEM VENCIMENTO", nullptr},
        {"FERIAS", "=F É R I A S", nullptr},
        {"AUXFUNDO", "=AUXÍLIO DOENÇA", nullptr},
        {"APOSENTADORIA", "=AFAST. APOSENTADORIA", nullptr},
        {"DISPOSICAO2", "=DISPOSIÇÃO COM ÔNUS", nullptr},
        {"SAUDE", "=LIC. TRATAMENTO SAÚDE", nullptr},
        {"DOENCA", "=LIC. DOENÇA FAMÍLIA", nullptr},
        {"MILITAR", "=LIC. SERVIÇO MILITAR", nullptr},
        {"CONJUGE", "=LIC. ACOMP. CONJUGE", nullptr},
        {"PARTICULAR", "=LIC. INTERESSE PARTIC.", nullptr},
        {"ABANDONO", "=PROC. ABANDONO CARGO", nullptr},
        {"COMISSIONADO", "=CARGO COMISSIONADO", nullptr},
        {"AGAPOSENTADORIA", "=AGUARD. APOSENTADORIA", nullptr},
    };
    QString out;
    for (const Texto &t : textos) {
        const int n = contagem.value(QLatin1String(t.chave));
        if (n == 0)
            continue;
        // A count of 2 for "CONVENIADO" takes "=CONVENIADOS"; 2 for "FERIAS" keeps "=F É R I A S",
        // having no plural.
        const char *texto = n >= 2 && t.varios ? t.varios : t.um;
        // Entries are joined without a separator; the fixed width of each one, three digits plus
        // `largura`, is what lets the line be read in columns.
        out += FormataNumeroAlinhado(QStringLiteral("000"), n) + CompletaDireita(QString::fromUtf8(texto), largura);
    }
    return out;
}

QStringList linhasSituacaoFicha(const std::array<QString, 12> &obsFolha)
{
    struct Rotulo {
        const char *palavra, *rotulo;
    };
    // "DEMISSAO" and "RESCISAO" have no label here, so months holding them add no line.
    static const Rotulo rotulos[] = {
        {"FERIAS", " F É R I A S             - "},
        {"LICENCA", " LICENÇA SEM REMUNERAÇÃO - "},
        {"GESTANTE", " LICENÇA MATERNIDADE     - "},
        {"DISPONIBILIDADE", " EM DISPONIBILIDADE     - "},
        {"AFASTAMENTO", " AFASTAMENTO            - "},
        {"PREMIO", " LICENÇA PRÊMIO          - "},
        {"DISPOSICAO", " DISPOSIÇÃO SEM ÔNUS     - "},
        {"CONVENIADO", " CONVENIADO              - "},
        {"INSS", " LICENÇA I N S S         - "},
        {"MEDICA", " LICENÇA MÉDICA          - "},
        {"ELETIVO", " LIC. MANDATO ELETIVO    - "},
        {"AUXFUNDO", " AUXILIO DOENCA          - "},
        {"APOSENTADORIA", " AFAST. APOSENTADORIA    - "},
        {"DISPOSICAO2", " DISPOSIÇÃO COM ÔNUS     - "},
        {"SAUDE", " LIC. TRATAMENTO SAÚDE   - "},
        {"DOENCA", " LIC. DOENÇA P. FAMÍLIA  - "},
        {"MILITAR", " LIC. SERVIÇO MILITAR    - "},
        {"CONJUGE", " LIC. ACOMP. CONJUGE     - "},
        {"PARTICULAR", " LIC. INTERESSE PARTIC.  - "},
        {"ABANDONO", " PROC. ABANDONO CARGO    - "},
        {"COMISSIONADO", " OPCAO CARGO COMISSIONADO- "},
        {"AGAPOSENTADORIA", " AGUARD. APOSENTADORIA   - "},
    };
    static const char *marcas[12] = {"*JAN*", "*FEV*", "*MAR*", "*ABR*", "*MAI*", "*JUN*",
                                     "*JUL*", "*AGO*", "*SET*", "*OUT*", "*NOV*", "*DEZ*"};
    QStringList linhas;
    for (const Rotulo &r : rotulos) {
        QString meses;
        // "FERIAS" in January and July gives one line ending in "*JAN**JUL*"; a word found in no
        // month leaves `meses` empty and adds no line.
        for (size_t m = 0; m < 12; ++m)
            if (obsFolha[m] == QLatin1String(r.palavra))
                meses += QLatin1String(marcas[m]);
        if (!meses.isEmpty())
            linhas << QString::fromUtf8(r.rotulo) + meses;
    }
    return linhas;
}

} // namespace krd::reports
