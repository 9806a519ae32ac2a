/*
 * Builds the yearly RAIS text file of an entity: reads its tables, turns the establishment and the
 * servants into rows of named text fields, checks each row into a critique log and writes the
 * accepted ones as fixed-width lines. GerarRAIS drives the run in order: page options, servants of
 * the selection, leDadosRAIS, GerarTabelasRAIS, GravarArquivoRAIS. LinhaRAIS links the last two:
 * its field names must be spelled as in the layouts, because the writer looks values up by layout
 * name. A servant's row that is not accepted stays in the table without the GERAR mark and the
 * writer skips it. An invalid establishment ends the run before the file is written. Field names
 * share one numbering for the whole process, so a row can keep its values in an array.
 */
#include "files/statutory/rais.h"

#include "common/checkdigits.h"
#include "common/cp1252.h"
#include "common/messages.h"
#include "common/torvantxt.h"
#include "data/tablenames.h"
#include "files/bank/arquivo_banco.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/layout.h"
#include "files/statutory/responsavel_arquivos.h"
#include "files/selecao_colunas.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace krd::files::statutory {

namespace {

// Length given to the writer for every line. Record 2 is the one that fills it: its last field
// starts at 417 and takes 12 characters, ending at 428. A change of layout has to keep that sum.
const int kTamanho = 428;

// Month suffixes by index, 0 for January. GerarTabelasRAIS joins them to REMUN to name the field
// in the error of an amount that does not fit.
const char *const kMesesCampo[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                   "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Row field names of the monthly pay, in calendar order. The same index selects the month in
// DadosRAIS::meses, so the order may not change. The list is also walked at the end of a row to
// see whether any month has pay.
const char *const kRemun[] = {"REMUNJAN", "REMUNFEV", "REMUNMAR", "REMUNABR", "REMUNMAI", "REMUNJUN",
                              "REMUNJUL", "REMUNAGO", "REMUNSET", "REMUNOUT", "REMUNNOV", "REMUNDEZ"};
// Row field names of the monthly overtime hours, parallel to kRemun. They are filled in the row,
// but kRegistro2 has no entry for them.
const char *const kHextra[] = {"HEXTRAJAN", "HEXTRAFEV", "HEXTRAMAR", "HEXTRAABR", "HEXTRAMAI", "HEXTRAJUN",
                               "HEXTRAJUL", "HEXTRAAGO", "HEXTRASET", "HEXTRAOUT", "HEXTRANOV", "HEXTRADEZ"};

// Each entry gives the field name, the first position counted from 1, the width, the kind and, for
// Fixo, the constant text. CNPJ at 7 with width 14 covers 7 to 20, so the next entry starts at 21.
// Constants have no name because nobody sets them. The Numero entries are set from integers and
// the Texto entries from strings in GravarArquivoRAIS.
const Layout kRegistro0 = {
    {"SEQUENCIA", 1, 6, Numero},
    {"CNPJ", 7, 14, Texto},
    {nullptr, 21, 2, Fixo, "00"},
    {nullptr, 23, 1, Fixo, "0"},
    {"CNPJ_RESPONSAVEL", 25, 14, Numero},
    {nullptr, 39, 1, Fixo, "1"},
    {"RAZAO_SOCIAL", 40, 40, Texto},
    {"LOGRADOURO", 80, 40, Texto},
    {"NUMERO", 120, 6, Numero},
    {"COMPLEMENTO", 126, 21, Texto},
    {"BAIRRO", 147, 19, Texto},
    {"CEP", 166, 8, Numero},
    {"MUNICIPIO", 174, 7, Numero},
    {"NOME_MUNICIPIO", 181, 30, Texto},
    {"UF", 211, 2, Texto},
    {"DDD", 213, 2, Numero},
    {"FONE", 215, 8, Numero},
    {nullptr, 224, 8, Fixo, "00000000"},
    {"DATA", 232, 8, Texto},
    {"EMAIL", 240, 45, Texto},
    {"CONTATO", 285, 52, Texto},
    {nullptr, 337, 3, Fixo, "G12"},
    {nullptr, 357, 4, Fixo, "0428"},
    {nullptr, 361, 11, Fixo, "00000000000"},
    {nullptr, 372, 12, Fixo, "000000000000"},
    {nullptr, 384, 8, Fixo, "00000000"},
};

// The Texto names here are those of the establishment row, which lets the writer copy most of them
// in one loop. CEP, CODMUNI and the telephone are text here, unlike in record 0, because they go
// out as the row holds them.
const Layout kRegistro1 = {
    {"SEQUENCIA", 1, 6, Numero},
    {"CNPJ", 7, 14, Texto},
    {nullptr, 21, 2, Fixo, "00"},
    {nullptr, 23, 1, Fixo, "1"},
    {"RSOCIAL", 24, 52, Texto},
    {"ENDERECO", 76, 40, Texto},
    {"NUMERO", 116, 6, Texto},
    {"COMPLEM", 122, 21, Texto},
    {"BAIRRO", 143, 19, Texto},
    {"CEP", 162, 8, Texto},
    {"CODMUNI", 170, 7, Texto},
    {"NOMEMUNI", 177, 30, Texto},
    {"SIGLAUF", 207, 2, Texto},
    {"FONEDDD", 209, 2, Texto},
    {"FONENUM", 211, 8, Texto},
    {nullptr, 219, 1, Fixo, "1"},
    {nullptr, 220, 1, Fixo, "0"},
    {nullptr, 221, 2, Fixo, "00"},
    {nullptr, 223, 12, Fixo, "000000000000"},
    {"ANO", 235, 4, Texto},
    {nullptr, 240, 8, Fixo, "00000000"},
};

// Nine digits and three blanks.
Layout registro2()
{
    // Every Texto name below is looked up in the servant's row by the writer, so a name added here
    // needs a value under the same spelling in GerarTabelasRAIS. SEQUENCIA is Numero because the
    // writer numbers the lines itself.
    Layout l = {
        {"SEQUENCIA", 1, 6, Numero},
        {"CNPJ", 7, 14, Texto},
        {"PREFESTAB", 21, 2, Texto},
        {"TPREG", 23, 1, Texto},
        {"PISPASEP", 24, 11, Texto},
        {"NOMEEMP", 35, 52, Texto},
        {"DTNASC", 87, 8, Texto},
        {"CPF", 95, 11, Texto},
        {"CTPSNUM", 107, 8, Texto},
        {"CTPSSERIE", 115, 5, Texto},
        {"DTADMISSAO", 120, 8, Texto},
        {"TPADMISSAO", 128, 1, Texto},
        {"SALCONT", 129, 9, Texto},
        {nullptr, 141, 1, Fixo, "1"},
        {"HORTRAB", 142, 2, Texto},
        {"VINCULO", 144, 2, Texto},
        {"CODDESLIGA", 146, 2, Texto},
        {"DTDESLIGA", 148, 4, Texto},
    };
    static const char *const remun[] = {"REMUNJAN", "REMUNFEV", "REMUNMAR", "REMUNABR", "REMUNMAI", "REMUNJUN",
                                        "REMUNJUL", "REMUNAGO", "REMUNSET", "REMUNOUT", "REMUNNOV", "REMUNDEZ"};
    // Twelve positions per month: January takes 152 to 160, February starts at 164 and December
    // takes 284 to 292, which leaves three positions before REMUNADI13 at 296.
    for (int m = 0; m < 12; ++m)
        l.push_back({remun[m], 152 + 12 * m, 9, Texto});
    const Layout resto = {
        {"REMUNADI13", 296, 9, Texto},
        {"MESPGADI13", 308, 2, Texto},
        {"REMUNFIN13", 310, 9, Texto},
        {"MESPGFIN13", 322, 2, Texto},
        {"AVISOPREV", 324, 9, Texto},
        {"INDDEFICIE", 336, 1, Texto},
        {"TPDEFICIE", 337, 1, Texto},
        {nullptr, 338, 33, Fixo, "000000000000000000000000000000000"},
        {"VALFERINDE", 371, 8, Texto},
        {"VALBANHORA", 379, 8, Texto},
        {nullptr, 387, 2, Fixo, "00"},
        {"VALDISSID", 389, 8, Texto},
        {nullptr, 397, 2, Fixo, "00"},
        {"VALGRAT", 399, 8, Texto},
        {nullptr, 407, 2, Fixo, "00"},
        {"VALMULTARE", 409, 8, Texto},
        {"INFOEMPRES", 417, 12, Texto},
    };
    l.insert(l.end(), resto.begin(), resto.end());
    return l;
}
const Layout kRegistro2 = registro2();

// The closing record. QUANTIDADE receives the number of type 2 lines really written, not the
// number of rows in the table.
const Layout kRegistro9 = {
    {"SEQUENCIA", 1, 6, Numero},
    {"CNPJ", 7, 14, Texto},
    {nullptr, 21, 2, Fixo, "00"},
    {nullptr, 23, 1, Fixo, "9"},
    {nullptr, 24, 6, Fixo, "000001"},
    {"QUANTIDADE", 30, 6, Numero},
};

// Accepts only the ASCII digits 0 to 9; QChar::isDigit would also take digits of other scripts,
// which the file cannot carry. An empty text is not a number here, so callers that allow blanks
// must test for them first.
bool soDigitos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// A text of n zeros. Widths 0 to 14 come from a table built once, and 14, the length of a CNPJ, is
// the widest this code asks for. Copies share the string's data, so filling dozens of fields per
// servant allocates little. Other widths are built on the spot.
QString zeros(int n)
{
    // The widths a row takes, made once and shared.
    static const std::array<QString, 15> feitos = [] {
        std::array<QString, 15> z;
        for (int i = 0; i < 15; ++i)
            z[size_t(i)] = QString(i, u'0');
        return z;
    }();
    return n >= 0 && n < 15 ? feitos[size_t(n)] : QString(n, u'0');
}

// Pads with zeros on the left but does not cut: 7 in width 3 gives "007", while 1234 in width 3
// gives "1234". A caller whose value may be too wide has to check it first, as centavos does, or
// trim the result.
QString digitos(qint64 v, int largura)
{
    return QStringLiteral("%1").arg(v, largura, 10, QLatin1Char('0'));
}

QString doisDigitos(int n)
{
    return digitos(n, 2);
}

// The work rows' fixed values.
void fixos(LinhaRAIS &l, std::initializer_list<std::pair<const char *, QString>> valores)
{
    for (const auto &[campo, valor] : valores)
        l.insert(campo, valor);
}

// The report's writer with the run's counts of errors of the current record.
class Relatorio {
public:
    explicit Relatorio(ArquivoCriticas &log) : m_critica(log, true, true, {77, 77, false, false}) {}

    Critica &critica() { return m_critica; }
    // Level 1 is what this code uses for the errors of a record. The notice about a moved
    // admission date goes to GravarCritica directly with level 2.
    void erro(const QString &texto) { m_critica.GravarCritica(1, texto); }

private:
    Critica m_critica;
};

// "× 100 as `largura` digits": cents rounded half away from zero; a negative amount or one wider than the
// field is an error of the record and the field is zeros.
QString centavos(double valor, int largura, const QString &campo, Relatorio &r)
{
    // The limit is ten to the power of the width, so nine digits hold up to 9999999.99. An amount
    // of 1234.56 becomes 123456 cents and then "000123456".
    const qint64 c = bank::centavos(valor);
    if (c < 0 || c >= qint64(std::pow(10.0, largura))) {
        r.erro(QStringLiteral("VALOR QUE O CAMPO %1 NÃO COMPORTA. = %2").arg(campo, bank::totalEmReais(c)));
        // Zeros keep the field at its full width, so the row can still be completed and its
        // remaining errors reported in the same run.
        return zeros(largura);
    }
    return digitos(c, largura);
}

} // namespace

namespace {
// How many names are numbered: a row's list takes them all at once.
std::atomic<int> g_campos{0};
} // namespace

// Gives a field name its place in the rows' arrays. Numbers are dense, start at 0 and are not
// given back, so a number held by a row or a cache stays valid for the life of the process. With
// `acrescenta` false an unknown name gives -1 and the numbering does not grow, so a mere look-up
// leaves no trace.
int LinhaRAIS::numero(const QString &campo, bool acrescenta)
{
    static std::mutex m;
    static QHash<QString, int> numeros;
    // Covers both the search and the insertion: two threads meeting a new name together must
    // receive the same number. The result is copied out while the lock is held.
    std::lock_guard g(m);
    auto it = numeros.constFind(campo);
    if (it != numeros.cend())
        return *it;
    if (!acrescenta)
        return -1;
    const int n = int(numeros.size());
    numeros.insert(campo, n);
    // Published for define, which reads the count without taking the mutex; that is why it is
    // atomic.
    g_campos.store(n + 1);
    return n;
}

// The key is the pointer, not the text, so it must point to a string that lives as long as the
// program. A reused buffer would return the number of the name it held before. Equal literals at
// different addresses are harmless: each goes once through the look-up by name and gets the same
// number. The cache belongs to the thread, so it needs no lock.
int LinhaRAIS::numero(const char *campo)
{
    // The literals of this file by their address: one look-up by name for each.
    thread_local QHash<const char *, int> porEndereco;
    auto it = porEndereco.constFind(campo);
    if (it != porEndereco.cend())
        return *it;
    const int n = numero(QString::fromLatin1(campo), true);
    porEndereco.insert(campo, n);
    return n;
}

// Sets a field by its number, which must be one given by numero: -1 is not a valid argument here.
// Setting the same field again replaces its value, which GerarTabelasRAIS relies on when it first
// fills defaults and later the real amounts.
void LinhaRAIS::define(int campo, const QString &valor)
{
    if (campo >= m_valores.size()) {
        // Grows straight to the count of all names known, so a row is normally resized once. With
        // 90 names known, setting field 3 first makes 90 places. The campo + 1 side guarantees a
        // place for this field whatever the count says.
        const int n = std::max(campo + 1, g_campos.load());
        m_valores.resize(n);
        m_definido.resize(size_t(n), false);
    }
    m_valores[campo] = valor;
    // The flag tells a field set to an empty text from one that was not set, and keeps m_definidos
    // a count of distinct fields: a second value for the same field does not add to it.
    if (!m_definido[size_t(campo)]) {
        m_definido[size_t(campo)] = true;
        ++m_definidos;
    }
}

// Empties this row only. The numbering of the names is shared with the other rows and stays as it
// is.
void LinhaRAIS::clear()
{
    m_valores.clear();
    m_definido.clear();
    m_definidos = 0;
}

QString VinculoRAIS(const PrintSettings &config, const QString &vinculo)
{
    // A blank code must leave here. Every string contains the empty one, so it would otherwise
    // match the first list and be declared as "10".
    const QString v = vinculo.trimmed();
    if (v.isEmpty())
        return QStringLiteral("00");
    // The order decides when a code is found in more than one list: the first match wins, so "10"
    // goes before "30". A code found in none gives "00", which GerarTabelasRAIS reports as an
    // error of the servant.
    const std::pair<const QString *, const char *> listas[] = {
        {&config.Ed_CeletistaRAIS, "10"},    {&config.Ed_EfetivoPREVRAIS, "30"}, {&config.Ed_EfetivoINSSRAIS, "31"},
        {&config.Ed_ComissionadoRAIS, "35"}, {&config.Ed_ContratadoRAIS, "97"},
    };
    for (const auto &[lista, codigo] : listas)
        if (lista->contains(v))
            return QLatin1String(codigo);
    return QStringLiteral("00");
}

// Turns the hours registered for a servant into weekly hours, choosing the unit by the size of the
// number. Nothing is returned for a text that is not a number, and the caller then writes the
// error with the original text.
std::optional<QString> horasSemanaisRAIS(const QString &hortrab)
{
    const QString t = hortrab.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return QStringLiteral("40");
    if (!soDigitos(t))
        return std::nullopt;
    // A text such as "00" passes the test for "0" above and gives 0 here, so the result is "0".
    // GerarTabelasRAIS refuses that value.
    const int h = t.toInt();
    // Below 10 the number is taken as hours per day over five days: 8 gives 40 and 6 gives 30.
    if (h < 10)
        return QString::number(h * 5);
    // From 10 to 44 the number already counts as weekly and is kept, so 30 stays 30.
    if (h <= 44)
        return QString::number(h);
    // Monthly hours: the quotient as a text, of which the file takes two characters.
    return QString::number(h / 4.0).left(2);
}

// Refuses page options that would spoil the file, before any table is read. Each refusal is thrown
// at the first problem found, with the text the operator sees.
void confereOpcoesRAIS(const selection::OpcoesRAIS &o)
{
    if (NumeroDoMes(o.ComboBox_MesBaseRAIS.left(3)) == 0)
        throw Recusa(QStringLiteral("Escolha o mês da data-base da RAIS."));
    // The union's CNPJ is optional, and without it no union contribution is declared. When given
    // it must be exactly 14 digits with no punctuation; its check digits are not tested here.
    const QString sindicato = o.MaskEdit_CNPJGerarRais.trimmed();
    if (!sindicato.isEmpty() && (!soDigitos(sindicato) || sindicato.size() != 14))
        throw Recusa(QStringLiteral("O CNPJ do sindicato deve ter 14 dígitos: \"%1\".").arg(sindicato));
    const selection::ResponsavelArquivos &r = o.responsavel;
    // Each maximum is the width of the field in kRegistro0. The writer converts these texts to
    // integers, and a text with punctuation would convert to 0 and go out as zeros without notice,
    // so it is refused here. Blank values pass this loop. The entries hold references to the
    // strings of `o`, which outlives them.
    const struct {
        const QString &valor;
        int maximo;
        const char *nome;
    } numeros[] = {
        {r.cnpj, 14, "O CNPJ do responsável"},   {r.numero, 6, "O número do endereço do responsável"},
        {r.cep, 8, "O CEP do responsável"},      {r.codigoMunicipio, 7, "O código do município do responsável"},
        {r.ddd, 2, "O DDD do responsável"},      {r.fone, 8, "O telefone do responsável"},
    };
    for (const auto &n : numeros) {
        const QString t = n.valor.trimmed();
        if (!t.isEmpty() && (!soDigitos(t) || t.size() > n.maximo))
            throw Recusa(QStringLiteral("%1 deve ter somente dígitos, no máximo %2: \"%3\".")
                             .arg(QString::fromUtf8(n.nome))
                             .arg(n.maximo)
                             .arg(t));
    }
    confereResponsavel(r, QStringLiteral("RAIS"));
}

// Tries the counters 01 to 98 and takes the first name not in use, so earlier logs are kept. When
// all are taken the answer is "99" without a test, so that name may belong to an existing log.
// `pasta` is joined as it stands and must end with its separator.
QString nomeCriticaRAIS(const QString &pasta, const QString &ano, const QString &mes)
{
    for (int n = 1; n <= 98; ++n) {
        const QString nome = pasta + ano + mes + doisDigitos(n) + QStringLiteral(".RAI");
        if (!QFileInfo::exists(nome))
            return nome;
    }
    return pasta + ano + mes + QStringLiteral("99.RAI");
}

// Fills the establishment row and one row per servant, checking each as it goes. Problems go to
// the log and do not throw, so one run lists the errors of every servant. The caller must look at
// estabelecimentoValido before using the rows, and the log must already be open.
TabelasRAIS GerarTabelasRAIS(const Context &c, const DadosRAIS &d, const QString &titulo, ArquivoCriticas &log)
{
    const selection::OpcoesRAIS &o = c.selection.rais;
    TabelasRAIS t;
    Relatorio rel(log);
    Critica &k = rel.critica();
    k.abreBloco(u'=', 86, {{QStringLiteral("RELATÓRIO DE CRÍTICAS DA RAIS"), 86}, {titulo, 78}}, 86);
    for (const QString &r : d.repetidas)
        k.linha(QStringLiteral("MATRÍCULA REPETIDA (VALE A PRIMEIRA LINHA): ") + r);

    // The establishment.
    const EntidadeRAIS &e = d.entidade;
    LinhaRAIS &t1 = t.tipo1;
    const QString fone = e.FONE.trimmed();
    // The address column holds the street in its first 35 characters and the number in the next 5.
    // The added "0" brings the number to the six characters of the field: "00120" becomes
    // "000120".
    fixos(t1, {{"SEQREG", QStringLiteral("2")},
               {"CNPJ", e.CGC.trimmed()},
               {"PREFESTAB", QStringLiteral("00")},
               {"TPREG", QStringLiteral("1")},
               {"RSOCIAL", e.DESCRICAO.trimmed()},
               {"ENDERECO", e.ENDERECO.left(35).trimmed()},
               {"NUMERO", u'0' + e.ENDERECO.mid(35, 5)},
               {"COMPLEM", QString()},
               {"BAIRRO", e.BAIRRO.trimmed()},
               {"CEP", e.CEP.trimmed()},
               {"NOMEMUNI", e.CIDADE.trimmed()},
               {"SIGLAUF", e.UF.trimmed()},
               {"CODMUNI", e.CODIBGE.trimmed()},
               {"FONEDDD", fone.left(2)},
               {"FONENUM", fone.mid(2, 8)},
               {"EMAIL", QString()},
               {"ATIVECON", e.CNAE.trimmed()},
               {"NATJURID", e.NATJUR.trimmed()},
               {"NUMPROP", QStringLiteral("00")},
               {"DATABASE", MesNumero(o.ComboBox_MesBaseRAIS.left(3))},
               {"TPINSC", QStringLiteral("1")},
               {"TPRAIS", QStringLiteral("0")},
               {"ZEROS", QStringLiteral("00")},
               {"MATCEI", zeros(12)},
               {"ANOFIXO", QStringLiteral("2007")},
               {"PORTEMP", QStringLiteral("3")},
               {"INDOPTSIMP", QStringLiteral("2")},
               {"INDPAT", QStringLiteral("2")},
               {"INDPAT5", zeros(6)},
               {"INDPAT6", zeros(6)},
               {"INDENCATIV", QStringLiteral("2")},
               {"DATAECATIV", zeros(8)},
               {"ESTATVBASE", QStringLiteral("1")},
               {"INDCENTRAL", QStringLiteral("2")},
               {"INDEMPFSIN", QStringLiteral("2")},
               {"CNPJESTCEN", QString()},
               {"ESPACOS", QString()},
               {"INFEXCEMP", QString()}});
    // A number made only of zeros means the address has none, so the complement, left empty above,
    // says S/N.
    if (t1.value(QStringLiteral("NUMERO")) == QLatin1String("000000"))
        t1.insert(QStringLiteral("COMPLEM"), QStringLiteral("S/N"));
    for (const char *p : {"PERCSVPROP", "PERCADMCOZ", "PERCREFCON", "PERCREFTRA", "PERCCESALI", "PERCALCONV"})
        t1.insert(p, zeros(3));
    for (const char *p : {"CNPJATVSIN", "CNPJATVBEN", "CNPJATVBE2", "CNPJATVBE3"})
        t1.insert(p, zeros(14));
    for (const char *p : {"VLCONTASSR", "VLCONTSINR", "VLCONTSIN2", "VLCONTSIN3"})
        t1.insert(p, zeros(8));

    k.abreRegistro(QStringLiteral("INFORMAÇÕES DO REGISTO TIPO 1"));
    // These helpers read the row and not the entity, so the checks see the values as they will be
    // written. A blank fails numerico too, because soDigitos refuses an empty text; one message
    // therefore covers both a missing and a malformed code.
    auto vazio = [&](const char *campo) { return t1.value(campo).trimmed().isEmpty(); };
    auto numerico = [&](const char *campo) { return soDigitos(t1.value(campo).trimmed()); };
    // The ministry checks the CNPJ's digits: a wrong one is no CNPJ.
    if (!ProblemaCNPJ(e.CGC).isEmpty())
        rel.erro(QStringLiteral("CNPJ INVÁLIDO."));
    if (vazio("RSOCIAL"))
        rel.erro(QStringLiteral("RAZÃO SOCIAL NÃO INFORMADA."));
    if (vazio("ENDERECO"))
        rel.erro(QStringLiteral("ENDEREÇO INVÁLIDO."));
    if (vazio("BAIRRO"))
        rel.erro(QStringLiteral("BAIRRO INVÁLIDO."));
    if (!numerico("CEP"))
        rel.erro(QStringLiteral("CEP INVÁLIDO."));
    if (!numerico("CODMUNI"))
        rel.erro(QStringLiteral("CÓDIGO DO MUNICÍPIO INVÁLIDO."));
    if (vazio("NOMEMUNI"))
        rel.erro(QStringLiteral("NOME DO MUNICÍPIO INVÁLIDO."));
    if (vazio("SIGLAUF"))
        rel.erro(QStringLiteral("SIGLA DA UF MUNICÍPIO INVÁLIDA."));
    // The first two characters of the telephone were taken as the area code, so at least eight
    // must follow. A number of eight digits stored without its area code leaves six and is
    // refused.
    if (vazio("FONENUM") || t1.value(QStringLiteral("FONENUM")).size() < 8)
        rel.erro(QStringLiteral("TELEFONE INVÁLID0."));
    // The activity, the legal nature and the base month have no field in kRegistro1, yet an error
    // in any of them stops the run as the others do.
    if (!numerico("ATIVECON"))
        rel.erro(QStringLiteral("CÓDIGO DA ATIVIDADE ECONÔMICA (CNAE 2.0) INVÁLIDO."));
    if (!numerico("NATJURID"))
        rel.erro(QStringLiteral("CÓDIGO DA NATUREZA JURÍDICA INVÁLIDO."));
    if (!numerico("DATABASE"))
        rel.erro(QStringLiteral("DATA BASE INVÁLIDA."));
    // Without a valid establishment no servant is looked at. The block is still closed so that the
    // log ends properly, and the row is emptied so that nothing half checked reaches the writer.
    // GerarRAIS turns this return into a refusal.
    if (!k.registroValido()) {
        k.fechaBloco();
        t.tipo1.clear();
        return t;
    }
    t.estabelecimentoValido = true;

    // The servants.
    c.progress(QString(), 0, int(d.servidores.size()));
    // The work rows are numbered from 3, after the header and the establishment, which is row 2.
    // Refused servants use up a number as well, which is why GravarArquivoRAIS counts its own
    // lines again.
    int passo = 0, seq = 3;
    QSet<std::pair<QString, QString>> declarados; // CPF and admission of every line so far
    for (const ServidorRAIS &s : d.servidores) {
        const QString matricula = s.MATRICULA.trimmed();
        c.progress(matricula + QStringLiteral(" - ") + s.NOME.trimmed(), 5, ++passo);
        // Such a servant is passed over before his record is opened and before `seq` moves: he
        // gets no line in the log, no row and no number.
        if (s.OBS.contains(QLatin1String("N/R")))
            continue;
        LinhaRAIS l;
        k.abreRegistro(matricula + QStringLiteral(" - ") + s.NOME.trimmed());

        // Admission: one day later when an earlier row has the same CPF and admission (servants without a
        // CPF are not one person).
        QString admissao = s.DTADMISSAO.isValid() ? s.DTADMISSAO.toString(QStringLiteral("ddMMyyyy")) : QString();
        const QString cpf = s.CPF.trimmed();
        // With two rows of the same CPF admitted on 01/02/2010, the second is declared as
        // 02/02/2010. An empty admission or CPF is left out of the comparison, since blanks would
        // make unrelated servants look equal.
        if (!admissao.isEmpty() && !cpf.isEmpty() && declarados.contains({cpf, admissao})) {
            admissao = s.DTADMISSAO.addDays(1).toString(QStringLiteral("ddMMyyyy"));
            k.GravarCritica(2, QStringLiteral("DATA DE ADMISSÃO DECLARADA UM DIA DEPOIS (%1): OUTRO VÍNCULO "
                                              "COM O MESMO CPF E A MESMA ADMISSÃO.")
                                   .arg(s.DTADMISSAO.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))));
        }

        // Work card: number "0" + characters 1-7, series "0" + 8-11.
        QString ctpsNum = zeros(8), ctpsSerie = zeros(5);
        // More than ten characters guarantees that both parts are complete. "12345670012" gives
        // the number "01234567" and the series "00012". If either part is zero or has a character
        // that is not a digit, both stay zeros, and that matters below only when the servant has
        // no CPF.
        if (s.CARTPROF.size() > 10) {
            const QString n = u'0' + s.CARTPROF.mid(0, 7), sr = u'0' + s.CARTPROF.mid(7, 4);
            const qint64 vn = soDigitos(n) ? n.toLongLong() : 0, vs = soDigitos(sr) ? sr.toLongLong() : 0;
            if (vn != 0 && vs != 0) {
                ctpsNum = digitos(vn, 8);
                ctpsSerie = digitos(vs, 5);
            }
        }

        // Kept as an optional until the checks, where a text that was not a number is told from a
        // valid result. The row itself holds an empty text in that case.
        const std::optional<QString> horas = horasSemanaisRAIS(s.HORTRAB);

        // Termination.
        QString codDesliga = QStringLiteral("00"), dtDesliga = QStringLiteral("0000");
        bool semRescisao = false; // a leaver whose termination row is missing: no code nor date to declare
        // Either note marks a leaver. The code and date are emptied first, so a leaver without a
        // termination row does not look like a servant still employed, which is what "00" and
        // "0000" declare; semRescisao turns that case into an error below.
        if (s.OBS.contains(QLatin1String("DEMISSAO")) || s.OBS_1.contains(QLatin1String("RESCISAO"))) {
            codDesliga.clear();
            dtDesliga.clear();
            const auto r = d.rescisoes.constFind(matricula);
            semRescisao = r == d.rescisoes.cend();
            if (!semRescisao) {
                codDesliga = r->CODAFAST.trimmed();
                // These two codes are declared without a day, as is a termination whose date is
                // not valid. Otherwise day and month go out, so 15 March gives "1503".
                const bool semData = codDesliga == QLatin1String("71") || codDesliga == QLatin1String("78");
                dtDesliga = semData || !r->DTAFAST.isValid() ? QStringLiteral("0000")
                                                             : r->DTAFAST.toString(QStringLiteral("ddMM"));
            }
        }

        // The amounts entered here as zeros, SALCONT, CNPJSIND and VALSIND, are defaults that the
        // months may replace further down. INFOEMPRES carries the registration number, followed by
        // "R" when the note says DEMISSAO, so a line can be traced to its servant.
        fixos(l, {{"SEQREG", QString::number(seq++)},
                  {"CNPJ", e.CGC.trimmed()},
                  {"PREFESTAB", QStringLiteral("00")},
                  {"TPREG", QStringLiteral("2")},
                  {"PISPASEP", DigitosIdentificador(s.PISPASEP)},
                  {"NOMEEMP", s.NOME.trimmed()},
                  {"CPF", cpf},
                  {"SEXO", s.SEXO.trimmed()},
                  {"DTNASC", s.DTNASC.isValid() ? s.DTNASC.toString(QStringLiteral("ddMMyyyy")) : QString()},
                  {"NACIONAL", QStringLiteral("10")},
                  {"ANOCHEG", QStringLiteral("0000")},
                  {"GRAUINST", u'0' + s.GRINSTR.trimmed()},
                  {"CTPSNUM", ctpsNum},
                  {"CTPSSERIE", ctpsSerie},
                  {"DTADMISSAO", admissao},
                  {"TPADMISSAO", QStringLiteral("2")},
                  {"TPSALCONT", QStringLiteral("1")},
                  {"SALCONT", zeros(9)},
                  {"HORTRAB", horas.value_or(QString())},
                  {"CBO", s.LOOKCBO.trimmed()},
                  {"VINCULO", VinculoRAIS(c.config, s.SISTEMA)},
                  {"CODDESLIGA", codDesliga},
                  {"DTDESLIGA", dtDesliga},
                  {"INDDEFICIE", QStringLiteral("2")},
                  {"TPDEFICIE", QStringLiteral("0")},
                  {"INDALVARA", QStringLiteral("2")},
                  {"AVISOPREV", zeros(9)},
                  {"QTDDIAFAST", zeros(3)},
                  {"CNPJSIND", zeros(14)},
                  {"VALSIND", zeros(8)},
                  {"MUNICIPIO", e.CODIBGE.trimmed()},
                  {"INFOEMPRES", matricula + (s.OBS.contains(QLatin1String("DEMISSAO")) ? QStringLiteral("R")
                                                                                         : QString())}});
        // Every remaining field of the row gets zeros of its own width, so none is left empty when
        // a servant has nothing to declare in it.
        for (const char *p : {"MOTAFAST1", "MOTAFAST2", "MOTAFAST3", "QTDCOMPHOR", "QTDCOMPDIS", "QTDCOMPGRA"})
            l.insert(p, zeros(2));
        for (const char *p : {"DTINAFAST1", "DTFIAFAST1", "DTINAFAST2", "DTFIAFAST2", "DTINAFAST3", "DTFIAFAST3",
                              "VALFERINDE", "VALBANHORA", "VALDISSID", "VALGRAT", "VALMULTARE", "VALASSOC1",
                              "VALASSOC2", "VALASSIST", "VALCONFED"})
            l.insert(p, zeros(8));
        for (const char *p : {"CNPJASSOC1", "CNPJASSOC2", "CNPJASSIST", "CNPJCONFED"})
            l.insert(p, zeros(14));

        // The twelve months.
        const QString sindicato = o.MaskEdit_CNPJGerarRais.trimmed();
        // A month with no table, or a table with no row of this servant, keeps the zeros set at
        // the top of the loop. `f` points into `d`, which does not change here.
        for (int m = 0; m < 12; ++m) {
            const QString mes = QLatin1String(kMesesCampo[m]);
            QString remun = zeros(9), hextra = zeros(3);
            const MesRAIS *f = nullptr;
            if (d.meses[size_t(m)]) {
                const auto it = d.meses[size_t(m)]->constFind(matricula);
                if (it != d.meses[size_t(m)]->cend())
                    f = &*it;
            }
            if (f) {
                // Each month with a salary replaces the one before, so the row ends with the
                // latest: 1000.00 in January and 1200.00 in December declare "000120000".
                if (f->SALARIO > 0)
                    l.insert("SALCONT", centavos(f->SALARIO, 9, QStringLiteral("SALCONT"), rel));
                remun = centavos(f->REMUNTOT, 9, QStringLiteral("REMUN") + mes, rel);
                double h = 0;
                // The hours are stored as thousandths, so 0.040 means 40. Values outside the range
                // are ignored. With 0.040 in one column and 0.012 in the other the sum is 52 and
                // the field "052".
                for (double x : {f->NUMEXTRAS, f->NUMEXTRA1})
                    if (x > 0 && x < 0.999)
                        h += x * 1000;
                hextra = digitos(std::llround(h), 3).right(3);
                // The contribution needs both the union's CNPJ from the page and an amount in the
                // month. As with the salary, the last month that has one is the value that stays.
                if (!sindicato.isEmpty() && f->ValCs > 0) {
                    l.insert("CNPJSIND", sindicato);
                    l.insert("VALSIND", centavos(f->ValCs, 8, QStringLiteral("VALSIND"), rel));
                }
            }
            l.insert(kRemun[m], remun);
            l.insert(kHextra[m], hextra);
        }

        // The 13th salary.
        QString adi = zeros(9), mesAdi = zeros(2), fin = zeros(9), mesFin = zeros(2);
        const auto dec = d.decimo.constFind(matricula);
        // Each instalment needs a payment month and an amount above zero; otherwise its amount and
        // month stay zeros together. A servant without a 13th-salary row declares neither.
        if (dec != d.decimo.cend()) {
            if (dec->FGTS13A > 0 && dec->ADIANTA13 > 0) {
                adi = centavos(dec->ADIANTA13, 9, QStringLiteral("REMUNADI13"), rel);
                mesAdi = doisDigitos(int(dec->FGTS13A));
            }
            if (dec->FGTS13B > 0 && dec->LIQUIDO13 > 0) {
                // The final instalment is the full 13th less the advance: 3000.00 less 1400.00
                // gives "000160000". LIQUIDO13 only decides whether there is one. An advance above
                // the full amount gives a negative value, which centavos reports as an error of
                // the servant.
                fin = centavos(dec->SALARIO13 - dec->ADIANTA13, 9, QStringLiteral("REMUNFIN13"), rel);
                mesFin = doisDigitos(int(dec->FGTS13B));
            }
        }
        fixos(l, {{"REMUNADI13", adi}, {"MESPGADI13", mesAdi}, {"REMUNFIN13", fin}, {"MESPGFIN13", mesFin}});

        // Race/colour.
        static const QHash<QString, QString> kCores = {{QStringLiteral("1"), QStringLiteral("1")},
                                                       {QStringLiteral("2"), QStringLiteral("2")},
                                                       {QStringLiteral("3"), QStringLiteral("4")},
                                                       {QStringLiteral("4"), QStringLiteral("6")},
                                                       {QStringLiteral("5"), QStringLiteral("8")},
                                                       {QStringLiteral("6"), QStringLiteral("9")}};
        // A servant without a colour, or with a code not in the table, is declared as "8", the
        // same value as code 5.
        l.insert("COR", kCores.value(d.cores.value(matricula).trimmed(), QStringLiteral("8")));
        // Registered before the checks, so a servant refused below still counts as an earlier row
        // for those that follow.
        declarados.insert({l.value("CPF"), l.value("DTADMISSAO")});

        // The row's checks.
        auto v = [&](const char *campo) { return l.value(campo); };
        if (v("CNPJ").isEmpty())
            rel.erro(QStringLiteral("CNPJ INVÁLIDO."));
        // The ministry checks the PIS/PASEP's digit, as the SEFIP program does.
        if (v("PISPASEP") == QLatin1String("11111111111") || !ProblemaPIS(s.PISPASEP).isEmpty())
            rel.erro(QStringLiteral("PISPASEP INVÁLIDO. = ") + s.PISPASEP);
        if (semRescisao)
            rel.erro(QStringLiteral("NÃO LOCALIZADA NA TABELA DE DEMISSAO."));
        if (v("NOMEEMP").isEmpty())
            rel.erro(QStringLiteral("NOME INVÁLIDO."));
        // The file's code page: a character it lacks would not reach the ministry as typed.
        QString semRepresentacao;
        // Only the second result matters here: the characters of the name that the code page
        // cannot represent. The converted bytes are dropped, as the writer receives the original
        // text.
        toCp1252(v("NOMEEMP"), &semRepresentacao);
        if (!semRepresentacao.isEmpty())
            rel.erro(QStringLiteral("Caracteres sem representação no arquivo: %1").arg(semRepresentacao));
        if (v("VINCULO") == QLatin1String("00"))
            rel.erro(QStringLiteral("VINCULO NÃO INFORMADO NA CAIXA DE VINCULOS. = ") + s.SISTEMA);
        if (!soDigitos(v("GRAUINST")))
            rel.erro(QStringLiteral("GRAU DE INSTRUÇÃO INVÁLIDO. = ") + s.GRINSTR);
        // A servant without a usable CPF is accepted when his work card identifies him: number and
        // series must both be full-width digits and not all zeros. When either fails, the CPF is
        // reported along with it, since supplying the CPF would also settle the matter.
        if (cpf.isEmpty() || cpf.size() < 11 || cpf == QLatin1String("00000000000")) {
            auto invalido = [](const QString &x, int n) {
                return x.isEmpty() || x == zeros(n) || x.size() < n || !soDigitos(x);
            };
            if (invalido(v("CTPSNUM"), 8)) {
                rel.erro(QStringLiteral("CPF INVÁLIDO. = ") + s.CPF);
                rel.erro(QStringLiteral("CTPS INVÁLIDA. = ") + v("CTPSNUM"));
            }
            if (invalido(v("CTPSSERIE"), 5)) {
                rel.erro(QStringLiteral("CPF INVÁLIDO. = ") + s.CPF);
                rel.erro(QStringLiteral("SÉRIE CTPS INVÁLIDA. = ") + v("CTPSSERIE"));
            }
        } else if (!ProblemaCPF(cpf).isEmpty()) {
            // A CPF given is checked to its digits.
            rel.erro(QStringLiteral("CPF INVÁLIDO. = ") + s.CPF);
        }
        const QString nasc = v("DTNASC");
        if (nasc.isEmpty() || nasc == QLatin1String("30121899") || nasc.size() < 8 ||
            nasc == QLatin1String("00000000"))
            rel.erro(QStringLiteral("DATA DE NASCIMENTO INVÁLIDA."));
        // Covers two cases: a text that was not a number, reported with what was typed, and a
        // result of zero such as the one "00" gives.
        if (!horas || v("HORTRAB") == QLatin1String("0"))
            rel.erro(QStringLiteral("HORAS SEMANAIS INVÁLIDA.") + (horas ? QString() : QStringLiteral(" = ") + s.HORTRAB));
        if (!soDigitos(v("CBO")))
            rel.erro(QStringLiteral("CBO INVÁLIDO. = ") + v("CBO"));
        if (!soDigitos(v("COR")))
            rel.erro(QStringLiteral("RAÇA/COR INVÁLIDA."));
        if (v("SEXO") != QLatin1String("1") && v("SEXO") != QLatin1String("2"))
            rel.erro(QStringLiteral("SEXO INVÁLIDA. = ") + v("SEXO"));

        // Comparing texts is enough, because centavos writes a zero amount as the same nine zeros
        // used for a month without a row.
        bool semRemuneracao = true;
        for (const char *m : kRemun)
            if (l.value(m) != zeros(9))
                semRemuneracao = false;
        // The order matters: for a servant with no pay in the twelve months fechaRegistro is not
        // called, so he is left out without the line about incomplete data. For the others its
        // result decides. Only a row that passes both gets the GERAR mark, the one thing the
        // writer looks at, and is counted as recorded.
        if (!semRemuneracao &&
            k.fechaRegistro(QStringLiteral(">>>>>>>>>>>>>>>>>>>> FUNCIONÁRIO COM DADOS INCOMPLETOS."))) {
            l.insert("GERAR", QStringLiteral("S"));
            k.registroGravado();
        }
        // Moved, not copied: the row is complete.
        t.tipo2.append(std::move(l));
    }
    // This count feeds the closing message of GerarRAIS.
    t.RegistrosGravados = k.RegistrosGravados;
    k.fechaBloco();
    c.progress(QString(), 3, 0);
    return t;
}

// Writes the header, the establishment, the marked servants and the closing record, in that order.
// It checks nothing itself: the options must have passed confereOpcoesRAIS, and `t` must come from
// a run whose establishment was valid, since an emptied row would give a file without CNPJ.
void GravarArquivoRAIS(const Context &c, const TabelasRAIS &t, const QString &arquivo)
{
    const selection::ResponsavelArquivos &r = c.selection.rais.responsavel;
    const QString cnpj = t.tipo1.value(QStringLiteral("CNPJ"));
    // A blank or any text that is not a number gives 0. confereOpcoesRAIS has already refused
    // texts with other characters, so here 0 stands for a blank.
    auto numero = [](const QString &v) { return v.trimmed().toLongLong(); };
    TTorvanTXT txt;
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(kTamanho);
    // One counter runs through all the records. With three servants written, the header is 1, the
    // establishment 2, the servants 3 to 5 and the closing record 6, with QUANTIDADE 3.
    int seq = 0;
    Registro r0(kRegistro0, QStringLiteral("0"));
    r0.numero("SEQUENCIA", ++seq)
        .texto("CNPJ", cnpj)
        .numero("CNPJ_RESPONSAVEL", numero(r.cnpj))
        .texto("RAZAO_SOCIAL", r.razaoSocial.trimmed())
        .texto("LOGRADOURO", r.logradouro.trimmed())
        .numero("NUMERO", numero(r.numero))
        .texto("COMPLEMENTO", r.complemento.trimmed())
        .texto("BAIRRO", r.bairro.trimmed())
        .numero("CEP", numero(r.cep))
        .numero("MUNICIPIO", numero(r.codigoMunicipio))
        .texto("NOME_MUNICIPIO", r.municipio.trimmed())
        .texto("UF", r.uf.trimmed())
        .numero("DDD", numero(r.ddd))
        .numero("FONE", numero(r.fone))
        .texto("DATA", c.agora().date().toString(QStringLiteral("ddMMyyyy")))
        .texto("EMAIL", r.email.trimmed())
        .texto("CONTATO", r.nome.trimmed())
        .grava(txt);

    Registro r1(kRegistro1, QStringLiteral("1"));
    r1.numero("SEQUENCIA", ++seq).texto("ANO", c.year);
    // Source and target share the field name, so a field added to this list must exist in both
    // kRegistro1 and the establishment row.
    for (const char *campo : {"CNPJ", "RSOCIAL", "ENDERECO", "NUMERO", "COMPLEM", "BAIRRO", "CEP", "CODMUNI",
                              "NOMEMUNI", "SIGLAUF", "FONENUM"})
        r1.texto(campo, t.tipo1.value(campo));
    r1.texto("FONEDDD", t.tipo1.value(QStringLiteral("FONEDDD")).left(2));
    r1.grava(txt);

    int escritos = 0;
    Registro r2(kRegistro2, QStringLiteral("2"));
    for (const LinhaRAIS &l : t.tipo2) {
        if (l.value("GERAR") != QLatin1String("S"))
            continue;
        // The same record object serves every servant, so it is emptied first; otherwise a value
        // of the previous servant could remain in a field.
        r2.limpa();
        r2.numero("SEQUENCIA", ++seq);
        // Fields are set by their index in kRegistro2, the layout `r2` was built with, which
        // avoids a search by name for each one. The test for Texto skips the constants, whose name
        // is null and could not be looked up, and SEQUENCIA, which is already set.
        for (size_t i = 0; i < kRegistro2.size(); ++i)
            if (kRegistro2[i].tipo == Texto)
                r2.textoNaPosicao(i, l.value(kRegistro2[i].nome));
        r2.grava(txt);
        ++escritos;
    }

    Registro r9(kRegistro9, QStringLiteral("9"));
    r9.numero("SEQUENCIA", ++seq).texto("CNPJ", cnpj).numero("QUANTIDADE", escritos).grava(txt);
    txt.FecharArquivo();
}

// Gathers everything the run needs, so that GerarTabelasRAIS works without the database. Only an
// entity that is not registered stops the run; a table that does not exist leaves its part of the
// result empty.
DadosRAIS leDadosRAIS(const Context &c, const QList<ServidorRAIS> &servidores)
{
    DadosRAIS d;
    d.servidores = servidores;
    const QVariantMap entidade = {{QStringLiteral("CODIGO"), c.entityCode}};
    auto existe = [&](const QString &nome) { return kinds::existeArquivo(c.folder, nome); };
    {
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT CGC, DESCRICAO, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE FROM \"KRDD9903.DBF\" "
                           "Entidade WHERE Entidade.CODIGO = :CODIGO"),
            entidade);
        if (r.rows.isEmpty())
            throw Recusa(QStringLiteral("A entidade %1 não está no cadastro de entidades.").arg(c.entityCode));
        const QVariantList &l = r.rows.first();
        EntidadeRAIS &e = d.entidade;
        // Filled by position: the order here must be the order of the columns in the select above.
        QString *campos[] = {&e.CGC, &e.DESCRICAO, &e.ENDERECO, &e.BAIRRO, &e.CEP, &e.CIDADE, &e.UF, &e.FONE};
        for (int i = 0; i < 8; ++i)
            *campos[i] = l.value(i).toString();
    }
    // Optional table. Without it, or without a row of the entity, these three codes stay blank and
    // GerarTabelasRAIS reports them as errors of the establishment, so the cause is seen in the
    // log.
    if (existe(QStringLiteral("KRDW9903.DBF"))) {
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT CODIBGE, CNAE, NATJUR FROM \"KRDW9903.DBF\" Complemento "
                           "WHERE Complemento.CODIGO = :CODIGO"),
            entidade);
        if (!r.rows.isEmpty()) {
            d.entidade.CODIBGE = r.rows.first().value(0).toString();
            d.entidade.CNAE = r.rows.first().value(1).toString();
            d.entidade.NATJUR = r.rows.first().value(2).toString();
        }
    }
    // A lookup by registration number: the first row counts, a repeated one is told in the report.
    auto porMatricula = [&](const QString &tabela, const QString &colunas, auto &&guarda) {
        if (!existe(tabela))
            return;
        // MATRICULA is put first here, so the columns a caller asks for start at index 1 in its
        // callback.
        const sql::Result r = c.connection->select(QStringLiteral("SELECT MATRICULA, ") + colunas +
                                                   QStringLiteral(" FROM \"") + tabela + QStringLiteral("\" T"));
        QSet<QString> vistas;
        for (const QVariantList &l : r.rows) {
            const QString m = l.value(0).toString().trimmed();
            // Compared after trimming, so the same number with different padding counts as
            // repeated. The key passed on is the trimmed one, which is also how GerarTabelasRAIS
            // searches.
            if (vistas.contains(m)) {
                d.repetidas << tabela + QStringLiteral(": ") + m;
                continue;
            }
            vistas.insert(m);
            guarda(m, l);
        }
    };
    const QString mes = c.mes();
    porMatricula(AjustaNomeTabelas(QStringLiteral("KRDDXX28.DBF"), c.entityCode, mes),
                 QStringLiteral("CODAFAST, DTAFAST"), [&](const QString &m, const QVariantList &l) {
                     d.rescisoes.insert(m, {l.value(1).toString(), l.value(2).toDate()});
                 });
    porMatricula(NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt())),
                 QStringLiteral("FGTS13A, ADIANTA13, FGTS13B, LIQUIDO13, SALARIO13"),
                 [&](const QString &m, const QVariantList &l) {
                     // Values are assigned by position, so the order of the columns, the indexes
                     // and the members of the target must change together.
                     d.decimo.insert(m, {l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble(),
                                         l.value(4).toDouble(), l.value(5).toDouble()});
                 });
    porMatricula(QStringLiteral("KRDW9915.DBF"), QStringLiteral("RAISCOR"),
                 [&](const QString &m, const QVariantList &l) { d.cores.insert(m, l.value(1).toString()); });
    // A month counts only when both its personnel and its payroll tables exist; the first is
    // tested but not read. A month passed over stays unset and its pay goes out as zeros, so a run
    // in the middle of the year works.
    for (int m = 1; m <= 12; ++m) {
        const QString pessoal = AjustaNomeTabelas(QStringLiteral("KRDDXX01.MMM"), c.entityCode, NomeMes(m));
        const QString folha = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), c.entityCode, NomeMes(m));
        if (!existe(pessoal) || !existe(folha))
            continue;
        QHash<QString, MesRAIS> linhas;
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT MATRICULA, SALARIO, REMUNTOT, NUMEXTRAS, NUMEXTRA1, VALCS FROM \"") + folha +
            QStringLiteral("\" F"));
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(0).toString().trimmed();
            // The first row of a registration number counts here too, but a repeated one is not
            // added to `repetidas`, so the report does not mention it.
            if (!linhas.contains(mat))
                linhas.insert(mat, {l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble(),
                                    l.value(4).toDouble(), l.value(5).toDouble()});
        }
        d.meses[size_t(m - 1)] = linhas;
    }
    // Each servant's position CBO, from the run month's positions.
    const QString cargos = AjustaNomeTabelas(QStringLiteral("KRDDXX05.MMM"), c.entityCode, mes);
    if (existe(cargos)) {
        QHash<QString, QString> cbo;
        for (const QVariantList &l :
             c.connection->select(QStringLiteral("SELECT CODIGO, CBO FROM \"") + cargos + QStringLiteral("\" C")).rows)
            cbo.insert(l.value(0).toString().trimmed(), l.value(1).toString());
        // Fills only servants who came without a CBO, and GerarRAIS does not supply one. A
        // position that is not in the table leaves it empty, which becomes an error of the servant
        // in the log.
        for (ServidorRAIS &s : d.servidores)
            if (s.LOOKCBO.isEmpty())
                s.LOOKCBO = cbo.value(s.FUNCAO.trimmed());
    }
    return d;
}

// Runs the whole kind from the menu. The work happens inside executaGeracao, whose result says
// whether it was completed; the success message depends on it, while the log is offered in either
// case.
void GerarRAIS(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesRAIS &o = c.selection.rais;
    // Declared outside the lambda because the message and the log display after it need their
    // values, even when the run stops half way.
    QString caminhoLog, arquivo;
    TabelasRAIS t;
    const QString anoBase = QStringLiteral("RAIS Ano-Base ") + c.year;
    const bool feito = executaGeracao(c, [&] {
        // Comes first, so that wrong options are refused before the responsible party is passed on
        // and before a log is created.
        confereOpcoesRAIS(o);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoRAIS, o.EditRAIS);
        mantemResponsavel(o.responsavel);
        // Each column read through `col` below must be in this list.
        const kinds::LinhasSelecionadas sel = selecaoComColunas(
            rc, {QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("SISTEMA"), QStringLiteral("CPF"),
                 QStringLiteral("PISPASEP"), QStringLiteral("GRINSTR"), QStringLiteral("CARTPROF"),
                 QStringLiteral("HORTRAB"), QStringLiteral("SEXO"), QStringLiteral("OBS"), QStringLiteral("OBS_1"),
                 QStringLiteral("FUNCAO"), QStringLiteral("DTNASC"), QStringLiteral("DTADMISSAO")});
        // Each column found once, not by name per row.
        using Col = kinds::LinhasSelecionadas::Coluna;
        auto col = [&](const char *nome) { return sel.coluna(QLatin1String(nome)); };
        const Col matricula = col("MATRICULA"), nome = col("NOME"), sistema = col("SISTEMA"), cpf = col("CPF"),
                  pis = col("PISPASEP"), grinstr = col("GRINSTR"), cartprof = col("CARTPROF"),
                  hortrab = col("HORTRAB"), sexo = col("SEXO"), obs = col("OBS"), obs1 = col("OBS_1"),
                  funcao = col("FUNCAO"), nasc = col("DTNASC"), admissao = col("DTADMISSAO");
        QList<ServidorRAIS> servidores;
        servidores.reserve(sel.size());
        for (int i = 0; i < sel.size(); ++i) {
            ServidorRAIS s;
            s.MATRICULA = sel.texto(i, matricula);
            s.NOME = sel.texto(i, nome);
            s.SISTEMA = sel.texto(i, sistema);
            s.CPF = sel.texto(i, cpf);
            s.PISPASEP = sel.texto(i, pis);
            s.GRINSTR = sel.texto(i, grinstr);
            s.CARTPROF = sel.texto(i, cartprof);
            s.HORTRAB = sel.texto(i, hortrab);
            s.SEXO = sel.texto(i, sexo);
            s.OBS = sel.texto(i, obs);
            s.OBS_1 = sel.texto(i, obs1);
            s.FUNCAO = sel.texto(i, funcao);
            s.DTNASC = sel.valor(i, nasc).toDate();
            s.DTADMISSAO = sel.valor(i, admissao).toDate();
            servidores.append(std::move(s));
        }
        const DadosRAIS dados = leDadosRAIS(c, servidores);
        // The name is kept in the outer variable before the log is opened, so the log can be shown
        // even if a later step is refused.
        caminhoLog = nomeCriticaRAIS(c.folder, c.year, c.numeroMes());
        ArquivoCriticas log;
        log.abre(caminhoLog);
        t = GerarTabelasRAIS(c, dados, anoBase, log);
        // Closed before the result is tested: on a refusal the operator is shown this log, so it
        // must be complete by then.
        log.fecha();
        if (!t.estabelecimentoValido)
            throw Recusa(QStringLiteral("Erro na Geração da ") + anoBase + QStringLiteral("!!!"));
        GravarArquivoRAIS(c, t, arquivo);
    });
    if (feito)
        Mensagem(3, QStringLiteral("Geração da ") + anoBase + QStringLiteral(" concluída com ") +
                        quatroDigitos(t.RegistrosGravados) + QStringLiteral(" funcionário(s)") +
                        bank::ondeGravado(arquivo));
    // Also reached after a refusal, when the log is what explains it. An empty path means the run
    // stopped before a name was chosen.
    if (!caminhoLog.isEmpty() && QFileInfo::exists(caminhoLog) && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::statutory
