/*
 * Builds the MANAD text file for a range of months in one year: the entity, its servants,
 * departments, pay items and payrolls as registers whose fields are divided by "|". Control runs
 * from GerarMANAD, which checks the options and copies the selected servants, through
 * leDadosMANAD, which gathers the table rows into one DadosMANAD, to GerarArquivoMANAD, which
 * reads no table and turns that data into lines. The lines wait in a Linhas object with a count
 * per register, because the closing registers state totals, and go to disk only once the last is
 * made. A servant refused while K050 is built is remembered and left out of K250 and K300 too.
 */
#include "files/statutory/manad.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "common/torvantxt.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/bank/arquivo_banco.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/statutory/responsavel_arquivos.h"
#include "files/selecao_colunas.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <QFileInfo>
#include <QSet>

namespace krd::files::statutory {

namespace {

// These words are searched for as they stand, in capitals and without accents; an observation
// spelled in another way does not mark a termination.
const QString kDemissao = QStringLiteral("DEMISSAO");
const QString kRescisao = QStringLiteral("RESCISAO");

// Pay items without a catalogue row, in the order K150 declares them.
const std::pair<const char *, const char *> kRubricasFixas[] = {
    {"K1", "SALARIO BASE"},
    {"K2", "HORAS AULAS"},
    {"K3", "HORAS EXTRAS"},
    {"K4", "ADICIONAL NOTURNO"},
    {"K5", "PO DE GIZ"},
    {"K6", "ADIANTAMENTO DE SALARIO"},
    {"K7", "FALTAS"},
    {"K8", "I N S S"},
    {"K9", "I R R F"},
    {"W1", "PREVIDENCIA MUNICIPAL"},
    {"W2", "I S S"},
    {"W3", "VALE TRANSPORTE"},
    {"W4", "CONTRIBUICAO SINDICAL"},
    {"W5", "SALARIO FAMILIA"},
    {"W6", "RESC AVISO PREVIO"},
    {"W7", "RESC FERIAS PROPORCIONAIS"},
    {"W8", "RESC FERIAS VENCIDAS"},
    {"W9", "RESC 1/3 FERIAS"},
    {"Y0", "DECIMO TERCEIRO SALARIO"},
    {"Y1", "RESC 13 SALARIO PROP"},
    {"Y2", "RESC INSS 13"},
    {"Y3", "RESC PREV MUNICIPAL 13"},
    {"Y4", "RESC IRRF FERIAS"},
    {"Y5", "RESC IRRF 13"},
    {"Y6", "ADICIONAL SOBRE DECIMO"},
    {"Y7", "DESCONTO SOBRE DECIMO"},
    {"Y8", "DESC ADIANTAMENTO DECIMO"},
    {"Y9", "PAGTO ADIANTAMENTO DECIMO"},
    {"00", "LICENCA GESTANTE"},
};

// The type settles the three indicators of a fixed item: Provento gives P, 1, 1 (or P, 1, 5 for a
// GESTANTE row), Desconto gives D, 3, 3 and SalarioFamilia gives P, 3, 4.
enum Tipo { Provento, Desconto, SalarioFamilia };

// The fixed columns of a payroll row that become pay items.
const struct {
    // The code must also stand in kRubricasFixas, or K300 could use an item that K150 never
    // declared.
    const char *codigo;
    // The columns are added into one item; with a single column the second pointer is null and is
    // skipped. A name must be in kColunasFolha too, since a column that was not read counts as 0.
    const char *colunas[2];
    Tipo tipo;
} kItensFolha[] = {
    {"K1", {"SALARIO"}, Provento},
    {"K2", {"VALAULAS"}, Provento},
    {"K3", {"VALEXTRAS", "VALEXTRA1"}, Provento},
    {"K4", {"VALADNOT"}, Provento},
    {"K5", {"POGIZ"}, Provento},
    {"K7", {"VALFALTAS"}, Desconto},
    {"K6", {"ADIANTA"}, Desconto},
    {"W4", {"VALCS"}, Desconto},
    {"K8", {"INSS"}, Desconto},
    {"K9", {"IRRF"}, Desconto},
    {"W1", {"IMPOSTO"}, Desconto},
    {"W5", {"SALFAM"}, SalarioFamilia},
};

// The payroll columns a run reads.
const char *const kColunasFolha[] = {"SALARIO", "VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ",
                                     "VALFALTAS", "ADIANTA",  "VALCS",     "INSS",      "IRRF",     "IMPOSTO",
                                     "SALFAM",  "REMUNTOT"};

// A text field: a "|" or a line break would split the register, so each becomes a blank.
QString campo(const QString &t)
{
    // Trimming comes first, so a line break at the end disappears instead of turning into a blank.
    // Inside the text each character is replaced one for one: "A|B" becomes "A B".
    QString s = t.trimmed();
    s.replace(u'|', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return s;
}

// An amount by the mask "0.00": cents rounded half away from zero, a decimal comma.
void acrescentaValor(QString &s, double v)
{
    // The work is done in whole cents: -12.5 gives c = -1250 and a = 1250, written as "-12,50". An
    // amount that rounds to zero cents has no sign.
    const qint64 c = bank::centavos(v);
    // The sign is removed in unsigned arithmetic because negating the smallest qint64 would
    // overflow.
    const quint64 a = c < 0 ? quint64(0) - quint64(c) : quint64(c);
    if (c < 0)
        s += u'-';
    s += QString::number(a / 100);
    // The two digits are written one by one so that 5 cents come out as "05": 0.05 gives "0,05".
    const int centavos = int(a % 100);
    s += u',';
    s += QChar(u'0' + centavos / 10);
    s += QChar(u'0' + centavos % 10);
}

// The amount as a string of its own, for the K250 lists; K300 lines append theirs directly and
// save the temporary string.
QString valor(double v)
{
    QString s;
    acrescentaValor(s, v);
    return s;
}

// A missing or invalid date becomes an empty field, which keeps the position of the fields after
// it.
QString ddmmaaaa(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString();
}

// Pads with a zero on the left: 3 gives "03" and 12 stays "12". A longer number would not be cut.
QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The word may stand anywhere in the observation. The same test serves the servant's OBS_1 and the
// payroll row's OBS, so both must find their termination in `rescisoes`.
bool desligado(const QString &obs)
{
    return obs.contains(kDemissao) || obs.contains(kRescisao);
}

// The last three fields of a K300 line, in the order they are written. The values are given by
// position in braces, so reordering these members would swap the indicators without a compile
// error.
struct Indicadores {
    QString rubrica, baseIRRF, basePS;
};

// The indicators of a catalogue event; an event missing from the catalogue has no nature and takes the
// deduction's.
Indicadores IndicadoresRubricaMANAD(const EventoMANAD *e, const QString &codigo, const QString &obs)
{
    Indicadores i;
    const bool provento = e && e->NATUREZA.trimmed() == QLatin1String("P");
    // The later tests override what is set here, so their order is part of the rule. An earning
    // with INCIDEIRRF "S" on a GESTANTE row starts as P, 1, 5; if its INCIDE is "L" it ends as P,
    // 3, 8.
    if (!provento) {
        i = {QStringLiteral("D"), QStringLiteral("3"), QStringLiteral("3")};
    } else {
        i.rubrica = QStringLiteral("P");
        i.baseIRRF = e->INCIDEIRRF.trimmed() == QLatin1String("S") ? QStringLiteral("1") : QStringLiteral("3");
        i.basePS = obs.trimmed() == QLatin1String("GESTANTE") ? QStringLiteral("5") : QStringLiteral("1");
    }
    // Code W5 takes the bases that the fixed family allowance item has in GerarArquivoMANAD,
    // whatever INCIDEIRRF says.
    if (codigo == QLatin1String("W5")) {
        i.baseIRRF = QStringLiteral("3");
        i.basePS = QStringLiteral("4");
    }
    // Tested last, so it also wins over the W5 case. A deduction never gets here, because
    // `provento` is required.
    if (provento && e->INCIDE.trimmed() == QLatin1String("L")) {
        i.baseIRRF = QStringLiteral("3");
        i.basePS = QStringLiteral("8");
    }
    return i;
}

// A K300 line: the servant's fields up to the competence (`prefixo`, ending in "|"), then the item's.
QString itemK300(const QString &prefixo, const QString &codigo, double v, const Indicadores &ind)
{
    QString l;
    // Only a hint that saves reallocations, as a run makes many of these lines; a longer amount
    // still fits.
    l.reserve(prefixo.size() + codigo.size() + 24);
    l += prefixo;
    l += codigo;
    l += u'|';
    acrescentaValor(l, v);
    l += u'|';
    l += ind.rubrica;
    l += u'|';
    l += ind.baseIRRF;
    l += u'|';
    l += ind.basePS;
    return l;
}

// The lines of the file with the count of each register.
class Linhas {
public:
    // `barraFinal` closes the line with one more "|", as K050 and K100 are written. Without it,
    // the register "K001" with the field "0" gives "K001|0". The fields must have gone through
    // campo or hold no "|" of their own.
    void add(const QString &registro, const QStringList &campos, bool barraFinal = false)
    {
        QString l = registro;
        for (const QString &c : campos)
            l += u'|' + c;
        if (barraFinal)
            l += u'|';
        m_linhas << l;
        // The count rises together with the list; the 9900 registers are filled from these counts,
        // so no line may enter the list by another way.
        ++m_contagem[registro];
    }
    // Finished lines of one register, in order.
    void addProntas(const QString &registro, QStringList &&linhas)
    {
        // The register's name serves only for the count here: each line must already begin with
        // it. The size is taken before the move empties the list.
        m_contagem[registro] += int(linhas.size());
        m_linhas.append(std::move(linhas));
    }
    // A register that was never added gives 0, which is how K200 is totalled.
    int conta(const QString &registro) const { return m_contagem.value(registro); }
    qsizetype total() const { return m_linhas.size(); }
    const QStringList &linhas() const { return m_linhas; }

private:
    QStringList m_linhas;
    QHash<QString, int> m_contagem;
};

// One reason for leaving a servant out; a servant with several problems has several of these.
struct Critica {
    QString MATRICULA, NOME, CRITICA;
};

} // namespace

// The lists are tried in the order below and the first that holds the link decides, so a link
// found in two of them takes the earlier one's codes. Both codes come back empty when no list has
// it, and GerarArquivoMANAD then refuses the servant.
CategoriaVinculoMANAD CategoriaMANAD(const PrintSettings &config, const QString &vinculo)
{
    const QString v = vinculo.trimmed();
    // A blank link must leave here: every string contains the empty one, so it would match the
    // first list.
    if (v.isEmpty())
        return {};
    const std::tuple<const QString *, const char *, const char *> listas[] = {
        {&config.Ed_EfetivoManad, "3", "21"},    {&config.Ed_AgPoliticoManad, "7", "19"},
        {&config.Ed_ComissionadoManad, "5", "20"}, {&config.Ed_CelatistaManad, "4", "01"},
        {&config.Ed_OutrosVinculos, "9", "12"},
    };
    for (const auto &[lista, indicador, categoria] : listas)
        if (lista->contains(v))
            return {QLatin1String(indicador), QLatin1String(categoria)};
    return {};
}

// Meant to run before anything is read or written. GerarArquivoMANAD converts the same months
// again without testing them, so it relies on these checks having passed.
void confereOpcoesMANAD(const selection::OpcoesMANAD &o)
{
    // NumeroDoMes giving 0 is taken as a month that was not chosen.
    const int inicio = NumeroDoMes(o.ComboBox_MesInicioMANAD), fim = NumeroDoMes(o.ComboBox_MesFimMANAD);
    if (inicio == 0 || fim == 0)
        throw Recusa(QStringLiteral("Escolha o mês inicial e o mês final do arquivo MANAD."));
    // Equal months pass: a period of a single month is valid.
    if (inicio > fim)
        throw Recusa(QStringLiteral("O mês inicial do arquivo MANAD não pode ser posterior ao mês final."));
    // The date may be left blank, and 0100 then carries an empty field; only a date that was typed
    // is tested.
    const QString data = o.responsavel.data.trimmed();
    if (!data.isEmpty() && !bank::dataValida(data))
        throw Recusa(
            QStringLiteral("A data do responsável pelo arquivo não é uma data válida (DDMMAAAA): \"%1\".").arg(data));
    confereResponsavel(o.responsavel, QStringLiteral("MANAD"));
}

// Finds the first free name by counting up: with the year 2024 and the extension MANAD it tries
// "20240101.MANAD", then "20240102.MANAD". The "01" after the year is fixed and only the last two
// digits count. The folder is joined as it comes, so it must end in its separator. Nothing is
// created here, so the name is not reserved.
QString nomeCriticaMANAD(const QString &pasta, const QString &ano, const QString &extensao)
{
    QString nome;
    for (int n = 1; n <= 99; ++n) {
        nome = pasta + ano + QStringLiteral("01") + doisDigitos(n) + u'.' + extensao;
        if (!QFileInfo::exists(nome))
            break;
    }
    return nome;
}

// Turns the data into the lines of the file, in register order, then writes `arquivo` and the
// critiques. `log` must already be open and is left open for the caller to close. The counts and
// notices for the closing message are returned. A Recusa can be thrown here only before `arquivo`
// is opened.
ResultadoMANAD GerarArquivoMANAD(const Context &c, const DadosMANAD &d, const QString &arquivo,
                                 ArquivoCriticas &log)
{
    const selection::OpcoesMANAD &o = c.selection.manad;
    const selection::ResponsavelArquivos &r = o.responsavel;
    const int inicio = NumeroDoMes(o.ComboBox_MesInicioMANAD), fim = NumeroDoMes(o.ComboBox_MesFimMANAD);
    const int ano = c.year.toInt();
    const QString dataInicio = QStringLiteral("01") + doisDigitos(inicio) + c.year;
    // The last day comes from the calendar of the year: February of 2024 gives "29022024" and
    // February of 2023 gives "28022023".
    const QString dataFim = doisDigitos(QDate(ano, fim, 1).daysInMonth()) + doisDigitos(fim) + c.year;
    const EntidadeMANAD &e = d.entidade;
    // The inspection reads every register by the entity's CNPJ: without a valid one there is no file.
    const QString problemaCnpj = ProblemaCNPJ(e.CGC);
    if (!problemaCnpj.isEmpty())
        throw Recusa(QStringLiteral("O arquivo MANAD não foi gerado: CNPJ da entidade %1 (cadastro da entidade).")
                         .arg(problemaCnpj));
    const QString cgc = DigitosIdentificador(e.CGC);

    // Both indexes hold pointers into `d`, so its lists must not change while the lines are built.
    // The keys are trimmed because the tables may pad their codes, and every lookup below trims
    // too. When a key repeats, the last row stays.
    QHash<QString, const ServidorMANAD *> servidores;
    for (const ServidorMANAD &s : d.servidores)
        servidores.insert(s.MATRICULA.trimmed(), &s);
    QHash<QString, const EventoMANAD *> eventos;
    for (const EventoMANAD &ev : d.eventos)
        eventos.insert(ev.CODIGO.trimmed(), &ev);

    // A blank IBGE code goes out as seven zeros, the only field of 0000 here with a filler instead
    // of being left empty.
    Linhas l;
    // Block 0.
    l.add(QStringLiteral("0000"),
          {campo(e.DESCRICAO), cgc, QString(), QString(), QString(), campo(e.UF), campo(e.CGF),
           e.CODIBGE.trimmed().isEmpty() ? QStringLiteral("0000000") : campo(e.CODIBGE), QString(), QString(),
           QStringLiteral("1"), dataInicio, dataFim, QStringLiteral("003"), QStringLiteral("62"),
           QStringLiteral("2")});
    l.add(QStringLiteral("0001"), {QStringLiteral("0")});
    l.add(QStringLiteral("0100"), {campo(r.nome), campo(r.cargo), campo(r.data), QString(), DigitosIdentificador(r.cnpj),
                                   QString(), campo(r.ddd + r.fone), campo(r.fax), campo(r.email)});
    // The closing register counts itself: 0000, 0001, 0100 and 0990 make 4. A line added to this
    // block must raise the figure by hand.
    l.add(QStringLiteral("0990"), {QStringLiteral("4")});
    // Block I.
    l.add(QStringLiteral("I001"), {QStringLiteral("1")});
    l.add(QStringLiteral("I990"), {QStringLiteral("2")});

    // Block K.
    const qsizetype inicioK = l.total();
    l.add(QStringLiteral("K001"), {QStringLiteral("0")});

    QList<Critica> criticas;
    // Registrations refused during K050. The payroll and 13th salary loops look here too, which is
    // why K050 must be finished first: otherwise K250 could name a servant that the file never
    // declares.
    QSet<QString> recusados;
    // The reason and the refusal are recorded together, so no servant can be left out without a
    // line in the log.
    auto critica = [&](const ServidorMANAD &s, const QString &texto) {
        criticas.append({s.MATRICULA.trimmed(), s.NOME.trimmed(), texto});
        recusados.insert(s.MATRICULA.trimmed());
    };
    c.progress(QStringLiteral("Copiando Registros do Tipo K050"), 1, int(d.servidores.size()));
    int passo = 0;
    for (const ServidorMANAD &s : d.servidores) {
        c.progress(QStringLiteral("Copiando Registros do Tipo K050"), 5, ++passo);
        const CategoriaVinculoMANAD cat = CategoriaMANAD(c.config, s.SISTEMA);
        QDate demissao;
        // Only a servant marked as terminated gets a date; for the others `demissao` stays invalid
        // and its K050 field is empty.
        if (desligado(s.OBS_1)) {
            const auto it = d.rescisoes.constFind(s.MATRICULA.trimmed());
            if (it == d.rescisoes.cend()) {
                critica(s, QStringLiteral("NÃO LOCALIZADA NA TABELA DE DEMISSAO."));
                // Leaves at once because the remaining checks need the date. The problems found
                // below do not stop each other, so one run lists them all for a servant.
                continue;
            }
            demissao = *it;
        }
        if (cat.categoria.isEmpty())
            critica(s, QStringLiteral("VÍNCULO NAO INFORMADO."));
        // The identifiers the inspection checks, as SEFIP does.
        if (const QString p = ProblemaCPF(s.CPF); !p.isEmpty())
            critica(s, QStringLiteral("CPF INVÁLIDO (%1).").arg(p));
        if (const QString p = ProblemaPIS(s.PISPASEP); !p.isEmpty())
            critica(s, QStringLiteral("PISPASEP INVÁLIDO (%1).").arg(p));
        // An invalid date on either side skips the comparison. Leaving on the day of admission is
        // accepted.
        if (s.DTADMISSAO.isValid() && demissao.isValid() && s.DTADMISSAO > demissao)
            critica(s, QStringLiteral("DATA DE DEMISSÃO NÃO PODE SER ANTERIOR À DATA DE ADMISSÃO."));
        if (recusados.contains(s.MATRICULA.trimmed()))
            continue;
        // The fields are positional, so the empty ones must stay in place. The register starts on
        // the first day of the period, not on the admission date.
        l.add(QStringLiteral("K050"),
              {cgc, dataInicio, campo(s.MATRICULA), DigitosIdentificador(s.CPF), DigitosIdentificador(s.PISPASEP), cat.categoria, campo(s.NOME),
               ddmmaaaa(s.DTNASC), ddmmaaaa(s.DTADMISSAO), ddmmaaaa(demissao), cat.indicador, QString(), QString()},
              true);
    }

    c.progress(QStringLiteral("Copiando Registros do Tipo K100"), 5, 0);
    // The departments come sorted by code from leDadosMANAD and are all declared, with or without
    // a servant in them.
    for (const auto &[codigo, descricao] : d.lotacoes)
        l.add(QStringLiteral("K100"), {dataInicio, campo(codigo), cgc, campo(descricao)}, true);

    c.progress(QStringLiteral("Copiando Registros do Tipo K150"), 5, 0);
    // The catalogue goes first and wins: if it has an event with the code "K1", that description
    // is declared and the fixed "SALARIO BASE" is left out, so the fixed list does not declare the
    // code a second time.
    for (const EventoMANAD &ev : d.eventos)
        l.add(QStringLiteral("K150"), {cgc, dataInicio, campo(ev.CODIGO), campo(ev.DESCRICAO)});
    for (const auto &[codigo, descricao] : kRubricasFixas)
        if (!eventos.contains(QLatin1String(codigo)))
            l.add(QStringLiteral("K150"), {cgc, dataInicio, QLatin1String(codigo), QLatin1String(descricao)});

    // The payroll items with their column names made once, not for every row.
    struct ItemFolha {
        QString codigo;
        QStringList colunas;
        Tipo tipo;
    };
    // The order of kItensFolha is kept, and it is also the order of a payroll's fixed items in
    // K300.
    std::vector<ItemFolha> itensFolha;
    for (const auto &i : kItensFolha) {
        ItemFolha item{QLatin1String(i.codigo), {}, i.tipo};
        for (const char *coluna : i.colunas)
            if (coluna)
                item.colunas << QLatin1String(coluna);
        itensFolha.push_back(item);
    }
    const QString kRemuntot = QStringLiteral("REMUNTOT"), kInss = QStringLiteral("INSS"),
                  kImposto = QStringLiteral("IMPOSTO");

    // K250 and their K300 items, collected first: every K250 precedes every K300.
    c.progress(QStringLiteral("Verificando Folhas"), 1, int(d.folhas.size()));
    // Each line finished here: "K250|" or "K300|" and the fields.
    QStringList k250, k300;
    auto linhaK250 = [&](const QStringList &campos) { return QStringLiteral("K250|") + campos.join(u'|'); };
    QStringList eventosAusentes;
    // Total less INSS, less IMPOSTO, less the deduction for each dependant, never below zero. With
    // 3000 of total, 330 of INSS, no IMPOSTO, two dependants and a deduction of 100, the base is
    // 3000 - 330 - 200 = 2470. With a total of 400 and the same discounts it would be -130 and is
    // given as 0.
    auto baseIR = [&](double total, double inss, double imposto, int dependentes) {
        double b = total - inss - imposto;
        if (dependentes > 0)
            b -= dependentes * d.deducaoDependente;
        return b < 0 ? 0.0 : b;
    };
    passo = 0;
    ResultadoMANAD res;
    // A period without payroll does not stop the run; it only adds a notice, and the K050, K100
    // and K150 registers are still written.
    if (std::none_of(d.folhas.cbegin(), d.folhas.cend(),
                     [&](const FolhaMANAD &f) { return f.mes >= inicio && f.mes <= fim; }))
        res.avisos << QStringLiteral("O período não tem folha de pagamento: o arquivo não declara remunerações.");
    // The two notices exclude each other: the missing table matters only when the period reaches
    // December. These tests mirror the condition of the 13th salary loop below and must change
    // along with it.
    if (o.CheckBox_Gerar13 && fim != 12)
        res.avisos << QStringLiteral("O 13º salário é declarado na competência de dezembro: o período não chega a "
                                     "dezembro e o 13º salário não foi incluído.");
    else if (o.CheckBox_Gerar13 && !d.decimo)
        res.avisos << QStringLiteral("O ano não tem tabela do 13º salário: o 13º salário não foi incluído.");
    for (const FolhaMANAD &f : d.folhas) {
        const QString matricula = f.MATRICULA.trimmed();
        c.progress(QStringLiteral("Copiando Registros do Tipo K250 e K300 - MATRÍCULA ") + matricula, 5, ++passo);
        // The step was counted before this test, so progress still reaches the total when rows are
        // skipped.
        if (f.mes < inicio || f.mes > fim)
            continue;
        // The month's own row says the servant left, but there is no termination to support it.
        // This can happen even when the servant's OBS_1 does not mention it and K050 accepted him.
        if (desligado(f.OBS) && !d.rescisoes.contains(matricula))
            continue;
        // A column missing from the month's table reads as 0, so without REMUNTOT no row of that
        // month gives a K250.
        const double total = f.valores.value(kRemuntot);
        const ServidorMANAD *s = servidores.value(matricula);
        // Three rows are passed over: no pay in the month, a registration outside the selection,
        // and a servant refused in K050. The null test must stand before `s` is used below.
        if (total == 0 || !s || recusados.contains(matricula))
            continue;
        // The position code belongs to the row's month, but the CBO and the name come from the run
        // month's table. A code not found there gives empty fields.
        const CargoMANAD cargo = d.cargos.value(f.FUNCAO.trimmed());
        const QString competencia = doisDigitos(f.mes) + c.year;
        // Department and position follow the month of the payroll, while the numbers of dependants
        // come from the selected servant and are the same for all his months. The base uses the
        // same INSS and IMPOSTO columns that become the K8 and W1 items.
        k250 << linhaK250({cgc,
                           QStringLiteral("1"),
                           campo(f.LOTACAO),
                           campo(f.MATRICULA),
                           competencia,
                           QString(),
                           campo(cargo.CBO),
                           QString(),
                           campo(cargo.CARGO),
                           QString::number(s->NumDepIR),
                           QString::number(s->NUMDEPSF),
                           valor(baseIR(total, f.valores.value(kInss), f.valores.value(kImposto), s->NumDepIR)),
                           valor(total)});
        const QString gestante = f.OBS.trimmed() == QLatin1String("GESTANTE") ? QStringLiteral("5")
                                                                               : QStringLiteral("1");
        // Repeats the K250's key: CNPJ, payroll type "1", department, registration and competence.
        // Both must be built from the same values, or the items would not match their summary.
        const QString prefixo = QStringLiteral("K300|") + cgc + QStringLiteral("|1|") + campo(f.LOTACAO) + u'|' +
                                campo(f.MATRICULA) + u'|' + competencia + u'|';
        // Zero items are left out; a negative amount is written with its sign.
        auto item = [&](const QString &codigo, double v, const Indicadores &ind) {
            if (v != 0)
                k300 << itemK300(prefixo, codigo, v, ind);
        };
        for (const ItemFolha &i : itensFolha) {
            double v = 0;
            // K3 is the one item with two columns: 100 in VALEXTRAS and 40 in VALEXTRA1 give a
            // single K3 of 140.
            for (const QString &coluna : i.colunas)
                v += f.valores.value(coluna);
            Indicadores ind = {QStringLiteral("P"), QStringLiteral("1"), gestante};
            if (i.tipo == Desconto)
                ind = {QStringLiteral("D"), QStringLiteral("3"), QStringLiteral("3")};
            else if (i.tipo == SalarioFamilia)
                ind = {QStringLiteral("P"), QStringLiteral("3"), QStringLiteral("4")};
            item(i.codigo, v, ind);
        }
        // One item per event code of the row, its slots summed.
        QList<std::pair<QString, double>> somados;
        // A list keeps the order in which the codes first appear. Slots 0101 = 50, 0203 = 20 and
        // 0101 = 30 become 0101 = 80 and then 0203 = 20. The search is linear because leDadosMANAD
        // reads at most 16 slots in a row.
        for (const auto &[codigo, v] : f.eventos) {
            const QString cod = codigo.trimmed();
            auto it = std::find_if(somados.begin(), somados.end(), [&](const auto &p) { return p.first == cod; });
            if (it == somados.end())
                somados.append({cod, v});
            else
                it->second += v;
        }
        for (const auto &[codigo, v] : somados) {
            const EventoMANAD *ev = eventos.value(codigo);
            // Each unknown code is noted once for the whole file, however many rows use it, and
            // even when its sum is 0 and gives no line. Its items still go out, with the
            // indicators D, 3, 3.
            if (!ev && !eventosAusentes.contains(codigo))
                eventosAusentes << codigo;
            item(codigo, v, IndicadoresRubricaMANAD(ev, codigo, f.OBS));
        }
    }
    // The 13th salary, declared in December's competence: only when the period reaches it.
    if (d.decimo && o.CheckBox_Gerar13 && fim == 12) {
        const QString competencia = QStringLiteral("12") + c.year;
        // This loop runs over the servants and not the payroll rows, so one who has no December
        // payroll can still have a 13th salary. Department and position are those of the selected
        // servant.
        for (const ServidorMANAD &s : d.servidores) {
            const QString matricula = s.MATRICULA.trimmed();
            const auto it = d.decimo->constFind(matricula);
            if (it == d.decimo->cend() || recusados.contains(matricula))
                continue;
            const DecimoMANAD &t = *it;
            const CargoMANAD cargo = d.cargos.value(s.FUNCAO.trimmed());
            // Payroll type "2" sets this summary apart from December's ordinary one, which has the
            // same registration and competence. The K300 prefix below carries the same "2".
            k250 << linhaK250({cgc,
                               QStringLiteral("2"),
                               campo(s.LOTACAO),
                               campo(s.MATRICULA),
                               competencia,
                               QString(),
                               campo(cargo.CBO),
                               QString(),
                               campo(cargo.CARGO),
                               QString::number(s.NumDepIR),
                               QString::number(s.NUMDEPSF),
                               valor(baseIR(t.SALARIO13, t.INSS13, t.IMPOSTO13, s.NumDepIR)),
                               valor(t.SALARIO13)});
            // Earnings of the 13th salary use the base code "2" in both fields, where the ordinary
            // ones use "1"; deductions keep D, 3, 3.
            const Indicadores p13 = {QStringLiteral("P"), QStringLiteral("2"), QStringLiteral("2")};
            const Indicadores d13 = {QStringLiteral("D"), QStringLiteral("3"), QStringLiteral("3")};
            const std::tuple<const char *, double, Indicadores> itens[] = {
                {"Y0", t.SALARIO2, p13},  {"Y6", t.OUTRASVANT, p13}, {"Y7", t.OUTROSDESC, d13},
                {"Y8", t.ADIANTA13, d13}, {"K8", t.INSS13, d13},     {"K9", t.IRRF13, d13},
                {"W1", t.IMPOSTO13, d13},
            };
            const QString prefixo = QStringLiteral("K300|") + cgc + QStringLiteral("|2|") + campo(s.LOTACAO) + u'|' +
                                    campo(s.MATRICULA) + u'|' + competencia + u'|';
            // As in the monthly items, a zero amount gives no line.
            for (const auto &[codigo, v, ind] : itens)
                if (v != 0)
                    k300 << itemK300(prefixo, QLatin1String(codigo), v, ind);
        }
    }
    // All the summaries enter first and then all the items. The two lists were filled side by side
    // and are moved, so they must not be used after this.
    l.addProntas(QStringLiteral("K250"), std::move(k250));
    l.addProntas(QStringLiteral("K300"), std::move(k300));
    // Counts from K001 up to and including K990 itself. Six lines precede the block, so with 16
    // lines so far the result is 16 - 6 + 1 = 11.
    l.add(QStringLiteral("K990"), {QString::number(l.total() - inicioK + 1)});

    // Block L and block 9.
    l.add(QStringLiteral("L001"), {QStringLiteral("1")});
    l.add(QStringLiteral("L990"), {QStringLiteral("2")});
    l.add(QStringLiteral("9001"), {QStringLiteral("0")});
    // Each name here gets its own 9900 line, also with a count of 0, as K200 does. A new register
    // must be added to this list or it will be missing from the totals.
    const char *const registros[] = {"0000", "0001", "0100", "0990", "I001", "I990", "K001",
                                     "K050", "K100", "K150", "K200", "K250", "K300", "K990",
                                     "L001", "L990", "9001", "9900", "9990", "9999"};
    const QString nove = QStringLiteral("9900");
    for (const char *reg : registros) {
        const QString r9 = QLatin1String(reg);
        int n = l.conta(r9);
        // These three cannot be taken from the counter while the loop runs: when "9900" is reached
        // only 17 of its 20 lines exist, and 9990 and 9999 are still to come.
        if (r9 == nove)
            n = int(std::size(registros));
        else if (r9 == QLatin1String("9990") || r9 == QLatin1String("9999"))
            n = 1;
        l.add(nove, {r9, QString::number(n)});
    }
    // Block 9 has the 20 lines of 9900 plus 9001, 9990 and 9999: 20 + 3 = 23.
    l.add(QStringLiteral("9990"), {QString::number(int(std::size(registros)) + 3)});
    // The whole file, with the 1 standing for this line itself, so it must be the last one added.
    l.add(QStringLiteral("9999"), {QString::number(l.total() + 1)});

    // The output is opened only now, when all its lines are ready; a refusal further up has not
    // touched an earlier file of that name.
    TTorvanTXT txt;
    txt.AbrirArquivo(arquivo);
    for (const QString &linha : l.linhas())
        txt.GravarLinha(linha);

    // The critique log.
    log.escreve(QString());
    log.escreve(QString(78, u'='));
    log.escreve(QStringLiteral("ARQUIVO DE CRÍTICA - CRITICAS MANAD - ") +
                c.agora().date().toString(QStringLiteral("dd/MM/yyyy")));
    log.escreve(QString());
    log.escreve(QString(78, u'='));
    // The qualified name is needed: the Critica of this file is the plain record declared above
    // and would hide the log's block writer.
    files::Critica bloco(log, true, false, {78, 78, false, true});
    bloco.linha(QStringLiteral("FUNCIONÁRIOS NÃO INFORMADOS."));
    for (const Critica &k : criticas)
        bloco.GravarCritica(1, k.MATRICULA + u' ' + k.NOME + u'-' + k.CRITICA);
    for (const QString &codigo : eventosAusentes)
        bloco.GravarCritica(3, QStringLiteral("EVENTO %1 NÃO CADASTRADO NA TABELA DE EVENTOS: INDICADORES "
                                              "PADRÃO D, 3, 3.")
                                   .arg(codigo));
    // A character the file's code page lacks went in as "?": the log says where.
    for (const QString &p : txt.problems())
        bloco.GravarCritica(1, p);
    bloco.fechaBloco();

    txt.FecharArquivo();
    // Read from the same object that was written, so the figures shown to the operator agree with
    // the 9900 registers.
    res.linhas = int(l.total());
    res.K050 = l.conta(QStringLiteral("K050"));
    res.K100 = l.conta(QStringLiteral("K100"));
    res.K150 = l.conta(QStringLiteral("K150"));
    res.K250 = l.conta(QStringLiteral("K250"));
    res.K300 = l.conta(QStringLiteral("K300"));
    res.criticas = int(criticas.size());
    return res;
}

namespace {

QString tabela(const Context &c, const char *modelo, const QString &mes)
{
    return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, mes);
}

bool existe(const Context &c, const QString &nome)
{
    return kinds::existeArquivo(c.folder, nome);
}

// Values go in as named parameters and come back by position: the callers read each row in the
// order of the SELECT's columns, so the two must be changed together.
sql::Result seleciona(const Context &c, const QString &sql, const QVariantMap &p = {})
{
    return c.connection->select(sql, p);
}

} // namespace

// Gathers all that GerarArquivoMANAD needs. A missing entity or an absent or short table of
// monthly values is refused; the other tables are optional and leave their part empty.
// Terminations, departments and positions come from the run's month, while payrolls come from each
// month of the period.
DadosMANAD leDadosMANAD(const Context &c, const QList<ServidorMANAD> &servidores)
{
    DadosMANAD d;
    d.servidores = servidores;
    const QString mes = c.mes();
    const QVariantMap entidade = {{QStringLiteral("CODIGO"), c.entityCode}};
    {
        const sql::Result r = seleciona(c,
                                        QStringLiteral("SELECT DESCRICAO, CGC, UF, CGF FROM \"KRDD9903.DBF\" Entidade "
                                                       "WHERE Entidade.CODIGO = :CODIGO"),
                                        entidade);
        if (r.rows.isEmpty())
            throw Recusa(QStringLiteral("A entidade %1 não está no cadastro de entidades.").arg(c.entityCode));
        const QVariantList &l = r.rows.first();
        // The last field, CODIBGE, starts empty because it is in another table; if that table or
        // its row is missing it stays so and 0000 uses zeros.
        d.entidade = {l.value(0).toString(), l.value(1).toString(), l.value(2).toString(), l.value(3).toString(),
                      QString()};
    }
    if (existe(c, QStringLiteral("KRDW9903.DBF"))) {
        const sql::Result r = seleciona(
            c, QStringLiteral("SELECT CODIBGE FROM \"KRDW9903.DBF\" Complemento WHERE Complemento.CODIGO = :CODIGO"),
            entidade);
        if (!r.rows.isEmpty())
            d.entidade.CODIBGE = r.rows.first().value(0).toString().trimmed();
    }
    // The run month's deduction per income-tax dependant: the sixth of the month's values.
    const QString valores = QStringLiteral("KRDD9909.") + mes;
    if (!existe(c, valores))
        throw Recusa(QStringLiteral("Tabela de VALORES MENSAIS do mês não encontrada (") + valores +
                     QStringLiteral("). Verifique as tabelas"));
    {
        const sql::Result r = seleciona(c, QStringLiteral("SELECT VALOR FROM \"") + valores + QStringLiteral("\" V"));
        // A table with fewer than 10 rows is refused as incomplete, which also guarantees that row
        // index 5 exists.
        if (r.rows.size() < 10)
            throw Recusa(QStringLiteral("Tabela de VALORES MENSAIS do mês incompleta (") + valores +
                         QStringLiteral("). Verifique as tabelas"));
        d.deducaoDependente = r.rows[5].value(0).toDouble();
    }
    const QString rescisoes = tabela(c, "KRDDXX28.DBF", mes);
    if (existe(c, rescisoes)) {
        const sql::Result r =
            seleciona(c, QStringLiteral("SELECT MATRICULA, DTAFAST FROM \"") + rescisoes + QStringLiteral("\" R"));
        for (const QVariantList &l : r.rows) {
            const QString m = l.value(0).toString().trimmed();
            // The first termination read for a registration stays; later rows for it are ignored.
            if (!d.rescisoes.contains(m))
                d.rescisoes.insert(m, l.value(1).toDate());
        }
    }
    const QString lotacoes = tabela(c, "KRDDXX06.MMM", mes);
    if (existe(c, lotacoes)) {
        const sql::Result r = seleciona(c, QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"") + lotacoes +
                                               QStringLiteral("\" L ORDER BY CODIGO"));
        for (const QVariantList &l : r.rows)
            d.lotacoes.append({l.value(0).toString(), l.value(1).toString()});
    }
    const QString cargos = tabela(c, "KRDDXX05.MMM", mes);
    if (existe(c, cargos)) {
        const sql::Result r =
            seleciona(c, QStringLiteral("SELECT CODIGO, CBO, CARGO FROM \"") + cargos + QStringLiteral("\" C"));
        // Trimmed keys, to match the trimmed FUNCAO looked up when the lines are built.
        for (const QVariantList &l : r.rows)
            d.cargos.insert(l.value(0).toString().trimmed(), {l.value(1).toString(), l.value(2).toString()});
    }
    if (existe(c, QStringLiteral("KRDD9910.DBF"))) {
        const sql::Result r = seleciona(c, QStringLiteral("SELECT CODIGO, DESCRICAO, NATUREZA, INCIDE, INCIDEIRRF "
                                                          "FROM \"KRDD9910.DBF\" E ORDER BY CODIGO"));
        for (const QVariantList &l : r.rows)
            d.eventos.append({l.value(0).toString().trimmed(), l.value(1).toString(), l.value(2).toString(),
                              l.value(3).toString(), l.value(4).toString()});
    }
    // `decimo` is set whenever the table exists, even with no rows in it. GerarArquivoMANAD
    // depends on that difference: its notice about a missing table is for an absent one, not an
    // empty one.
    const QString decimo = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
    if (existe(c, decimo)) {
        // Only rows with a positive net amount are read, so the others yield neither K250 nor
        // K300. The columns fill DecimoMANAD by position.
        const sql::Result r = seleciona(
            c, QStringLiteral("SELECT MATRICULA, SALARIO13, SALARIO2, OUTRASVANT, OUTROSDESC, ADIANTA13, INSS13, "
                              "IRRF13, IMPOSTO13 FROM \"") +
                   decimo + QStringLiteral("\" D WHERE D.LIQUIDO13 > 0"));
        QHash<QString, DecimoMANAD> t;
        for (const QVariantList &l : r.rows)
            t.insert(l.value(0).toString().trimmed(),
                     {l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble(), l.value(4).toDouble(),
                      l.value(5).toDouble(), l.value(6).toDouble(), l.value(7).toDouble(), l.value(8).toDouble()});
        d.decimo = t;
    }
    // The period's payroll rows with each month's department and position.
    const selection::OpcoesMANAD &o = c.selection.manad;
    const int inicio = NumeroDoMes(o.ComboBox_MesInicioMANAD), fim = NumeroDoMes(o.ComboBox_MesFimMANAD);
    // Without the main window the extended slots are taken as absent.
    const bool estendidos = Frm_Principal && Frm_Principal->EventosEstendidos;
    // An unchosen initial month gives 0 and the loop ends at once.
    for (int m = inicio; m >= 1 && m <= fim; ++m) {
        const QString folha = tabela(c, "KRDDXX02.MMM", NomeMes(m)), pessoal = tabela(c, "KRDDXX01.MMM", NomeMes(m));
        // The join needs both tables, so a month lacking either one is skipped without an error.
        // Within a month, a payroll row with no personnel row of the same registration drops out
        // as well.
        if (!existe(c, folha) || !existe(c, pessoal))
            continue;
        const QString de = QStringLiteral(" FROM \"") + folha + QStringLiteral("\" A INNER JOIN \"") + pessoal +
                           QStringLiteral("\" B ON (B.MATRICULA = A.MATRICULA)");
        // The payroll columns the file takes, among those the month's table has (read without the others).
        QStringList tem;
        {
            // Prepared only to learn the column names, and no row is fetched. The braces end this
            // statement before the real one is prepared. The names are put in capitals because the
            // searches below use capitals.
            const sql::Statement todas = c.connection->prepare(QStringLiteral("SELECT A.*") + de);
            for (const sql::Column &col : todas.columns())
                tem << col.name.toUpper();
        }
        QStringList lista{QStringLiteral("B.LOTACAO AS LOTACAO_B"), QStringLiteral("B.FUNCAO AS FUNCAO_B")};
        // Adds the column to the SELECT and returns its position there, or -1 when the table lacks
        // it. The two B columns already hold 0 and 1, so MATRICULA gets 2, OBS 3 and the first
        // payroll column 4; without OBS that column gets 3. All calls must come before the list is
        // joined into the SQL.
        auto coluna = [&](const QString &nome) {
            if (!tem.contains(nome))
                return -1;
            lista << QStringLiteral("A.") + nome;
            return int(lista.size()) - 1;
        };
        const int iMat = coluna(QStringLiteral("MATRICULA")), iObs = coluna(QStringLiteral("OBS")), iLot = 0,
                  iFun = 1;
        QList<std::pair<QString, int>> colunas; // the name made once: each row's map shares it
        for (const char *col : kColunasFolha)
            if (const int i = coluna(QLatin1String(col)); i >= 0)
                colunas.append({QLatin1String(col), i});
        QList<std::pair<int, int>> slots;
        for (int n = 1; n <= 17; ++n) {
            // Slot 10 is never read. The ordinary layout gives slots 1 to 9 and the extended one
            // adds 11 to 17, 16 in all.
            if (n == 10 || (n > 10 && !estendidos))
                continue;
            const QString cod = QStringLiteral("COD%1").arg(n), val = QStringLiteral("VALOR%1").arg(n);
            // A slot counts only with both its columns; a code without an amount, or the reverse,
            // is of no use.
            if (tem.contains(cod) && tem.contains(val))
                slots.append({coluna(cod), coluna(val)});
        }
        sql::Statement st = c.connection->prepare(QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + de);
        // A column the table lacks becomes a null value, read below as an empty text. Within this
        // loop the name hides the function that formats amounts.
        auto valor = [&](int i) { return i < 0 ? QVariant() : st.value(i); };
        while (st.next()) {
            FolhaMANAD f;
            f.mes = m;
            f.MATRICULA = valor(iMat).toString();
            f.OBS = valor(iObs).toString();
            f.LOTACAO = valor(iLot).toString();
            f.FUNCAO = valor(iFun).toString();
            f.valores.reserve(colunas.size());
            for (const auto &[col, i] : colunas)
                f.valores.insert(col, st.value(i).toDouble());
            for (const auto &[ic, iv] : slots) {
                const QString cod = st.value(ic).toString().trimmed();
                // A slot without a code is empty, whatever its amount column holds.
                if (!cod.isEmpty())
                    f.eventos.append({cod, st.value(iv).toDouble()});
            }
            d.folhas.append(std::move(f));
        }
    }
    // Puts each servant's months together in ascending order, though they were read month by
    // month; K250 and K300 inherit this order. Registrations compare as text, so "10" comes before
    // "9". Rows equal in both keep the order in which they were read.
    std::stable_sort(d.folhas.begin(), d.folhas.end(), [](const FolhaMANAD &a, const FolhaMANAD &b) {
        const QString ma = a.MATRICULA.trimmed(), mb = b.MATRICULA.trimmed();
        return ma != mb ? ma < mb : a.mes < b.mes;
    });
    return d;
}

// Runs the whole job from the window: options checked, servants copied, tables read, file and log
// written, result shown. What the message needs is declared outside the lambda, and `o` refers
// into `c`, which must therefore live to the end.
void GerarMANAD(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesMANAD &o = c.selection.manad;
    QString caminhoLog, arquivo;
    ResultadoMANAD res;
    const bool feito = executaGeracao(c, [&] {
        // First of all, so that a wrong period or date is refused before the selection is read or
        // a log is created.
        confereOpcoesMANAD(o);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoMANAD, o.EditMANAD);
        mantemResponsavel(o.responsavel);
        // The columns that fill ServidorMANAD. A field added to that type needs its column here,
        // its index below and its line in the loop.
        const kinds::LinhasSelecionadas sel = selecaoComColunas(
            rc, {QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CPF"), QStringLiteral("PISPASEP"),
                 QStringLiteral("SISTEMA"), QStringLiteral("OBS_1"), QStringLiteral("FUNCAO"), QStringLiteral("LOTACAO"),
                 QStringLiteral("DTNASC"), QStringLiteral("DTADMISSAO"), QStringLiteral("NUMDEPIR"),
                 QStringLiteral("NUMDEPSF")});
        // Each column found once, not by name per row.
        using Col = kinds::LinhasSelecionadas::Coluna;
        auto col = [&](const char *nome) { return sel.coluna(QLatin1String(nome)); };
        const Col matricula = col("MATRICULA"), nome = col("NOME"), cpf = col("CPF"), pis = col("PISPASEP"),
                  sistema = col("SISTEMA"), obs1 = col("OBS_1"), funcao = col("FUNCAO"), lotacao = col("LOTACAO"),
                  nasc = col("DTNASC"), admissao = col("DTADMISSAO"), depIR = col("NUMDEPIR"), depSF = col("NUMDEPSF");
        QList<ServidorMANAD> servidores;
        servidores.reserve(sel.size());
        for (int i = 0; i < sel.size(); ++i) {
            ServidorMANAD s;
            s.MATRICULA = sel.texto(i, matricula);
            s.NOME = sel.texto(i, nome);
            s.CPF = sel.texto(i, cpf);
            s.PISPASEP = sel.texto(i, pis);
            s.SISTEMA = sel.texto(i, sistema);
            s.OBS_1 = sel.texto(i, obs1);
            s.FUNCAO = sel.texto(i, funcao);
            s.LOTACAO = sel.texto(i, lotacao);
            // A value that is no date becomes an invalid QDate, which passes the date comparison
            // and is written as an empty field.
            s.DTNASC = sel.valor(i, nasc).toDate();
            s.DTADMISSAO = sel.valor(i, admissao).toDate();
            s.NumDepIR = sel.valor(i, depIR).toInt();
            s.NUMDEPSF = sel.valor(i, depSF).toInt();
            servidores.append(std::move(s));
        }
        const DadosMANAD dados = leDadosMANAD(c, servidores);
        // Chosen after the tables were read, so a refusal there leaves no log file behind.
        caminhoLog = nomeCriticaMANAD(c.folder, c.year, QStringLiteral("MANAD"));
        ArquivoCriticas log;
        log.abre(caminhoLog);
        res = GerarArquivoMANAD(c, dados, arquivo, log);
        // Closed before the window is handed the path, so that it opens a complete log.
        log.fecha();
    });
    // Nothing is announced when the run did not finish. The notices follow after the numbered
    // text, so a "%" in them is not taken for a placeholder.
    if (feito)
        Mensagem(3, QStringLiteral("Arquivo MANAD gerado: %1\n"
                                   "Funcionários (K050): %2     Resumos da folha (K250): %3     Rubricas (K300): %4\n"
                                   "Funcionários não informados: %5\n"
                                   "Críticas: %6")
                            .arg(arquivo)
                            .arg(res.K050)
                            .arg(res.K250)
                            .arg(res.K300)
                            .arg(res.criticas)
                            .arg(caminhoLog) +
                        (res.avisos.isEmpty() ? QString() : QStringLiteral("\nAtenção: ") + res.avisos.join(u' ')));
    // The callback is optional; a window that did not set it gets only the message with the path.
    if (feito && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::statutory
