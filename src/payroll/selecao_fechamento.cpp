/*
 * Joins the personnel table with a second table on MATRICULA and gives the rows of the requested
 * departments and bonds, without dismissed servants, in registration order. Two paths lead there:
 * JuncaoFechamento reads both files itself, chaining the second table's records by registration in
 * abre() and filtering them in seleciona(), while selecaoPorConsulta() runs an equivalent SQL
 * statement. The direct path gives a null join or no selection when a key or condition column has
 * an unexpected type, which leaves the statement as the way to get the rows. LinhasFechamento
 * serves both results through the same calls. Rows of a join keep it alive, because their texts
 * and some of their numbers are read from the open tables on request.
 */
#include "payroll/selecao_fechamento.h"

#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace krd {

namespace {

constexpr const char *kColunasPessoal[] = {"MATRICULA", "SISTEMA", "LOTACAO", "FUNCAO", "CPF", "OBS"};
// Marks a null number inside the plain arrays of doubles. NaN differs even from itself, so it has
// to be tested with std::isnan and not with ==.
constexpr double kNulo = std::numeric_limits<double>::quiet_NaN();

// The statement's result names: the n-th repeat of a name is NAME_n.
QStringList nomesDoResultado(const PedidoFechamento &pedido)
{
    QStringList nomes;
    QHash<QString, int> vezes;
    // A MATRICULA asked of the other table too becomes MATRICULA_1, since the personnel's took the
    // plain name. The personnel columns go first and the others follow, the same order in which
    // abre() adds its columns, so an index in these names is also an index in Dados::colunas.
    const auto poe = [&](const QString &nome) {
        const QString n = nome.toUpper();
        const int v = vezes[n]++;
        nomes << (v == 0 ? n : n + QLatin1Char('_') + QString::number(v));
    };
    for (const char *c : kColunasPessoal)
        poe(QLatin1String(c));
    for (const QString &c : pedido.colunasOutra)
        poe(c);
    return nomes;
}

QString aliasPessoal(const PedidoFechamento &pedido)
{
    return pedido.pessoal.section(QLatin1Char('.'), 0, 0);
}

bool ehTexto(const xbase::Table &t, int campo)
{
    return campo >= 0 && t.fields()[campo].type == xbase::FieldType::Character;
}

bool ehNumero(const xbase::Table &t, int campo)
{
    return campo >= 0 && (t.fields()[campo].type == xbase::FieldType::Numeric ||
                          t.fields()[campo].type == xbase::FieldType::Float);
}

// A missing column stops the work with an error that carries the table's path, so callers can use
// the index without testing for -1.
int campoExigido(const xbase::Table &t, const QString &nome)
{
    const int i = t.fieldIndex(nome);
    if (i < 0)
        throw xbase::Error(t.path(), QStringLiteral("coluna %1 não encontrada").arg(nome));
    return i;
}

} // namespace

// ---- LinhasFechamento ----

void LinhasFechamento::nomeia(const QStringList &colunas)
{
    m_colunas = colunas;
    m_indice.clear();
    // When two columns share a name, the first one keeps the entry. Keys are stored in upper case,
    // so a search has to use upper case as well.
    for (int i = 0; i < colunas.size(); ++i)
        if (!m_indice.contains(colunas[i].toUpper()))
            m_indice.insert(colunas[i].toUpper(), i);
}

// The row count is taken before the list is moved away. Members are initialised in the order the
// class declares them, so m_linhas has to stay declared before m_valores.
LinhasFechamento::LinhasFechamento(const QStringList &colunas, QList<QVariantList> linhas)
    : m_linhas(linhas.size()), m_valores(std::move(linhas))
{
    nomeia(colunas);
}

// A single row made from a map: keys() and values() both follow the map's key order, so names and
// values line up.
LinhasFechamento LinhasFechamento::deMapa(const QVariantMap &linha)
{
    return LinhasFechamento(linha.keys(), {linha.values()});
}

// The personnel rows of a registration (deleted ones and blank keys never join), read once for every kind.
struct JuncaoFechamento::Pessoal {
    struct Linha {
        // The 1-based record number in the personnel file, unlike the 0-based positions in
        // `linhas` that the indexes below hold.
        int registro = 0;
        QString matricula;
        QString lotacao;      // shared with the key of porLotacao
        char16_t sistema = 0; // 0 unless one character (a blank one matches no bond)
        bool demitido = false;
    };
    // The name as the request gave it; abre() compares it to decide whether a previous join's
    // personnel can be shared.
    QString arquivo;
    std::unique_ptr<xbase::Table> tabela;
    // Set at the end of the personnel pass in abre(); a later join that shares these rows then
    // skips the pass.
    bool lido = false;
    std::vector<Linha> linhas;
    QHash<QString, std::vector<int>> porLotacao; // in record order; a blank department matches none
    // The first row of each registration, and per row the first row of its registration (itself when it is
    // the first).
    QHash<QString, int> porMatricula;
    // Registrations A, B, A in record order give 0, 1, 0 here.
    std::vector<int> primeiraDaMatricula;
};

// The personnel may be shared by several joins, while the other table belongs to this one.
// `tabelas` holds plain pointers into both, valid as long as these owners live.
struct JuncaoFechamento::Dados {
    struct Coluna {
        // Numero and Outro are read during the selection and kept in the result's arrays.
        // NumeroAoLer and Texto stay in the file and are read when a caller asks for them, so they
        // take no `lugar`.
        enum Tipo : char { Numero, NumeroAoLer, Texto, Outro };
        int tabela = 0; // 0 personnel, 1 the other table
        int campo = -1;
        Tipo tipo = Outro;
        int lugar = 0; // among the row's numbers or other values
        // The personnel's MATRICULA ('M') and LOTACAO ('L') as read with the personnel, without the record.
        char doPessoal = 0;
        std::optional<xbase::NumberReader> numero;
        std::optional<xbase::TextReader> texto;
        // A short text column of the other table (the event codes: a few texts in many rows): each text
        // made once, by its stored bytes.
        struct HashBytes {
            using is_transparent = void;
            // Being transparent, the hash lets a lookup use the record's bytes directly; a
            // std::string is made only when a new text is stored.
            size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        };
        bool curto = false;
        mutable std::unordered_map<std::string, QString, HashBytes, std::equal_to<>> textos;
    };

    std::shared_ptr<Pessoal> pessoal;
    std::unique_ptr<xbase::Table> outra;
    const xbase::Table *tabelas[2] = {nullptr, nullptr};
    QStringList nomes;
    std::vector<Coluna> colunas;
    // How many kept numbers and other values one result row has, which is the row width used to
    // index m_numeros and m_outros.
    int numeros = 0, outros = 0;
    // Per personnel row its first record of the other table, and per record the next one of the same key.
    std::vector<int> primeira;
    // Indexed by record number, hence one element longer than the table has records. Record
    // numbers start at 1, so 0 ends a chain.
    std::vector<int> seguinte;
};

// A row or column out of range gives a null value instead of failing. Null numbers and empty texts
// of a join also come out as null.
QVariant LinhasFechamento::valor(qsizetype linha, int coluna) const
{
    if (linha < 0 || linha >= m_linhas || coluna < 0 || coluna >= m_colunas.size())
        return {};
    if (!m_juncao)
        return m_valores[linha].value(coluna);
    const auto &c = m_juncao->d->colunas[size_t(coluna)];
    switch (c.tipo) {
    case JuncaoFechamento::Dados::Coluna::Numero:
    case JuncaoFechamento::Dados::Coluna::NumeroAoLer: {
        const double v = numeroLido(linha, coluna);
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    case JuncaoFechamento::Dados::Coluna::Texto: {
        const QString t = texto(linha, coluna);
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case JuncaoFechamento::Dados::Coluna::Outro:
        break;
    }
    // Rows lie one after the other: with 2 other values per row, row 3 and place 1 give element 3
    // * 2 + 1 = 7.
    return m_outros[size_t(linha) * size_t(m_juncao->d->outros) + size_t(c.lugar)];
}

// Expects a result made by a join, a row and column in range and a numeric column; valor() and
// numero() check this before calling. Null comes back as NaN.
double LinhasFechamento::numeroLido(qsizetype linha, int coluna) const
{
    const auto &c = m_juncao->d->colunas[size_t(coluna)];
    if (c.tipo == JuncaoFechamento::Dados::Coluna::Numero)
        return m_numeros[size_t(linha) * size_t(m_juncao->d->numeros) + size_t(c.lugar)];
    // Two record numbers are kept per row, the personnel's first: row 3 has them at 6 and 7, and
    // `tabela` picks one.
    const int registro = m_registros[size_t(linha) * 2 + size_t(c.tabela)];
    double v = 0;
    return c.numero->read(m_juncao->d->tabelas[c.tabela]->recordData(registro), registro, v) ? v : kNulo;
}

// Null counts as 0 here, so a caller who must tell null from zero needs valor(). Numeric columns
// of a join are answered without making a QVariant; everything else, out-of-range positions
// included, goes through valor().
double LinhasFechamento::numero(qsizetype linha, int coluna) const
{
    if (m_juncao && linha >= 0 && linha < m_linhas && coluna >= 0 && coluna < m_colunas.size()) {
        const auto &c = m_juncao->d->colunas[size_t(coluna)];
        if (c.tipo == JuncaoFechamento::Dados::Coluna::Numero ||
            c.tipo == JuncaoFechamento::Dados::Coluna::NumeroAoLer) {
            const double v = numeroLido(linha, coluna);
            return std::isnan(v) ? 0.0 : v;
        }
    }
    const QVariant v = valor(linha, coluna);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString LinhasFechamento::texto(qsizetype linha, int coluna) const
{
    if (m_juncao && linha >= 0 && linha < m_linhas && coluna >= 0 && coluna < m_colunas.size()) {
        const auto &c = m_juncao->d->colunas[size_t(coluna)];
        // MATRICULA and LOTACAO are already in memory from the personnel pass, so the record is
        // not touched.
        if (c.tipo == JuncaoFechamento::Dados::Coluna::Texto && c.doPessoal != 0) {
            const auto &p = m_juncao->d->pessoal->linhas[size_t(m_pessoas[size_t(linha)])];
            return c.doPessoal == 'M' ? p.matricula : p.lotacao;
        }
        if (c.tipo == JuncaoFechamento::Dados::Coluna::Texto) {
            const xbase::Table &t = *m_juncao->d->tabelas[c.tabela];
            const char *registro = t.recordData(m_registros[size_t(linha) * 2 + size_t(c.tabela)]);
            QString out;
            if (c.curto) {
                const char *bytes = nullptr;
                int n = 0;
                if (!t.textBytes(registro, c.campo, bytes, n))
                    return out;
                // The stored bytes are the key, so the text is decoded at its first appearance and
                // later rows with the same bytes share that QString.
                auto it = c.textos.find(std::string_view(bytes, size_t(n)));
                if (it == c.textos.end()) {
                    c.texto->read(registro, out);
                    it = c.textos.emplace(std::string(bytes, size_t(n)), out).first;
                }
                return it->second;
            }
            c.texto->read(registro, out);
            return out;
        }
    }
    return valor(linha, coluna).toString();
}

// ---- JuncaoFechamento ----

JuncaoFechamento::~JuncaoFechamento() = default;

// Opens the tables of a request and chains their records, ready for any number of selections.
// Gives null when a key or condition column is not text, and throws when a requested column does
// not exist.
std::shared_ptr<JuncaoFechamento> JuncaoFechamento::abre(const PedidoFechamento &pedido,
                                                         const JuncaoFechamento *anterior)
{
    std::shared_ptr<JuncaoFechamento> j(new JuncaoFechamento);
    j->d = std::make_unique<Dados>();
    Dados &d = *j->d;
    // Sharing spares a second pass over the personnel when several kinds are read in turn. Only
    // the file name is compared, so the previous join has to come from a request on the same
    // folder.
    if (anterior && anterior->d->pessoal->arquivo == pedido.pessoal) {
        d.pessoal = anterior->d->pessoal;
    } else {
        auto p = std::make_shared<Pessoal>();
        p->arquivo = pedido.pessoal;
        p->tabela =
            xbase::Table::open(xbase::resolvePath(pedido.pasta, pedido.pessoal), xbase::OpenMode::ReadOnly);
        d.pessoal = p;
    }
    d.outra = xbase::Table::open(xbase::resolvePath(pedido.pasta, pedido.outra), xbase::OpenMode::ReadOnly);
    d.tabelas[0] = d.pessoal->tabela.get();
    d.tabelas[1] = d.outra.get();
    const xbase::Table &pessoal = *d.tabelas[0], &outra = *d.tabelas[1];

    d.nomes = nomesDoResultado(pedido);
    // Columns must be added in the order of nomesDoResultado(). Numbers and other values have
    // separate counters: a number, a text and another number get places 0, none and 1 among the
    // numbers.
    const auto acrescenta = [&](int tabela, const QString &nome) {
        Dados::Coluna c;
        c.tabela = tabela;
        const xbase::Table &t = *d.tabelas[tabela];
        c.campo = campoExigido(t, nome);
        if (ehNumero(t, c.campo)) {
            // An empty numerosLidos means that the selection reads every number. Otherwise the
            // other table's numbers not listed there wait until someone asks for them; the
            // personnel's are not postponed.
            if (tabela == 1 && !pedido.numerosLidos.isEmpty() && !pedido.numerosLidos.contains(nome)) {
                c.tipo = Dados::Coluna::NumeroAoLer;
            } else {
                c.tipo = Dados::Coluna::Numero;
                c.lugar = d.numeros++;
            }
            c.numero.emplace(t, c.campo);
        } else if (ehTexto(t, c.campo)) {
            c.tipo = Dados::Coluna::Texto;
            c.texto.emplace(t, c.campo);
            c.curto = tabela == 1 && t.fields()[c.campo].length <= 4;
        } else {
            c.lugar = d.outros++;
        }
        d.colunas.push_back(std::move(c));
    };
    for (const char *c : kColunasPessoal)
        acrescenta(0, QLatin1String(c));
    for (const QString &c : pedido.colunasOutra)
        acrescenta(1, c);
    // Positions 0 and 2 are MATRICULA and LOTACAO in kColunasPessoal; a change to that list's
    // order has to be repeated here.
    d.colunas[0].doPessoal = 'M';
    d.colunas[2].doPessoal = 'L';

    // The keys and conditions are tested here for the types they usually have; others go by the statement.
    const int pMat = campoExigido(pessoal, QStringLiteral("MATRICULA")),
              pSis = campoExigido(pessoal, QStringLiteral("SISTEMA")),
              pLot = campoExigido(pessoal, QStringLiteral("LOTACAO")),
              pObs = campoExigido(pessoal, QStringLiteral("OBS")),
              oMat = campoExigido(outra, QStringLiteral("MATRICULA"));
    if (!ehTexto(pessoal, pMat) || !ehTexto(pessoal, pSis) || !ehTexto(pessoal, pLot) ||
        !ehTexto(pessoal, pObs) || !ehTexto(outra, oMat))
        return nullptr;

    QString texto;
    // The pass over the personnel reads it in large blocks, not through the map, whose first pass over a file
    // costs a page fault every few pages; the reads of single records after it go through the map. (The other
    // table's pass goes through the map: the selection reads most of its records through it afterwards.)
    const auto emBlocos = [](const xbase::Table &t) {
        // The guard returned to the caller switches block reading off when its scope ends, also
        // when the pass leaves by an exception.
        t.readInBlocks(true);
        return qScopeGuard([&t] { t.readInBlocks(false); });
    };
    if (!d.pessoal->lido) {
        const auto blocos = emBlocos(pessoal);
        // The personnel rows; the dismissed are marked: the marker may share the column with other words.
        Pessoal &p = *d.pessoal;
        const xbase::TextReader matricula(pessoal, pMat), sistema(pessoal, pSis), lotacao(pessoal, pLot),
            obs(pessoal, pObs);
        const QString demissao = QStringLiteral("DEMISSAO");
        QString lot, sis, observacao;
        p.linhas.reserve(size_t(pessoal.recordCount()));
        p.porMatricula.reserve(pessoal.recordCount());
        for (int r = 1, n = pessoal.recordCount(); r <= n; ++r) {
            const char *registro = pessoal.recordData(r);
            // In this file format the first byte of a record is its deletion flag, '*' for a
            // deleted one.
            if (registro[0] == '*' || !matricula.read(registro, texto))
                continue;
            Pessoal::Linha l;
            l.registro = r;
            // A copy of the characters rather than a shared string: `texto` is the buffer of every
            // read, and sharing it would force the next write to detach.
            l.matricula = QString(texto.constData(), texto.size());
            auto primeira = p.porMatricula.constFind(l.matricula);
            // The size of `linhas` is the position this row is about to get, here and in
            // porLotacao below, so both indexes must be filled before the row is appended.
            if (primeira == p.porMatricula.constEnd())
                primeira = p.porMatricula.insert(l.matricula, int(p.linhas.size()));
            p.primeiraDaMatricula.push_back(*primeira);
            l.demitido = obs.read(registro, observacao) && observacao.contains(demissao);
            if (sistema.read(registro, sis) && sis.size() == 1)
                l.sistema = sis.at(0).unicode();
            if (lotacao.read(registro, lot)) {
                auto it = p.porLotacao.find(lot);
                if (it == p.porLotacao.end())
                    it = p.porLotacao.insert(QString(lot.constData(), lot.size()), {});
                it->push_back(int(p.linhas.size()));
                l.lotacao = it.key();
            }
            p.linhas.push_back(std::move(l));
        }
        p.lido = true;
    }

    // The other table's records by registration, in record order, chained from the first personnel row of
    // their registration (a registration no personnel row has joins nothing).
    const Pessoal &p = *d.pessoal;
    // For each first personnel row, the head and tail of its chain. Records 2, 5 and 9 of one
    // registration give head 2, seguinte[2] = 5, seguinte[5] = 9 and seguinte[9] = 0.
    std::vector<int> primeiro(p.linhas.size(), 0), ultimo(p.linhas.size(), 0);
    d.seguinte.assign(size_t(outra.recordCount()) + 1, 0);
    const xbase::TextReader matricula(outra, oMat);
    // The bound comes from the vector rather than from a new record count, so the writes to
    // `seguinte` stay inside it.
    for (int r = 1, n = int(d.seguinte.size()) - 1; r <= n; ++r) {
        const char *registro = outra.recordData(r);
        if (registro[0] == '*' || !matricula.read(registro, texto))
            continue;
        const auto it = p.porMatricula.constFind(texto);
        if (it == p.porMatricula.constEnd())
            continue;
        const auto k = size_t(*it);
        if (primeiro[k] == 0)
            primeiro[k] = r;
        else
            d.seguinte[size_t(ultimo[k])] = r;
        ultimo[k] = r;
    }
    d.primeira.reserve(p.linhas.size());
    // A registration with two personnel rows has one chain, reached from both: each row joins
    // every record of it, as an inner join does.
    for (size_t i = 0; i < p.linhas.size(); ++i)
        d.primeira.push_back(primeiro[size_t(p.primeiraDaMatricula[i])]);
    return j;
}

std::optional<LinhasFechamento> JuncaoFechamento::seleciona(const PedidoFechamento &pedido,
                                                            const QStringList &lotacoes,
                                                            const QString &vinculos) const
{
    const xbase::Table &outra = *d->outra;
    std::optional<xbase::NumberReader> mes, valor;
    // Without a value column there is no condition on the other table, and the month is not tested
    // either. With one, the value must be above zero and, if a month column is named, the month
    // must match.
    if (!pedido.colunaValor.isEmpty()) {
        const int v = campoExigido(outra, pedido.colunaValor);
        const int m = pedido.colunaMes.isEmpty() ? -1 : campoExigido(outra, pedido.colunaMes);
        if (!ehNumero(outra, v) || (m >= 0 && !ehNumero(outra, m)))
            return std::nullopt;
        valor.emplace(outra, v);
        if (m >= 0)
            mes.emplace(outra, m);
    }

    const Pessoal &p = *d->pessoal;
    std::vector<std::pair<int, int>> escolhidas; // personnel row, the other table's record
    QSet<QString> vistas;
    for (const QString &l : lotacoes) {
        // A department listed twice would otherwise give its rows twice, which the statement's
        // "or" conditions do not do.
        if (vistas.contains(l))
            continue;
        vistas.insert(l);
        const auto it = p.porLotacao.constFind(l);
        if (it == p.porLotacao.constEnd())
            continue;
        for (int i : *it) {
            const Pessoal::Linha &linha = p.linhas[size_t(i)];
            // `vinculos` is a set of one-character codes: with "AB" a row whose SISTEMA is A or B
            // passes.
            if (linha.demitido || linha.sistema == 0 || !vinculos.contains(QChar(linha.sistema)))
                continue;
            for (int r = d->primeira[size_t(i)]; r != 0; r = d->seguinte[size_t(r)]) {
                if (valor) {
                    const char *registro = outra.recordData(r);
                    double v = 0;
                    // A null month or value fails its test, as a comparison with null does in SQL.
                    if (mes && !(mes->read(registro, r, v) && v == pedido.mes))
                        continue;
                    if (!(valor->read(registro, r, v) && v > 0))
                        continue;
                }
                escolhidas.emplace_back(i, r);
            }
        }
    }
    // Rows of the same registration fall back to the personnel row and then the other table's
    // record, so the result does not depend on the order of the departments asked for.
    std::sort(escolhidas.begin(), escolhidas.end(), [&](const auto &a, const auto &b) {
        const int c =
            QString::compare(p.linhas[size_t(a.first)].matricula, p.linhas[size_t(b.first)].matricula);
        return c != 0 ? c < 0 : a < b;
    });

    LinhasFechamento s;
    s.nomeia(d->nomes);
    // The result shares ownership of the join, whose readers and open tables it needs for later
    // reads. This requires the join itself to be held by a shared_ptr, as abre() returns it.
    s.m_juncao = shared_from_this();
    s.m_linhas = qsizetype(escolhidas.size());
    s.m_registros.reserve(escolhidas.size() * 2);
    s.m_pessoas.reserve(escolhidas.size());
    s.m_numeros.resize(escolhidas.size() * size_t(d->numeros));
    s.m_outros.resize(escolhidas.size() * size_t(d->outros));
    for (const auto &[i, r] : escolhidas) {
        s.m_registros.push_back(p.linhas[size_t(i)].registro);
        s.m_registros.push_back(r);
        s.m_pessoas.push_back(i);
    }
    // Every number now, as the statement reads them: a field holding no number fails the selection. The
    // records are read in file order, each once (the personnel's only when one of its columns is read now).
    std::vector<size_t> ordem(escolhidas.size());
    for (size_t k = 0; k < ordem.size(); ++k)
        ordem[k] = k;
    // Only the reading order changes; values still land in row k of the result. Other-table
    // records 9, 4, 7 are read in the order of rows 1, 2, 0.
    std::sort(ordem.begin(), ordem.end(),
              [&](size_t a, size_t b) { return escolhidas[a].second < escolhidas[b].second; });
    for (const size_t k : ordem) {
        const int registros[2] = {s.m_registros[2 * k], s.m_registros[2 * k + 1]};
        const char *dados[2] = {nullptr, d->tabelas[1]->recordData(registros[1])};
        double *numeros = s.m_numeros.data() + k * size_t(d->numeros);
        QVariant *outros = s.m_outros.data() + k * size_t(d->outros);
        for (const Dados::Coluna &c : d->colunas) {
            const int t = c.tabela;
            // The personnel record is fetched at the first column that needs it. Texts and
            // postponed numbers need nothing now.
            if (c.tipo != Dados::Coluna::Texto && c.tipo != Dados::Coluna::NumeroAoLer && !dados[t])
                dados[t] = d->tabelas[t]->recordData(registros[t]);
            if (c.tipo == Dados::Coluna::Numero) {
                double v = 0;
                numeros[c.lugar] = c.numero->read(dados[t], registros[t], v) ? v : kNulo;
            } else if (c.tipo == Dados::Coluna::Outro) {
                outros[c.lugar] = d->tabelas[t]->decode(dados[t], registros[t], c.campo);
            }
        }
    }
    return s;
}

// Lists the servants placed in a department whose code ends in 000, with one entry per joined
// record of the other table. No bond, value or dismissal condition applies here, and both NOME and
// LIQUIDO must exist.
QList<JuncaoFechamento::Lotado> JuncaoFechamento::lotadosEmSecretaria() const
{
    const xbase::Table &pessoal = *d->tabelas[0], &outra = *d->tabelas[1];
    const int cNome = campoExigido(pessoal, QStringLiteral("NOME")),
              cLiquido = campoExigido(outra, QStringLiteral("LIQUIDO"));
    QList<Lotado> r;
    const Pessoal &p = *d->pessoal;
    for (auto it = p.porLotacao.constBegin(); it != p.porLotacao.constEnd(); ++it) {
        if (!it.key().endsWith(QLatin1String("000")))
            continue;
        for (int i : it.value())
            for (int o = d->primeira[size_t(i)]; o != 0; o = d->seguinte[size_t(o)]) {
                const int registro = p.linhas[size_t(i)].registro;
                Lotado l;
                l.matricula = p.linhas[size_t(i)].matricula;
                l.lotacao = it.key();
                l.nome = pessoal.decode(pessoal.recordData(registro), registro, cNome).toString();
                const QVariant v = outra.decode(outra.recordData(o), o, cLiquido);
                // A null LIQUIDO becomes 0.
                l.liquido = v.toDouble();
                r << l;
            }
    }
    // The departments come out of a hash in no fixed order, hence the sort by department and then
    // name. Being stable, it leaves servants with the same name in one department in record order.
    std::stable_sort(r.begin(), r.end(), [](const Lotado &a, const Lotado &b) {
        const int c = QString::compare(a.lotacao, b.lotacao);
        return c != 0 ? c < 0 : QString::compare(a.nome, b.nome) < 0;
    });
    return r;
}

// ---- The statement ----

QString sqlSelecaoFechamento(const PedidoFechamento &pedido, const QStringList &lotacoes,
                             const QString &vinculos, QVariantMap &parametros)
{
    // Builds the text with named parameters and adds their values to `parametros`. The columns
    // follow the order of nomesDoResultado(), so both paths give the same layout.
    const QString pessoal = aliasPessoal(pedido);
    QStringList colunas;
    for (const char *c : kColunasPessoal)
        colunas << pessoal + QLatin1Char('.') + QLatin1String(c);
    for (const QString &c : pedido.colunasOutra)
        colunas << pedido.aliasOutra + QLatin1Char('.') + c;
    // The personnel table comes first: the unqualified columns of the conditions (OBS, MATRICULA) are
    // the personnel's, "DEMISSAO" being a marker of the servant.
    const QString from = QStringLiteral(" FROM \"") + pedido.pessoal + QStringLiteral("\" ") + pessoal +
                         QStringLiteral(" INNER JOIN \"") + pedido.outra + QStringLiteral("\" ") +
                         pedido.aliasOutra + QStringLiteral(" ON (") + pedido.aliasOutra +
                         QStringLiteral(".MATRICULA = ") + pessoal + QStringLiteral(".MATRICULA)");
    QStringList vinc, lot;
    // For "AB" this makes ( sistema = :V0) and ( sistema = :V1), with A and B bound to them;
    // departments get L0, L1 and so on in the same way.
    for (int i = 0; i < vinculos.size(); ++i) {
        const QString nome = QStringLiteral("V%1").arg(i);
        vinc << QStringLiteral("( sistema = :") + nome + QLatin1Char(')');
        parametros.insert(nome, QString(vinculos.at(i)));
    }
    for (int i = 0; i < lotacoes.size(); ++i) {
        const QString nome = QStringLiteral("L%1").arg(i);
        lot << QStringLiteral("(lotacao = :") + nome + QLatin1Char(')');
        parametros.insert(nome, lotacoes.at(i));
    }
    // Both lists need at least one entry, since an empty one would leave an empty pair of
    // parentheses in the condition.
    QString where = QStringLiteral(" WHERE  (") + vinc.join(QStringLiteral(" or ")) +
                    QStringLiteral(")AND(") + lot.join(QStringLiteral(" or ")) + QStringLiteral(") ");
    if (!pedido.colunaValor.isEmpty()) {
        // The fragment closes a parenthesis that each branch below opens. With month 3 the longer
        // branch gives AND ((alias.month = "3")AND (alias.value > 0)), the two names standing for
        // the requested columns.
        const QString valor =
            pedido.aliasOutra + QLatin1Char('.') + pedido.colunaValor + QStringLiteral(" > 0)");
        where += pedido.colunaMes.isEmpty()
                     ? QStringLiteral(" AND (") + valor
                     : QStringLiteral(" AND ((") + pedido.aliasOutra + QLatin1Char('.') + pedido.colunaMes +
                           QStringLiteral(" = \"") + QString::number(pedido.mes) +
                           QStringLiteral("\")AND (") + valor + QLatin1Char(')');
    }
    // A dismissed servant's marker may share the column with other words.
    where += QStringLiteral(" and ((OBS is null)or(OBS NOT LIKE \"%DEMISSAO%\"))");
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + from + where +
           QStringLiteral(" ORDER BY MATRICULA");
}

// Reads the whole result into memory, so the rows returned need neither the statement nor a join
// afterwards.
LinhasFechamento selecaoPorConsulta(sql::Connection &db, const PedidoFechamento &pedido,
                                    const QStringList &lotacoes, const QString &vinculos)
{
    QVariantMap parametros;
    // Building the text also fills `parametros`, so the binding has to come after it.
    sql::Statement st = db.prepare(sqlSelecaoFechamento(pedido, lotacoes, vinculos, parametros));
    st.bindAll(parametros);
    QStringList colunas;
    // Names are taken from the statement's own columns, in upper case to match those of a join.
    for (const sql::Column &c : st.columns())
        colunas << c.name.toUpper();
    QList<QVariantList> linhas;
    while (st.next())
        linhas << st.row();
    return LinhasFechamento(colunas, std::move(linhas));
}

} // namespace krd
