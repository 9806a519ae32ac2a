/*
 * Holds calculation and wording rules used by the reports: income tax bases, taxable income, extra
 * hours, due dates, signatories and signature lines. The functions work on values the caller has
 * already read and keep no state between calls. deducaoIrAp and valoresDaFolha prepare input for
 * baseIRRF, while the MesFicha functions share eventosIncidentesFicha. Similar functions differ in
 * where they stop at zero and in the order of their exemptions, so one cannot stand in for another
 * without changing figures.
 */
#include "reports/regras_documentos.h"

#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace krd::reports {

DeducaoIrAp deducaoIrAp(const QString &textoEntidade)
{
    DeducaoIrAp d;
    static const QString marcador = QStringLiteral("[DES_IR_AP]");
    const qsizetype inicio = textoEntidade.indexOf(marcador);
    if (inicio < 0)
        return d;
    // Set as soon as the marker is found, so a caller can tell a missing marker from one whose
    // number is unusable.
    d.marcador = true;
    // The search is confined to the marker's own line; otherwise an equals sign further down the
    // text would be taken for its value.
    QString trecho = textoEntidade.mid(inicio);
    const qsizetype fim = trecho.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (fim >= 0)
        trecho.truncate(fim);
    const qsizetype igual = trecho.indexOf(QLatin1Char('='));
    if (igual < 0)
        return d;
    d.texto = trecho.mid(igual + 1, 99).trimmed();
    // Accepts "12", "12,5", "12," and ",5". A point is refused, so "1.500,00" leaves valido false
    // while texto still shows what was typed.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    if (!numero.match(d.texto).hasMatch())
        return d;
    bool ok = false;
    // The comma is replaced in a copy, so texto keeps its original form: "1500,50" gives 1500.5.
    const double v = QString(d.texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    d.valido = ok;
    d.valor = ok ? v : 0;
    return d;
}

// Fills only the payroll columns; the events, INSS, IMPOSTO, dependants and notes have to be set
// by the caller before baseIRRF.
void valoresDaFolha(EntradaBaseIRRF &e, const std::function<double(const char *coluna)> &coluna)
{
    e.SALARIO = coluna("SALARIO");
    e.VALAULAS = coluna("VALAULAS");
    e.VALEXTRAS = coluna("VALEXTRAS");
    e.VALEXTRA1 = coluna("VALEXTRA1");
    e.VALADNOT = coluna("VALADNOT");
    e.POGIZ = coluna("POGIZ");
    e.VALFALTAS = coluna("VALFALTAS");
}

double baseIRRF(const EntradaBaseIRRF &e)
{
    double base = e.SALARIO + e.eventosIncidentes + e.VALAULAS + e.VALEXTRAS + e.VALEXTRA1 + e.VALADNOT + e.POGIZ -
                  e.VALFALTAS;
    // With 3000 of pay, 2 dependants at 100, INSS 300 and IMPOSTO 50 the base is 2450; the note
    // "N/PREV" keeps IMPOSTO in and gives 2500.
    if (e.deducaoPorDependente)
        base -= e.NUMDEPIR * *e.deducaoPorDependente;
    base -= e.INSS;
    if (!e.obsPessoal.contains(QLatin1String("N/PREV")))
        base -= e.IMPOSTO;
    if (e.obsPessoal.contains(QLatin1String("D/IRAP")) && e.deducaoIrAp.marcador && e.deducaoIrAp.valido)
        base -= e.deducaoIrAp.valor;
    // Not stopped at zero, unlike baseIRRFFicha, so deductions above the pay give a negative base.
    return base;
}

// Text that is not a whole number, blank included, counts as no dependants.
int dependentesDoTexto(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

double eventosIncidentesFicha(const QList<EventoMes> &eventos)
{
    double total = 0;
    for (const EventoMes &e : eventos) {
        if (e.INCIDEIRRF != QLatin1String("S"))
            continue;
        // Nature "P" adds and any other nature subtracts, each with its own excluded notes. An
        // incident "P" of 500 and another event of 120, neither excluded, give 380.
        if (e.NATUREZA == QLatin1String("P")) {
            if (!e.OBS.contains(QLatin1String("/DECIMO")))
                total += e.VALOR;
        } else if (!e.OBS.contains(QLatin1String("/INSS")) && !e.OBS.contains(QLatin1String("/PENSAO"))) {
            total -= e.VALOR;
        }
    }
    return total;
}

BasesRescisao basesRescisao(double SAL13PROP, double INSS13, double IMPOSTO13, double FERIASVEN,
                            double FERIASPROP, double ADICFERIAS, int dependentes, double deducaoDependente)
{
    const double dep = dependentes * deducaoDependente;
    // The dependants' deduction is taken in full from both bases, and each stops at zero
    // separately, so a shortfall in one never reduces the other.
    return {std::max(0.0, SAL13PROP - INSS13 - IMPOSTO13 - dep),
            std::max(0.0, FERIASVEN + FERIASPROP + ADICFERIAS - dep)};
}

double baseIRRFFicha(const MesFicha &t, double deducaoDependente, double deducaoIRAP,
                     const BasesRescisao *rescisaoDoMes)
{
    double base = eventosIncidentesFicha(t.eventos);
    base += t.SALARIO + t.VALEXTRA1 + t.VALEXTRAS + t.VALADNOT + t.POGIZ + t.VALAULAS -
            (t.dependentesIR * deducaoDependente + t.IMPOSTO + t.VALFALTAS + t.INSS);
    // The order matters: "S/IR" clears only what has been summed so far. With "D/IRAP" as well, a
    // deduction of 200 and termination bases of 500, the result is 300.
    if (t.ObsFuncionario.contains(QLatin1String("S/IR")))
        base = 0;
    if (t.ObsFuncionario.contains(QLatin1String("D/IRAP")))
        base -= deducaoIRAP;
    if (rescisaoDoMes)
        base += rescisaoDoMes->base13 + rescisaoDoMes->baseFerias;
    return std::max(0.0, base);
}

double rendimentosIRRFFicha(const MesFicha &t, double deducaoIRAP, std::optional<double> feriasDaRescisao)
{
    // Pay stops at zero before the deduction, not after it: 1000 less 1200 plus events of 300
    // gives 100.
    double bruto =
        std::max(0.0, t.SALARIO + t.VALEXTRA1 + t.VALEXTRAS + t.VALADNOT + t.POGIZ + t.VALAULAS - t.VALFALTAS);
    double eventos = eventosIncidentesFicha(t.eventos);
    if (t.ObsFuncionario.contains(QLatin1String("D/IRAP")))
        bruto -= deducaoIRAP;
    if (t.ObsFuncionario.contains(QLatin1String("S/IR"))) {
        bruto = 0;
        eventos = 0;
    }
    double renda = bruto + eventos;
    // Added after the "S/IR" reset, so termination holidays count even for an exempt servant.
    if (feriasDaRescisao && t.ObsFolha.contains(QLatin1String("RESCISAO")))
        renda += *feriasDaRescisao;
    return std::max(0.0, renda);
}

double rendimentoTributavelDeclaracao(const MesFicha &t, double deducaoIRAP, bool descontaMatriculasAgregadas)
{
    double base =
        std::max(0.0, t.SALARIO + t.VALEXTRA1 + t.VALEXTRAS + t.VALADNOT + t.POGIZ + t.VALAULAS - t.VALFALTAS);
    double outros = eventosIncidentesFicha(t.eventos);
    if (t.ObsFuncionario.contains(QLatin1String("D/IRAP")))
        base -= deducaoIRAP;
    // When aggregated registrations are discounted, "S/IR" no longer clears the amounts. The sum
    // returned below has no floor and can be negative.
    if (t.ObsFuncionario.contains(QLatin1String("S/IR")) && !descontaMatriculasAgregadas) {
        base = 0;
        outros = 0;
    }
    return base + outros;
}

// Returns an index into faixas, or -1 for an empty list. Both limits are inclusive and the lowest
// match wins. A base that fits none of the first four takes the last of them, so a fifth band is
// never returned.
int faixaDasQuatroPrimeiras(const QList<FaixaImposto> &faixas, double base)
{
    if (faixas.isEmpty())
        return -1;
    const int n = int(std::min<qsizetype>(4, faixas.size()));
    for (int i = 0; i < n; ++i)
        if (faixas[i].VALINF <= base && base <= faixas[i].VALSUP)
            return i;
    return n - 1;
}

QString horasExtras(double coluna, VarianteHorasExtras v)
{
    switch (v) {
    case VarianteHorasExtras::FolhaPagamento: {
        // Values below 1 are scaled by a thousand, so 0.012 gives 12; rounding to six places
        // removes the floating-point residue.
        double h = coluna >= 1 ? coluna : roundTo(coluna * 1000, 6);
        if (h > 999)
            h = 0;
        return floatToStr(h);
    }
    case VarianteHorasExtras::Contracheque:
        return formatFloat(u"######", coluna < 1 ? coluna * 1000 : coluna);
    case VarianteHorasExtras::FichaFinanceira: {
        // Scaled whatever its size, so a column of 12 becomes 12000 and prints as three blanks, as
        // does 0.999.
        const double h = roundTo(coluna * 1000, 6);
        return h > 998 ? QStringLiteral("   ") : FormataNumeroAlinhado(QStringLiteral("###"), h);
    }
    case VarianteHorasExtras::ListaEventos: {
        const double h = roundTo(coluna * 1000, 6);
        if (floatToStr(h).trimmed() == QLatin1String("999999") || h == 0)
            return {};
        return formatFloat(u"######", h);
    }
    case VarianteHorasExtras::Rescisao:
        return floatToStr(coluna >= 1 ? coluna : roundTo(coluna * 1000, 6));
    case VarianteHorasExtras::DecimoTerceiro:
        return formatFloat(u"######", coluna);
    }
    return {};
}

bool horasExtrasEntramNoTotal(double coluna)
{
    // The same limit as the FichaFinanceira case above: 0.998 counts and 0.999 does not. Rounding
    // keeps 998 from being missed by a tiny excess.
    return roundTo(coluna * 1000, 6) <= 998;
}

QString vencimentoGuia(const QString &mesCompetencia, const QString &ano)
{
    static const QStringList meses{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                   QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
                                   QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                   QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    // The month must be two digits; anything else, "3" included, gives indexOf -1, hence 0 and an
    // empty result.
    const int m = int(meses.indexOf(mesCompetencia)) + 1;
    if (m == 0)
        return {};
    // "03" and "2024" give "02/04/2024"; the year text is appended as it came.
    if (m < 12)
        return QStringLiteral("02/%1/").arg(m + 1, 2, 10, QLatin1Char('0')) + ano;
    bool ok = false;
    const int a = ano.trimmed().toInt(&ok);
    // December falls due in the next year, so here the year has to be a number: "2024" gives
    // "02/01/2025".
    return ok ? QStringLiteral("02/01/") + QString::number(a + 1) : QString();
}

Assinantes assinantesDoGrupo(const QString &lotacao, const Assinantes &entidade,
                             const QHash<QString, AssinantesLotacao> &lotacoes)
{
    Assinantes a = entidade;
    // Goes from general to specific, so for "012005" the row "012000" is applied first and the
    // department's own overrides it. Each side changes only when a name is filled in, so left and
    // right may come from different rows.
    for (const QString &codigo : {lotacao.left(3) + QStringLiteral("000"), lotacao}) {
        const auto it = lotacoes.constFind(codigo);
        if (it == lotacoes.constEnd())
            continue;
        if (!it->ASSINA1B.isEmpty())
            a.esquerda = {it->ASSINA1A, it->ASSINA1B};
        if (!it->ASSINA2B.isEmpty())
            a.direita = {it->ASSINA2A, it->ASSINA2B};
    }
    return a;
}

Assinantes assinantesDecimoTerceiro(const QString &lotacao, const Assinantes &entidade,
                                    const QHash<QString, AssinantesLotacao> &lotacoes)
{
    auto daLinha = [](const AssinantesLotacao &l) {
        return Assinantes{{l.ASSINA1A, l.ASSINA1B}, {l.ASSINA2A, l.ASSINA2B}};
    };
    auto nomeia = [](const AssinantesLotacao &l) { return !l.ASSINA1B.isEmpty() || !l.ASSINA2B.isEmpty(); };
    const auto lotacaoDele = lotacoes.constFind(lotacao);
    // A department without a row goes straight to the entity; the "000" row is tried only when the
    // department exists but names nobody. Unlike assinantesDoGrupo, the chosen row supplies both
    // sides, even if one is blank.
    if (lotacaoDele == lotacoes.constEnd())
        return entidade;
    if (nomeia(*lotacaoDele))
        return daLinha(*lotacaoDele);
    const auto secretaria = lotacoes.constFind(lotacao.left(3) + QStringLiteral("000"));
    if (secretaria != lotacoes.constEnd() && nomeia(*secretaria))
        return daLinha(*secretaria);
    return entidade;
}

QString linhaAssinatura(const QString &texto)
{
    return Espacos(5) + CompletaDireita(texto, 35);
}

QString reguaAssinatura()
{
    return linhaAssinatura(QString(30, QLatin1Char('_')));
}

QString linhaAssinaturaCentrada(const QString &texto)
{
    // Centres on the thirty underscores of reguaAssinatura, so both numbers must change together.
    // A text of 20 gets 5 blanks here after the fixed 5; one longer than 30 gets none extra.
    const int k = std::max(0, int((30 - texto.size()) / 2));
    return Espacos(5) + Espacos(k) + texto;
}

QString localEData(const QString &cidade, const QDate &data)
{
    // The locale is named so that the month comes out in Portuguese on any system, as in "05 de
    // março de 2024".
    return cidade + QStringLiteral(", em ") + data.toString(QStringLiteral("dd")) + QStringLiteral(" de ") +
           QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(data.month()) + QStringLiteral(" de ") +
           data.toString(QStringLiteral("yyyy"));
}

} // namespace krd::reports
