#include "files/sim/leitura_sim.h"

#include "data/tablenames.h"
#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace krd::files {

void soltaAParte(std::shared_ptr<void> objetos)
{
    static std::mutex trava;
    static std::future<void> anterior; // its destructor waits for the last release
    const std::lock_guard<std::mutex> soUma(trava);
    if (anterior.valid())
        anterior.wait();
    // When no thread can be had, the task that holds them goes here, and they with it.
    try {
        anterior = std::async(std::launch::async, [o = std::move(objetos)]() mutable { o.reset(); });
    } catch (const std::system_error &) {
        anterior = {};
    }
}

// ---- texts kept in blocks ----

QString TextosEmBloco::guarda(QStringView texto)
{
    const qsizetype n = texto.size();
    char16_t *p = n > 0 ? lugar(n) : nullptr;
    if (!p)
        return n > 0 ? texto.toString() : QString(qsizetype(0), Qt::Uninitialized);
    std::copy_n(texto.utf16(), n, p);
    return fixa(n);
}

char16_t *TextosEmBloco::lugar(qsizetype n)
{
    if (n >= kMaiorTexto)
        return nullptr;
    if (m_resto < n + 1) {
        solta();
        auto [bloco, inicio] = QTypedArrayData<char16_t>::allocate(kBloco);
        Q_CHECK_PTR(bloco);
        // The references of all the texts the block can hold (each takes two characters at least) counted at
        // once, ours among them: a text kept takes one of them, the rest go back in solta().
        bloco->ref_.storeRelaxed(kReservadas + 1);
        m_bloco = bloco;
        m_livre = inicio;
        m_resto = kBloco;
        m_reservadas = kReservadas;
    }
    return m_livre;
}

QString TextosEmBloco::fixa(qsizetype escritos)
{
    if (escritos == 0)
        return QString(qsizetype(0), Qt::Uninitialized);
    char16_t *p = m_livre;
    p[escritos] = u'\0';
    m_livre += escritos + 1;
    m_resto -= escritos + 1;
    if (m_reservadas > 0)
        --m_reservadas;
    else
        m_bloco->ref();
    return QString(QString::DataPointer(m_bloco, p, escritos));
}

void TextosEmBloco::solta()
{
    // Ours and the references not handed out, at once; the block goes when no text of it is left.
    if (m_bloco && m_bloco->ref_.fetchAndAddOrdered(-(m_reservadas + 1)) == m_reservadas + 1)
        QTypedArrayData<char16_t>::deallocate(m_bloco);
    m_bloco = nullptr;
    m_livre = nullptr;
    m_resto = 0;
    m_reservadas = 0;
}

namespace {

// The order of QString::compare() (by character code), told inline: the sorts of a read compare many short
// texts.
bool antesNoTexto(const QString &a, const QString &b)
{
    const auto texto = [](const QString &s) {
        return std::u16string_view(reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size()));
    };
    return texto(a) < texto(b);
}

// A table of the connection's folder, found as the connection finds it; nullptr when there is none.
std::unique_ptr<xbase::Table> abre(const QString &pasta, const QString &tabela)
{
    const QString caminho = xbase::resolvePath(pasta, tabela);
    return xbase::Table::exists(caminho) ? xbase::Table::open(caminho, xbase::OpenMode::ReadOnly) : nullptr;
}
std::unique_ptr<xbase::Table> abre(const sql::Connection &db, const QString &tabela)
{
    return abre(db.folder(), tabela);
}

// One column as the SQL layer gives it: C the right-trimmed text, N and F a double (a whole number travels as
// an integer there, so -0 is 0), D a date, L a bool; null when blank. A text is decoded straight into the
// column's blocks (TextosEmBloco), so that reading it allocates nothing; a record that holds the same bytes
// as the one read before shares its QString (the same registration or code in consecutive rows).
class Coluna {
public:
    // nullopt when the table has no such column or it is of another type.
    static std::optional<Coluna> de(const xbase::Table &t, const QString &nome)
    {
        const int campo = t.fieldIndex(nome);
        if (campo < 0)
            return std::nullopt;
        Coluna c;
        switch (t.fields().at(campo).type) {
        case xbase::FieldType::Character: {
            c.m_texto.emplace(t, campo);
            const xbase::Table::FieldPlace lugar = t.fieldPlace(campo, xbase::FieldType::Character,
                                                                xbase::FieldType::Character);
            c.m_partilha = std::make_shared<Partilha>();
            c.m_partilha->inicio = lugar.offset;
            c.m_partilha->largura = lugar.length;
            break;
        }
        case xbase::FieldType::Numeric:
        case xbase::FieldType::Float:
            c.m_numero.emplace(t, campo);
            break;
        case xbase::FieldType::Date:
            c.m_data.emplace(t, campo);
            break;
        case xbase::FieldType::Logical:
            c.m_logico.emplace(t, campo);
            break;
        default:
            return std::nullopt;
        }
        return c;
    }
    static std::optional<Coluna> de(const xbase::Table &t, const char *nome) { return de(t, QLatin1String(nome)); }

    bool ehTexto() const { return m_texto.has_value(); }
    bool ehData() const { return m_data.has_value(); }

    QVariant valor(const char *registro, int recno) const
    {
        if (m_texto) {
            const QString s = texto(registro);
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        if (m_numero) {
            double d = 0;
            return m_numero->read(registro, recno, d) ? QVariant(d + 0.0) : QVariant();
        }
        if (m_data) {
            QDate d;
            return data(registro, recno, d) ? QVariant(d) : QVariant();
        }
        const xbase::Table::Logical l = m_logico->read(registro, recno);
        return l == xbase::Table::Logical::Null ? QVariant() : QVariant(l == xbase::Table::Logical::True);
    }
    // C: the text ("" when blank).
    QString texto(const char *registro) const
    {
        Partilha &p = *m_partilha;
        if (!p.seguidos)
            return lido(registro); // a column seldom the same in consecutive records
        const std::string_view bruto(registro + p.inicio, size_t(p.largura));
        if (p.temUltimo && bruto == p.ultimoBruto) {
            ++p.iguais;
            return p.ultimo;
        }
        if (++p.outros >= kAmostra && p.iguais * 4 < p.outros)
            p.seguidos = false;
        p.ultimo = lido(registro);
        p.ultimoBruto.assign(bruto);
        p.temUltimo = true;
        return p.ultimo;
    }
    // N, F: the value, 0 when blank.
    double numero(const char *registro, int recno) const
    {
        double d = 0;
        return m_numero->read(registro, recno, d) ? d + 0.0 : 0.0;
    }
    bool ehNumero() const { return m_numero.has_value(); }
    // D: false when blank.
    bool data(const char *registro, int recno, int &yyyymmdd) const
    {
        return m_data->read(registro, recno, yyyymmdd);
    }
    bool data(const char *registro, int recno, QDate &d) const
    {
        int v = 0;
        if (!m_data->read(registro, recno, v))
            return false;
        d = QDate::fromJulianDay(diaJuliano(v / 10000, v / 100 % 100, v % 100));
        return true;
    }
    QDate data(const char *registro, int recno) const
    {
        QDate d;
        data(registro, recno, d);
        return d;
    }

private:
    // The Julian day of a date the reader took (a year from 1, a day of its month), as QDate counts it: the
    // Gregorian rule's count from March, without QDate's checks, done already.
    static constexpr qint64 diaJuliano(int ano, int mes, int dia)
    {
        const int a = (14 - mes) / 12;
        const qint64 y = qint64(ano) + 4800 - a;
        const int m = mes + 12 * a - 3;
        return dia + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    }

    // The text read on its own, kept in the column's blocks (a long one alone).
    QString lido(const char *registro) const
    {
        const int n = m_texto->size(registro);
        if (n == 0)
            return QString(qsizetype(0), Qt::Uninitialized);
        TextosEmBloco &textos = m_partilha->textos;
        if (char16_t *lugar = textos.lugar(n)) {
            m_texto->read(registro, n, lugar);
            return textos.fixa(n);
        }
        QString s(n, Qt::Uninitialized);
        m_texto->read(registro, n, reinterpret_cast<char16_t *>(s.data()));
        return s;
    }

    // Reads before a column is judged: one whose value is the last record's less than once for four others is
    // not compared on.
    static constexpr size_t kAmostra = 256;
    struct Partilha {
        int inicio = 0, largura = 0; // the field's bytes in the record
        TextosEmBloco textos;        // the texts read
        std::string ultimoBruto;
        QString ultimo;
        size_t iguais = 0, outros = 0; // reads equal to the last one, reads of another value
        bool temUltimo = false, seguidos = true;
    };
    std::shared_ptr<Partilha> m_partilha; // the column's texts read so far
    std::optional<xbase::TextReader> m_texto;
    std::optional<xbase::NumberReader> m_numero;
    std::optional<xbase::DateReader> m_data;
    std::optional<xbase::LogicalReader> m_logico;
};

// Columns that must be there as text (or dates): nullopt otherwise.
std::optional<std::vector<Coluna>> colunasDe(const xbase::Table &t, std::initializer_list<const char *> nomes,
                                             bool datas = false)
{
    std::vector<Coluna> v;
    for (const char *nome : nomes) {
        std::optional<Coluna> c = Coluna::de(t, nome);
        if (!c || (datas ? !c->ehData() : !c->ehTexto()))
            return std::nullopt;
        v.push_back(std::move(*c));
    }
    return v;
}

// A table's records read in blocks, not through the map, while this lives: a pass in record order through the
// map costs a page fault every few pages. A record's bytes stay valid until the next read of the table.
struct EmBlocos {
    explicit EmBlocos(const xbase::Table &tabela) : t(tabela) { t.readInBlocks(true); }
    ~EmBlocos() { t.readInBlocks(false); }
    const xbase::Table &t;
};

// The live records of a table in record order, in blocks: `cada(registro, recno)`.
template <class F> void paraCadaRegistro(const xbase::Table &t, F &&cada)
{
    const EmBlocos emBlocos(t);
    for (int r = 1, n = t.recordCount(); r <= n; ++r) {
        const char *registro = t.recordData(r);
        if (registro[0] != '*')
            cada(registro, r);
    }
}

// Rows put in the order of a text key as the statements order them (NULL, here "", first; then by character
// code), rows of equal keys as they were; the rows handed back alone.
template <class Linha> QList<Linha> ordenadasPorTexto(std::vector<std::pair<QString, Linha>> &linhas)
{
    // The places are sorted, not the rows: a row is many texts to move.
    std::vector<size_t> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    const auto antes = [&](size_t a, size_t b) { return antesNoTexto(linhas[a].first, linhas[b].first); };
    if (!std::is_sorted(ordem.begin(), ordem.end(), antes))
        std::stable_sort(ordem.begin(), ordem.end(), antes);
    QList<Linha> out;
    out.reserve(qsizetype(linhas.size()));
    for (const size_t i : ordem)
        out.append(std::move(linhas[i].second));
    return out;
}

// A column of a typed record: its text (as textoDe gives the statement's value, or as stored with `bruto`) or
// its date.
template <class T> struct Campo {
    const char *coluna;
    QString T::*texto = nullptr;
    QDate T::*data = nullptr;
    bool bruto = false;
};

template <class T, size_t N> T registroDe(const RegistroSIM &r, const Campo<T> (&campos)[N])
{
    T v;
    for (const Campo<T> &c : campos) {
        const QVariant &valor = r.value(QLatin1String(c.coluna));
        if (c.texto)
            v.*c.texto = c.bruto ? valor.toString() : textoDe(valor);
        else
            v.*c.data = valor.toDate();
    }
    return v;
}

// The same of a table's record; a column the table lacks (nullopt) reads blank.
template <class T, size_t N>
void preenche(T &v, const std::vector<std::optional<Coluna>> &colunas, const Campo<T> (&campos)[N],
              const char *registro, int recno)
{
    for (size_t i = 0; i < N; ++i) {
        const std::optional<Coluna> &c = colunas[i];
        if (!c)
            continue;
        if (campos[i].texto)
            v.*campos[i].texto = c->ehTexto() ? c->texto(registro) : textoDe(c->valor(registro, recno));
        else
            v.*campos[i].data = c->ehData() ? c->data(registro, recno) : c->valor(registro, recno).toDate();
    }
}

// The columns of `campos` in a table; nullopt when one it has cannot be read, or (`todas`) one is missing.
template <class T, size_t N>
std::optional<std::vector<std::optional<Coluna>>> colunasDos(const xbase::Table &t, const Campo<T> (&campos)[N],
                                                              bool todas)
{
    std::vector<std::optional<Coluna>> v;
    for (const Campo<T> &c : campos) {
        if (t.fieldIndex(QLatin1String(c.coluna)) < 0 && !todas) {
            v.emplace_back();
            continue;
        }
        v.push_back(Coluna::de(t, c.coluna));
        if (!v.back())
            return std::nullopt;
    }
    return v;
}

// The servant's columns in the statement's order (MATRICULA first, DTADMISSAO last but one).
const Campo<ServidorSIM> kCamposServidor[] = {
    {"MATRICULA", &ServidorSIM::MATRICULA}, {"NOME", &ServidorSIM::NOME},
    {"LOTACAO", &ServidorSIM::LOTACAO},     {"CPF", &ServidorSIM::CPF},
    {"FUNCAO", &ServidorSIM::FUNCAO},       {"SISTEMA", &ServidorSIM::SISTEMA},
    {"NOMEPAI", &ServidorSIM::NOMEPAI},     {"NOMEMAE", &ServidorSIM::NOMEMAE},
    {"DTNASC", nullptr, &ServidorSIM::DTNASC}, {"ENDERECO", &ServidorSIM::ENDERECO},
    {"BAIRRO", &ServidorSIM::BAIRRO},       {"CEP", &ServidorSIM::CEP},
    {"CIDADE", &ServidorSIM::CIDADE},       {"UF", &ServidorSIM::UF},
    {"FONE", &ServidorSIM::FONE},           {"SEXO", &ServidorSIM::SEXO},
    {"ESTCIVIL", &ServidorSIM::ESTCIVIL},   {"GRINSTR", &ServidorSIM::GRINSTR},
    {"IDENTIDADE", &ServidorSIM::IDENTIDADE}, {"ORGAOIDENT", &ServidorSIM::ORGAOIDENT},
    {"TITELEITOR", &ServidorSIM::TITELEITOR}, {"DTADMISSAO", nullptr, &ServidorSIM::DTADMISSAO},
    {"OBS", &ServidorSIM::OBS},             {"OBS_1", &ServidorSIM::OBS_1}};
// Those of the personnel table (OBS_1 is the payroll's).
constexpr size_t kColunasPessoal = std::size(kCamposServidor) - 1;

const Campo<DadosTCMSIM> kCamposDadosTCM[] = {
    {"MATRICULA", &DadosTCMSIM::MATRICULA},   {"PARAMTCM", &DadosTCMSIM::PARAMTCM, nullptr, true},
    {"NUMDECRETO", &DadosTCMSIM::NUMDECRETO}, {"TIPDECRETO", &DadosTCMSIM::TIPDECRETO},
    {"TIPAMPARO", &DadosTCMSIM::TIPAMPARO},   {"NUMAMPARO", &DadosTCMSIM::NUMAMPARO},
    {"DTDECRETO", nullptr, &DadosTCMSIM::DTDECRETO}, {"DATAMPARO", nullptr, &DadosTCMSIM::DATAMPARO},
    {"PUBAMPARO", nullptr, &DadosTCMSIM::PUBAMPARO}, {"DTPOSSE", nullptr, &DadosTCMSIM::DTPOSSE}};

int diaDe(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

const Campo<ReingressoSIM> kCamposReingresso[] = {{"MATRICULA", &ReingressoSIM::MATRICULA},
                                                  {"NUMDECRETO", &ReingressoSIM::NUMDECRETO},
                                                  {"TPREINGRES", &ReingressoSIM::TPREINGRES},
                                                  {"EXREINGRES", &ReingressoSIM::EXREINGRES},
                                                  {"NUREINGRES", &ReingressoSIM::NUREINGRES},
                                                  {"DTREINGRES", nullptr, &ReingressoSIM::DTREINGRES},
                                                  {"PUREINGRES", nullptr, &ReingressoSIM::PUREINGRES},
                                                  {"EXAMPREING", &ReingressoSIM::EXAMPREING},
                                                  {"NUAMPREING", &ReingressoSIM::NUAMPREING},
                                                  {"DTAMPREING", nullptr, &ReingressoSIM::DTAMPREING},
                                                  {"PUAMPREING", nullptr, &ReingressoSIM::PUAMPREING}};

// The re-admissions dated in a period, read record by record in a pass over KRDW9915 (rows of equal
// registrations in record order, as the statement's loop gives them).
class LeitorReingressos {
public:
    // nullopt when the table's columns are not as the reading was written for.
    static std::optional<LeitorReingressos> de(const xbase::Table &t, const QDate &inicio, const QDate &fim)
    {
        if (!inicio.isValid() || !fim.isValid())
            return std::nullopt;
        auto colunas = colunasDos(t, kCamposReingresso, true);
        if (!colunas || !(*colunas)[0]->ehTexto() || !(*colunas)[5]->ehData())
            return std::nullopt;
        return LeitorReingressos(std::move(*colunas), diaDe(inicio), diaDe(fim));
    }
    void le(const char *registro, int recno)
    {
        // A blank date is NULL there, within no period.
        int dia = 0;
        if (!(*m_colunas[5]).data(registro, recno, dia) || dia < m_de || dia > m_ate)
            return;
        ReingressoSIM r;
        preenche(r, m_colunas, kCamposReingresso, registro, recno);
        QString matricula = r.MATRICULA;
        m_linhas.emplace_back(std::move(matricula), std::move(r));
    }
    QList<ReingressoSIM> lidos() { return ordenadasPorTexto(m_linhas); }

private:
    LeitorReingressos(std::vector<std::optional<Coluna>> colunas, int de, int ate)
        : m_colunas(std::move(colunas)), m_de(de), m_ate(ate)
    {
    }
    std::vector<std::optional<Coluna>> m_colunas;
    int m_de, m_ate;
    std::vector<std::pair<QString, ReingressoSIM>> m_linhas;
};

} // namespace

// ---- the servants ----

QList<ServidorSIM> ServidoresSIM(const Context &c)
{
    if (std::optional<QList<ServidorSIM>> lidos = servidoresLidos(c))
        return *lidos;
    return servidoresPorConsulta(c);
}

QList<ServidorSIM> servidoresPorConsulta(const Context &c)
{
    const selection::SelectionState &s = c.selection;
    auto tabela = [&](const char *modelo) { return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, c.mes()); };
    QStringList colunas;
    for (size_t i = 0; i < kColunasPessoal; ++i)
        colunas << QStringLiteral("PESSOAL.") + QLatin1String(kCamposServidor[i].coluna);
    QStringList sql;
    sql << QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(", FOLHA.OBS OBS_1")
        << QStringLiteral("FROM \"") + tabela("KRDDXX01.MMM") + QStringLiteral("\" PESSOAL LEFT OUTER JOIN \"") +
               tabela("KRDDXX02.MMM") + QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA)")
        << QStringLiteral("WHERE (1 = 1)");
    QVariantMap parametros;
    sql << condicoesDaSelecao(s, parametros);
    sql << QStringLiteral("ORDER BY PESSOAL.MATRICULA");
    QList<ServidorSIM> out;
    for (const RegistroSIM &r : selecionaSIM(*c.connection, sql.join(u'\n'), parametros))
        out.append(registroDe(r, kCamposServidor));
    return out;
}

namespace {

// The personnel's columns of a servant in a table, OBS_1 (the payroll's) left blank; nullopt when one is
// missing or cannot be read.
std::optional<std::vector<std::optional<Coluna>>> colunasDoPessoal(const xbase::Table &pessoal)
{
    std::optional<std::vector<std::optional<Coluna>>> colunas = colunasDos(pessoal, kCamposServidor, false);
    if (!colunas)
        return std::nullopt;
    // Every column of the personnel must be there, as the statement names them.
    colunas->pop_back();
    if (std::any_of(colunas->cbegin(), colunas->cend(), [](const auto &col) { return !col.has_value(); }))
        return std::nullopt;
    colunas->emplace_back();
    return colunas;
}

} // namespace

std::optional<QList<ServidorSIM>> servidoresLidos(const Context &c)
{
    return servidoresLidos(c, c.connection->folder());
}

std::optional<QList<ServidorSIM>> servidoresLidos(const Context &c, const QString &pasta)
{
    const selection::SelectionState &s = c.selection;
    if (!s.condicoes.CondicaoSelecao.trimmed().isEmpty())
        return std::nullopt;
    const bool periodo = s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"));
    if (periodo && (!s.periodo.DataDiaINI.isValid() || !s.periodo.DataDiaFIM.isValid()))
        return std::nullopt;
    auto tabela = [&](const char *modelo) { return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, c.mes()); };
    const QString tabelaPessoal = tabela("KRDDXX01.MMM");
    const std::unique_ptr<xbase::Table> pessoal = abre(pasta, tabelaPessoal);
    const std::unique_ptr<xbase::Table> folha = abre(pasta, tabela("KRDDXX02.MMM"));
    if (!pessoal || !folha)
        return std::nullopt;
    std::optional<std::vector<std::optional<Coluna>>> colunas = colunasDoPessoal(*pessoal);
    if (!colunas)
        return std::nullopt;
    const Coluna &matricula = *colunas->front(), &admissao = *(*colunas)[kColunasPessoal - 2];
    const std::optional<Coluna> matriculaFolha = Coluna::de(*folha, "MATRICULA"), obsFolha = Coluna::de(*folha, "OBS");
    if (!matricula.ehTexto() || (periodo && !admissao.ehData()) || !matriculaFolha || !matriculaFolha->ehTexto() ||
        !obsFolha)
        return std::nullopt;
    // The payroll rows of each registration, in record order (a blank registration joins none): its first and
    // last record, each record followed by the next of its registration (0 after the last); and their OBS.
    QHash<QString, std::pair<int, int>> daFolha;
    daFolha.reserve(folha->recordCount());
    std::vector<int> seguinte(size_t(folha->recordCount()) + 1, 0);
    std::vector<QString> obs(size_t(folha->recordCount()) + 1);
    paraCadaRegistro(*folha, [&](const char *registro, int recno) {
        const QString m = matriculaFolha->texto(registro);
        if (m.isEmpty())
            return;
        std::pair<int, int> &registros = daFolha[m];
        if (registros.first == 0)
            registros.first = recno;
        else
            seguinte[size_t(registros.second)] = recno;
        registros.second = recno;
        obs[size_t(recno)] =
            obsFolha->ehTexto() ? obsFolha->texto(registro) : textoDe(obsFolha->valor(registro, recno));
    });
    const int inicio = periodo ? diaDe(s.periodo.DataDiaINI) : 0, fim = periodo ? diaDe(s.periodo.DataDiaFIM) : 0;
    // The rows' places first (a personnel record with each of its payroll records, 0 for none), in record
    // order; then each servant read, in the same order, straight into his place in the list.
    struct Linha {
        QString matricula;
        int pessoal, folha;
    };
    std::vector<Linha> linhas;
    linhas.reserve(size_t(pessoal->recordCount()));
    paraCadaRegistro(*pessoal, [&](const char *registro, int recno) {
        int dia = 0;
        if (periodo && !(admissao.data(registro, recno, dia) && dia >= inicio && dia <= fim))
            return;
        const QString m = matricula.texto(registro);
        const auto pagos = m.isEmpty() ? daFolha.cend() : daFolha.constFind(m);
        if (pagos == daFolha.cend()) {
            linhas.push_back({m, recno, 0});
            return;
        }
        for (int r = pagos->first; r > 0; r = seguinte[size_t(r)])
            linhas.push_back({m, recno, r});
    });
    std::vector<size_t> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    const auto antes = [&](size_t a, size_t b) {
        return antesNoTexto(linhas[a].matricula, linhas[b].matricula);
    };
    if (!std::is_sorted(ordem.begin(), ordem.end(), antes))
        std::stable_sort(ordem.begin(), ordem.end(), antes);
    std::vector<size_t> lugar(linhas.size());
    for (size_t k = 0; k < ordem.size(); ++k)
        lugar[ordem[k]] = k;
    // The registration is the one read above.
    colunas->front().reset();
    QList<ServidorSIM> out(qsizetype(linhas.size()));
    ServidorSIM *servidores = out.data();
    const auto preencheParte = [&](const xbase::Table &t, const std::vector<std::optional<Coluna>> &cols,
                                   size_t de, size_t ate) {
        const EmBlocos emBlocos(t);
        for (size_t i = de; i < ate; ++i) {
            const Linha &l = linhas[i];
            ServidorSIM &v = servidores[lugar[i]];
            v.MATRICULA = l.matricula;
            preenche(v, cols, kCamposServidor, t.recordData(l.pessoal), l.pessoal);
            v.OBS_1 = obs[size_t(l.folha)];
        }
    };
    // Many servants are read in parts, each of the others through a table object and columns of its own on
    // another thread (a table object belongs to one thread); a part whose table cannot be had so is read here
    // afterwards.
    const size_t n = linhas.size(), partes = partesDe(n);
    const auto limite = [n, partes](size_t k) { return n * k / partes; };
    std::vector<std::future<bool>> outras; // waited for before what they read goes, even when this throws
    for (size_t k = 1; k < partes; ++k)
        outras.push_back(aParte([&, k] {
            const std::unique_ptr<xbase::Table> t = abre(pasta, tabelaPessoal);
            std::optional<std::vector<std::optional<Coluna>>> cols = t ? colunasDoPessoal(*t) : std::nullopt;
            if (!cols)
                return false;
            cols->front().reset();
            preencheParte(*t, *cols, limite(k), limite(k + 1));
            return true;
        }));
    preencheParte(*pessoal, *colunas, 0, limite(1));
    for (size_t k = 1; k < partes; ++k)
        if (!outras[k - 1].get())
            preencheParte(*pessoal, *colunas, limite(k), limite(k + 1));
    return out;
}

std::optional<QList<DadosTCMSIM>> dadosTCMLidos(sql::Connection &db, const QDate &inicio, const QDate &fim,
                                                std::optional<QList<ReingressoSIM>> *reingressos)
{
    return dadosTCMLidos(db.folder(), inicio, fim, reingressos);
}

std::optional<QList<DadosTCMSIM>> dadosTCMLidos(const QString &pasta, const QDate &inicio, const QDate &fim,
                                                std::optional<QList<ReingressoSIM>> *reingressos)
{
    const std::unique_ptr<xbase::Table> t = abre(pasta, QStringLiteral("KRDW9915.DBF"));
    if (!t)
        return std::nullopt;
    const std::optional<std::vector<std::optional<Coluna>>> colunas = colunasDos(*t, kCamposDadosTCM, false);
    if (!colunas)
        return std::nullopt;
    std::optional<LeitorReingressos> leitor =
        reingressos ? LeitorReingressos::de(*t, inicio, fim) : std::optional<LeitorReingressos>();
    QList<DadosTCMSIM> out;
    out.reserve(t->recordCount());
    paraCadaRegistro(*t, [&](const char *registro, int recno) {
        DadosTCMSIM d;
        preenche(d, *colunas, kCamposDadosTCM, registro, recno);
        out.append(std::move(d));
        if (leitor)
            leitor->le(registro, recno);
    });
    if (leitor)
        *reingressos = leitor->lidos();
    return out;
}

DadosTCMSIM dadosTCMDe(const RegistroSIM &r)
{
    return registroDe(r, kCamposDadosTCM);
}

// ---- whole tables ----

std::optional<QList<RegistroSIM>> linhasLidas(sql::Connection &db, const QString &tabela, const QSet<QString> &colunas)
{
    const std::unique_ptr<xbase::Table> t = abre(db, tabela);
    if (!t)
        return std::nullopt;
    std::vector<Coluna> lidas;
    QStringList nomes;
    for (const xbase::FieldDef &f : t->fields()) {
        if (!colunas.contains(f.name))
            continue;
        std::optional<Coluna> c = Coluna::de(*t, f.name);
        if (!c)
            return std::nullopt;
        lidas.push_back(std::move(*c));
        nomes << f.name;
    }
    QList<RegistroSIM> out;
    out.reserve(t->recordCount());
    paraCadaRegistro(*t, [&](const char *registro, int recno) {
        QVariantList valores;
        valores.reserve(nomes.size());
        for (const Coluna &c : lidas)
            valores.append(c.valor(registro, recno));
        out.append(RegistroSIM(nomes, std::move(valores)));
    });
    return out;
}

namespace {

// The values of a payroll's rows in one block of numbers and one of texts, a row's taken as it is read.
struct Blocos {
    Blocos(size_t linhas, size_t porNumeros, size_t porTextos)
        : numeros(std::make_shared<std::vector<double>>()), textos(std::make_shared<std::vector<QString>>()),
          n(porNumeros), x(porTextos)
    {
        numeros->reserve(linhas * n);
        textos->reserve(linhas * x);
    }
    // The values added last, one row's.
    ValoresFolha linha() const
    {
        return {{numeros, numeros->size() - n, n}, {textos, textos->size() - x, x}};
    }
    std::shared_ptr<std::vector<double>> numeros;
    std::shared_ptr<std::vector<QString>> textos;
    size_t n, x;
};

} // namespace

std::optional<FolhaPorMatricula> valoresLidos(sql::Connection &db, const QString &tabela,
                                              const QStringList &numeros, const QStringList &textos,
                                              qsizetype pares)
{
    return valoresLidos(db.folder(), tabela, numeros, textos, pares);
}

std::optional<FolhaPorMatricula> valoresLidos(const QString &pasta, const QString &tabela,
                                              const QStringList &numeros, const QStringList &textos,
                                              qsizetype pares)
{
    if (pares < 0 || pares > numeros.size() || pares > textos.size())
        return std::nullopt;
    const std::unique_ptr<xbase::Table> t = abre(pasta, tabela);
    if (!t)
        return std::nullopt;
    const std::optional<Coluna> matricula = Coluna::de(*t, "MATRICULA");
    if (!matricula || !matricula->ehTexto())
        return std::nullopt;
    // A column the table lacks reads as blank.
    std::vector<std::optional<Coluna>> n, x;
    for (const QString &nome : numeros) {
        n.push_back(t->fieldIndex(nome) < 0 ? std::nullopt : Coluna::de(*t, nome));
        if (t->fieldIndex(nome) >= 0 && (!n.back() || !n.back()->ehNumero()))
            return std::nullopt;
    }
    for (const QString &nome : textos) {
        x.push_back(t->fieldIndex(nome) < 0 ? std::nullopt : Coluna::de(*t, nome));
        if (t->fieldIndex(nome) >= 0 && (!x.back() || !x.back()->ehTexto()))
            return std::nullopt;
    }
    FolhaPorMatricula out;
    out.reserve(t->recordCount());
    Blocos blocos(size_t(t->recordCount()), n.size(), x.size());
    const size_t soltos = n.size() - size_t(pares); // the numbers read in every row
    paraCadaRegistro(*t, [&](const char *registro, int recno) {
        // The texts first: the numbers paired with them are read only where they are present.
        const size_t primeiro = blocos.textos->size();
        for (const std::optional<Coluna> &c : x) {
            if (!c) {
                blocos.textos->emplace_back();
                continue;
            }
            // The reader took the blanks after the text; trimmed() does the rest, only when there is any. The
            // ends are looked at through at(): front() of a string that shares its block would copy it first.
            QString s = c->texto(registro);
            if (!s.isEmpty() && (s.at(0).isSpace() || s.at(s.size() - 1).isSpace()))
                s = std::move(s).trimmed();
            blocos.textos->push_back(std::move(s));
        }
        for (size_t i = 0; i < n.size(); ++i) {
            const std::optional<Coluna> &c = n[i];
            const bool lido = c && (i < soltos || !(*blocos.textos)[primeiro + (i - soltos)].isEmpty());
            blocos.numeros->push_back(lido ? c->numero(registro, recno) : 0.0);
        }
        out.emplace(matricula->texto(registro), blocos.linha()); // the last row of a registration stays
    });
    return out;
}

FolhaPorMatricula valoresDe(const QList<RegistroSIM> &linhas, const QStringList &numeros,
                            const QStringList &textos, qsizetype pares)
{
    FolhaPorMatricula out;
    Blocos blocos(size_t(linhas.size()), size_t(numeros.size()), size_t(textos.size()));
    const qsizetype soltos = numeros.size() - pares;
    for (const RegistroSIM &r : linhas) {
        for (const QString &nome : textos)
            blocos.textos->push_back(textoDe(r.value(QStringView(nome))).trimmed());
        const auto codigos = blocos.textos->end() - textos.size();
        for (qsizetype i = 0; i < numeros.size(); ++i)
            blocos.numeros->push_back(i < soltos || !codigos[i - soltos].isEmpty()
                                          ? r.value(QStringView(numeros.at(i))).toDouble()
                                          : 0.0);
        out.insert(textoDe(r, "MATRICULA"), blocos.linha());
    }
    return out;
}

namespace {

const Campo<ListaFolhaSIM> kCamposLista[] = {{"MATRICULA", &ListaFolhaSIM::MATRICULA},
                                             {"SEQUENCIAL", &ListaFolhaSIM::SEQUENCIAL},
                                             {"TIPOFOLHA", &ListaFolhaSIM::TIPOFOLHA},
                                             {"DTEMISSAO", nullptr, &ListaFolhaSIM::DTEMISSAO}};

} // namespace

QList<ListaFolhaSIM> listasPorConsulta(sql::Connection &db, const QString &ano, const QString &mes)
{
    QList<ListaFolhaSIM> out;
    for (const RegistroSIM &r :
         selecionaSIM(db,
                      QStringLiteral("SELECT MATRICULA, SEQUENCIAL, TIPOFOLHA, DTEMISSAO FROM \"KRDW9934.DBF\" KRDW9934 "
                                     "WHERE (ANOCOMP = :ANO) AND (MESCOMP = :MES) AND (STATUS = \"0\") "
                                     "ORDER BY SEQUENCIAL"),
                      {{QStringLiteral("ANO"), ano}, {QStringLiteral("MES"), mes}}))
        out.append(registroDe(r, kCamposLista));
    return out;
}

std::optional<QList<ListaFolhaSIM>> listasLidas(sql::Connection &db, const QString &ano, const QString &mes)
{
    return listasLidas(db.folder(), ano, mes);
}

std::optional<QList<ListaFolhaSIM>> listasLidas(const QString &pasta, const QString &ano, const QString &mes)
{
    const std::unique_ptr<xbase::Table> t = abre(pasta, QStringLiteral("KRDW9934.DBF"));
    if (!t)
        return std::nullopt;
    const auto filtro = colunasDe(*t, {"ANOCOMP", "MESCOMP", "STATUS", "SEQUENCIAL"});
    const auto colunas = colunasDos(*t, kCamposLista, true);
    if (!filtro || !colunas)
        return std::nullopt;
    const Coluna &anoComp = (*filtro)[0], &mesComp = (*filtro)[1], &status = (*filtro)[2];
    std::vector<std::pair<QString, ListaFolhaSIM>> linhas;
    paraCadaRegistro(*t, [&](const char *registro, int recno) {
        // A blank column is NULL there, equal to nothing.
        const QString a = anoComp.texto(registro), m = mesComp.texto(registro), st = status.texto(registro);
        if (a.isEmpty() || a != ano || m.isEmpty() || m != mes || st != QLatin1String("0"))
            return;
        ListaFolhaSIM l;
        preenche(l, *colunas, kCamposLista, registro, recno);
        QString seq = l.SEQUENCIAL;
        linhas.emplace_back(std::move(seq), std::move(l));
    });
    return ordenadasPorTexto(linhas);
}

QList<ReingressoSIM> reingressosPorConsulta(sql::Connection &db, const QDate &inicio, const QDate &fim)
{
    QList<ReingressoSIM> out;
    for (const RegistroSIM &r :
         selecionaSIM(db,
                      QStringLiteral("SELECT MATRICULA, NUMDECRETO, TPREINGRES, EXREINGRES, NUREINGRES, DTREINGRES, "
                                     "PUREINGRES, EXAMPREING, NUAMPREING, DTAMPREING, PUAMPREING FROM \"KRDW9915.DBF\" "
                                     "KRDW9915 WHERE DTREINGRES BETWEEN :DATAINI AND :DATAFIM ORDER BY MATRICULA"),
                      {{QStringLiteral("DATAINI"), inicio}, {QStringLiteral("DATAFIM"), fim}}))
        out.append(registroDe(r, kCamposReingresso));
    return out;
}

std::optional<QList<ReingressoSIM>> reingressosLidos(sql::Connection &db, const QDate &inicio, const QDate &fim)
{
    const std::unique_ptr<xbase::Table> t = abre(db, QStringLiteral("KRDW9915.DBF"));
    if (!t)
        return std::nullopt;
    std::optional<LeitorReingressos> leitor = LeitorReingressos::de(*t, inicio, fim);
    if (!leitor)
        return std::nullopt;
    paraCadaRegistro(*t, [&](const char *registro, int recno) { leitor->le(registro, recno); });
    return leitor->lidos();
}

// ---- the servants' items ----

namespace {

bool suspensoEntre(const QDate &suspensao, const QDate &inicio, const QDate &fim)
{
    return suspensao.isValid() && suspensao >= inicio && suspensao <= fim;
}

} // namespace

ItensServidores itensPorConsulta(sql::Connection &db, const QDate &inicio, const QDate &fim)
{
    const QString sql = QStringLiteral(
        "SELECT Krdw9933.MATRICULA, Krdw9933.CODITEM, Krdw9933.TIPEXPCON, Krdw9933.NUMEXPCON, Krdw9933.DATEXPCON, "
        "Krdw9933.PUBEXPCON, Krdw9933.TIPEXPSUSP, Krdw9933.NUMEXPSUSP, Krdw9933.DATEXPSUSP, Krdw9933.PUBEXPSUSP, "
        "Krdw9910.CODTCM, Krdw9910.TIPDECRETO, Krdw9910.NUMDECRETO, Krdw9910.DATDECRETO, Krdw9910.PUBDECRETO "
        "FROM \"KRDW9933.DBF\" Krdw9933 LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 "
        "ON (Krdw9910.CODIGO = Krdw9933.CODITEM) WHERE (Krdw9910.STATUS = \"1\") "
        "ORDER BY Krdw9933.MATRICULA, Krdw9933.CODITEM");
    // Read by position, in the order of the columns above: a month has a few items per servant.
    QHash<QString, std::vector<ItemServidor>> porMatricula;
    qsizetype quantos = 0;
    for (const QVariantList &r : db.select(sql).rows) {
        ItemServidor i{textoDe(r.value(1)), textoDe(r.value(2)),  textoDe(r.value(3)),  textoDe(r.value(6)),
                       textoDe(r.value(7)), textoDe(r.value(10)), textoDe(r.value(11)), textoDe(r.value(12)),
                       r.value(4).toDate(), r.value(5).toDate(),  r.value(8).toDate(),  r.value(9).toDate(),
                       r.value(13).toDate(), r.value(14).toDate(), false};
        i.suspensoNoMes = suspensoEntre(i.DATEXPSUSP, inicio, fim);
        porMatricula[textoDe(r.value(0))].push_back(std::move(i));
        ++quantos;
    }
    ItensServidores itens;
    itens.itens.reserve(size_t(quantos));
    itens.porMatricula.reserve(porMatricula.size());
    for (auto it = porMatricula.begin(); it != porMatricula.end(); ++it) {
        itens.porMatricula.insert(it.key(), {qsizetype(itens.itens.size()), qsizetype(it->size())});
        std::move(it->begin(), it->end(), std::back_inserter(itens.itens));
    }
    return itens;
}

std::optional<ItensServidores> itensLidos(sql::Connection &db, const QDate &inicio, const QDate &fim)
{
    return itensLidos(db.folder(), inicio, fim);
}

std::optional<ItensServidores> itensLidos(const QString &pasta, const QDate &inicio, const QDate &fim)
{
    const std::unique_ptr<xbase::Table> itens = abre(pasta, QStringLiteral("KRDW9933.DBF"));
    const std::unique_ptr<xbase::Table> eventos = abre(pasta, QStringLiteral("KRDW9910.DBF"));
    if (!itens || !eventos)
        return std::nullopt;
    const auto textosEv = colunasDe(*eventos, {"CODIGO", "STATUS", "CODTCM", "TIPDECRETO", "NUMDECRETO"});
    const auto datasEv = colunasDe(*eventos, {"DATDECRETO", "PUBDECRETO"}, true);
    const auto textos = colunasDe(*itens, {"MATRICULA", "CODITEM", "TIPEXPCON", "NUMEXPCON", "TIPEXPSUSP", "NUMEXPSUSP"});
    const auto datas = colunasDe(*itens, {"DATEXPCON", "PUBEXPCON", "DATEXPSUSP", "PUBEXPSUSP"}, true);
    if (!textosEv || !datasEv || !textos || !datas)
        return std::nullopt;

    // The items' court data of STATUS "1" by code, in record order (a blank code joins nothing).
    struct DadosItem {
        QString CODTCM, TIPDECRETO, NUMDECRETO;
        QDate DATDECRETO, PUBDECRETO;
    };
    std::vector<DadosItem> dados;
    QHash<QString, std::vector<int>> porCodigo;
    paraCadaRegistro(*eventos, [&](const char *registro, int recno) {
        const auto &t = *textosEv;
        const QString codigo = t[0].texto(registro);
        if (codigo.isEmpty() || t[1].texto(registro) != QLatin1String("1"))
            return;
        porCodigo[codigo].push_back(int(dados.size()));
        dados.push_back({t[2].texto(registro), t[3].texto(registro), t[4].texto(registro),
                         (*datasEv)[0].data(registro, recno), (*datasEv)[1].data(registro, recno)});
    });

    // The statement's rows come from a loop over the items in record order (the left table of its join), each
    // joined with its court rows in record order; then put in order of registration and code. An item that
    // joins is read whole in that pass, once for all its court rows.
    struct ItemLido {
        QString matricula, codigo, TIPEXPCON, NUMEXPCON, TIPEXPSUSP, NUMEXPSUSP;
        QDate DATEXPCON, PUBEXPCON, DATEXPSUSP, PUBEXPSUSP;
        int linhas; // its rows not yet listed: the last one takes its texts
    };
    struct Linha {
        int item, dados;
    };
    const auto &t = *textos;
    const auto &d = *datas;
    std::vector<ItemLido> lidos;
    std::vector<Linha> linhas;
    // Room for every record (the room of those that do not join is never touched): no copy as they come.
    lidos.reserve(size_t(itens->recordCount()));
    linhas.reserve(size_t(itens->recordCount()));
    paraCadaRegistro(*itens, [&](const char *registro, int recno) {
        QString codigo = t[1].texto(registro);
        const auto doCodigo = codigo.isEmpty() ? porCodigo.cend() : porCodigo.constFind(codigo);
        if (doCodigo == porCodigo.cend())
            return;
        lidos.push_back({t[0].texto(registro), std::move(codigo), t[2].texto(registro), t[3].texto(registro),
                         t[4].texto(registro), t[5].texto(registro), d[0].data(registro, recno),
                         d[1].data(registro, recno), d[2].data(registro, recno), d[3].data(registro, recno),
                         int(doCodigo->size())});
        for (const int i : *doCodigo)
            linhas.push_back({int(lidos.size()) - 1, i});
    });
    // Only each servant's items are put in order (a hash holds them): the rows taken servant by servant, in
    // the order the servants first come, each servant's in record order; then each servant's put in code
    // order. The hash of the result tells a registration's group while they are counted (its number, and a
    // count not yet made), and where its items lie once they are.
    ItensServidores out;
    QHash<QString, std::pair<qsizetype, qsizetype>> &grupos = out.porMatricula;
    grupos.reserve(qsizetype(lidos.size()));
    std::vector<int> grupoDe(linhas.size()), inicioGrupo;
    int grupo = 0;
    const auto matricula = [&](size_t k) -> const QString & {
        return lidos[size_t(linhas[k].item)].matricula;
    };
    const auto codigo = [&](size_t k) -> const QString & { return lidos[size_t(linhas[k].item)].codigo; };
    for (size_t k = 0; k < linhas.size(); ++k) {
        // A servant's rows mostly follow one another: the hash is asked when the registration changes.
        if (k == 0 || matricula(k) != matricula(k - 1)) {
            std::pair<qsizetype, qsizetype> &doServidor = grupos[matricula(k)];
            if (doServidor.second == 0) {
                doServidor = {qsizetype(inicioGrupo.size()), -1};
                inicioGrupo.push_back(0);
            }
            grupo = int(doServidor.first);
        }
        grupoDe[k] = grupo;
        ++inicioGrupo[size_t(grupo)];
    }
    for (size_t g = 0, soma = 0; g < inicioGrupo.size(); ++g)
        soma += std::exchange(inicioGrupo[g], int(soma));
    inicioGrupo.push_back(int(linhas.size()));
    for (std::pair<qsizetype, qsizetype> &doServidor : grupos) {
        const size_t g = size_t(doServidor.first);
        doServidor = {inicioGrupo[g], inicioGrupo[g + 1] - inicioGrupo[g]};
    }
    std::vector<size_t> ordem(linhas.size());
    {
        std::vector<int> proximo(inicioGrupo.begin(), inicioGrupo.end() - 1);
        for (size_t k = 0; k < linhas.size(); ++k)
            ordem[size_t(proximo[size_t(grupoDe[k])]++)] = k;
    }
    const auto antes = [&](size_t a, size_t b) { return antesNoTexto(codigo(a), codigo(b)); };
    out.itens.reserve(linhas.size());
    for (size_t g = 0; g + 1 < inicioGrupo.size(); ++g) {
        const auto de = ordem.begin() + inicioGrupo[g], ate = ordem.begin() + inicioGrupo[g + 1];
        if (!std::is_sorted(de, ate, antes))
            std::stable_sort(de, ate, antes);
        for (auto k = de; k != ate; ++k) {
            ItemLido &l = lidos[size_t(linhas[*k].item)];
            const DadosItem &dd = dados[size_t(linhas[*k].dados)];
            // The item's last row takes its texts (its servant's rows are in order already).
            const bool ultima = --l.linhas == 0;
            const auto texto = [ultima](QString &s) { return ultima ? QString(std::move(s)) : QString(s); };
            ItemServidor &i = out.itens.emplace_back(
                ItemServidor{texto(l.codigo), texto(l.TIPEXPCON), texto(l.NUMEXPCON), texto(l.TIPEXPSUSP),
                             texto(l.NUMEXPSUSP), dd.CODTCM, dd.TIPDECRETO, dd.NUMDECRETO, l.DATEXPCON,
                             l.PUBEXPCON, l.DATEXPSUSP, l.PUBEXPSUSP, dd.DATDECRETO, dd.PUBDECRETO, false});
            i.suspensoNoMes = suspensoEntre(i.DATEXPSUSP, inicio, fim);
        }
    }
    return out;
}

} // namespace krd::files

namespace krd::files {

const ItensServidores &ExecucaoSIM::itens()
{
    if (!m_itens) {
        sql::Connection &db = *contexto.connection;
        if (m_itensLidos.valid()) {
            m_itens = m_itensLidos.get();
        } else if (std::optional<ItensServidores> lidos = itensLidos(db, inicioMes(), fimMes())) {
            m_itens = std::make_shared<const ItensServidores>(std::move(*lidos));
        }
        if (!m_itens)
            m_itens = std::make_shared<const ItensServidores>(itensPorConsulta(db, inicioMes(), fimMes()));
    }
    return *m_itens;
}

} // namespace krd::files
