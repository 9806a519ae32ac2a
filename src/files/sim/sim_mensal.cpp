#include "files/sim/sim_mensal.h"

#include "common/messages.h"
#include "data/bloqueio_banco.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/sim/exportacao_sim.h"
#include "files/sim/gerador_sim.h"
#include "files/sim/sim_direto.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"

#include <QDir>

#include <exception>
#include <future>

namespace krd::files {

QString nomeArquivoSIM(const QString &id, const QString &anoMes)
{
    return id.left(2) + anoMes + (id == QLatin1String("DA805") ? QStringLiteral(".OUT") : QStringLiteral(".CPF"));
}

QString pastaArquivosSIM(const Context &c)
{
    return pastaNoBanco(c, QStringLiteral("SIM/") + c.anoMes());
}

namespace {

// The hold of a SIM month: one workstation at a time generates it (its files and its rows of the line store).
// Let go at the run's end; a run that stops before its end leaves its text in the file, which the next run
// of the month tells.
class BloqueioMesSIM {
public:
    explicit BloqueioMesSIM(const Context &c)
    {
        const QString mes = c.numeroMes() + u'/' + c.year;
        const QString pasta = pastaNoBanco(c, QStringLiteral("SIM"));
        const QString arquivo = QStringLiteral(".GERACAO_") + c.anoMes() + QStringLiteral(".LCK");
        const Sessao *s = SessaoAtual();
        QString motivo;
        if (!m_bloqueio.adquire(pasta, BloqueioBanco::Exclusivo, s ? s->usuario() : QString(), &motivo,
                                arquivo)) {
            // The file could not be opened or locked at all: the system's reason.
            if (!motivo.startsWith(BloqueioBanco::mensagemRecusa({}).left(13)))
                throw Recusa(motivo);
            const BloqueioBanco::Detentor d = BloqueioBanco::detentor(pasta, arquivo);
            throw Recusa(QStringLiteral("O SIM de %1 está sendo gerado por %2. Tente novamente mais tarde.")
                             .arg(mes, d.usuario.isEmpty() ? QStringLiteral("outra estação") : d.descricao()));
        }
        const BloqueioBanco::Detentor &i = m_bloqueio.interrompido();
        if (!i.usuario.isEmpty())
            Mensagem(3, QStringLiteral("A geração anterior do SIM de %1 (%2) foi interrompida antes do fim: os "
                                       "arquivos e as linhas do mês podem estar incompletos. O mês será gerado "
                                       "novamente por inteiro.")
                            .arg(mes, i.descricao()));
    }
    ~BloqueioMesSIM()
    {
        if (std::uncaught_exceptions() > m_excecoes)
            m_bloqueio.abandona();
    }
    void conclui() { m_bloqueio.libera(); }

private:
    BloqueioBanco m_bloqueio;
    int m_excecoes = std::uncaught_exceptions();
};

} // namespace

QMap<QString, QString> geraSIM(const Context &c, const QStringList &memoVinculos, const QString &pasta)
{
    BloqueioMesSIM bloqueio(c);
    // Its files name servants by CPF: no more readable than this database's tables.
    xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(c.folder));
    QMap<QString, QString> gerados;
    try {
        gerados = geraMesSIM(c, memoVinculos, pasta);
    } catch (const Recusa &) {
        bloqueio.conclui(); // refused before any file: the month is as it was
        throw;
    }
    bloqueio.conclui();
    return gerados;
}

QMap<QString, QString> geraMesSIM(const Context &c, const QStringList &memoVinculos, const QString &pasta)
{
    ExecucaoSIM e(c, memoVinculos);
    // AF959's payroll reads made meanwhile.
    std::future<LidosAF959> folha = leituraAF959(e);
    using Gerador = void (*)(ExecucaoSIM &, const QString &);
    const struct {
        const char *id;
        Gerador gera;
    } tipos[] = {{"DA805", GerarArquivoDA805}, {"AP951", GerarArquivoAP951}, {"DS952", GerarArquivoDS952},
                 {"RA953", GerarArquivoRA953}, {"IR954", GerarArquivoIR954}, {"ER955", GerarArquivoER955},
                 {"CR956", GerarArquivoCR956}, {"SR957", GerarArquivoSR957}, {"FP958", GerarArquivoFP958}};
    for (const auto &t : tipos)
        t.gera(e, pasta + nomeArquivoSIM(QLatin1String(t.id), c.anoMes()));
    // Last: it checks what the others reported, and undoes the month when it writes nothing.
    GerarArquivoAF959(e, pasta + nomeArquivoSIM(QStringLiteral("AF959"), c.anoMes()), &folha);
    return e.ArquivosGerados;
}

namespace {

// The month's payroll headers are what the files declare and what marks the month as closed: before the
// closing a run would only write what its end then undoes.
void confereFolhaGerada(const Context &c)
{
    if (!c.connection)
        return;
    const sql::Result r = c.connection->select(
        QStringLiteral("SELECT COUNT(*) FROM \"KRDW9919.DBF\" KRDW9919 WHERE (ANOREF = :ANO) AND (MESREF = :MES)"),
        {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}});
    if (!r.rows.isEmpty() && r.rows.first().value(0).toInt() > 0)
        return;
    throw Recusa(QStringLiteral("A folha de %1/%2 ainda não foi gerada: gere a folha primeiro (Fechamento › "
                                "Gerar Folha) e depois os arquivos do SIM.\nNenhum arquivo foi gravado.")
                     .arg(c.numeroMes(), c.year));
}

} // namespace

void GerarSIM(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    QString caminhoLog;
    QMap<QString, QString> arquivos;
    int erros = 0;
    const bool feito = executaGeracao(c, [&] {
        confereOpcoesSIM(c);
        confereFolhaGerada(c);
        const QStringList memo = Frm_Principal ? Frm_Principal->MemoVinculos : QStringList();
        ArquivoCriticas log;
        caminhoLog = caminhoCriticas(c, QStringLiteral("SIM"));
        log.abre(caminhoLog);
        c.criticas = &log;
        arquivos = geraSIM(c, memo, pastaArquivosSIM(c));
        erros = log.QtdErrosCritica;
        log.fecha();
    });
    // An undone month has told the operator already.
    if (feito && !arquivos.isEmpty()) {
        QStringList linhas;
        for (const QString &arquivo : std::as_const(arquivos))
            linhas << QDir::toNativeSeparators(arquivo);
        // The finished files go to the page's copy folder too, as the tables route's do.
        const QString copia = copiaArquivosSIM(arquivos.values(), c.selection.sim.PastaDestinoSIM);
        Mensagem(3, QStringLiteral("Arquivos do SIM gerados: %1\n%2\nErros nas críticas: %3\nCríticas: %4\n%5")
                        .arg(arquivos.size())
                        .arg(linhas.isEmpty() ? QStringLiteral("(nenhum arquivo com registros)") : linhas.join(u'\n'))
                        .arg(erros)
                        .arg(QDir::toNativeSeparators(caminhoLog), copia));
    }
    if (!caminhoLog.isEmpty() && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files
