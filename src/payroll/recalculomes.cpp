#include "payroll/recalculomes.h"

#include "payroll/calculo_p.h"
#include "payroll/mes_tabela_p.h"

#include "common/messages.h"
#include "data/principal.h"
#include "data/texto_erro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/readers.h"

#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

namespace krd {

using calculo::numero;
using calculo::texto;

namespace {

// What the run keeps of one registration of the month, gathered once before the servants: the loop over them
// then reads it in order instead of looking the registration up in tables as large as the month. Its
// MATRICULA is kept by the run's Matriculas under the same index.
struct Registro {
    int linhaPessoal = 0;    // its first row in each table (0: none)
    int registroPessoal = 0; // the record of its last personnel row, whose NOME and OBS are the servant's
    int linhaFolha = 0;
    int registroFolha = 0;  // the record of that payroll row (0: not known)
    bool agregada = false;  // the OBS of its last personnel row marks a second registration ("R/INSS")
    bool demitido = false;  // ... or a dismissal ("DEMISSAO")
    bool agregavel = false; // kept in the run's aggregable rows
    QString obs;            // that OBS, kept for a second registration only
};

// One text column of a month table read straight from the records of its visible rows, as texto() reads it
// from the row under the cursor: the setup goes over the month without moving the cursor, copying the rows or
// making a string of each.
class ColunaDoMes {
public:
    ColunaDoMes(const ds::Table &t, const char *coluna) : m_d(t), m_t(*t.engine())
    {
        const int i = m_t.fieldIndex(QLatin1String(coluna));
        if (i >= 0) {
            m_leitor.emplace(m_t, i);
            m_texto.resize(size_t(m_leitor->length()));
        }
    }
    // The record of the row at `linha` (1-based).
    int registro(int linha) const { return int(m_d.rowKeyAt(linha)); }
    // The stored bytes of a record, valid until the table's next read.
    const char *dados(int registro) const { return m_t.recordData(registro); }
    // The column's trimmed text in `dados`, valid until the next call.
    QStringView operator()(const char *dados)
    {
        if (!m_leitor)
            return {};
        return QStringView(m_texto.data(), m_leitor->read(dados, m_texto.data())).trimmed();
    }

private:
    const ds::Table &m_d;
    const xbase::Table &m_t;
    std::optional<xbase::TextReader> m_leitor;
    std::vector<char16_t> m_texto;
};

// The month's registrations by their MATRICULA, numbered in the order they are first met: their characters
// are kept one after the other in one buffer and found through a table of numbers, so the join of two tables
// as large as the month makes no string and no allocation of its own per row.
class Matriculas {
public:
    explicit Matriculas(int previstas)
    {
        qsizetype vagas = 64;
        while (vagas < 2 * qsizetype(previstas))
            vagas *= 2;
        m_vagas.assign(size_t(vagas), Vaga{});
        m_inicio.reserve(size_t(previstas) + 1);
        m_inicio.push_back(0);
        m_caracteres.reserve(size_t(previstas) * 8);
    }
    int size() const { return int(m_inicio.size()) - 1; }
    QStringView operator[](int i) const
    {
        return QStringView(m_caracteres.data() + m_inicio[size_t(i)],
                           m_inicio[size_t(i) + 1] - m_inicio[size_t(i)]);
    }
    // The number of `m`; a new one is numbered size() and kept.
    int numero(QStringView m)
    {
        const quint32 h = hash(m);
        const size_t mascara = m_vagas.size() - 1;
        for (size_t v = h & mascara;; v = (v + 1) & mascara) {
            if (m_vagas[v].numero < 0)
                break;
            if (m_vagas[v].hash == h && (*this)[m_vagas[v].numero] == m)
                return m_vagas[v].numero;
        }
        const int n = size();
        m_caracteres.insert(m_caracteres.end(), m.utf16(), m.utf16() + m.size());
        m_inicio.push_back(qsizetype(m_caracteres.size()));
        if (2 * m_inicio.size() > m_vagas.size())
            dobra();
        guarda({h, n});
        return n;
    }

private:
    struct Vaga {
        quint32 hash = 0;
        int numero = -1; // -1: free
    };
    // Registrations are short: a multiply-and-shift over four characters at a time is enough to spread them.
    static quint32 hash(QStringView m)
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ull;
        quint64 h = quint64(m.size()) * k;
        const char16_t *c = m.utf16();
        qsizetype n = m.size();
        for (; n >= 4; n -= 4, c += 4) {
            quint64 w;
            std::memcpy(&w, c, sizeof w);
            h = (h ^ w) * k;
            h ^= h >> 29;
        }
        for (; n > 0; --n, ++c)
            h = (h ^ *c) * k;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return quint32(h);
    }
    void guarda(Vaga nova)
    {
        const size_t mascara = m_vagas.size() - 1;
        size_t v = nova.hash & mascara;
        while (m_vagas[v].numero >= 0)
            v = (v + 1) & mascara;
        m_vagas[v] = nova;
    }
    void dobra()
    {
        std::vector<Vaga> antigas(m_vagas.size() * 2);
        antigas.swap(m_vagas);
        for (const Vaga &v : antigas)
            if (v.numero >= 0)
                guarda(v);
    }

    std::vector<char16_t> m_caracteres;
    std::vector<qsizetype> m_inicio; // where each one starts, and where the last one ends
    std::vector<Vaga> m_vagas;
};

// The payroll records of the next servants of the run, held with one lock while they are computed and saved:
// the engine keeps them in memory meanwhile and writes the saved ones back when the batch is let go, in one
// write per stretch of consecutive records. Another workstation's edit of one of them is refused meanwhile, as
// for a servant being saved, and sees the results at the batch's end; a crash before that leaves the batch's
// servants as they were (the run can be started again). When the write fails, none of the batch's saves
// counts: its servants are listed as failed. When someone else holds one of the records, the batch goes
// without: each save holds and writes its own record, so only that servant is refused.
class LoteDaFolha {
public:
    static constexpr int kRegistros = 256; // records covered by one lock at most

    LoteDaFolha(ds::Table &folha, const std::vector<Registro> &registros, const std::vector<int> &ordem,
                ResultadoRecalculo &r, QHash<QString, CalculoEventos::LinhaAgregavel> &agregaveis)
        : m_t(folha), m_registros(registros), m_ordem(ordem), m_r(r), m_agregaveis(agregaveis)
    {
    }
    ~LoteDaFolha()
    {
        try {
            m_t.releaseHeldRecords();
        } catch (...) {
        }
    }
    LoteDaFolha(const LoteDaFolha &) = delete;
    LoteDaFolha &operator=(const LoteDaFolha &) = delete;

    // Before the servant at `k` of the run's order: the batch that starts with him is held when the last one
    // is done.
    void antes(size_t k)
    {
        if (k < m_fim)
            return;
        solta();
        int menor = registro(k), maior = menor;
        m_fim = k + 1;
        if (menor <= 0)
            return;
        for (; m_fim < m_ordem.size() && m_fim - k < size_t(kRegistros); ++m_fim) {
            const int r = registro(m_fim);
            if (r <= 0 || std::max(maior, r) - std::min(menor, r) >= kRegistros)
                break;
            menor = std::min(menor, r);
            maior = std::max(maior, r);
        }
        try {
            m_t.holdRecords(menor, maior - menor + 1);
        } catch (const std::exception &) {
            // a batch that cannot be held for any reason goes as one that someone else holds
        }
    }
    // A servant of the batch saved; `agregavel`: his aggregable row as it stood before.
    void gravou(const QString &servidor, const QString &matricula,
                std::optional<CalculoEventos::LinhaAgregavel> agregavel)
    {
        m_gravados.push_back({servidor, matricula, std::move(agregavel)});
    }
    // Lets the batch go: its saves reach the file, or its servants count as failed.
    void solta()
    {
        try {
            m_t.releaseHeldRecords();
        } catch (const std::exception &e) {
            m_r.recalculados -= int(m_gravados.size());
            m_r.avisos = m_r.avisos.mid(0, m_avisos);
            for (const Gravado &g : m_gravados) {
                m_r.falhas.append(g.servidor + QStringLiteral(": ") + TextoErro(e));
                if (g.agregavel)
                    m_agregaveis[g.matricula] = *g.agregavel;
            }
        }
        m_gravados.clear();
        m_avisos = m_r.avisos.size();
    }

private:
    int registro(size_t k) const { return m_registros[size_t(m_ordem[k])].registroFolha; }

    struct Gravado {
        QString servidor, matricula;
        std::optional<CalculoEventos::LinhaAgregavel> agregavel;
    };
    ds::Table &m_t;
    const std::vector<Registro> &m_registros;
    const std::vector<int> &m_ordem;
    ResultadoRecalculo &m_r;
    QHash<QString, CalculoEventos::LinhaAgregavel> &m_agregaveis;
    size_t m_fim = 0; // the servant after the batch held
    std::vector<Gravado> m_gravados; // saved in the batch held
    qsizetype m_avisos = 0;          // the run's notices before the batch
};

// Moves to the servant's row: straight to the position his row had when the run began, checked, and by a
// search only when the table has moved on since (a search over a large month costs as much as the servant).
// `coluna` reads the dataset's MATRICULA.
const char *const kMatricula[] = {"MATRICULA"};
using ColunaMatricula = calculo::ColunasPorNome<1>;
bool posiciona(ds::DataSet &d, ColunaMatricula &coluna, int linha, const QString &matricula)
{
    if (linha > 0 && linha <= d.recordCount()) {
        d.setRecNo(linha);
        // Compared as texto() reads it, blanks around removed, without a trimmed copy made.
        if (QStringView(coluna.de(&d).comBrancos(0)).trimmed() == matricula)
            return true;
    }
    return d.locate(QStringLiteral("MATRICULA"), matricula);
}

} // namespace

RecalculoMes::RecalculoMes(const FontesRecalculo &fontes) : m_f(fontes) {}

ResultadoRecalculo RecalculoMes::executa()
{
    ResultadoRecalculo r;
    TPrincipal *principal = m_f.principal;
    // The month's files are read and held through the table engine.
    auto *const tabelaFolha = dynamic_cast<ds::Table *>(m_f.folha);
    auto *const tabelaPessoal = dynamic_cast<ds::Table *>(m_f.pessoal);
    if (!principal || !tabelaFolha || !tabelaPessoal)
        return r;

    calculo::MesDaTabela folha(m_f.folha, principal->AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM")));
    calculo::MesDaTabela pessoal(m_f.pessoal, principal->AjustaNomeTabelas(QStringLiteral("KRDDXX01.MMM")));
    const bool auxiliarAberto = m_f.auxiliar && m_f.auxiliar->active();

    // The month's bracket tables are read once for the whole run.
    const TPrincipal::FaixasDaExecucao faixas(*principal);
    CalculoServidor calculo(m_f);
    struct Fecha {
        CalculoServidor &c;
        ds::DataSet *auxiliar;
        bool manter;
        ~Fecha()
        {
            try {
                c.FechaTabelas();
                if (auxiliar && !manter)
                    auxiliar->closeIfActive();
            } catch (...) {
            }
        }
    } fecha{calculo, m_f.auxiliar, auxiliarAberto};

    // A month without its tax tables stops here, once, with the loader's message.
    calculo.CarregaTabelaSalarioFamilia();
    calculo.CarregaTabelaIRRF();
    calculo.CarregaTabelaINSS();
    // The tables are the same for every servant of the run: loaded once here. A pension table that cannot be
    // read is left to each servant's own load, which lists him as failed.
    try {
        calculo.CarregaTabelaPrevidencia();
        calculo.TabelasCarregadas = true;
    } catch (...) {
    }

    ds::Table &f = *tabelaFolha;
    ds::Table &p = *tabelaPessoal;
    std::vector<Registro> registros;
    std::vector<int> ordem; // the payroll's rows, as indexes of `registros`
    // The month's payroll joined with its personnel, once: aggregated registrations (those the run computes
    // first) are looked up here, and each one's row is brought up to date as soon as he is saved, so an
    // aggregating servant reads the month's rows as they stand at his turn without the join being run again.
    QHash<QString, CalculoEventos::LinhaAgregavel> agregaveis;
    const bool estendidos = principal->EventosEstendidos;
    const auto linhaAgregavel = [&f, estendidos](const QString &obs) {
        using F = calculo::ColunasFolha;
        const F &c = calculo::colunasFolha(f, estendidos);
        return CalculoEventos::LinhaAgregavel{numero(c.leitor[F::INSS]), numero(c.leitor[F::IMPOSTO]),
                                              numero(c.leitor[F::REMUNTOT]), obs};
    };
    Matriculas matriculas(p.recordCount());
    {
        // One pass over each month table, in order: read in blocks rather than through the map.
        struct EmBlocos {
            const xbase::Table &t;
            explicit EmBlocos(const xbase::Table &tabela) : t(tabela) { t.readInBlocks(true); }
            ~EmBlocos() { t.readInBlocks(false); }
        } pessoalEmBlocos(*p.engine()), folhaEmBlocos(*f.engine());
        registros.reserve(size_t(p.recordCount()));
        ColunaDoMes matriculaPessoal(p, "MATRICULA"), obsDoPessoal(p, "OBS");
        for (int linha = 1; linha <= p.recordCount(); ++linha) {
            const int registroPessoal = matriculaPessoal.registro(linha);
            const char *dados = matriculaPessoal.dados(registroPessoal);
            const int i = matriculas.numero(matriculaPessoal(dados));
            if (i == int(registros.size())) {
                registros.emplace_back();
                registros.back().linhaPessoal = linha;
            }
            Registro &registro = registros[size_t(i)];
            registro.registroPessoal = registroPessoal;
            const QStringView obs = obsDoPessoal(dados);
            const std::u16string_view marcas(obs.utf16(), size_t(obs.size()));
            registro.agregada = marcas.find(u"R/INSS") != marcas.npos;
            registro.demitido = marcas.find(u"DEMISSAO") != marcas.npos;
            registro.obs = registro.agregada ? obs.toString() : QString();
        }
        ColunaDoMes matriculaFolha(f, "MATRICULA");
        std::vector<int> depois;
        ordem.reserve(size_t(f.recordCount()));
        depois.reserve(size_t(f.recordCount()));
        for (int linha = 1; linha <= f.recordCount(); ++linha) {
            const int registroFolha = matriculaFolha.registro(linha);
            const int i = matriculas.numero(matriculaFolha(matriculaFolha.dados(registroFolha)));
            if (i == int(registros.size()))
                registros.emplace_back();
            Registro &registro = registros[size_t(i)];
            (registro.agregada ? ordem : depois).push_back(i);
            if (registro.linhaFolha == 0) {
                registro.linhaFolha = linha;
                registro.registroFolha = registroFolha;
                // Only a registration marked as a second one is ever added to another's bases.
                if (registro.agregada && registro.linhaPessoal > 0) {
                    f.setRecNo(linha);
                    agregaveis.insert(matriculas[i].toString(), linhaAgregavel(registro.obs));
                    registro.agregavel = true;
                }
            }
        }
        ordem.insert(ordem.end(), depois.cbegin(), depois.cend());
    }
    calculo.Agregaveis = &agregaveis;
    calculo.CatalogoFixo = true;
    calculo.SemJanela = true;
    calculo.CalculoEmSeguida = true;
    // The reference tables, opened once here rather than by the first servant (whose load opens and closes
    // two of them before his calculation opens them for the run). One that cannot be opened fails each
    // servant's own opening, as it would without this.
    try {
        calculo.AbreTabelas();
    } catch (...) {
    }
    r.total = int(ordem.size());

    // The servant's name, for the progress and the summary only, read from his last personnel row at his
    // turn.
    ColunaDoMes nomeDoPessoal(p, "NOME");
    const auto nome = [&nomeDoPessoal](int registro) -> QStringView {
        if (registro <= 0)
            return {};
        try {
            return nomeDoPessoal(nomeDoPessoal.dados(registro));
        } catch (const std::exception &) {
            return {}; // the servant's own reads meet the same fault and list him with it
        }
    };
    int feitos = 0;
    LoteDaFolha lote(f, registros, ordem, r, agregaveis);
    ColunaMatricula matriculaFolha(kMatricula), matriculaPessoal(kMatricula);
    for (const int i : ordem) {
        lote.antes(size_t(feitos));
        const Registro &registro = registros[size_t(i)];
        const QString matricula = matriculas[i].toString();
        const QString servidor = matricula % QStringLiteral(" - ") % nome(registro.registroPessoal);
        if (progresso)
            progresso(feitos, r.total, servidor);
        ++feitos;
        // What the servant's routines would show goes to the summary, under his name.
        ColetaMensagens coleta;
        const auto mensagens = [&coleta](const QString &padrao) {
            const QStringList t = coleta.texts();
            return t.isEmpty() ? padrao : t.join(QStringLiteral(" / "));
        };
        try {
            if (!posiciona(f, matriculaFolha, registro.linhaFolha, matricula))
                throw std::runtime_error("Registro da folha não encontrado");
            if (!posiciona(p, matriculaPessoal, registro.linhaPessoal, matricula)) {
                r.falhas.append(servidor + QStringLiteral(": Servidor não encontrado no cadastro"));
            } else if (registro.demitido) {
                ++r.demitidos;
            } else {
                const CalculoEventos::Rotina servidorEmCurso(calculo);
                calculo.FolhaParaEventos();
                calculo.RecalculaServidor(QStringLiteral("Completo"));
                if (calculo.EventosParaFolha()) {
                    ++r.recalculados;
                    std::optional<CalculoEventos::LinhaAgregavel> antes;
                    if (registro.agregavel) {
                        antes = agregaveis.value(matricula);
                        agregaveis[matricula] = linhaAgregavel(registro.obs);
                    }
                    lote.gravou(servidor, matricula, std::move(antes));
                    for (const QString &aviso : std::as_const(calculo.Avisos))
                        r.avisos.append(servidor + QStringLiteral(": ") + aviso);
                    const QStringList coletados = coleta.texts();
                    for (const QString &aviso : coletados)
                        r.avisos.append(servidor + QStringLiteral(": ") + aviso);
                } else {
                    r.falhas.append(servidor + QStringLiteral(": ") +
                                    mensagens(QStringLiteral("Gravação recusada")));
                }
            }
        } catch (const SilentAbort &) {
            r.falhas.append(servidor + QStringLiteral(": ") +
                            mensagens(QStringLiteral("Cálculo interrompido")));
        } catch (const std::exception &e) {
            r.falhas.append(servidor + QStringLiteral(": ") + TextoErro(e));
        }
        if (f.state() == ds::State::Edit || f.state() == ds::State::Insert)
            f.cancel();
        if (interromper && interromper()) {
            r.interrompido = feitos < r.total;
            break;
        }
    }
    lote.solta();
    if (progresso && !r.interrompido)
        progresso(feitos, r.total, QString());
    return r;
}

} // namespace krd
