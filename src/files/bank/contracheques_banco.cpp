/*
 * Turns the payroll rows of a run into payslips in two fixed-width files: 100-column records
 * holding ready-made text lines, and 555-column records holding separate fields for printing. Each
 * generator binds its columns, opens the reader, loads the month's reference data and then takes
 * the servants in turn: a row becomes a list of items, the items become records, and one servant's
 * records reach the writer together. Zero amounts make no item, and totals are summed in whole
 * cents. The trailer needs the count of servants accepted, so it goes last, and the closing
 * messages wait until the file is closed.
 */
#include "files/bank/contracheques_banco.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/bank/leitor_servidores.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"
#include "reports/contracheque.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <cmath>
#include <type_traits>

namespace krd::files::bank {

namespace {

using reports::DadosContracheque;

// ---- EDO001 ----

const Layout kHeaderEdo = {
    {nullptr, 1, 20, Fixo, "00000000000000000000"},
    {nullptr, 21, 2, Fixo, "00"},
    {nullptr, 23, 1, Fixo, "0"},
    {"AGENCIA", 24, 4, Numero},
    {"CONTA", 28, 11, Numero},
    {nullptr, 39, 6, Fixo, "EDO001"},
    {"CONVENIO", 45, 12, Numero},
    {"REMESSA", 57, 6, Numero},
    {nullptr, 63, 5, Fixo, "00315"},
    {nullptr, 68, 5, Fixo, "00001"},
    {"ANO", 73, 4, Numero},
    {"MES", 77, 2, Numero},
    {"COMPLEMENTO", 79, 2, Numero},
    {"DATA_PAGAMENTO", 81, 8, Texto},
};
// Columns 1-23 work as a key across the four layouts: registration, sequence, record kind. The
// header's zeros and the trailer's nines place them first and last, and a servant's "00" with kind
// 1 comes before the text lines, numbered from 01. AGENCIA is a text field, so the caller must
// supply its leading zeros.
const Layout kIdentificacaoEdo = {
    {"MATRICULA", 1, 20, Numero}, {nullptr, 21, 2, Fixo, "00"}, {nullptr, 23, 1, Fixo, "1"},
    {"AGENCIA", 24, 4, Texto},    {"CONTA", 28, 11, Numero},    {"LINHAS", 39, 2, Numero},
    {"NOME", 41, 40, Texto},      {"CPF", 81, 11, Numero},
};
// TEXTO holds 48 columns. An amount line takes 38 of them: 3 for the kind, 25 for the description
// and 10 for the value.
const Layout kTextoEdo = {
    {"MATRICULA", 1, 20, Numero}, {"SEQUENCIA", 21, 2, Numero}, {nullptr, 23, 1, Fixo, "2"},
    {"TEXTO", 24, 48, Texto},     {nullptr, 72, 1, Fixo, "0"},
};
const Layout kTrailerEdo = {
    {nullptr, 1, 20, Fixo, "99999999999999999999"},
    {nullptr, 21, 2, Fixo, "99"},
    {nullptr, 23, 1, Fixo, "9"},
    {nullptr, 24, 15, Fixo, "999999999999999"},
    {"SERVIDORES", 39, 11, Numero},
};

// ---- Printable payslip ----

const Layout kItemImpressao = {
    {nullptr, 1, 2, Fixo, "01"},  {"CODIGO", 3, 3, Texto},     {"DESCRICAO", 6, 35, Texto},
    {"REFERENCIA", 41, 6, Texto}, {"PROVENTO", 47, 11, Texto}, {"DESCONTO", 58, 11, Texto},
};
// The fields end at column 554 of the 555 written, and column 282 belongs to none of them. The
// three totals are in cents.
const Layout kServidorImpressao = {
    {nullptr, 1, 2, Fixo, "02"},    {"EMPRESA", 3, 40, Texto},
    {"CGC", 43, 14, Texto},         {"MES_ANO", 57, 12, Texto},
    {"MATRICULA", 69, 12, Texto},   {"NOME", 81, 40, Texto},
    {"SECRETARIA", 121, 25, Texto}, {"CARGO_1", 146, 25, Texto},
    {"CARGO_2", 171, 25, Texto},    {"NUMDEPIR", 196, 3, Texto},
    {"NUMDEPSF", 199, 3, Texto},    {"CPF", 202, 11, Numero},
    {"IDENTIDADE", 213, 15, Texto}, {"PISPASEP", 228, 11, Texto},
    {"ADMISSAO", 239, 10, Texto},   {"ESCOLA", 249, 30, Texto},
    {"BANCO", 279, 3, Numero},      {"NOME_BANCO", 283, 24, Texto}, // 25 columns, the last one the agency's
    {"AGENCIA", 307, 6, Texto},     {"CONTA", 313, 8, Numero},
    {"DV_CONTA", 321, 1, Texto},    {"PROVENTOS", 322, 11, Numero},
    {"DESCONTOS", 333, 11, Numero}, {"LIQUIDO", 344, 11, Numero},
    {"MENSAGEM_1", 355, 50, Texto}, {"MENSAGEM_2", 405, 50, Texto},
    {"MENSAGEM_3", 455, 50, Texto}, {"MENSAGEM_4", 505, 50, Texto},
};
// The count has five digits here, against eleven in the text file's trailer.
const Layout kTrailerImpressao = {{nullptr, 1, 2, Fixo, "09"}, {"SERVIDORES", 3, 5, Numero}};

// ---- The servant's items ----

enum class Arquivo { Edo, Impressao };

// One payslip line before it is laid out for either file. valor keeps the sign and scale of the
// payroll row; the generators turn it into cents, and desconto, not the sign, decides which total
// it joins.
struct Item {
    QString codigo; // "000" for a fixed item, "0" + the event code for a slot
    QString descricao;
    QString referencia; // the printable file's
    double valor = 0;
    bool desconto = false;
    bool semProvento = false; // the advance deduction leaves the earnings column blank
};

// The columns the payslip files take, found once for the run.
struct Colunas {
    // Handles bound once; texto(), numero() and data() answer for the row the reader stands on, so
    // the same handle gives a new value after each proximo().
    Coluna MATRICULA, NOME, SISTEMA, CPF, IDENTIDADE, PISPASEP, LOTACAO, FUNCAO, FUNCAO2, LOOKFUNCAO, CODESC,
        CODIGOFUN, CONTABANCO, DTNASC, DTADMISSAO;
    // Monthly amounts and their references.
    Coluna SALARIO, DIASUT, VALAULAS, HORAULAS, VALEXTRAS, PERCEXTRAS, NUMEXTRAS, VALEXTRA1, PERCEXTR1, NUMEXTRA1,
        VALADNOT, NUMADNOT, POGIZ, PERCGIZ, SALFAM, INSS, REMUNTOT, IRRF, VALFALTAS, NUMFALTAS, ADIANTA,
        PERCADIANT, IMPOSTO, ISS, VALVT, VALCS, LIQUIDO;
    // The 13th salary's.
    Coluna ADIANTA13, DESCADIANT, SALARIO13, OUTRASVANT, INSS13, IRRF13, IMPOSTO13, OUTROSDESC, LIQUIDO13;
    // Payroll columns whose names the personnel table also has.
    Coluna OBS, NUMDEPSF, NUMDEPIR;
    // Event slots 1-9 and 11-17.
    struct Slot {
        Coluna COD, VALOR, PERC, TEMPO;
    };
    // Indexed by the number in the column name, so entry 0 stays unbound. Entry 10 is bound by the
    // loop below, but the item builder skips it.
    Slot slots[18];

    // Both generators build this after the reader and before its abre(), then use it unchanged for
    // the whole run.
    explicit Colunas(LeitorServidores &s)
    {
        auto c = [&](const char *nome) { return s.coluna(nome); };
        // A payroll column whose name the personnel table also has ("NUMDEPSF_1"), else the column itself.
        auto daFolha = [&](const char *nome) {
            return s.coluna(QLatin1String(nome) + QStringLiteral("_1"), QLatin1String(nome));
        };
        MATRICULA = c("MATRICULA"), NOME = c("NOME"), SISTEMA = c("SISTEMA"), CPF = c("CPF");
        IDENTIDADE = c("IDENTIDADE"), PISPASEP = c("PISPASEP"), LOTACAO = c("LOTACAO"), FUNCAO = c("FUNCAO");
        FUNCAO2 = c("FUNCAO2"), LOOKFUNCAO = c("LOOKFUNCAO"), CODESC = c("CODESC"), CODIGOFUN = c("CODIGOFUN");
        CONTABANCO = c("CONTABANCO"), DTNASC = c("DTNASC"), DTADMISSAO = c("DTADMISSAO");
        SALARIO = c("SALARIO"), DIASUT = c("DIASUT"), VALAULAS = c("VALAULAS"), HORAULAS = c("HORAULAS");
        VALEXTRAS = c("VALEXTRAS"), PERCEXTRAS = c("PERCEXTRAS"), NUMEXTRAS = c("NUMEXTRAS");
        VALEXTRA1 = c("VALEXTRA1"), PERCEXTR1 = c("PERCEXTR1"), NUMEXTRA1 = c("NUMEXTRA1");
        VALADNOT = c("VALADNOT"), NUMADNOT = c("NUMADNOT"), POGIZ = c("POGIZ"), PERCGIZ = c("PERCGIZ");
        SALFAM = c("SALFAM"), INSS = c("INSS"), REMUNTOT = c("REMUNTOT"), IRRF = c("IRRF");
        VALFALTAS = c("VALFALTAS"), NUMFALTAS = c("NUMFALTAS"), ADIANTA = c("ADIANTA");
        PERCADIANT = c("PERCADIANT"), IMPOSTO = c("IMPOSTO"), ISS = c("ISS"), VALVT = c("VALVT");
        VALCS = c("VALCS"), LIQUIDO = c("LIQUIDO");
        ADIANTA13 = c("ADIANTA13"), DESCADIANT = c("DESCADIANT"), SALARIO13 = c("SALARIO13");
        OUTRASVANT = c("OUTRASVANT"), INSS13 = c("INSS13"), IRRF13 = c("IRRF13"), IMPOSTO13 = c("IMPOSTO13");
        OUTROSDESC = c("OUTROSDESC"), LIQUIDO13 = c("LIQUIDO13");
        // A plain lookup of these names could bind the personnel table's field instead, and the
        // search for RESCISAO in OBS would then read the wrong text.
        OBS = daFolha("OBS"), NUMDEPSF = daFolha("NUMDEPSF"), NUMDEPIR = daFolha("NUMDEPIR");
        for (int i = 1; i < 18; ++i) {
            const QString n = QString::number(i);
            slots[i] = {s.coluna(QStringLiteral("COD") + n), s.coluna(QStringLiteral("VALOR") + n),
                        s.coluna(QStringLiteral("PERC") + n), s.coluna(QStringLiteral("TEMPO") + n)};
        }
    }
};

QString mascara(const char *m, double v)
{
    return FormataNumeroAlinhado(QLatin1String(m), v);
}

QString percentual(double v)
{
    return mascara("#0.##", v) + QLatin1Char('%');
}

// Overtime hours: fractions of an hour are given in thousandths.
QString horas(double n)
{
    // Half an hour, 0.5, goes out as 500, while 12 stays 12.
    return mascara("#####", n >= 1 ? n : n * 1000);
}

// A code appears in semCadastro once per slot that holds it, so it can be repeated for one
// servant.
struct Composicao {
    QList<Item> itens;
    QStringList semCadastro; // event codes the catalogue lacks
};

// Builds the monthly lines in payslip order: fixed earnings, severance earnings, fixed deductions,
// severance deductions, then the event slots. Both generators walk the list as it comes, so the
// order of the calls here is the order in the file. arquivo changes nothing but the caption of the
// ISS line.
Composicao itensMensais(const Colunas &l, const DadosContracheque &d, Arquivo arquivo)
{
    Composicao c;
    // The texts of an item are made only for an amount other than zero (most of a row's are zero): a text or
    // a function that gives it.
    auto feito = [](auto &&t) -> QString {
        // Decided at compile time: a callable is run here, after the amount has passed the test in
        // item(), and a plain text is just copied.
        if constexpr (std::is_invocable_v<decltype(t)>)
            return t();
        else
            return QString(t);
    };
    // A zero amount leaves the list as it was and runs none of the text functions. A negative
    // amount is not zero, so it does make an item.
    auto item = [&](double valor, auto &&descricao, auto &&referencia, bool desconto) {
        if (valor != 0)
            c.itens << Item{QStringLiteral("000"), feito(descricao), feito(referencia), valor, desconto};
    };
    const QString &obs = d.rel.obsEntidade;
    // A marker in the entity's OBS can replace a caption; a missing or blank one falls back to
    // padrao. With SISTEMA 2 the salary line looks for "SAL2=". padrao is decoded as UTF-8 because
    // it may hold accents, as in "PÓ DE GIZ".
    auto marca = [&](const QString &m, const char *padrao) {
        const QString v = LeMarcaObs(obs, m).trimmed();
        return v.isEmpty() ? QString::fromUtf8(padrao) : v;
    };
    const QString matricula = l.MATRICULA.texto();
    const QString obs1 = l.OBS.texto();

    item(
        l.SALARIO.numero(),
        [&] { return marca(QStringLiteral("SAL") + l.SISTEMA.texto().trimmed() + QLatin1Char('='), "SALARIO BASE"); },
        [&] { return mascara("#####", l.DIASUT.numero()); }, false);
    item(l.VALAULAS.numero(), [&] { return marca(QStringLiteral("HA="), "HORAS AULAS"); },
         [&] { return mascara("#####", l.HORAULAS.numero()); }, false);
    // The stored percentage includes the normal hour, so 100 is taken off for the caption: 150
    // reads "HORAS EXTRAS 50%".
    item(
        l.VALEXTRAS.numero(),
        [&] { return QStringLiteral("HORAS EXTRAS ") + floatToStr(l.PERCEXTRAS.numero() - 100) + QLatin1Char('%'); },
        [&] { return horas(l.NUMEXTRAS.numero()); }, false);
    item(
        l.VALEXTRA1.numero(),
        [&] { return QStringLiteral("HORAS EXTRAS ") + floatToStr(l.PERCEXTR1.numero() - 100) + QLatin1Char('%'); },
        [&] { return horas(l.NUMEXTRA1.numero()); }, false);
    // trunc drops the fraction before the mask sees it: 7.9 is shown as 7, not 8.
    item(l.VALADNOT.numero(), QStringLiteral("ADICIONAL NOTURNO"),
         [&] { return mascara("#####", std::trunc(l.NUMADNOT.numero())); }, false);
    item(l.POGIZ.numero(), [&] { return marca(QStringLiteral("PO="), "PÓ DE GIZ"); },
         [&] { return percentual(l.PERCGIZ.numero()); }, false);
    item(l.SALFAM.numero(), QStringLiteral("SALARIO FAMILIA"), [&] { return mascara("#####", l.NUMDEPSF.numero()); },
         false);

    // Both conditions are needed: the word RESCISAO in the row's OBS and a severance record under
    // the same registration. With just one of them no severance line is made.
    const bool rescisao = obs1.contains(QLatin1String("RESCISAO")) && d.rescisoes.contains(matricula);
    const QVariantMap resc = d.rescisoes.value(matricula);
    // An absent or null column converts to 0, which item() then drops.
    auto r = [&](const char *col) { return resc.value(QLatin1String(col)).toDouble(); };
    if (rescisao) {
        const QString doze = QStringLiteral("/12");
        // The two proportional lines need a count of twelfths as well as an amount; a count of 5
        // gives a reference ending in "5/12".
        if (r("AVOS13") != 0)
            item(r("SAL13PROP"), QStringLiteral("RESC.> 13º SALARIO"), mascara("##", r("AVOS13")) + doze,
                 false);
        item(r("FERIASVEN"), QStringLiteral("RESC.> FÉRIAS VENCIDAS"), QString(), false);
        if (r("AVOSFER") != 0)
            item(r("FERIASPROP"), QStringLiteral("RESC.> FÉRIAS PROPORC."),
                 mascara("##", r("AVOSFER")) + doze, false);
        item(r("ADICFERIAS"), QStringLiteral("RESC.> ADICIONAL DE FÉRIAS"), QString(), false);
        item(r("AVISOPREV"), QStringLiteral("RESC.> AVISO PRÉVIO"), QString(), false);
    }

    // The amount comes from the row. The rate is looked up in the month's brackets by REMUNTOT,
    // for show as the reference, and does not alter the amount. The IRRF line works the same way.
    item(l.INSS.numero(), QStringLiteral("I N S S"),
         [&] { return percentual(DadosContracheque::aliquota(d.faixasInss, l.REMUNTOT.numero())); }, true);
    item(l.IRRF.numero(), QStringLiteral("I R R F"),
         [&] { return percentual(DadosContracheque::aliquota(d.faixasIrrf, l.REMUNTOT.numero())); }, true);
    item(l.VALFALTAS.numero(), QStringLiteral("FALTAS"), [&] { return mascara("#####", l.NUMFALTAS.numero()); }, true);
    // This test repeats the one inside item(), so last() is certain to be the advance just added.
    // Without it a zero advance would mark whichever line came before, or call last() on an empty
    // list.
    if (l.ADIANTA.numero() != 0) {
        item(l.ADIANTA.numero(), QStringLiteral("ADIANTAMENTO"), [&] { return percentual(l.PERCADIANT.numero()); },
             true);
        c.itens.last().semProvento = true;
    }
    item(l.IMPOSTO.numero(), d.nomeImpostNulo ? QStringLiteral("IMPOSTO") : d.rel.nomeImpost,
         [&] { return percentual(d.percImpost); }, true);
    item(l.ISS.numero(), arquivo == Arquivo::Edo ? QStringLiteral("I. S. S.") : QStringLiteral("I.S.S."),
         [&] { return percentual(d.percIss); }, true);
    item(l.VALVT.numero(), QStringLiteral("VALE TRANSPORTE"), QString(), true);
    item(l.VALCS.numero(), QStringLiteral("CONT. SINDICAL"), QString(), true);
    // Some of these names are also 13th-salary columns of the payroll row; r() reads them from the
    // severance record, not from l.
    if (rescisao) {
        const std::pair<const char *, const char *> deducoes[] = {{"INSS13", "RESC.> INSS 13º"},
                                                                  {"IMPOSTO13", "RESC.> IMPOSTO 13º"},
                                                                  {"IRRF13", "RESC.> IRRF 13º"},
                                                                  {"IRRFFER", "RESC.> IRRF FÉRIASº"}};
        for (const auto &[col, descricao] : deducoes)
            item(r(col), QString::fromUtf8(descricao), QString(), true);
    }

    // Event slots 1-9 of the row (slot 9 like the others), then 11-17 with the extended events.
    auto slot = [&](int i) {
        const Colunas::Slot &s = l.slots[i];
        const double valor = s.VALOR.numero();
        // A zero amount means the slot gives no line, whatever code it holds.
        if (valor == 0)
            return;
        const QString cod = s.COD.texto().trimmed();
        const double perc = s.PERC.numero();
        // A non-zero percentage wins as the reference; otherwise the slot's TEMPO is shown.
        const QString referencia = perc != 0 ? percentual(perc) : mascara("#####", s.TEMPO.numero());
        const auto ev = d.eventos.constFind(cod);
        // An event the catalogue lacks still gets a line, as an earning with its code for a
        // description, and is noted for the closing message. Code 45 becomes item "045", which
        // fills the three columns of CODIGO.
        if (ev == d.eventos.cend()) {
            c.semCadastro << cod;
            c.itens << Item{QLatin1Char('0') + cod, cod, referencia, valor, false};
            return;
        }
        // Nature D is a deduction and P an earning. Any other nature makes no line and no notice,
        // so its amount stays out of the payslip's totals.
        if (ev->natureza == QLatin1String("D") || ev->natureza == QLatin1String("P"))
            c.itens << Item{QLatin1Char('0') + cod, ev->descricao.trimmed(), referencia, valor,
                            ev->natureza == QLatin1String("D")};
    };
    for (int i = 1; i <= 9; ++i)
        slot(i);
    // Without the extended events, amounts in slots 11-17 are ignored even when filled.
    if (d.eventosEstendidos)
        for (int i = 11; i <= 17; ++i)
            slot(i);
    return c;
}

// Builds the lines of the 13th salary or of its advance; captions, order and deductions differ
// between the two files. For the printable file the net is computed from this list, so adding or
// dropping an item changes the net shown. The text file takes the net of the full 13th from
// LIQUIDO13 instead.
QList<Item> itensDecimo(const Colunas &l, const DadosContracheque &d, Arquivo arquivo, VarianteCredito v,
                        const QString &parcela)
{
    QList<Item> itens;
    auto item = [&](const Coluna &col, const QString &descricao, bool desconto,
                    const QString &referencia = {}) {
        const double valor = col.numero();
        if (valor != 0)
            itens << Item{QStringLiteral("000"), descricao, referencia, valor, desconto};
    };
    const QString imposto = d.nomeImpostNulo ? QStringLiteral("IMPOSTO") : d.rel.nomeImpost;
    if (v == VarianteCredito::Adiantamento) {
        // parcela opens the caption: a choice of "1a" gives "1a DO 13o. SALARIO".
        item(l.ADIANTA13, parcela + QStringLiteral(" DO 13o. SALARIO"), false);
        item(l.DESCADIANT,
             arquivo == Arquivo::Edo ? QStringLiteral("DES. ADANTAMENTO") : QStringLiteral("DESC. ADIANT."),
             true);
    } else if (arquivo == Arquivo::Edo) {
        // No references are given here, since the text lines have no place for them.
        item(l.SALARIO13, QStringLiteral("13o. SALARIO"), false);
        item(l.OUTRASVANT, QStringLiteral("OUTRAS VANTAGENS"), false);
        item(l.INSS13, QStringLiteral("I N S S"), true);
        item(l.IRRF13, QStringLiteral("I R R F"), true);
        item(l.IMPOSTO13, imposto, true);
        item(l.OUTROSDESC, QStringLiteral("OUTROS DESC."), true);
    } else {
        // SALARIO13 is the base by which both rates below are looked up; they are shown as
        // references and do not enter the amounts.
        const double base = l.SALARIO13.numero();
        item(l.SALARIO13, QStringLiteral("13o. SALARIO"), false);
        // The same column is an earning in the advance variant and a deduction here, where the
        // full 13th is paid.
        item(l.ADIANTA13, QStringLiteral("DESC. ADIANTAMENTO 13o SALARIO"), true);
        item(l.OUTRASVANT, QStringLiteral("OUTRAS VANTAGENS"), false);
        item(l.IMPOSTO13, imposto, true);
        item(l.INSS13, QStringLiteral("I N S S"), true,
             percentual(DadosContracheque::aliquota(d.faixasInss, base)));
        item(l.IRRF13, QStringLiteral("I R R F"), true,
             percentual(DadosContracheque::aliquota(d.faixasIrrf, base)));
        item(l.DESCADIANT, QStringLiteral("OUTROS DESCONTOS"), true);
    }
    return itens;
}

// The payslip's reference data of the run's month, with the extended events as the session has them.
DadosContracheque dadosDoMes(const Context &c)
{
    // The month's data is loaded first and the session's setting then replaces its extended-events
    // flag. Without a main window the loaded value stands.
    DadosContracheque d = DadosContracheque::carrega(*c.connection, c.entityCode, c.mes());
    if (Frm_Principal)
        d.eventosEstendidos = Frm_Principal->EventosEstendidos;
    return d;
}

// The year picked for the period, or the context's year when none was picked.
QString ano(const Context &c)
{
    return c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano;
}

// Every item of a servant, for either file, and the events the catalogue lacks.
Composicao composicao(const Colunas &l, const DadosContracheque &d, Arquivo arquivo, VarianteCredito v,
                      const QString &parcela)
{
    if (v == VarianteCredito::Mensal)
        return itensMensais(l, d, arquivo);
    // The 13th variants read no event slots, so their list of uncatalogued codes is empty.
    return {itensDecimo(l, d, arquivo, v, parcela), {}};
}

// Shows one message for the whole run, with a line per servant and event, or nothing when the list
// is empty.
void avisaSemCadastro(const QStringList &semCadastro)
{
    if (!semCadastro.isEmpty())
        Mensagem(4, QStringLiteral("Eventos sem cadastro, gravados com o código como descrição e como "
                                   "vantagem:\n") +
                        semCadastro.join(u'\n'));
}

// The label that names a servant to the writer and in the notices.
QString servidor(const Colunas &l)
{
    return l.MATRICULA.texto().trimmed() + QLatin1Char(' ') + l.NOME.texto().trimmed();
}

} // namespace

// Reads the typed options for the text file's header. The widths passed along, 4, 11, 12, 6 and 2,
// match the header's AGENCIA, CONTA, CONVENIO, REMESSA and COMPLEMENTO; change both together.
ParametrosArquivoBanco parametrosContracheque(const Context &c, VarianteCredito v)
{
    const selection::OpcoesArquivosBanco &o = c.selection.banco;
    const bool mensal = v == VarianteCredito::Mensal;
    ParametrosArquivoBanco p;
    // Agency and account have separate options for the monthly run and for the 13th; the
    // agreement, the remittance number and the payment date are shared.
    agenciaPagadora((mensal ? o.MaskEditCodAgenciaPAGTOonline : o.MaskEditCodAgenciaPAGTOonline13).trimmed(),
                    4, p);
    contaPagadora(
        (mensal ? o.MaskEditContacorrentePAGTOonline : o.MaskEditContacorrentePAGTOonline13).trimmed(), 11,
        p);
    p.CodigoConvenio =
        numeroDigitado(o.MaskEditConvenioPAGTOonline, 12, QStringLiteral("o código do convênio"));
    p.NumeroRemessa = numeroDigitado(o.MaskEditRemessaPAGTOonline, 6, QStringLiteral("o número da remessa"));
    p.DataPagamento = dataDigitada(o.MaskEditDataPagtoPAGTOonline, QStringLiteral("A data do pagamento"));
    p.AnoReferencia = ano(c).toInt();
    p.MesReferencia = c.numeroMes().toInt();
    // Optional: when left blank, the complement keeps the structure's default.
    if (!o.MaskEditComplementoReferencia.trimmed().isEmpty())
        p.ComplementoReferencia = int(numeroDigitado(o.MaskEditComplementoReferencia, 2,
                                                     QStringLiteral("o complemento da referência")));
    // toInt() gives 0 for blank or non-numeric text, so this test catches a month or year that was
    // not chosen.
    if (p.AnoReferencia <= 0 || p.MesReferencia <= 0)
        throw Recusa(QStringLiteral("Escolha o mês e o ano da folha."));
    return p;
}

// Writes the header, then for each servant an identification record followed by its text records,
// then the trailer. A servant with 5 items has 7 fixed lines, 5 item lines and 3 totals, so LINHAS
// is 15 and 16 records go out.
ResultadoArquivoBanco GerarArquivoContracheque(const Context &c, const ParametrosArquivoBanco &p,
                                               const QString &arquivo, VarianteCredito v)
{
    LeitorServidores servidores(c, v);
    const Colunas l(servidores);
    servidores.abre();
    const DadosContracheque d = dadosDoMes(c);
    const DadosEmpresa emp = dadosEmpresa(c);
    const QString parcela = c.selection.banco.ComboBoxParc13.trimmed();
    // The paying agency in four digits, 12 as "0012", for servants whose account names no agency.
    const QString agenciaPagina = QStringLiteral("%1").arg(p.AgenciaEmpresa, 4, 10, QLatin1Char('0'));

    c.progress(QString(), 0, servidores.quantidade());
    EscritaPorServidor e(arquivo, 100);
    Registro h(kHeaderEdo, QStringLiteral("header"));
    h.numero("AGENCIA", p.AgenciaEmpresa)
        .numero("CONTA", p.ContaEmpresa)
        .numero("CONVENIO", p.CodigoConvenio)
        .numero("REMESSA", p.NumeroRemessa)
        .numero("ANO", p.AnoReferencia)
        .numero("MES", p.MesReferencia)
        .numero("COMPLEMENTO", p.ComplementoReferencia)
        .texto("DATA_PAGAMENTO", p.DataPagamento);
    e.grava(h);

    ResultadoArquivoBanco r;
    QStringList semCadastro;
    // The records are made once and filled servant after servant.
    Registro id(kIdentificacaoEdo, QStringLiteral("identificação"));
    std::vector<Registro> registros;
    std::vector<const Registro *> todos;
    while (servidores.proximo()) {
        const QString matricula = l.MATRICULA.texto().trimmed();
        if (c.progresso) // its text only for a window that shows it
            c.progress(v == VarianteCredito::Mensal
                           ? QStringLiteral(" Gerando do Arquivo ... Aguarde!!! ") + matricula
                           : QStringLiteral(" mat.:") + matricula + QLatin1Char(' ') + l.NOME.texto().trimmed(),
                       2, r.servidores + 1);
        const Composicao comp = composicao(l, d, Arquivo::Edo, v, parcela);
        for (const QString &cod : comp.semCadastro)
            semCadastro << servidor(l) + QStringLiteral(": evento ") + cod;
        // The payslip lines: kind, description in 25, the amount in 10.
        QStringList linhasTexto;
        // Each amount becomes cents before it is added, so no binary fraction builds up: 1000.10
        // and 0.20 give 100010 + 20 = 100030, that is 1000.30.
        qint64 proventos = 0, descontos = 0;
        auto linha = [&](const QString &tipo, const QString &descricao, double valor) {
            linhasTexto << tipo + CompletaDireita(descricao, 25) +
                               FormataNumeroAlinhado(QStringLiteral("###,##0.00"), valor);
        };
        for (const Item &i : comp.itens) {
            linha(i.desconto ? QStringLiteral("DC ") : QStringLiteral("PV "), i.descricao, i.valor);
            (i.desconto ? descontos : proventos) += centavos(i.valor);
        }
        const QString total = QStringLiteral("   ");
        linha(total, QStringLiteral("TOTAL DE VANTAGENS "), double(proventos) / 100);
        linha(total, QStringLiteral("TOTAL DE DESCONTOS "), double(descontos) / 100);
        // The monthly and full 13th nets are the payroll's own figures and need not equal the
        // difference of the two totals above; the advance's net is worked out from them.
        linha(total, QStringLiteral("LIQUIDO            "),
              v == VarianteCredito::Mensal   ? l.LIQUIDO.numero()
              : v == VarianteCredito::Decimo ? l.LIQUIDO13.numero()
                                             : double(proventos - descontos) / 100);

        // Without a valid admission date the label stands alone, and the padding below keeps what
        // follows in its column.
        const QDate admissao = l.DTADMISSAO.data();
        const QString adm =
            QStringLiteral("ADM: ") +
            (admissao.isValid() ? admissao.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        // The monthly line fills TEXTO exactly: 15 for the registration part, 17 for the
        // admission, 9 for the month label and 7 for "03/2024" make 48. Widening a part would push
        // the year past the field.
        QString referencia;
        if (v == VarianteCredito::Mensal)
            referencia =
                CompletaDireita(adm, 17) + QStringLiteral("MES/ANO: ") +
                QStringLiteral("%1/%2").arg(p.MesReferencia, 2, 10, QLatin1Char('0')).arg(p.AnoReferencia);
        else
            referencia = CompletaDireita(adm, 16) +
                         (v == VarianteCredito::Decimo ? QStringLiteral("13oSAL./")
                                                       : parcela + QStringLiteral(" 13o.SAL/")) +
                         QString::number(p.AnoReferencia);
        const QString lotacao = l.LOTACAO.texto().trimmed(), funcao = l.FUNCAO.texto().trimmed();
        // A lotacao code the register lacks gives an empty name, so its line shows the bare code.
        const QStringList fixos = {
            emp.DESCRICAO,
            QStringLiteral("CNPJ: ") + emp.CGC,
            CompletaDireita(QStringLiteral("MAT.: ") + matricula, 15) + referencia,
            QStringLiteral("LOTACAO: ") + lotacao + QLatin1Char(' ') +
                d.rel.lotacoes.value(lotacao).trimmed(),
            l.NOME.texto().trimmed(),
            QStringLiteral("FUNCAO: ") + funcao + QLatin1Char(' ') + l.LOOKFUNCAO.texto().trimmed(),
            CompletaDireita(QStringLiteral("CPF: ") + l.CPF.texto().trimmed(), 20) + QStringLiteral(" RG: ") +
                l.IDENTIDADE.texto().trimmed(),
        };
        linhasTexto = fixos + linhasTexto;

        // Numeric fields keep their rightmost digits: more than 99 lines wrap the two-digit counts.
        const qint64 numeroMatricula = SoNumeros(matricula);
        // Padding to 20 gives short accounts the same positions as full ones: bank at 0-2, agency
        // from 3, account number ending at 18, check digit at 19. This file does not carry the
        // check digit.
        const QString conta = l.CONTABANCO.texto().leftJustified(20);
        const QString agencia = conta.mid(3, 4);
        // An agency of zeros or blanks is replaced by the paying one. Otherwise it is padded to
        // four again, because SoNumeros returns a number: "0123" comes back as 123.
        id.numero("MATRICULA", numeroMatricula)
            .texto("AGENCIA", agencia == QLatin1String("0000") || agencia.trimmed().isEmpty()
                                  ? agenciaPagina
                                  : QStringLiteral("%1").arg(SoNumeros(agencia), 4, 10, QLatin1Char('0')))
            .numero("CONTA", SoNumeros(conta.mid(9, 10)))
            .numero("LINHAS", linhasTexto.size() % 100)
            .texto("NOME", l.NOME.texto().trimmed())
            .numero("CPF", SoNumeros(l.CPF.texto().trimmed()));
        while (registros.size() < size_t(linhasTexto.size()))
            registros.emplace_back(kTextoEdo, QStringLiteral("texto"));
        // Restarts the list with the identification, which must come before the text lines.
        todos.assign(1, &id);
        for (int i = 0; i < linhasTexto.size(); ++i) {
            registros[size_t(i)]
                .numero("MATRICULA", numeroMatricula)
                .numero("SEQUENCIA", (i + 1) % 100)
                .texto("TEXTO", linhasTexto[i]);
            todos.push_back(&registros[size_t(i)]);
        }
        // A servant the writer does not accept is not counted, so the trailer does not include it.
        if (e.gravaServidor(servidor(l), todos))
            ++r.servidores;
    }
    Registro tr(kTrailerEdo, QStringLiteral("trailer"));
    tr.numero("SERVIDORES", r.servidores);
    e.grava(tr);
    // The completion message comes after fecha(), so an exception while closing means no success
    // is announced.
    e.fecha(c);
    r.mensagem = QStringLiteral("Gerados = ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    Mensagem(3, r.mensagem);
    avisaSemCadastro(semCadastro);
    e.avisaFora();
    return r;
}

// Writes for each servant its item records, kind 01, then one servant record, kind 02, and closes
// with the trailer, kind 09; there is no header. A servant with a negative item or net is left out
// and the run goes on.
ResultadoArquivoBanco GerarArquivoImpressaoContracheque(const Context &c, const QString &arquivo,
                                                        VarianteCredito v)
{
    LeitorServidores servidores(c, v);
    const Colunas l(servidores);
    servidores.abre();
    const DadosContracheque d = dadosDoMes(c);
    const DadosEmpresa emp = dadosEmpresa(c);
    const selection::SelectionState &s = c.selection;
    const selection::OpcoesArquivosBanco &o = s.banco;
    const QString parcela = o.ComboBoxParc13.trimmed();
    const bool mensal = v == VarianteCredito::Mensal;
    // The monthly payslip shows two digits of the year, 24 for 2024; the 13th and its advance show
    // all four.
    const QString mesAno =
        s.periodo.NomeMesSelecionado + QLatin1Char('/') + (mensal ? ano(c).right(2) : ano(c));
    // The positions whose second position comes first on the payslip ("SIMB=" in their OBS).
    QSet<QString> simbolo;
    const QString cargos = AjustaNomeTabelas(QStringLiteral("KRDDXX05.MMM"), c.entityCode, c.mes());
    // The month may have no positions table; the set then stays empty and no titles are swapped.
    // Inside this loop l is a row of that table and hides the payroll columns.
    if (kinds::existeArquivo(c.folder, cargos))
        for (const QVariantList &l :
             c.connection->select(QStringLiteral("SELECT CODIGO, OBS FROM \"%1\" CARGO").arg(cargos)).rows)
            if (l.value(1).toString().contains(QLatin1String("SIMB=")))
                simbolo.insert(l.value(0).toString().trimmed());
    // A bank not listed here gives an empty name; its number is still written in BANCO.
    auto nomeBanco = [](const QString &codigo) {
        static const QHash<QString, QString> nomes = {
            {QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL")},
            {QStringLiteral("104"), QStringLiteral("CAIXA ECONOMICA FEDERAL")},
            {QStringLiteral("237"), QStringLiteral("BRADESCO")},
            {QStringLiteral("037"), QStringLiteral("BANPARA")},
            {QStringLiteral("035"), QStringLiteral("BEC")}};
        return nomes.value(codigo);
    };
    // The item amounts are text fields so that one can be left blank, and the zeros are therefore
    // added here: 1234.56 is 123456 cents and becomes "00000123456".
    auto centavosTexto = [](qint64 v) { return QStringLiteral("%1").arg(v, 11, 10, QLatin1Char('0')); };

    c.progress(QString(), 0, servidores.quantidade());
    EscritaPorServidor e(arquivo, 555);
    ResultadoArquivoBanco r;
    QStringList semCadastro;
    // Counts the rows read, including servants later left out, so the progress keeps moving;
    // r.servidores counts those written.
    int contados = 0;
    // The records are made once and filled servant after servant.
    Registro sr(kServidorImpressao, QStringLiteral("servidor"));
    std::vector<Registro> registros;
    std::vector<const Registro *> todos;
    while (servidores.proximo()) {
        ++contados;
        if (c.progresso) // its text only for a window that shows it
            c.progress(QStringLiteral(" Mat.:") + l.MATRICULA.texto().trimmed() + QLatin1Char(' ') +
                           l.NOME.texto().trimmed(),
                       2, contados);
        const Composicao comp = composicao(l, d, Arquivo::Impressao, v, parcela);
        qint64 proventos = 0, descontos = 0;
        while (registros.size() < size_t(comp.itens.size()))
            registros.emplace_back(kItemImpressao, QStringLiteral("item"));
        todos.clear();
        QStringList negativos;
        for (const Item &i : comp.itens) {
            const qint64 cents = centavos(i.valor);
            // The negative items are gathered through the whole list, so the notice can name them
            // all and not just the first.
            if (cents < 0)
                negativos << i.descricao;
            (i.desconto ? descontos : proventos) += cents;
            Registro &item = registros[todos.size()];
            todos.push_back(&item);
            item
                .texto("CODIGO", i.codigo)
                .texto("DESCRICAO", i.descricao)
                .texto("REFERENCIA", i.referencia)
                .texto("PROVENTO",
                       i.desconto ? (i.semProvento ? QString() : centavosTexto(0)) : centavosTexto(cents))
                .texto("DESCONTO", i.desconto ? centavosTexto(cents) : centavosTexto(0));
        }
        // The monthly net is the payroll's figure; the other variants have theirs from the items
        // just summed.
        const qint64 liquido =
            mensal ? centavos(l.LIQUIDO.numero()) : proventos - descontos;
        if (liquido < 0)
            negativos << QStringLiteral("LÍQUIDO");
        // The amounts carry no sign: a negative one would reach the bank as a positive one.
        if (!negativos.isEmpty()) {
            // The records already filled are simply not written, and the next servant overwrites
            // them.
            e.deixaFora(servidor(l),
                        QStringLiteral("valor negativo em ") + negativos.join(QStringLiteral(", ")));
            continue;
        }
        // Placed after the check for negatives, so a servant left out there raises no notice about
        // its events.
        for (const QString &cod : comp.semCadastro)
            semCadastro << servidor(l) + QStringLiteral(": evento ") + cod;

        const QString lotacao = l.LOTACAO.texto().trimmed(), funcao = l.FUNCAO.texto().trimmed();
        QString cargo1 = l.LOOKFUNCAO.texto().trimmed(), cargo2 = d.rel.cargos.value(l.FUNCAO2.texto().trimmed()).trimmed();
        // Codes are trimmed both here and when the set is filled, so padding does not spoil the
        // match.
        if (simbolo.contains(funcao))
            std::swap(cargo1, cargo2);
        const QString codesc = l.CODESC.texto();
        QString escola;
        // CODESC packs up to three codes of three characters, and the first that is not blank
        // wins: three blanks followed by "012" give school 012, with its name after a hyphen when
        // registered.
        for (int i = 0; i < 3 && escola.isEmpty(); ++i) {
            const QString codigo = codesc.mid(i * 3, 3).trimmed();
            // A school the register lacks: its bare code.
            if (!codigo.isEmpty())
                escola = d.rel.escolas.contains(codigo)
                             ? codigo + QLatin1Char('-') + d.rel.escolas.value(codigo).trimmed()
                             : codigo;
        }
        const QString conta = l.CONTABANCO.texto().leftJustified(20);
        // SoNumeros drops leading zeros, so the code is padded back to three digits to match the
        // keys of nomeBanco: 1 becomes "001".
        const QString banco = QStringLiteral("%1").arg(SoNumeros(conta.left(3)), 3, 10, QLatin1Char('0'));
        const QDate nascimento = l.DTNASC.data();
        const QDate admissao = l.DTADMISSAO.data();
        // The birth month is compared as two-digit text, "05" for May, with the run's month. A
        // match replaces the fourth message; an invalid birth date does not match.
        const bool aniversario =
            nascimento.isValid() &&
            QStringLiteral("%1").arg(nascimento.month(), 2, 10, QLatin1Char('0')) == c.numeroMes();
        // SECRETARIA is the name registered under the first three characters of the lotacao
        // followed by "000": 012345 looks up 012000. The account is cut differently from the text
        // file: five characters of agency, positions 11-18 for the number and position 19 for the
        // check digit.
        sr.texto("EMPRESA", emp.DESCRICAO)
            .texto("CGC", emp.CGC)
            .texto("MES_ANO", mesAno)
            .texto("MATRICULA", reports::textoMatricula(l.MATRICULA.texto().trimmed(), l.CODIGOFUN.texto().trimmed(), d.rel.obsEntidade,
                                                        s.opcoes.CheckBoxTrocaMatricula))
            .texto("NOME", l.NOME.texto().trimmed())
            .texto("SECRETARIA", d.rel.lotacoes.value(lotacao.left(3) + QStringLiteral("000")).trimmed())
            .texto("CARGO_1", cargo1)
            .texto("CARGO_2", cargo2)
            .texto("NUMDEPIR", mascara("###", l.NUMDEPIR.numero()))
            .texto("NUMDEPSF", mascara("###", l.NUMDEPSF.numero()))
            .numero("CPF", SoNumeros(l.CPF.texto().trimmed()))
            .texto("IDENTIDADE", l.IDENTIDADE.texto().trimmed())
            .texto("PISPASEP", l.PISPASEP.texto().trimmed())
            .texto("ADMISSAO",
                   admissao.isValid() ? admissao.toString(QStringLiteral("dd/MM/yyyy")) : QString())
            .texto("ESCOLA", escola)
            .numero("BANCO", SoNumeros(conta.left(3)))
            .texto("NOME_BANCO", nomeBanco(banco))
            .texto("AGENCIA", reports::formataMascara(QStringLiteral("0000\\-0;0;_"), conta.mid(3, 5)))
            .numero("CONTA", SoNumeros(conta.mid(11, 8)))
            .texto("DV_CONTA", conta.mid(19, 1))
            .numero("PROVENTOS", proventos)
            .numero("DESCONTOS", descontos)
            .numero("LIQUIDO", liquido)
            .texto("MENSAGEM_1", o.MaskEditMen1STL)
            .texto("MENSAGEM_2", o.MaskEditMen2STL)
            .texto("MENSAGEM_3", o.MaskEditMen3STL)
            .texto("MENSAGEM_4", aniversario
                                     ? QStringLiteral("** FELIZ ANIVERSÁRIO ") +
                                           nascimento.toString(QStringLiteral("dd/MM")) + QStringLiteral("**")
                                     : o.MaskEditMen4STL);
        // The servant record goes after its items, so the totals follow the lines they sum.
        todos.push_back(&sr);
        if (e.gravaServidor(servidor(l), todos))
            ++r.servidores;
    }
    // Written after the loop, when the count of accepted servants is final.
    Registro tr(kTrailerImpressao, QStringLiteral("trailer"));
    tr.numero("SERVIDORES", r.servidores);
    e.grava(tr);
    e.fecha(c);
    r.mensagem = QStringLiteral("Gerados = ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    Mensagem(3, r.mensagem);
    avisaSemCadastro(semCadastro);
    e.avisaFora();
    return r;
}

} // namespace krd::files::bank
