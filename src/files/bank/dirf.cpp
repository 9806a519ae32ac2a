/*
 * Builds a text file of 730-column records that declares, per CPF, a year's taxable income,
 * withheld income tax and deductions. GerarDirf turns the page's inputs into ParametrosDirf and
 * passes them to GerarArquivoDIRF, which lists the month's selected servants by CPF and loads the
 * year's tables. reuneRegistro adds the registrations of a CPF into one Beneficiario, and
 * valoresDe converts the sums to cents once the last registration is in. Header, two records per
 * declared person and totals share one running sequence, so they must be written in that order.
 * Inputs and entity data are checked before the file is opened.
 */
#include "files/bank/dirf.h"

#include "common/checkdigits.h"

#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "data/tablenames.h"
#include "files/geracao.h"
#include "files/layout.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/declaracao_rendimentos.h"
#include "reports/ficha_financeira.h"
#include "reports/regras_documentos.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <string>
#include <vector>

namespace krd::files::bank {

using reports::MesDeclaracao;
using reports::TabelasDoAno;
using reports::ValoresRescisao;

namespace {

// Index 0 is January; the abbreviation picks the month whose deduction per dependent is asked for.
const std::array<const char *, 12> kMeses = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                             "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

[[noreturn]] void recusa(const QString &mensagem)
{
    throw Recusa(mensagem);
}

// Digits typed, with the usual separators of phones and CPFs allowed; empty gives 0 unless required.
QString soDigitos(const QString &valor, const QString &nome, int maximo)
{
    QString t = valor.trimmed();
    // The separators go before the length is measured, so "(11) 3333-4444" counts as ten digits
    // and fits a maximum of 10.
    t.remove(QRegularExpression(QStringLiteral("[\\s().\\-/]")));
    static const QRegularExpression re(QStringLiteral("^\\d*$"));
    // The name arrives in lower case with its article, and its first letter is raised to open the
    // sentence: "o ramal" becomes "O ramal deve ter...".
    if (!re.match(t).hasMatch() || t.size() > maximo)
        recusa(QStringLiteral("%1 deve ter somente dígitos, no máximo %2: \"%3\".")
                   .arg(nome.left(1).toUpper() + nome.mid(1))
                   .arg(maximo)
                   .arg(valor.trimmed()));
    return t;
}

// A CPF the declaration needs: present, eleven digits, its check digits right.
QString cpfDigitado(const QString &valor, const QString &nome)
{
    // ProblemaCPF answers with the reason in words, empty when the CPF is good, so its text can
    // stand inside the message.
    const QString problema = ProblemaCPF(valor);
    if (!problema.isEmpty())
        recusa(QStringLiteral("%1 %2: \"%3\".").arg(nome.left(1).toUpper() + nome.mid(1), problema, valor.trimmed()));
    return DigitosIdentificador(valor);
}

// The CPF of a servant as digits; empty when it is missing or wrong (letters, length, check digits).
QString cpfDoServidor(const QString &cpf)
{
    return ProblemaCPF(cpf).isEmpty() ? DigitosIdentificador(cpf) : QString();
}

// One month of a beneficiary: the payroll sums of his registrations and what the events add to them.
struct MesDirf {
    // Summed over the registrations, except obsPessoal, which reuneRegistro takes from one of
    // them.
    MesDeclaracao folha;
    double ajusteTributavel = 0; // income-tax earnings of the events, less the other income-tax events
    // Kept apart from the payroll's own INSS; valoresDe adds the two.
    double inssExtra = 0;        // deductions marked "/INSS"
    double pensaoAlimenticia = 0;
};

// One person under one CPF, accumulated in reais by reuneRegistro, once per registration. It must
// start zeroed for each CPF, since everything but the notes, the names and the payment month is
// added to what is already there.
struct Beneficiario {
    QString cpf, nome, matricula;
    std::array<MesDirf, 12> meses;
    // rendimento13 comes from the 13th-salary table and eventos13 from the payroll events marked
    // "/DECIMO"; valoresDe adds them together with the termination's share.
    double rendimento13 = 0, eventos13 = 0, inss13 = 0, pensao13 = 0, irrf13 = 0;
    // 1 to 12, or 0 while no 13th-salary row was found; check the range before using it as an
    // index into meses.
    int mesPagamento13 = 0;
    ValoresRescisao rescisao; // sums of the terminations counted
};

// What the two records of a beneficiary carry, in cents.
struct Valores {
    // The three places follow the record's columns: in renda, taxable income, a constant 0 and tax
    // withheld; in deducoes, social security, dependents and alimony.
    std::array<std::array<qint64, 3>, 12> renda{}, deducoes{};
    std::array<qint64, 3> renda13{}, deducoes13{};
    qint64 tributavelAno = 0, impostoAno = 0;
    bool cabe() const
    {
        // A column is 15 digits wide, so the largest amount that fits is 999999999999999 cents.
        // Negative amounts are refused too, which makes the whole beneficiary go to the list of
        // those left out.
        auto ok = [](qint64 v) { return v >= 0 && v < 1000000000000000LL; };
        for (const auto *grupo : {&renda, &deducoes})
            for (const auto &m : *grupo)
                for (qint64 v : m)
                    if (!ok(v))
                        return false;
        for (const auto *g : {&renda13, &deducoes13})
            for (qint64 v : *g)
                if (!ok(v))
                    return false;
        return true;
    }
};

// A registration's rows of the year added into the beneficiary.
void reuneRegistro(Beneficiario &b, const QString &matricula, bool primeira, const TabelasDoAno &tab,
                   const QString &ano)
{
    for (int m = 0; m < 12; ++m) {
        // A month in which this registration has no payroll row adds nothing, and the sums of the
        // person's other registrations stay as they are.
        const std::optional<reports::LinhaFolhaAno> linhaDoMes = tab.folhas[size_t(m)].linha(matricula);
        if (!linhaDoMes)
            continue;
        MesDirf &md = b.meses[size_t(m)];
        const QString obs = tab.obsPessoal[size_t(m)].value(matricula);
        // The notes steer the whole month in valoresDe (exemption, "D/IRAP", "N/PREV"), so one
        // registration has to supply them: the CPF's first, unless a later one carries "#MAT" and
        // replaces it.
        if (primeira || obs.contains(QLatin1String("#MAT")))
            md.folha.obsPessoal = obs;
        // The row's own events (slot positions of two registrations need not hold the same events), read
        // straight from the row and the catalogue.
        for (int n = 1; n <= 17; ++n) {
            // Slot 10 is skipped in every row, and slots 11 to 17 are read only when the row is
            // marked as extended.
            if (n == 10 || (n > 10 && !linhaDoMes->estendidos))
                continue;
            const QString &cod = linhaDoMes->COD[size_t(n - 1)];
            if (cod.isEmpty())
                continue;
            // An event missing from the catalogue, or without a nature, cannot be classed as
            // earning or deduction and is passed over.
            const auto ev = tab.catalogo.constFind(cod);
            if (ev == tab.catalogo.constEnd() || ev->NATUREZA.isEmpty())
                continue;
            const double valor = linhaDoMes->valor(n);
            const bool provento = ev->NATUREZA == QLatin1String("P");
            const bool decimo = ev->OBS.contains(QLatin1String("/DECIMO"));
            const bool inss = ev->OBS.contains(QLatin1String("/INSS"));
            const bool pensao = ev->OBS.contains(QLatin1String("/PENSAO"));
            // Taxable earnings raise the month and other taxable events lower it: an earning of
            // 500.00 and a deduction of 120.00 leave +380.00. "/DECIMO" earnings stay out because
            // they are summed in eventos13 below, and "/INSS" and "/PENSAO" deductions because
            // they have their own columns; subtracting them here would count them twice.
            if (ev->INCIDEIRRF == QLatin1String("S")) {
                if (provento && !decimo)
                    md.ajusteTributavel += valor;
                else if (!provento && !inss && !pensao)
                    md.ajusteTributavel -= valor;
            }
            // Added whether or not the event is marked as subject to income tax.
            if (provento && decimo)
                b.eventos13 += valor;
            if (ev->NATUREZA == QLatin1String("D") && inss)
                md.inssExtra += valor; // in the month it was paid
            if (ev->NATUREZA == QLatin1String("D") && pensao)
                md.pensaoAlimenticia += valor;
        }
        // The slots of the month are not read here: only its sums.
        reports::acumulaSomasMes(md.folha, *linhaDoMes);
    }

    // Runs after the loop over the months because the "N/PREV" test below reads the payroll notes
    // gathered there.
    if (const auto d = tab.decimoTerceiro.constFind(matricula); d != tab.decimoTerceiro.constEnd()) {
        b.rendimento13 += d->SALARIO13;
        // The advance stands in for the 13th salary only while the person's sum is still zero;
        // with a salary of 2000.00 and an advance of 1000.00, 2000.00 is declared.
        if (b.rendimento13 == 0)
            b.rendimento13 += d->ADIANTA13;
        b.inss13 += d->INSS13;
        b.mesPagamento13 = int(d->FGTS13B);
        const int pg = b.mesPagamento13;
        // "N/PREV" in the payroll notes of the payment month keeps this contribution out. With a
        // payment month outside 1 to 12 there are no notes to consult, and it is added; the range
        // test also guards the array index.
        if (!(pg >= 1 && pg <= 12 &&
              b.meses[size_t(pg - 1)].folha.obsFolha.contains(QLatin1String("N/PREV"))))
            b.pensao13 += d->IMPOSTO13;
        b.irrf13 += d->IRRF13;
    }

    // A termination row counts once, in the month it was paid (the year's; without its year and month, the
    // first month the payroll marks "RESCISAO").
    const auto r = tab.rescisoes.constFind(matricula);
    if (r == tab.rescisoes.constEnd())
        return;
    // Stays 0, and nothing is counted, when the termination belongs to another year or its month
    // is outside 1 to 12. The search by "RESCISAO" runs from December down, so the earliest mark
    // is the last one assigned: marks in June and August give 6.
    int mes = 0;
    if (r->ANORESC == ano && r->MESRESC >= 1 && r->MESRESC <= 12)
        mes = r->MESRESC;
    else if (r->ANORESC.isEmpty())
        for (int m = 12; m >= 1; --m)
            if (const std::optional<reports::LinhaFolhaAno> l = tab.folhas[size_t(m - 1)].linha(matricula);
                l && l->OBS.contains(QLatin1String("RESCISAO")))
                mes = m;
    if (mes == 0)
        return;
    // The 13th-salary parts go to the sums of the person, while the vacation amounts and their tax
    // go into this month.
    MesDirf &md = b.meses[size_t(mes - 1)];
    ValoresRescisao &t = b.rescisao;
    t.INSS13 += r->INSS13;
    t.IRRF13 += r->IRRF13;
    t.IRRFFER += r->IRRFFER;
    t.SAL13PROP += r->SAL13PROP;
    t.FERIASPROP += r->FERIASPROP;
    t.FERIASVEN += r->FERIASVEN;
    t.ADICFERIAS += r->ADICFERIAS;
    if (!md.folha.obsPessoal.contains(QLatin1String("N/PREV")))
        t.IMPOSTO13 += r->IMPOSTO13;
    // With FERIASPROP 1000.00, FERIASVEN 500.00 and ADICFERIAS 500.00, the month's taxable income
    // rises by 2000.00. This has to happen before valoresDe reads the month.
    md.ajusteTributavel += r->FERIASPROP + r->FERIASVEN + r->ADICFERIAS;
    md.folha.IRRF += r->IRRFFER;
}

// Turns the gathered sums into the amounts of the two records. Each amount is converted to cents
// by itself and the year's sums add those cents, so the comparison with the limit uses the same
// figures that are written.
Valores valoresDe(const Beneficiario &b, double deducaoIRAP, const std::array<double, 12> &deducaoDependente)
{
    Valores v;
    for (int m = 0; m < 12; ++m) {
        const MesDirf &md = b.meses[size_t(m)];
        const MesDeclaracao &f = md.folha;
        const QString &obs = f.obsPessoal;
        const bool semIR = obs.contains(QLatin1String("S/IR"));
        // Salary and additions less absences: 3000.00 with 100.00 of absences gives 2900.00.
        // Absences larger than the earnings give 0, so they do not eat into the events added
        // afterwards.
        double base = f.SALARIO + f.VALEXTRA1 + f.VALEXTRAS + f.VALADNOT + f.POGIZ + f.VALAULAS - f.VALFALTAS;
        if (base < 0)
            base = 0;
        // Taken after the floor at 0, so the base may go below zero here; the result is floored
        // again once the events are added.
        if (obs.contains(QLatin1String("D/IRAP")))
            base -= deducaoIRAP;
        double ajuste = md.ajusteTributavel;
        if (semIR)
            base = ajuste = 0;
        // Continuing the case above, a base of 2900.00 and events of +250.00 give 3150.00, written
        // as 315000.
        double tributavel = ajuste + base;
        // The payroll field IMPOSTO is declared as a social security contribution, beside INSS,
        // not as income tax, which is in IRRF.
        const double pensao = obs.contains(QLatin1String("N/PREV")) ? 0 : f.IMPOSTO;
        double deducoes = 0;
        if (tributavel < 0)
            tributavel = 0;
        // A month exempt from income tax declares neither income nor deductions.
        if (!semIR)
            deducoes = pensao + f.INSS + md.inssExtra;
        v.renda[size_t(m)] = {centavos(tributavel), 0, centavos(f.IRRF)};
        v.deducoes[size_t(m)] = {centavos(deducoes), centavos(f.NUMDEPIR * deducaoDependente[size_t(m)]),
                                 centavos(md.pensaoAlimenticia)};
        // These two sums decide in GerarArquivoDIRF whether the person is declared. They cover the
        // twelve months; the 13th salary is not part of them.
        v.tributavelAno += v.renda[size_t(m)][0];
        v.impostoAno += v.renda[size_t(m)][2];
    }
    const ValoresRescisao &r = b.rescisao;
    const int pg = b.mesPagamento13;
    // The dependents and the deduction of the month in which the 13th salary was paid apply: 2
    // dependents at 180.00 give 360.00. Without a valid month it is 0.
    const double dep13 =
        pg >= 1 && pg <= 12 ? b.meses[size_t(pg - 1)].folha.NUMDEPIR * deducaoDependente[size_t(pg - 1)] : 0;
    v.renda13 = {centavos(b.rendimento13 + b.eventos13 + r.SAL13PROP), 0, centavos(b.irrf13 + r.IRRF13)};
    v.deducoes13 = {centavos(b.inss13 + r.INSS13 + r.IMPOSTO13 + b.pensao13), centavos(dep13), 0};
    return v;
}

// Field names of the twelve months' amounts: "M01_1" .. "M12_3".
const std::array<std::string, 36> &nomesMeses()
{
    // Built once and kept for the whole run, because the layouts and preencheMeses use the c_str()
    // pointers of these strings, which must stay valid.
    static const std::array<std::string, 36> n = [] {
        std::array<std::string, 36> a;
        for (int m = 0; m < 12; ++m)
            for (int k = 0; k < 3; ++k)
                a[size_t(m * 3 + k)] =
                    QStringLiteral("M%1_%2").arg(m + 1, 2, 10, QLatin1Char('0')).arg(k + 1).toStdString();
        return a;
    }();
    return n;
}

// Appends the 36 monthly amounts to a layout, so that beneficiary and totals records keep them in
// the same columns.
Layout comMeses(Layout l)
{
    // Twelve months of three 15-column amounts: M01_1 starts at 103 and M12_3 at 103 + 15 * 35 =
    // 628, ending at 642, right before DECIMO_1 at 643.
    for (int i = 0; i < 36; ++i)
        l.push_back({nomesMeses()[size_t(i)].c_str(), 103 + 15 * i, 15, Numero});
    return l;
}

// Each entry gives the field name, its first column counted from 1, its width and its kind;
// entries without a name carry a constant. The "9" in column 730 closes the record and agrees with
// the size given to DefinirTamanho.
const Layout kDeclarante = {
    {"SEQUENCIA", 1, 8, Numero},         {nullptr, 9, 1, Fixo, "1"},   {"CNPJ", 10, 14, Numero},
    {nullptr, 24, 4, Fixo, "Dirf"},      {"ANO", 28, 4, Numero},       {"TIPO", 32, 1, Texto},
    {nullptr, 33, 2, Fixo, "12"},        {"NATUREZA", 35, 1, Texto},   {nullptr, 36, 1, Fixo, "0"},
    {"ANO_SEGUINTE", 37, 4, Numero},     {nullptr, 41, 2, Fixo, "00"}, {"NOME", 43, 60, Texto},
    {"CPF_RESPONSAVEL", 103, 11, Texto}, {"RECIBO", 165, 12, Texto},   {"CPF_DECLARANTE", 406, 11, Texto},
    {"NOME_DECLARANTE", 417, 60, Texto}, {"DDD", 477, 4, Numero},      {"TELEFONE", 481, 8, Numero},
    {"RAMAL", 489, 6, Numero},           {"FAX", 495, 8, Numero},      {"EMAIL", 503, 50, Texto},
    {nullptr, 730, 1, Fixo, "9"},
};

// Serves both records of a person; PASSO tells them apart, 0 for income and 1 for deductions.
const Layout &beneficiario()
{
    static const Layout l = comMeses({
        {"SEQUENCIA", 1, 8, Numero},
        {nullptr, 9, 1, Fixo, "2"},
        {"CNPJ", 10, 14, Numero},
        {nullptr, 24, 4, Fixo, "0561"},
        {nullptr, 28, 1, Fixo, "1"},
        {"CPF", 29, 14, Numero},
        {"NOME", 43, 60, Texto},
        {"DECIMO_1", 643, 15, Numero},
        {"DECIMO_2", 658, 15, Numero},
        {"DECIMO_3", 673, 15, Numero},
        {nullptr, 688, 1, Fixo, "0"},
        {"PASSO", 689, 1, Numero},
        {nullptr, 730, 1, Fixo, "9"},
    });
    return l;
}

// Same amount columns as the beneficiary, but the three places mean income, social security
// deductions and tax withheld.
const Layout &totais()
{
    static const Layout l = comMeses({
        {"SEQUENCIA", 1, 8, Numero},
        {nullptr, 9, 1, Fixo, "3"},
        {"CNPJ", 10, 14, Numero},
        {nullptr, 24, 4, Fixo, "0561"},
        {"REGISTROS", 28, 8, Numero},
        {"DECIMO_1", 643, 15, Numero},
        {"DECIMO_2", 658, 15, Numero},
        {"DECIMO_3", 673, 15, Numero},
        {nullptr, 730, 1, Fixo, "9"},
    });
    return l;
}

// Index [2][1] goes to field "M03_2": both indexes count from 0, the names from 1.
void preencheMeses(Registro &r, const std::array<std::array<qint64, 3>, 12> &v)
{
    for (int m = 0; m < 12; ++m)
        for (int k = 0; k < 3; ++k)
            r.numero(nomesMeses()[size_t(m * 3 + k)].c_str(), v[size_t(m)][size_t(k)]);
}

// cpf is kept as the table has it, since GerarArquivoDIRF checks it later and reports the servants
// whose CPF is wrong.
struct Servidor {
    QString matricula, nome, cpf;
};

// The selection's servants of the month, registrations of one CPF next to each other.
QList<Servidor> servidores(const Context &c)
{
    const QString mes = c.mes();
    const QString pessoal = AjustaNomeTabelas(QStringLiteral("KRDDXX01.MMM"), c.entityCode, mes);
    const QString folha = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), c.entityCode, mes);
    // Both tables of the month are needed by the join, so a month lacking either is refused before
    // the query.
    if (!QFileInfo::exists(c.folder + pessoal) || !QFileInfo::exists(c.folder + folha))
        recusa(QStringLiteral("Mês não inicializado !!!"));
    const selection::SelectionState &s = c.selection;
    QStringList l{QStringLiteral("SELECT PESSOAL.MATRICULA, PESSOAL.NOME, PESSOAL.CPF"),
                  QStringLiteral("FROM \"") + pessoal + QStringLiteral("\" PESSOAL LEFT OUTER JOIN \"") +
                      folha + QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA)"),
                  QStringLiteral("WHERE (1 = 1)")};
    QVariantMap parametros;
    l << condicoesDaSelecao(s, parametros);
    // GerarArquivoDIRF groups by comparing neighbours, so without this order one person with two
    // registrations could end up as two beneficiaries.
    l << QStringLiteral("ORDER BY PESSOAL.CPF, PESSOAL.MATRICULA");
    const sql::Result r = c.connection->select(l.join(u'\n'), parametros);
    QList<Servidor> out;
    for (const QVariantList &v : r.rows)
        out.append({v.value(0).toString().trimmed(), v.value(1).toString().trimmed(), v.value(2).toString()});
    return out;
}

// The amount taken from the base of each month marked "D/IRAP", read from the entity's text; 0
// when the entity has no row or the text holds no valid deduction.
double deducaoIRAPDaEntidade(const Context &c)
{
    const sql::Result r = c.connection->select(
        QStringLiteral("SELECT TEXTO FROM \"KRDD9903.DBF\" Entidade WHERE Entidade.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), c.entityCode}});
    if (r.rows.isEmpty())
        return 0;
    const reports::DeducaoIrAp d = reports::deducaoIrAp(r.rows.first().value(0).toString());
    return d.valido ? d.valor : 0;
}

} // namespace

// Stops at the first wrong input with a Recusa that quotes it, before any table is read.
ParametrosDirf parametrosDirf(const selection::OpcoesArquivosBanco &o)
{
    ParametrosDirf p;
    const QString ano = o.MaskEditAno_Calendario.trimmed();
    static const QRegularExpression quatro(QStringLiteral("^\\d{4}$"));
    if (!quatro.match(ano).hasMatch())
        recusa(QStringLiteral("O ano-calendário deve ter quatro dígitos: \"%1\".").arg(ano));
    p.ano = ano.toInt();
    p.tipo = o.RadioGroupTipoDirf == 0   ? QStringLiteral("O")
             : o.RadioGroupTipoDirf == 1 ? QStringLiteral("R")
                                         : QString();
    p.natureza = o.ComboBoxNatureza_Dirf.trimmed().left(1);
    p.cpfResponsavel = cpfDigitado(o.MaskEditCPFRESP, QStringLiteral("o CPF do responsável"));
    p.numeroRecibo = o.MaskEditNumrecibo.trimmed();
    // A rectifying declaration has to cite the receipt of the one it replaces.
    if (p.tipo == QLatin1String("R") && p.numeroRecibo.isEmpty())
        recusa(QStringLiteral("Informe o número do recibo da declaração retificada."));
    p.cpfDeclarante = cpfDigitado(o.MaskEditCPFDeclarante, QStringLiteral("o CPF do declarante"));
    p.nomeDeclarante = o.MaskEditNomeDeclarante.trimmed();
    if (p.nomeDeclarante.isEmpty())
        recusa(QStringLiteral("Informe o nome do declarante (responsável pelo preenchimento)."));
    // The first two digits are the area code and the rest the number: "(11) 3333-4444" gives 11
    // and 33334444. Left empty, both are 0.
    const QString fone = soDigitos(o.MaskEditFoneDeclarante, QStringLiteral("o telefone"), 10);
    p.ddd = fone.left(2).toLongLong();
    p.telefone = fone.mid(2, 8).toLongLong();
    p.ramal = soDigitos(o.MaskEditRamalDeclarante, QStringLiteral("o ramal"), 6).toLongLong();
    p.fax = soDigitos(o.MaskEditFaxDeclarante, QStringLiteral("o fax"), 8).toLongLong();
    p.email = o.MaskEditEmailDeclarante.trimmed();
    p.acimaDoLimite = o.RBACIMA_DIRF;
    if (p.acimaDoLimite) {
        QString t = o.Memo_ValRendAcima_DIRF.trimmed();
        // Thousands points are removed and the comma is read as the decimal mark: "28.559,70"
        // becomes 28559.70, kept as 2855970 cents.
        t.remove(QLatin1Char('.'));
        bool ok = false;
        const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
        if (!ok || v < 0)
            recusa(QStringLiteral("Informe o valor dos rendimentos acima do qual o servidor é declarado "
                                  "(por exemplo 28.559,70): \"%1\".")
                       .arg(o.Memo_ValRendAcima_DIRF.trimmed()));
        p.limiteCentavos = centavos(v);
    }
    return p;
}

// Everything that can refuse the run as a whole (month, CNPJ, entity name) comes before
// AbrirArquivo. Later problems concern one servant, who is left out and listed while the file goes
// on.
ResultadoDirf GerarArquivoDIRF(const Context &c, const ParametrosDirf &p, const QString &arquivo)
{
    const QList<Servidor> lista = servidores(c);
    const QString ano = QString::number(p.ano);
    const TabelasDoAno tab = TabelasDoAno::carrega(*c.connection, c.folder, c.entityCode, ano);
    std::array<double, 12> deducaoDependente{};
    // Read once per month here, because valoresDe needs all twelve for every beneficiary.
    for (int m = 0; m < 12; ++m)
        deducaoDependente[size_t(m)] =
            reports::deducaoPorDependente(*c.connection, c.folder, QLatin1String(kMeses[size_t(m)]));
    const double deducaoIRAP = deducaoIRAPDaEntidade(c);
    const DadosEmpresa e = dadosEmpresa(c);
    if (const QString problema = ProblemaCNPJ(e.CGC); !problema.isEmpty())
        recusa(QStringLiteral("CNPJ do declarante (cadastro da entidade) %1: \"%2\".").arg(problema, e.CGC));
    if (e.DESCRICAO.isEmpty())
        recusa(QStringLiteral("O nome do declarante (descrição no cadastro da entidade) não está informado."));
    const qint64 cnpj = SoNumeros(DigitosIdentificador(e.CGC));

    c.progress(QString(), 0, int(lista.size()));
    TTorvanTXT txt;
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(730);
    ResultadoDirf res;
    // Raised at the moment a record is filled, so people who are not declared leave no gap in the
    // numbering.
    int sequencia = 0;

    Registro d(kDeclarante, QStringLiteral("declarante"));
    d.numero("SEQUENCIA", ++sequencia)
        .numero("CNPJ", cnpj)
        .numero("ANO", p.ano)
        .texto("TIPO", p.tipo)
        .texto("NATUREZA", p.natureza)
        .numero("ANO_SEGUINTE", p.ano + 1)
        .texto("NOME", e.DESCRICAO)
        .texto("CPF_RESPONSAVEL", p.cpfResponsavel)
        .texto("RECIBO", p.numeroRecibo)
        .texto("CPF_DECLARANTE", p.cpfDeclarante)
        .texto("NOME_DECLARANTE", p.nomeDeclarante)
        .numero("DDD", p.ddd)
        .numero("TELEFONE", p.telefone)
        .numero("RAMAL", p.ramal)
        .numero("FAX", p.fax)
        .texto("EMAIL", p.email);
    d.grava(txt);

    // Per month: income, social security deductions, tax withheld. The dependents' and alimony
    // columns are not totalled.
    std::array<std::array<qint64, 3>, 12> totalMeses{};
    std::array<qint64, 3> total13{};
    // One record object is reused; each pass sets all of its named fields, so nothing of the
    // previous person remains.
    Registro r(beneficiario(), QStringLiteral("beneficiário"));
    int restantes = int(lista.size());
    auto escreve = [&](const Beneficiario &b) {
        const Valores v = valoresDe(b, deducaoIRAP, deducaoDependente);
        // Any tax withheld in the months is enough. Otherwise the operator must have asked for
        // those above the limit, and the limit itself counts: at 2855970 cents, a year of exactly
        // 2855970 is declared.
        const bool declara = v.impostoAno > 0 || (p.acimaDoLimite && p.limiteCentavos <= v.tributavelAno);
        if (!declara)
            return;
        // Tested before the first of the two records, so a person is written whole or not at all
        // and the totals match the file.
        if (!v.cabe()) {
            res.recusados << b.matricula + QLatin1Char(' ') + b.nome;
            return;
        }
        // Income first, then deductions, with consecutive sequence numbers.
        for (int passo = 1; passo <= 2; ++passo) {
            const bool renda = passo == 1;
            r.numero("SEQUENCIA", ++sequencia)
                .numero("CNPJ", cnpj)
                .numero("CPF", b.cpf.toLongLong())
                .texto("NOME", b.nome)
                .numero("PASSO", passo - 1);
            preencheMeses(r, renda ? v.renda : v.deducoes);
            const auto &d13 = renda ? v.renda13 : v.deducoes13;
            r.numero("DECIMO_1", d13[0]).numero("DECIMO_2", d13[1]).numero("DECIMO_3", d13[2]);
            r.grava(txt);
            --restantes;
            c.progress(b.matricula + QStringLiteral(" Restando ") + QString::number(restantes), 5,
                       int(lista.size()) - restantes);
        }
        // The totals add what the records carry.
        for (int m = 0; m < 12; ++m) {
            totalMeses[size_t(m)][0] += v.renda[size_t(m)][0];
            totalMeses[size_t(m)][1] += v.deducoes[size_t(m)][0];
            totalMeses[size_t(m)][2] += v.renda[size_t(m)][2];
        }
        total13[0] += v.renda13[0];
        total13[1] += v.deducoes13[0];
        total13[2] += v.renda13[2];
        ++res.beneficiarios;
    };

    // Each servant's CPF checked once (the grouping below compares each with the next).
    std::vector<QString> cpfs;
    cpfs.reserve(size_t(lista.size()));
    for (const Servidor &s : lista)
        cpfs.push_back(cpfDoServidor(s.cpf));
    // No step in the loop header: the branch without a CPF advances by one, and the grouping below
    // advances past every registration of the person.
    for (qsizetype i = 0; i < lista.size();) {
        const QString cpf = cpfs[size_t(i)];
        if (cpf.isEmpty()) {
            // Without a right CPF nobody can be declared, and two such servants are not one person.
            res.semCPF << lista[i].matricula + QLatin1Char(' ') + lista[i].nome + QStringLiteral(": CPF ") +
                              ProblemaCPF(lista[i].cpf);
            ++i;
            continue;
        }
        Beneficiario b;
        b.cpf = cpf;
        // Only the first registration of the group is passed as primeira, which settles whose
        // notes apply. The registration number and name written are those of the last.
        for (bool primeira = true; i < lista.size() && cpfs[size_t(i)] == cpf;
             ++i, primeira = false) {
            reuneRegistro(b, lista[i].matricula, primeira, tab, ano);
            b.matricula = lista[i].matricula;
            b.nome = lista[i].nome;
        }
        escreve(b);
    }

    Registro t(totais(), QStringLiteral("totais"));
    // REGISTROS counts the beneficiary records alone: two people give 4, while this record's
    // sequence number is 6, after the header and those four.
    t.numero("SEQUENCIA", ++sequencia)
        .numero("CNPJ", cnpj)
        .numero("REGISTROS", 2 * res.beneficiarios)
        .numero("DECIMO_1", total13[0])
        .numero("DECIMO_2", total13[1])
        .numero("DECIMO_3", total13[2]);
    preencheMeses(t, totalMeses);
    t.grava(txt);
    txt.FecharArquivo();

    // People left out do not stop the run; they are named in one warning after the file is closed,
    // ahead of the completion message.
    QStringList avisos;
    if (!res.semCPF.isEmpty())
        avisos << QStringLiteral("Servidores sem CPF válido, não incluídos na DIRF:") << res.semCPF;
    if (!res.recusados.isEmpty())
        avisos << QStringLiteral("Servidores com valores que o arquivo não comporta, não incluídos na DIRF:")
               << res.recusados;
    if (!avisos.isEmpty())
        Mensagem(4, avisos.join(u'\n'));
    res.mensagem = QStringLiteral("Gerados = ") + QString::number(2 * res.beneficiarios) +
                   QStringLiteral(" Registros") + ondeGravado(arquivo);
    Mensagem(3, res.mensagem);
    c.progress(QString(), 3, 0);
    return res;
}

// Entry point from the page. A refusal is shown to the operator here and then becomes SilentAbort,
// so the run ends without a second message from this function; other exceptions pass through
// unchanged.
void GerarDirf(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesArquivosBanco &o = c.selection.banco;
    try {
        const ParametrosDirf p = parametrosDirf(o);
        const QString arquivo = arquivoDaPagina(c, o.EditPastaArquivoDirf, o.EditNomeArquivoDirf);
        GerarArquivoDIRF(c, p, arquivo);
    } catch (const Recusa &r) {
        Mensagem(4, r.mensagem());
        throw SilentAbort();
    }
}

} // namespace krd::files::bank
