/*
 * Builds a working payroll installation with invented data under a root folder. Builder::run
 * checks the options, then build writes the installation-wide files and calls banco for each
 * entity. banco sets the current entity, folder, file naming and dice that the later steps read,
 * and creates the empty tables before a step opens them. registry fills the servant list that
 * courtRecords and decimoTerceiro use afterwards. The choices come from two seeded generators, so
 * adding or moving a draw changes what follows it. Records go through RowWriter, which refuses
 * unknown column names.
 */
#include "data/demo.h"

#include "common/checkdigits.h"
#include "common/cp1252.h"
#include "common/settings_imp.h"
#include "data/catalog.h"
#include "data/tablenames.h"
#include "platform/shell/zip_archive.h"
#include "selection/config_impressao.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace krd {

namespace {

// The one municipality, entity and year of the demo.
const QString kUf = QStringLiteral("CE");
const QString kMunicipio = QStringLiteral("0123");
// State code followed by municipality code. It names the folder level under KRD and appears again
// as an argument in the map line.
const QString kPastaMunicipio = QStringLiteral("CE0123");
// The two digits after "PM" go into the file prefix that banco builds, so the name needs at least
// four characters.
const QString kPastaEntidade = QStringLiteral("PM01");
const QString kEntidade = QStringLiteral("01");
const QString kCidade = QStringLiteral("VILA DEMONSTRACAO");
const QString kNomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMONSTRACAO");
const QString kTituloMapa = QStringLiteral("PREFEITURA MUNICIPAL");
// Written into the map lines as text. The files themselves are created under the root given by the
// caller, not under this path.
const QString kRaizGravada = QStringLiteral("C:\\TORVAN");
const QString kCep = QStringLiteral("63999000");
const QString kAdministrador = QStringLiteral("ADMIN");
// Fixes the database folder, the year part of the file names, the last two digits of the prefix
// and the latest admission year, which is one less. The bracket values in taxTables and
// decimoTerceiro belong to this year too.
constexpr int kAno = 2007;

// An entity of the demo and the court it reports to: the first (of the state court of municipalities, SIM)
// keeps its position types as letters and its act numbers as "045/1990"; the second reports to the SAGRES
// court, which takes position types 1-5 and act numbers of digits.
struct Entidade {
    // Both entities are initialised by position, so a member added or moved here has to be
    // followed in entidadePrincipal and entidadeSagres.
    QString uf, municipio, pastaMunicipio, pastaEntidade, entidade, cidade, nome, titulo, cep;
    QString cnpjBase;  // the entity's CNPJ without its check digits
    QString tribunal;  // the court's code of the municipality
    // Padded to 35 characters before the house number is appended, so a longer street name would
    // push the number out of its place.
    QString logradouro;
    // Switches the act-number format, the position type codes, the bond groups of the print
    // settings and the CODIBGE value.
    bool sagres = false;
};

// The object is static because build keeps its address and banco recognises the main entity by
// comparing addresses. Returning a copy would break both.
const Entidade &entidadePrincipal()
{
    static const Entidade e{kUf, kMunicipio, kPastaMunicipio, kPastaEntidade, kEntidade, kCidade, kNomeEntidade,
                            kTituloMapa, kCep, QStringLiteral("076543210001"), QStringLiteral("123"),
                            QStringLiteral("RUA CORONEL JOAQUIM BEZERRA"), false};
    return e;
}

const Entidade &entidadeSagres()
{
    static const Entidade e{QStringLiteral("PB"),
                            QStringLiteral("0456"),
                            QStringLiteral("PB0456"),
                            QStringLiteral("PM01"),
                            QStringLiteral("01"),
                            QStringLiteral("SERRA DEMONSTRACAO"),
                            QStringLiteral("PREFEITURA MUNICIPAL DE SERRA DEMONSTRACAO"),
                            kTituloMapa,
                            QStringLiteral("58999000"),
                            QStringLiteral("087654320001"),
                            QStringLiteral("456"),
                            QStringLiteral("AVENIDA PRESIDENTE JOAO PESSOA"),
                            true};
    return e;
}

// For the main entity this gives root/TORVAN/KRD/CE0123/PM01/2007/. The closing slash is required,
// since the steps append file names directly to the result.
QString pastaBanco(const QString &root, const Entidade &e)
{
    return QDir(root).absolutePath() + QStringLiteral("/TORVAN/KRD/") + e.pastaMunicipio + QLatin1Char('/') +
           e.pastaEntidade + QLatin1Char('/') + QString::number(kAno) + QLatin1Char('/');
}
// Registrations are two digits of the admission year (1985-2006) and a four-digit sequence: 22 x 9999
// numbers.
constexpr int kMaxServants = 200000;
// The SAGRES entity's registry: enough for every file of that court.
constexpr int kServidoresSagres = 12;

// Fills one record by column name and appends it; unnamed columns stay blank.
class RowWriter {
public:
    // Looks the column names up once and starts with an empty value for each field. The table is
    // held by reference and has to outlive the writer.
    explicit RowWriter(xbase::Table &table) : m_table(table), m_blank(table.fields().size()), m_row(m_blank)
    {
        for (qsizetype i = 0; i < table.fields().size(); ++i)
            m_index.insert(table.fields().at(i).name, int(i));
    }
    RowWriter &set(const char *name, const QVariant &value)
    {
        // The lookup is an exact match, letter case included, against the names of the open table.
        // A misspelt column ends the whole run through the exception below instead of leaving a
        // column silently blank.
        const auto it = m_index.constFind(QString::fromLatin1(name));
        if (it == m_index.cend())
            throw std::logic_error(std::string("demo: no column ") + name);
        m_row[*it] = value;
        return *this;
    }
    // Clearing the row after the append keeps one record's optional values out of the next. In
    // events, the extension columns set for event "05" are blank again for event "50".
    void append()
    {
        m_table.append(m_row);
        m_row = m_blank;
    }

private:
    xbase::Table &m_table;
    QHash<QString, int> m_index;
    // Declared before m_row because the constructor initialises m_row from it, and members are
    // initialised in declaration order.
    QList<QVariant> m_blank;
    QList<QVariant> m_row;
};

// Deterministic choices: the raw 32-bit outputs of mt19937 are fixed by the standard, unlike its
// distributions.
class Dice {
public:
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // `n` has to be greater than zero, as the remainder by zero is undefined. Each call consumes
    // one output of the engine, whatever `n` is.
    int below(int n) { return int(m_engine() % quint32(n)); }
    // Both ends are included: between(1, 3) is 1 + below(3), hence 1, 2 or 3. `hi` must not be
    // smaller than `lo`.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // Takes one draw per digit, so the text has exactly `count` characters and may begin with
    // zeros.
    QString digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + below(10));
        return s;
    }
    // Returns a reference into the list, which therefore has to be non-empty and outlive the use.
    // The name lists passed here are static.
    template <typename T> const T &pick(const QList<T> &list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937 m_engine;
};

// Does no checking: the position must exist and hold a digit from 0 to 9.
int digitAt(const QString &s, qsizetype i)
{
    return s.at(i).unicode() - u'0';
}

// Modulo 11 over the digits with the given weights, left to right; a remainder below 2 gives 0.
int mod11(const QString &digits, const QList<int> &weights)
{
    int sum = 0;
    // The weight list sets how many digits are read, so the text needs at least as many characters
    // as there are weights.
    for (qsizetype i = 0; i < weights.size(); ++i)
        sum += digitAt(digits, i) * weights.at(i);
    // A remainder of 1 would give 10, which does not fit one digit, so it becomes 0 as a remainder
    // of 0 does. The others give 9 (remainder 2) down to 1 (remainder 10).
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

QString newCpf(Dice &dice)
{
    QString base;
    // Nine equal digits are drawn again: a CPF made of one repeated digit passes the check-digit
    // arithmetic, yet is conventionally treated as invalid.
    do
        base = dice.digits(9);
    while (base == QString(9, base.at(0)));
    base += QString::number(mod11(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The second check digit covers ten digits, the first check digit included, so the two steps
    // cannot be swapped.
    return base + QString::number(mod11(base, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// The CPF of nine given digits.
QString cpfFixo(QString base)
{
    // For 123456789 the first sum is 210, remainder 1, digit 0. The second sum, over 1234567890,
    // is 255, remainder 2, digit 9, which gives 12345678909.
    base += QString::number(mod11(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return base + QString::number(mod11(base, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Needs exactly twelve digits. For 076543210001 the first sum is 138, remainder 6, digit 5. The
// second sum, with that 5 included, is 145, remainder 2, digit 9, so the result is 07654321000159.
QString cnpj(const QString &twelve)
{
    QString s = twelve + QString::number(mod11(twelve, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return s + QString::number(mod11(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// PIS/PASEP: ten digits and a check digit, weights 3,2,9..2; a result of 10 or 11 gives 0.
QString newPis(Dice &dice)
{
    // The first digit is fixed at 1, so nine of the ten base digits are random.
    const QString base = QStringLiteral("1") + dice.digits(9);
    static const int w[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digitAt(base, i) * w[i];
    const int dv = 11 - sum % 11;
    return base + QString::number(dv >= 10 ? 0 : dv);
}

// Voter card: eight digits, the state code (07 for CE), two check digits; then zone and section.
QString newVoterCard(Dice &dice)
{
    // For the sequence 00000001 the first sum is 1 × 9, so the first digit is 9. The second is (0
    // × 7 + 7 × 8 + 9 × 9) = 137, remainder 5. The number 000000010795 is then padded to 14
    // characters and followed by three of zone and three of section, 20 in all.
    const QString seq = dice.digits(8);
    const QString uf = QStringLiteral("07");
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += digitAt(seq, i) * (i + 2);
    int dv1 = sum % 11;
    if (dv1 == 10)
        dv1 = 0;
    int dv2 = (digitAt(uf, 0) * 7 + digitAt(uf, 1) * 8 + dv1 * 9) % 11;
    if (dv2 == 10)
        dv2 = 0;
    const QString number = seq + uf + QString::number(dv1) + QString::number(dv2);
    return number.leftJustified(14, QLatin1Char(' ')) + QStringLiteral("0%1").arg(dice.between(10, 99)) +
           QStringLiteral("%1").arg(dice.between(1, 250), 3, 10, QLatin1Char('0'));
}

struct Position {
    // registry tests these codes directly to choose a servant's sex, bond, schooling, school and
    // events, and positions tests "009". Renumbering a position therefore changes which rules
    // apply to it.
    const char *codigo;
    const char *cargo;
    const char *cbo;
    // Goes into the position table, the month's payroll row and the 13th-salary row, so the three
    // agree for a servant.
    double salario;
    const char *horTrab;
    const char *horBase;
};

// Salaries of 2007; the lowest equals the minimum wage of January (350.00).
const Position kPositions[] = {
    {"001", "AUXILIAR DE SERVIÇOS GERAIS", "514320", 350.00, "40", "200"},
    {"002", "AGENTE ADMINISTRATIVO", "411010", 650.00, "40", "200"},
    {"003", "PROFESSOR DE ENSINO FUNDAMENTAL", "231210", 900.00, "20", "100"},
    {"004", "ENFERMEIRO", "223505", 1800.00, "40", "200"},
    {"005", "MÉDICO CLÍNICO GERAL", "225125", 4500.00, "20", "100"},
    {"006", "MOTORISTA", "782305", 600.00, "40", "200"},
    {"007", "VIGIA", "517420", 400.00, "44", "220"},
    {"008", "AGENTE COMUNITÁRIO DE SAÚDE", "515105", 420.00, "40", "200"},
    {"009", "SECRETÁRIO MUNICIPAL", "111415", 3000.00, "40", "200"},
    {"010", "CONTADOR", "252210", 2500.00, "40", "200"},
    {"011", "GARI", "514215", 350.00, "44", "220"},
    {"012", "ASSISTENTE SOCIAL", "251605", 1500.00, "30", "150"},
    {"013", "MERENDEIRA", "513205", 380.00, "40", "200"},
};

struct Department {
    // A code ending in "000" is a secretaria. The first three characters tie its sectors to it:
    // 002001 and 002002 belong to 002000.
    const char *codigo;
    const char *descricao;
    const char *orgao;    // CODORGAO: organ code of a secretaria, budget-unit code of a sector
    // A repeated index raises that position's share. In {2, 2, 2, 0, 12, 6} a teacher is drawn in
    // three cases out of six. The list must not be empty for a department with a weight.
    QList<int> positions; // indexes into kPositions that work there
    // Share of the servants drawn into the department. The weights add up to 47, so a weight of 14
    // receives about 14 of every 47, and a weight of 0 cannot be chosen by the loop in registry.
    int weight;
};

// Static, because registry keeps a pointer to the chosen department while it builds a servant.
const QList<Department> &departments()
{
    static const QList<Department> list = {
        {"001000", "SECRETARIA DE ADMINISTRAÇÃO E FINANÇAS", "01", {8}, 2},
        {"001001", "DEPARTAMENTO DE RECURSOS HUMANOS", "01", {1, 0}, 4},
        {"001002", "SETOR DE CONTABILIDADE E TRIBUTOS", "02", {9, 1}, 3},
        {"002000", "SECRETARIA DE EDUCAÇÃO", "02", {8, 1}, 2},
        {"002001", "ENSINO FUNDAMENTAL", "01", {2, 2, 2, 0, 12, 6}, 14},
        {"002002", "EDUCAÇÃO INFANTIL", "02", {2, 2, 12, 0}, 6},
        {"003000", "SECRETARIA DE SAÚDE", "03", {8, 11}, 2},
        {"003001", "PROGRAMA SAÚDE DA FAMÍLIA", "01", {3, 4, 7, 7, 5}, 7},
        {"004000", "SECRETARIA DE INFRAESTRUTURA", "04", {8}, 1},
        {"004001", "LIMPEZA PÚBLICA", "01", {10, 10, 5, 6}, 5},
        {"005000", "GABINETE DO PREFEITO", "05", {1, 5}, 1},
        {"005001", "ASSESSORIA DO GABINETE", "01", {1, 5}, 0}, // never drawn: the cabinet's servants work here
    };
    return list;
}

// Where a servant drawn into a department works: a secretaria's servants in its first sector, since the
// payroll closing pays by sector and leaves out whoever is lodged in a secretaria itself.
QString lotacaoDe(const Department &d)
{
    const QString codigo = QString::fromLatin1(d.codigo);
    if (!codigo.endsWith(QLatin1String("000")))
        return codigo;
    // The order of the list decides: 003000 leads to 003001, the first code with the prefix 003
    // that does not end in "000". A secretaria without a sector falls through to its own code
    // below.
    for (const Department &setor : departments()) {
        const QString s = QString::fromLatin1(setor.codigo);
        if (s.startsWith(codigo.left(3)) && !s.endsWith(QLatin1String("000")))
            return s;
    }
    return codigo;
}

struct Event {
    const char *codigo;
    const char *descricao;
    // Converted as Latin-1, unlike descricao, which is read as UTF-8. Plain unaccented text comes
    // out the same either way, while an accented letter here would be stored as two wrong
    // characters.
    const char *abrevia;
    // Also decides the INCIDE13 and INCIDEFER columns and the first character of FLAGS in events.
    char natureza; // P earning, D deduction
    char permanen;
    char tipo;   // P percentage, V value
    char incide; // L net, R remuneration
    char incideIrrf;
    const char *obs;
    const char *codTcm;
    char classe; // budget class of an earning: O budget, E extra-budget
};

// The fixed columns' pseudo codes and a few ordinary events.
const Event kEvents[] = {
    {"01", "GRATIFICAÇÃO DE FUNÇÃO", "GRAT.FUNCAO", 'P', 'P', 'V', 'R', 'S', "", "101", 'O'},
    {"02", "ADICIONAL DE INSALUBRIDADE", "INSALUBRIDADE", 'P', 'P', 'P', 'R', 'S', "", "102", 'O'},
    {"03", "REGÊNCIA DE CLASSE", "REGENCIA", 'P', 'P', 'P', 'R', 'S', "", "103", 'O'},
    {"04", "ADICIONAL POR TEMPO DE SERVIÇO", "ANUENIO", 'P', 'P', 'P', 'R', 'S', "", "104", 'O'},
    {"05", "HORAS EXTRAS AVULSAS", "H.EXTRAS AV.", 'P', 'T', 'V', 'R', 'S', "", "105", 'O'},
    {"50", "EMPRÉSTIMO CONSIGNADO", "CONSIGNADO", 'D', 'T', 'V', 'L', 'N', "", "501", ' '},
    {"51", "PENSÃO ALIMENTÍCIA", "PENSAO ALIM.", 'D', 'P', 'P', 'L', 'N', "/PENSAO", "502", ' '},
    {"52", "MENSALIDADE SINDICAL", "SINDICATO", 'D', 'P', 'V', 'L', 'N', "", "503", ' '},
    // The discount of the 13th salary's advance a termination writes.
    {"53", "DESC.ADIANT. 13º SALÁRIO", "DESC.ADI.13", 'D', 'T', 'V', 'L', 'N', "#ADIANTA13RESC#", "504", ' '},
    {"K1", "SALÁRIO BASE", "*FIXO*", 'P', 'P', 'V', 'R', 'S', "#FIXO#", "001", 'O'},
    {"K2", "HORA AULA", "*FIXO*", 'P', 'P', 'V', 'R', 'S', "#FIXO#", "002", 'O'},
    {"K3", "HORAS EXTRAS", "*FIXO*", 'P', 'P', 'V', 'R', 'S', "#FIXO#", "003", 'O'},
    {"K4", "ADICIONAL NOTURNO", "*FIXO*", 'P', 'P', 'V', 'R', 'S', "#FIXO#", "004", 'O'},
    {"K5", "GRATIFICAÇÃO DE GIZ", "*FIXO*", 'P', 'P', 'P', 'R', 'S', "#FIXO#", "005", 'O'},
    {"K6", "ADIANTAMENTO SALARIAL", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "006", ' '},
    {"K7", "FALTAS", "*FIXO*", 'D', 'P', 'V', 'R', 'S', "#FIXO#", "007", ' '},
    {"K8", "I N S S", "*FIXO*", 'D', 'P', 'V', 'L', 'S', "#FIXO#", "008", ' '},
    {"K9", "I R R F", "*FIXO*", 'D', 'P', 'V', 'L', 'S', "#FIXO#", "009", ' '},
    {"W1", "PREVIDENCIA MUNICIPAL", "*FIXO*", 'D', 'P', 'V', 'L', 'S', "#FIXO#", "011", ' '},
    {"W2", "I S S", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "012", ' '},
    {"W3", "VALE TRANSPORTE", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "013", ' '},
    {"W4", "CONTRIBUIÇÃO SINDICAL", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "014", ' '},
    {"W5", "SALARIO FAMILIA", "*FIXO*", 'P', 'P', 'V', 'L', 'N', "#FIXO#", "015", 'E'},
    {"W6", "AVISO PRÉVIO INDENIZADO", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "016", 'O'},
    {"W7", "FÉRIAS PROPORCIONAIS", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "017", 'O'},
    {"W8", "FÉRIAS VENCIDAS", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "018", 'O'},
    {"W9", "1/3 DE FÉRIAS", "*FIXO*", 'P', 'P', 'V', 'R', 'S', "#FIXO#", "019", 'O'},
    {"Y0", "13º SALÁRIO", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "020", 'O'},
    {"Y1", "13º SALÁRIO PROPORCIONAL", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "021", 'O'},
    {"Y2", "INSS SOBRE 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "022", ' '},
    {"Y3", "PREVIDÊNCIA SOBRE 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "023", ' '},
    {"Y4", "IRRF SOBRE FÉRIAS", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "024", ' '},
    {"Y5", "IRRF SOBRE 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "025", ' '},
    {"Y6", "OUTRAS VANTAGENS DO 13º", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "026", 'O'},
    {"Y7", "OUTROS DESCONTOS DO 13º", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "027", ' '},
    {"Y8", "ADIANTAMENTO DO 13º", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "028", ' '},
    {"Y9", "ADIANTAMENTO DE 13º SALÁRIO", "*FIXO*", 'P', 'P', 'V', 'R', 'N', "#FIXO#", "029", 'O'},
    {"YA", "INSS DO 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "030", ' '},
    {"YB", "IRRF DO 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "031", ' '},
    {"YC", "PREVIDÊNCIA DO 13º SALÁRIO", "*FIXO*", 'D', 'P', 'V', 'L', 'N', "#FIXO#", "032", ' '},
};

struct Bank {
    const char *numero;
    const char *nome;
    const char *agencia; // four digits; the check digit is computed
    const char *nomeAgencia;
    const char *endereco;
};

// The order matters, because registry draws the servants' banks from indexes 0 to 2. A bank
// inserted among the first three would change the accounts drawn.
const Bank kBanks[] = {
    {"001", "BANCO DO BRASIL S.A.", "1234", "VILA DEMONSTRACAO", "RUA DO COMERCIO, 120"},
    {"104", "CAIXA ECONOMICA FEDERAL", "0567", "VILA DEMONSTRACAO", "PRACA DA MATRIZ, 45"},
    {"237", "BANCO BRADESCO S.A.", "2345", "CENTRO VILA DEMONSTRACAO", "AVENIDA CENTRAL, 300"},
    // Registered, though no servant is paid there yet: the credit files of these banks name them.
    {"341", "BANCO ITAU S.A.", "0789", "VILA DEMONSTRACAO", "RUA DO COMERCIO, 88"},
    {"399", "HSBC BANK BRASIL S.A.", "0456", "VILA DEMONSTRACAO", "AVENIDA CENTRAL, 510"},
};

// Used both for the bank table and inside the servants' account texts, so a servant's agency
// matches a registered one.
QString agencia(const Bank &b)
{
    const QString a = QString::fromLatin1(b.agencia);
    return a + DigitoModulo11(a);
}

// The size and order of the name lists are part of the outcome: one more name changes what the
// same draw selects.
const QStringList &maleNames()
{
    static const QStringList l = {
        QStringLiteral("JOSÉ"),      QStringLiteral("JOÃO"),   QStringLiteral("ANTÔNIO"),
        QStringLiteral("FRANCISCO"), QStringLiteral("CARLOS"), QStringLiteral("PAULO"),
        QStringLiteral("PEDRO"),     QStringLiteral("LUIZ"),   QStringLiteral("MARCOS"),
        QStringLiteral("RAIMUNDO"),  QStringLiteral("MANOEL"), QStringLiteral("FERNANDO"),
        QStringLiteral("RAFAEL"),    QStringLiteral("CÍCERO"), QStringLiteral("SEBASTIÃO"),
        QStringLiteral("EDSON"),     QStringLiteral("FÁBIO"),  QStringLiteral("JOSIAS")};
    return l;
}

const QStringList &femaleNames()
{
    static const QStringList l = {
        QStringLiteral("MARIA"),   QStringLiteral("ANA"),       QStringLiteral("FRANCISCA"),
        QStringLiteral("ANTÔNIA"), QStringLiteral("ADRIANA"),   QStringLiteral("JULIANA"),
        QStringLiteral("MÁRCIA"),  QStringLiteral("FERNANDA"),  QStringLiteral("PATRÍCIA"),
        QStringLiteral("ALINE"),   QStringLiteral("SANDRA"),    QStringLiteral("RAIMUNDA"),
        QStringLiteral("LÚCIA"),   QStringLiteral("CONCEIÇÃO"), QStringLiteral("TEREZA"),
        QStringLiteral("LÚCIA"),   QStringLiteral("VALDENIA"),  QStringLiteral("JOSEFA")};
    return l;
}

const QStringList &surnames()
{
    static const QStringList l = {
        QStringLiteral("SILVA"),    QStringLiteral("SANTOS"),     QStringLiteral("OLIVEIRA"),
        QStringLiteral("SOUSA"),    QStringLiteral("LIMA"),       QStringLiteral("PEREIRA"),
        QStringLiteral("FERREIRA"), QStringLiteral("ALVES"),      QStringLiteral("RODRIGUES"),
        QStringLiteral("COSTA"),    QStringLiteral("GOMES"),      QStringLiteral("RIBEIRO"),
        QStringLiteral("MARTINS"),  QStringLiteral("CARVALHO"),   QStringLiteral("ARAÚJO"),
        QStringLiteral("MELO"),     QStringLiteral("BARBOSA"),    QStringLiteral("CAVALCANTE"),
        QStringLiteral("BEZERRA"),  QStringLiteral("NASCIMENTO"), QStringLiteral("MOREIRA"),
        QStringLiteral("MENDES"),   QStringLiteral("FEITOSA"),    QStringLiteral("HOLANDA")};
    return l;
}

// A first name, in 40 percent of cases a second one, then one or two surnames. The second surname
// is drawn even when it does not fit, and it is left out whole when the name would pass 40
// characters, so no surname is cut in the middle to make room.
QString personName(Dice &dice, bool female)
{
    QString name = dice.pick(female ? femaleNames() : maleNames());
    if (dice.chance(40))
        name += QLatin1Char(' ') + dice.pick(female ? femaleNames() : maleNames());
    name += QLatin1Char(' ') + dice.pick(surnames());
    const QString last = QLatin1Char(' ') + dice.pick(surnames());
    if (name.size() + last.size() <= 40)
        name += last;
    return name.left(40);
}

// Both 1 January of the first year and 31 December of the last can come up, from a single draw.
// `toYear` must not lie before `fromYear`, or the range handed to the dice would be empty.
QDate randomDate(Dice &dice, int fromYear, int toYear)
{
    const QDate from(fromYear, 1, 1);
    const int span = int(from.daysTo(QDate(toYear, 12, 31)));
    return from.addDays(dice.between(0, span));
}

// 15 March 2007 gives "032007".
QString monthYear(const QDate &d)
{
    return d.toString(QStringLiteral("MMyyyy"));
}

// A Windows text file: Windows-1252, CRLF line ends.
void writeTextFile(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Joining alone would leave the last line open, so one more CRLF is added. The conversion
    // comes before the write because the length check below compares bytes, not characters.
    const QByteArray bytes = toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

std::unique_ptr<xbase::Table> create(const QString &folder, const QString &name)
{
    return createTable(folder, name);
}

// The entity's court parameter lines (its TEXTO): the court letters of each bond and the laws of the court
// personnel files.
QStringList courtParameters()
{
    // The law lines are fixed-width fields with no separators, closed by this text. Line [41] is
    // the law 00000123, the type 1 and the date 15031990, then the medium. Dropping a leading zero
    // would shift everything after it.
    const QString publicacao = QStringLiteral("DIARIO OFICIAL DO MUNICIPIO");
    // The number in [VINCn] is the bond number, the same that entity uses for NOMEVINCn. entity
    // joins the lines with CRLF into one TEXTO column.
    return {
        QStringLiteral("[VINC1]=AAAAA"), // celetista
        QStringLiteral("[VINC2]=ABBBB"), // estatutário
        QStringLiteral("[VINC3]=BCCCA"), // comissionado
        QStringLiteral("[VINC4]=DDDEA"), // contratado
        QStringLiteral("[VINC5]=AAJBB"), // aposentado
        QStringLiteral("[VINC6]=AAKBB"), // pensionista
        QStringLiteral("[VINC7]=EEFFA"), // agente político
        // Law number, regime type, publication date, medium.
        QStringLiteral("[41]=00000123") + QStringLiteral("1") + QStringLiteral("15031990") + publicacao,
        QStringLiteral("[42]=00000123") + QStringLiteral("00000456") + QStringLiteral("10061998") + publicacao,
        QStringLiteral("[43]=00000210") + QStringLiteral("2") + QStringLiteral("20121993") + publicacao,
        QStringLiteral("[44]=00000210") + QStringLiteral("00000789") + QStringLiteral("15072005") + publicacao,
        QStringLiteral("[45]=00000098") + QStringLiteral("05011990") + publicacao,
        QStringLiteral("[46]=00000098") + QStringLiteral("00000345") + QStringLiteral("12032003") + publicacao,
    };
}

// Meant for a single run. A second call of run on the same object would find the folder made by
// the first and throw.
class Builder {
public:
    // Creates nothing on disk. The two generators get a seed of 0 here because Dice has no default
    // constructor, and banco replaces both before a step draws from them.
    Builder(const QString &root, const DemoOptions &options) : m_opt(options), m_dice(0), m_tribunal(0)
    {
        m_out.root = QDir(root).absolutePath();
        m_out.pastaRaiz = m_out.root + QStringLiteral("/TORVAN");
        // Taken from the public function, so the path reported to the caller is the one
        // demoDatabaseFolder gives for the same root.
        m_out.databaseFolder = demoDatabaseFolder(root);
        m_out.entidade = kEntidade;
        m_out.mes = NomeMes(options.month);
        m_out.ano = kAno;
        m_out.administrator = kAdministrador;
    }

    DemoInstallation run()
    {
        if (m_opt.month < 1 || m_opt.month > 12)
            throw std::runtime_error("demo month outside 1..12");
        if (m_opt.servants < 0 || m_opt.servants > kMaxServants)
            throw std::runtime_error("demo servants outside 0..200000");
        // Never write into an existing installation: its map and settings would be overwritten.
        if (QFileInfo::exists(m_out.pastaRaiz))
            throw std::runtime_error("an installation exists already: " + m_out.pastaRaiz.toStdString());
        // The checks above stay outside this block. The handler removes the whole TORVAN folder,
        // so raising the "exists already" error in here would delete the installation it is meant
        // to protect.
        try {
            build();
        } catch (...) {
            // Everything under the new folder is ours: leave nothing half made.
            QDir(m_out.pastaRaiz).removeRecursively();
            // Passes on the original exception, so the caller learns the cause and not just that
            // the folder was removed.
            throw;
        }
        // Counts the main entity's servants. The small registry of the second entity is not
        // included.
        m_out.servants = m_opt.servants;
        return m_out;
    }

private:
    void build()
    {
        // The main entity has to come first: the loop below, the map line and the reported prefix
        // all rely on that position.
        m_entidades = {&entidadePrincipal()};
        if (m_opt.completa)
            m_entidades << &entidadeSagres();
        const QString exe = m_out.pastaRaiz + QStringLiteral("/EXE");
        // Creates EXE and its year folder in one call, the year folder being the one the map line
        // points to for KRD.BAT.
        if (!QDir().mkpath(exe + QLatin1Char('/') + QString::number(kAno)))
            throw std::runtime_error("cannot create the demo folders under " + m_out.root.toStdString());
        installation(exe);
        createTemplates(m_out.pastaRaiz + QStringLiteral("/INS"));
        // The court's SIM tables the tables route fills: the court's program keeps them outside the database.
        createSimTables(m_out.pastaRaiz + QStringLiteral("/TABELAS_SIM"));
        for (const Entidade *e : std::as_const(m_entidades)) {
            const bool principal = e == m_entidades.constFirst();
            // The second registry has at most 12 servants, and fewer when fewer were asked for: a
            // request of 5 gives 5 in each. Its seed is altered by the exclusive-or, so the two
            // entities do not start from the same sequence.
            banco(*e, principal ? m_opt.servants : std::min(m_opt.servants, kServidoresSagres),
                  principal ? m_opt.seed : m_opt.seed ^ 0x5A9Eu);
            // m_pasta still holds the folder banco has just filled, so this has to follow the
            // call.
            if (!principal)
                m_out.sagresDatabaseFolder = m_pasta;
        }
    }

    // The database folder of one entity, its registry drawn from `seed`.
    void banco(const Entidade &e, int servidores, quint32 seed)
    {
        // The steps called below take the entity from this pointer rather than from a parameter,
        // so it has to be set before the first of them.
        m_e = &e;
        m_dice = Dice(seed);
        // The court data has dice of its own, so that the registry stays the same for a seed.
        m_tribunal = Dice(seed ^ 0x7C3Bu);
        // Without this the second entity's court records and 13th-salary rows would be written for
        // the first entity's servants as well.
        m_servidores.clear();
        m_pasta = pastaBanco(m_out.root, e);
        // Four digits of municipality, two of entity and two of year: "0123", "01" and "07" give
        // "01230107", the 8 characters the prefixed file names need.
        m_prefixo = e.municipio + e.pastaEntidade.mid(2, 2) + QString::number(kAno).mid(2, 2);
        if (&e == m_entidades.constFirst())
            m_out.prefixo = m_prefixo;
        // Has to be set before the first table is created or opened, since both turn templates
        // into file names through it.
        m_naming = {e.entidade, m_out.mes, kAno, m_prefixo};
        if (!QDir().mkpath(m_pasta))
            throw std::runtime_error("cannot create the demo folders under " + m_out.root.toStdString());
        // The later steps open their tables and do not create them, so this comes first.
        createEmptyTables();
        entity();
        users();
        monthControl();
        taxTables();
        events();
        banks();
        schools();
        positions();
        departmentsTables();
        // Needs the KRDD9903 row written by entity, whose SEQMATRIC it updates at the end.
        // courtRecords needs in turn both the servant list and the KRDW9915 rows written here.
        registry(servidores);
        courtRecords();
        // The remaining two steps belong to the complete demo. Otherwise the KRDDXX14 table exists
        // but stays empty, and no document model is made.
        if (m_opt.completa) {
            decimoTerceiro();
            modeloDocumento();
        }
        legends();
        printSettings();
    }

    // The print and generation settings: the GFIP categories of the bonds that contribute to the general
    // regime, so that the SEFIP file of the month can be made; the bond groups of the payroll closing (the
    // active servants' bonds, the pensioners' and the retired ones'); the MANAD and RAIS categories; the
    // court files' groups and organ.
    void printSettings()
    {
        QStringList linhas;
        krd::imp::completaLinhas(linhas);
        // Read, changed and written back on the same lines, so a setting that is not assigned
        // below keeps the value completaLinhas gave it.
        krd::PrintSettings c = krd::PrintSettings::read(linhas);
        c.Ed_Celetista = QStringLiteral("1");
        c.Ed_Comissionado = QStringLiteral("3");
        c.Ed_DemaisAg = QStringLiteral("4");
        c.Ed_Agente = QStringLiteral("7");
        // Each digit is one bond number, not part of a larger number: "12347" stands for the bonds
        // 1, 2, 3, 4 and 7, with 5 and 6 given to the retired and the pensioners.
        c.ed_ATIVO = QStringLiteral("12347");
        c.ed_PENSIONISTA = QStringLiteral("6");
        c.ed_INATIVO = QStringLiteral("5");
        // The MANAD and RAIS categories of the active bonds.
        c.Ed_CelatistaManad = QStringLiteral("1");
        c.Ed_EfetivoManad = QStringLiteral("2");
        c.Ed_ComissionadoManad = QStringLiteral("3");
        c.Ed_OutrosVinculos = QStringLiteral("4");
        c.Ed_AgPoliticoManad = QStringLiteral("7");
        c.Ed_CeletistaRAIS = QStringLiteral("1");
        c.Ed_EfetivoPREVRAIS = QStringLiteral("2");
        c.Ed_ComissionadoRAIS = QStringLiteral("37");
        c.Ed_ContratadoRAIS = QStringLiteral("4");
        // The court files' bond groups and the SIAI organ.
        c.EditEfetivo_Econtas = QStringLiteral("12");
        c.EditComis_Econtas = QStringLiteral("37");
        c.EditInativo_Econtas = QStringLiteral("5");
        c.EditPensionista_Econtas = QStringLiteral("6");
        c.EditTemporarioCV_Econtas = QStringLiteral("4");
        // Has to come after the general assignments, which it partly replaces: bond 1 moves from
        // the first group ("12" becomes "2") to the temporary one ("4" becomes "14").
        if (m_e->sagres) {
            // The SAGRES court's bonds of each kind of admission act.
            c.EditEfetivo_Econtas = QStringLiteral("2");
            c.EditTemporarioCV_Econtas = QStringLiteral("14");
        }
        c.EditATIVO_SIAI = QStringLiteral("12347");
        c.EditINATIVO_SIAI = QStringLiteral("5");
        c.EditPensionista_SIAI = QStringLiteral("6");
        c.Edit_CODORGAO_SIAI = QStringLiteral("0001");
        c.Edit_NOMEORGAO_SIAI = m_e->nome;
        c.write(linhas);
        krd::imp::gravaArquivo(krd::imp::caminhoArquivo(m_pasta), linhas);
    }

    // An act's number as the entity writes it: "045/1990", or only digits ("0451990") for the SAGRES court,
    // which reads act numbers as numbers.
    QString numeroAto(int numero, int ano) const
    {
        // The number is padded to three digits but not cut, so 7 gives "007" and 12345 keeps its
        // five digits. With a four-digit year and the slash, five digits are the most that fit 10
        // characters.
        return QStringLiteral("%1%2%3")
            .arg(numero, 3, 10, QLatin1Char('0'))
            .arg(m_e->sagres ? QString() : QStringLiteral("/"))
            .arg(ano);
    }

    // The dates of the demo month.
    QDate inMonth(int day) const { return QDate(kAno, m_opt.month, std::min(day, 28)); }

    // The mark legend file the login loads: the three sections, with a meaning for a servants' mark.
    void legends()
    {
        // Each section runs from its heading to a " FIM" line. The first two hold no marks, yet
        // their headings and ends are written so that the three sections are there in order.
        writeTextFile(m_pasta + QStringLiteral("KRDD9999.LEG"),
                      {QStringLiteral(" >>>> LEGENDA DE CARGOS <<<"), QStringLiteral(" FIM"),
                       QStringLiteral(" >>>> LEGENDA DE LOTAÇÕES <<<"), QStringLiteral(" FIM"),
                       QStringLiteral(" >>>> LEGENDA DE SERVIDORES <<<"),
                       QStringLiteral(" A = CEDIDO A OUTRO ÓRGÃO"), QStringLiteral(" FIM")});
    }

    QString fileName(const char *model) const
    {
        // The lookup result is used without a test, so `model` has to be a template of the
        // catalogue. "KRDDXX01.MMM" with entity 01 and month JAN becomes KRDD0101.JAN.
        return tableFileName(*catalogTable(QString::fromLatin1(model)), m_naming);
    }
    std::unique_ptr<xbase::Table> open(const char *model) const
    {
        return xbase::Table::open(m_pasta + fileName(model));
    }

    void installation(const QString &exe)
    {
        // The map: each entity under its municipality and year; the first one's line is the demo's entry.
        QStringList map = {QString()};
        for (const Entidade *e : std::as_const(m_entidades)) {
            const QString linha = e->titulo + QLatin1Char('=') + kRaizGravada + QStringLiteral("\\EXE\\") +
                                  QString::number(kAno) + QStringLiteral("\\KRD.BAT ") + QString::number(kAno) +
                                  QLatin1Char(' ') + kRaizGravada + QLatin1Char(' ') + e->pastaMunicipio +
                                  QLatin1Char(' ') + e->pastaEntidade;
            if (m_out.mapLine.isEmpty())
                m_out.mapLine = linha;
            // Three lines per entity, from the general to the particular: "*VILA DEMONSTRACAO CE
            // =", then "#2007 =", then the entry itself.
            map << QLatin1Char('*') + e->cidade + QLatin1Char(' ') + e->uf + QStringLiteral(" =")
                << QLatin1Char('#') + QString::number(kAno) + QStringLiteral(" =") << linha;
        }
        // Both files receive the same lines, so a change to the map has to reach both.
        writeTextFile(exe + QStringLiteral("/FP0000.BNC"), map);
        writeTextFile(exe + QStringLiteral("/KRD.MAP"), map);

        create(exe, QStringLiteral("KRD.INT")); // empty: the accounting integration is off
        // Shared by the EXE folder and the TMP/FECHA folder, so the two municipality tables hold
        // the same rows.
        const auto municipios = [&](xbase::Table &t) {
            RowWriter w(t);
            for (const Entidade *e : std::as_const(m_entidades))
                w.set("CDMUNI", e->municipio).set("CIDADE", e->cidade).set("UFMUNI", e->uf).append();
        };
        municipios(*create(exe, QStringLiteral("MUNICBR.DBF")));
        // The update folder of the year-end closing, with the municipality table it hands to a new year.
        {
            const QString fecha = m_out.pastaRaiz + QStringLiteral("/TMP/FECHA");
            if (!QDir().mkpath(fecha))
                throw std::runtime_error("cannot create " + fecha.toStdString());
            municipios(*create(fecha, QStringLiteral("MUNICBR.DBF")));
        }
        {
            auto t = create(exe, QStringLiteral("CBOTOTAL.DBF"));
            RowWriter w(*t);
            // One row per position, with the same title and CBO code the position table receives,
            // except that the title is not shortened here.
            for (const Position &p : kPositions)
                w.set("CARGO", QString::fromUtf8(p.cargo)).set("CBO", QString::fromLatin1(p.cbo)).append();
        }
        {
            auto t = create(exe, QStringLiteral("TAB_TRCE.DBF"));
            RowWriter w(*t);
            // Pairs the municipality code with the court's own code for it, the value that entity
            // writes to CODTCM and after "TCM=".
            for (const Entidade *e : std::as_const(m_entidades))
                w.set("COD", e->municipio).set("CD_TRIB", e->tribunal).append();
        }
        // Text-mode printing: the contact line that closes each page of the payroll summary file.
        writeTextFile(exe + QStringLiteral("/IMPTEXTO.INI"),
                      {QStringLiteral("[ModoTexto]"), QStringLiteral("LinhaContato=KRDWIN - SUPORTE (88) 3521-0100")});
        // createTemplates runs after this step, so the INS folder has to be made here for the file
        // below.
        const QString ins = m_out.pastaRaiz + QStringLiteral("/INS");
        QDir().mkpath(ins);
        // The lines are written the other way round from a usual settings file: the value stands
        // before the equals sign and its label after it. The CPF and CNPJ get computed check
        // digits, so both pass validation.
        writeTextFile(ins + QStringLiteral("/TORVAN.INI"),
                      {QStringLiteral("CONFIGURAÇÕES DE INICIALIZAÇÃO DO SISTEMAS DA FOLHA DE PAGAMENTO"),
                       QStringLiteral("00000="),
                       kNomeEntidade.leftJustified(70, QLatin1Char(' ')) + QStringLiteral("= NOME LOCAL "),
                       QStringLiteral("00000000= VERSAO DO SISTEMA "),
                       QStringLiteral("00000000= VERSAO DO BANCO "),
                       // The accountant who answers for the federal files (MANAD, RAIS, DIRF).
                       QStringLiteral("ANTONIO CARLOS BEZERRA LIMA= RESPONSÁVEL NOME"),
                       QStringLiteral("CONTADOR= RESPONSÁVEL CARGO"),
                       QStringLiteral("02012007= RESPONSÁVEL DATA"),
                       cpfFixo(QStringLiteral("123456789")) + QStringLiteral("= RESPONSÁVEL CPF"),
                       cnpj(QStringLiteral("012345670001")) + QStringLiteral("= RESPONSÁVEL CNPJ"),
                       QStringLiteral("BEZERRA LIMA CONTABILIDADE= RESPONSÁVEL RAZÃO SOCIAL"),
                       QStringLiteral("RUA DO COMERCIO= RESPONSÁVEL LOGRADOURO"),
                       QStringLiteral("250= RESPONSÁVEL NÚMERO"),
                       QStringLiteral("SALA 2= RESPONSÁVEL COMPLEMENTO"),
                       QStringLiteral("CENTRO= RESPONSÁVEL BAIRRO"),
                       kCep + QStringLiteral("= RESPONSÁVEL CEP"),
                       QStringLiteral("2399999= RESPONSÁVEL CÓDIGO DO MUNICÍPIO"),
                       kCidade + QStringLiteral("= RESPONSÁVEL MUNICÍPIO"),
                       kUf + QStringLiteral("= RESPONSÁVEL UF"),
                       QStringLiteral("88= RESPONSÁVEL DDD"),
                       QStringLiteral("35210150= RESPONSÁVEL FONE"),
                       QStringLiteral("contabil@vilademonstracao.example= RESPONSÁVEL E-MAIL")});
    }

    // Every catalogue table of the folder; the complementary payroll and the older-arrangement marker are
    // left out: their presence means something (a complementary payroll made, an older folder).
    void createEmptyTables()
    {
        // Driven by the catalogue, so a new table with one of the listed scopes appears in the
        // demo without a change here. The names come from m_naming, which gives each entity its
        // own set.
        for (const TableDef &t : catalog()) {
            switch (t.scope) {
            case TableScope::EntityMonth:
            case TableScope::EntityYear:
            case TableScope::Entity:
            case TableScope::Folder:
            case TableScope::FolderMonth:
            case TableScope::Sim:
                create(m_pasta, tableFileName(t, m_naming));
                break;
            // Installation and template tables also end up here, because installation and
            // createTemplates make them in their own folders.
            default:
                break;
            }
        }
    }

    void entity()
    {
        auto t = open("KRDD9903.DBF");
        RowWriter w(*t);
        // ENDERECO carries two values, the street padded to 35 characters and a five-digit house
        // number. SEQMATRIC starts at 0 and is replaced by registry once the highest sequence is
        // known. This is the table's first record, and registry relies on that when it writes to
        // row 1.
        w.set("CODIGO", m_e->entidade)
            .set("DESCRICAO", m_e->nome)
            .set("ENDERECO",
                 m_e->logradouro.leftJustified(35, QLatin1Char(' ')) +
                     QStringLiteral("00120"))
            .set("BAIRRO", QStringLiteral("CENTRO"))
            .set("CEP", m_e->cep)
            .set("CIDADE", m_e->cidade)
            .set("UF", m_e->uf)
            .set("FONE", QStringLiteral("8835210100"))
            .set("CGC", cnpj(m_e->cnpjBase))
            .set("CGF", QStringLiteral("ISENTO"))
            .set("PREFEITO", QStringLiteral("FRANCISCO DAS CHAGAS MOREIRA"))
            .set("SEQFGTS", QStringLiteral("2007.00"))
            .set("NOMEIMPOST", QStringLiteral("IPM VILA DEMONSTRACAO").left(20))
            .set("PERCIMPOST", 11.0)
            .set("PERCISS", 0.0)
            .set("PERCINSS1", 0.0)
            .set("PERCINSS2", 0.0)
            .set("SALFAM1", 23.08)
            .set("SALFAM2", 16.26)
            .set("NOMEVINC1", QStringLiteral("CELETISTA"))
            .set("NOMEVINC2", QStringLiteral("ESTATUTÁRIO"))
            .set("NOMEVINC3", QStringLiteral("COMISSIONADO"))
            .set("NOMEVINC4", QStringLiteral("CONTRATADO"))
            .set("NOMEVINC5", QStringLiteral("APOSENTADO"))
            .set("NOMEVINC6", QStringLiteral("PENSIONISTA"))
            .set("NOMEVINC7", QStringLiteral("AGENTE POLÍTICO"))
            .set("RODAPE1A", QStringLiteral("PREFEITO MUNICIPAL"))
            .set("RODAPE1B", QStringLiteral("FRANCISCO DAS CHAGAS MOREIRA"))
            .set("RODAPE2A", QStringLiteral("MARIA DO SOCORRO FEITOSA"))
            .set("RODAPE2B", QStringLiteral("SECRETÁRIA DE ADMINISTRAÇÃO"))
            .set("OPHOREXT", QStringLiteral("S"))
            .set("OPADICNOT", QStringLiteral("S"))
            .set("OPHORAULA", QStringLiteral("S"))
            .set("OPVALTRANS", QStringLiteral("N"))
            .set("OPIMPRESS", QStringLiteral("N"))
            .set("ANO", QString::number(kAno))
            .set("OPVSAL", QStringLiteral("N"))
            .set("SEQMATRIC", 0)
            .set("CODMUNIC", m_e->municipio)
            .set("OBS", QStringLiteral("TCM=") + m_e->tribunal) // the court's code of the municipality (SIM page)
            .set("TEXTO", courtParameters().join(QStringLiteral("\r\n")))
            .append();

        auto c = open("KRDW9903.DBF");
        RowWriter wc(*c);
        // The row leCodigosEmpresa reads: CNAE, RAT, FPAS and CODGPS are filled, so the demo
        // entity has its company codes from the start. CODANUENIO "04" refers to the
        // length-of-service bonus in kEvents, and VINCANUENI "2" to the statutory bond.
        wc.set("CODIGO", m_e->entidade)
            .set("CODTCM", m_e->tribunal)
            .set("CODGPS", QStringLiteral("2402"))
            .set("CODMUN", m_e->municipio)
            .set("CNAE", QStringLiteral("8411600"))
            .set("NATJUR", QStringLiteral("1244"))
            .set("CODIBGE", m_e->sagres ? QStringLiteral("2599999") : QStringLiteral("2399999"))
            .set("RAT", QStringLiteral("10"))
            .set("FPAS", QStringLiteral("582"))
            .set("CODANUENIO", QStringLiteral("04")) // the yearly bonus of the statutory servants
            .set("VINCANUENI", QStringLiteral("2"))
            .set("PERCEXTRA1", 50.0)
            .set("PERCEXTRA2", 100.0)
            .set("PERCADNOT", 20.0);
        // The general regime (INSS) for celetistas, commissioned and contracted; the own pension for the
        // rest.
        for (int b = 1; b <= 9; ++b) {
            // Bonds 8 and 9 fall in neither group and get "N" in both columns. The list has to
            // agree with regimeGeral, which decides the contribution item and the 13th-salary
            // deduction of each servant.
            const bool inss = b == 1 || b == 3 || b == 4 || b == 7;
            const bool prev = b == 2 || b == 5 || b == 6;
            // The temporary byte array lives until the end of the statement, and set looks the
            // name up within it, so the pointer is not used after its buffer is gone.
            wc.set(QStringLiteral("VINC%1INSS").arg(b).toLatin1().constData(),
                   inss ? QStringLiteral("S") : QStringLiteral("N"));
            wc.set(QStringLiteral("VINC%1PREV").arg(b).toLatin1().constData(),
                   prev ? QStringLiteral("S") : QStringLiteral("N"));
        }
        wc.append();
    }

    void users()
    {
        // No password material: the credentials are set apart from these tables.
        const QString direitos = QString(195, QLatin1Char('1')) + QString(5, QLatin1Char('0'));
        // Both user tables get the same row. DIREITOS is 200 characters long, 195 of them "1" and
        // the last five "0".
        for (const char *model : {"KRDD9904.DBF", "KRDW9904.DBF"}) {
            auto t = open(model);
            RowWriter(*t)
                .set("USUARIO", kAdministrador)
                .set("DIREITOS", direitos)
                .set("FOLHA", QStringLiteral("S"))
                .set("CADASTROS", QStringLiteral("S"))
                .set("RELATORIOS", QStringLiteral("S"))
                .set("UTILITARIO", QStringLiteral("S"))
                .append();
        }
    }

    void monthControl()
    {
        auto t = open("KRDW0001.DBF");
        // The unnamed writer lives until the end of the statement, so the chain may end in append.
        RowWriter(*t)
            .set("ANO_MES", QString::number(kAno) + MesNumero(m_out.mes))
            .set("INICIAMES", QDate(kAno, m_opt.month, 1))
            .set("VERBANCO", QStringLiteral("1"))
            .append();
    }

    void taxTables()
    {
        // Stands for "no upper limit" in the last bracket of a table whose lookup needs a closing
        // value.
        constexpr double kTop = 999999999.99;
        // INSS 2007: four brackets, the contribution capped at 11 % of the ceiling 2,894.28.
        const double inssMax = 318.37;
        {
            // Each bracket starts one cent above the end of the one before, so an amount in whole
            // cents falls in one bracket at most. The cap is 2894.28 × 11 percent, rounded to
            // 318.37, and is repeated in each row. A base of 1000 falls in the second bracket and
            // gives 86.50.
            auto t = open("KRDD9907.MMM");
            RowWriter w(*t);
            const double rows[4][3] = {{0.00, 868.29, 7.65},
                                       {868.30, 1140.00, 8.65},
                                       {1140.01, 1447.14, 9.00},
                                       {1447.15, 2894.28, 11.00}};
            for (const auto &r : rows)
                w.set("VALINF", r[0])
                    .set("VALSUP", r[1])
                    .set("ALIQUOTA", r[2])
                    .set("VALMAX", inssMax)
                    .append();
        }
        // IRRF 2007: exempt, 15 %, 27.5 %.
        {
            // The tax is base × rate − deduction, and the deductions make the brackets meet: at
            // 2,625.12 both the 15 and the 27.5 percent formula give about 196.72. A base of 2000
            // gives 300 − 197.05 = 102.95.
            auto t = open("KRDD9908.MMM");
            RowWriter w(*t);
            const double rows[3][4] = {{0.00, 1313.69, 0.00, 0.00},
                                       {1313.70, 2625.12, 15.00, 197.05},
                                       {2625.13, kTop, 27.50, 525.19}};
            for (const auto &r : rows)
                w.set("VALINF", r[0]).set("VALSUP", r[1]).set("ALIQUOTA", r[2]).set("DEDUCAO", r[3]).append();
        }
        // Municipal pension: the INSS brackets at the institute's flat 11 %, with the same cap.
        {
            // Unlike the INSS table, the last bracket is open upwards, so a salary above 2,894.28
            // still finds a row, and VALMAX holds its cap.
            auto t = open("KRDD9930.MMM");
            RowWriter w(*t);
            const double rows[4][2] = {
                {0.00, 868.29}, {868.30, 1140.00}, {1140.01, 1447.14}, {1447.15, kTop}};
            for (const auto &r : rows)
                w.set("VALINF", r[0])
                    .set("VALSUP", r[1])
                    .set("ALIQUOTA", 11.0)
                    .set("VALMAX", inssMax)
                    .append();
        }
        // Monthly values in the order the calculation reads them.
        {
            // The minimum wage changes with the month: 350.00 from January to March, 380.00 from
            // April on.
            const double minimo = m_opt.month >= 4 ? 380.00 : 350.00;
            // The rows carry no code, just a description and a value, so their position identifies
            // them. A new value inserted in the middle would shift the meaning of those after it.
            const struct {
                const char *descricao;
                double valor;
            } rows[] = {
                {"SALÁRIO MÍNIMO", minimo},
                {"SALÁRIO FAMÍLIA - 1ª FAIXA", 23.08},
                {"SALÁRIO FAMÍLIA - 2ª FAIXA", 16.26},
                {"LIMITE DA 1ª FAIXA", 449.93},
                {"LIMITE DA 2ª FAIXA", 676.27},
                {"DEDUCAO POR DEP.IRRF", 132.05},
                {"SALÁRIO FAMÍLIA PRÓPRIO - 1ª FAIXA", 23.08},
                {"SALÁRIO FAMÍLIA PRÓPRIO - 2ª FAIXA", 16.26},
                {"LIMITE DA 1ª FAIXA - REGIME PRÓPRIO", 449.93},
                {"LIMITE DA 2ª FAIXA - REGIME PRÓPRIO", 676.27},
            };
            auto t = open("KRDD9909.MMM");
            RowWriter w(*t);
            for (const auto &r : rows)
                w.set("DESCRICAO", QString::fromUtf8(r.descricao)).set("VALOR", r.valor).append();
        }
    }

    void events()
    {
        auto t = open("KRDD9910.DBF");
        auto c = open("KRDW9910.DBF");
        RowWriter w(*t);
        RowWriter wc(*c);
        // Each event gives one row in each of two tables, joined by CODIGO: the payroll definition
        // in KRDD9910 and the court data in KRDW9910.
        for (const Event &e : kEvents) {
            const QString ch = QStringLiteral("S");
            w.set("CODIGO", QString::fromLatin1(e.codigo))
                .set("DESCRICAO", QString::fromUtf8(e.descricao))
                .set("ABREVIA", QString::fromLatin1(e.abrevia))
                .set("NATUREZA", QString(QLatin1Char(e.natureza)))
                .set("PERMANEN", QString(QLatin1Char(e.permanen)))
                .set("TIPO", QString(QLatin1Char(e.tipo)))
                .set("INCIDE", QString(QLatin1Char(e.incide)))
                .set("INCIDEIRRF", QString(QLatin1Char(e.incideIrrf)))
                .set("VALOR", 0.0)
                .set("OBS", QString::fromLatin1(e.obs))
                .set("INCIDE13", e.natureza == 'P' ? ch : QStringLiteral("N"))
                .set("INCIDEATS", QStringLiteral("N"))
                .set("INCIDEFER", e.natureza == 'P' ? ch : QStringLiteral("N"))
                .set("INCIDEADI", QStringLiteral("N"))
                .append();
            // FLAGS starts with two characters, nature and budget class: "1O" for a budget earning
            // such as K1, "1E" for the family allowance W5, and "2" followed by a blank for a
            // deduction.
            QString flags = QLatin1String(e.natureza == 'P' ? "1" : "2");
            flags += QLatin1Char(e.classe);
            // Every item has its creating law and decree; the loose overtime ends by a decree of the month.
            wc.set("CODIGO", QString::fromLatin1(e.codigo))
                .set("CODTCM", QString::fromLatin1(e.codTcm))
                .set("DESCTOTAL", QString::fromUtf8(e.descricao))
                .set("FLAGS", flags)
                .set("STATUS", QStringLiteral("1"))
                .set("TIPAMPARO", QStringLiteral("1"))
                .set("NUMAMPARO", numeroAto(123, 1990))
                .set("DATAMPARO", QDate(1990, 3, 15))
                .set("PUBAMPARO", QDate(1990, 3, 16))
                .set("TIPDECRETO", QStringLiteral("2"))
                .set("NUMDECRETO", numeroAto(45, 1990))
                .set("DATDECRETO", QDate(1990, 4, 2))
                .set("PUBDECRETO", QDate(1990, 4, 3));
            // Just the loose overtime has a second pair of acts, all dated in the demo month. The
            // other events leave these columns blank, because append has cleared the row.
            if (qstrcmp(e.codigo, "05") == 0)
                wc.set("TIPAMPEXT", QStringLiteral("1"))
                    .set("NUMAMPEXT", numeroAto(321, kAno))
                    .set("DATAMPEXT", inMonth(5))
                    .set("PUBAMPEXT", inMonth(6))
                    .set("TIPDECEXT", QStringLiteral("2"))
                    .set("NUMDECEXT", numeroAto(77, kAno))
                    .set("DATDECEXT", inMonth(10))
                    .set("PUBDECEXT", inMonth(11));
            wc.append();
        }
    }

    void banks()
    {
        // Both entities register the same banks, but with the city, state and postal code of the
        // entity being built.
        auto t = open("KRDD9911.DBF");
        RowWriter w(*t);
        for (const Bank &b : kBanks)
            w.set("NUMBANCO", QString::fromLatin1(b.numero))
                .set("NOMEBANCO", QString::fromLatin1(b.nome))
                .set("NUMAGENCIA", agencia(b))
                .set("NOMAGENCIA", QString::fromLatin1(b.nomeAgencia))
                .set("CIDBANCO", m_e->cidade)
                .set("UFBANCO", m_e->uf)
                .set("ENDBANCO", QString::fromLatin1(b.endereco))
                .set("BAIBANCO", QStringLiteral("CENTRO"))
                .set("CEPBANCO", m_e->cep)
                .append();
    }

    void schools()
    {
        // The codes are referred to by registry: teachers of department 002002 get "003", the
        // other teachers "001" or "002". A school removed here would leave servants pointing at a
        // missing code.
        auto t = open("KRDD9924.DBF");
        RowWriter w(*t);
        w.set("CODIGO", QStringLiteral("001"))
            .set("ESCOLA", QStringLiteral("E.M.E.F. JOSÉ DE ALENCAR"))
            .append();
        w.set("CODIGO", QStringLiteral("002"))
            .set("ESCOLA", QStringLiteral("E.M.E.F. RACHEL DE QUEIROZ"))
            .append();
        w.set("CODIGO", QStringLiteral("003"))
            .set("ESCOLA", QStringLiteral("CRECHE MUNICIPAL PEQUENO PRÍNCIPE"))
            .append();
    }

    void positions()
    {
        auto t = open("KRDDXX05.MMM");
        auto c = open("KRDW9905.DBF");
        RowWriter w(*t);
        RowWriter wc(*c);
        for (const Position &p : kPositions) {
            // The title is cut to 33 characters after decoding from UTF-8, so the limit counts
            // letters and an accented one is not split.
            w.set("CODIGO", QString::fromLatin1(p.codigo))
                .set("CARGO", QString::fromUtf8(p.cargo).left(33))
                .set("CBO", QString::fromLatin1(p.cbo))
                .set("SALARIO", p.salario)
                .set("HORATRAB", QString::fromLatin1(p.horTrab))
                .set("HORABASE", QString::fromLatin1(p.horBase))
                .set("DIARIA", 0.0)
                .set("VALAULA", 0.0)
                .append();
            // Court data: the secretary is a political office, the others permanent posts; half of them give
            // the servants' court letters, the others leave them to the bond (the last letter is the title).
            const bool secretario = qstrcmp(p.codigo, "009") == 0;
            const int n = QString::fromLatin1(p.codigo).toInt();
            // A letter from A to L. Position 003 gives D and position 012 gives A again, since 12
            // % 12 is 0.
            const QString titulo(QChar(u'A' + n % 12));
            // For a non-SAGRES entity, position 009 is type "E" with TCMDADOS "BCCE". Position 003
            // is odd and gets "AAAD"; position 004 is even and gets three blanks and "E". The
            // blanks have to stay, because the title letter counts by its place. NIVELESC is "9"
            // for CBO codes that begin with 2.
            wc.set("CODIGO", QString::fromLatin1(p.codigo))
                .set("STATUS", QStringLiteral("1"))
                // SAGRES takes the type as a digit 1-5, SIAI as a letter.
                .set("TIPOCARGO", m_e->sagres ? (secretario ? QStringLiteral("2") : QStringLiteral("1"))
                                              : (secretario ? QStringLiteral("E") : QStringLiteral("B")))
                .set("TCMDADOS", secretario ? QStringLiteral("BCCE") : n % 2 ? QStringLiteral("AAA") + titulo
                                                                              : QStringLiteral("   ") + titulo)
                .set("CODTCM", QString::fromLatin1(p.codigo))
                .set("NUMVAGAS", secretario ? 5 : 100)
                .set("NIVELESC", QString::fromLatin1(p.cbo).startsWith(QLatin1Char('2')) ? QStringLiteral("9")
                                                                                        : QStringLiteral("5"))
                .set("TIPCRIA", QStringLiteral("1"))
                .set("LEICRIA", QStringLiteral("12"))
                .set("DATCRIA", QDate(1990, 2, 20))
                .set("TIPREGJUR", QStringLiteral("1"))
                .set("LEIREGJUR", QStringLiteral("123"))
                .set("DATREGJUR", QDate(1990, 3, 15))
                .set("TIPREGPREV", QStringLiteral("1"))
                .set("LEIREGPREV", QStringLiteral("210"))
                .set("DATREGPREV", QDate(1993, 12, 20))
                .append();
        }
    }

    void departmentsTables()
    {
        auto t = open("KRDDXX06.MMM");
        auto c = open("KRDW9906.DBF");
        RowWriter w(*t);
        RowWriter wc(*c);
        for (const Department &d : departments()) {
            // The budget line of the fundamental education, shown by the listings by department.
            w.set("CODIGO", QString::fromLatin1(d.codigo))
                .set("DESCRICAO", QString::fromUtf8(d.descricao))
                .set("OBS", qstrcmp(d.codigo, "002001") == 0 ? QStringLiteral("DOT=0201.12361.0012") : QString())
                .append();
            // The accounting units: each secretaria a managing unit, each sector a budget unit of it.
            const QString codigo = QString::fromLatin1(d.codigo);
            // The same rule AbrirDadosOrgao applies in its query, so these rows are the ones it
            // returns for the demo.
            const bool secretaria = codigo.endsWith(QLatin1String("000"));
            // The unit number takes the second and third characters of the code. Department 001001
            // gives "UG=0000101 UO=0001001", and its secretaria 001000 gives "UG=0000101", so a
            // sector names the unit it belongs to.
            const QString ug = QStringLiteral("00001") + codigo.mid(1, 2);
            // A secretaria gets a CNPJ of its own under the entity's first eight digits: 07654321
            // and 0010 for department 001000, with check digits computed. A sector's is left
            // empty. The house number below also follows from the code, 110 for 001000 and 120 for
            // 002000.
            wc.set("CODIGO", codigo)
                .set("CIDADE", m_e->cidade)
                .set("UF", m_e->uf)
                .set("CODORGAO", QString::fromLatin1(d.orgao))
                .set("STATUS", QStringLiteral("1"))
                .set("TIPOORGAO", codigo == QLatin1String("005000") ? QStringLiteral("A") : QStringLiteral("C"))
                .set("NUMCONTAB", secretaria ? QStringLiteral("UG=") + ug
                                             : QStringLiteral("UG=") + ug + QStringLiteral(" UO=00") +
                                                   codigo.mid(1, 2) + codigo.right(3))
                .set("CGC", secretaria ? cnpj(m_e->cnpjBase.left(8) + codigo.left(4)) : QString());
            // A secretaria answers at its own address.
            if (secretaria)
                wc.set("ENDERECO", (m_e->logradouro.left(30)).leftJustified(35, QLatin1Char(' ')) +
                                       QStringLiteral("%1").arg(100 + codigo.mid(1, 2).toInt() * 10, 5, 10,
                                                                QLatin1Char('0')))
                    .set("BAIRRO", QStringLiteral("CENTRO"))
                    .set("CEP", m_e->cep)
                    .set("FONE", QStringLiteral("88352101") + codigo.mid(1, 2))
                    .set("GESTOR", QStringLiteral("MARIA DO SOCORRO FEITOSA"));
            wc.append();
        }
    }

    // The servants, their payroll rows, complements and dependants.
    void registry(int servidores)
    {
        // The tables stay open together because each pass of the loop writes a servant to all of
        // them: the person, the month's payroll row, the complement and the children, linked by
        // MATRICULA.
        auto pessoal = open("KRDDXX01.MMM");
        auto folha = open("KRDDXX02.MMM");
        auto complemento = open("KRDW9915.DBF");
        auto dependentes = open("KRDD9912.DBF");
        RowWriter wp(*pessoal);
        RowWriter wf(*folha);
        RowWriter wc(*complemento);
        RowWriter wd(*dependentes);

        int totalWeight = 0;
        for (const Department &d : departments())
            totalWeight += d.weight;
        // Counts per admission year and not overall, because the registration contains the year:
        // 850001 and 060001 can both exist.
        QHash<int, int> sequence; // registration sequence per admission year
        int maxSequence = 0;
        // The first day of the demo month, against which the children's ages are judged.
        const QDate reference(kAno, m_opt.month, 1);

        for (int i = 0; i < servidores; ++i) {
            // A weighted choice: the roll is reduced by each weight until it falls inside one. A
            // roll of 7 becomes 5 after weight 2 and 1 after weight 4, and 1 is below weight 3, so
            // 001002 is taken. The roll is below the total, so the loop finds a department and
            // `dep` is not null afterwards.
            int roll = m_dice.below(totalWeight);
            const Department *dep = nullptr;
            for (const Department &d : departments()) {
                if (roll < d.weight) {
                    dep = &d;
                    break;
                }
                roll -= d.weight;
            }
            const Position &pos = kPositions[dep->positions.at(m_dice.below(int(dep->positions.size())))];
            const QString funcao = QString::fromLatin1(pos.codigo);
            // Position 013 is given to women and 011 to men; for the others 55 percent are women.
            // The two fixed cases do not use a draw, because the conditions stop early.
            const bool female =
                funcao == QLatin1String("013") || (funcao != QLatin1String("011") && m_dice.chance(55));
            // Admissions spread evenly over 1985-2006, so every year's registration sequence ("0000") has
            // room.
            int anoAdmissao;
            // Draws again when a year is full. The loop ends because the limit of 200000 servants
            // is below the 22 × 9999 = 219978 registrations available.
            do
                anoAdmissao = m_dice.between(1985, kAno - 1);
            while (sequence.value(anoAdmissao) >= 9999);
            const QDate admissao = randomDate(m_dice, anoAdmissao, anoAdmissao);
            // The latest birth year is 19 years before the admission year, so even someone born on
            // 31 December and admitted on 1 January is already 18.
            const QDate nascimento = randomDate(m_dice, 1950, anoAdmissao - 19);

            // The secretary has bond 3. Of the others 20 percent get bond 4, then 10 percent of
            // the rest bond 1, about 8 percent in all, and the remaining 72 percent keep bond 2.
            QString sistema = QStringLiteral("2");
            if (funcao == QLatin1String("009"))
                sistema = QStringLiteral("3");
            else if (m_dice.chance(20))
                sistema = QStringLiteral("4");
            else if (m_dice.chance(10))
                sistema = QStringLiteral("1");

            const int yy = admissao.year() % 100;
            // Incremented before use, so the first servant of a year has the sequence 1. The first
            // one of 2006 becomes 060001, followed by a dash and the check digit.
            const int seq = ++sequence[admissao.year()];
            // Tracks the highest sequence of all years, which is what the entity's row receives
            // after the loop.
            maxSequence = std::max(maxSequence, seq);
            const QString seis =
                QStringLiteral("%1%2").arg(yy, 2, 10, QLatin1Char('0')).arg(seq, 4, 10, QLatin1Char('0'));
            const QString matricula = seis + QLatin1Char('-') + DigitoModulo11(seis);

            // The bank comes from the first three entries of kBanks; the last two are registered
            // but pay no servant.
            const Bank &bank = kBanks[m_dice.below(3)];
            // Eleven digits, six zeros and five drawn ones. The check digit is added when the
            // account text is put together from bank, agency and account.
            const QString conta = QStringLiteral("000000") + m_dice.digits(5);
            const QString contaBanco =
                QString::fromLatin1(bank.numero) + agencia(bank) + conta + DigitoModulo11(conta);

            // Children: the family allowance until 14, the income-tax deduction until 21.
            const int filhos = m_dice.chance(55) ? m_dice.between(1, 3) : 0;
            int depSf = 0;
            int depIr = 0;
            const QString nome = personName(m_dice, female);
            // The last word of the parent's name becomes the children's surname, so the name has
            // to be drawn before them.
            const QString sobrenome = nome.section(QLatin1Char(' '), -1);
            for (int k = 0; k < filhos; ++k) {
                const bool menina = m_dice.chance(50);
                // A child is born at least 18 calendar years after the parent and not before 1988.
                // The latter keeps the income-tax deduction for all of them, since someone born in
                // 1988 turns 21 in 2009, after the demo year. The range cannot be empty: the
                // latest parent is born in 1987, which gives 2005 to 2006.
                const QDate nasc = randomDate(m_dice, std::max(nascimento.year() + 18, 1988), kAno - 1);
                const QDate baixaSf = nasc.addYears(14);
                const QDate baixaIr = nasc.addYears(21);
                // A strict comparison: a child who turns 14 on the first day of the month no
                // longer counts, one who turns 14 the day after still does.
                const bool sf = baixaSf > reference;
                const bool ir = baixaIr > reference;
                // Adds 1 for true and 0 for false. Both counts go to the person and the payroll
                // row, so they match the dependant rows written here.
                depSf += sf;
                depIr += ir;
                const QString nomeDep =
                    (m_dice.pick(menina ? femaleNames() : maleNames()) + QLatin1Char(' ') + sobrenome)
                        .left(39);
                // NOMEDEP holds two values: the name, cut and padded to 39 characters, and the
                // relationship letter as the 40th, the same letter as in PARENT.
                wd.set("MATRICULA", matricula)
                    .set("NOMEDEP", nomeDep.leftJustified(39, QLatin1Char(' ')) + QLatin1Char('F'))
                    .set("NASCDEP", nasc)
                    .set("DEPSF", sf)
                    .set("BAIXASF", monthYear(baixaSf))
                    .set("DEPIR", ir)
                    .set("BAIXAIR", monthYear(baixaIr))
                    .set("SEXO", menina ? QStringLiteral("2") : QStringLiteral("1"))
                    .set("PARENT", QStringLiteral("F"))
                    .append();
            }

            // Stays empty for a servant who is not a teacher.
            QString codesc;
            if (funcao == QLatin1String("003"))
                codesc = dep->codigo == QLatin1String("002002")
                             ? QStringLiteral("003")
                             : (m_dice.chance(50) ? QStringLiteral("001") : QStringLiteral("002"));

            // The set calls run in the order written, and many of them draw, so moving one changes
            // the values of those after it for the same seed. LOTACAO goes through lotacaoDe, so a
            // servant drawn into a secretaria is lodged in its sector. ENDERECO is cut or padded
            // to 30 characters before the five-digit number. DTOPCAO is filled for bond 1 and null
            // for the rest.
            wp.set("MATRICULA", matricula)
                .set("SISTEMA", sistema)
                .set("LOTACAO", lotacaoDe(*dep))
                .set("NOME", nome)
                .set("FUNCAO", funcao)
                .set("NOMEPAI", personName(m_dice, false))
                .set("NOMEMAE", personName(m_dice, true))
                .set("DTNASC", nascimento)
                .set("CIDNASC", m_dice.chance(70) ? m_e->cidade : QStringLiteral("FORTALEZA"))
                .set("UFNASC", m_e->uf)
                .set("ENDERECO",
                     (QStringLiteral("RUA ") + m_dice.pick(surnames()) + QLatin1Char(' ') +
                      m_dice.pick(surnames()))
                             .leftJustified(30, QLatin1Char(' '), true) +
                         QStringLiteral("%1").arg(m_dice.between(1, 1999), 5, 10, QLatin1Char('0')))
                .set("BAIRRO", m_dice.chance(50) ? QStringLiteral("CENTRO") : QStringLiteral("SÃO FRANCISCO"))
                .set("CEP", m_e->cep)
                .set("CIDADE", m_e->cidade)
                .set("UF", m_e->uf)
                .set("FONE", QStringLiteral("883521") + m_dice.digits(4))
                .set("SEXO", female ? QStringLiteral("2") : QStringLiteral("1"))
                .set("ESTCIVIL", QString::number(m_dice.between(1, 3)))
                .set("GRINSTR",
                     QString::number(funcao == QLatin1String("003") || funcao == QLatin1String("004") ||
                                             funcao == QLatin1String("005")
                                         ? 9
                                         : m_dice.between(3, 7)))
                .set("DTADMISSAO", admissao)
                .set("DTOPCAO", sistema == QLatin1String("1") ? QVariant(admissao) : QVariant())
                .set("IDENTIDADE", m_dice.digits(10))
                .set("ORGAOIDENT", QStringLiteral("SSP/CE"))
                .set("DTIDENT", nascimento.addYears(18))
                .set("CPF", newCpf(m_dice))
                .set("CARTPROF", m_dice.digits(7) + m_dice.digits(4) + m_e->uf)
                .set("TITELEITOR", newVoterCard(m_dice))
                .set("CONTABANCO", contaBanco)
                .set("HORTRAB", QString::fromLatin1(pos.horTrab))
                .set("HORBASE", QString::fromLatin1(pos.horBase))
                .set("NUMDEPSF", depSf)
                .set("PISPASEP", newPis(m_dice))
                .set("NUMDEPIR", depIr)
                .set("CODESC", codesc)
                .append();

            // The month's payroll row: salary and the servant's events; the computed values wait for the
            // program's full recalculation of the month.
            wf.set("MATRICULA", matricula)
                .set("DIAS", 30)
                .set("SALARIO", pos.salario)
                .set("TIPAULAS", QStringLiteral("0"))
                .set("TIPFALTAS", QStringLiteral("0"))
                .set("VALETRANSP", QStringLiteral("0"))
                .set("CONTRSIND", QStringLiteral("0"))
                .set("NUMDEPSF", depSf)
                .set("NUMDEPIR", depIr);
            // One absence in the month: two days of the second servant.
            if (i == 1)
                wf.set("NUMFALTAS", 2.0);
            // Numbers the event columns of the payroll row: the first event goes to COD1, PERC1
            // and VALOR1, the next to COD2 and so on, with no gaps.
            int slot = 1;
            QStringList eventos;
            // Writes the event to the next slot and also notes its code in `eventos`, from which
            // itensPagos later grants the item. An event set without this helper would be missing
            // from the court's concessions.
            auto event = [&](const char *code, double perc, double valor) {
                eventos << QString::fromLatin1(code);
                const QByteArray n = QByteArray::number(slot++);
                wf.set(("COD" + n).constData(), QString::fromLatin1(code))
                    .set(("PERC" + n).constData(), perc)
                    .set(("VALOR" + n).constData(), valor);
            };
            // A teacher's 20 percent of 900.00 is stored as 180.00, together with the percentage.
            if (funcao == QLatin1String("003"))
                event("03", 20.0, pos.salario * 0.20);
            // The amount is 20 percent of 350.00 and does not depend on the servant's salary.
            if (funcao == QLatin1String("004") || funcao == QLatin1String("005") ||
                funcao == QLatin1String("011"))
                event("02", 20.0, 70.00);
            if (sistema == QLatin1String("3"))
                event("01", 0.0, 600.00);
            // About 15 percent of the servants repay a loan, in whole tens from 50.00 to 250.00.
            if (m_dice.chance(15))
                event("50", 0.0, double(m_dice.between(5, 25)) * 10.0);
            wf.append();
            // The values are given by position, so they have to follow the member order of
            // Servidor. The last one repeats the test that set NUMFALTAS, and the two have to
            // change together.
            m_servidores.append({matricula, admissao, eventos, sistema, pos.salario, depIr, i == 1});

            // RAISVINC follows the bond: 10 for bond 1, 30 for bond 2 and 35 for the others.
            wc.set("MATRICULA", matricula)
                .set("BRASILEIRO", QStringLiteral("S"))
                .set("CODNACION", QStringLiteral("10"))
                .set("NACIONALID", QStringLiteral("BRASILEIRA"))
                .set("NATURALIZA", QStringLiteral("N"))
                .set("DTPOSSE", admissao)
                .set("TIPOADMIS", QStringLiteral("1"))
                .set("DEFICIENTE", QStringLiteral("N"))
                .set("RAISVINC", sistema == QLatin1String("1")   ? QStringLiteral("10")
                                 : sistema == QLatin1String("2") ? QStringLiteral("30")
                                                                 : QStringLiteral("35"))
                .set("RAISTRAB", QStringLiteral("1"))
                .set("RAISCOR", QString::number(m_dice.between(1, 6)))
                .set("CALCINSS", QStringLiteral("S"))
                .set("CALCIRRF", QStringLiteral("S"))
                .set("CALCPREV", QStringLiteral("S"))
                .set("CALCSALFAM", QStringLiteral("S"));
            // The appointment act and its legal basis; a third of the servants carry their own court letters
            // (PARAMTCM: situação, forma, relação, regime jurídico, regime previdenciário).
            const QDate ato = admissao.addDays(-m_tribunal.between(3, 20));
            // The act is dated 3 to 20 days before the admission and numbered with the servant's
            // sequence of that year, so two servants of one year do not share a number.
            wc.set("TIPDECRETO", QStringLiteral("2"))
                .set("NUMDECRETO", numeroAto(seq, admissao.year()))
                .set("DTDECRETO", ato)
                .set("TIPAMPARO", QStringLiteral("1"))
                .set("NUMAMPARO", numeroAto(123, 1990))
                .set("DATAMPARO", QDate(1990, 3, 15))
                .set("PUBAMPARO", QDate(1990, 3, 16));
            // Every servant carries them, his situation that of his bond: commissioned ("B") or in a post
            // ("A"). (The dice are drawn as before, so that the rest of the court data stays the same.)
            if (m_tribunal.chance(33))
                m_tribunal.below(3);
            const QChar situacao = sistema == QLatin1String("3") ? QChar(u'B') : QChar(u'A');
            // Five letters, one per field: bond 2 gives "AAABB", bond 3 "BAAAA" and the others
            // "AAAAA".
            wc.set("PARAMTCM", QString(situacao) + QStringLiteral("AA") +
                                   (sistema == QLatin1String("2") ? QStringLiteral("BB") : QStringLiteral("AA")));
            wc.append();
        }

        // The entity's last registration sequence, so that a new admission never repeats a number.
        auto t = open("KRDD9903.DBF");
        // Record 1 is the row written by entity. The value is the highest sequence reached in a
        // single admission year, not the number of servants; without servants it stays 0.
        t->setValue(1, t->fieldIndex(QStringLiteral("SEQMATRIC")), maxSequence);
    }

    // What courtRecords and decimoTerceiro need of a servant, kept so that they do not have to
    // read the tables back. registry fills it by position, so the member order matters.
    struct Servidor {
        QString matricula;
        QDate admissao;
        QStringList eventos; // the codes of the payroll row's events that are items of the servant
        QString sistema;     // the bond
        double salario = 0;
        int depIr = 0;
        bool faltas = false; // absent some days of the month
    };

    // The general regime (INSS) for celetistas, commissioned, contracted and political agents; the
    // municipality's own pension for the rest (the entity's VINCnINSS / VINCnPREV).
    static bool regimeGeral(const QString &sistema)
    {
        // registry hands out bonds 1 to 4; bond 7 is listed so that the answer agrees with the
        // VINCnINSS columns of entity.
        return sistema == QLatin1String("1") || sistema == QLatin1String("3") || sistema == QLatin1String("4") ||
               sistema == QLatin1String("7");
    }

    // The fixed items the month's calculation may pay a servant (the salary, the contribution of his regime,
    // the income tax, the family allowance, the absences), besides the events of his payroll row: all of
    // them are granted to him, so that no paid item goes to the court without its concession.
    static QStringList itensPagos(const Servidor &s)
    {
        // A statutory teacher with a loan gets K1, W1, K9, W5, 03 and 50. Under the general regime
        // K8 takes the place of W1.
        QStringList itens = {QStringLiteral("K1"), regimeGeral(s.sistema) ? QStringLiteral("K8") : QStringLiteral("W1"),
                             QStringLiteral("K9"), QStringLiteral("W5")};
        if (s.faltas)
            itens << QStringLiteral("K7");
        // Skips a code already listed, so a servant does not get two rows for the same item in
        // KRDW9933.
        for (const QString &e : s.eventos)
            if (!itens.contains(e))
                itens << e;
        return itens;
    }

    // The court's own records of a few servants, so that every court file has something to say: daily
    // allowances, leaves, termination acts, a re-admission; the first servants keep none (their windows start
    // empty). Every servant's paid items are granted, with their acts.
    void courtRecords()
    {
        // Servants with an index below 10 get no acts of their own. The conditions further down
        // count from 0, so the second registry, with indexes up to 11, reaches just one of them:
        // the daily allowance of index 10.
        constexpr int kPrimeiros = 10;
        auto diarias = open("KRDW9927.DBF");
        auto afastamentos = open("KRDW9917.DBF");
        auto atos = open("KRDW9928.DBF");
        auto itens = open("KRDW9933.DBF");
        auto complemento = open("KRDW9915.DBF");
        RowWriter wd(*diarias);
        RowWriter wa(*afastamentos);
        RowWriter wt(*atos);
        RowWriter wi(*itens);
        const QString ano = QString::number(kAno);
        const QString mes = MesNumero(m_out.mes);
        // These counters limit the number of records and also vary the act numbers and dates, so
        // two records do not coincide.
        int diaria = 0, afastamento = 0, desligamento = 0;
        bool reingresso = false;
        for (int i = 0; i < m_servidores.size(); ++i) {
            const Servidor &s = m_servidores.at(i);
            const bool atosProprios = i >= kPrimeiros;
            // Selects the indexes 10, 17, 24 and 31, so all four allowances need at least 32
            // servants.
            if (atosProprios && i % 7 == 3 && diaria < 4) {
                ++diaria;
                // The departures fall on the days 7, 12, 17 and 22 of the month.
                const QDate saida = inMonth(2 + 5 * diaria);
                const int quantas = m_tribunal.between(1, 3);
                const double valor = 85.50;
                // The second allowance carries half a day more, marked "#.5" in OBS because
                // NUMDIARIAS holds the whole days. With 2 days the value is 85.50 × 2.5 = 213.75.
                wd.set("MATRICULA", s.matricula)
                    .set("ANODIARIAS", ano)
                    .set("MESDIARIAS", mes)
                    .set("NUMATO", QStringLiteral("%1/%2").arg(20 + diaria, 3, 10, QLatin1Char('0')).arg(ano))
                    .set("DTATO", saida.addDays(-2))
                    .set("MOTIVO", QStringLiteral("PARTICIPAÇÃO EM CAPACITAÇÃO DA SECRETARIA"))
                    .set("DESTINO", QStringLiteral("FORTALEZA").leftJustified(44, QLatin1Char(' ')) + m_e->uf)
                    .set("DTINICIO", saida)
                    .set("DTFIM", saida.addDays(quantas))
                    .set("OBS", diaria == 2 ? QStringLiteral("#.5") : QString())
                    .set("NUMDIARIAS", quantas)
                    .set("VALDIARIAS", valor)
                    .set("VALOR", valor * (quantas + (diaria == 2 ? 0.5 : 0.0)))
                    .set("DATEMPENHO", saida.addDays(-1))
                    .set("NUMEMPENHO", QStringLiteral("%1").arg(300 + diaria, 8, 10, QLatin1Char('0')))
                    .set("SUBEMPENHO", QStringLiteral("001"))
                    .set("NOTAPAGAM", QStringLiteral("%1").arg(500 + diaria, 8, 10, QLatin1Char('0')))
                    .append();
            }
            // Reaches the indexes 16 and 27. The leave lies inside the demo month, from day 3 to
            // day 17 with the return on day 18, and its act numbers are 41 and 42.
            if (atosProprios && i % 11 == 5 && afastamento < 2) {
                ++afastamento;
                wa.set("MATRICULA", s.matricula)
                    .set("ANOREF", ano)
                    .set("MESREF", mes)
                    .set("CODAFAST", QStringLiteral("15"))
                    .set("DTINICIO", inMonth(3))
                    .set("DTFIM", inMonth(17))
                    .set("DTRETORNO", inMonth(18))
                    .set("MOTIVO", QStringLiteral("LICENÇA PARA TRATAMENTO DE SAÚDE"))
                    .set("DTPUBLIC", inMonth(4))
                    .set("NUMDECRETO", numeroAto(40 + afastamento, kAno))
                    .set("TEMPSERV", QStringLiteral("S"))
                    .set("CODTIPOATO", QStringLiteral("02"))
                    .append();
            }
            // Termination acts: one of the month, and an older one of a servant re-admitted this month.
            if (atosProprios && i % 13 == 12 && desligamento < 1) {
                // The first index that qualifies is 12, and the counter stops the others.
                ++desligamento;
                wt.set("MATRICULA", s.matricula)
                    .set("ANORESC", ano)
                    .set("MESRESC", mes)
                    .set("TIPDESLIG", QStringLiteral("D"))
                    .set("EXPDESLIG", QStringLiteral("2"))
                    .set("NUMDESLIG", numeroAto(90, kAno))
                    .set("DATDESLIG", inMonth(20))
                    .set("PUBDESLIG", inMonth(21))
                    .append();
            } else if (atosProprios && i % 13 == 6 && !reingresso && s.admissao.year() < kAno - 2) {
                // Taken by the first of the indexes 19, 32, 45 and so on whose admission was
                // before 2005, so the June 2006 termination comes after the admission. The flag
                // keeps it to one servant.
                reingresso = true;
                wt.set("MATRICULA", s.matricula)
                    .set("ANORESC", QString::number(kAno - 1))
                    .set("MESRESC", QStringLiteral("06"))
                    .set("TIPDESLIG", QStringLiteral("D"))
                    .set("EXPDESLIG", QStringLiteral("2"))
                    .set("NUMDESLIG", numeroAto(51, kAno - 1))
                    .set("DATDESLIG", QDate(kAno - 1, 6, 10))
                    .set("PUBDESLIG", QDate(kAno - 1, 6, 11))
                    .append();
                // The complement row exists since registry, so it is changed in place; a second
                // row would give the servant two complements.
                const QList<int> r = complemento->find({complemento->fieldIndex(QStringLiteral("MATRICULA"))},
                                                       {s.matricula});
                if (!r.isEmpty())
                    complemento->modify(r.first(), [&](QList<QVariant> &v) {
                        // Returns a reference into the row being edited, so the assignments below
                        // change the record itself. The names have to be columns of KRDW9915,
                        // because the index is not tested.
                        auto campo = [&](const char *nome) -> QVariant & {
                            return v[complemento->fieldIndex(QLatin1String(nome))];
                        };
                        campo("TPREINGRES") = QStringLiteral("A");
                        campo("EXREINGRES") = QStringLiteral("2");
                        campo("NUREINGRES") = numeroAto(12, kAno);
                        campo("DTREINGRES") = inMonth(2);
                        campo("PUREINGRES") = inMonth(3);
                        campo("EXAMPREING") = QStringLiteral("1");
                        campo("NUAMPREING") = numeroAto(123, 1990);
                        campo("DTAMPREING") = QDate(1990, 3, 15);
                        campo("PUAMPREING") = QDate(1990, 3, 16);
                    });
            }
            // The items paid, granted by an ordinance after the admission; a servant's events are suspended in
            // the month.
            for (const QString &codigo : itensPagos(s)) {
                // Thirty days after the admission, so the concession does not come before the
                // servant's entry.
                const QDate concessao = s.admissao.addDays(30);
                wi.set("MATRICULA", s.matricula)
                    .set("CODITEM", codigo)
                    .set("TIPEXPCON", QStringLiteral("2"))
                    // The number fits its 10 characters past the 99,999th servant too.
                    .set("NUMEXPCON", numeroAto(i % 100000, concessao.year()))
                    .set("DATEXPCON", concessao)
                    .set("PUBEXPCON", concessao.addDays(1));
                // From index 26 on, each 17th servant has his payroll events suspended. The fixed
                // items such as K1 are not in `eventos` and stay granted. Other items leave these
                // columns blank, since append clears the row.
                if (atosProprios && i % 17 == 9 && s.eventos.contains(codigo))
                    wi.set("TIPEXPSUSP", QStringLiteral("2"))
                        .set("NUMEXPSUSP", numeroAto(99, kAno))
                        .set("DATEXPSUSP", inMonth(15))
                        .set("PUBEXPSUSP", inMonth(16));
                wi.append();
            }
        }
    }

    // The year's 13th salary of every servant, as the year's closing of December would leave it: the
    // competence 13 of SEFIP and the 13th-salary parts of MANAD and RAIS have their rows.
    void decimoTerceiro()
    {
        auto t = open("KRDDXX14.DYY");
        RowWriter w(*t);
        // The brackets of the month's tables (see taxTables).
        const auto inss = [](double base) {
            // Takes the first bracket whose ceiling is not below the base, so the rows have to
            // stay in rising order. A base of 900 uses 8.65 percent and gives 77.85; above the
            // last ceiling the fixed cap below applies.
            const double faixas[4][2] = {{868.29, 7.65}, {1140.00, 8.65}, {1447.14, 9.00}, {2894.28, 11.00}};
            for (const auto &f : faixas)
                if (base <= f[0])
                    return base * f[1] / 100.0;
            return 318.37;
        };
        const auto irrf = [](double base) {
            if (base <= 1313.69)
                return 0.0;
            return base <= 2625.12 ? base * 0.15 - 197.05 : base * 0.275 - 525.19;
        };
        // Rounds to whole cents, so the stored deductions and the net add up to the salary.
        const auto centavos = [](double v) { return std::round(v * 100.0) / 100.0; };
        for (const Servidor &s : std::as_const(m_servidores)) {
            const double salario = s.salario;
            const double contribuicao = centavos(regimeGeral(s.sistema) ? inss(salario) : salario * 0.11);
            // For a salary of 1800.00 with bond 2 and no dependants the contribution is 198.00 and
            // the base 1602.00. The tax is 240.30 − 197.05 = 43.25, and the net 1558.75. The
            // 132.05 per dependant is the same amount taxTables stores for the month.
            const double imposto = centavos(std::max(0.0, irrf(salario - contribuicao - 132.05 * s.depIr)));
            // The contribution goes to INSS13 or to IMPOSTO13 according to the regime, with 0 in
            // the other. The row counts a full year of 12 twelfths for each servant, whatever the
            // admission date, and no advance.
            w.set("MATRICULA", s.matricula)
                .set("SALARIO1", salario)
                .set("AVOS1", 12)
                .set("SALARIO13", salario)
                .set("INSS13", regimeGeral(s.sistema) ? contribuicao : 0.0)
                .set("IMPOSTO13", regimeGeral(s.sistema) ? 0.0 : contribuicao)
                .set("IRRF13", imposto)
                .set("LIQUIDO13", centavos(salario - contribuicao - imposto))
                .append();
        }
    }

    // A document model in the documents folder, so that contracts and other documents can be made at once.
    void modeloDocumento()
    {
        const QString documentos = m_pasta + QStringLiteral("DOCUMENTOS");
        // A working folder inside the database folder, holding the parts of the document until
        // they are packed. It is emptied first, so the archive contains nothing but the files
        // written below.
        const QString fonte = m_pasta + QStringLiteral(".MODELO.TMP");
        QDir(fonte).removeRecursively();
        // The _rels and word folders have to exist beforehand, because opening a file for writing
        // does not create its folder.
        if (!QDir().mkpath(documentos) || !QDir().mkpath(fonte + QStringLiteral("/_rels")) ||
            !QDir().mkpath(fonte + QStringLiteral("/word")))
            throw std::runtime_error("cannot create " + documentos.toStdString());
        // Writes one part as UTF-8, the encoding the XML headers declare. A failure throws, and
        // run then removes the working folder with everything else.
        const auto grava = [&](const QString &nome, const QString &texto) {
            QFile f(fonte + u'/' + nome);
            const QByteArray bytes = texto.toUtf8();
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw std::runtime_error("cannot write " + f.fileName().toStdString());
        };
        // The smallest set of parts a Word document needs: the content types, the package
        // relationship that leads to the main part, and the main part itself. The names and paths
        // have to agree among the three.
        grava(QStringLiteral("[Content_Types].xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"));
        grava(QStringLiteral("_rels/.rels"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
        QString corpo;
        // Each text becomes one paragraph. The names between « and » are placeholders and stay in
        // the model as they are. Escaping keeps a character such as & in an entity's name from
        // breaking the XML.
        for (const QString &p : {QStringLiteral("CONTRATO DE PRESTAÇÃO DE SERVIÇOS"),
                                 QStringLiteral("Contratante: ") + m_e->nome,
                                 QStringLiteral("Contratado(a): «NOME», matrícula «MATRICULA», CPF «CPF»."),
                                 QStringLiteral("Cargo: «CARGO». Admissão: «DTADMISSAO»."),
                                 m_e->cidade + QStringLiteral(", «DATA».")})
            corpo += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">") + p.toHtmlEscaped() +
                     QStringLiteral("</w:t></w:r></w:p>");
        grava(QStringLiteral("word/document.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body>") +
                  corpo + QStringLiteral("</w:body></w:document>"));
        const shell::ZipResult r = shell::writeZip(fonte, documentos + QStringLiteral("/CONTRATO.docx"), {});
        // Removed before the result is checked, so the working folder goes whether or not the
        // packing succeeded.
        QDir(fonte).removeRecursively();
        if (!r.ok())
            throw std::runtime_error("cannot write the document model: " + r.error.toStdString());
    }

    DemoOptions m_opt;
    // Points at the static entities, so no ownership is involved. The first one is the main
    // entity.
    QList<const Entidade *> m_entidades;
    // The entity being built, its folder and its dice.
    const Entidade *m_e = nullptr;
    QString m_pasta;
    QString m_prefixo;
    Dice m_dice;
    Dice m_tribunal;
    // Servants of the entity being built, in the order registry made them. courtRecords picks its
    // cases by the index in this list.
    QList<Servidor> m_servidores;
    DemoInstallation m_out;
    // Turns templates into file names for the entity being built; createEmptyTables and fileName
    // both use it, so a table is opened under the name it was created with.
    TableNaming m_naming;
};

} // namespace

// The builder lives for this one call. On failure the exception reaches the caller after the new
// folder has been removed; an installation that already existed is left as it was.
DemoInstallation createDemoInstallation(const QString &root, const DemoOptions &options)
{
    return Builder(root, options).run();
}

// Only computes the path, without creating or checking anything, so it can be called before the
// installation exists. The second entity's folder is reported through DemoInstallation instead.
QString demoDatabaseFolder(const QString &root)
{
    return pastaBanco(root, entidadePrincipal());
}

} // namespace krd
