/*
 * Turns the selection's query, or the 13th-salary one, into rows held by column, and sorts or
 * joins such rows. On the way in, guarda() turns a value into a number and poeNumero() writes it
 * in the row's place; on the way out, valor() goes from number back to value. Copies of a
 * LinhasSelecionadas share their columns until one is written to, so writers reach them through
 * dados(). The query functions read and fill Context::selection, and can end the command with a
 * warning and a SilentAbort.
 */
#include "kinds/linhas_selecao.h"

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace krd::kinds {

namespace {

// Never returns: callers go on after it as if the condition they checked held.
[[noreturn]] void avisaEPara(const QString &mensagem)
{
    Mensagem(4, mensagem);
    throw SilentAbort();
}

QStringList nomes(const QList<sql::Column> &colunas)
{
    QStringList c;
    for (const sql::Column &col : colunas)
        c << col.name;
    return c;
}

const char *const kColunasDecimo[] = {
    "SALARIO1",  "SALARIO2",   "AVOS1",      "AVOS2",     "SALARIO13", "INSS13",  "IRRF13",     "IMPOSTO13",
    "ADIANTA13", "OUTROSDESC", "OUTRASVANT", "LIQUIDO13", "FGTS13A",   "FGTS13B", "DESCADIANT", "MESADIANT"};
const char *const kColunasPessoal[] = {"SISTEMA",    "LOTACAO",    "NOME",    "FUNCAO",    "CODESC",
                                       "DTADMISSAO", "CONTABANCO", "HORTRAB", "CODIGOFUN", "OBS"};

} // namespace

namespace {

// A value as the key of its column's index: equal keys hold values that read back the same.
struct Chave {
    // The type is part of the key, so the integer 1, the boolean true and the double 1.0 stay
    // three values, each read back with its own type.
    int tipo = 0;
    qint64 bits = 0;
    QString texto;
    bool operator==(const Chave &) const = default;
};

size_t qHash(const Chave &k, size_t seed = 0)
{
    return qHashMulti(seed, k.tipo, k.bits, k.texto);
}

// The key of a value of the types a query gives; false for others (kept without looking for an equal one).
bool chaveDe(const QVariant &v, Chave &k)
{
    k.tipo = v.typeId();
    switch (k.tipo) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString:
        k.texto = v.toString();
        // A null text and an empty one compare equal as QString; this bit keeps them apart.
        k.bits = k.texto.isNull() ? 1 : 0;
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Doubles compare by their bits: 0.0 and -0.0 get separate entries, and a NaN can find its
        // equal, which == would never allow.
        std::memcpy(&k.bits, &d, sizeof d);
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        k.bits = v.toLongLong();
        return true;
    case QMetaType::QDate:
        k.bits = v.toDate().toJulianDay();
        return true;
    default:
        return false;
    }
}

// Past this many distinct values a column stops looking for equal ones: its index would cost more than it saves.
constexpr qsizetype kMaxIndexados = 4096;

} // namespace

struct LinhasSelecionadas::Dados {
    // Per distinct value (its number), where it is: an index into `valores`, or with kTexto the index of a
    // text kept in `textos` (a non-empty text whose characters all fit Latin-1, one byte each: the names,
    // addresses and codes of the tables).
    static constexpr quint32 kTexto = 0x80000000u;
    std::vector<quint32> distintos{0}; // number 0 is an absent cell
    // Entry 0 pairs with number 0, so reading an absent cell gives an invalid QVariant without a
    // special case.
    QVariantList valores{QVariant()};
    std::string textos;
    std::vector<quint32> inicios; // where each text starts in `textos`
    QHash<Chave, quint32> indice; // while building
    bool indexando = true;
    int largura = 1; // bytes per row's number
    std::vector<quint8> numeros;

    // The top bit of the entry in `distintos` picks the store. With the texts ANA and RUI,
    // `inicios` is {0, 3}: the second runs from 3 to the end of `textos`, 6.
    QVariant valor(quint32 numero) const
    {
        const quint32 d = distintos[numero];
        if (!(d & kTexto))
            return valores.at(d);
        const size_t t = d & ~kTexto;
        const size_t fim = t + 1 < inicios.size() ? inicios[t + 1] : textos.size();
        return QString::fromLatin1(textos.data() + inicios[t], qsizetype(fim - inicios[t]));
    }
    // Keeps a new distinct value; its number.
    quint32 novo(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QString) {
            const QString texto = v.toString();
            // An empty text goes to `valores`, since a run of no bytes could not tell null from
            // empty.
            const bool latin1 = !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) {
                return c.unicode() < 0x100;
            });
            if (latin1) {
                distintos.push_back(kTexto | quint32(inicios.size()));
                inicios.push_back(quint32(textos.size()));
                textos += texto.toLatin1().toStdString();
                return quint32(distintos.size() - 1);
            }
        }
        distintos.push_back(quint32(valores.size()));
        valores << v;
        return quint32(distintos.size() - 1);
    }

    quint32 numero(qsizetype linha) const
    {
        const quint8 *p = numeros.data() + linha * largura;
        switch (largura) {
        case 1:
            return *p;
        case 2: {
            quint16 n;
            std::memcpy(&n, p, 2);
            return n;
        }
        default: {
            quint32 n;
            std::memcpy(&n, p, 4);
            return n;
        }
        }
    }
    // The row must already exist through cresce(). A number too big for the current width widens
    // the whole column first: 256 needs 2 bytes, so every row goes from 1 byte to 2.
    void poeNumero(qsizetype linha, quint32 n)
    {
        const int precisa = n <= 0xff ? 1 : n <= 0xffff ? 2 : 4;
        if (precisa > largura)
            alarga(precisa);
        quint8 *p = numeros.data() + linha * largura;
        if (largura == 1) {
            *p = quint8(n);
        } else if (largura == 2) {
            const quint16 m = quint16(n);
            std::memcpy(p, &m, 2);
        } else {
            std::memcpy(p, &n, 4);
        }
    }
    // The row count is taken with the old width, and `largura` must change before poeNumero()
    // runs, which finds the row by it. The old numbers fit the old width, so poeNumero() does not
    // call back here.
    void alarga(int nova)
    {
        const qsizetype n = qsizetype(numeros.size()) / largura;
        std::vector<quint8> antes;
        antes.swap(numeros);
        const int velha = largura;
        numeros.assign(size_t(n * nova), 0);
        largura = nova;
        for (qsizetype i = 0; i < n; ++i) {
            quint32 v = 0;
            std::memcpy(&v, antes.data() + i * velha, size_t(velha)); // little-endian: the low bytes first
            poeNumero(i, v);
        }
    }
    // New bytes are zero, the number of an absent cell, so added rows start absent at any width.
    void cresce(qsizetype linhas) { numeros.resize(size_t(linhas * largura), 0); }
    // The number of the value, added when new.
    quint32 guarda(const QVariant &v)
    {
        // A null QVariant gets a number of its own here, 1 or above and not 0: a null given by a
        // query is a present cell, which mapa() includes.
        Chave k;
        if (indexando && chaveDe(v, k)) {
            const auto it = indice.constFind(k);
            if (it != indice.cend())
                return *it;
            const quint32 n = novo(v);
            indice.insert(k, n);
            if (indice.size() >= kMaxIndexados)
                fecha();
            return n;
        }
        return novo(v);
    }
    void fecha()
    {
        indexando = false;
        indice = {};
        valores.squeeze();
        numeros.shrink_to_fit();
        distintos.shrink_to_fit();
        inicios.shrink_to_fit();
        textos.shrink_to_fit();
    }
};

LinhasSelecionadas::LinhasSelecionadas(const QStringList &colunas)
{
    // Repeated names are added too, so that a query giving NOME twice keeps one column per value;
    // otherwise the later values of each row would land one column off.
    for (const QString &c : colunas)
        acrescentaColuna(c, true);
}

LinhasSelecionadas LinhasSelecionadas::deResultado(const sql::Result &r)
{
    LinhasSelecionadas l(nomes(r.columns));
    for (const QVariantList &linha : r.rows)
        l.acrescenta(linha);
    l.fecha();
    return l;
}

LinhasSelecionadas LinhasSelecionadas::deConsulta(sql::Connection &db, const QString &texto,
                                                  const QVariantMap &parametros)
{
    sql::Statement st = db.prepare(texto);
    st.bindAll(parametros);
    LinhasSelecionadas l(nomes(st.columns()));
    while (st.next())
        l.acrescenta(st.row());
    l.fecha();
    return l;
}

LinhasSelecionadas::Dados &LinhasSelecionadas::dados(int coluna)
{
    std::shared_ptr<Dados> &d = m_colunas[size_t(coluna)];
    if (d.use_count() > 1) // shared with a copy: this one changes alone
        d = std::make_shared<Dados>(*d);
    return *d;
}

LinhasSelecionadas::Coluna LinhasSelecionadas::coluna(const QString &nome) const
{
    return {m_indice.value(nome.toUpper(), -1)};
}

LinhasSelecionadas::Coluna LinhasSelecionadas::acrescentaColuna(const QString &nome, bool repetida)
{
    const QString maiuscula = nome.toUpper();
    const int primeira = m_indice.value(maiuscula, -1);
    if (primeira >= 0 && !repetida)
        return {primeira};
    const int i = int(m_nomes.size());
    m_nomes << nome;
    m_maiusculas << maiuscula;
    // The name index stays on the first column of a name, so a repeated one is reached only by its
    // position.
    m_primeira.push_back(primeira < 0);
    if (primeira < 0)
        m_indice.insert(maiuscula, i);
    auto d = std::make_shared<Dados>();
    d->cresce(m_linhas); // absent in the rows so far
    m_colunas.push_back(std::move(d));
    return {i};
}

QVariant LinhasSelecionadas::valor(qsizetype linha, Coluna c) const
{
    if (!c || linha < 0 || linha >= m_linhas)
        return {};
    const Dados &d = *m_colunas[size_t(c.indice)];
    return d.valor(d.numero(linha));
}

QVariantList LinhasSelecionadas::linha(qsizetype linha) const
{
    QVariantList out;
    out.reserve(m_nomes.size());
    for (int c = 0; c < m_nomes.size(); ++c)
        out << valor(linha, Coluna{c});
    return out;
}

// The caller must pass a row from 0 to size() - 1. The number is tested before the value is read,
// which is how an absent cell is told from a stored null.
QVariantMap LinhasSelecionadas::mapa(qsizetype linha) const
{
    QVariantMap m;
    for (int c = 0; c < m_nomes.size(); ++c) {
        const Dados &d = *m_colunas[size_t(c)];
        const quint32 n = d.numero(linha);
        if (n != 0 && m_primeira[size_t(c)])
            m.insert(m_maiusculas[c], d.valor(n));
    }
    return m;
}

QList<QVariantMap> LinhasSelecionadas::mapas() const
{
    QList<QVariantMap> out;
    out.reserve(m_linhas);
    for (qsizetype i = 0; i < m_linhas; ++i)
        out << mapa(i);
    return out;
}

// Values match columns by position: a short row is filled with stored nulls, which count as
// present cells, and values past the last column are dropped.
void LinhasSelecionadas::acrescenta(const QVariantList &valores)
{
    const qsizetype i = m_linhas++;
    for (int c = 0; c < m_nomes.size(); ++c) {
        Dados &d = dados(c);
        d.cresce(m_linhas);
        d.poeNumero(i, d.guarda(c < valores.size() ? valores.at(c) : QVariant()));
    }
}

void LinhasSelecionadas::acrescenta(const QVariantMap &valores)
{
    // Columns are added before the row count rises, so a new one is filled as absent for the
    // earlier rows and then grows with the others.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        acrescentaColuna(it.key());
    const qsizetype i = m_linhas++;
    for (int c = 0; c < m_nomes.size(); ++c)
        dados(c).cresce(m_linhas);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        defineValor(i, coluna(it.key()), it.value());
}

void LinhasSelecionadas::defineValor(qsizetype linha, Coluna c, const QVariant &valor)
{
    if (!c || linha < 0 || linha >= m_linhas)
        return;
    // Overwriting changes only the row's number; the old value stays stored, as other rows may
    // name it.
    Dados &d = dados(c.indice);
    d.poeNumero(linha, d.guarda(valor));
}

void LinhasSelecionadas::fecha()
{
    for (int c = 0; c < m_nomes.size(); ++c)
        dados(c).fecha();
}

ConsultaSelecionada consultaSelecionada(Context &c)
{
    selection::SelectionState &s = c.selection;
    ConsultaSelecionada q;
    // GerarFiltro() leaves its text in this same state, so a second call finds it and takes the
    // path below, with executadaAqui false.
    if (s.condicoes.SQLSelecao.isEmpty()) {
        const ConsultaSelecao consulta = GerarFiltro(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!consulta.ok())
            avisaEPara(consulta.mensagem);
        q.texto = s.condicoes.SQLSelecao;
        q.parametros = consulta.parametros;
        q.executadaAqui = true;
        return q;
    }
    q.texto = s.condicoes.SQLSelecao;
    // The parameters are not taken from an earlier run but rebuilt from the period; finding
    // :DIAINI adds both dates.
    if (q.texto.contains(QLatin1String(":DIAINI"))) {
        q.parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
        q.parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
    }
    return q;
}

std::shared_ptr<const SelecaoFeita> selecaoDaJanela(const Context &c, const ConsultaSelecionada &q)
{
    // A query run here has no window rows behind it, and a different text or parameter would pair
    // this query with the rows of another selection.
    if (!c.selecionadas || q.executadaAqui || c.selecionadas->texto != q.texto ||
        c.selecionadas->parametros != q.parametros)
        return {};
    return c.selecionadas;
}

LinhasSelecionadas linhasSelecionadas(Context &c)
{
    const ConsultaSelecionada q = consultaSelecionada(c);
    LinhasSelecionadas out =
        LinhasSelecionadas::deConsulta(*c.connection, q.texto + QStringLiteral("\n ORDER BY NOME"), q.parametros);
    // A selection already in the state keeps its count, and an empty result then goes back to the
    // caller without a message.
    if (q.executadaAqui) {
        c.selection.QtdRegistrosSelecao = int(out.size());
        if (out.isEmpty())
            avisaEPara(QString::fromUtf8(kSemRegistros));
    }
    return out;
}

QList<QVariantMap> linhasDaSelecao(Context &c)
{
    return linhasDaSelecaoPorColuna(c).mapas();
}

LinhasSelecionadas linhasDaSelecaoPorColuna(Context &c)
{
    LinhasSelecionadas l = linhasSelecionadas(c);
    // Reached without rows only when the query was already in the state: after running the
    // selection, linhasSelecionadas() stops by itself.
    if (l.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return l;
}

// Entity 01, month 03 and year 2024 join "KRDD0114.D24" with "KRDD0101.03". The inner join leaves
// out whoever is missing from either table.
QString sqlBaseDecimo(const QString &entidade, const QString &mes, const QString &ano)
{
    QStringList l{QStringLiteral("SELECT DECIMO.MATRICULA,")};
    for (const char *c : kColunasDecimo)
        l << QStringLiteral("DECIMO.") + QLatin1String(c) + QLatin1Char(',');
    for (const char *c : kColunasPessoal)
        l << QStringLiteral("PESSOAL.") + QLatin1String(c) + QLatin1Char(',');
    l.last().chop(1);
    l << QStringLiteral("FROM \"KRDD") + entidade + QStringLiteral("14.D") + ano.right(2) +
             QStringLiteral("\" DECIMO INNER JOIN \"KRDD") + entidade + QStringLiteral("01.") + mes +
             QStringLiteral("\" PESSOAL ON (PESSOAL.MATRICULA = DECIMO.MATRICULA)");
    return l.join(u'\n');
}

QString consultaDoDecimo(Context &c)
{
    selection::SelectionState &s = c.selection;
    // With a query already in the state the count is skipped, and an empty result is left to
    // linhasDoDecimo().
    if (s.condicoes.SQLSelecao.isEmpty()) {
        // The condition pieces come from the selection of the month; nobody selected in the month stops here.
        const ConsultaSelecao consulta = GerarFiltro(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!consulta.ok())
            avisaEPara(consulta.mensagem);
        // Counted, not kept nor sorted.
        s.QtdRegistrosSelecao = c.connection
                                    ->select(QStringLiteral("SELECT COUNT(*) FROM (") + s.condicoes.SQLSelecao +
                                                 QStringLiteral(")"),
                                             consulta.parametros)
                                    .rows.value(0)
                                    .value(0)
                                    .toInt();
        if (s.QtdRegistrosSelecao == 0)
            avisaEPara(QString::fromUtf8(kSemRegistros));
    }
    const QString ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
    // Checked before the query runs, so a year without its table ends in this message and not in a
    // database error.
    if (!existeArquivo(c.folder,
                       QStringLiteral("KRDD") + c.entityCode + QStringLiteral("14.D") + ano.right(2)))
        avisaEPara(QStringLiteral("A tabela do 13º salário de ") + ano +
                   QStringLiteral(" não foi criada !!!"));
    QString texto = sqlBaseDecimo(c.entityCode, s.periodo.ComboBoxMes, ano);
    // A blank condition restricts nothing, and a WHERE with nothing after it would not parse.
    if (!s.condicoes.CondicaoSelecao.trimmed().isEmpty())
        texto += QStringLiteral("\nWHERE ") + s.condicoes.CondicaoSelecao;
    return texto;
}

LinhasSelecionadas linhasDoDecimo(Context &c)
{
    LinhasSelecionadas l =
        LinhasSelecionadas::deConsulta(*c.connection, consultaDoDecimo(c) + QStringLiteral("\n ORDER BY NOME"));
    if (l.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return l;
}

// The key is computed again at each comparison, so `chave` must give the same text for the same
// row throughout the sort.
void ordenaPorChave(QList<QVariantMap> &linhas, const std::function<QString(const QVariantMap &)> &chave)
{
    std::stable_sort(linhas.begin(), linhas.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) { return chave(a) < chave(b); });
}

// Computes each key once, then sorts row numbers and leaves the rows in place. Keys B, A, B, A
// give the order 1, 3, 0, 2.
std::vector<qsizetype> ordemPorChave(const LinhasSelecionadas &linhas, const std::function<QString(qsizetype)> &chave)
{
    std::vector<QString> chaves(size_t(linhas.size()));
    for (qsizetype i = 0; i < linhas.size(); ++i)
        chaves[size_t(i)] = chave(i);
    std::vector<qsizetype> ordem(chaves.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](qsizetype a, qsizetype b) { return chaves[size_t(a)] < chaves[size_t(b)]; });
    return ordem;
}

std::vector<qsizetype> juntaLinhas(LinhasSelecionadas &destino, LinhasSelecionadas linhas,
                                   const std::vector<qsizetype> &ordem)
{
    // Moving the rows in keeps their numbers, so `ordem` is already the answer; rows it leaves out
    // come along too.
    if (destino.isEmpty() && destino.colunas().isEmpty()) {
        destino = std::move(linhas);
        return ordem;
    }
    std::vector<qsizetype> out;
    out.reserve(ordem.size());
    // With 10 rows in `destino`, an `ordem` of {2, 0} gives {10, 11}. Going through mapa() keeps
    // absent cells absent and drops the later columns of a repeated name.
    for (const qsizetype i : ordem) {
        out.push_back(destino.size());
        destino.acrescenta(linhas.mapa(i));
    }
    return out;
}

} // namespace krd::kinds
