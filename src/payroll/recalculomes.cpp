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
#include <exception>
#include <optional>
#include <vector>

namespace krd {

using calculo::numero;
using calculo::texto;

namespace {

// What the run keeps of one registration of the month, gathered once before the servants: the loop over them
// then reads it in order instead of looking the registration up in tables as large as the month.
struct Registro {
    QString matricula;
    QString nome, obs;    // of its last personnel row ("" without one)
    int linhaPessoal = 0; // its first row in each table (0: none)
    int linhaFolha = 0;
    int registroFolha = 0;  // the record of that payroll row (0: not known)
    bool agregavel = false; // kept in the run's aggregable rows
};

// One text column of a month table read straight from the records of its visible rows, as texto() reads it
// from the row under the cursor: the setup goes over the month without moving the cursor or copying the rows.
class ColunaDoMes {
public:
    ColunaDoMes(const ds::Table &t, const char *coluna) : m_d(t), m_t(*t.engine())
    {
        const int i = m_t.fieldIndex(QLatin1String(coluna));
        if (i >= 0)
            m_leitor.emplace(m_t, i);
    }
    // The stored bytes of the row at `linha` (1-based), valid until the table's next read.
    const char *dados(int linha) const { return m_t.recordData(int(m_d.rowKeyAt(linha))); }
    QString operator()(const char *dados) const
    {
        QString s;
        if (m_leitor)
            m_leitor->read(dados, s);
        return s.trimmed();
    }

private:
    const ds::Table &m_d;
    const xbase::Table &m_t;
    std::optional<xbase::TextReader> m_leitor;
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
        if (coluna.de(&d).texto(0) == matricula)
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
    {
        // One pass over each month table, in order: read in blocks rather than through the map.
        struct EmBlocos {
            const xbase::Table &t;
            explicit EmBlocos(const xbase::Table &tabela) : t(tabela) { t.readInBlocks(true); }
            ~EmBlocos() { t.readInBlocks(false); }
        } pessoalEmBlocos(*p.engine()), folhaEmBlocos(*f.engine());
        QHash<QString, int> indice; // registration -> registros
        indice.reserve(p.recordCount());
        registros.reserve(size_t(p.recordCount()));
        const ColunaDoMes matriculaPessoal(p, "MATRICULA"), obsDoPessoal(p, "OBS"), nome(p, "NOME");
        for (int linha = 1; linha <= p.recordCount(); ++linha) {
            const char *dados = matriculaPessoal.dados(linha);
            const QString m = matriculaPessoal(dados);
            auto i = indice.constFind(m);
            if (i == indice.cend()) {
                i = indice.insert(m, int(registros.size()));
                registros.push_back({m, {}, {}, linha});
            }
            Registro &registro = registros[size_t(*i)];
            registro.obs = obsDoPessoal(dados);
            registro.nome = nome(dados);
        }
        const ColunaDoMes matriculaFolha(f, "MATRICULA");
        std::vector<int> depois;
        ordem.reserve(size_t(f.recordCount()));
        depois.reserve(size_t(f.recordCount()));
        for (int linha = 1; linha <= f.recordCount(); ++linha) {
            const QString m = matriculaFolha(matriculaFolha.dados(linha));
            auto i = indice.constFind(m);
            if (i == indice.cend()) {
                i = indice.insert(m, int(registros.size()));
                registros.push_back({m, {}, {}});
            }
            Registro &registro = registros[size_t(*i)];
            const bool agregada = registro.obs.contains(QLatin1String("R/INSS"));
            (agregada ? ordem : depois).push_back(*i);
            if (registro.linhaFolha == 0) {
                registro.linhaFolha = linha;
                registro.registroFolha = int(f.rowKeyAt(linha));
                // Only a registration marked as a second one is ever added to another's bases.
                if (agregada && registro.linhaPessoal > 0) {
                    f.setRecNo(linha);
                    agregaveis.insert(m, linhaAgregavel(registro.obs));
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

    int feitos = 0;
    LoteDaFolha lote(f, registros, ordem, r, agregaveis);
    ColunaMatricula matriculaFolha(kMatricula), matriculaPessoal(kMatricula);
    for (const int i : ordem) {
        lote.antes(size_t(feitos));
        const Registro &registro = registros[size_t(i)];
        const QString &matricula = registro.matricula;
        const QString servidor = matricula % QStringLiteral(" - ") % registro.nome;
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
            } else if (registro.obs.contains(QLatin1String("DEMISSAO"))) {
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
