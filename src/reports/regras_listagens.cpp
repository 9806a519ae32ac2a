/*
 * Turns plain payroll and vacation values into the texts that listings print, without opening a
 * report or a database. The public functions do not call one another and keep no state between
 * calls, so they can run in any order. The two vacation functions share fimDoPeriodo for the end
 * of a yearly period, and the attendance sheet also uses mesAno to tell whether a date falls in
 * its month. Absent data comes back as an empty optional, an empty text or a Portuguese notice
 * meant for the page.
 */
#include "reports/regras_listagens.h"

#include "common/dates.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"

namespace krd::reports {

namespace {

const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// The month code and four-digit year of a date ("JUL2006").
QString mesAno(const QDate &d)
{
    // An invalid date gives an empty text, which cannot equal a month code followed by a year, so
    // folhaFrequencia needs no separate test for a missing GOZO1 or GOZO2.
    return d.isValid() ? QLatin1String(kMeses[d.month() - 1]) + QString::number(d.year()) : QString();
}

// One year after, minus one day.
QDate fimDoPeriodo(const QDate &inicio)
{
    // Both ends count as part of the period: a start of 10/03/2006 ends on 09/03/2007.
    return inicio.addYears(1).addDays(-1);
}

} // namespace

// The age wins when both choices are set. Born 15/06/2000 and seen on 15/03/2024: the year
// difference 24 drops to 23, and 274 of the 366 days between the two birthdays have passed, so the
// result is about 23.75.
std::optional<double> idadeAniversario(const QDate &nascimento, double remuntot, bool idade, bool remuneracao,
                                       const QDate &hoje)
{
    if (idade) {
        if (!nascimento.isValid() || nascimento > hoje)
            return std::nullopt;
        int anos = hoje.year() - nascimento.year();
        if (nascimento.addYears(anos) > hoje)
            --anos;
        // Both birthdays are counted from the birth date itself, so someone born on 29 February
        // gets the 29th back in leap years instead of staying on the 28th.
        const QDate ultimo = nascimento.addYears(anos), proximo = nascimento.addYears(anos + 1);
        return anos + double(ultimo.daysTo(hoje)) / double(ultimo.daysTo(proximo));
    }
    if (remuneracao)
        return remuntot;
    return std::nullopt;
}

// The cut is by position and nothing is trimmed; a name of 33 characters or fewer has an empty
// reference.
FuncaoReferencia funcaoEReferencia(const QString &nomeFuncao)
{
    return {nomeFuncao.left(33), nomeFuncao.mid(33, 7)};
}

ValorItem valorItemListagem(const std::function<QVariant(const QString &)> &coluna,
                            const selection::OpcoesListagens &o)
{
    ValorItem r;
    if (o.RadioGroupTipoEvento_ListEventos == 0) {
        // Values of a type other than "V" are printed as the column's own text and never carry a
        // quantity.
        if (o.TipoValorItem != QLatin1String("V")) {
            r.valor = coluna(o.ColunaValorItem).toString();
            return r;
        }
        r.valor = FormataNumeroAlinhado(QStringLiteral("####,##0.00"), coluna(o.ColunaValorItem).toDouble());
        if (!o.ColunaQuantidadeItem.isEmpty()) {
            const double q = coluna(o.ColunaQuantidadeItem).toDouble();
            const double x = q * 1000;
            // 999.999 marks a quantity that is not printed; the hour columns hold thousandths.
            if (floatToStr(x).trimmed() != QLatin1String("999999") && x != 0) {
                static const QStringList milesimos = {QStringLiteral("NUMEXTRAS"), QStringLiteral("NUMEXTRA1"),
                                                      QStringLiteral("NUMADNOT")};
                // A stored 0.008 in an hour column prints as 8, while a quantity of 30 in another
                // column prints as 30, not 30000.
                r.quantidade = formatFloat(u"######", milesimos.contains(o.ColunaQuantidadeItem) ? x : q);
            }
        }
    } else if (o.RadioGroupTipoEvento_ListEventos == 1) {
        // The chosen event can sit in any of the nine slots. The search does not stop at the first
        // match, so the value of the last matching slot is the one kept.
        for (int n = 1; n <= 9; ++n) {
            if (coluna(QStringLiteral("COD%1").arg(n)).toString() != o.ColunaValorItem)
                continue;
            r.valor = FormataNumeroAlinhado(QStringLiteral("####,##0.00"),
                                            coluna(QStringLiteral("VALOR%1").arg(n)).toDouble());
            const double q = coluna(QStringLiteral("QUANT%1").arg(n)).toDouble();
            // The test drops the fraction, so a quantity between 0 and 1 is left blank.
            if (qint64(q) != 0)
                r.quantidade = formatFloat(u"######", q);
        }
    }
    return r;
}

QString calcNovoCampo(const QString &lotacao, const QString &codesc, const QHash<QString, QString> &escolas)
{
    QString codigo;
    // Codes are three characters wide, so "   012" skips the blank first group and takes "012".
    // The search ends at the first filled code: if the register lacks it, the caption has no
    // school even when another code follows.
    for (int i = 0; i < 3 && codigo.isEmpty(); ++i)
        codigo = codesc.mid(i * 3, 3).trimmed();
    QString escola;
    if (!codigo.isEmpty() && escolas.contains(codigo))
        escola = codigo + QLatin1Char('-') + escolas.value(codigo);
    return lotacao.left(3) + QLatin1Char('.') + lotacao.mid(3, 3) + QLatin1Char(' ') + escola;
}

QString periodoListaFerias(const QDate &admissao, const FeriasAtuais &ferias, int opcao)
{
    QDate inicio;
    if (!ferias.existe) {
        if (!admissao.isValid())
            return QStringLiteral("Data Admissão não informada");
        inicio = admissao;
    } else {
        if (!ferias.AQUIS2.isValid())
            return QStringLiteral("Data de Aquisição não informada");
        inicio = ferias.AQUIS2;
    }
    // A start of 29/02/2008 is shown as 28/02/2008, with the period ending on 27/02/2009.
    if (inicio.month() == 2 && inicio.day() == 29)
        inicio = inicio.addDays(-1);
    if (opcao == 0)
        return DataCurta(inicio) + QStringLiteral(" a ") + DataCurta(fimDoPeriodo(inicio));
    if (opcao == 1)
        return DataCurta(admissao);
    return QString();
}

FolhaFreqCalculada folhaFrequencia(const EntradaFolhaFreq &e)
{
    FolhaFreqCalculada r;
    std::optional<QDate> inicio;
    bool feriasNoMes = false;
    // These defaults cover the whole month, so a vacation that only starts in it runs to the last
    // day, and one that only ends in it runs from day 1.
    int diaIni = 1, diaFim = 31;
    if (e.marcaFerias) {
        const FeriasAtuais &f = e.ferias;
        if (!f.existe) {
            if (!e.admissao.isValid())
                r.observacoes = QStringList{QStringLiteral("Data de Admissão não informada")};
            else
                inicio = e.admissao;
        } else {
            const QString mes = e.mesFolhaFreq.toUpper() + e.anoTrabalho;
            if (mesAno(f.GOZO1) == mes) {
                diaIni = f.GOZO1.day();
                feriasNoMes = true;
            }
            if (mesAno(f.GOZO2) == mes) {
                diaFim = f.GOZO2.day();
                feriasNoMes = true;
            }
            // A vacation that covers the whole month marks every day of it.
            const QDate primeiro(e.anoTrabalho.toInt(), e.numeroMesFolhaFreq.toInt(), 1);
            // The strict comparisons are enough, since a vacation starting or ending inside the
            // month was already caught above. A vacation from 20 June to 5 August reaches this
            // test on the July sheet.
            if (!feriasNoMes && primeiro.isValid() && f.GOZO1.isValid() && f.GOZO2.isValid() &&
                f.GOZO1 < primeiro && f.GOZO2 > primeiro.addMonths(1).addDays(-1))
                feriasNoMes = true;
            if (!f.AQUIS2.isValid())
                r.observacoes = QStringList{QStringLiteral("Período Aquisitivo não informado!")};
            else
                inicio = f.AQUIS2.addDays(1);
        }
    }
    for (int dia = 1; dia <= 31; ++dia) {
        // Days past the end of the supplied list keep an empty caption.
        if (dia > e.diasDoMes.size())
            continue;
        const QString texto = feriasNoMes && dia >= diaIni && dia <= diaFim
                                  ? CompletaDireita(QStringLiteral("FÉRIAS"), 20)
                                  : CompletaDireita(e.diasDoMes.at(dia - 1).mid(3, 20), 20);
        r.dias[size_t(dia - 1)] = QLatin1Char(' ') + QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')) +
                                  Espacos(8) + texto;
    }
    if (inicio) {
        QDate ini = *inicio;
        if (ini.month() == 2 && ini.day() == 29)
            ini = ini.addDays(-1);
        QDate fim = fimDoPeriodo(ini);
        // Adding years to 29 February lands on the 28th in common years, so the first end is moved
        // to the 28th too and all periods close on the same day.
        if (fim.month() == 2 && fim.day() == 29)
            fim = fim.addDays(-1);
        QStringList obs;
        const QDate limite(e.anoTrabalho.toInt(), qBound(1, e.numeroMesFolhaFreq.toInt(), 12), 1);
        const int anoLimite = e.anoLimite.trimmed().toInt();
        const int chaveLimite = limite.year() * 100 + limite.month();
        // The first period is examined whatever the working month. With a start of 10/03/2004,
        // working month 07/2007 and limit year 2005, the period ending in 2005 is left out, those
        // ending in 2006 and 2007 are noted, and the one ending in 03/2008 stops the loop.
        do {
            if (fim.year() > anoLimite)
                obs << QStringLiteral("Período Aquisitivo de Férias :") + DataCurta(ini) +
                           QStringLiteral(" a ") + DataCurta(fim);
            ini = ini.addYears(1);
            fim = fim.addYears(1);
        } while (fim.year() * 100 + fim.month() <= chaveLimite);
        // The list is set even when no period qualified; an empty list is not the same as no
        // value, which leaves the designed notes alone.
        r.observacoes = obs;
    }
    return r;
}

CalcFerias calculaFerias(const std::vector<selection::ItemCalcFerias> &itens, const std::array<MesCalcFerias, 12> &meses,
                         int N, const QSet<QString> &catalogo)
{
    CalcFerias r;
    // The divisor is at least 1, which rules out a division by zero. It does not select months:
    // all twelve entries are summed, so those outside the average must hold zeros.
    const int n = qMax(1, N);
    auto numero = [](double v) { return FormataNumeroAlinhado(QStringLiteral("#####,##0.00"), v); };
    auto linha = [&](const QString &cod, const QString &campo, double total, double perc) {
        // Amounts use the percentage rounded to a whole number, while the printed percentage keeps
        // its decimals. A total of 1200 over 12 months at 50 gives an average of 100 and an amount
        // of 50.
        const int P = int(qRound64(perc));
        r.linhas << CompletaDireita(cod, 4) + CompletaDireita(campo, 45) + numero(total) + QLatin1Char(' ') +
                        numero(total / n) + numero(perc) + QStringLiteral("% ") + numero(P * (total / n) * 0.01);
    };
    for (const selection::ItemCalcFerias &item : itens) {
        const int P = int(qRound64(item.PERC_CALC));
        const QString coluna = item.NOME_CAMPO.trimmed();
        static const QStringList colunas = {QStringLiteral("VALEXTRAS"), QStringLiteral("VALEXTRA1"),
                                            QStringLiteral("POGIZ"), QStringLiteral("VALAULAS"),
                                            QStringLiteral("VALADNOT")};
        if (colunas.contains(coluna)) {
            double total = 0;
            for (const MesCalcFerias &m : meses) {
                if (coluna == QLatin1String("VALEXTRAS"))
                    total += m.VALEXTRAS;
                else if (coluna == QLatin1String("VALEXTRA1"))
                    total += m.VALEXTRA1;
                else if (coluna == QLatin1String("POGIZ"))
                    total += m.POGIZ;
                else if (coluna == QLatin1String("VALAULAS"))
                    total += m.VALAULAS;
                else
                    total += m.VALADNOT;
            }
            linha(item.COD, item.CAMPO, total, item.PERC_CALC);
            r.soma += P * 0.01 * total / n;
        }
        // An item with both a known column and a code yields two lines and adds to the sum twice.
        // The code is compared untrimmed with the slots, so its padding must match theirs.
        if (!item.COD.trimmed().isEmpty()) {
            double total = 0;
            for (const MesCalcFerias &m : meses)
                for (size_t s = 0; s < 9; ++s)
                    if (m.cod[s] == item.COD && catalogo.contains(m.cod[s]))
                        total += m.valor[s];
            r.soma += P * 0.01 * total / n;
            linha(item.COD, item.CAMPO, total, item.PERC_CALC);
        }
    }
    r.linhas << QStringLiteral("--- -------------------------------------------  ------------ ------------ "
                               "------------ ------------");
    return r;
}

QString notaMediaFerias(int N)
{
    // Only 1 takes the singular text; other numbers are printed as given, without the floor of 1
    // used by calculaFerias.
    if (N == 1)
        return QStringLiteral("Obs.: Cálculo de Médias Apuradas do último mes  ");
    return QStringLiteral("Obs.: Cálculo de Médias Apuradas dos últimos ") + QString::number(N) +
           QStringLiteral(" meses");
}

} // namespace krd::reports
