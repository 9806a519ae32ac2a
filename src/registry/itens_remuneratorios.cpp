#include "registry/itens_remuneratorios.h"

#include "common/numbertext.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QTime>

#include <map>
#include <memory>

namespace krd {

namespace {

using Linha = QHash<QString, QVariant>; // one row, by upper-case column name

QString arquivo(const QString &pasta, const QString &nome)
{
    return xbase::resolvePath(pasta, nome);
}

bool existe(const QString &pasta, const QString &nome)
{
    return xbase::Table::exists(arquivo(pasta, nome));
}

Linha linhaDe(const xbase::Table &t, int r)
{
    Linha l;
    const QList<QVariant> valores = t.record(r);
    const QList<xbase::FieldDef> campos = t.fields();
    for (qsizetype i = 0; i < campos.size() && i < valores.size(); ++i)
        l.insert(campos[i].name.toUpper(), valores[i]);
    return l;
}

// Every live row of a table, grouped by registration, in table order.
QHash<QString, QList<Linha>> porMatricula(const QString &caminho)
{
    QHash<QString, QList<Linha>> out;
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const int m = t->fieldIndex(QStringLiteral("MATRICULA"));
    if (m < 0)
        return out;
    for (int r = 1; r <= t->recordCount(); ++r)
        if (!t->isDeleted(r))
            out[t->value(r, m).toString().trimmed()].append(linhaDe(*t, r));
    return out;
}

double numero(const Linha &l, const char *coluna)
{
    return l.value(QLatin1String(coluna)).toDouble();
}

QString textoDe(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? QStringLiteral("d") : QString();
    return v.toString().trimmed();
}

const char *const kColunasAto[] = {"DATEXPCON", "DATEXPSUSP", "PUBEXPCON", "PUBEXPSUSP",
                                   "NUMEXPCON", "NUMEXPSUSP", "TIPEXPCON", "TIPEXPSUSP"};

// Each act column empty now and filled last year takes last year's value; true when the row had last year's.
bool carregaAtos(xbase::Table &t, int r, const Linha *anterior)
{
    if (!anterior)
        return false;
    t.modify(r, [&](QList<QVariant> &valores) {
        for (const char *c : kColunasAto) {
            const int i = t.fieldIndex(QLatin1String(c));
            if (i < 0)
                continue;
            const QVariant antigo = anterior->value(QLatin1String(c));
            if (textoDe(valores[i]).isEmpty() && !textoDe(antigo).isEmpty())
                valores[i] = antigo;
        }
    });
    return true;
}

struct Fonte {
    const char *coluna;
    const char *codigo;
};

} // namespace

ResultadoItens ConstrucaoItens::executa(const ParametrosItens &p)
{
    ResultadoItens res;
    const auto parar = [this] { return abortado && abortado(); };
    const QString prefixo = QStringLiteral("KRDD") + p.entidade;

    // The month control table: with the accounting integration the months exported so far are scanned, and
    // each month whose payroll is read gets the date of its items check.
    std::unique_ptr<xbase::Table> controle;
    if (existe(p.pasta, QStringLiteral("KRDW0001.DBF")))
        controle = xbase::Table::open(arquivo(p.pasta, QStringLiteral("KRDW0001.DBF")), xbase::OpenMode::Shared);
    int meses = p.meses;
    if (p.integracaoAtiva && controle) {
        meses = 0;
        const int ini = controle->fieldIndex(QStringLiteral("INIEXPORT"));
        for (int r = 1; r <= std::min(12, controle->recordCount()); ++r)
            if (r == 1 || (ini >= 0 && !textoDe(controle->value(r, ini)).isEmpty()))
                ++meses;
        meses = std::max(meses, 1);
    }
    const auto marcaControle = [&](int mes) {
        if (!controle)
            return;
        const int am = controle->fieldIndex(QStringLiteral("ANO_MES"));
        const int chq = controle->fieldIndex(QStringLiteral("FPCHQITEM"));
        if (am < 0 || chq < 0)
            return;
        const QString chave = QString::number(p.ano) + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        for (int r = 1; r <= controle->recordCount(); ++r)
            if (!controle->isDeleted(r) && controle->value(r, am).toString().trimmed() == chave) {
                if (textoDe(controle->value(r, chq)).isEmpty())
                    controle->setValue(r, chq, QDate::currentDate());
                break;
            }
    };

    // The payroll tables of the year, each read once: normal months, then the complementary ones.
    QList<std::pair<QString, int>> folhas;
    for (int m = 1; m <= meses; ++m)
        folhas.append({prefixo + QStringLiteral("02.") + ExtensaoMes(m), m});
    for (int m = 1; m <= meses; ++m)
        folhas.append({prefixo + QStringLiteral("02.C%1").arg(m, 2, 10, QLatin1Char('0')), m});
    std::map<QString, QList<Linha>> folhaPorMatricula; // registration order, as the union query's
    if (etapa)
        etapa(QStringLiteral(" abrindo folhas."));
    for (const auto &[f, mes] : folhas) {
        if (!existe(p.pasta, f))
            continue;
        res.log << QStringLiteral(" ") + f;
        marcaControle(mes);
        const QHash<QString, QList<Linha>> linhas = porMatricula(arquivo(p.pasta, f));
        for (auto it = linhas.cbegin(); it != linhas.cend(); ++it)
            for (Linha l : it.value()) {
                l.insert(QStringLiteral("MES"), f.section(QLatin1Char('.'), 1));
                folhaPorMatricula[it.key()].append(l);
            }
    }

    if (etapa)
        etapa(QStringLiteral(" aguarde o final do processo."));

    // The event catalogue.
    QHash<QString, QString> catalogo;
    if (existe(p.pasta, QStringLiteral("KRDD9910.DBF"))) {
        auto t = xbase::Table::open(arquivo(p.pasta, QStringLiteral("KRDD9910.DBF")), xbase::OpenMode::ReadOnly);
        const int c = t->fieldIndex(QStringLiteral("CODIGO")), d = t->fieldIndex(QStringLiteral("DESCRICAO"));
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && c >= 0)
                catalogo.insert(t->value(r, c).toString().trimmed(), d >= 0 ? t->value(r, d).toString().trimmed() : QString());
    }

    controle.reset();

    const QString tabRescisao = prefixo + QStringLiteral("28.DBF");
    const QHash<QString, QList<Linha>> rescisoes =
        existe(p.pasta, tabRescisao) ? porMatricula(arquivo(p.pasta, tabRescisao)) : QHash<QString, QList<Linha>>();
    const QString tabDecimo = prefixo + QStringLiteral("14.D") + QString::number(p.ano).right(2);
    const QHash<QString, QList<Linha>> decimos =
        existe(p.pasta, tabDecimo) ? porMatricula(arquivo(p.pasta, tabDecimo)) : QHash<QString, QList<Linha>>();

    // Last year's items, by code and registration.
    QHash<QString, Linha> anteriores;
    const QString pastaAnterior = PastaAnoAnterior(p.pasta, p.ano);
    if (!pastaAnterior.isEmpty() && existe(pastaAnterior, QStringLiteral("KRDW9933.DBF"))) {
        auto t = xbase::Table::open(arquivo(pastaAnterior, QStringLiteral("KRDW9933.DBF")), xbase::OpenMode::ReadOnly);
        const int c = t->fieldIndex(QStringLiteral("CODITEM")), m = t->fieldIndex(QStringLiteral("MATRICULA"));
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && c >= 0 && m >= 0)
                anteriores.insert(t->value(r, c).toString().trimmed() + QLatin1Char(';') +
                                      t->value(r, m).toString().trimmed(),
                                  linhaDe(*t, r));
    }
    const auto anterior = [&](const QString &codigo, const QString &matricula) -> const Linha * {
        const auto it = anteriores.constFind(codigo + QLatin1Char(';') + matricula);
        return it == anteriores.constEnd() ? nullptr : &it.value();
    };

    auto itens = xbase::Table::open(arquivo(p.pasta, QStringLiteral("KRDW9933.DBF")), xbase::OpenMode::Shared);
    const int colMat = itens->fieldIndex(QStringLiteral("MATRICULA"));
    const int colCod = itens->fieldIndex(QStringLiteral("CODITEM"));

    static const Fonte fixos[] = {{"SALARIO", "K1"}, {"VALAULAS", "K2"}, {"VALEXTRAS", "K3"}, {"VALEXTRA1", "K3"},
                                  {"VALADNOT", "K4"}, {"POGIZ", "K5"},    {"ADIANTA", "K6"},   {"VALFALTAS", "K7"},
                                  {"INSS", "K8"},     {"IRRF", "K9"},     {"IMPOSTO", "W1"},   {"ISS", "W2"},
                                  {"VALVT", "W3"},    {"VALCS", "W4"},    {"SALFAM", "W5"}};
    static const Fonte rescisao[] = {{"AVISOPREV", "W6"}, {"FERIASPROP", "W7"}, {"FERIASVEN", "W8"},
                                     {"ADICFERIAS", "W9"}, {"SAL13PROP", "Y1"}, {"INSS13", "Y2"},
                                     {"IMPOSTO13", "Y3"}, {"IRRFFER", "Y4"},    {"IRRF13", "Y5"}};

    int feitos = 0;
    for (const QString &r : p.matriculas) {
        if (parar()) {
            res.abortado = true;
            return res;
        }
        QString presentes;
        QStringList mm2;
        res.log << QStringLiteral("MATRICULA = ") + r + QStringLiteral("  - ") +
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        // The stored rows of r.
        QHash<QString, int> registrados;
        for (int i = 1; i <= itens->recordCount(); ++i) {
            if (itens->isDeleted(i) || itens->value(i, colMat).toString().trimmed() != r)
                continue;
            const QString codigo = itens->value(i, colCod).toString().trimmed();
            presentes += codigo + QLatin1Char('_');
            registrados.insert(codigo, i);
            if (carregaAtos(*itens, i, anterior(codigo, r)))
                ++res.alterados;
        }
        res.log << QStringLiteral("  itens_cad  cadastrados => ") + presentes;

        const auto propoe = [&](const QString &codigo, double valor, const char *sufixo, bool doCatalogo) {
            if (codigo.isEmpty() || presentes.contains(codigo))
                return;
            if (doCatalogo && !catalogo.contains(codigo))
                return;
            QString linha = QLatin1Char(' ') + codigo + QStringLiteral("  ") +
                            CompletaDireita(catalogo.value(codigo), 25) + QStringLiteral("  ");
            if (sufixo) {
                linha += FormataNumeroAlinhado(QStringLiteral("##,##0.00"), valor) + QStringLiteral("     ") +
                         QLatin1String(sufixo);
                presentes += codigo;
            } else if (doCatalogo) {
                presentes += codigo;
            } else {
                presentes += codigo + QLatin1Char('_');
            }
            mm2 << linha;
        };

        const auto folha = folhaPorMatricula.find(r);
        if (folha != folhaPorMatricula.end())
            for (const Linha &l : folha->second) {
                if (parar()) {
                    res.abortado = true;
                    res.abortadoNaFolha = true;
                    return res;
                }
                for (const Fonte &f : fixos)
                    if (numero(l, f.coluna) > 0)
                        propoe(QLatin1String(f.codigo), 0, nullptr, true);
                for (int s = 1; s <= 17; ++s) {
                    if (s == 10 || (s > 10 && !p.eventosEstendidos))
                        continue;
                    propoe(l.value(QStringLiteral("COD%1").arg(s)).toString().trimmed(), 0, nullptr, false);
                }
                res.log << QStringLiteral("Folha ") + l.value(QStringLiteral("MES")).toString() +
                               QStringLiteral(" - o.k.");
            }
        for (const Linha &l : rescisoes.value(r))
            for (const Fonte &f : rescisao)
                if (numero(l, f.coluna) > 0)
                    propoe(QLatin1String(f.codigo), numero(l, f.coluna), "Resc", true);
        for (const Linha &l : decimos.value(r)) {
            if (l.value(QStringLiteral("MESADIANT")).toString().trimmed() != QString::number(p.mesTrabalho) &&
                !(numero(l, "SALARIO13") > 0))
                continue;
            const auto d = [&](const char *coluna, const char *codigo) {
                if (numero(l, coluna) > 0)
                    propoe(QLatin1String(codigo), numero(l, coluna), "13o", true);
            };
            d("SALARIO13", "Y0");
            d("OUTRASVANT", "Y6");
            if (numero(l, "OUTROSDESC") > 0)
                d("OUTROSDESC", "Y7");
            else
                d("DESCADIANT", "Y7");
            d("ADIANTA13", "Y8");
            d("ADIANTA13", "Y9");
            d("INSS13", "K8");
            d("IRRF13", "K9");
            d("IMPOSTO13", "W1");
        }

        // Write.
        for (const QString &linha : mm2) {
            const QString codigo = linha.mid(1, 2);
            const Linha *ant = anterior(codigo, r);
            if (const auto it = registrados.constFind(codigo); it != registrados.constEnd()) {
                if (carregaAtos(*itens, it.value(), ant))
                    ++res.alterados;
                continue;
            }
            QList<QVariant> valores(itens->fields().size());
            valores[colMat] = r;
            valores[colCod] = codigo;
            const int nova = itens->append(valores);
            carregaAtos(*itens, nova, ant);
            registrados.insert(codigo, nova);
            ++res.adicionados;
        }
        res.log << mm2;
        ++feitos;
        if (progresso)
            progresso(feitos);
    }
    return res;
}

} // namespace krd
