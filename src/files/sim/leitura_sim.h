// The SIM run's large reads made through the table engine's typed readers instead of the SQL layer: the rows and
// values its statements give (texts right-trimmed; a blank text, number or date null; deleted records left out;
// the statement's order, rows of equal keys in the order its loops made them), without running them.
//
// Each read returns nothing when the tables are not as the reading was written for (a missing table or column,
// a column of another type, a condition it does not test): the caller then runs the statement, which gives the
// same rows or its error.
//
//   if (auto d = dadosTCMLidos(db)) dados = *d; else for (r : rows of the statement) dados << dadosTCMDe(r);
#pragma once

#include "files/sim/gerador_sim.h"

#include <QArrayData>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace sql {
class Connection;
}

namespace krd::files {

// `f` run on another thread when one can be had, else where its result is asked for: for a read made from the
// tables alone (not through a connection) while the run goes on.
template <class F> std::future<std::invoke_result_t<F &>> aParte(const F &f)
{
    try {
        return std::async(std::launch::async, f);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, f);
    }
}

// How many parts a work over `n` items is split into, to be done at once on as many threads: one for a few
// thousand items, at most four.
constexpr size_t partesDe(size_t n)
{
    return std::clamp<size_t>(n / 2048, 1, 4);
}

// Large objects no other thread uses (many blocks to free: a run's servants, items ...) let go of on another
// thread when one can be had, so that the caller goes on meanwhile; else here. One such release at a time:
// the one before is waited for first, and the last one when the program ends.
void soltaAParte(std::shared_ptr<void> objetos);

// Texts kept side by side in blocks: each one a QString over its place in a block, sharing the block's count
// of references, so that keeping a text allocates nothing of its own and dropping it frees nothing of its own
// (a block goes with its last text). Every text is followed by a '\0', as in a string of its own. A text
// changed later is copied first while its block is shared, as any shared string is; the last text of a block
// may change in place, the block being its alone then. The blocks are small: a string copied to grow keeps
// the room before its text (its place in the block), and a block stays while any of its texts does. A long
// text is kept alone.
//
//   TextosEmBloco textos;  QString nome = textos.guarda(lido);   // lido: a scratch string reused per read
class TextosEmBloco {
public:
    TextosEmBloco() = default;
    TextosEmBloco(const TextosEmBloco &) = delete;
    TextosEmBloco &operator=(const TextosEmBloco &) = delete;
    ~TextosEmBloco() { solta(); }

    // A copy of `texto` in the current block; an empty text gives an empty string of no block.
    QString guarda(QStringView texto);
    // Or in two steps, for a text written straight into its place: room for up to `n` characters in the
    // current block (nullptr when a text of `n` is kept alone), then the first `escritos` of them kept as a
    // text.
    char16_t *lugar(qsizetype n);
    QString fixa(qsizetype escritos);

private:
    void solta();

    static constexpr qsizetype kBloco = 512, kMaiorTexto = 128; // characters
    static constexpr int kReservadas = int(kBloco / 2);         // the most texts a block holds

    QTypedArrayData<char16_t> *m_bloco = nullptr;
    char16_t *m_livre = nullptr; // the block's room not yet taken
    qsizetype m_resto = 0;
    int m_reservadas = 0; // references of the block counted and not yet handed out
};

// The month's selected servants as ServidoresSIM() selects them (the personnel with the payroll row's OBS as
// OBS_1, in registration order), when the selection has no condition but the admission period.
std::optional<QList<ServidorSIM>> servidoresLidos(const Context &c);
// The same of the connection's folder `pasta`, read without the connection (on another thread, as the run
// does).
std::optional<QList<ServidorSIM>> servidoresLidos(const Context &c, const QString &pasta);
// The same by the statement.
QList<ServidorSIM> servidoresPorConsulta(const Context &c);

// A servant's re-admission (KRDW9915) as RA953 reads it.
struct ReingressoSIM {
    QString MATRICULA, NUMDECRETO, TPREINGRES, EXREINGRES, NUREINGRES, EXAMPREING, NUAMPREING;
    QDate DTREINGRES, PUREINGRES, DTAMPREING, PUAMPREING;
    bool operator==(const ReingressoSIM &) const = default;
};

// The court data of every servant (KRDW9915) in record order; a column the table lacks is blank. With
// `reingressos`, the same pass gives there what reingressosLidos() gives for `inicio`..`fim` (nothing when it
// gives nothing).
std::optional<QList<DadosTCMSIM>> dadosTCMLidos(sql::Connection &db, const QDate &inicio = {},
                                                const QDate &fim = {},
                                                std::optional<QList<ReingressoSIM>> *reingressos = nullptr);
// The same of a connection's folder, read without the connection (on another thread, as the run does).
std::optional<QList<DadosTCMSIM>> dadosTCMLidos(const QString &pasta, const QDate &inicio, const QDate &fim,
                                                std::optional<QList<ReingressoSIM>> *reingressos);
// The same of a row the court-data query gave.
DadosTCMSIM dadosTCMDe(const RegistroSIM &r);

// SELECT * of a table of the connection's folder, only the named columns it has: every live record in record
// order.
std::optional<QList<RegistroSIM>> linhasLidas(sql::Connection &db, const QString &tabela, const QSet<QString> &colunas);

// The re-admissions dated `inicio`..`fim`, in registration order: as the statement selects them, and by the typed
// readers.
QList<ReingressoSIM> reingressosPorConsulta(sql::Connection &db, const QDate &inicio, const QDate &fim);
std::optional<QList<ReingressoSIM>> reingressosLidos(sql::Connection &db, const QDate &inicio, const QDate &fim);

// A payroll list's row (KRDW9934) as AF959 reads it.
struct ListaFolhaSIM {
    QString MATRICULA, SEQUENCIAL, TIPOFOLHA;
    QDate DTEMISSAO;
    bool operator==(const ListaFolhaSIM &) const = default;
};
// The payroll lists' rows of the year and month with STATUS "0", ordered by SEQUENCIAL: as the statement selects
// them, and by the typed readers.
QList<ListaFolhaSIM> listasPorConsulta(sql::Connection &db, const QString &ano, const QString &mes);
std::optional<QList<ListaFolhaSIM>> listasLidas(sql::Connection &db, const QString &ano, const QString &mes);
std::optional<QList<ListaFolhaSIM>> listasLidas(const QString &pasta, const QString &ano, const QString &mes);

// A row's values among those of all the rows of a read, which share one block (a month has many rows, each of
// a few dozen values).
template <class T> class FatiaFolha {
public:
    using value_type = T;
    using const_iterator = const T *;
    using iterator = const T *;
    FatiaFolha() = default;
    FatiaFolha(std::shared_ptr<const std::vector<T>> bloco, size_t inicio, size_t tamanho)
        : m_bloco(std::move(bloco)), m_inicio(inicio), m_tamanho(tamanho)
    {
    }
    const T &operator[](size_t i) const { return (*m_bloco)[m_inicio + i]; }
    size_t size() const { return m_tamanho; }
    const T *begin() const { return m_bloco ? m_bloco->data() + m_inicio : nullptr; }
    const T *end() const { return begin() + m_tamanho; }
    bool operator==(const FatiaFolha &o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    std::shared_ptr<const std::vector<T>> m_bloco;
    size_t m_inicio = 0, m_tamanho = 0;
};

// A payroll's rows read for their amounts, by registration (the last row of a registration repeated): the
// values of `numeros` (0 when blank, or when the table has no such column) and the texts of `textos` without
// blanks around them (empty when blank or missing), in the order named. The last `pares` numbers go with the
// first `pares` texts, in order (an amount with its code): such a number is 0 where its text is empty, its
// column not read then.
struct ValoresFolha {
    FatiaFolha<double> numeros;
    FatiaFolha<QString> textos;
};
using FolhaPorMatricula = QHash<QString, ValoresFolha>;
std::optional<FolhaPorMatricula> valoresLidos(sql::Connection &db, const QString &tabela,
                                              const QStringList &numeros, const QStringList &textos,
                                              qsizetype pares = 0);
std::optional<FolhaPorMatricula> valoresLidos(const QString &pasta, const QString &tabela,
                                              const QStringList &numeros, const QStringList &textos,
                                              qsizetype pares = 0);
// The same of rows a statement selected.
FolhaPorMatricula valoresDe(const QList<RegistroSIM> &linhas, const QStringList &numeros,
                            const QStringList &textos, qsizetype pares = 0);

// A servant's remuneration item (KRDW9933) with its acts and the item's court data (KRDW9910, STATUS "1"); texts
// without trailing blanks.
struct ItemServidor {
    QString CODITEM, TIPEXPCON, NUMEXPCON, TIPEXPSUSP, NUMEXPSUSP, CODTCM, TIPDECRETO, NUMDECRETO;
    QDate DATEXPCON, PUBEXPCON, DATEXPSUSP, PUBEXPSUSP, DATDECRETO, PUBDECRETO;
    bool suspensoNoMes = false; // DATEXPSUSP within the run's month
};

// The items, each servant's together and in item-code order, and where a registration's are: one list for the
// month, not one for each servant (a month has a few items for each of many servants).
struct ItensServidores {
    std::vector<ItemServidor> itens;
    QHash<QString, std::pair<qsizetype, qsizetype>> porMatricula; // the first of `itens` and how many
    // A registration's items (none when it has none).
    std::span<const ItemServidor> doServidor(const QString &matricula) const
    {
        const auto it = porMatricula.constFind(matricula);
        if (it == porMatricula.cend())
            return {};
        return std::span<const ItemServidor>(itens).subspan(size_t(it->first), size_t(it->second));
    }
};

// The items as the statement joining the two tables gives them; `inicio`..`fim` the run's month.
ItensServidores itensPorConsulta(sql::Connection &db, const QDate &inicio, const QDate &fim);
std::optional<ItensServidores> itensLidos(sql::Connection &db, const QDate &inicio, const QDate &fim);
// The same of a connection's folder, read without the connection.
std::optional<ItensServidores> itensLidos(const QString &pasta, const QDate &inicio, const QDate &fim);

} // namespace krd::files
