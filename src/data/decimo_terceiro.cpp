/*
 * Computes the amounts of a 13th-salary row in place and converts between amounts, percentages and
 * typed text. The advance has to be settled first, because CalculaFinalDecimo subtracts adianta13
 * from the net. That function works in local variables and stores them once the bracket is found,
 * so its early return leaves the row alone. The text helpers keep no state.
 */
#include "data/decimo_terceiro.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace krd {

void CalculaAdiantamentoDecimo(DecimoTerceiro &v, std::optional<double> p, bool mantem, int mesTrabalho)
{
    if (v.salario1 > 0 && p) {
        // With 6 twelfths, a salary of 1200 and 50 percent: 6 × (1200 × 0.5 / 12) = 300.
        if (!mantem)
            v.adianta13 = v.avos1 * (v.salario1 * (*p * 0.01) / 12);
        if (v.fgts13a == 0)
            v.fgts13a = mesTrabalho;
        return;
    }
    v.fgts13a = 0;
    v.adianta13 = 0;
}

std::optional<double> CalculaFinalDecimo(DecimoTerceiro &v, const TabelasDecimo &t)
{
    if (v.salario2 <= 0) {
        v.fgts13b = 0;
        v.inss13 = 0;
        v.irrf13 = 0;
        v.imposto13 = 0;
        v.liquido13 = 0;
        return std::nullopt;
    }
    const double salario13 = v.salario2 / 12 * v.avos2 + v.outrasVant;
    const double r = t.aliquotaINSS ? t.aliquotaINSS(salario13) : 0.0;
    const double inss = std::max(0.0, std::min(salario13 * 0.01 * r, t.deduMax));
    const double base = salario13 - inss - v.imposto13;
    const double taxa = t.aliquotaIRRF ? t.aliquotaIRRF(base) : 0.0;
    double irrf = 0;
    if (taxa != 0) {
        bool achou = false;
        for (int i = 0; i < 3; ++i)
            if (t.aliquota[i] == taxa) {
                // Rates are compared as exact doubles, so aliquotaIRRF has to return the very
                // value held in the table. A rate of 15 on 2000 with a deduction of 197.05 gives
                // 102.95.
                irrf = 0.01 * taxa * base - t.deducao[i];
                achou = true;
            }
        if (!achou)
            return taxa;
    }
    v.salario13 = salario13;
    v.inss13 = inss;
    v.irrf13 = irrf;
    v.liquido13 = v.salario13 - v.adianta13 - v.outrosDesc - (v.inss13 + v.irrf13 + v.imposto13);
    return std::nullopt;
}

QString TextoPercentualAdiantamento(double adianta13, double salario1, double avos1)
{
    if (salario1 <= 0)
        return QString();
    const double p = avos1 > 0 ? adianta13 / (avos1 * salario1 / 12) * 100 : adianta13 / salario1 / 0.01;
    // Rounding to whole hundredths first makes the test for a whole percentage exact: 5000 becomes
    // "50", 1250 becomes "12,5".
    const double centesimos = std::round(p * 100);
    if (std::fmod(centesimos, 100) == 0)
        return QString::number(qint64(centesimos / 100));
    QString t = QString::number(centesimos / 100, 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<double> LeNumeroDigitado(const QString &texto)
{
    QString t = texto.trimmed();
    // With a decimal comma the dots group thousands ("1.234,00", as the windows show amounts).
    if (t.contains(QLatin1Char(','))) {
        // "1.234,00" passes and "12.34,5" is refused. Without a comma the dot is the decimal sign,
        // so "1.234" reads as 1.234.
        static const QRegularExpression agrupado(QStringLiteral("^[-+]?\\d{1,3}(\\.\\d{3})+,"));
        if (t.contains(QLatin1Char('.')) && !agrupado.match(t).hasMatch())
            return std::nullopt;
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString RetiraPalavraSituacao(const QString &obs, const QString &palavra)
{
    if (palavra.isEmpty())
        return obs;
    const auto palavraOuNumero = [](QChar c) { return c.isLetterOrNumber(); };
    for (qsizetype at = obs.indexOf(palavra); at >= 0; at = obs.indexOf(palavra, at + 1)) {
        const qsizetype fim = at + palavra.size();
        bool antesLivre = true;
        if (at > 0) {
            const QChar antes = obs.at(at - 1);
            // After a marker "/n" the word starts; after any other letter, digit or slash it is part of
            // something else.
            const bool aposMarca = antes.isDigit() && at >= 2 && obs.at(at - 2) == QLatin1Char('/');
            antesLivre = aposMarca || !(palavraOuNumero(antes) || antes == QLatin1Char('/'));
        }
        const bool depoisLivre = fim == obs.size() || !palavraOuNumero(obs.at(fim));
        // The spaces around the word stay in the text.
        if (antesLivre && depoisLivre)
            return QString(obs).remove(at, palavra.size());
    }
    return obs;
}

} // namespace krd
