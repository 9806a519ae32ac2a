#include "payroll/selecao_fechamento.h"

#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace krd {

namespace {

constexpr const char *kColunasPessoal[] = {"MATRICULA", "SISTEMA", "LOTACAO", "FUNCAO", "CPF", "OBS"};
constexpr double kNulo = std::numeric_limits<double>::quiet_NaN();

// The statement's result names: the n-th repeat of a name is NAME_n.
QStringList nomesDoResultado(const PedidoFechamento &pedido)
{
    QStringList nomes;
    QHash<QString, int> vezes;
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
    for (int i = 0; i < colunas.size(); ++i)
        if (!m_indice.contains(colunas[i].toUpper()))
            m_indice.insert(colunas[i].toUpper(), i);
}

LinhasFechamento::LinhasFechamento(const QStringList &colunas, QList<QVariantList> linhas)
    : m_linhas(linhas.size()), m_valores(std::move(linhas))
{
    nomeia(colunas);
}

LinhasFechamento LinhasFechamento::deMapa(const QVariantMap &linha)
{
    return LinhasFechamento(linha.keys(), {linha.values()});
}

struct JuncaoFechamento::Dados {
    struct Coluna {
        enum Tipo : char { Numero, Texto, Outro };
        int tabela = 0; // 0 personnel, 1 the other table
        int campo = -1;
        Tipo tipo = Outro;
        int lugar = 0; // among the row's numbers or other values
        std::optional<xbase::NumberReader> numero;
        std::optional<xbase::TextReader> texto;
    };
    // A personnel row with a row of the other table of its registration.
    struct Linha {
        int registros[2] = {0, 0};
        QString matricula;
        char16_t sistema = 0; // 0 unless one character
    };

    std::unique_ptr<xbase::Table> tabelas[2];
    QStringList nomes;
    std::vector<Coluna> colunas;
    int numeros = 0, outros = 0;
    std::optional<xbase::NumberReader> mes, valor;
    int mesPedido = 0;
    std::vector<Linha> linhas;
    QHash<QString, std::vector<int>> porLotacao;
};

QVariant LinhasFechamento::valor(qsizetype linha, int coluna) const
{
    if (linha < 0 || linha >= m_linhas || coluna < 0 || coluna >= m_colunas.size())
        return {};
    if (!m_juncao)
        return m_valores[linha].value(coluna);
    const auto &c = m_juncao->d->colunas[size_t(coluna)];
    switch (c.tipo) {
    case JuncaoFechamento::Dados::Coluna::Numero: {
        const double v = m_numeros[size_t(linha) * size_t(m_juncao->d->numeros) + size_t(c.lugar)];
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    case JuncaoFechamento::Dados::Coluna::Texto: {
        const QString t = texto(linha, coluna);
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case JuncaoFechamento::Dados::Coluna::Outro:
        break;
    }
    return m_outros[size_t(linha) * size_t(m_juncao->d->outros) + size_t(c.lugar)];
}

double LinhasFechamento::numero(qsizetype linha, int coluna) const
{
    if (m_juncao && linha >= 0 && linha < m_linhas && coluna >= 0 && coluna < m_colunas.size()) {
        const auto &c = m_juncao->d->colunas[size_t(coluna)];
        if (c.tipo == JuncaoFechamento::Dados::Coluna::Numero) {
            const double v = m_numeros[size_t(linha) * size_t(m_juncao->d->numeros) + size_t(c.lugar)];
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
        if (c.tipo == JuncaoFechamento::Dados::Coluna::Texto) {
            const xbase::Table &t = *m_juncao->d->tabelas[c.tabela];
            QString out;
            c.texto->read(t.recordData(m_registros[size_t(linha) * 2 + size_t(c.tabela)]), out);
            return out;
        }
    }
    return valor(linha, coluna).toString();
}

// ---- JuncaoFechamento ----

JuncaoFechamento::~JuncaoFechamento() = default;

std::shared_ptr<JuncaoFechamento> JuncaoFechamento::abre(const PedidoFechamento &pedido)
{
    std::shared_ptr<JuncaoFechamento> j(new JuncaoFechamento);
    j->d = std::make_unique<Dados>();
    Dados &d = *j->d;
    d.tabelas[0] =
        xbase::Table::open(xbase::resolvePath(pedido.pasta, pedido.pessoal), xbase::OpenMode::ReadOnly);
    d.tabelas[1] =
        xbase::Table::open(xbase::resolvePath(pedido.pasta, pedido.outra), xbase::OpenMode::ReadOnly);
    const xbase::Table &pessoal = *d.tabelas[0], &outra = *d.tabelas[1];

    d.nomes = nomesDoResultado(pedido);
    const auto acrescenta = [&](int tabela, const QString &nome) {
        Dados::Coluna c;
        c.tabela = tabela;
        c.campo = campoExigido(*d.tabelas[tabela], nome);
        const xbase::Table &t = *d.tabelas[tabela];
        if (ehNumero(t, c.campo)) {
            c.tipo = Dados::Coluna::Numero;
            c.lugar = d.numeros++;
            c.numero.emplace(t, c.campo);
        } else if (ehTexto(t, c.campo)) {
            c.tipo = Dados::Coluna::Texto;
            c.texto.emplace(t, c.campo);
        } else {
            c.lugar = d.outros++;
        }
        d.colunas.push_back(std::move(c));
    };
    for (const char *c : kColunasPessoal)
        acrescenta(0, QLatin1String(c));
    for (const QString &c : pedido.colunasOutra)
        acrescenta(1, c);

    // The keys and conditions are tested here for the types they usually have; others go by the statement.
    const int pMat = campoExigido(pessoal, QStringLiteral("MATRICULA")),
              pSis = campoExigido(pessoal, QStringLiteral("SISTEMA")),
              pLot = campoExigido(pessoal, QStringLiteral("LOTACAO")),
              pObs = campoExigido(pessoal, QStringLiteral("OBS")),
              oMat = campoExigido(outra, QStringLiteral("MATRICULA"));
    if (!ehTexto(pessoal, pMat) || !ehTexto(pessoal, pSis) || !ehTexto(pessoal, pLot) ||
        !ehTexto(pessoal, pObs) || !ehTexto(outra, oMat))
        return nullptr;
    if (!pedido.colunaValor.isEmpty()) {
        const int v = campoExigido(outra, pedido.colunaValor);
        if (!ehNumero(outra, v))
            return nullptr;
        d.valor.emplace(outra, v);
        if (!pedido.colunaMes.isEmpty()) {
            const int m = campoExigido(outra, pedido.colunaMes);
            if (!ehNumero(outra, m))
                return nullptr;
            d.mes.emplace(outra, m);
            d.mesPedido = pedido.mes;
        }
    }

    // The other table's records by registration, in record order (deleted ones and blank keys never join).
    QHash<QString, std::pair<int, int>> primeiroUltimo;
    std::vector<int> seguinte(size_t(outra.recordCount()) + 1, 0);
    QString texto;
    {
        const xbase::TextReader matricula(outra, oMat);
        for (int r = 1, n = int(seguinte.size()) - 1; r <= n; ++r) {
            const char *registro = outra.recordData(r);
            if (registro[0] == '*' || !matricula.read(registro, texto))
                continue;
            const auto it = primeiroUltimo.find(texto);
            if (it == primeiroUltimo.end()) {
                primeiroUltimo.insert(QString(texto.constData(), texto.size()), {r, r});
            } else {
                seguinte[size_t(it->second)] = r;
                it->second = r;
            }
        }
    }
    // The personnel rows, without the dismissed: the marker may share the column with other words.
    const xbase::TextReader matricula(pessoal, pMat), sistema(pessoal, pSis), lotacao(pessoal, pLot),
        obs(pessoal, pObs);
    const QString demissao = QStringLiteral("DEMISSAO");
    QString lot, sis;
    for (int r = 1, n = pessoal.recordCount(); r <= n; ++r) {
        const char *registro = pessoal.recordData(r);
        if (registro[0] == '*' || !matricula.read(registro, texto))
            continue;
        const auto it = primeiroUltimo.constFind(texto);
        if (it == primeiroUltimo.constEnd())
            continue;
        if (obs.read(registro, lot) && lot.contains(demissao))
            continue;
        // A blank department or bond (null) matches no condition.
        if (!lotacao.read(registro, lot) || !sistema.read(registro, sis))
            continue;
        std::vector<int> &daLotacao = d.porLotacao[lot];
        const QString mat(texto.constData(), texto.size());
        for (int o = it->first; o != 0; o = seguinte[size_t(o)]) {
            daLotacao.push_back(int(d.linhas.size()));
            d.linhas.push_back({{r, o}, mat, sis.size() == 1 ? sis.at(0).unicode() : char16_t(0)});
        }
    }
    return j;
}

LinhasFechamento JuncaoFechamento::seleciona(const QStringList &lotacoes, const QString &vinculos) const
{
    std::vector<int> escolhidas;
    QSet<QString> vistas;
    const xbase::Table &outra = *d->tabelas[1];
    for (const QString &l : lotacoes) {
        if (vistas.contains(l))
            continue;
        vistas.insert(l);
        const auto it = d->porLotacao.constFind(l);
        if (it == d->porLotacao.constEnd())
            continue;
        for (int i : *it) {
            const Dados::Linha &linha = d->linhas[size_t(i)];
            if (linha.sistema == 0 || !vinculos.contains(QChar(linha.sistema)))
                continue;
            if (d->valor) {
                const int r = linha.registros[1];
                const char *registro = outra.recordData(r);
                double v = 0;
                if (d->mes && !(d->mes->read(registro, r, v) && v == d->mesPedido))
                    continue;
                if (!(d->valor->read(registro, r, v) && v > 0))
                    continue;
            }
            escolhidas.push_back(i);
        }
    }
    std::sort(escolhidas.begin(), escolhidas.end(), [&](int a, int b) {
        const Dados::Linha &x = d->linhas[size_t(a)], &y = d->linhas[size_t(b)];
        const int c = QString::compare(x.matricula, y.matricula);
        return c != 0 ? c < 0 : a < b;
    });

    LinhasFechamento s;
    s.nomeia(d->nomes);
    s.m_juncao = std::const_pointer_cast<JuncaoFechamento>(shared_from_this());
    s.m_linhas = qsizetype(escolhidas.size());
    s.m_registros.reserve(escolhidas.size() * 2);
    s.m_numeros.resize(escolhidas.size() * size_t(d->numeros));
    s.m_outros.resize(escolhidas.size() * size_t(d->outros));
    double *numero = s.m_numeros.data();
    QVariant *outro = s.m_outros.data();
    for (int i : escolhidas) {
        const Dados::Linha &linha = d->linhas[size_t(i)];
        s.m_registros.push_back(linha.registros[0]);
        s.m_registros.push_back(linha.registros[1]);
        // Every number now, as the statement reads them: a field holding no number fails the selection.
        const char *registros[2] = {d->tabelas[0]->recordData(linha.registros[0]),
                                    d->tabelas[1]->recordData(linha.registros[1])};
        for (const Dados::Coluna &c : d->colunas) {
            const int t = c.tabela;
            if (c.tipo == Dados::Coluna::Numero) {
                if (!c.numero->read(registros[t], linha.registros[t], numero[c.lugar]))
                    numero[c.lugar] = kNulo;
            } else if (c.tipo == Dados::Coluna::Outro) {
                outro[c.lugar] = d->tabelas[t]->decode(registros[t], linha.registros[t], c.campo);
            }
        }
        numero += d->numeros;
        outro += d->outros;
    }
    return s;
}

// ---- The statement ----

QString sqlSelecaoFechamento(const PedidoFechamento &pedido, const QStringList &lotacoes,
                             const QString &vinculos, QVariantMap &parametros)
{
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
    QString where = QStringLiteral(" WHERE  (") + vinc.join(QStringLiteral(" or ")) +
                    QStringLiteral(")AND(") + lot.join(QStringLiteral(" or ")) + QStringLiteral(") ");
    if (!pedido.colunaValor.isEmpty()) {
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

LinhasFechamento selecaoPorConsulta(sql::Connection &db, const PedidoFechamento &pedido,
                                    const QStringList &lotacoes, const QString &vinculos)
{
    QVariantMap parametros;
    sql::Statement st = db.prepare(sqlSelecaoFechamento(pedido, lotacoes, vinculos, parametros));
    st.bindAll(parametros);
    QStringList colunas;
    for (const sql::Column &c : st.columns())
        colunas << c.name.toUpper();
    QList<QVariantList> linhas;
    while (st.next())
        linhas << st.row();
    return LinhasFechamento(colunas, std::move(linhas));
}

} // namespace krd
