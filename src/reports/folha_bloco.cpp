/*
 * Composes the payroll sheet as fixed-width text: a block of earnings and deductions per servant,
 * then a group's summary and its contribution guide. compoeBloco turns one payroll row into two
 * text columns and adds the same amounts to the caller's TotaisFolha. compoeResumo turns those
 * totals into the summary, keeps a copy in its result and clears the caller's object for the next
 * group; compoeGuia then works from that result. The calls must follow this order, with one
 * TotaisFolha for the servants of a group. The remaining functions supply identification texts and
 * signature lines.
 */
#include "reports/folha_bloco.h"

#include "common/numbertext.h"
#include "common/text.h"
#include "reports/campos_funcionario.h"
#include "reports/regras_documentos.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace krd::reports {

namespace {

// Picture of a single amount, 10 characters wide. kTotal below has 12, for sums; the column
// arithmetic in compoeBloco and compoeResumo relies on both widths.
const QString kValor = QStringLiteral("###,##0.00");
const QString kTotal = QStringLiteral("#####,##0.00");

// The general number text (no trailing zeros, decimal comma, no grouping): 30, 12,5.
QString numero(double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0,3 and not as
    // 0,30000000000000004.
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString inteiro(double v)
{
    // Rounds to the nearest whole number instead of cutting the fraction: 2.5 gives "3".
    return QString::number(qRound64(v));
}

QString preencheEsquerda(const QString &texto, int n)
{
    // Text longer than n is never cut; it goes through whole and pushes the rest of the line to
    // the right.
    return texto.size() >= n ? texto : QString(n - texto.size(), QLatin1Char(' ')) + texto;
}

// A column memo: starts with one empty line; a line replaces the first when that one is blank.
void poe(QStringList &memo, const QString &linha)
{
    // A memo holding one empty line becomes {A} after the first call and {A, B} after the second.
    // Code that appends with << directly leaves the empty first line in place.
    if (!memo.isEmpty() && memo.first().trimmed().isEmpty())
        memo.first() = linha;
    else
        memo << linha;
}

// Typed access to a row by column name. A missing column reads as 0 or as an empty text, so tem is
// the way to tell absent from zero. It keeps a reference, so the map must outlive the object.
class Linha {
public:
    explicit Linha(const QVariantMap &m) : m_m(m) {}
    double n(const QString &c) const { return m_m.value(c).toDouble(); }
    QString t(const QString &c) const { return m_m.value(c).toString(); }
    bool tem(const QString &c) const { return m_m.contains(c); }
    const QVariantMap &m_m;
};

} // namespace

// Returns the rate of the first band that holds the base, both ends included. A base outside the
// bands gets the last band's rate: with 0 to 1000 at 8 and 1000.01 to 2000 at 9, a base of 1000
// gives 8 and 2500 gives 9. The list must therefore be in ascending order; an empty one gives 0.
double aliquotaDaFaixa(const QList<FaixaAliquota> &faixas, double base)
{
    for (const FaixaAliquota &f : faixas)
        if (f.VALINF <= base && base <= f.VALSUP)
            return f.ALIQUOTA;
    return faixas.isEmpty() ? 0 : faixas.last().ALIQUOTA;
}

// Code 4, description 26, quantity 6 and a separator of three characters put the amount after
// column 39. Lines built by hand elsewhere have to keep to that column.
QString linhaItem(const QString &codigo, const QString &descricao, const QString &quantidade,
                  const QString &separador, double valor)
{
    return CompletaDireita(QLatin1Char(' ') + codigo, 4) + CompletaDireita(descricao, 26) +
           preencheEsquerda(quantidade, 6) + separador + FormataNumeroAlinhado(kValor, valor);
}

// Adds to t as a side effect, even for a servant without movement, so composing the same row twice
// counts it twice. Edition 0 gives the full sheet and 1 the advance alone; other values give just
// the situation, the counts and the closing. classificacao may be null.
BlocoFolha compoeBloco(const QVariantMap &valores, const ReferenciasFolha &r, int edicao, TotaisFolha &t,
                       ClassificacaoContabil *classificacao)
{
    const Linha l(valores);
    BlocoFolha b;
    b.proventos << QString();
    b.descontos << QString();
    // Lines are counted apart from the lists' sizes, because the situation banner and the
    // termination lines enter the lists without being counted.
    int linhasP = 0, linhasD = 0;
    bool semMovimento = true;
    const QString obsFolha = l.t(QStringLiteral("OBS_1"));
    const QString obsPessoal = l.t(QStringLiteral("OBS"));
    const double REMUNTOT = l.n(QStringLiteral("REMUNTOT")), INSS = l.n(QStringLiteral("INSS")),
                 IMPOSTO = l.n(QStringLiteral("IMPOSTO")), SALFAM = l.n(QStringLiteral("SALFAM"));
    const int numdepsf = int(l.n(QStringLiteral("NUMDEPSF")));

    ++t.QtdServidores;
    // The month's termination row of a servant whose payroll marks the termination.
    const QVariantMap *rescisao = nullptr;
    if ((r.OpcaoRescisao == 1 || r.OpcaoRescisao == 2) && obsFolha.contains(QLatin1String("RESCISAO"))) {
        const auto it = r.rescisoes.constFind(l.t(QStringLiteral("MATRICULA")).trimmed());
        // The pointer looks into r.rescisoes, which does not change during the call. While it
        // stays null, no termination line is composed.
        if (it != r.rescisoes.constEnd())
            rescisao = &*it;
    }
    auto classifica = [&](const char *coluna, const char *codigo) {
        // Classification is optional, so callers need no test of their own. Without a termination
        // row it receives an empty map.
        if (classificacao)
            classificacao->Acumula_totais(valores, rescisao ? *rescisao : QVariantMap(), QLatin1String(coluna),
                                          QLatin1String(codigo));
    };
    auto item = [&](const QString &cod, const QString &nome, double valor) {
        // One row per code: a group's list stays as long as its codes, not its servants.
        for (ItemFolha &i : t.itens)
            if (i.COD_EVENTO == cod) {
                // The name stored by the first servant with the code stays; later ones add value
                // and count. Salary always goes under "001", for instance, so the summary shows
                // the first servant's salary caption.
                i.VALOR_EVENTO += valor;
                ++i.quantidade;
                return;
            }
        t.itens << ItemFolha{cod, CompletaDireita(nome, 26), 0.0 + valor};
    };
    auto provento = [&](const QString &linha, const QString &cod, const QString &nome, double valor) {
        // An earning touches four places that must agree: the text column, the line count, the
        // servant's total and the group's item. Adding a line any other way has to cover them by
        // hand; desconto does the same for deductions.
        semMovimento = false;
        poe(b.proventos, linha);
        ++linhasP;
        b.TotalProventosServidor += valor;
        item(cod, nome, valor);
    };
    auto desconto = [&](const QString &linha, const QString &cod, const QString &nome, double valor) {
        semMovimento = false;
        poe(b.descontos, linha);
        ++linhasD;
        b.TotalDescontosServidor += valor;
        item(cod, nome, valor);
    };

    // Situation banner (the maternity totals first).
    const SituacaoFolha s = situacaoFolha(obsFolha, r.nomeImpost);
    if (!s.palavra.isEmpty()) {
        semMovimento = false;
        if (s.palavra == QLatin1String("GESTANTE")) {
            // An amount after "/GEST=" in the servant's notes takes the place of the remuneration
            // as the maternity value.
            const QString gest = ValorDaChave(obsPessoal, QStringLiteral("/GEST=")).trimmed();
            if (!gest.isEmpty()) {
                bool ok = false;
                const double v = gest.toDouble(&ok);
                if (!ok) {
                    t.mensagens << QStringLiteral("Funcionário ") + l.t(QStringLiteral("MATRICULA")) +
                                       QStringLiteral(" com Valor ") + gest +
                                       QStringLiteral(" da Licença Gestante Informado Errado");
                } else {
                    t.TotGestante += v;
                    if (INSS > 0) {
                        t.TotGestanteINSS += v;
                        ++t.QtdGestanteINSS;
                    }
                    if (IMPOSTO > 0)
                        t.TotGestantePrev += v;
                }
            } else {
                // Without an amount in the notes the whole remuneration counts as maternity pay.
                // Here a mark in the notes is enough for the INSS and pension shares, even when
                // nothing was deducted.
                t.TotGestante += REMUNTOT;
                if (INSS > 0 || obsPessoal.contains(QLatin1String("R/INSS"))) {
                    t.TotGestanteINSS += REMUNTOT;
                    ++t.QtdGestanteINSS;
                }
                if (IMPOSTO > 0 || obsPessoal.contains(QLatin1String("R/PREV")))
                    t.TotGestantePrev += REMUNTOT;
            }
            ++t.QtdGestante;
        } else if (s.conta) {
            // Other situations are counted under their own word, and only if situacaoFolha marks
            // them for counting; maternity has its own counter and is merged in by compoeResumo.
            ++t.contagem[s.palavra];
        }
        if (!s.linha.isEmpty())
            poe(b.proventos, s.linha);
    }

    // Admissions of the sheet's month.
    const QDate adm = valores.value(QStringLiteral("DTADMISSAO")).toDate();
    // The month is padded to two digits because it is compared as text: March has to read "03" to
    // match MesReferencia.
    if (adm.isValid() && QStringLiteral("%1").arg(adm.month(), 2, 10, QLatin1Char('0')) == r.MesReferencia &&
        QString::number(adm.year()) == r.Ano)
        ++t.QtdAdmitidos;

    const QString sistema = l.t(QStringLiteral("SISTEMA")).trimmed();
    QString legendaSalario;
    // Regimes '1' to '9' map to positions 0 to 8, so '3' takes the third caption. The test keeps
    // the index in range; anything else leaves the caption empty.
    if (sistema.size() == 1 && sistema.at(0) >= QLatin1Char('1') && sistema.at(0) <= QLatin1Char('9'))
        legendaSalario = r.DescricaoSalario[sistema.at(0).unicode() - '1'];

    if (edicao == 1) {
        const double adianta = l.n(QStringLiteral("ADIANTA"));
        if (adianta != 0) {
            semMovimento = false;
            poe(b.proventos, QStringLiteral(" K6 ") + CompletaDireita(QStringLiteral("ADIANTAMENTO"), 26) +
                                 preencheEsquerda(numero(l.n(QStringLiteral("PERCADIANT"))), 6) +
                                 QStringLiteral("%  ") + FormataNumeroAlinhado(kValor, adianta));
            ++linhasP;
            b.TotalProventosServidor += adianta;
            // In this edition the advance is an earning, item "004"; on the full sheet it is the
            // deduction "204", and "004" belongs to the second overtime column. Totals of the two
            // editions must not share one TotaisFolha.
            item(QStringLiteral("004"), QStringLiteral("ADIANTAMENTO"), adianta);
            classifica("ADIANTA", "K6");
        }
    } else if (edicao == 0) {
        // Sheet totals.
        const double fgts = l.n(QStringLiteral("FGTS")), liquido = l.n(QStringLiteral("LIQUIDO"));
        // The FGTS base takes the remuneration of servants with an FGTS amount alone, so it can be
        // lower than the total remuneration.
        if (fgts != 0) {
            ++t.QtdFGTS;
            t.TotFGTS += fgts;
            t.TotBaseFGTS += REMUNTOT;
        }
        if (liquido != 0) {
            semMovimento = false;
            ++t.QtdLiquido;
            t.TotLiquido += liquido;
            // Each net amount goes either to the cash total or to the bank total, so the two add
            // up to TotLiquido.
            if (semContaBancaria(l.t(QStringLiteral("CONTABANCO")))) {
                t.TotLiqCaixa += liquido;
                ++t.QtdLiqCaixa;
            } else {
                t.TotLiqBanco += liquido;
                ++t.QtdLiqBanco;
            }
        }
        if (REMUNTOT != 0) {
            t.TotRemuneracao += REMUNTOT;
            ++t.QtdRemuneracao;
        }

        // Earnings. The overtime item is classed once, for both overtime columns.
        bool horasExtrasClassificadas = false;
        auto fixo = [&](const char *cod, const char *coluna, const char *it, const QString &desc,
                        const QString &qtd, const QString &sep) {
            // A zero column prints nothing and adds nothing. cod is the code printed on the line,
            // while it is the item code whose first digit places the amount in the summary.
            const double v = l.n(QLatin1String(coluna));
            if (v == 0)
                return;
            provento(linhaItem(QLatin1String(cod), desc, qtd, sep, v), QLatin1String(it), desc, v);
            // Both overtime columns print as K3. Whichever is nonzero first classes VALEXTRAS, so
            // a servant with VALEXTRA1 alone is classed too, and one with both is not classed
            // twice.
            if (qstrcmp(cod, "K3") == 0) {
                if (!horasExtrasClassificadas)
                    classifica("VALEXTRAS", "K3");
                horasExtrasClassificadas = true;
            } else {
                classifica(coluna, cod);
            }
        };
        const double dias = l.n(QStringLiteral("DIAS"));
        // A day count of 99 prints as 30; other counts print as they are, rounded.
        fixo("K1", "SALARIO", "001", legendaSalario, inteiro(qRound64(dias) == 99 ? 30 : dias), QStringLiteral("   "));
        // The entity can rename this item with an "HA=" mark in its notes; a blank mark falls back
        // to the standard text. "PO=" does the same for item K5.
        QString ha = LeMarcaObs(r.obsEntidade, QStringLiteral("HA="));
        fixo("K2", "VALAULAS", "002", ha.trimmed().isEmpty() ? QStringLiteral("HORAS AULAS") : ha,
             numero(l.n(QStringLiteral("HORAULAS"))), QStringLiteral("   "));
        // The percentage is stored with the base hour included: 150 prints as "HORAS EXTRAS 50%".
        fixo("K3", "VALEXTRAS", "003",
             QStringLiteral("HORAS EXTRAS ") + numero(l.n(QStringLiteral("PERCEXTRAS")) - 100) + QLatin1Char('%'),
             horasExtras(l.n(QStringLiteral("NUMEXTRAS")), VarianteHorasExtras::FolhaPagamento), QStringLiteral("   "));
        fixo("K3", "VALEXTRA1", "004",
             QStringLiteral("HORAS EXTRAS ") + numero(l.n(QStringLiteral("PERCEXTR1")) - 100) + QLatin1Char('%'),
             horasExtras(l.n(QStringLiteral("NUMEXTRA1")), VarianteHorasExtras::FolhaPagamento), QStringLiteral("   "));
        fixo("K4", "VALADNOT", "005", QStringLiteral("ADICIONAL NOTURNO"), numero(l.n(QStringLiteral("PERCADNOT"))),
             QStringLiteral("%  "));
        QString po = LeMarcaObs(r.obsEntidade, QStringLiteral("PO="));
        fixo("K5", "POGIZ", "006", po.trimmed().isEmpty() ? QStringLiteral("PÓ DE GIZ") : po,
             numero(l.n(QStringLiteral("PERCGIZ"))), QStringLiteral("%  "));
        // fixo would skip a zero by itself; the test is here for the counters, which must not rise
        // for a servant without the benefit.
        if (SALFAM != 0) {
            fixo("W5", "SALFAM", "007", QStringLiteral("SALÁRIO FAMILIA"), numero(l.n(QStringLiteral("NUMDEPSF_1"))),
                 QStringLiteral("   "));
            ++t.QtdSalFam;
            t.TotSalFam += SALFAM;
            t.QtdDependentesSalFam += numdepsf;
        }

        // Termination earnings of a servant paid this month: appended, never counted as block lines.
        auto linhaRescisao = [&](bool provento_, const char *cod, const char *coluna, const char *it,
                                 const QString &desc, const QString &qtd) {
            // rescisao is used without a test, so calls must stay behind a check that it is set.
            // The result tells whether a line was added, which lets callers adjust further totals.
            const double v = rescisao->value(QLatin1String(coluna)).toDouble();
            if (v == 0)
                return false;
            const QString linha = linhaItem(QLatin1String(cod), desc, qtd, QStringLiteral("   "), v);
            if (provento_) {
                b.proventos << linha;
                b.TotalProventosServidor += v;
            } else {
                b.descontos << linha;
                b.TotalDescontosServidor += v;
            }
            item(QLatin1String(it), desc, v);
            classifica(coluna, cod);
            return true;
        };
        // Termination earnings need a positive net amount in the month; the termination deductions
        // further down are listed whatever the net is.
        if (rescisao && l.n(QStringLiteral("LIQUIDO")) > 0) {
            auto avos = [&](const char *c) {
                return FormataNumeroAlinhado(QStringLiteral("###"), rescisao->value(QLatin1String(c)).toDouble()) +
                       QStringLiteral("/12");
            };
            // The order of the two conditions matters: the first one adds the line. Testing INSS13
            // first would drop the line of a servant who has no INSS on the 13th salary.
            if (linhaRescisao(true, "Y1", "SAL13PROP", "008", QStringLiteral("RESC.> 13º SALÁRIO"), avos("AVOS13")) &&
                rescisao->value(QStringLiteral("INSS13")).toDouble() != 0)
                t.TotBaseINSS += rescisao->value(QStringLiteral("SAL13PROP")).toDouble();
            linhaRescisao(true, "W8", "FERIASVEN", "009", QStringLiteral("RESC.> FÉRIAS VENCIDAS"), QString());
            linhaRescisao(true, "W7", "FERIASPROP", "010", QStringLiteral("RESC.> FÉRIAS PROPORC."), avos("AVOSFER"));
            linhaRescisao(true, "W9", "ADICFERIAS", "011", QStringLiteral("RESC.> ADICIONAL DE FÉRIAS"), QString());
            linhaRescisao(true, "W6", "AVISOPREV", "012", QStringLiteral("RESC.> AVISO PRÉVIO"), QString());
        }

        // Deductions.
        const double aliqINSS = aliquotaDaFaixa(r.faixasINSS, REMUNTOT);
        if (INSS != 0) {
            ++t.QtdBaseINSS;
            t.TotBaseINSS += REMUNTOT;
            // "/1" in the sheet's notes hides the rate. Three blanks then replace "%  ", so the
            // amount keeps its column. "/2", "/3" and "/4" do the same for IRRF, IMPOSTO and ISS.
            const bool semTaxa = obsFolha.contains(QLatin1String("/1"));
            desconto(linhaItem(QStringLiteral("K8"), QStringLiteral("I N S S"), semTaxa ? QString() : numero(aliqINSS),
                               semTaxa ? QStringLiteral("   ") : QStringLiteral("%  "), INSS),
                     QStringLiteral("201"), QStringLiteral("I N S S"), INSS);
            classifica("INSS", "K8");
            // Family allowance is credited to the scheme that the servant pays into: here to INSS,
            // and below, with IMPOSTO, to the pension fund.
            if (SALFAM != 0) {
                ++t.QtdSalFamINSS;
                t.TotSalFamINSS += SALFAM;
                t.QtdDependentesINSS += numdepsf;
            }
        }
        // The mark brings a servant with no deduction into the contribution base. The INSS == 0
        // test keeps the remuneration from entering twice, since the block above has already added
        // it otherwise.
        if (obsPessoal.contains(QLatin1String("R/INSS")) && INSS == 0) {
            ++t.QtdBaseINSS;
            t.TotBaseINSS += REMUNTOT;
        }
        // The same rule for the pension fund: with a nonzero IMPOSTO the base is added below,
        // together with the deduction line.
        if (obsPessoal.contains(QLatin1String("#R/PREV#")) && IMPOSTO == 0) {
            ++t.QtdBasePrev;
            t.TotBasePrev += REMUNTOT;
        }
        auto descontoFixo = [&](const char *coluna, const char *it, const QString &cod, const QString &desc,
                                const QString &qtd, const QString &sep) {
            const double v = l.n(QLatin1String(coluna));
            if (v == 0)
                return false;
            desconto(linhaItem(cod, desc, qtd, sep, v), QLatin1String(it), desc, v);
            // The byte array made by toLatin1 lives only until this call ends, so the code must
            // not be kept as a plain pointer beyond it.
            classifica(coluna, cod.toLatin1().constData());
            return true;
        };
        descontoFixo("VALFALTAS", "203", QStringLiteral("K7"), QStringLiteral("FALTAS"),
                     inteiro(l.n(QStringLiteral("NUMFALTAS"))), QStringLiteral("   "));
        descontoFixo("ADIANTA", "204", QStringLiteral("K6"), QStringLiteral("ADIANTAMENTO"),
                     numero(l.n(QStringLiteral("PERCADIANT"))), QStringLiteral("%  "));
        const bool sem3 = obsFolha.contains(QLatin1String("/3"));
        // The result is true just when the amount is nonzero, so the pension totals rise together
        // with the printed deduction.
        if (descontoFixo("IMPOSTO", "205", QStringLiteral("W1"),
                         r.nomeImpost.isEmpty() ? QStringLiteral("IMPOSTO") : r.nomeImpost,
                         sem3 ? QString() : numero(r.PERCIMPOST), sem3 ? QStringLiteral("   ") : QStringLiteral("%  "))) {
            t.TotPrev += IMPOSTO;
            ++t.QtdBasePrev;
            t.TotBasePrev += REMUNTOT;
            if (SALFAM != 0) {
                t.TotSalFamPrev += SALFAM;
                ++t.QtdSalFamPrev;
                t.QtdDependentesPrev += numdepsf;
            }
        }
        const bool sem4 = obsFolha.contains(QLatin1String("/4"));
        descontoFixo("ISS", "206", QStringLiteral("W2"), QStringLiteral("ISS."), sem4 ? QString() : numero(r.PERCISS),
                     sem4 ? QStringLiteral("     ") : QStringLiteral("%    "));
        descontoFixo("VALVT", "207", QStringLiteral("W3"), QStringLiteral("VALE TRANSPORTE"), QStringLiteral("0"),
                     QStringLiteral("   "));
        descontoFixo("VALCS", "208", QStringLiteral("W4"), QStringLiteral("CONT. SINDICAL"), QStringLiteral("0"),
                     QStringLiteral("   "));
        // Termination deductions (whatever the net).
        if (rescisao) {
            linhaRescisao(false, "Y2", "INSS13", "209", QStringLiteral("RESC.> INSS 13º"), QString());
            if (linhaRescisao(false, "Y3", "IMPOSTO13", "210", QStringLiteral("RESC.> IMPOSTO 13º"), QString())) {
                ++t.QtdBasePrev;
                t.TotBasePrev += REMUNTOT;
            }
            linhaRescisao(false, "Y5", "IRRF13", "211", QStringLiteral("RESC.> IRRF 13º"), QString());
            linhaRescisao(false, "Y4", "IRRFFER", "212", QStringLiteral("RESC.> IRRF FÉRIASº"), QString());
        }

        // Event slots: 1 to 9, then 11 to 17 when the row has them.
        double incidentes = 0;
        for (int slot = 1; slot <= 17; ++slot) {
            if (slot == 10)
                continue;
            const QString n = QString::number(slot);
            // A row may lack the columns of the later slots; an absent one is passed over in the
            // same way as a zero amount.
            if (!l.tem(QStringLiteral("VALOR") + n))
                continue;
            const double v = l.n(QStringLiteral("VALOR") + n);
            if (v == 0)
                continue;
            semMovimento = false;
            const QString cod = l.t(QStringLiteral("COD") + n).trimmed();
            const auto ev = r.eventos.constFind(cod);
            QString qtd, sep = QStringLiteral("   ");
            const double tempo = l.n(QStringLiteral("TEMPO") + n), perc = l.n(QStringLiteral("PERC") + n);
            // Time wins over percentage, and percentage over quantity. Slots below 10 keep the
            // decimals of a percentage and later ones round it: 12.5 prints as "12,5" in slot 3
            // and as "13" in slot 12.
            if (tempo != 0)
                qtd = inteiro(tempo);
            else if (perc != 0) {
                qtd = slot < 10 ? numero(perc) : inteiro(perc);
                sep = QStringLiteral("%  ");
            } else
                qtd = inteiro(l.n(QStringLiteral("QUANT") + n));
            if (ev == r.eventos.constEnd() || (ev->NATUREZA != QLatin1String("P") && ev->NATUREZA != QLatin1String("D"))) {
                // Never another event's description or column: the code is shown, nothing is added.
                b.proventos << linhaItem(cod, QStringLiteral("EVENTO NÃO CADASTRADO"), qtd, sep, v);
                ++linhasP;
                // Leaving here also skips classification, pension and tax incidence, which depend
                // on the event's own entry.
                continue;
            }
            const QString linha = linhaItem(cod, ev->DESCRICAO, qtd, sep, v);
            // The prefix places the event in the summary: code "45" becomes item "345" as a
            // deduction or "145" as an earning. compoeResumo sorts by that first digit and removes
            // it before printing.
            if (ev->NATUREZA == QLatin1String("D"))
                desconto(linha, QStringLiteral("3") + cod, ev->DESCRICAO, v);
            else
                provento(linha, QStringLiteral("1") + cod, ev->DESCRICAO, v);
            if (classificacao)
                classificacao->Acumula_totais_Criados(valores, cod, v);
            // The mark that adds an event to the pension total is spelled differently for the two
            // slot ranges, so a test for one spelling would miss events of the other.
            if (ev->OBS.contains(slot < 10 ? QLatin1String("#/LIQPENSAO#") : QLatin1String("#SALPENSAO")))
                t.TotLiqPensao += v;
            if (ev->INCIDEIRRF == QLatin1String("S"))
                incidentes += v;
        }

        // Income tax.
        const double IRRF = l.n(QStringLiteral("IRRF"));
        // This part must follow the event loop, because baseIRRF needs the finished sum of the
        // events subject to the tax. With no IRRF in the row, the base is not calculated at all.
        if (IRRF != 0) {
            EntradaBaseIRRF e;
            valoresDaFolha(e, [&](const char *coluna) { return l.n(QString::fromLatin1(coluna)); });
            e.eventosIncidentes = incidentes;
            e.NUMDEPIR = l.n(QStringLiteral("NUMDEPIR"));
            e.deducaoPorDependente = r.deducaoPorDependente;
            e.INSS = INSS;
            e.IMPOSTO = IMPOSTO;
            e.obsPessoal = obsPessoal;
            e.deducaoIrAp = deducaoIrAp(r.textoEntidade);
            b.BaseIRRF = baseIRRF(e);
            // As with INSS, the band's rate is for display; the amount printed and totalled is the
            // row's IRRF.
            const double aliq = aliquotaDaFaixa(r.faixasIRRF, b.BaseIRRF);
            const QString dep = FormataNumeroAlinhado(QStringLiteral("0"), l.n(QStringLiteral("NUMDEPIR_1")));
            // Either form takes 9 characters: seven blanks, or a six-character rate and "%", then
            // one for the dependants and a blank. With 4 + 26 before it, the amount starts after
            // column 39, as in linhaItem. Two digits of dependants would shift it by one.
            const QString meio = obsFolha.contains(QLatin1String("/2"))
                                     ? QString(7, QLatin1Char(' ')) + dep + QLatin1Char(' ')
                                     : FormataNumeroAlinhado(QStringLiteral("##0.00"), aliq) + QLatin1Char('%') + dep +
                                           QLatin1Char(' ');
            desconto(QStringLiteral(" K9 ") + CompletaDireita(QStringLiteral("I R R F"), 26) + meio +
                         FormataNumeroAlinhado(kValor, IRRF),
                     QStringLiteral("202"), QStringLiteral("I R R F"), IRRF);
            classifica("IRRF", "K9");
        }
    }

    // Closing.
    if (semMovimento) {
        // Reached when no amount and no situation turned up; on the advance sheet, that means a
        // servant with neither an advance nor a situation.
        poe(b.proventos, QLatin1Char(' ') + CompletaDireita(CompletaDireita(QStringLiteral("*** SEM PROCESSAMENTO ***"), 26), 30));
        ++t.QtdSemProcessamento;
    }
    if (edicao == 0) {
        // The widths add up to 4 + 15 + 12 + 8 = 39 before the last amount, so the servant's total
        // stands right under the item amounts. TD follows the same layout.
        b.TP = QStringLiteral("    ") + CompletaDireita(QStringLiteral("REMUNERAÇÃO...:"), 15) +
               FormataNumeroAlinhado(kTotal, REMUNTOT) + QString(8, QLatin1Char(' ')) +
               FormataNumeroAlinhado(kValor, b.TotalProventosServidor);
        b.TD = QStringLiteral("    ") + CompletaDireita(QStringLiteral("LÍQUIDO.......:"), 15) +
               FormataNumeroAlinhado(kTotal, l.n(QStringLiteral("LIQUIDO"))) + QString(8, QLatin1Char(' ')) +
               FormataNumeroAlinhado(kValor, b.TotalDescontosServidor);
    }
    if (b.proventos.size() == 2 && b.descontos.size() == 2)
        ++b.LinhasBloco;
    // The taller column sets the height: three earnings against five deductions add 5. Termination
    // lines are not in these counts and do not raise it.
    b.LinhasBloco += std::max(linhasP, linhasD);
    return b;
}

IdentificacaoFolha identificacaoFolha(const QVariantMap &linha, const ReferenciasFolha &r,
                                      const std::array<QString, 9> &nomesVinculo,
                                      const QHash<QString, QString> &escolas)
{
    auto t = [&](const char *c) { return linha.value(QLatin1String(c)).toString().trimmed(); };
    IdentificacaoFolha id;
    // The servant's own hours come first; the hours of the post are used only when those are
    // blank.
    id.QRLabelCARGAHOR = t("HORTRAB").isEmpty() ? r.horasCargo.value(t("FUNCAO")).trimmed() : t("HORTRAB");
    // With CargoII set, the school's label shows the second post instead; a post that is not in
    // the table leaves it empty.
    if (r.CargoII) {
        const QString funcao2 = t("FUNCAO2");
        if (!funcao2.isEmpty() && r.cargos2.contains(funcao2))
            id.QRLabelEscola = funcao2 + QLatin1Char('-') + r.cargos2.value(funcao2).trimmed();
    } else {
        // Taken untrimmed, because it holds three codes of three characters at positions 0, 3 and
        // 6, and cutting leading blanks would move them.
        const QString codesc = linha.value(QStringLiteral("CODESC")).toString();
        for (int i = 0; i < 3; ++i) {
            const QString codigo = codesc.mid(i * 3, 3).trimmed();
            if (codigo.isEmpty())
                continue;
            if (escolas.contains(codigo))
                id.QRLabelEscola = codigo + QLatin1Char('-') + escolas.value(codigo).trimmed();
            // The first code that is not blank decides, known or not: "   012034" stops at "012"
            // and never looks at "034".
            break;
        }
    }
    const QString sistema = t("SISTEMA");
    // The same range rule as in compoeBloco: '1' to '9' become positions 0 to 8 of the nine names,
    // and anything else leaves the field empty.
    if (sistema.size() == 1 && sistema.at(0) >= QLatin1Char('1') && sistema.at(0) <= QLatin1Char('9'))
        id.QRDBText6 = nomesVinculo[size_t(sistema.at(0).unicode() - '1')].trimmed();
    // The account is the nine characters from position 11, trimmed after the cut; the mask sets
    // the last one apart with a hyphen.
    if (r.ContaCorrente)
        id.QRLabelCONTA_CORRENTE =
            formataMascara(QStringLiteral("00000000\\-0;0;_"), linha.value(QStringLiteral("CONTABANCO")).toString().mid(11, 9).trimmed());
    if (r.DataAdmissao) {
        const QDate adm = linha.value(QStringLiteral("DTADMISSAO")).toDate();
        if (adm.isValid())
            id.QRDBText7 = adm.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return id;
}

QString setorComDotacao(const QString &setor, const QString &obsLotacao)
{
    // A sector "Obras" whose notes carry the mark with 123 becomes "Obras - Dotação: 123"; without
    // the mark the name goes back unchanged.
    const QString dotacao = LeMarcaObs(obsLotacao, QStringLiteral("DOT=")).trimmed();
    return dotacao.isEmpty() ? setor : setor + QStringLiteral(" - Dotação: ") + dotacao;
}

int assinaturaServidor(const ReferenciasFolha &r, QStringList &tp, QStringList &td)
{
    if (!r.AssinaturaServidor)
        return 0;
    // Both columns grow by two lines, the right one with blanks, so they stay level. The result is
    // that number of lines, or 0 when the option is off.
    tp << QStringLiteral(" ") << QStringLiteral("Ass.:") + QString(40, QLatin1Char('_'));
    td << QStringLiteral(" ") << QStringLiteral(" ");
    return 2;
}

int verificaAssinatura(int tipo, const QString &lotacao, const ReferenciasFolha &r, QStringList &tp, QStringList &td)
{
    // Four lines go into each column first, so the signature rules on both sides start at the same
    // height.
    tp << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    td << QStringLiteral(" ") << linhaAssinatura(QStringLiteral("Pague-se em ____/____/________")) << QStringLiteral(" ")
       << QStringLiteral(" ");
    // The count starts at 5 and rises by 3 per signature, also when two stand side by side. With
    // tipo 1 and three signatures it is 5 + 9 = 14, more than either column holds, so it must not
    // be taken for a column's length.
    int n = 5;
    const QString nome = r.NomeAssinatura.trimmed();
    // Type 1 uses the entity's own signers; other types ask assinantesDoGrupo, which also gets the
    // lotacao and the list of signers.
    if (tipo == 1) {
        if (!r.entidade.esquerda.linha1.isEmpty()) {
            tp << reguaAssinatura() << linhaAssinatura(r.entidade.esquerda.linha1) << linhaAssinatura(r.entidade.esquerda.linha2);
            n += 3;
        }
        if (!r.entidade.direita.linha1.isEmpty()) {
            td << reguaAssinatura() << linhaAssinatura(r.entidade.direita.linha1) << linhaAssinatura(r.entidade.direita.linha2);
            n += 3;
        }
        if (!nome.isEmpty()) {
            td << reguaAssinatura() << linhaAssinatura(nome) << linhaAssinatura(r.CargoAssinatura);
            n += 3;
        }
        return n;
    }
    const Assinantes a = assinantesDoGrupo(lotacao, r.entidade, r.assinantes);
    if (!a.esquerda.linha1.isEmpty()) {
        tp << reguaAssinatura() << linhaAssinatura(a.esquerda.linha1) << linhaAssinatura(a.esquerda.linha2);
        n += 3;
    }
    if (!a.direita.linha2.isEmpty()) {
        td << reguaAssinatura() << linhaAssinatura(a.direita.linha1) << linhaAssinatura(a.direita.linha2);
        n += 3;
    }
    if (!nome.isEmpty()) {
        td << QStringLiteral(" ") << QStringLiteral(" ") << reguaAssinatura() << linhaAssinaturaCentrada(nome)
           << linhaAssinaturaCentrada(r.CargoAssinatura);
        n += 3;
    }
    return n;
}

// t is emptied at the end, so a second call for the same group would give a summary of zeros.
// Anything still needed afterwards has to be read from the result's totais.
ResumoFolha compoeResumo(TotaisFolha &t, const ReferenciasFolha &r, int edicao)
{
    ResumoFolha s;
    const QString cab = CompletaDireita(QStringLiteral("COD "), 4) + CompletaDireita(QStringLiteral("DESCRIÇÃO"), 27) +
                        CompletaDireita(QStringLiteral("QTD."), 5) + CompletaDireita(QStringLiteral("        VALOR"), 14);
    const QString regua = CompletaDireita(QStringLiteral("--- "), 4) +
                          CompletaDireita(QStringLiteral("--------------------------"), 27) +
                          CompletaDireita(QStringLiteral("----"), 5) + CompletaDireita(QStringLiteral("--------------"), 14);
    s.proventos = {QString(), cab, regua};
    s.descontos = {QString(), cab, regua};

    // The sort works on a copy, so the totals handed on keep their own order. Being stable, it
    // leaves the first stored name in front where a code occurs more than once.
    QList<ItemFolha> itens = t.itens;
    std::stable_sort(itens.begin(), itens.end(),
                     [](const ItemFolha &a, const ItemFolha &b) { return a.COD_EVENTO < b.COD_EVENTO; });
    // Walks runs of equal codes: i stands on the first item of a run and j ends just past it, so i
    // = j moves to the next code.
    for (qsizetype i = 0; i < itens.size();) {
        qsizetype j = i;
        double total = 0;
        int quantidade = 0;
        while (j < itens.size() && itens[j].COD_EVENTO == itens[i].COD_EVENTO) {
            quantidade += itens[j].quantidade;
            total += itens[j++].VALOR_EVENTO;
        }
        const QString cod = itens[i].COD_EVENTO;
        // The first digit gives the kind: 0 and 2 are fixed earnings and deductions, 1 and 3 are
        // events. An event shows its own code, "345" as " 45 ", while fixed items show four
        // blanks.
        const QChar c = cod.isEmpty() ? QChar() : cod.at(0);
        const QString codigo = (c == QLatin1Char('1') || c == QLatin1Char('3'))
                                   ? CompletaDireita(QLatin1Char(' ') + cod.mid(1, 2), 4)
                                   : QString(4, QLatin1Char(' '));
        const QString linha = codigo + CompletaDireita(itens[i].NOME_EVENTO, 27) +
                              preencheEsquerda(QString::number(quantidade), 4) + QStringLiteral("   ") +
                              FormataNumeroAlinhado(kTotal, total);
        if (c == QLatin1Char('0') || c == QLatin1Char('1')) {
            s.proventos << linha;
            s.totalProventos += total;
        } else if (c == QLatin1Char('2') || c == QLatin1Char('3')) {
            s.descontos << linha;
            s.totalDescontos += total;
        }
        // The servants' part of the guides is collected by item code: 201 and 209 are the INSS
        // lines of the month and of the 13th salary, and 205 is the IMPOSTO line. Renumbering
        // these items in compoeBloco would empty the guides.
        if (cod == QLatin1String("201") || cod == QLatin1String("209"))
            s.TotGuiaINSS += total;
        if (cod == QLatin1String("205"))
            s.TotGuiaPrev += total;
        i = j;
    }
    // The shorter column is filled with blank lines, so both totals print at the same height.
    while (s.proventos.size() < s.descontos.size())
        s.proventos << QStringLiteral("    ");
    while (s.descontos.size() < s.proventos.size())
        s.descontos << QStringLiteral("    ");
    s.proventos << regua
                << CompletaDireita(QStringLiteral("    TOTAL DE PROVENTOS > > >"), 38) +
                       FormataNumeroAlinhado(kTotal, s.totalProventos)
                << regua;
    s.descontos << regua
                << CompletaDireita(QStringLiteral("    TOTAL DE DESCONTOS > > >"), 38) +
                       FormataNumeroAlinhado(kTotal, s.totalDescontos)
                << regua;

    bool ok = false;
    // The percentage is text with a decimal comma: "20,5" on a base of 1000 gives 205. Blank or
    // unreadable text counts as 0 and is also shown as "0" below.
    double percINSS = QString(r.PercPatronalINSS).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok)
        percINSS = 0;
    s.patronalINSS = percINSS * t.TotBaseINSS / 100;
    QString textoPrev = r.PercPatronalPrev.trimmed().isEmpty() ? QStringLiteral("0") : r.PercPatronalPrev.trimmed();
    // "99,99": the employer pays what the servants paid.
    if (textoPrev == QLatin1String("99,99"))
        s.patronalPrev = t.TotPrev;
    else
        s.patronalPrev = QString(textoPrev).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * t.TotBasePrev * 0.01;

    // The employer's and the servants' parts are added, then family allowance and maternity pay
    // come off: 200 + 80 - 30 - 50 = 200. Nothing stops the result at zero, so large benefits can
    // make it negative.
    s.valorGuiaINSS = s.patronalINSS + s.TotGuiaINSS - t.TotSalFamINSS - t.TotGestanteINSS;
    // The municipal guide's employer share follows the summary's rule, "99,99" included.
    s.valorGuiaPrev = s.patronalPrev + s.TotGuiaPrev - t.TotSalFamPrev - t.TotGestantePrev;

    const QString m = QStringLiteral("#,##0.00");
    // The default of -1 means that no count is shown; a count of zero still prints as "(0)".
    auto v = [&](const QString &legenda, double valor, int qtd = -1) {
        s.valores << legenda + QStringLiteral(": ") + FormataNumeroAlinhado(m, valor).trimmed() +
                         (qtd >= 0 ? QStringLiteral(" (") + QString::number(qtd) + QLatin1Char(')') : QString());
    };
    v(QStringLiteral("BASE DE CÁLCULO INSS"), t.TotBaseINSS, t.QtdBaseINSS);
    v(QStringLiteral("REMUNERAÇÃO TOTAL"), t.TotRemuneracao, t.QtdRemuneracao);
    v(QStringLiteral("LÍQUIDO TOTAL"), t.TotLiquido, t.QtdLiquido);
    v(QStringLiteral("LÍQUIDO + PENSÕES"), t.TotLiquido + t.TotLiqPensao);
    s.percentualINSS = ok ? r.PercPatronalINSS.trimmed() : QStringLiteral("0");
    // With "99,99" there is no percentage to show, so the text stays empty here and the caption
    // below leaves out the figure and its sign.
    s.percentualPrev = textoPrev == QLatin1String("99,99") ? QString() : textoPrev;
    v(QStringLiteral("PATRONAL INSS ") + s.percentualINSS + QLatin1Char('%'), s.patronalINSS);
    v(QStringLiteral("BASE DE CÁLCULO PREVIDÊNCIA"), t.TotBasePrev, t.QtdBasePrev);
    v(QStringLiteral("PATRONAL PREVIDÊNCIA") +
          (textoPrev == QLatin1String("99,99") ? QString() : QLatin1Char(' ') + textoPrev + QLatin1Char('%')),
      s.patronalPrev);
    v(QStringLiteral("SALÁRIO FAMÍLIA INSS"), t.TotSalFamINSS, t.QtdSalFamINSS);
    v(QStringLiteral("SALÁRIO FAMÍLIA PREVIDÊNCIA"), t.TotSalFamPrev, t.QtdSalFamPrev);
    v(QStringLiteral("SALÁRIO FAMÍLIA TOTAL"), t.TotSalFamPrev + t.TotSalFamINSS, t.QtdSalFamINSS + t.QtdSalFamPrev);
    v(QStringLiteral("LICENÇA GESTANTE"), t.TotGestante, t.QtdGestante);
    v(QStringLiteral("LICENÇA GESTANTE INSS"), t.TotGestanteINSS, t.QtdGestanteINSS);
    v(QStringLiteral("LÍQUIDO MENOS LIC. GESTANTE E SAL. FAMÍLIA"), t.TotLiquido - t.TotGestanteINSS - t.TotSalFam,
      t.QtdLiquido - t.QtdGestanteINSS - t.QtdSalFam);
    v(QStringLiteral("LÍQUIDO MENOS SAL. FAMÍLIA"), t.TotLiquido - t.TotSalFam, t.QtdLiquido - t.QtdSalFam);
    v(QStringLiteral("FGTS"), t.TotFGTS, t.QtdFGTS);
    // Worked out from the base, separately from the FGTS amounts summed in the line above: a base
    // of 2000 gives 170.
    v(QStringLiteral("FGTS 8,5%"), t.TotBaseFGTS * 0.085, t.QtdFGTS);
    v(QStringLiteral("PAGOS EM CHEQUE/CAIXA"), t.TotLiqCaixa, t.QtdLiqCaixa);
    v(QStringLiteral("PAGOS EM CONTA"), t.TotLiqBanco, t.QtdLiqBanco);
    v(QStringLiteral("GUIA INSS (GPS)"), s.valorGuiaINSS);
    v(QStringLiteral("GUIA PREVIDÊNCIA MUNICIPAL (GPM)"), s.valorGuiaPrev);
    s.valores << QStringLiteral("DEPENDENTES SAL. FAMÍLIA: ") + QString::number(t.QtdDependentesSalFam);
    s.valores << QStringLiteral("TOTAL DE SERVIDORES: ") + QString::number(t.QtdServidores);
    s.valores << QStringLiteral("DEPENDENTES SAL. FAMÍLIA INSS: ") + QString::number(t.QtdDependentesINSS);
    s.valores << QStringLiteral("DEPENDENTES SAL. FAMÍLIA PREVIDÊNCIA: ") + QString::number(t.QtdDependentesPrev);

    if (edicao != 1) {
        // The three extra counts go into a copy, so t.contagem passes to the result without them.
        ContagemSituacao c = t.contagem;
        c.insert(QStringLiteral("SEMPROCESSAMENTO"), t.QtdSemProcessamento);
        c.insert(QStringLiteral("ADMITIDOS"), t.QtdAdmitidos);
        c.insert(QStringLiteral("GESTANTE"), t.QtdGestante);
        s.situacoes = textoSituacoesResumo(c);
    }
    // The copy must come before the reset, because compoeGuia takes its bases, allowances and
    // maternity amounts from it.
    s.totais = t;
    t = TotaisFolha{};
    return s;
}

// Depends on the summary's result alone for its amounts, so it can run after compoeResumo has
// cleared the running totals.
GuiaFolha compoeGuia(const ResumoFolha &s, const ReferenciasFolha &r, const QString &mesTexto,
                     const QString &mesCompetencia, const QString &ano, const QString &cabecalho,
                     const QString &vinculos)
{
    GuiaFolha g;
    const QString m = QStringLiteral("####,##0.00");
    auto valor = [&](double v) { return FormataNumeroAlinhado(m, v).trimmed(); };
    g.QRLabelCodPag = r.CodigoPagamentoGuia;
    // mesTexto is used just for display, while the due date below is worked out from
    // mesCompetencia; the caller must pass the same month in both.
    g.QRLabelComp = mesTexto + QLatin1Char('/') + ano;
    g.QRLabelvENC = vencimentoGuia(mesCompetencia, ano);
    g.QRLabelIdent = formataMascara(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), r.CGC);
    const TotaisFolha &t = s.totais;
    // "GPM" selects the municipal pension figures and any other type the INSS ones. The choice is
    // made once, so the amounts on a guide all come from the same scheme.
    const bool municipal = r.TipoGuia == QLatin1String("GPM");
    // The servants' part is the summary's own total, never a value read back from a label.
    g.QRLabel_PATRONAL = valor(municipal ? s.patronalPrev : s.patronalINSS);
    g.QRLabel_SEGURADO = valor(municipal ? s.TotGuiaPrev : s.TotGuiaINSS);
    g.QRLabel_SALFAM = valor(municipal ? t.TotSalFamPrev : t.TotSalFamINSS);
    g.QRLabel_GESTANTE = valor(municipal ? t.TotGestantePrev : t.TotGestanteINSS);
    g.QRLabel_BCALC = FormataNumeroAlinhado(QStringLiteral("#,##0.00"), municipal ? t.TotBasePrev : t.TotBaseINSS).trimmed();
    g.QRLabel_PERC_BCALC = municipal ? s.percentualPrev : s.percentualINSS;
    g.QRLabelVICULOS = QStringLiteral("Vinculos = ") + vinculos;
    // The total is the summary's own figure and is not added up again from the texts above, so
    // guide and summary cannot differ by rounding.
    g.QRLabelValINSS =
        FormataNumeroAlinhado(QStringLiteral("#,##0.00"), municipal ? s.valorGuiaPrev : s.valorGuiaINSS).trimmed();
    if (municipal)
        g.titulos = r.LinhasGPM;
    // The box has a fixed order of seven entries; a blank field still takes its line, so the ones
    // below it do not move up.
    g.QRMemoDesc = {QStringLiteral("1 - NOME OU RAZÃO SOCIAL / NOME / FONE / ENDEREÇO"),
                    r.DESCRICAO,
                    r.ENDERECO,
                    r.BAIRRO,
                    r.CIDADE + QLatin1Char('-') + r.UF,
                    QStringLiteral("CEP:") + formataMascara(QStringLiteral("00\\.000\\-000;0;_"), r.CEP),
                    cabecalho};
    return g;
}

} // namespace krd::reports
