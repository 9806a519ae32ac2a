#include "registry/itens_remuneratorios.h"

#include "common/numbertext.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QScopeGuard>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringBuilder>
#include <QTime>

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace krd {

namespace {

QString arquivo(const QString &pasta, const QString &nome)
{
    return xbase::resolvePath(pasta, nome);
}

bool existe(const QString &pasta, const QString &nome)
{
    return xbase::Table::exists(arquivo(pasta, nome));
}

QString textoDe(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? QStringLiteral("d") : QString();
    return v.toString().trimmed();
}

// One column of a table's records, by name, read from the record bytes: through the typed readers for the types
// they take, through decode() for any other. A column the table lacks reads as empty.
class Coluna {
public:
    Coluna(const xbase::Table &t, const QString &nome) : m_tabela(&t), m_campo(t.fieldIndex(nome))
    {
        if (m_campo < 0)
            return;
        switch (t.fields().at(m_campo).type) {
        case xbase::FieldType::Character:
            m_texto.emplace(t, m_campo);
            break;
        case xbase::FieldType::Numeric:
        case xbase::FieldType::Float:
            m_numero.emplace(t, m_campo);
            break;
        case xbase::FieldType::Date:
            m_data.emplace(t, m_campo);
            break;
        default:
            break;
        }
    }
    Coluna(const xbase::Table &t, const char *nome) : Coluna(t, QString::fromLatin1(nome)) {}

    bool existe() const { return m_campo >= 0; }

    // value().toDouble()
    double numero(const char *registro, int recno) const
    {
        if (m_campo < 0)
            return 0;
        if (m_numero) {
            double v = 0;
            return m_numero->read(registro, recno, v) ? v : 0;
        }
        return m_tabela->decode(registro, recno, m_campo).toDouble();
    }
    // value().toString().trimmed(), into `out`
    void texto(const char *registro, int recno, QString &out) const
    {
        if (m_campo < 0)
            out.clear();
        else if (m_texto)
            m_texto->read(registro, out), out = out.trimmed();
        else
            out = m_tabela->decode(registro, recno, m_campo).toString().trimmed();
    }
    QString texto(const char *registro, int recno) const
    {
        QString s;
        texto(registro, recno, s);
        return s;
    }
    // Not empty as textoDe() sees value(): a valid date, a text not blank.
    bool preenchido(const char *registro, int recno) const
    {
        if (m_campo < 0)
            return false;
        if (m_data) {
            int d = 0;
            return m_data->read(registro, recno, d);
        }
        if (m_texto) {
            QString s;
            return m_texto->read(registro, s) && !s.trimmed().isEmpty();
        }
        return !textoDe(m_tabela->decode(registro, recno, m_campo)).isEmpty();
    }

private:
    const xbase::Table *m_tabela;
    int m_campo;
    std::optional<xbase::TextReader> m_texto;
    std::optional<xbase::NumberReader> m_numero;
    std::optional<xbase::DateReader> m_data;
};

// The live records of a table, in table order: `cada(registro, recno)`.
template <class F> void paraCadaRegistro(const xbase::Table &t, F &&cada)
{
    // One pass over the whole file: read in large blocks, not through the map, whose first pass over a file
    // costs a page fault every few pages.
    t.readInBlocks(true);
    const auto fim = qScopeGuard([&t] { t.readInBlocks(false); });
    for (int r = 1, n = t.recordCount(); r <= n; ++r) {
        const char *registro = t.recordData(r);
        if (registro[0] != '*')
            cada(registro, r);
    }
}

struct Fonte {
    const char *coluna;
    const char *codigo;
};

const Fonte kFixos[] = {{"SALARIO", "K1"}, {"VALAULAS", "K2"}, {"VALEXTRAS", "K3"}, {"VALEXTRA1", "K3"},
                        {"VALADNOT", "K4"}, {"POGIZ", "K5"},    {"ADIANTA", "K6"},   {"VALFALTAS", "K7"},
                        {"INSS", "K8"},     {"IRRF", "K9"},     {"IMPOSTO", "W1"},   {"ISS", "W2"},
                        {"VALVT", "W3"},    {"VALCS", "W4"},    {"SALFAM", "W5"}};
const Fonte kRescisao[] = {{"AVISOPREV", "W6"}, {"FERIASPROP", "W7"}, {"FERIASVEN", "W8"},
                           {"ADICFERIAS", "W9"}, {"SAL13PROP", "Y1"}, {"INSS13", "Y2"},
                           {"IMPOSTO13", "Y3"}, {"IRRFFER", "Y4"},    {"IRRF13", "Y5"}};
constexpr int kFixosN = int(std::size(kFixos));
constexpr int kRescisaoN = int(std::size(kRescisao));
const char *const kDecimo[] = {"SALARIO13", "OUTRASVANT", "OUTROSDESC", "DESCADIANT",
                               "ADIANTA13", "INSS13",     "IRRF13",     "IMPOSTO13"};
enum { Salario13, OutrasVant, OutrosDesc, DescAdiant, Adianta13, Inss13, Irrf13, Imposto13, kDecimoN };
static_assert(std::size(kDecimo) == kDecimoN);

const char *const kColunasAto[] = {"DATEXPCON", "DATEXPSUSP", "PUBEXPCON", "PUBEXPSUSP",
                                   "NUMEXPCON", "NUMEXPSUSP", "TIPEXPCON", "TIPEXPSUSP"};
constexpr int kAtosN = int(std::size(kColunasAto));

// Rows grouped by registration, each group in the order the rows were added: the rows in one array, each
// linked to the next of its registration, so that no list is made per registration.
template <class T> class PorMatricula {
public:
    // A registration's rows: its first and last (-1 when none).
    struct Grupo {
        int primeira = -1, ultima = -1;
    };
    // The registration's group, made empty when it has none.
    Grupo &grupo(const QString &matricula) { return m_grupos[matricula]; }
    void adiciona(Grupo &g, const T &valor)
    {
        const int i = int(m_linhas.size());
        m_linhas.push_back({valor, -1});
        (g.ultima >= 0 ? m_linhas[size_t(g.ultima)].proxima : g.primeira) = i;
        g.ultima = i;
    }
    void adiciona(const QString &matricula, const T &valor) { adiciona(grupo(matricula), valor); }
    // Room for `n` more rows of as many registrations.
    void reserva(qsizetype n)
    {
        m_linhas.reserve(m_linhas.size() + size_t(n));
        m_grupos.reserve(std::max(m_grupos.size(), n));
    }
    // The registration's first row, -1 when it has none; the next ones by proxima().
    int primeira(const QString &matricula) const
    {
        const auto g = m_grupos.constFind(matricula);
        return g == m_grupos.constEnd() ? -1 : g->primeira;
    }
    int proxima(int i) const { return m_linhas[size_t(i)].proxima; }
    T &operator[](int i) { return m_linhas[size_t(i)].valor; }
    // `cada(T &)` for every row of the registration, in order; stops when it returns false (then false).
    template <class F> bool paraCada(const QString &matricula, F &&cada)
    {
        for (int i = primeira(matricula); i >= 0; i = proxima(i))
            if (!cada((*this)[i]))
                return false;
        return true;
    }

private:
    struct No {
        T valor;
        int proxima;
    };
    std::vector<No> m_linhas;
    QHash<QString, Grupo> m_grupos;
};

// Every live row of a table by trimmed registration, each as `le(registro, recno)` makes it, in table order.
// Nothing when the table has no MATRICULA column.
template <class T, class F> void lePorMatricula(const xbase::Table &t, PorMatricula<T> &out, F &&le)
{
    const Coluna matricula(t, "MATRICULA");
    if (!matricula.existe())
        return;
    out.reserva(t.recordCount());
    // A registration's rows mostly follow one another: the group is looked up when the registration changes
    // (nothing is added to the groups in between, so the one found last stays where it is).
    QString m, anterior;
    typename PorMatricula<T>::Grupo *grupo = nullptr;
    paraCadaRegistro(t, [&](const char *registro, int recno) {
        matricula.texto(registro, recno, m);
        if (!grupo || m != anterior) {
            grupo = &out.grupo(m);
            anterior = m;
        }
        out.adiciona(*grupo, le(registro, recno));
    });
}

// The item codes met, numbered (a handful of codes in many rows): rows hold the numbers.
class Codigos {
public:
    int de(const QString &codigo)
    {
        auto it = m_numeros.constFind(codigo);
        if (it == m_numeros.constEnd()) {
            it = m_numeros.insert(codigo, int(m_textos.size()));
            m_textos.push_back(codigo);
        }
        return it.value();
    }
    int de(const char *codigo) { return de(QString::fromLatin1(codigo)); }
    const QString &texto(int numero) const { return m_textos[size_t(numero)]; }
    int quantos() const { return int(m_textos.size()); }

private:
    QHash<QString, int> m_numeros;
    std::deque<QString> m_textos; // stays where it is as codes are added
};

// One payroll row of an employee, as much of it as the build looks at.
struct LinhaFolha {
    const QString *log = nullptr; // "Folha " + the table's extension + " - o.k."
    quint16 fixos = 0;            // bit k: the fixed column kFixos[k] above zero
    quint8 codigos = 0;           // the event slots' trimmed codes, in slot order, blanks left out:
    int primeiroCodigo = 0;       // that many from here in the codes of the payroll rows
};

// An item row: its code, its record (0 while it waits to be appended) and which act columns it has filled
// (bit j: kColunasAto[j]).
struct Item {
    int codigo = 0;
    int recno = 0;
    quint8 atos = 0;
};

quint8 atosPreenchidos(const std::vector<Coluna> &atos, const char *registro, int recno)
{
    quint8 m = 0;
    for (int j = 0; j < kAtosN; ++j)
        if (atos[size_t(j)].preenchido(registro, recno))
            m |= quint8(1u << j);
    return m;
}

std::vector<Coluna> colunasAto(const xbase::Table &t)
{
    std::vector<Coluna> c;
    for (const char *nome : kColunasAto)
        c.emplace_back(t, nome);
    return c;
}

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

    // The payroll tables of the year, each read once: normal months, then the complementary ones. An
    // employee's rows stay in that order, each table's in table order.
    QList<std::pair<QString, int>> folhas;
    for (int m = 1; m <= meses; ++m)
        folhas.append({prefixo + QStringLiteral("02.") + ExtensaoMes(m), m});
    for (int m = 1; m <= meses; ++m)
        folhas.append({prefixo + QStringLiteral("02.C%1").arg(m, 2, 10, QLatin1Char('0')), m});
    Codigos codigos;
    PorMatricula<LinhaFolha> folha;
    std::vector<int> codigosFolha;
    std::vector<std::unique_ptr<QString>> logFolha;
    if (etapa)
        etapa(QStringLiteral(" abrindo folhas."));
    for (const auto &[f, mes] : folhas) {
        if (!existe(p.pasta, f))
            continue;
        res.log << QStringLiteral(" ") + f;
        marcaControle(mes);
        auto t = xbase::Table::open(arquivo(p.pasta, f), xbase::OpenMode::ReadOnly);
        std::vector<Coluna> fixos, slots;
        for (const Fonte &c : kFixos)
            fixos.emplace_back(*t, c.coluna);
        for (int s = 1; s <= 17; ++s)
            if (s < 10 || (s > 10 && p.eventosEstendidos))
                slots.emplace_back(*t, QStringLiteral("COD%1").arg(s));
        logFolha.push_back(std::make_unique<QString>(QStringLiteral("Folha ") + f.section(QLatin1Char('.'), 1) +
                                                     QStringLiteral(" - o.k.")));
        QString codigo;
        lePorMatricula(*t, folha, [&](const char *registro, int recno) {
            LinhaFolha l;
            l.log = logFolha.back().get();
            for (int k = 0; k < kFixosN; ++k)
                if (fixos[size_t(k)].numero(registro, recno) > 0)
                    l.fixos |= quint16(1u << k);
            l.primeiroCodigo = int(codigosFolha.size());
            for (const Coluna &s : slots) {
                s.texto(registro, recno, codigo);
                if (!codigo.isEmpty()) {
                    codigosFolha.push_back(codigos.de(codigo));
                    ++l.codigos;
                }
            }
            return l;
        });
    }

    if (etapa)
        etapa(QStringLiteral(" aguarde o final do processo."));

    // The event catalogue.
    QHash<QString, QString> catalogo;
    if (existe(p.pasta, QStringLiteral("KRDD9910.DBF"))) {
        auto t = xbase::Table::open(arquivo(p.pasta, QStringLiteral("KRDD9910.DBF")), xbase::OpenMode::ReadOnly);
        const Coluna c(*t, "CODIGO"), d(*t, "DESCRICAO");
        if (c.existe())
            paraCadaRegistro(*t, [&](const char *registro, int recno) {
                catalogo.insert(c.texto(registro, recno), d.texto(registro, recno));
            });
    }

    controle.reset();

    using Rescisao = std::array<double, kRescisaoN>;
    PorMatricula<Rescisao> rescisoes;
    if (const QString tab = prefixo + QStringLiteral("28.DBF"); existe(p.pasta, tab)) {
        auto t = xbase::Table::open(arquivo(p.pasta, tab), xbase::OpenMode::ReadOnly);
        std::vector<Coluna> colunas;
        for (const Fonte &f : kRescisao)
            colunas.emplace_back(*t, f.coluna);
        lePorMatricula(*t, rescisoes, [&](const char *registro, int recno) {
            Rescisao v;
            for (int k = 0; k < kRescisaoN; ++k)
                v[size_t(k)] = colunas[size_t(k)].numero(registro, recno);
            return v;
        });
    }
    // The 13th-salary rows that count: those of the working month's advance and those that pay the 13th.
    using Decimo = std::array<double, kDecimoN>;
    PorMatricula<Decimo> decimos;
    if (const QString tab = prefixo + QStringLiteral("14.D") + QString::number(p.ano).right(2); existe(p.pasta, tab)) {
        auto t = xbase::Table::open(arquivo(p.pasta, tab), xbase::OpenMode::ReadOnly);
        std::vector<Coluna> colunas;
        for (const char *c : kDecimo)
            colunas.emplace_back(*t, c);
        const Coluna mesAdiant(*t, "MESADIANT");
        const QString mesTrabalho = QString::number(p.mesTrabalho);
        lePorMatricula(*t, decimos, [&](const char *registro, int recno) {
            Decimo v;
            for (int k = 0; k < kDecimoN; ++k)
                v[size_t(k)] = colunas[size_t(k)].numero(registro, recno);
            if (mesAdiant.texto(registro, recno) != mesTrabalho && !(v[Salario13] > 0))
                v.fill(0); // proposes nothing
            return v;
        });
    }

    // Last year's items, by code and registration (the last row of a pair wins); their acts are read when taken.
    struct Anterior {
        int recno = 0;
        quint8 atos = 0;
    };
    QHash<std::pair<int, QString>, Anterior> anteriores; // by code number and registration
    std::unique_ptr<xbase::Table> tabAnterior;
    const QString pastaAnterior = PastaAnoAnterior(p.pasta, p.ano);
    if (!pastaAnterior.isEmpty() && existe(pastaAnterior, QStringLiteral("KRDW9933.DBF"))) {
        tabAnterior =
            xbase::Table::open(arquivo(pastaAnterior, QStringLiteral("KRDW9933.DBF")), xbase::OpenMode::ReadOnly);
        const Coluna c(*tabAnterior, "CODITEM"), m(*tabAnterior, "MATRICULA");
        const std::vector<Coluna> atos = colunasAto(*tabAnterior);
        QString codigo;
        if (c.existe() && m.existe())
            paraCadaRegistro(*tabAnterior, [&](const char *registro, int recno) {
                c.texto(registro, recno, codigo);
                anteriores.insert({codigos.de(codigo), m.texto(registro, recno)},
                                  {recno, atosPreenchidos(atos, registro, recno)});
            });
    }
    const auto anterior = [&](int codigo, const QString &matricula) -> const Anterior * {
        if (anteriores.isEmpty())
            return nullptr;
        const auto it = anteriores.constFind({codigo, matricula});
        return it == anteriores.constEnd() ? nullptr : &it.value();
    };
    // Last year's value of an act column.
    const auto atoAnterior = [&](const Anterior &a, int j) {
        const int i = tabAnterior->fieldIndex(QLatin1String(kColunasAto[j]));
        return i < 0 ? QVariant() : tabAnterior->value(a.recno, i);
    };

    // The items stored, read once.
    const QString caminhoItens = arquivo(p.pasta, QStringLiteral("KRDW9933.DBF"));
    auto itens = xbase::Table::open(caminhoItens, xbase::OpenMode::Shared);
    const int colMat = itens->fieldIndex(QStringLiteral("MATRICULA"));
    const int colCod = itens->fieldIndex(QStringLiteral("CODITEM"));
    int colAto[kAtosN];
    quint8 atosDaTabela = 0; // the act columns the table has
    for (int j = 0; j < kAtosN; ++j)
        if ((colAto[j] = itens->fieldIndex(QLatin1String(kColunasAto[j]))) >= 0)
            atosDaTabela |= quint8(1u << j);
    const int lidos = itens->recordCount();
    PorMatricula<Item> registrados;
    {
        const Coluna cod(*itens, "CODITEM");
        const std::vector<Coluna> atos = colunasAto(*itens);
        QString codigo;
        lePorMatricula(*itens, registrados, [&](const char *registro, int recno) {
            cod.texto(registro, recno, codigo);
            return Item{codigos.de(codigo), recno, atosPreenchidos(atos, registro, recno)};
        });
    }

    // What the run writes, all at the end (or at an abort): the new rows in one append, then the stored rows
    // that take last year's acts.
    struct Nova {
        int servidor; // in p.matriculas
        int codigo;
        const Anterior *anterior;
    };
    std::vector<Nova> novas;
    QList<std::pair<int, const Anterior *>> carregar;
    const auto grava = [&] {
        if (!novas.empty()) {
            // Rows another workstation added meanwhile are not added twice.
            xbase::SequenceLock trava(caminhoItens);
            if (const int total = itens->recordCount(); total > lidos) {
                QSet<std::pair<QString, QString>> deles;
                for (int r = lidos + 1; r <= total; ++r)
                    if (!itens->isDeleted(r))
                        deles.insert({itens->value(r, colMat).toString().trimmed(),
                                      itens->value(r, colCod).toString().trimmed()});
                res.adicionados -= int(std::erase_if(novas, [&](const Nova &n) {
                    return deles.contains({p.matriculas[n.servidor], codigos.texto(n.codigo).trimmed()});
                }));
            }
            // Each row only as long as its last value (the columns after it are blank).
            const int curta = std::max(colMat, colCod) + 1;
            int longa = curta;
            for (int j = 0; j < kAtosN; ++j)
                longa = std::max(longa, colAto[j] + 1);
            QList<QList<QVariant>> linhas;
            linhas.reserve(qsizetype(novas.size()));
            for (const Nova &n : novas) {
                QList<QVariant> &valores = linhas.emplaceBack(n.anterior ? longa : curta);
                valores[colMat] = p.matriculas[n.servidor];
                valores[colCod] = codigos.texto(n.codigo);
                if (n.anterior)
                    for (int j = 0; j < kAtosN; ++j)
                        if (colAto[j] >= 0 && (n.anterior->atos & (1u << j)))
                            valores[colAto[j]] = atoAnterior(*n.anterior, j);
            }
            itens->appendRows(linhas);
        }
        for (const auto &[recno, ant] : std::as_const(carregar))
            itens->modify(recno, [&](QList<QVariant> &valores) {
                for (int j = 0; j < kAtosN; ++j) {
                    if (colAto[j] < 0)
                        continue;
                    const QVariant antigo = atoAnterior(*ant, j);
                    if (textoDe(valores[colAto[j]]).isEmpty() && !textoDe(antigo).isEmpty())
                        valores[colAto[j]] = antigo;
                }
            });
    };
    // Each act column empty now and filled last year takes last year's value; true when the row had last year's.
    const auto carregaAtos = [&](Item &item, const Anterior *ant) {
        if (!ant)
            return false;
        if (item.recno > 0 && (ant->atos & ~item.atos & atosDaTabela) != 0)
            carregar.append({item.recno, ant});
        item.atos |= ant->atos & atosDaTabela;
        return true;
    };
    const auto para = [&](bool naFolha) {
        grava();
        res.abortado = true;
        res.abortadoNaFolha = naFolha;
        return res;
    };

    // The codes the fixed columns, the termination and the 13th salary propose.
    int codFixos[kFixosN], codRescisao[kRescisaoN];
    for (int k = 0; k < kFixosN; ++k)
        codFixos[k] = codigos.de(kFixos[k].codigo);
    for (int k = 0; k < kRescisaoN; ++k)
        codRescisao[k] = codigos.de(kRescisao[k].codigo);
    const int y0 = codigos.de("Y0"), y6 = codigos.de("Y6"), y7 = codigos.de("Y7"), y8 = codigos.de("Y8"),
              y9 = codigos.de("Y9"), k8 = codigos.de("K8"), k9 = codigos.de("K9"), w1 = codigos.de("W1");
    // What a code's line starts with, " " + code + "  " + description + "  ", and whether the catalogue has it.
    struct Linha {
        bool feita = false;
        bool doCatalogo = false;
        QString inicio;
    };
    std::vector<Linha> linhas;

    res.log.reserve(res.log.size() + 4 * p.matriculas.size());
    QString tempo;
    qint64 segundo = -1;
    QString presentes;
    QStringList mm2;
    QList<int> codigosMm2;  // each line's code, its characters 2 and 3
    QList<Item> doServidor; // the new rows
    for (int servidor = 0; servidor < p.matriculas.size(); ++servidor) {
        const QString &r = p.matriculas[servidor];
        if (parar())
            return para(false);
        presentes.resize(0); // keeps its room
        mm2.clear();
        codigosMm2.clear();
        doServidor.clear();
        // The time text changes once a second (the local time is slow to take).
        if (const qint64 agora = QDateTime::currentMSecsSinceEpoch() / 1000; agora != segundo) {
            segundo = agora;
            tempo = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        }
        res.log << QStringLiteral("MATRICULA = ") % r % QStringLiteral("  - ") % tempo;
        // The stored rows of r.
        auto &grupo = registrados.grupo(r);
        for (int i = grupo.primeira; i >= 0; i = registrados.proxima(i)) {
            Item &item = registrados[i];
            presentes += codigos.texto(item.codigo) % QLatin1Char('_');
            if (carregaAtos(item, anterior(item.codigo, r)))
                ++res.alterados;
        }
        res.log << QStringLiteral("  itens_cad  cadastrados => ") % presentes;

        const auto propoe = [&](int codigo, double valor, const char *sufixo, bool doCatalogo) {
            const QString &texto = codigos.texto(codigo);
            if (texto.isEmpty() || presentes.contains(texto))
                return;
            if (size_t(codigo) >= linhas.size())
                linhas.resize(size_t(codigos.quantos()));
            Linha &l = linhas[size_t(codigo)];
            if (!l.feita) {
                l.feita = true;
                l.doCatalogo = catalogo.contains(texto);
                l.inicio = QLatin1Char(' ') % texto % QStringLiteral("  ") %
                           CompletaDireita(catalogo.value(texto), 25) % QStringLiteral("  ");
            }
            if (doCatalogo && !l.doCatalogo)
                return;
            QString linha = l.inicio;
            if (sufixo) {
                linha += FormataNumeroAlinhado(QStringLiteral("##,##0.00"), valor) % QStringLiteral("     ") %
                         QLatin1String(sufixo);
                presentes += texto;
            } else if (doCatalogo) {
                presentes += texto;
            } else {
                presentes += texto % QLatin1Char('_');
            }
            mm2 << linha;
            codigosMm2 << (texto.size() == 2 ? codigo : codigos.de(linha.mid(1, 2)));
        };

        const bool folhaInteira = folha.paraCada(r, [&](const LinhaFolha &l) {
            if (parar())
                return false;
            for (int k = 0; k < kFixosN; ++k)
                if (l.fixos & (1u << k))
                    propoe(codFixos[k], 0, nullptr, true);
            for (int c = 0; c < l.codigos; ++c)
                propoe(codigosFolha[size_t(l.primeiroCodigo + c)], 0, nullptr, false);
            res.log << *l.log;
            return true;
        });
        if (!folhaInteira)
            return para(true);
        rescisoes.paraCada(r, [&](const Rescisao &v) {
            for (int k = 0; k < kRescisaoN; ++k)
                if (v[size_t(k)] > 0)
                    propoe(codRescisao[k], v[size_t(k)], "Resc", true);
            return true;
        });
        decimos.paraCada(r, [&](const Decimo &v) {
            const auto d = [&](int coluna, int codigo) {
                if (v[size_t(coluna)] > 0)
                    propoe(codigo, v[size_t(coluna)], "13o", true);
            };
            d(Salario13, y0);
            d(OutrasVant, y6);
            d(v[OutrosDesc] > 0 ? OutrosDesc : DescAdiant, y7);
            d(Adianta13, y8);
            d(Adianta13, y9);
            d(Inss13, k8);
            d(Irrf13, k9);
            d(Imposto13, w1);
            return true;
        });

        // The rows to write.
        for (const int codigo : std::as_const(codigosMm2)) {
            const Anterior *ant = anterior(codigo, r);
            Item *registrado = nullptr;
            for (int i = grupo.primeira; i >= 0 && !registrado; i = registrados.proxima(i))
                if (registrados[i].codigo == codigo)
                    registrado = &registrados[i];
            for (Item &item : doServidor)
                if (!registrado && item.codigo == codigo)
                    registrado = &item;
            if (registrado) {
                if (carregaAtos(*registrado, ant))
                    ++res.alterados;
                continue;
            }
            Item &nova = doServidor.emplaceBack(Item{codigo});
            carregaAtos(nova, ant);
            novas.push_back({servidor, codigo, ant});
            ++res.adicionados;
        }
        for (const Item &item : std::as_const(doServidor))
            registrados.adiciona(grupo, item);
        res.log << mm2;
        if (progresso)
            progresso(servidor + 1);
    }
    grava();
    return res;
}

} // namespace krd
