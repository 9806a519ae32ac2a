/*
 * Computes a termination's earnings and deductions, and holds the text rules for marks,
 * registrations and situation words. The calculation validates the leaving date, clears the old
 * results, works out the earnings and then derives the deductions from them, so its steps cannot
 * be reordered freely. Rates come from functions and brackets supplied by the caller, and nothing
 * is kept between calls. The text rules are independent of the calculation and work on plain
 * strings.
 */
#include "registry/rescisao_calculo.h"

namespace krd {

namespace {
QString u(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// The OBS tags override the bond: "D/INSS" turns this deduction on and "D/IMP" turns it off, the
// reverse of DescontaPrev. With both tags neither deduction applies; with no tag the flags decide
// alone, and both may apply.
bool DescontaINSS(const TabelasRescisao &t)
{
    return (t.vinculoINSS || t.obs.contains(QLatin1String("D/INSS"))) && !t.obs.contains(QLatin1String("D/IMP"));
}

bool DescontaPrev(const TabelasRescisao &t)
{
    return (t.vinculoPrev || t.obs.contains(QLatin1String("D/IMP"))) && !t.obs.contains(QLatin1String("D/INSS"));
}

double AvisoIndenizado(const QDate &dtAfast, const QDate &dtAviso, double remunBase)
{
    // For a leaving date of 31 May the limit is 2 May: notice on 1 May gives 0, on 2 May the whole
    // base. A missing date also gives the whole base.
    if (dtAviso.isValid() && dtAfast.isValid() && dtAviso < dtAfast.addDays(-29))
        return 0;
    return remunBase;
}

double ImpostoRendaRescisao(double base, const TabelasRescisao &t)
{
    const double aliquota = t.aliquotaIRRFBase ? t.aliquotaIRRFBase(base) : 0;
    double imposto = 0;
    // There is no break, so a later bracket with the same rate wins. Rates are compared exactly
    // and must be the very values of the table. Base 2000 at 15% with a deduction of 180 gives 300
    // - 180 = 120.
    for (int i = 0; i < 3; ++i)
        if (t.aliquotaIRRF[i] == aliquota)
            imposto = base * 0.01 * aliquota - t.deducaoIRRF[i];
    return imposto;
}

namespace {
double PrevidenciaMunicipal(double salario13, const TabelasRescisao &t)
{
    // The entity's rate 11,11 means the month's brackets; any other rate is charged as it is, with no cap.
    if (qAbs(t.percImpost - 11.11) < 0.000001) {
        double aliquota = 11.11;
        bool achou = false;
        // Both limits are inclusive and the first match wins, so a value on a shared limit takes
        // the lower-numbered bracket.
        for (const FaixaPrev &f : t.prev)
            if (!achou && f.valinf <= salario13 && salario13 <= f.valsup) {
                aliquota = f.aliq;
                achou = true;
            }
        // The fourth bracket has no upper limit. A value that fits no bracket keeps 11.11.
        if (!achou && t.valinfPrev4 <= salario13)
            aliquota = t.aliqPrev4;
        return qMin(salario13 * 0.01 * aliquota, t.deduMaxPrev);
    }
    return salario13 * 0.01 * t.percImpost;
}
} // namespace

std::optional<QString> CalculaRescisao(ValoresRescisao &v, const TabelasRescisao &t, int mesTrabalho)
{
    if (!v.dtAfast.isValid())
        return u("Data do afastamento não informada");
    if (v.dtAfast.month() != mesTrabalho)
        return u("Mês do afastamento diferente do mês inicializado");

    // Without this reset, a deduction that no longer applies would keep its amount from an earlier
    // calculation.
    v.feriasProporc = v.salario13Proporc = v.avisoPrev = v.adicFerias = 0;
    v.inss13 = v.prevMun13 = v.irrf13 = v.irrfFerias = 0;

    // With base 1200, 6 twelfths and no vacations due: vacations 600, 13th salary 600, a vacation
    // third of about 200 and, when indemnified, notice 1200.
    v.feriasProporc = v.avosFerias * (v.remunBase / 12);
    v.salario13Proporc = v.avos13 * (v.remunBase / 12);
    v.avisoPrev = AvisoIndenizado(v.dtAfast, v.dtAviso, v.remunBase);
    v.adicFerias = (v.feriasVencida + v.feriasProporc) * 0.3333333333;

    if (DescontaINSS(t)) {
        const double aliquota = t.aliquotaINSS ? t.aliquotaINSS(v.salario13Proporc) : 0;
        v.inss13 = qMin(v.salario13Proporc * 0.01 * aliquota, t.deduMaxINSS);
    }
    if (DescontaPrev(t))
        v.prevMun13 = PrevidenciaMunicipal(v.salario13Proporc, t);

    // Needs inss13 from above, which is 0 when that deduction does not apply. In the example, the
    // vacation tax base below is 600 + 0 + 200 + 1200 = 2000.
    v.irrf13 = ImpostoRendaRescisao(v.salario13Proporc - v.inss13, t);
    v.irrfFerias = ImpostoRendaRescisao(v.feriasVencida + v.feriasProporc + v.adicFerias + v.avisoPrev, t);
    return std::nullopt;
}

ValoresRescisao NovaRescisaoPadrao(int mesTrabalho, int anoTrabalho, double remuneracao, double adianta13)
{
    ValoresRescisao v;
    v.dtAfast = QDate(anoTrabalho, mesTrabalho, 1);
    // May 2007 gives leaving on 1 May, notice on 1 April and 5 twelfths. That notice is early
    // enough for AvisoIndenizado to return 0.
    v.dtAviso = v.dtAfast.addDays(-30);
    v.remunBase = remuneracao;
    v.avos13 = v.avosFerias = mesTrabalho;
    v.adianta13 = adianta13;
    return v;
}

// ---- Marks and registrations ----

QString CodigoMarca(const QString &item)
{
    const qsizetype hifen = item.indexOf(QLatin1Char('-'));
    if (hifen < 0)
        return item;
    // The character before the hyphen is dropped too: "/1 - text" gives "/1". The lower bound
    // matters for a leading hyphen, since left() with a negative length returns the whole text.
    return item.left(qMax<qsizetype>(0, hifen - 1));
}

QList<bool> MarcasDoObs(const QStringList &itens, const QString &obs)
{
    QList<bool> r;
    for (const QString &item : itens) {
        const QString codigo = CodigoMarca(item);
        // An empty code must be excluded, because contains() is true for an empty text.
        r.append(!codigo.isEmpty() && obs.contains(codigo));
    }
    return r;
}

QString TextoMarcas(const QStringList &itens, const QList<bool> &marcados)
{
    QString texto;
    for (qsizetype i = 0; i < itens.size() && i < marcados.size(); ++i)
        if (marcados[i])
            texto += CodigoMarca(itens[i]);
    // Codes "A#" and "#B" join as "A##B" and become "A#B"; later pairs stay.
    const qsizetype par = texto.indexOf(QLatin1String("##"));
    if (par >= 0)
        texto.remove(par, 1);
    return texto;
}

bool CaracterRecusadoMarca(QChar c)
{
    static const QString recusados = u("0123456789!@#$%&*(),.<>;:/?]~^}{[´`-|\\\"");
    return recusados.contains(c);
}

QString RemoveMarcadorMatricula(const QString &obs, int numero)
{
    const QString marcador = QStringLiteral("#MAT%1#").arg(numero);
    QString r = obs;
    const qsizetype at = r.indexOf(marcador);
    // Takes the six characters of the marker and the nine after it, or fewer if the text ends
    // sooner.
    if (at >= 0)
        r.remove(at, 15);
    return r;
}

std::optional<QString> RecusaMatricula(int numero, const QString &escolhida, const QString &matricula1,
                                       const QString &matricula2)
{
    // An empty choice is accepted, which leaves the registration blank.
    if (escolhida.isEmpty())
        return std::nullopt;
    if (escolhida == matricula1)
        return u("Matrícula %1 é igual a Matrícula 1").arg(numero);
    if (numero == 3) {
        if (escolhida == matricula2)
            return u("Matrícula 3 é igual a Matrícula 2");
        if (matricula2.trimmed().isEmpty())
            return u("Matrícula 2 não foi informada");
    }
    return std::nullopt;
}

QString AdicionaSituacao(const QString &obs, const QString &palavra)
{
    if (obs.contains(palavra))
        return obs;
    // The word goes in front with no separator: "/1" becomes "RESCISAO/1". Text that already holds
    // it is returned as is, so repeated saves do not pile it up.
    return palavra + obs.trimmed();
}

QString RemoveSituacao(const QString &obs, const QString &palavra)
{
    QString r = obs;
    // Removes every occurrence, so "RESCISAO/1" goes back to "/1".
    r.remove(palavra);
    return r.trimmed();
}

} // namespace krd
