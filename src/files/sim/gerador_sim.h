// What the SIM generators of one run share (the frame of every kind): the run's servants, reference data,
// line store and page values, and one kind's pass over its records (GeradorSIM):
//
//   ExecucaoSIM run(ctx, memoVinculos);            // ctx.criticas open; throws Recusa for a bad page value
//   GerarArquivoDA805(run, pasta + "DA200703.OUT");  // ... one call per kind, in the run's order
//   run.ArquivosGerados                              // kind -> file written (a kind without lines has none)
//
// Inside a generator:
//   GeradorSIM g(run, "DA805", " Iniciando ...", "ARQUIVO: ...", arquivo, linhas.size());
//   for each record: g.registro(heading); LinhaSIM l = g.linha(); ... checks; g.fecha(l, marker);
//   g.conclui();
#pragma once

#include "files/armazem_linhas.h"
#include "files/contexto.h"
#include "files/criticas.h"
#include "files/sim/linha_sim.h"
#include "files/sim/referencias_sim.h"

#include "common/torvantxt.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace krd::files {

struct ItensServidores;
struct ReingressoSIM;

// A row of a table or query by column name (upper case). The rows of one query share its list of names and
// keep their values by position: a month's rows are many, their columns few.
class RegistroSIM {
public:
    RegistroSIM() = default;
    RegistroSIM(const QStringList &nomes, QVariantList valores) : m_nomes(nomes), m_valores(std::move(valores)) {}

    // The column's value; null when the row has no such column.
    const QVariant &value(QLatin1StringView coluna) const { return valor(coluna); }
    const QVariant &value(QStringView coluna) const { return valor(coluna); }
    bool contains(QStringView coluna) const { return indice(coluna) >= 0; }
    // Sets a column's value, adding the column when the row has none.
    void insert(const QString &coluna, const QVariant &valor);

private:
    template <typename Nome>
    qsizetype indice(Nome coluna) const
    {
        for (qsizetype i = 0; i < m_nomes.size(); ++i)
            if (m_nomes.at(i).size() == coluna.size() && m_nomes.at(i) == coluna)
                return i;
        return -1;
    }
    template <typename Nome>
    const QVariant &valor(Nome coluna) const
    {
        static const QVariant nulo;
        const qsizetype i = indice(coluna);
        return i < 0 || i >= m_valores.size() ? nulo : m_valores.at(i);
    }

    QStringList m_nomes;
    QVariantList m_valores;
};
// The text of a column as stored, trailing blanks dropped.
QString textoDe(const RegistroSIM &r, const char *coluna);
QString textoDe(const QVariant &valor);
QDate dataDe(const RegistroSIM &r, const char *coluna);
// The rows a query selects, by column name (upper case); with `colunas`, only the columns named there.
QList<RegistroSIM> selecionaSIM(sql::Connection &db, const QString &sql, const QVariantMap &parametros = {},
                                const QSet<QString> &colunas = {});
// A selected servant with what the SIM kinds and listings read of him: the texts as stored without trailing
// blanks (empty when blank), the dates invalid when blank; OBS_1 is the note of his payroll row.
struct ServidorSIM {
    QString MATRICULA, NOME, LOTACAO, CPF, FUNCAO, SISTEMA, NOMEPAI, NOMEMAE, ENDERECO, BAIRRO, CEP, CIDADE, UF,
        FONE, SEXO, ESTCIVIL, GRINSTR, IDENTIDADE, ORGAOIDENT, TITELEITOR, OBS, OBS_1;
    QDate DTNASC, DTADMISSAO;
    bool operator==(const ServidorSIM &) const = default;
};
// The month's selected servants, in registration order (one row per payroll row of a registration).
QList<ServidorSIM> ServidoresSIM(const Context &c);

// A servant's court data (KRDW9915) as the kinds read it; PARAMTCM as stored.
struct DadosTCMSIM {
    QString MATRICULA, PARAMTCM, NUMDECRETO, TIPDECRETO, TIPAMPARO, NUMAMPARO;
    QDate DTDECRETO, DATAMPARO, PUBAMPARO, DTPOSSE;
    bool operator==(const DadosTCMSIM &) const = default;
};

// The page's values a run cannot start with (municipality code of three characters, budget version of six
// digits, a month whose tables exist): Recusa with the operator's message.
void confereOpcoesSIM(const Context &c);

class ExecucaoSIM {
public:
    // Checks the page's municipality code and budget version (Recusa), opens the reference data for the
    // context's month and reads the month's selected servants and the occupation codes. The context's
    // critique log must be open.
    ExecucaoSIM(const Context &c, const QStringList &memoVinculos);
    // The servants, their court data and items let go of on another thread (soltaAParte).
    ~ExecucaoSIM();
    ExecucaoSIM(const ExecucaoSIM &) = delete;
    ExecucaoSIM &operator=(const ExecucaoSIM &) = delete;

    const Context &contexto;

private:
    // The servants read from the tables alone on another thread while the reference data below are opened
    // (started before them, so declared here); nullopt when the typed readers could not read them.
    std::future<std::optional<QList<ServidorSIM>>> m_servidoresLidos;

public:
    ReferenciasSIM referencias;
    ArmazemLinhas armazem;
    QString municipio, versao, tipoFolha; // EditCodMunicipio, EditVERSAOORCAMENTO, TipoFolhaSIM

    // The month's selected servants, in registration order.
    QList<ServidorSIM> servidores;
    const ServidorSIM *servidor(const QString &matricula) const;
    // A servant's court data (KRDW9915), his position (FUNCAO); nullptr when there is none. Those of the servants
    // above are found once for the run.
    const DadosTCMSIM *dadosTCM(const ServidorSIM &servidor) const;
    const RegistroSIM *cargo(const ServidorSIM &servidor) const;
    // The active events with court data, in code order.
    QList<RegistroSIM> eventos;
    bool cboExiste(const QString &cbo) const { return m_cbos.contains(cbo.trimmed()); }

    // Kind -> the full path of the file it wrote; a kind that wrote no line is absent.
    QMap<QString, QString> ArquivosGerados;

    // ParametrosSIM() of a servant, those of the servants above worked out once for the run.
    QString parametros(const ServidorSIM &servidor) const;
    // What every kind shows and checks of a servant, those of the servants above worked out once for the run: the
    // heading of his records (registration / name / CPF), his organ (0) or budget unit (1) code, his CPF without
    // blanks around it and whether it passes the checks.
    QString cabecalho(const ServidorSIM &servidor) const;
    QString codigoOrgao(const ServidorSIM &servidor, int modo) const;
    enum class EstadoCPF : unsigned char { Valido, Vazio, Invalido };
    EstadoCPF cpf(const ServidorSIM &servidor, QString &cpf) const;
    // The servants' remuneration items (leitura_sim.h), read once for the concessions and the suspensions.
    const ItensServidores &itens();
    // The month's re-admissions (leitura_sim.h), read with the court data by the typed readers; nullptr when
    // they could not be read so.
    const QList<ReingressoSIM> *reingressosDoMes() const { return m_reingressos.get(); }
    // The line store's keys of a kind (every kind asks with the same slice), loaded once for the run; `relidas`
    // loads them again, as a kind does after clearing its rows of the month. A kind adds the keys of the lines it
    // writes, so that the kinds after it see the store as it is.
    ChavesLinhas &chavesGuardadas(const QString &id, int inicio, int largura, const FormaChave &forma,
                                  bool relidas = false);

    // The first and last day of the run's month.
    QDate inicioMes() const;
    QDate fimMes() const;

private:
    // The index of a servant of the list above; -1 for another.
    qsizetype indice(const ServidorSIM &servidor) const;
    // A position's row and its court data (TCMDADOS), taken once from the row.
    struct Cargo {
        RegistroSIM registro;
        QString tcmDados;
    };
    const DadosTCMSIM *dadosPorMatricula(const QString &matricula) const;
    const Cargo *cargoPorFuncao(const QString &funcao) const;

    QHash<QString, int> m_servidores;
    QHash<QString, DadosTCMSIM> m_dadosTCM;
    QHash<QString, Cargo> m_cargos;
    QSet<QString> m_cbos;
    // Per servant, found once.
    struct DoServidor {
        const DadosTCMSIM *dados = nullptr;
        const Cargo *cargo = nullptr;
        QString parametros, cabecalho, orgao, unidade, cpf;
        EstadoCPF estadoCPF = EstadoCPF::Vazio;
    };
    // `orgaos`: his organ and budget unit codes when found already.
    DoServidor doServidor(const ServidorSIM &servidor,
                          const std::pair<QString, QString> *orgaos = nullptr) const;
    std::vector<DoServidor> m_doServidor;
    std::shared_ptr<const ItensServidores> m_itens;
    // The items being read meanwhile on another thread; null when the typed readers could not read them.
    std::future<std::shared_ptr<const ItensServidores>> m_itensLidos;
    std::shared_ptr<const QList<ReingressoSIM>> m_reingressos;
    std::map<QString, ChavesLinhas> m_chaves; // a kind's set stays where it is while others are added
};

// The court parameters of a servant, each still blank taken as "A".
QString ParametrosSIM(const ExecucaoSIM &e, const ServidorSIM &servidor);

// What a kind checks and lays out of its records, apart from its file and the line store: the record's
// critique texts, the dates as its lines take them and the fields about servants. A kind's pass is one; the
// records of a kind worked out ahead on another thread have one of their own, over a log in memory, reading
// only what the run keeps unchanged.
class ChecagemSIM {
public:
    ChecagemSIM(ExecucaoSIM &e, const LayoutSIM &layout, const Critica &critica);

    ExecucaoSIM &execucao;
    Critica critica;
    // The pass's dates as its lines take them (DataSIM).
    DatasSIM datas;

    LinhaSIM linha() const { return LinhaSIM(m_layout); }
    const LayoutSIM &layout() const { return m_layout; }
    // Fields 1 to 6 of a kind about a servant, with the organ and CPF checks; false when the servant's organ
    // or budget unit is "XX" (not reported to the court: nothing is written or logged).
    bool agente(LinhaSIM &l, const ServidorSIM &servidor);
    // Fields 4 and 5 (organ, budget unit) with their checks; false for "XX".
    bool orgaos(LinhaSIM &l, const ServidorSIM &servidor);
    // The servant's CPF in `campo` when it passes its checks.
    void cpf(LinhaSIM &l, const ServidorSIM &servidor, int campo);
    // The line built (its Windows-1252 bytes, LinhaSIM::montaBytes), each value it cannot hold an error of
    // the record.
    QByteArray monta(const LinhaSIM &l);

protected:
    const LayoutSIM &m_layout;
    QString m_tipo; // field 1 of the kinds about servants: the kind's number
};

// One kind's pass.
class GeradorSIM : public ChecagemSIM {
public:
    GeradorSIM(ExecucaoSIM &e, const QString &id, const QString &textoInicio, const QString &titulo,
               const QString &arquivo, int registros);

    // Record opening: one step of the progress, the heading shown and kept for the log.
    void registro(const QString &cabecalho);
    // Writes the line, counts it and stores it in the line store (AF959 lines are not kept there).
    void grava(const QByteArray &linha);
    // Record closing of the kinds without keys: the line written when the record raised no error, else the
    // marker line (when errors are shown).
    void fecha(const LinhaSIM &l, const QString &marcador);
    // Closes the file (none is left without lines), the log's block and the progress.
    void conclui();

private:
    QString m_id, m_arquivo;
    QString m_numero; // the stored line's number, laid out again in the same room
    TTorvanTXT m_txt;
    int m_passo = 0;
    bool m_armazena = true;
};

} // namespace krd::files
