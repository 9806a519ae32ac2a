/*
 * Composes payslips and prints each one twice, on a detail band and on its child band.
 * DadosContracheque::carrega reads the rate ranges, event catalogue and entity data once;
 * compoeContracheque then turns one servant's row into aligned text lines, structured items and
 * totals. The report takes its servants as single rows, as a whole selection or from a row source,
 * and in each case its data set carries an INDICE by which the detail hook fetches the full row.
 * The child hook copies what the detail hook has just written, so the detail must be filled first.
 */
#include "reports/contracheque.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"

#include <numeric>

namespace krd::reports {

namespace {

constexpr double kLargura = 717;

// Runs the query only if the table exists in the database folder. A missing table gives a result
// without rows, so callers simply keep their default values.
sql::Result seleciona(sql::Connection &db, const QString &tabela, const QString &texto,
                      const QVariantMap &parametros = {})
{
    if (!kinds::existeArquivo(db.folder(), tabela))
        return {};
    return db.select(texto, parametros);
}

// Turns a row into a map keyed by upper-case column name, so lookups must use upper case. If two
// columns share a name, the later one replaces the earlier.
QVariantMap mapa(const sql::Result &r, const QVariantList &l)
{
    QVariantMap m;
    for (int i = 0; i < r.columns.size(); ++i)
        m.insert(r.columns[i].name.toUpper(), l.value(i));
    return m;
}

// A column that the row lacks reads as an empty text, and numero likewise gives 0, so callers need
// no check for optional columns.
QString campoTexto(const QVariantMap &m, const QString &nome)
{
    return m.value(nome).toString();
}

double numero(const QVariantMap &m, const QString &nome)
{
    return m.value(nome).toDouble(); // null reads as 0
}

QString valor(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v);
}

QString quantidade(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("######"), v);
}

QString taxa(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("##0.00"), v);
}

// The shortest decimal form of a number with a decimal comma ("50", "37,5").
QString curto(double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0,3.
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Finds the rate of the first range that holds the base, both limits included. The base is rounded
// to cents first, or it could fall between two ranges: with 0 to 1000.00 at 8 and 1000.01 to
// 2000.00 at 9, a base of 1000.004 becomes 1000.00 and gives 8. Above the last range's upper limit
// the last rate applies, so 2500 gives 9. A base below the ranges, or an empty list, gives 0. The
// last range is the last in the list, so the list's order matters.
double DadosContracheque::aliquota(const QList<Faixa> &faixas, double base)
{
    if (faixas.isEmpty())
        return 0;
    const double b = std::round(base * 100) / 100;
    for (const Faixa &f : faixas)
        if (f.inf <= b && b <= f.sup)
            return f.taxa;
    return b > faixas.last().sup ? faixas.last().taxa : 0;
}

// Gathers what the payslips of one entity and month share, so that composing a servant needs no
// further queries. Month name, year, birthday month, message and extended events are not set here;
// dadosDoContexto fills them afterwards.
DadosContracheque DadosContracheque::carrega(sql::Connection &db, const QString &entidade, const QString &mes)
{
    DadosContracheque d;
    d.rel = DadosRelatorio::carrega(db, entidade, mes);
    const sql::Result ent =
        seleciona(db, QStringLiteral("KRDD9903.DBF"),
                  QStringLiteral("SELECT * FROM \"KRDD9903.DBF\" KRDD9903 WHERE CODIGO = :CODIGO"),
                  QVariantMap{{QStringLiteral("CODIGO"), entidade}});
    if (!ent.rows.isEmpty()) {
        const QVariantMap e = mapa(ent, ent.rows.first());
        d.cgc = campoTexto(e, QStringLiteral("CGC"));
        d.texto = campoTexto(e, QStringLiteral("TEXTO"));
        d.cidade = campoTexto(e, QStringLiteral("CIDADE")).trimmed();
        d.endereco = campoTexto(e, QStringLiteral("ENDERECO")).trimmed();
        d.uf = campoTexto(e, QStringLiteral("UF")).trimmed();
        d.percImpost = numero(e, QStringLiteral("PERCIMPOST"));
        d.percIss = numero(e, QStringLiteral("PERCISS"));
        // Null is kept apart from an empty name: compoeContracheque prints the word IMPOSTO only
        // for null, and otherwise the entity's own name for the tax.
        d.nomeImpostNulo = e.value(QStringLiteral("NOMEIMPOST")).isNull();
        auto tx = [&](const char *n) { return campoTexto(e, QLatin1String(n)).trimmed(); };
        d.assinaturasEntidade = {{tx("RODAPE1A"), tx("RODAPE1B")}, {tx("RODAPE2A"), tx("RODAPE2B")}};
    }
    // Reads a month's rate table into ranges, keeping the rows in the order the query returns
    // them, which aliquota relies on for its last range.
    auto faixas = [&](const QString &arquivo) {
        QList<Faixa> f;
        const sql::Result r =
            seleciona(db, arquivo, QStringLiteral("SELECT VALINF, VALSUP, ALIQUOTA FROM \"%1\" T").arg(arquivo));
        for (const QVariantList &l : r.rows)
            f << Faixa{l.value(0).toDouble(), l.value(1).toDouble(), l.value(2).toDouble()};
        return f;
    };
    d.faixasInss = faixas(QStringLiteral("KRDD9907.") + mes);
    d.faixasIrrf = faixas(QStringLiteral("KRDD9908.") + mes);
    {
        const QString t = QStringLiteral("KRDD9907.") + mes;
        const sql::Result r = seleciona(db, t, QStringLiteral("SELECT VALSUP, VALMAX FROM \"%1\" T").arg(t));
        // Finds the VALMAX of the row with the highest VALSUP, whatever the row order: rows (1000,
        // 80), (2000, 170), (1500, 120) give 170. Starting at -1 lets a limit of 0 count, and
        // among equal limits the first row wins.
        double sup = -1;
        for (const QVariantList &l : r.rows)
            if (l.value(0).toDouble() > sup) {
                sup = l.value(0).toDouble();
                d.tetoInss = l.value(1).toDouble();
            }
    }
    {
        const sql::Result r = seleciona(db, QStringLiteral("KRDD9910.DBF"),
                                        QStringLiteral("SELECT * FROM \"KRDD9910.DBF\" KRDD9910"));
        for (const QVariantList &l : r.rows) {
            const QVariantMap m = mapa(r, l);
            // NATUREZA and INCIDEIRRF are trimmed because they are later compared with single
            // letters. The code is kept exactly as stored, so lookups must use it untrimmed as
            // well.
            d.eventos.insert(campoTexto(m, QStringLiteral("CODIGO")),
                             {campoTexto(m, QStringLiteral("DESCRICAO")), campoTexto(m, QStringLiteral("NATUREZA")).trimmed(),
                              campoTexto(m, QStringLiteral("INCIDEIRRF")).trimmed()});
        }
    }
    {
        const QString t = QStringLiteral("KRDD9909.") + mes;
        const sql::Result r = seleciona(db, t, QStringLiteral("SELECT DESCRICAO, VALOR FROM \"%1\" T").arg(t));
        for (const QVariantList &l : r.rows)
            if (l.value(0).toString() == QLatin1String("DEDUCAO POR DEP.IRRF") && !d.temDeducaoDependente) {
                // Only the first matching row is taken. The flag tells a deduction of zero from no
                // deduction row at all, which the income tax base treats differently.
                d.temDeducaoDependente = true;
                d.deducaoDependente = l.value(1).toDouble();
            }
    }
    {
        const QString t = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), entidade, mes);
        const sql::Result r = seleciona(db, t, QStringLiteral("SELECT * FROM \"%1\" T").arg(t));
        for (const QVariantList &l : r.rows) {
            const QVariantMap m = mapa(r, l);
            auto tx = [&](const char *n) { return campoTexto(m, QLatin1String(n)).trimmed(); };
            d.assinantesLotacao.insert(tx("CODIGO"), {tx("ASSINA1A"), tx("ASSINA1B"), tx("ASSINA2A"), tx("ASSINA2B")});
        }
    }
    {
        const QString t = AjustaNomeTabelas(QStringLiteral("KRDDXX05.MMM"), entidade, mes);
        const sql::Result r = seleciona(db, t, QStringLiteral("SELECT CODIGO, CBO FROM \"%1\" T").arg(t));
        // The first row of a code wins. Its key is left untrimmed, as cabecalhoContracheque looks
        // it up with the servant's FUNCAO as it stands.
        for (const QVariantList &l : r.rows)
            if (!d.cbos.contains(l.value(0).toString()))
                d.cbos.insert(l.value(0).toString(), l.value(1).toString().trimmed());
    }
    {
        const QString t = AjustaNomeTabelas(QStringLiteral("KRDDXX28.DBF"), entidade, mes);
        const sql::Result r = seleciona(db, t, QStringLiteral("SELECT * FROM \"%1\" T").arg(t));
        for (const QVariantList &l : r.rows) {
            const QVariantMap m = mapa(r, l);
            // The first termination row of a servant wins. The whole row is kept because its
            // amounts are later read by column name.
            if (!d.rescisoes.contains(campoTexto(m, QStringLiteral("MATRICULA"))))
                d.rescisoes.insert(campoTexto(m, QStringLiteral("MATRICULA")), m);
        }
    }
    return d;
}

// Builds one fixed-width line: 5 places for the code, 42 for the description and 8 for the
// quantity make 55, then a gap of 4 for an earning or 19 for a deduction. Earnings therefore start
// at offset 59 and deductions at 74, giving two amount columns. Code and description are cut to
// their widths so that a long description cannot push the amount aside.
QString linhaItem(const QString &codigo, const QString &descricao, const QString &quantidade, double v,
                  bool desconto)
{
    QString l = CompletaDireita(codigo, 5).left(5) + CompletaDireita(descricao, 42).left(42) +
                CompletaDireita(quantidade, 8);
    l += QString(desconto ? 19 : 4, QLatin1Char(' '));
    return l + valor(v);
}

// Reports each termination earning through the callback, so the caller decides where the line and
// its amount go. The 13th salary and the proportional holidays are chosen by their count of
// twelfths, not by their amount: AVOS13 of 5 gives a quantity of 5/12 with the value of SAL13PROP.
// The other three are chosen by the amount itself.
void proventosDeRescisao(const QVariantMap &rescisao,
                         const std::function<void(const QString &descricao, const QString &quantidade, double valor)> &linha)
{
    auto r = [&](const char *col) { return numero(rescisao, col); };
    auto avos = [&](double v) { return FormataNumeroAlinhado(QStringLiteral("###"), v) + QStringLiteral("/12"); };
    if (r("AVOS13") != 0)
        linha(QStringLiteral("RESC.> 13º SALÁRIO"), avos(r("AVOS13")), r("SAL13PROP"));
    if (r("FERIASVEN") != 0)
        linha(QStringLiteral("RESC.> FÉRIAS VENCIDAS"), {}, r("FERIASVEN"));
    if (r("AVOSFER") != 0)
        linha(QStringLiteral("RESC.> FÉRIAS PROPORC."), avos(r("AVOSFER")), r("FERIASPROP"));
    if (r("ADICFERIAS") != 0)
        linha(QStringLiteral("RESC.> ADICIONAL DE FÉRIAS"), {}, r("ADICFERIAS"));
    if (r("AVISOPREV") != 0)
        linha(QStringLiteral("RESC.> AVISO PRÉVIO"), {}, r("AVISOPREV"));
}

// Fills the heading fields of a payslip. A lookup that finds nothing, or a blank source column,
// leaves its field as it was, so c should come in freshly constructed.
void cabecalhoContracheque(Contracheque &c, const QVariantMap &linha, const DadosContracheque &d)
{
    auto t = [&](const char *n) { return campoTexto(linha, QLatin1String(n)); };
    c.contaCorrente = contaBancoCompleta(t("CONTABANCO"));
    c.funcao = d.rel.cargos.value(t("FUNCAO"));
    // The first three characters are the secretariat and the next three the sector. For 012003 the
    // name of 012000 is printed after "012 - ", then the name of 012003 after " / 003 - "; a code
    // missing from the table drops just its own part.
    const QString lot = t("LOTACAO");
    if (const auto it = d.rel.lotacoes.constFind(lot.left(3) + QStringLiteral("000")); it != d.rel.lotacoes.cend())
        c.secretaria = lot.left(3) + QStringLiteral(" - ") + *it;
    if (const auto it = d.rel.lotacoes.constFind(lot); it != d.rel.lotacoes.cend())
        c.secretaria += QStringLiteral(" / ") + lot.mid(3, 3) + QStringLiteral(" - ") + *it;
    c.prefeitura = d.rel.nomeEntidade;
    c.cnpj = formataMascara(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), d.cgc);
    c.mesAno = d.nomeMes + QStringLiteral("-") + d.ano;
    const QString esc = t("CODESC");
    if (!esc.trimmed().isEmpty())
        if (const auto it = d.rel.escolas.constFind(esc.left(3)); it != d.rel.escolas.cend())
            c.localidade = esc.left(3) + QStringLiteral("-") + *it;
    if (!t("CODIGOFUN").trimmed().isEmpty())
        c.matII = QStringLiteral("2ª Mat.:") + t("CODIGOFUN");
    const QDate nasc = linha.value(QStringLiteral("DTNASC")).toDate();
    // Compared as text with a two-digit month, so mesAniversario must be written as 03, not 3.
    if (nasc.isValid() && nasc.toString(QStringLiteral("MM")) == d.mesAniversario)
        c.aniversario = QStringLiteral("** FELIZ ANIVERSÁRIO ") + nasc.toString(QStringLiteral("dd/MM")) + QStringLiteral("**");
    // The identity card takes precedence; the CPF is printed only when there is none, and with
    // neither the field stays empty.
    if (!t("IDENTIDADE").trimmed().isEmpty())
        c.documento = QStringLiteral("RG : ") + t("IDENTIDADE");
    else if (!t("CPF").trimmed().isEmpty())
        c.documento = QStringLiteral("CPF : ") + formataMascara(QStringLiteral("000\\.000\\.000\\-00;0;_"), t("CPF"));
    c.cbo = d.cbos.value(t("FUNCAO"));
}

// Composes one payslip from the servant's row, with no queries. The order of the steps is the
// order of the printed lines, and it matters once more at the end: the event slots must run before
// the income tax, which needs the sum of the taxable events. An amount of zero produces no line.
Contracheque compoeContracheque(const QVariantMap &linha, const DadosContracheque &d)
{
    Contracheque c;
    auto t = [&](const char *n) { return campoTexto(linha, QLatin1String(n)); };
    auto n = [&](const char *n) { return numero(linha, QLatin1String(n)); };
    // OBS_1 is used whenever the row has such a column, even if it is empty. This text drives the
    // termination, the slash marks and the situation, while the income tax base and its D/IRAP
    // mark use plain OBS.
    const QString obs1 = linha.contains(QStringLiteral("OBS_1")) ? t("OBS_1") : t("OBS");
    const QString obs = t("OBS");
    const QString matricula = t("MATRICULA");

    cabecalhoContracheque(c, linha, d);
    c.cargaHoraria = t("HORTRAB");
    QString descricaoSalario;
    const QString sis = t("SISTEMA").trimmed();
    // Only a single digit from 1 to 9 is accepted, which keeps the array index within 0 to 8: bond
    // 3 reads index 2. With another value the bond name and the caption of the salary line stay
    // empty.
    if (sis.size() == 1 && sis[0] >= QLatin1Char('1') && sis[0] <= QLatin1Char('9')) {
        const int i = sis[0].digitValue() - 1;
        descricaoSalario = d.descricaoSalario[size_t(i)];
        c.vinculo = d.rel.nomesVinculo[size_t(i)];
    }

    // Earnings must go through here, and deductions through desconto, so that the printed line,
    // the structured item and the running total stay in step.
    auto provento = [&](const QString &cod, const QString &desc, const QString &q, double v) {
        c.linhas << linhaItem(cod, desc, q, v, false);
        c.itens << ItemContracheque{cod, desc, q, v, false};
        c.proventos += v;
    };
    auto desconto = [&](const QString &cod, const QString &desc, const QString &q, double v) {
        c.linhas << linhaItem(cod, desc, q, v, true);
        c.itens << ItemContracheque{cod, desc, q, v, true};
        c.descontos += v;
    };
    // These two-character endings follow a number laid out on a six-place pattern and so fill the
    // eight-place quantity column of linhaItem. The salary line is the first to use them; there a
    // DIAS of 99 is printed as 30.
    const QString sem = QStringLiteral("  ");
    const QString pct = QStringLiteral("% ");

    // Fixed earnings.
    if (n("SALARIO") != 0)
        provento({}, descricaoSalario, quantidade(n("DIAS") == 99 ? 30 : n("DIAS")) + sem, n("SALARIO"));
    if (n("VALAULAS") != 0) {
        // The entity's observation text can rename this line with an HA= mark; a missing or blank
        // mark falls back to the standard caption. The PO= mark does the same for the POGIZ line
        // below.
        QString desc = LeMarcaObs(d.rel.obsEntidade, QStringLiteral("HA=")).trimmed();
        provento({}, desc.isEmpty() ? QStringLiteral("HORAS AULAS") : desc, quantidade(n("HORAULAS")) + sem,
                 n("VALAULAS"));
    }
    // The percentage column holds the full rate, so 100 is taken off for the caption: 150 prints
    // as 50% and 137.5 as 37,5%. The hours are padded to six places to fit the quantity column.
    auto extras = [&](const char *valorCol, const char *percCol, const char *numCol) {
        if (n(valorCol) == 0)
            return;
        provento({}, QStringLiteral("HORAS EXTRAS ") + curto(n(percCol) - 100) + QStringLiteral("%"),
                 horasExtras(n(numCol), VarianteHorasExtras::Contracheque).rightJustified(6) + sem, n(valorCol));
    };
    extras("VALEXTRAS", "PERCEXTRAS", "NUMEXTRAS");
    extras("VALEXTRA1", "PERCEXTR1", "NUMEXTRA1");
    if (n("VALADNOT") != 0)
        provento({}, QStringLiteral("ADICIONAL NOTURNO"), taxa(n("PERCADNOT")) + pct, n("VALADNOT"));
    if (n("POGIZ") != 0) {
        QString desc = LeMarcaObs(d.rel.obsEntidade, QStringLiteral("PO=")).trimmed();
        provento({}, desc.isEmpty() ? QStringLiteral("PÓ DE GIZ") : desc, quantidade(n("PERCGIZ")) + sem, n("POGIZ"));
    }
    if (n("SALFAM") != 0)
        provento({}, QStringLiteral("SALÁRIO FAMILIA"), quantidade(n("NUMDEPSF")) + sem, n("SALFAM"));

    // Termination earnings.
    const bool rescisao = obs1.contains(QLatin1String("RESCISAO")) && d.rescisoes.contains(matricula);
    // A termination needs both the word RESCISAO in the observation and a termination row for the
    // servant. Without the row this is an empty map, from which every amount would read as 0.
    const QVariantMap resc = d.rescisoes.value(matricula);
    auto r = [&](const char *col) { return numero(resc, col); };
    if (rescisao)
        proventosDeRescisao(resc,
                            [&](const QString &descricao, const QString &q, double v) { provento({}, descricao, q, v); });

    // Fixed deductions.
    if (n("INSS") != 0)
        desconto({}, QStringLiteral("I N S S"),
                 obs1.contains(QLatin1String("/1")) ? QString()
                                                    : taxa(DadosContracheque::aliquota(d.faixasInss, n("REMUNTOT"))) + pct,
                 n("INSS"));
    if (n("VALFALTAS") != 0)
        desconto({}, QStringLiteral("FALTAS"), quantidade(n("NUMFALTAS")), n("VALFALTAS"));
    if (n("ADIANTA") != 0)
        desconto({}, QStringLiteral("ADIANTAMENTO"), quantidade(n("PERCADIANT")), n("ADIANTA"));
    // The mark /3 in the observation blanks the percentage but the amount is still deducted.
    // Likewise /1 does so for the INSS above and /4 for the ISS below.
    if (n("IMPOSTO") != 0)
        desconto({}, d.nomeImpostNulo ? QStringLiteral("IMPOSTO") : d.rel.nomeImpost,
                 obs1.contains(QLatin1String("/3")) ? QString() : taxa(d.percImpost) + pct, n("IMPOSTO"));
    if (n("ISS") != 0)
        desconto({}, QStringLiteral("I. S. S."), obs1.contains(QLatin1String("/4")) ? QString() : taxa(d.percIss) + pct,
                 n("ISS"));
    if (n("VALVT") != 0)
        desconto({}, QStringLiteral("VALE TRANSPORTE"), {}, n("VALVT"));
    if (n("VALCS") != 0)
        desconto({}, QStringLiteral("CONT. SINDICAL"), {}, n("VALCS"));
    // Termination deductions follow the same condition as the termination earnings, so both sides
    // appear together. Each pair names the column read and the caption printed, and a column
    // holding 0 is skipped.
    if (rescisao) {
        const std::pair<const char *, const char *> itens[] = {{"INSS13", "RESC.> INSS 13º"},
                                                               {"IMPOSTO13", "RESC.> IMPOSTO 13º"},
                                                               {"IRRF13", "RESC.> IRRF 13º"},
                                                               {"IRRFFER", "RESC.> IRRF FÉRIASº"}};
        for (const auto &[col, desc] : itens)
            if (r(col) != 0)
                desconto({}, QString::fromUtf8(desc), {}, r(col));
    }

    // Event slots 1-9 of the servant's row (slot 9 like the others), then 11-17 of the extended slots.
    double incidentes = 0;
    // Prints event slot i of the given map, reading VALORi, CODi, TEMPOi, PERCi and QUANTi. The
    // map is a parameter because the extended slots come from a different row than the servant's
    // own.
    auto slot = [&](const QVariantMap &m, int i) {
        const QString s = QString::number(i);
        const double v = numero(m, QStringLiteral("VALOR") + s);
        if (v == 0)
            return;
        const QString cod = campoTexto(m, QStringLiteral("COD") + s);
        // The leading space takes one of the five code places, so four remain for the code itself.
        const QString campo = QStringLiteral(" ") + cod;
        const auto ev = d.eventos.constFind(cod);
        if (ev == d.eventos.cend()) {
            // Never another event's fields: the code with a plain note, nothing added.
            c.linhas << linhaItem(campo, QStringLiteral("EVENTO NÃO CADASTRADO"), {}, v, false).left(55).trimmed();
            // The line above is cut at 55 characters, the width of code, description and quantity,
            // so no amount is shown. The item still carries the amount with its last flag set, and
            // neither total includes it.
            c.itens << ItemContracheque{campo, QStringLiteral("EVENTO NÃO CADASTRADO"), {}, v, false, true};
            return;
        }
        const double tempo = numero(m, QStringLiteral("TEMPO") + s), perc = numero(m, QStringLiteral("PERC") + s),
                     quant = numero(m, QStringLiteral("QUANT") + s);
        // The first value that is not zero decides the quantity, in the order time, percentage,
        // count. With TEMPO 3 and PERC 10 the line shows 3 followed by T. When all are zero, a
        // zero count is formatted without a letter.
        QString q;
        if (tempo != 0)
            q = quantidade(tempo) + QStringLiteral("T ");
        else if (perc != 0)
            q = taxa(perc) + pct;
        else if (quant != 0)
            q = quantidade(quant) + QStringLiteral("Q ");
        else
            q = quantidade(quant) + sem;
        // D deducts and P earns; an event of another nature prints nothing and changes no total.
        // Only earnings marked S for income tax join incidentes, so deductions never lower the tax
        // base here.
        if (ev->natureza == QLatin1String("D"))
            desconto(campo, ev->descricao, q, v);
        else if (ev->natureza == QLatin1String("P")) {
            provento(campo, ev->descricao, q, v);
            if (ev->incideIrrf == QLatin1String("S"))
                incidentes += v;
        }
    };
    for (int i = 1; i <= 9; ++i)
        slot(linha, i);
    // The extended slots are used only when the option is on and the servant has an extended row.
    // Slot 10 is not read from either map.
    if (d.eventosEstendidos)
        if (const auto it = d.novosEventos.constFind(matricula); it != d.novosEventos.cend())
            for (int i = 11; i <= 17; ++i)
                slot(*it, i);

    // Income tax.
    if (n("IRRF") != 0) {
        // Collects the inputs of the tax base, which is worked out only to find the rate and to be
        // kept in baseIRRF. The tax amount itself is taken from the row's IRRF column and is not
        // recalculated.
        EntradaBaseIRRF e;
        valoresDaFolha(e, n);
        e.eventosIncidentes = incidentes;
        e.NUMDEPIR = n("NUMDEPIR");
        // Without a deduction row in the month's table, the default of the input structure stands.
        if (d.temDeducaoDependente)
            e.deducaoPorDependente = d.deducaoDependente;
        e.INSS = n("INSS");
        e.IMPOSTO = n("IMPOSTO");
        e.obsPessoal = obs;
        e.deducaoIrAp = deducaoIrAp(d.texto);
        // The warning is only recorded here, so composing stays free of message boxes; the report
        // shows it while printing. It concerns just the servants whose observation has the D/IRAP
        // mark.
        if (e.deducaoIrAp.marcador && !e.deducaoIrAp.valido && obs.contains(QLatin1String("D/IRAP")))
            c.avisoDeducao = e.deducaoIrAp.texto;
        const double base = baseIRRF(e);
        c.baseIRRF = base;
        // The printed number of dependents prefers NUMDEPIR_1 when the row has that column,
        // whereas the tax base above uses NUMDEPIR.
        const QString dep = FormataNumeroAlinhado(
            QStringLiteral("0"), linha.contains(QStringLiteral("NUMDEPIR_1")) ? n("NUMDEPIR_1") : n("NUMDEPIR"));
        // The dependents follow the rate in the eighth place: six places of rate, the percent
        // sign, then the count. With the /2 mark seven blanks stand in for the rate, so the count
        // keeps its place.
        const QString q = obs1.contains(QLatin1String("/2"))
                              ? QString(7, QLatin1Char(' ')) + dep
                              : taxa(DadosContracheque::aliquota(d.faixasIrrf, base)) + QStringLiteral("%") + dep;
        desconto({}, QStringLiteral("I R R F"), q, n("IRRF"));
    }

    // Without the main form the situation text stays empty and the rest of the payslip is still
    // composed.
    if (Frm_Principal)
        c.afastamento = Frm_Principal->ConverteSituacao(obs1, 1);
    c.vantagens = valor(c.proventos);
    c.descontosTexto = valor(c.descontos);
    // The net pay is the stored LIQUIDO of the row, not the difference of the two totals above, so
    // a change to the printed lines does not alter it.
    c.liquido = valor(n("LIQUIDO")).trimmed();
    return c;
}

// ---- The report ----

TRel_ContCheque::TRel_ContCheque(DadosContracheque dados, bool mostraConta)
    : TRel_Geral(QStringLiteral("Rel_ContCheque")), CDS_Pessoal(QStringLiteral("CDS_Pessoal")),
      m_dados(std::move(dados))
{
    title = QStringLiteral("Contracheque");
    // INDICE is the position of the servant's full row in m_linhas; the detail hook needs only
    // this field to find the rest.
    CDS_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    CDS_Pessoal.addFieldDef(QStringLiteral("NOME"), ds::FieldType::String, 60);
    CDS_Pessoal.addFieldDef(QStringLiteral("MATRICULA"), ds::FieldType::String, 10);
    CDS_Pessoal.createDataSet();
    dataSet = &CDS_Pessoal;
    QRLabel1->enabled = false;
    // Each payslip carries its own heading, so the page header of the base takes no space.
    PageHeaderBand1->height = 0;
    PageHeaderBand1->enabled = false;

    // Lays out one copy of the payslip on a band. The suffix keeps the component names of the two
    // copies apart, but the hash keys leave it out, which is how ChildBand1BeforePrint matches
    // each label with its twin. A label added here appears in both copies.
    auto copia = [&](report::Band *b, QHash<QString, report::Label *> &rot, report::Memo *&memo, const QString &sufixo) {
        auto rotulo = [&](const char *nome, double x, double y, double w, bool negrito = false) {
            auto *l = b->add<report::Label>(QLatin1String(nome) + sufixo, x, y, w, 14);
            l->font.bold = negrito;
            l->shrinkToFit = true; // a long name or department is set smaller, not cut at the next text
            rot.insert(QLatin1String(nome), l);
            return l;
        };
        rotulo("QRLabelPref", 0, 0, 480, true);
        rotulo("QRLabelMes_Ano", 480, 0, kLargura - 480, true)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        rotulo("QRLabelCNPJ", 0, 14, 300);
        rotulo("QRLabelNome", 0, 30, 420, true);
        rotulo("QRLabelSecretaria", 0, 44, 480);
        rotulo("QRLFuncao", 480, 30, kLargura - 480);
        rotulo("QRLabelNOMEVINCULO", 480, 44, kLargura - 480);
        rotulo("QRLabelLOCALIDADE", 0, 58, 300);
        rotulo("QRLCargaHor", 300, 58, 120);
        rotulo("QRLabelMATII", 420, 58, 120);
        rotulo("QRLabelDOCUMENTO", 540, 58, kLargura - 540);
        rotulo("QRLabelCC", 0, 72, 40)->caption = QStringLiteral("Conta:");
        rotulo("QRLabelCONTA_CORRENTE", 40, 72, 260);
        rotulo("QRLabelAniver", 300, 72, 220);
        rotulo("QRLCBO", 520, 72, kLargura - 520);
        rotulo("QRMemoMensagem", 0, 102, 420);
        // Totals above the items: the item memo grows downwards with its lines.
        rotulo("QRLabelAFASTAMENTO", 0, 88, 260);
        rotulo("QRLabelTotais", 260, 88, 200)->caption = QStringLiteral("Vantagens / Descontos:");
        rotulo("QRLabelVant", 460, 88, 80)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        rotulo("QRLabelDesc", 560, 88, kLargura - 560)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        rotulo("QRLabelLiquidoCap", 420, 102, 140, true)->caption = QStringLiteral("LÍQUIDO A RECEBER:");
        rotulo("QRLabelLiquido", 560, 102, kLargura - 560, true)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        memo = b->add<report::Memo>(QStringLiteral("QR_MemoLanc") + sufixo, 0, 120, kLargura, 12);
        // linhaItem aligns its columns with blanks, so the memo needs a font of fixed width; a
        // proportional one would break the two amount columns.
        memo->font.family = QStringLiteral("DejaVu Sans Mono");
        memo->font.pointSize = 7;
        // Caption and number are switched off together, in both copies. The number is still
        // written to the disabled label.
        if (!mostraConta) {
            rot.value(QStringLiteral("QRLabelCC"))->enabled = false;
            rot.value(QStringLiteral("QRLabelCONTA_CORRENTE"))->enabled = false;
        }
        b->frame.bottom = true;
    };
    DetailBand1->height = 136;
    copia(DetailBand1, rotulos, QR_MemoLanc, QString());
    ChildBand1 = addChildBand(DetailBand1, 144, QStringLiteral("ChildBand1"));
    copia(ChildBand1, rotulos2, QRMemo1, QStringLiteral("_2"));

    DetailBand1->beforePrint = [this](report::Band &, bool &imprime) { imprime = DetailBand1BeforePrint(); };
    ChildBand1->beforePrint = [this](report::Band &, bool &) { ChildBand1BeforePrint(); };
}

// The index must be taken before the row is stored: the size of m_linhas is then the position the
// row will get, 0 for the first.
void TRel_ContCheque::adiciona(const QVariantMap &linha)
{
    CDS_Pessoal.appendRecord({int(m_linhas.size()), linha.value(QStringLiteral("NOME")),
                              linha.value(QStringLiteral("MATRICULA"))});
    m_linhas.acrescenta(linha);
}

// Takes over a whole selection without copying its rows into the data set.
void TRel_ContCheque::adiciona(kinds::LinhasSelecionadas linhas)
{
    // If servants were added before, the new ones are appended one at a time so that the earlier
    // rows are kept.
    if (!m_linhas.isEmpty()) {
        for (qsizetype i = 0; i < linhas.size(); ++i)
            adiciona(linhas.mapa(i));
        return;
    }
    // The servants' data set makes each row when it is read, rather than holding one of values a servant; rows
    // added afterwards join it at the layout.
    m_linhas = std::move(linhas);
    // The columns are looked up once, and on m_linhas, because linhas has just been moved from.
    const kinds::LinhasSelecionadas::Coluna nome = m_linhas.coluna(QStringLiteral("NOME")),
                                            matricula = m_linhas.coluna(QStringLiteral("MATRICULA"));
    m_posicoes = std::make_unique<LinhasPorPosicao>(
        QStringLiteral("CDS_Pessoal"), QList<ds::FieldDef>{{QStringLiteral("INDICE"), ds::FieldType::Integer},
                                                           {QStringLiteral("NOME"), ds::FieldType::String, 60},
                                                           {QStringLiteral("MATRICULA"), ds::FieldType::String, 10}});
    m_posicoes->linha = [this, nome, matricula](qsizetype i) {
        return QVariantList{int(i), m_linhas.valor(i, nome), m_linhas.valor(i, matricula)};
    };
    dataSet = m_posicoes.get();
    // The total is set again at each layout, so rows appended to m_linhas after this call are
    // printed as well. The data set is closed first and opened again with the new size.
    beforePrint = [this](report::Report &) {
        m_posicoes->close();
        m_posicoes->total = m_linhas.size();
        m_posicoes->open();
    };
}

// Prints from a row source, which takes precedence over m_linhas in the detail hook. The data set
// then holds nothing but positions.
void TRel_ContCheque::adiciona(std::shared_ptr<FonteLinhas> fonte)
{
    m_fonte = std::move(fonte);
    m_posicoes = std::make_unique<LinhasPorPosicao>(QStringLiteral("CDS_Pessoal"),
                                                    QList<ds::FieldDef>{{QStringLiteral("INDICE"), ds::FieldType::Integer}});
    m_posicoes->linha = [](qsizetype posicao) { return QVariantList{int(posicao)}; };
    dataSet = m_posicoes.get();
    // Each layout reads the servants as they are then.
    beforePrint = [this](report::Report &) {
        m_posicoes->close();
        // The source is restarted before its size is read, so that the total belongs to the rows
        // this layout will fetch.
        m_fonte->reinicia();
        m_posicoes->total = m_fonte->size();
        m_posicoes->open();
    };
}

// Composes the current servant and writes the first copy. The result decides whether the band
// prints: false is returned for a row that the source reports as absent, before anything is
// composed.
bool TRel_ContCheque::DetailBand1BeforePrint()
{
    const int i = dataSet->fieldByName(QStringLiteral("INDICE"))->asInteger();
    if (m_fonte && m_fonte->falta(i))
        return false;
    const QVariantMap linha = m_fonte ? m_fonte->mapa(i) : m_linhas.mapa(i);
    // A compoe function set on the report replaces the standard composition; the captions and
    // lines below are filled the same way from either result.
    m_atual = compoe ? compoe(linha) : compoeContracheque(linha, m_dados);
    // The same invalid text can come up for many servants, so each distinct text is announced once
    // and remembered.
    if (!m_atual.avisoDeducao.isEmpty() && !m_avisos.contains(m_atual.avisoDeducao)) {
        m_avisos << m_atual.avisoDeducao;
        Mensagem(6, QStringLiteral("Valor de [DES_IR_AP] inválido no texto da entidade: ") + m_atual.avisoDeducao);
    }
    const Contracheque &c = m_atual;
    // The name must be one that copia registered; an unknown name gives a null label, which is
    // dereferenced here.
    auto poe = [&](const char *nome, const QString &t) { rotulos.value(QLatin1String(nome))->caption = t; };
    poe("QRLabelPref", c.prefeitura);
    poe("QRLabelMes_Ano", c.mesAno);
    poe("QRLabelCNPJ", QStringLiteral("CNPJ: ") + c.cnpj);
    poe("QRLabelNome", QStringLiteral("Matrícula: ") + linha.value(QStringLiteral("MATRICULA")).toString() +
                           QStringLiteral(" - ") +
                           linha.value(QStringLiteral("NOME")).toString().trimmed());
    poe("QRLabelSecretaria", c.secretaria);
    poe("QRLFuncao", c.funcao);
    poe("QRLabelNOMEVINCULO", c.vinculo);
    poe("QRLabelLOCALIDADE", c.localidade);
    poe("QRLCargaHor", c.cargaHoraria.trimmed().isEmpty() ? QString() : QStringLiteral("C.H.: ") + c.cargaHoraria);
    poe("QRLabelMATII", c.matII);
    poe("QRLabelDOCUMENTO", c.documento);
    poe("QRLabelCONTA_CORRENTE", c.contaCorrente);
    poe("QRLabelAniver", c.aniversario);
    poe("QRLCBO", c.cbo.isEmpty() ? QString() : QStringLiteral("CBO: ") + c.cbo);
    poe("QRMemoMensagem", m_dados.mensagem);
    poe("QRLabelAFASTAMENTO", c.afastamento);
    poe("QRLabelVant", c.vantagens.trimmed());
    poe("QRLabelDesc", c.descontosTexto.trimmed());
    poe("QRLabelLiquido", c.liquido);
    QR_MemoLanc->lines = c.linhas;
    return true;
}

// Copies the captions and item lines that the detail hook has just written, without composing the
// payslip again. It depends on that hook having run for the same servant.
void TRel_ContCheque::ChildBand1BeforePrint()
{
    for (auto it = rotulos.cbegin(); it != rotulos.cend(); ++it)
        rotulos2.value(it.key())->caption = (*it)->caption;
    QRMemo1->lines = QR_MemoLanc->lines;
}

// Completes the loaded data with what comes from the selection window, the configuration and the
// main form.
DadosContracheque dadosDoContexto(kinds::Context &c)
{
    const selection::SelectionState &s = c.selection;
    DadosContracheque d = DadosContracheque::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    d.nomeMes = s.periodo.NomeMesSelecionado;
    // An empty year in the selection falls back to the year of the context.
    d.ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
    // The servants born in the selected month are greeted unless the window chose another month.
    d.mesAniversario = s.opcoes.MesAniversario.isEmpty() ? s.periodo.NumeroMesSelecionado : s.opcoes.MesAniversario;
    d.mensagem = c.config.MemoContCheque.trimmed();
    // The salary line of every bond is captioned as the catalogue names the salary column (K1).
    if (const auto k1 = d.eventos.constFind(QStringLiteral("K1")); k1 != d.eventos.cend())
        d.descricaoSalario.fill(k1->descricao.trimmed());
    if (Frm_Principal)
        d.eventosEstendidos = Frm_Principal->EventosEstendidos;
    // Comes after the option is read from the main form, so the extended events are queried only
    // when that option is on.
    if (d.eventosEstendidos)
        d.novosEventos = eventosEstendidosDoMes(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    return d;
}

// Entry point of the report kind. Servants come from the window's selection when there is one,
// fetched row by row, and otherwise from the rows of the selection query.
void TRel_ContCheque::run(kinds::Context &c)
{
    // The servants the window selected are read as they are printed; without the window, the selection's rows.
    const std::shared_ptr<const kinds::SelecaoFeita> feita =
        c.selecionadas ? kinds::selecaoDaJanela(c, kinds::consultaSelecionada(c)) : nullptr;
    kinds::LinhasSelecionadas servidores;
    if (!feita)
        servidores = kinds::linhasSelecionadas(c);
    TRel_ContCheque rel(dadosDoContexto(c), c.config.CheckBoxContaCor_13o /* line 24: the payslip shows it */);
    if (feita) {
        // The positions 0, 1, 2 and so on up to the number of selected keys, so the payslips print
        // in the order of the selection.
        std::vector<qsizetype> ordem(size_t(feita->chaves.size()));
        std::iota(ordem.begin(), ordem.end(), qsizetype(0));
        rel.adiciona(std::make_shared<LinhasPorRegistro>(*c.connection, feita, std::move(ordem)));
    } else {
        rel.adiciona(std::move(servidores));
    }
    preview(rel);
}

} // namespace krd::reports
