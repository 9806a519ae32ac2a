/*
 * Closes a month's payroll: for each group of sectors with the same órgão and budget unit, and
 * each filled bond list, it totals the selected servants and writes their rows and a header. Both
 * buttons go through executa, which checks the input, takes the lock, opens the run's tables in an
 * Execucao, runs the body and confirms at the end. Inside, fechaTipo groups the sectors and calls
 * CalculaGeral, whose totals acumula, Acumula_totais_Criados and Retorna_ClasseItem build from the
 * row at m_atual. Those totals are members, cleared for the next payroll. Stops and failures leave
 * by exception, caught in executa.
 */
#include "payroll/fechamento_folha_p.h"

#include "payroll/codigos.h"

#include "common/dates.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "data/dmproc.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace krd {

namespace fechamento {

// The text is copied into a QString at once, because strerror may reuse its buffer on the next
// call. The bytes are in the locale's encoding, hence fromLocal8Bit and not fromUtf8.
QString sistema(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// The columns of the payroll row that the normal and complementary kinds select, in order.
QStringList colunasFolha(bool estendidos)
{
    QStringList c = {QStringLiteral("ADIANTA"),   QStringLiteral("REMUNTOT"),  QStringLiteral("CONTRSIND"),
                     QStringLiteral("DIAS"),      QStringLiteral("DIASUT"),    QStringLiteral("FGTS"),
                     QStringLiteral("HORAULAS"),  QStringLiteral("IMPOSTO"),   QStringLiteral("INSS"),
                     QStringLiteral("IRRF"),      QStringLiteral("ISS"),       QStringLiteral("LIQUIDO"),
                     QStringLiteral("NUMADNOT"),  QStringLiteral("NUMDEPIR"),  QStringLiteral("NUMDEPSF"),
                     QStringLiteral("NUMEXTRA1"), QStringLiteral("NUMEXTRAS"), QStringLiteral("NUMFALTAS"),
                     QStringLiteral("OBS")};
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("PERC%1").arg(i);
    c << QStringLiteral("PERCADIANT") << QStringLiteral("PERCADNOT") << QStringLiteral("PERCEXTR1")
      << QStringLiteral("PERCEXTRAS") << QStringLiteral("PERCGIZ") << QStringLiteral("POGIZ");
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("QUANT%1").arg(i);
    c << QStringLiteral("SALARIO") << QStringLiteral("SALFAM");
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("TEMPO%1").arg(i);
    c << QStringLiteral("TIPAULAS") << QStringLiteral("VALADNOT") << QStringLiteral("VALAULAS")
      << QStringLiteral("TIPFALTAS") << QStringLiteral("VALCS") << QStringLiteral("VALETRANSP")
      << QStringLiteral("VALEXTRA1") << QStringLiteral("VALEXTRAS") << QStringLiteral("VALFALTAS");
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("VALOR%1").arg(i);
    c << QStringLiteral("VALVT");
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("COD%1").arg(i);
    // The extended slots run from 11 to 17, so there is no slot 10. Unlike slots 1 to 9, whose
    // columns are grouped by kind (PERC1 to PERC9, then QUANT1 and so on), these go slot by slot:
    // COD11, PERC11, TEMPO11, QUANT11, VALOR11, then COD12.
    if (estendidos)
        for (int i = 11; i <= 17; ++i)
            for (const char *p : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"})
                c << QLatin1String(p) + QString::number(i);
    return c;
}

// The columns asked of the 13th salary table, for the advance and the final payment alike.
// CalculaGeral finds its amounts among them by name, so a column it totals must stay in this list.
const char *const kColunasDecimo[16] = {
    "SALARIO1",  "SALARIO2",   "AVOS1",      "AVOS2",     "SALARIO13", "INSS13",  "IRRF13",    "IMPOSTO13",
    "ADIANTA13", "OUTROSDESC", "OUTRASVANT", "LIQUIDO13", "FGTS13A",   "FGTS13B", "MESADIANT", "DESCADIANT"};

} // namespace fechamento

namespace {

// Payroll column and the item code under which its amount is classified. The table is used twice,
// by pedidoSelecao to ask for the columns as numbers and by CalculaGeral to build the totals, so a
// pair added here takes effect in both. VALEXTRA1 has no pair because itemTotal adds it to
// VALEXTRAS.
const char *const kFixos[][2] = {
    {"SALARIO", "K1"}, {"VALAULAS", "K2"},  {"VALEXTRAS", "K3"}, {"VALADNOT", "K4"}, {"POGIZ", "K5"},
    {"ADIANTA", "K6"}, {"VALFALTAS", "K7"}, {"INSS", "K8"},      {"IRRF", "K9"},     {"IMPOSTO", "W1"},
    {"ISS", "W2"},     {"VALVT", "W3"},     {"VALCS", "W4"},     {"SALFAM", "W5"}};
// The same pairing for the termination row. These columns are read from m_rescisao and not from
// the selection, and the names must be in upper case because the map's keys are.
const char *const kRescisao[][2] = {{"AVISOPREV", "W6"},  {"FERIASPROP", "W7"}, {"FERIASVEN", "W8"},
                                    {"ADICFERIAS", "W9"}, {"SAL13PROP", "Y1"},  {"INSS13", "Y2"},
                                    {"IMPOSTO13", "Y3"},  {"IRRFFER", "Y4"},    {"IRRF13", "Y5"}};

} // namespace

// Gives the two-letter abbreviation for a payroll letter from A to I. Any other text, a lower-case
// letter included, gives an empty string.
QString SiglaTipoFolha(const QString &letra)
{
    static const QHash<QString, QString> siglas = {
        {QStringLiteral("A"), QStringLiteral("AN")}, {QStringLiteral("B"), QStringLiteral("AC")},
        {QStringLiteral("C"), QStringLiteral("AD")}, {QStringLiteral("D"), QStringLiteral("IN")},
        {QStringLiteral("E"), QStringLiteral("IC")}, {QStringLiteral("F"), QStringLiteral("ID")},
        {QStringLiteral("G"), QStringLiteral("PN")}, {QStringLiteral("H"), QStringLiteral("PC")},
        {QStringLiteral("I"), QStringLiteral("PD")}};
    return siglas.value(letra);
}

QString DescricaoTipoFolha(const QString &letra)
{
    static const QHash<QString, QString> descricoes = {
        {QStringLiteral("A"), QStringLiteral("ATIVO NORMAL")},
        {QStringLiteral("B"), QStringLiteral("ATIVO COMPLEMENTAR")},
        {QStringLiteral("C"), QStringLiteral("ATIVO ADIANTAMENTO 13o.")},
        {QStringLiteral("D"), QStringLiteral("INATIVO NORMAL")},
        {QStringLiteral("E"), QStringLiteral("INATIVO COMPLEMENTAR")},
        {QStringLiteral("F"), QStringLiteral("INATIVO ADIANTAMENTO 13o.")},
        {QStringLiteral("G"), QStringLiteral("PENSIONISTA NORMAL")},
        {QStringLiteral("H"), QStringLiteral("PENSIONISTA COMPLEMENTAR")},
        {QStringLiteral("I"), QStringLiteral("PENSIONISTA ADIANTAMENTO 13o.")}};
    return descricoes.value(letra);
}

QString DescricaoTipoFolha(const QString &letra, int tipoFolha)
{
    QString d = DescricaoTipoFolha(letra);
    // Letter C reads "ATIVO ADIANTAMENTO 13o." for the advance and becomes "ATIVO 13o. SALÁRIO"
    // for the 13th salary. The replacement relies on the exact wording of the table above; if that
    // text changes, this one has to follow.
    if (tipoFolha == Folha13Salario)
        d.replace(QStringLiteral("ADIANTAMENTO 13o."), QStringLiteral("13o. SALÁRIO"));
    return d;
}

// Spells the bond codes out one character at a time: "" gives the text for no bond, "1" gives "COM
// VÍNCULO 1" and "123" gives "COM OS VÍNCULOS 1, 2 OU 3". It doesn't check the characters, so
// callers pass the result of vinculosValidos.
QString VinculosPorExtenso(const QString &vinculos)
{
    QStringList v;
    for (const QChar c : vinculos)
        v << QString(c);
    if (v.isEmpty())
        return QStringLiteral("SEM VÍNCULO ESCOLHIDO");
    if (v.size() == 1)
        return QStringLiteral("COM VÍNCULO ") + v.first();
    const QString ultimo = v.takeLast();
    return QStringLiteral("COM OS VÍNCULOS ") + v.join(QStringLiteral(", ")) + QStringLiteral(" OU ") + ultimo;
}

QString LetraTipoFolha(int categoria, int tipoFolha)
{
    // Active A B C, pensioner G H I, inactive D E F; items 2 and 3 share the third letter.
    static const char *const letras[3] = {"ABC", "GHI", "DEF"};
    // Out-of-range arguments give an empty string and not a read past the table. The categories
    // are 0 active, 1 pensioner and 2 inactive, the order fechaTipo uses for its lists. Category 1
    // with kind 3 takes position min(3, 2) = 2 of "GHI", which is I.
    if (categoria < 0 || categoria > 2 || tipoFolha < 0 || tipoFolha > 3)
        return QString();
    return QString(QLatin1Char(letras[categoria][std::min(tipoFolha, 2)]));
}

// ---- The run ----

FechamentoFolha::FechamentoFolha(TPrincipal &principal, sql::Connection &db)
    : m_principal(principal), m_db(db)
{
}

// Defined where Execucao is a complete type, since destroying the owned m_exec needs its
// definition.
FechamentoFolha::~FechamentoFolha() = default;

// Finds the closing table by name without regard to case and passes novo the spelling kept in
// nomes, not the caller's. It answers only during a run: with no m_exec, or with a name not in the
// list, the result is empty.
QString FechamentoFolha::tabelaDoFechamento(const QString &nome) const
{
    if (!m_exec)
        return QString();
    for (const QString &n : std::as_const(m_exec->nomes))
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return m_exec->novo(n);
    return QString();
}

// The name under which the exclusive lock is taken. A blank status panel falls back to a fixed
// name, so the lock has an owner text in either case.
QString FechamentoFolha::usuario() const
{
    const QString u = m_principal.painelStatus(4).trimmed();
    return u.isEmpty() ? QStringLiteral("KRDWIN") : u;
}

// Passes the text on to the window, if one listens, and lets the application handle its events.
// This is how a click on a button gets in during a run and sets PararGeracao, so long loops must
// keep calling it.
void FechamentoFolha::progresso(const QString &texto, int modo, int valor)
{
    if (Progresso)
        Progresso(texto, modo, valor);
    // Pending events (the stop button among them) run at most every 50 ms: the stop is still seen before
    // the next row, and a long run does not spend its time repainting.
    static QElapsedTimer ultimo;
    // Mode 2 is the call made per servant and is the one held to the 50 ms limit; the other modes
    // handle events at once. The timer is static, so it is shared by all instances and carries
    // over from one run to the next.
    if (!ultimo.isValid() || ultimo.elapsed() >= 50 || modo != 2) {
        ultimo.restart();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}

// Fills the working month and proposes the emission date as ddMMyyyy text, starting from the
// month's last day. With no month or year the proposed date is left as it was.
void FechamentoFolha::FormShow()
{
    NomeMesFolha = m_principal.mes();
    MesFolha = TPrincipal::MesNumero(NomeMesFolha);
    const QString ano = m_principal.ano();
    if (MesFolha.isEmpty() || ano.isEmpty())
        return;
    QString data = UltimoDiaDoMes(MesFolha, ano) + MesFolha + ano;
    // The configured day wins when it comes earlier; a blank setting leaves the month's last day.
    const QString dia = DiaEmissaoConfigurado.trimmed();
    // Both days are two-digit text, so comparing them as strings gives the numeric order. For July
    // 2024 the date starts as 31072024; a configured 25 makes it 25072024, while a configured 31
    // changes nothing. A one-character setting such as 5 is ignored.
    if (dia.size() == 2 && data.left(2) > dia)
        data = dia + data.mid(2);
    DataEmissaoTexto = data;
}

// Keeps the digits 1 to 9 in the order typed and skips spaces: "1 23" gives "123", while "1,2"
// gives an empty string because of the comma. An empty result therefore means either a blank or a
// wrong list, and executa tells them apart by testing the typed text first.
QString FechamentoFolha::vinculosValidos(const QString &texto) const
{
    QString v;
    for (const QChar c : texto)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            v += c;
        else if (!c.isSpace())
            return QString(); // a wrong character makes the whole list unusable
    return v;
}

// Closes just the kind in TipoFolha. While a run is going the same button asks it to stop: that
// click arrives through progresso, sets the flag and returns false, and the running closing ends
// at its next check.
bool FechamentoFolha::SB_FECHAMENTOClick()
{
    if (m_rodando) {
        PararGeracao = true;
        return false;
    }
    return executa([this] { fechaTipo(); }, false);
}

// Redoes the whole month: the earlier closing is removed, each kind whose source file exists is
// closed, and the control row is stamped. During a run it acts as a stop request, as the single
// closing does.
bool FechamentoFolha::SBFOLHA_GERALClick()
{
    if (m_rodando) {
        PararGeracao = true;
        return false;
    }
    return executa(
        [this] {
            // This has to come before the kinds are closed. Done later it would also remove the
            // rows this run has just added, and left out it would leave the month's payrolls in
            // twice.
            DesfazFechamento(m_exec->mesNumero, true);
            const QString pasta = m_principal.PastaDados();
            const QString ent = m_principal.CodigoEntidade;
            auto existe = [&](const QString &nome) {
                return QFileInfo::exists(xbase::resolvePath(pasta, nome));
            };
            QList<int> tipos;
            if (existe(QStringLiteral("krdd") + ent + QStringLiteral("02.") + m_exec->mesCodigo))
                tipos << FolhaNormal;
            if (existe(QStringLiteral("krdd") + ent + QStringLiteral("02.C") + m_exec->mesNumero))
                tipos << FolhaComplementar;
            // One yearly file serves two kinds: for 2024 its extension is D24, and finding it
            // queues both the advance and the 13th salary. A month in which a kind has no servants
            // just yields no payroll for it.
            if (existe(QStringLiteral("KRDD") + ent + QStringLiteral("14.D") + m_exec->ano.right(2)))
                tipos << FolhaAdiantamento13 << Folha13Salario;
            for (int t : std::as_const(tipos)) {
                // fechaTipo and the methods under it read the kind from this member and not from a
                // parameter, so it must be set before the call.
                TipoFolha = t;
                fechaTipo();
            }
            // Reached only when the kinds have all been closed without a stop or an error, since
            // those leave by exception. The stamp goes into the run's tables and is confirmed with
            // the rest.
            carimbaControle();
        },
        true);
}

// The frame shared by both closings, with corpo as the part that differs. It returns true only
// after confirma has finished; a refusal, a stop and an error all give false, and the clean-up
// after the catch blocks runs in each of those cases.
bool FechamentoFolha::executa(const std::function<void()> &corpo, bool geral)
{
    bool escrito = false;
    try {
        // A new Execucao for each run, so its caches of events, sector notes, terminations and
        // table joins start empty and can't carry data over from an earlier month or entity.
        m_exec = std::make_unique<Execucao>();
        m_exec->ano = m_principal.ano();
        m_exec->mesCodigo = m_principal.mes();
        m_exec->mesNumero = TPrincipal::MesNumero(m_exec->mesCodigo);
        m_exec->entidade = m_principal.CodigoEntidade;
        m_exec->integracao = m_principal.IntegracaoAtiva;
        m_exec->prefixo = m_principal.PrefixoIntegracao;
        // Covers a run started without the form having been shown. If the month is already set and
        // the date was blanked by the user, nothing is proposed again and the check further down
        // refuses the blank date.
        if (DataEmissaoTexto.isEmpty() && MesFolha.isEmpty())
            FormShow();
        // The general closing works on the session's working month.
        NomeMesFolha = m_exec->mesCodigo;
        MesFolha = m_exec->mesNumero;

        inicializacao_dados();
        verificaIntegracao();

        MemoFinaliza.clear();
        MemoSETORES.clear();
        // Shows the reason, moves the focus to the field concerned and throws, so the code after a
        // call can rely on the condition holding. Recusa is caught below without another message.
        const auto recusa = [this](const QString &texto, const QString &controle) {
            m_principal.Mensagem(3, texto);
            if (Foco)
                Foco(controle);
            throw Recusa{};
        };
        if (VinculosAtivo.trimmed().isEmpty() && VinculosPensionista.trimmed().isEmpty() &&
            VinculosInativo.trimmed().isEmpty())
            recusa(QStringLiteral("Vinculos não Informados! "), QStringLiteral("ed_ATIVO"));
        // A list that has text but comes back empty from vinculosValidos holds a wrong character.
        // A blank list is accepted here, because one filled list out of the three is enough.
        for (const QString *v : {&VinculosAtivo, &VinculosPensionista, &VinculosInativo})
            if (!v->trimmed().isEmpty() && vinculosValidos(*v).isEmpty())
                recusa(QStringLiteral("Vínculo inválido: informe apenas os códigos de 1 a 9"),
                       QStringLiteral("ed_ATIVO"));
        if (DataEmissaoTexto.trimmed().isEmpty())
            recusa(QStringLiteral("Data de Emissão NÃO Informada!"), QStringLiteral("MaskEditDiaEmis_GERAL"));
        {
            const QDate data = DataDigitada(DataEmissaoTexto);
            if (!data.isValid())
                recusa(QStringLiteral("A data não é válida "), QStringLiteral("MaskEditDiaEmis_GERAL"));
            // The parsed date goes into the DTEMISSAO columns; the text is rewritten as ddMMyyyy
            // so that the field shows the date as it was understood.
            DataEmissaoFolha = data;
            DataEmissaoTexto = data.toString(QStringLiteral("ddMMyyyy"));
        }
        // A single closing needs the source file of the chosen kind. The general closing skips
        // these checks because it picks its kinds by the files that exist. The normal kind has no
        // test of its own here; reading its table is left to the selection.
        if (!geral) {
            const QString pasta = m_principal.PastaDados();
            const QString ent = m_principal.CodigoEntidade;
            if (TipoFolha == FolhaComplementar &&
                !QFileInfo::exists(xbase::resolvePath(pasta, QStringLiteral("krdd") + ent +
                                                                 QStringLiteral("02.C") + m_exec->mesNumero)))
                recusa(QStringLiteral("Arquivo da Folha Complementar Não Encontrado"),
                       QStringLiteral("RadioGroupTipoFolha"));
            if ((TipoFolha == FolhaAdiantamento13 || TipoFolha == Folha13Salario) &&
                !QFileInfo::exists(xbase::resolvePath(
                    pasta, QStringLiteral("KRDD") + ent + QStringLiteral("14.D") + m_exec->ano.right(2))))
                recusa(QStringLiteral("Arquivo do 13º Salário Não Encontrado"),
                       QStringLiteral("RadioGroupTipoFolha"));
        }

        // The lock is taken before the tables are opened and belongs to m_exec, so it covers the
        // reading, the changes and the confirmation, and goes when m_exec is reset.
        m_exec->bloqueio = std::make_unique<OperacaoExclusiva>(m_principal.PastaDados(), usuario());
        if (!m_exec->bloqueio->ativa()) {
            m_principal.Mensagem(6, m_exec->bloqueio->motivo());
            throw Recusa{};
        }
        m_exec->abre(m_principal.PastaDados());

        if (!geral) {
            // A kind closed a second time would double its payrolls: it is redone by the general closing,
            // which first removes the month's earlier closing.
            xbase::Table &cab = m_exec->tabela(kCabecalhos);
            const int fTipo = cab.fieldIndex(QStringLiteral("TIPOFOLHA"));
            const int fAno = cab.fieldIndex(QStringLiteral("ANOCOMP"));
            const int fMes = cab.fieldIndex(QStringLiteral("MESCOMP"));
            QStringList letras;
            for (int c = 0; c < 3; ++c)
                letras << LetraTipoFolha(c, TipoFolha);
            // One live header of the month with any of the kind's three letters is enough to
            // refuse, whichever category it belongs to. As the advance and the 13th salary share
            // their letters, a header of either one also stops a single closing of the other in
            // that month.
            for (int r = 1, n = cab.recordCount(); r <= n; ++r)
                if (!cab.isDeleted(r) && texto(cab.value(r, fAno)) == m_exec->ano &&
                    texto(cab.value(r, fMes)) == m_exec->mesNumero &&
                    letras.contains(texto(cab.value(r, fTipo))))
                    recusa(QStringLiteral("Esta folha já foi fechada neste mês. Para fechá-la de novo use "
                                          "\"Gerar Folha\", que refaz o fechamento geral do mês."),
                           QStringLiteral("RadioGroupTipoFolha"));
        }

        // The stop flag is cleared first, so a request left from before can't end this run. Once
        // m_rodando is true, a click on either button means stop and not start.
        PararGeracao = false;
        m_rodando = true;
        if (EstadoRodando)
            EstadoRodando(true);
        progresso(QStringLiteral("Iniciando Geração..."), 4, 0);
        corpo();
        // The last point at which a stop counts. The call throws, so confirma isn't reached and
        // the changes made in the run are dropped.
        if (PararGeracao)
            DesfazFechamento(m_exec->mesNumero, false);
        progresso(QStringLiteral("Gravando o Fechamento..."), 4, 0);
        // Up to here the changes exist only in the run's tables. escrito is set after confirma
        // returns, so an exception from it still makes executa answer false.
        m_exec->confirma(m_db);
        escrito = true;
    } catch (const Recusa &) {
    } catch (const Interrompido &) {
    } catch (const SilentAbort &) {
        if (m_exec)
            m_exec->descarta();
    } catch (const std::exception &e) {
        // Refusals and stops have already told the user, so their handlers are empty. This one has
        // to drop the changes and show the error itself, and adds the interruption notice only if
        // the lock was held, that is, when the closing had got past its checks.
        if (m_exec)
            m_exec->descarta();
        m_principal.Mensagem(6, QString::fromUtf8(e.what()));
        if (m_exec && m_exec->bloqueio && m_exec->bloqueio->ativa())
            m_principal.Mensagem(3, kInterrompido);
    }
    // Copied before the reset because the list lives inside m_exec. The reset gives up the lock
    // and the tables before any closing message is shown, so nothing stays held while the user
    // reads.
    const QList<QPair<int, QString>> avisos =
        escrito && m_exec ? m_exec->avisosFinais : QList<QPair<int, QString>>();
    m_exec.reset();
    // The selection's tables are let go with the run.
    m_linhas = LinhasFechamento();
    m_atual = -1;
    m_rodando = false;
    PararGeracao = false;
    progresso(QString(), 3, 0);
    if (ProgressoGrupos)
        ProgressoGrupos(0, 0);
    if (EstadoRodando)
        EstadoRodando(false);
    // The warnings gathered during the run appear only for a closing that was written; after a
    // stop they would speak of payrolls that don't exist.
    if (escrito) {
        for (const auto &[tipo, texto] : avisos)
            m_principal.Mensagem(tipo, texto);
        m_principal.Mensagem(3, QStringLiteral("Geração do Arquivo Concluída"));
        if (geral)
            m_principal.AposFechamentoGeral(0);
    }
    return escrito;
}

// Loads what the totals look up for each servant, once per run: the events with their flags and
// the sectors' notes. It needs the entity and month already set in m_exec.
void FechamentoFolha::inicializacao_dados()
{
    Execucao &x = *m_exec;
    // The events with their legal data in force.
    const sql::Result ev = m_db.select(QStringLiteral(
        "SELECT Krdw9910.CODIGO, Krdw9910.CODTCM, Krdw9910.DESCTOTAL, Krdw9910.CLASSIFICA, Krdw9910.FLAGS, "
        "Krdw9910.STATUS, Krdd9910.CODIGO CODEVENTO, Krdd9910.DESCRICAO, Krdd9910.NATUREZA "
        "FROM \"KRDD9910.DBF\" Krdd9910 LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 "
        "ON (Krdw9910.CODIGO = Krdd9910.CODIGO) "
        "WHERE ((Krdw9910.DATDECEXT IS NULL)) AND ((Krdw9910.NUMDECEXT IS NULL) OR (Krdw9910.NUMDECEXT = "
        "\"\")) "
        "AND (Krdw9910.STATUS = \"1\") ORDER BY Krdw9910.CODIGO"));
    const int cCod = ev.columnIndex(QStringLiteral("CODIGO"));
    const int cFlags = ev.columnIndex(QStringLiteral("FLAGS"));
    const int cNat = ev.columnIndex(QStringLiteral("NATUREZA"));
    for (const QVariantList &r : ev.rows) {
        const QString cod = texto(r.at(cCod));
        // With several rows for one code the first is kept.
        if (!x.eventos.contains(cod))
            x.eventos.insert(cod, {r.at(cFlags).toString(), texto(r.at(cNat))});
    }
    const sql::Result set =
        m_db.select(m_principal.AjustaNomeTabelas(QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" Setores")));
    const int sCod = set.columnIndex(QStringLiteral("CODIGO"));
    const int sObs = set.columnIndex(QStringLiteral("OBS"));
    // The notes carry marks such as #SF=O# that Retorna_ClasseItem looks for. If the table has no
    // OBS column, each sector gets an empty note and the default classes apply.
    for (const QVariantList &r : set.rows)
        x.obsSetores.insert(texto(r.at(sCod)), sObs < 0 ? QString() : r.at(sObs).toString());
    // The SIM agents table of the month's integration must be there (its absence fails here).
    const QString prefixo = m_principal.PrefixoIntegracao;
    // The opened table isn't kept: the call is made for the exception it throws, which ends the
    // run in executa before anything is changed.
    xbase::Table::open(xbase::resolvePath(m_principal.PastaDados(), prefixo + QStringLiteral("AF.DBF")),
                       xbase::OpenMode::ReadOnly);
}

// Checks what the accounting integration needs and prepares its two queries. When the integration
// is off or the year is 2006 or earlier it returns at once and qry240 and qry480 stay empty, which
// is why their users test them first. Years are compared as text, which holds for four digits.
void FechamentoFolha::verificaIntegracao()
{
    Execucao &x = *m_exec;
    if (!(x.ano > QLatin1String("2006") && x.integracao))
        return;
    // Only a working month above a known integration month is refused; an unknown one is the working month.
    const int integrado = TPrincipal::MesNumero(m_principal.mesIntegracao()).toInt();
    // An empty or unknown integration month converts to 0 and passes. With integration month 6, a
    // working month of 7 is refused and 6 or 5 is accepted.
    if (integrado > 0 && TPrincipal::MesNumero(x.mesCodigo).toInt() > integrado) {
        m_principal.Mensagem(6, QStringLiteral("Mes não liberado para fechamento"));
        throw Recusa{};
    }
    // The prefix becomes the start of file names, so it must be 1 to 8 plain letters or digits; a
    // dot, a blank or a path separator would lead to another file.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!simples.match(x.prefixo).hasMatch()) {
        m_principal.Mensagem(6, QStringLiteral("Prefixo da integração contábil inválido: <") + x.prefixo +
                                    QLatin1Char('>'));
        throw Recusa{};
    }
    // The missing files are gathered first, so that one message names them all.
    QStringList faltando;
    for (const QString &nome : {x.prefixo + QStringLiteral(".480"), QStringLiteral("KRDW0520.DBF"),
                                QStringLiteral("KRDW0540.DBF"), x.prefixo + QStringLiteral(".240")})
        if (!QFileInfo::exists(xbase::resolvePath(m_principal.PastaDados(), nome)))
            faltando << QLatin1Char('<') + nome + QLatin1Char('>');
    if (!faltando.isEmpty()) {
        m_principal.Mensagem(6,
                             QStringLiteral("Arquivo(s) ") + faltando.join(QStringLiteral(", ")) +
                                 QStringLiteral(" Não encontrado(s), saia do sistema e entre novamente, caso "
                                                "persista o problema entre em contato com a TORVAN"));
        throw Recusa{};
    }
    // The accounting system's files are registered by their paths; their names never enter the SQL text.
    m_db.registerTable(QStringLiteral("IREMUNER.240"),
                       xbase::resolvePath(m_principal.PastaDados(), x.prefixo + QStringLiteral(".240")));
    m_db.registerTable(QStringLiteral("ENQUAD.480"),
                       xbase::resolvePath(m_principal.PastaDados(), x.prefixo + QStringLiteral(".480")));
    // Gives the class of an item for a sector and bond. It is prepared once and run again for many
    // servants, so its users reset it before binding new values and again after reading.
    x.qry240.emplace(m_db.prepare(QStringLiteral("SELECT CLASSIITEM FROM \"IREMUNER.240\" IREMUNER WHERE "
                                                 "(CDLOTACAO = :LOT) AND (CDVINCULO = :VINC) AND "
                                                 "(CDITEMREMU = :ITEM)")));
    // Takes the same three keys but only tells whether the item exists in the other table.
    // relataSemClasse uses it to choose the wording of the report.
    x.qry480.emplace(m_db.prepare(QStringLiteral("SELECT CDITEMREMU FROM \"ENQUAD.480\" ENQUAD WHERE "
                                                 "(CDLOTACAO = :LOT) AND (CDVINCULO = :VINC) AND "
                                                 "(CDITEMREMU = :ITEM)")));
}

// Does two different things. With Silencioso it removes the month's earlier closing from the run's
// tables and returns. Without it, it abandons the whole run and leaves by exception, so callers
// that use it to stop don't need a return after it. Outside a run it does nothing.
void FechamentoFolha::DesfazFechamento(const QString &Mes, bool Silencioso)
{
    if (!m_exec)
        return;
    if (Silencioso) {
        // The month's earlier closing leaves the run's copies; the folder sees it only with the new one.
        Execucao &x = *m_exec;
        // Removes the live rows in which all the given columns equal the given values. A table
        // that isn't open in the run, or that lacks one of the columns, is left untouched, since a
        // partial match could take out rows of other months.
        const auto remove = [&](const char *nome, const QStringList &campos, const QStringList &valores) {
            if (!x.tem(nome))
                return;
            xbase::Table &t = x.tabela(nome);
            QList<int> indices;
            for (const QString &c : campos) {
                indices << t.fieldIndex(c);
                if (indices.constLast() < 0)
                    return;
            }
            const int n = t.recordCount();
            // Record numbers start at 1, so the vector has one place more than there are records
            // and place 0 stays unused.
            std::vector<bool> sai(size_t(n) + 1, false);
            bool removeu = false;
            for (int r = 1; r <= n; ++r) {
                if (t.isDeleted(r))
                    continue;
                bool igual = true;
                for (int i = 0; i < indices.size() && igual; ++i)
                    igual = texto(t.value(r, indices[i])) == valores[i];
                sai[size_t(r)] = igual;
                removeu = removeu || igual;
            }
            // With no match the table isn't rewritten at all.
            if (!removeu)
                return;
            const bool memo = std::any_of(t.fields().begin(), t.fields().end(), [](const xbase::FieldDef &f) {
                return f.type == xbase::FieldType::Memo;
            });
            if (!memo) {
                // The table as the commit's pack would leave it, in one write instead of one per row.
                t.rewrite([&](int r) { return !sai[size_t(r)]; }, {});
                return;
            }
            // A table with a memo column isn't rewritten here. Its rows are marked as deleted and
            // its name goes into comExclusoes, which tells the commit that this table has
            // deletions.
            for (int r = 1; r <= n; ++r)
                if (sai[size_t(r)])
                    t.setDeleted(r, true);
            x.comExclusoes.insert(QLatin1String(nome));
        };
        const QStringList anoMes = {QStringLiteral("ANOCOMP"), QStringLiteral("MESCOMP")};
        remove(kCabecalhos, anoMes, {x.ano, Mes});
        remove(kEmpregados, anoMes, {x.ano, Mes});
        // The two accounting tables keep month and year in one text column, so July 2024 is looked
        // for as "07/2024" and not by separate columns.
        const QString competencia = Mes + QLatin1Char('/') + x.ano;
        remove(kContabil520, {QStringLiteral("DTCOMPFPAG")}, {competencia});
        remove(kContabil540, {QStringLiteral("DTCOMPFPAG")}, {competencia});
        return;
    }
    interrompe();
}

// Drops the run's changes, tells the user and throws Interrompido. executa catches that silently
// because the message has already been given here.
void FechamentoFolha::interrompe()
{
    if (m_exec)
        m_exec->descarta();
    m_principal.Mensagem(3, kInterrompido);
    throw Interrompido{};
}

namespace {

// A condition of " or "-joined terms without its leading "or".
QString semOr(const QString &condicao)
{
    // For " or (a) or (b)" the trimmed text starts with "or", and cutting two characters leaves "
    // (a) or (b)". The cut isn't checked, so the text passed in must be blank or begin with "or".
    const QString t = condicao.trimmed();
    return t.isEmpty() ? t : t.mid(2);
}

} // namespace

// Closes the kind in TipoFolha for all groups and categories. The general closing calls it several
// times in one run, so what belongs to one kind is cleared at the start and what should be
// reported once per run is guarded by descartesRelatados.
void FechamentoFolha::fechaTipo()
{
    Execucao &x = *m_exec;
    // agrupaSetores takes a group's LINHA from the size of this list and uses the same number in
    // CondicoesSetores, so both must start empty for each kind. The accepted servants are cleared
    // too, because the report of those left out is made per kind.
    MemoSETORES.clear();
    m_aceitosDoTipo.clear();
    agrupaSetores();
    if (!x.descartesRelatados)
        relataLotadosEmSecretaria();
    // Set only after both reports: agrupaSetores reads the flag to decide whether to list the
    // discarded sectors, so setting it earlier would silence them from the start.
    x.descartesRelatados = true;

    if (ProgressoGrupos)
        ProgressoGrupos(0, int(cds_GERAFOLHA.size()));
    int n = 0;
    const QString *edits[3] = {&VinculosAtivo, &VinculosPensionista, &VinculosInativo};
    // The bonds of each type as the closing selects them: " or ( sistema = "1") or ( sistema = "2")".
    QString condicoes[3];
    for (int c = 0; c < 3; ++c)
        for (const QChar ch : vinculosValidos(*edits[c]))
            condicoes[c] += QStringLiteral(" or ( sistema = \"") + ch + QStringLiteral("\")");
    bool comServidores[3] = {false, false, false};
    for (const Grupo &g : std::as_const(cds_GERAFOLHA)) {
        if (PararGeracao)
            DesfazFechamento(x.mesNumero, false);
        if (ProgressoGrupos)
            ProgressoGrupos(++n, int(cds_GERAFOLHA.size()));
        // CalculaGeral takes its sectors through this pointer into cds_GERAFOLHA, so the list must
        // not change while the loop runs. The pointer is cleared after the loop.
        m_grupoAtual = &g;
        for (int c = 0; c < 3; ++c) {
            if (PararGeracao)
                DesfazFechamento(x.mesNumero, false);
            // An empty bond list means the category wasn't asked for: no payroll is tried for it
            // and the summary says nothing about it.
            if (condicoes[c].isEmpty())
                continue;
            if (CalculaGeral(LetraTipoFolha(c, TipoFolha), condicoes[c], DataEmissaoFolha,
                             QStringLiteral("ORGAO ?"), QStringLiteral("UNIDADE ?")))
                comServidores[c] = true;
        }
    }
    m_grupoAtual = nullptr;
    // A kind no group had a servant of is one line of the summary, not one block per group.
    static const char *const tipos[] = {"Normal", "Complementar", "Adiantamento do 13º Salário", "13º Salário"};
    static const char *const categorias[] = {"Ativos", "Pensionistas", "Inativos"};
    for (int c = 0; c < 3; ++c)
        if (!comServidores[c] && !condicoes[c].isEmpty() && TipoFolha >= 0 && TipoFolha < 4)
            MemoFinaliza << kRegua
                         << QString::fromUtf8(tipos[TipoFolha]) + QStringLiteral(" - ") +
                                QString::fromUtf8(categorias[c]) + QStringLiteral(": SEM FUNCIONÁRIOS ") +
                                VinculosPorExtenso(vinculosValidos(*edits[c]));
    if (ProgressoGrupos)
        ProgressoGrupos(0, 0);
    // Comes after the loops because it needs the complete set of accepted servants and the kind's
    // groups.
    relataDeixadosDeFora();
    // The accounting step runs before the headers without advantages are marked as deleted, so it
    // still finds those that this kind has just written. For years up to 2006 neither step
    // applies.
    if (x.ano > QLatin1String("2006")) {
        if (x.integracao)
            CalculaFolha_PContabilidade();
        excluiCabecalhosSemVantagem();
    }
}

// Builds one group per pair of órgão and budget unit. A group holds its sectors both as a list,
// which the selection uses, and as condition text, which is for display. Sectors whose code ends
// in 000 and those without STATUS 1 are left out by the query.
void FechamentoFolha::agrupaSetores()
{
    Execucao &x = *m_exec;
    progresso(QStringLiteral("Abrindo os Setores"), 4, 0);
    const sql::Result r = m_db.select(
        QStringLiteral("SELECT LOTACAO.CODIGO, Krdw9906.TIPOORGAO, Krdw9906.CODORGAO, Krdw9906.STATUS "
                       "FROM \"KRDD") +
        x.entidade + QStringLiteral("06.") + x.mesCodigo +
        QStringLiteral(
            "\" LOTACAO LEFT OUTER JOIN \"KRDW9906.DBF\" Krdw9906 ON (Krdw9906.CODIGO = LOTACAO.CODIGO) "
            "WHERE (NOT (LOTACAO.CODIGO LIKE \"%000\")) AND (Krdw9906.STATUS = \"1\") "
            "ORDER BY LOTACAO.CODIGO"));
    cds_GERAFOLHA.clear();
    CondicoesSetores.clear();
    progresso(QStringLiteral("Verificando os Orgãos e Unidades"), 4, 0);
    QHash<QString, int> porChave;
    for (const QVariantList &linha : r.rows) {
        if (PararGeracao)
            DesfazFechamento(x.mesNumero, false);
        const QString codigo = texto(linha.at(0));
        const auto [orgao, unidade] = orgaoUnidade(codigo);
        CodigoOrgaoFolha = orgao;
        CodigoUnidadeFolha = unidade;
        progresso(QStringLiteral("Verificando Orgão ") + orgao + QStringLiteral(" Unidade ") + unidade, 4, 0);
        const auto semCodigo = [](const QString &c) {
            return c.trimmed().isEmpty() || c.trimmed().toUpper() == QLatin1String("XX");
        };
        // A sector without a usable órgão or unit can't belong to a payroll. It is skipped for
        // each kind, but goes into the summary only in the run's first one, when
        // descartesRelatados is still false.
        if (semCodigo(orgao) || semCodigo(unidade)) {
            if (x.descartesRelatados)
                continue;
            MemoFinaliza << kRegua
                         << QStringLiteral("NÃO INFORMADA PARA O FECHAMENTO DA FOLHA") +
                                QString(18, QLatin1Char(' ')) + QStringLiteral("REF. ORGAO :") + orgao +
                                QStringLiteral(" UNIDADE:") + unidade + QStringLiteral(" DESCARTADA ")
                         << kRegua
                         << QStringLiteral("SETOR:") + codigo +
                                QStringLiteral(" SEM CÓD DO ORGÁO OU UNID. ORÇAMENTÁRIA");
            continue;
        }
        const QString chave = orgao + unidade;
        const QString peca = QStringLiteral(" or (lotacao = \"") + codigo + QStringLiteral("\")");
        // The pair already has a group: the sector is added to both texts and to the list. The
        // rows come in order of sector code, so sectors of one group need not be next to each
        // other and the hash is what joins them.
        if (const auto it = porChave.constFind(chave); it != porChave.constEnd()) {
            Grupo &g = cds_GERAFOLHA[*it];
            MemoSETORES[g.LINHA] += peca;
            CondicoesSetores[g.LINHA] += peca;
            g.lotacoes << codigo;
            continue;
        }
        Grupo g;
        g.ORGAO_UO = chave;
        MemoSETORES << QStringLiteral(" or (lotacao = \"") + codigo + QStringLiteral("\" )");
        // The line just added to MemoSETORES gives the group its number, 0 for the first one. The
        // loop below makes CondicoesSetores long enough for that number to be a valid index.
        g.LINHA = int(MemoSETORES.size()) - 1;
        while (CondicoesSetores.size() <= g.LINHA)
            CondicoesSetores << QString();
        CondicoesSetores[g.LINHA] = peca;
        g.lotacoes << codigo;
        // The size is read before the group is appended, so it equals the position the group is
        // about to take.
        porChave.insert(chave, int(cds_GERAFOLHA.size()));
        cds_GERAFOLHA << g;
    }
}

// Every servant of the month's personnel table the kind's payrolls did not take in is counted under the first
// reason that leaves him out, so that the summary tells how many and why, in words.
void FechamentoFolha::relataDeixadosDeFora()
{
    Execucao &x = *m_exec;
    // The personnel table is read once per run and kept in a short form. Later kinds only count
    // again, since what changes between them is the set of accepted servants.
    if (!x.servidoresDoMes) {
        std::unique_ptr<xbase::Table> pessoal;
        try {
            pessoal = xbase::Table::open(xbase::resolvePath(m_db.folder(), QStringLiteral("KRDD") + x.entidade +
                                                                              QStringLiteral("01.") + x.mesCodigo),
                                         xbase::OpenMode::ReadOnly);
        } catch (const xbase::Error &) {
            return; // the kind's selection has reported the table
        }
        const int fMat = pessoal->fieldIndex(QStringLiteral("MATRICULA")),
                  fSis = pessoal->fieldIndex(QStringLiteral("SISTEMA")),
                  fLot = pessoal->fieldIndex(QStringLiteral("LOTACAO")), fObs = pessoal->fieldIndex(QStringLiteral("OBS"));
        // Without these three columns no reason can be worked out, so the report is left out.
        if (fMat < 0 || fSis < 0 || fLot < 0)
            return;
        // The texts through the typed readers, each into its own reused string (a column of another type as
        // value() gives it).
        const auto leitor = [&pessoal](int campo) {
            return campo >= 0 && pessoal->fields()[campo].type == xbase::FieldType::Character
                       ? std::optional<xbase::TextReader>(std::in_place, *pessoal, campo)
                       : std::nullopt;
        };
        const std::optional<xbase::TextReader> leMat = leitor(fMat), leSis = leitor(fSis), leLot = leitor(fLot),
                                               leObs = leitor(fObs);
        const auto le = [&pessoal](const std::optional<xbase::TextReader> &leitor, const char *registro, int r,
                                   int campo, QString &texto) {
            if (!leitor)
                texto = pessoal->decode(registro, r, campo).toString();
            else if (!leitor->read(registro, texto))
                texto.clear();
        };
        std::vector<Execucao::ServidorDoMes> servidores;
        QString matricula, sistema, lotacao, obs;
        pessoal->readInBlocks(true); // one pass over the whole file
        for (int r : pessoal->liveRecords()) {
            const char *registro = pessoal->recordData(r);
            le(leMat, registro, r, fMat, matricula);
            le(leSis, registro, r, fSis, sistema);
            le(leLot, registro, r, fLot, lotacao);
            // Without an OBS column nobody is counted as dismissed; such servants fall under one
            // of the later reasons.
            if (fObs >= 0)
                le(leObs, registro, r, fObs, obs);
            servidores.push_back({matricula.trimmed(), sistema.trimmed(), lotacao.trimmed(),
                                  fObs >= 0 && obs.contains(QLatin1String("DEMISSAO"))});
        }
        // Stored only after the whole pass, so a reading that fails halfway isn't taken for the
        // full table.
        x.servidoresDoMes = std::move(servidores);
    }
    const QString vinculos = vinculosValidos(VinculosAtivo) + vinculosValidos(VinculosPensionista) +
                             vinculosValidos(VinculosInativo);
    QSet<QString> lotacoesDosGrupos;
    for (const Grupo &g : std::as_const(cds_GERAFOLHA))
        for (const QString &l : g.lotacoes)
            lotacoesDosGrupos.insert(l.trimmed());
    const bool decimo = TipoFolha == FolhaAdiantamento13 || TipoFolha == Folha13Salario;
    // The order must match the numbers given to motivo further down, because the text is picked by
    // that index.
    const QString motivos[] = {
        QStringLiteral("DEMITIDO(S)"),
        QStringLiteral("COM VÍNCULO QUE NÃO ESTÁ NAS LISTAS DE ATIVOS, PENSIONISTAS E INATIVOS (") +
            (vinculos.isEmpty() ? QStringLiteral("NENHUMA LISTA PREENCHIDA") : VinculosPorExtenso(vinculos)) +
            QStringLiteral(")"),
        QStringLiteral("LOTADO(S) DIRETAMENTE EM SECRETARIA (LOTAÇÃO TERMINADA EM 000)"),
        QStringLiteral("EM LOTAÇÃO SEM ÓRGÃO OU UNIDADE ORÇAMENTÁRIA, OU INATIVA"),
        decimo ? QStringLiteral("SEM VALOR DO 13o. SALÁRIO NESTE MÊS") : QStringLiteral("SEM LINHA NA FOLHA DESTE TIPO")};
    int contagem[5] = {0, 0, 0, 0, 0};
    int total = 0;
    for (const Execucao::ServidorDoMes &s : *x.servidoresDoMes) {
        if (m_aceitosDoTipo.contains(s.matricula))
            continue;
        // Starts at the last reason, which stays when none of the tests applies. The tests go from
        // the strongest to the weakest and the first match wins, so a dismissed servant with an
        // unlisted bond is counted once, as dismissed.
        int motivo = 4;
        if (s.demitido)
            motivo = 0;
        else if (s.sistema.size() != 1 || !vinculos.contains(s.sistema))
            motivo = 1;
        else if (s.lotacao.endsWith(QLatin1String("000")))
            motivo = 2;
        else if (!lotacoesDosGrupos.contains(s.lotacao))
            motivo = 3;
        ++contagem[motivo];
        ++total;
    }
    static const char *const tipos[] = {"FOLHA NORMAL", "FOLHA COMPLEMENTAR", "ADIANTAMENTO DO 13o. SALÁRIO",
                                        "13o. SALÁRIO"};
    const QString tipo = TipoFolha >= 0 && TipoFolha < 4 ? QString::fromUtf8(tipos[TipoFolha]) : QString();
    MemoFinaliza << kRegua
                 << tipo + QStringLiteral(": SERVIDORES DO MÊS FORA DO FECHAMENTO: ") + QString::number(total);
    // Reasons with no servants are left out. The counts printed add up to the total above, since
    // each servant left out gets exactly one reason.
    for (int i = 0; i < 5; ++i)
        if (contagem[i] > 0)
            MemoFinaliza << QString::number(contagem[i]).rightJustified(7) + QLatin1Char(' ') + motivos[i];
}

// The payrolls are made of sectors: a servant lodged directly in a secretaria (code ending "000") is in none of
// them. The end summary lists those of the month's payroll with their net pay, and a warning says so.
void FechamentoFolha::relataLotadosEmSecretaria()
{
    Execucao &x = *m_exec;
    QList<JuncaoFechamento::Lotado> lotados;
    bool lidos = false;
    // Tried first through the same join the normal payroll uses, which stays cached for that kind.
    // lidos separates a reading that found nobody from one that failed; only the failure goes on
    // to the query.
    try {
        // The month's normal payroll, read as its selection reads it.
        if (const auto j = juncao(pedidoSelecao(FolhaNormal))) {
            lotados = j->lotadosEmSecretaria();
            lidos = true;
        }
    } catch (const std::exception &) {
    }
    if (!lidos) {
        const QString prefixo = QStringLiteral("\"KRDD") + x.entidade;
        try {
            // The fallback finds the same servants by SQL: those with a sector code ending in 000
            // and a row in the normal payroll of the month.
            const sql::Result r = m_db.select(
                QStringLiteral("SELECT PESSOAL.MATRICULA, PESSOAL.NOME, PESSOAL.LOTACAO, FOLHA.LIQUIDO FROM ") +
                prefixo + QStringLiteral("01.") + x.mesCodigo + QStringLiteral("\" PESSOAL INNER JOIN ") + prefixo +
                QStringLiteral("02.") + x.mesCodigo +
                QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) "
                               "WHERE PESSOAL.LOTACAO LIKE \"%000\" ORDER BY PESSOAL.LOTACAO, PESSOAL.NOME"));
            for (const QVariantList &l : r.rows)
                lotados << JuncaoFechamento::Lotado{l.value(0).toString(), l.value(1).toString(),
                                                    l.value(2).toString(), l.value(3).toDouble()};
        } catch (const std::exception &) {
            return; // the month's tables are read again, and reported, by the selection of each payroll
        }
    }
    if (lotados.isEmpty())
        return;
    // Each line has fixed widths: 10 for the registration, 40 for the name, a blank, 8 for the
    // sector and 14 for the amount. Longer names are cut at 40 so the amounts stay in one column.
    double total = 0;
    QStringList linhas;
    for (const JuncaoFechamento::Lotado &l : std::as_const(lotados)) {
        total += l.liquido;
        linhas << l.matricula.trimmed().leftJustified(10) + l.nome.trimmed().leftJustified(40).left(40) +
                      QLatin1Char(' ') + l.lotacao.trimmed().leftJustified(8) +
                      formatFloat(u"#,##0.00", l.liquido).rightJustified(14);
    }
    const QString quantos = QString::number(lotados.size());
    const QString valor = formatFloat(u"#,##0.00", total);
    MemoFinaliza << kRegua << QStringLiteral("SERVIDORES LOTADOS EM SECRETARIA, FORA DO FECHAMENTO: ") + quantos
                 << kRegua << linhas
                 << QStringLiteral("TOTAL LÍQUIDO FORA DO FECHAMENTO: ") + valor;
    // Kept for the end and not shown now, because a message box here would hold up the run and the
    // closing might still be abandoned.
    x.avisosFinais << qMakePair(4, quantos + QStringLiteral(" servidor(es) lotado(s) diretamente em secretaria (lotação "
                                                            "terminada em 000) ficaram fora do fechamento, com líquido "
                                                            "total de ") +
                                       valor + QStringLiteral(". Lote-os em um setor e gere a folha de novo."));
}

// Looks up both codes of a sector and keeps them for the run. The pair is asked for while grouping
// and again for the servants of each payroll, so the cache spares repeated lookups.
QPair<QString, QString> FechamentoFolha::orgaoUnidade(const QString &lotacao)
{
    auto &cache = m_exec->orgaos;
    const auto it = cache.constFind(lotacao);
    if (it != cache.constEnd())
        return *it;
    const QPair<QString, QString> r{m_principal.CodigoOrgaoUnidade(lotacao, 0),
                                    m_principal.CodigoOrgaoUnidade(lotacao, 1)};
    cache.insert(lotacao, r);
    return r;
}

// What acumula needs to know about an amount, worked out by itemTotal once per selection and used
// for its servants. coluna and extra are positions in the present m_linhas and evento points into
// the eventos of m_exec, so an ItemTotal must not outlive either of them.
struct FechamentoFolha::ItemTotal {
    QString campo;       // the column (of the termination row for the termination items)
    QString item;        // as classified: the 13th salary's contributions are the month's items
    int coluna = -1;     // in the selection
    int extra = -1;      // a column added to it (VALEXTRA1 to VALEXTRAS)
    bool rescisao = false, decimo = false;
    bool valido = true;  // a letter and a digit
    const Execucao::Evento *evento = nullptr;
    // R for remuneration, D for deduction, or a null character when neither the flags nor the
    // event's own nature decides.
    QChar natureza;
    QString classe; // the event's own, before the integration's
};

// Describes for a kind which tables and columns the selection reads. It changes nothing, which
// lets relataLotadosEmSecretaria ask for the normal payroll's request whatever kind is being
// closed.
PedidoFechamento FechamentoFolha::pedidoSelecao(int tipoFolha) const
{
    const Execucao &x = *m_exec;
    const bool decimo = tipoFolha == FolhaAdiantamento13 || tipoFolha == Folha13Salario;
    PedidoFechamento p;
    p.pasta = m_db.folder();
    p.pessoal = QStringLiteral("KRDD") + x.entidade + QStringLiteral("01.") + x.mesCodigo;
    if (decimo) {
        p.outra = QStringLiteral("KRDD") + x.entidade + QStringLiteral("14.D") + x.ano.right(2);
        p.aliasOutra = QStringLiteral("DECIMO");
        for (const char *c : kColunasDecimo)
            p.colunasOutra << QLatin1String(c);
        // The two 13th salary kinds read the same table and differ in the month and value columns:
        // MESADIANT and ADIANTA13 for the advance, FGTS13B and SALARIO13 for the 13th salary. Up
        // to 2006 the 13th salary names no month column.
        if (tipoFolha == FolhaAdiantamento13) {
            p.colunaMes = QStringLiteral("MESADIANT");
            p.colunaValor = QStringLiteral("ADIANTA13");
        } else {
            if (x.ano > QLatin1String("2006"))
                p.colunaMes = QStringLiteral("FGTS13B");
            p.colunaValor = QStringLiteral("SALARIO13");
        }
        p.mes = MesFolha.toInt();
    } else {
        const QString folha = QStringLiteral("KRDD") + x.entidade + QStringLiteral("02");
        // The normal payroll has the month code as its extension; the complementary one has C and
        // the month number, such as .C07 for July.
        p.outra = folha + (tipoFolha == FolhaComplementar ? QStringLiteral(".C") + MesFolha
                                                          : QLatin1Char('.') + x.mesCodigo);
        p.aliasOutra = folha;
        p.colunasOutra = colunasFolha(m_principal.EventosEstendidos);
        // The numbers the totals take (CalculaGeral, Acumula_totais, Retorna_ClasseItem).
        p.numerosLidos << QStringLiteral("LIQUIDO") << QStringLiteral("REMUNTOT") << QStringLiteral("VALEXTRA1");
        for (const auto &f : kFixos)
            p.numerosLidos << QLatin1String(f[0]);
        for (int s : SlotEvento::numeros(m_principal.EventosEstendidos))
            p.numerosLidos << SlotEvento::coluna("VALOR", s);
    }
    return p;
}

// Keeps one join per payroll table for the run. The key is the table's name, so the advance and
// the 13th salary share one, and the differences between them travel in the request given to
// seleciona.
std::shared_ptr<JuncaoFechamento> FechamentoFolha::juncao(const PedidoFechamento &pedido)
{
    auto &juncoes = m_exec->juncoes;
    if (const auto it = juncoes.find(pedido.outra); it != juncoes.end())
        return it->second;
    // The personnel table is read once for every kind.
    const JuncaoFechamento *anterior = nullptr;
    // Any join already open will do, since they all use the same personnel table of the month.
    for (const auto &[nome, j] : juncoes)
        if (j)
            anterior = j.get();
    return juncoes[pedido.outra] = JuncaoFechamento::abre(pedido, anterior);
}

// Makes one servant, given as maps, the current row, so that the accumulating methods can work
// without a selection. The personnel keys are put in upper case here; those of rescisao are taken
// as they come and must already match the names in kRescisao.
void FechamentoFolha::defineLinhaServidor(const QVariantMap &pessoal, const QVariantMap &rescisao)
{
    QVariantMap linha;
    for (auto it = pessoal.constBegin(); it != pessoal.constEnd(); ++it)
        linha.insert(it.key().toUpper(), it.value());
    m_linhas = LinhasFechamento::deMapa(linha);
    m_atual = 0;
    m_rescisao = rescisao;
}

// Reads the current servant's number by column name. The name is looked up on each call, so the
// loop in CalculaGeral uses positions found beforehand.
double FechamentoFolha::valorPessoal(const QString &campo) const
{
    return m_linhas.numero(m_atual, m_linhas.coluna(campo));
}

QString FechamentoFolha::textoPessoal(const QString &campo) const
{
    return m_linhas.texto(m_atual, m_linhas.coluna(campo));
}

// Makes one payroll: a group, a category and the kind in TipoFolha. It selects the servants, adds
// their rows and one header to the run's tables and leaves the totals in the members. False means
// that there was no group or no servant and nothing was written. m_grupoAtual must be set before
// the call; the last two parameters aren't used.
bool FechamentoFolha::CalculaGeral(const QString &tipoFolha, const QString &condicaoVinculos,
                                   const QDate &emissao, const QString &, const QString &)
{
    Execucao &x = *m_exec;
    const Grupo *grupo = m_grupoAtual;
    if (!grupo)
        return false;
    const bool decimo = TipoFolha == FolhaAdiantamento13 || TipoFolha == Folha13Salario;

    // 1. Preparation.
    DescricaoTipoFolha.clear();
    progresso(QString(), 0, 0);
    QtdProcessados = QtdAceitos = QtdDescartados = 0;
    CondicaoVinculos.clear();
    CondicaoLotacoes.clear();
    CondicaoFolha.clear();
    // The totals belong to one payroll. Without this reset the header would also hold the amounts
    // of the groups and categories closed before.
    TotalLiquido = TotalRemuneracao = TotalVantagens = TotalDescontos = TotalOrcamentario =
        TotalExtraOrcamentario = TotalSemClasse = 0;
    MemoSemClasse.clear();
    LotacoesParametros.clear();

    // 2-3. Selection and conditions. The texts shown keep the program's form; the statement that runs takes
    // the bonds and departments as parameters.
    progresso(QStringLiteral("Verificando os Campos..."), 1, 0);
    progresso(QStringLiteral("Inicializando Condições"), 1, 0);
    CondicaoVinculos = semOr(condicaoVinculos);
    CondicaoLotacoes = semOr(CondicoesSetores.value(grupo->LINHA));
    CondicaoFolha = QStringLiteral(" (") + CondicaoVinculos + QStringLiteral(")AND(") + CondicaoLotacoes +
                    QStringLiteral(") ");
    QString vinculos;
    // Takes the bond codes back out of the condition text: the terms for bonds 1 and 2 give "12".
    // The pattern depends on the exact spacing fechaTipo writes, so the two must change together.
    static const QRegularExpression bond(QStringLiteral("sistema = \"(.)\""));
    for (auto it = bond.globalMatch(condicaoVinculos); it.hasNext();)
        vinculos += it.next().captured(1);

    // 4. The selection: the kind's tables are read once for all its groups.
    progresso(QStringLiteral("Abrindo Tabela"), 1, 0);
    try {
        const PedidoFechamento pedido = pedidoSelecao(TipoFolha);
        // Emptied before the new selection is tried, so that no row of the previous payroll is
        // current if it fails.
        m_atual = -1;
        m_linhas = LinhasFechamento();
        std::optional<LinhasFechamento> tipadas;
        if (const auto j = juncao(pedido))
            tipadas = j->seleciona(pedido, grupo->lotacoes, vinculos);
        // The join may be absent or may decline the request; in either case the same request is
        // answered by a query, and the code below sees no difference.
        m_linhas = tipadas ? std::move(*tipadas) : selecaoPorConsulta(m_db, pedido, grupo->lotacoes, vinculos);
    } catch (const std::exception &) {
        m_principal.Mensagem(6, QStringLiteral(" ERRO AO ABRIR A TABELA DE PESSOAL"));
        // Throws, so the code after the handler runs only with a selection that succeeded.
        DesfazFechamento(x.mesNumero, false);
    }
    const LinhasFechamento &linhas = m_linhas;

    if (linhas.isEmpty()) {
        // 5. No servant: nothing written; the run's summary says it once for the whole type.
        progresso(QString(), 3, 0);
        return false;
    }

    // 6. The sequence number, and the month's termination rows.
    xbase::Table &cab = x.tabela(kCabecalhos);
    xbase::Table &emp = x.tabela(kEmpregados);
    {
        const int fSeq = cab.fieldIndex(QStringLiteral("SEQUENCIAL"));
        // The next number is one above the highest among the live headers of all months: with 41
        // as the highest, the new payroll gets 00042. Deleted headers don't count.
        int maior = 0;
        for (int r = 1, n = cab.recordCount(); r <= n; ++r)
            if (!cab.isDeleted(r))
                maior = std::max(maior, texto(cab.value(r, fSeq)).toInt());
        UltimoSequencial = maior;
    }
    // The month's terminations are loaded at the first payroll that needs them and kept for the
    // run. The entry with the empty key marks them as loaded; without it a month with no
    // terminations would be queried again for each payroll.
    if (!decimo && x.rescisoes.isEmpty()) {
        const sql::Result res = m_db.select(
            m_principal.AjustaNomeTabelas(QStringLiteral(
                "SELECT MATRICULA, AVISOPREV, SAL13PROP, FERIASVEN, FERIASPROP, ADICFERIAS, "
                "IMPOSTO13, INSS13, IRRF13, IRRFFER, ANORESC, MESRESC FROM \"KRDDXX28.DBF\" KRDDXX28 "
                "WHERE (ANORESC = :ANO) AND (MESRESC = :MES)")),
            {{QStringLiteral("ANO"), x.ano}, {QStringLiteral("MES"), x.mesNumero}});
        for (const QVariantList &r : res.rows) {
            const QString mat = texto(r.at(0));
            // With several termination rows for one servant the first is used.
            if (x.rescisoes.contains(mat))
                continue;
            QVariantMap m;
            for (int i = 0; i < res.columns.size(); ++i)
                m.insert(res.columns.at(i).name.toUpper(), r.at(i));
            x.rescisoes.insert(mat, m);
        }
        x.rescisoes.insert(QString(), {}); // loaded (even when the month has none)
    }
    progresso(QStringLiteral("Varrendo Registros..."), 1, int(linhas.size()));

    const QString sequencial = QStringLiteral("%1").arg(UltimoSequencial + 1, 5, 10, QLatin1Char('0'));
    const QList<xbase::FieldDef> &campos = emp.fields();
    // Serves as a pattern: the columns equal for the whole payroll are filled once, and in the
    // loop only MATRICULA changes before a copy is added to novos.
    QVariantList registro(campos.size());
    const auto poe = [&](const char *nome, const QVariant &v) {
        const int i = emp.fieldIndex(QLatin1String(nome));
        // A column the table doesn't have is passed over, so tables with fewer columns still work.
        if (i >= 0)
            registro[i] = v;
    };
    poe("SEQUENCIAL", sequencial);
    poe("TIPOFOLHA", tipoFolha);
    poe("MESCOMP", MesFolha);
    poe("ANOCOMP", x.ano);
    poe("DTEMISSAO", emissao);
    poe("STATUS", QStringLiteral("0"));
    const int fMatricula = emp.fieldIndex(QStringLiteral("MATRICULA"));
    // The columns and items of the totals, resolved once for the selection.
    const auto coluna = [&](const char *nome) { return linhas.coluna(QLatin1String(nome)); };
    const int cMatricula = coluna("MATRICULA"), cLotacao = coluna("LOTACAO");
    const int cLiquido = coluna("LIQUIDO"), cRemuneracao = coluna("REMUNTOT"), cAdianta13 = coluna("ADIANTA13"),
              cDescAdiant = coluna("DESCADIANT"), cLiquido13 = coluna("LIQUIDO13");
    std::vector<std::pair<int, int>> slots; // VALOR, COD
    for (int s : SlotEvento::numeros(m_principal.EventosEstendidos))
        slots.emplace_back(linhas.coluna(SlotEvento::coluna("VALOR", s)), linhas.coluna(SlotEvento::coluna("COD", s)));
    const auto item = [&](const char *campo, const char *codigo) {
        return itemTotal(QLatin1String(campo), QLatin1String(codigo));
    };
    std::vector<ItemTotal> fixos, rescisao;
    if (!decimo) {
        for (const auto &f : kFixos)
            fixos.push_back(item(f[0], f[1]));
        for (const auto &f : kRescisao)
            rescisao.push_back(item(f[0], f[1]));
    } else if (TipoFolha == FolhaAdiantamento13) {
        fixos = {item("ADIANTA13", "Y9"), item("OUTROSDESC", "Y7")};
    } else {
        // The order matters: acumula may take the advance out of SALARIO13 while handling Y0, and
        // notes it in SomaAdianta13. Y8, the advance itself, must come later so that this is known
        // by the time its turn comes.
        fixos = {item("SALARIO13", "Y0"), item("OUTRASVANT", "Y6"), item("DESCADIANT", "Y7"),
                 item("ADIANTA13", "Y8"), item("INSS13", "YA"),     item("IRRF13", "YB"),
                 item("IMPOSTO13", "YC")};
    }
    // The servants' rows are appended together, after the last one.
    QList<QList<QVariant>> novos;
    novos.reserve(linhas.size());
    QString lotacaoAnterior;

    // 7. Each servant.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (PararGeracao)
            DesfazFechamento(x.mesNumero, false);
        // acumula, valorPessoal and textoPessoal all read the row at this position, so it must be
        // set before any amount of the servant is added.
        m_atual = i;
        const QString matricula = linhas.texto(i, cMatricula).trimmed();
        const QString lotacao = linhas.texto(i, cLotacao).trimmed();
        // The codes are looked up again only when the sector changes. A two-digit code such as 02
        // becomes 00002 and a blank one becomes 00000. The header uses the values left by the last
        // servant, which suits the whole payroll because the group shares them.
        if (i == 0 || lotacao != lotacaoAnterior) {
            const auto [orgao, unidade] = orgaoUnidade(lotacao);
            CodigoOrgaoFolha =
                orgao.trimmed().isEmpty() ? QStringLiteral("00000") : QStringLiteral("000") + orgao;
            CodigoUnidadeFolha =
                unidade.trimmed().isEmpty() ? QStringLiteral("00000") : QStringLiteral("000") + unidade;
            lotacaoAnterior = lotacao;
        }
        ++QtdProcessados;
        progresso(matricula, 2, QtdProcessados);
        ++QtdAceitos;
        // relataDeixadosDeFora counts the servants of the month that aren't in this set.
        m_aceitosDoTipo.insert(matricula);
        // The text is made only for a window that shows it.
        progresso(Progresso ? QStringLiteral("GERANDO OU=") + grupo->ORGAO_UO + QLatin1Char(' ') + matricula +
                                  QStringLiteral(" **** ACEITO ****")
                            : QString(),
                  2, QtdProcessados);
        registro[fMatricula] = matricula;
        novos << registro;

        switch (TipoFolha) {
        case FolhaNormal:
        case FolhaComplementar: {
            TotalLiquido += linhas.numero(i, cLiquido);
            TotalRemuneracao += linhas.numero(i, cRemuneracao);
            for (const ItemTotal &f : fixos)
                acumula(f);
            // The numbered slots carry their own item code in the row, so the item can't be
            // resolved beforehand as the fixed ones are.
            for (const auto &[cValor, cCod] : slots) {
                const double valor = linhas.numero(i, cValor);
                if (valor > 0)
                    Acumula_totais_Criados(linhas.texto(i, cCod).trimmed(), valor);
            }
            // The test for an empty map keeps out the loaded mark, which a blank registration
            // would otherwise find.
            if (const auto r = x.rescisoes.constFind(matricula); r != x.rescisoes.constEnd() && !r->isEmpty()) {
                m_rescisao = *r;
                for (const ItemTotal &f : rescisao)
                    acumula(f);
                // Cleared so that the termination amounts can't be read for the next servant.
                m_rescisao.clear();
            }
            break;
        }
        case FolhaAdiantamento13:
            // With an advance of 1000 and a DESCADIANT of 100, the net total grows by 900 and the
            // remuneration by 1000.
            TotalLiquido += linhas.numero(i, cAdianta13) - linhas.numero(i, cDescAdiant);
            TotalRemuneracao += linhas.numero(i, cAdianta13);
            for (const ItemTotal &f : fixos)
                acumula(f);
            break;
        case Folha13Salario:
            TotalLiquido += linhas.numero(i, cLiquido13);
            // The advance was paid earlier but is part of the remuneration: a LIQUIDO13 of 800 and
            // an ADIANTA13 of 500 add 800 to the net total and 1300 here.
            TotalRemuneracao += linhas.numero(i, cLiquido13) + linhas.numero(i, cAdianta13);
            // Set again for each servant, because the class found for the previous one may have
            // turned it off.
            SomaAdianta13 = true;
            for (const ItemTotal &f : fixos)
                if (f.item != QLatin1String("Y8") || SomaAdianta13) // the advance, unless taken out of Y0
                    acumula(f);
            break;
        }
    }
    if (PararGeracao)
        DesfazFechamento(x.mesNumero, false);
    if (!novos.isEmpty())
        emp.appendRows(novos);

    // 8. The header.
    if (QtdAceitos >= 1) {
        // Amounts without a valid class end the run here, after the servants of the payroll have
        // all been seen, so the report lists them together. The call throws and the header isn't
        // written.
        if (TotalSemClasse > 0)
            falhaSemClasse();
        // This payroll has no items without a class, so the list left by an earlier failed run no
        // longer applies.
        QFile::remove(xbase::resolvePath(m_principal.PastaDados(), QStringLiteral("EVENTOS_SC.TXT")));
        QVariantList h(cab.fields().size());
        const auto poeCab = [&](const char *nome, const QVariant &v) {
            const int i = cab.fieldIndex(QLatin1String(nome));
            if (i >= 0)
                h[i] = v;
        };
        poeCab("SEQUENCIAL", sequencial);
        poeCab("TIPOFOLHA", tipoFolha);
        poeCab("ANOCOMP", x.ano);
        poeCab("MESCOMP", MesFolha);
        poeCab("ANOREF", x.ano);
        poeCab("MESREF", MesFolha);
        poeCab("DTEMISSAO", emissao);
        poeCab("FLAGFOLHA", QStringLiteral("0000000000"));
        // TOTVANTAG receives the budget amounts alone. The extra-budget ones go to TOTEXTRA, and
        // their sum, TotalVantagens, appears in the summary and not in the header.
        // excluiCabecalhosSemVantagem later decides by this column.
        poeCab("TOTVANTAG", TotalOrcamentario);
        poeCab("TOTDESCON", TotalDescontos);
        poeCab("TOTREMUN", TotalRemuneracao);
        poeCab("TOTEXTRA", TotalExtraOrcamentario);
        poeCab("TOTLIQUIDO", TotalLiquido);
        poeCab("PARAMETROS",
               CodigoOrgaoFolha + CodigoUnidadeFolha + QStringLiteral("####") + LotacoesParametros);
        cab.append(h);
        UltimoSequencial += 1;
    }

    // 9. The summary.
    DescricaoTipoFolha = krd::DescricaoTipoFolha(tipoFolha, TipoFolha);
    // A payroll with nothing but deductions gets no block in the summary, though its servants were
    // written.
    if (TotalVantagens > 0 || TotalExtraOrcamentario > 0) {
        MemoFinaliza << QString() << kRegua
                     << QStringLiteral("REF. ORGAO :") + CodigoOrgaoFolha + QStringLiteral(" UNIDADE:") +
                            CodigoUnidadeFolha + QStringLiteral(" TIPO:") + DescricaoTipoFolha
                     << QStringLiteral("REF. ORGAO :") + grupo->ORGAO_UO + QStringLiteral(" UNIDADE:") +
                            grupo->SETORES + QStringLiteral(" TIPO:") + DescricaoTipoFolha
                     << kRegua << linhasDeTotalizacao(TotalOrcamentario);
    }
    // 10.
    progresso(QString(), 3, 0);
    return true;
}

// Formats the totals as aligned lines. The budget amount comes as a parameter while the others are
// read from the members, so the caller chooses which budget figure is shown.
QStringList FechamentoFolha::linhasDeTotalizacao(double orcamentario) const
{
    const QString mascara = QStringLiteral("#######,##0.00");
    return QStringList{QStringLiteral("VALORES DE TOTALIZAÇÃO:")}
           << QStringLiteral("Valor Orçamentário......: ") + FormataNumeroAlinhado(mascara, orcamentario)
           << QStringLiteral("Valor Extra-Orçamentário: ") +
                  FormataNumeroAlinhado(mascara, TotalExtraOrcamentario)
           << QStringLiteral("      Total Vantagens: -------------->>> ") +
                  FormataNumeroAlinhado(mascara, TotalVantagens)
           << QStringLiteral("      Total Descontos: -------------->>> ") +
                  FormataNumeroAlinhado(mascara, TotalDescontos)
           << QStringLiteral("Valor Líquido da Folha..: ") +
                  FormataNumeroAlinhado(mascara, TotalLiquido)
           << QStringLiteral("Valor da Remuneração....: ") +
                  FormataNumeroAlinhado(mascara, TotalRemuneracao)
           << QString()
           << QStringLiteral("Quantidade de Registros Processados = ") +
                  FormataNumeroAlinhado(QStringLiteral("######0"), QtdProcessados)
           << QStringLiteral("Quantidade de Registros Aceitos     = ") +
                  FormataNumeroAlinhado(QStringLiteral("######0"), QtdAceitos)
           << QStringLiteral("Quantidade de Registros Descartados = ") +
                  FormataNumeroAlinhado(QStringLiteral("######0"), QtdDescartados);
}

// Ends the run and leaves the user the list of items to correct. The changes are dropped first;
// then the list is written to a text file with Windows line ends in the local encoding. A failure
// to write it is shown but doesn't prevent the exception at the end.
void FechamentoFolha::falhaSemClasse()
{
    if (m_exec)
        m_exec->descarta();
    m_principal.Mensagem(3, kInterrompido);
    m_principal.Mensagem(6, QStringLiteral("ERRO NO FECHAMENTO EVENTOS SEM CLASSE DEFINIDA"));
    const QString arquivo = xbase::resolvePath(m_principal.PastaDados(), QStringLiteral("EVENTOS_SC.TXT"));
    try {
        xbase::io::writeFile(arquivo, MemoSemClasse.join(QStringLiteral("\r\n")).toLocal8Bit() + "\r\n");
    } catch (const xbase::Error &e) {
        m_principal.Mensagem(
            6, QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, e.message()));
    }
    if (MostraSemClasse)
        MostraSemClasse();
    throw Interrompido{};
}

// Adds a block about one item to the list of those without a class. If the item exists in the 480
// table, what is missing is its row in 240 and the heading points to the accounting office;
// otherwise the caller's heading is used. The blank last line separates the blocks.
void FechamentoFolha::relataSemClasse(const QString &item, const QString &primeiraSemArquivo)
{
    const QString lotacao = textoPessoal(QStringLiteral("LOTACAO")).trimmed() + QStringLiteral("000");
    const QString vinculo = QStringLiteral("0") + textoPessoal(QStringLiteral("SISTEMA")).trimmed();
    bool existe480 = false;
    if (m_exec && m_exec->qry480) {
        sql::Statement &q = *m_exec->qry480;
        q.reset();
        q.bind(QStringLiteral("LOT"), lotacao);
        q.bind(QStringLiteral("VINC"), vinculo);
        q.bind(QStringLiteral("ITEM"), QStringLiteral("0") + item);
        existe480 = q.next();
        q.reset();
    }
    MemoSemClasse << (existe480 ? QStringLiteral("VERIFICAR COM A CONTABILIDADE :") : primeiraSemArquivo)
                  << QStringLiteral("LOTAÇÃO=") + lotacao << QStringLiteral("VINCULO=") + vinculo
                  << QStringLiteral("EVENTO=0") + item +
                         (existe480 ? QStringLiteral(" NÃO ENCONTRADO NO ARQ 240")
                                    : QStringLiteral(" NÃO ENCONTRADO NO ARQ 480"))
                  << QString();
}

// Resolves a column and an item code into what acumula needs. It depends on the columns of the
// present selection and on the loaded events, so it has to be called after both are in place.
FechamentoFolha::ItemTotal FechamentoFolha::itemTotal(const QString &campo, const QString &itemDado) const
{
    ItemTotal t;
    t.campo = campo;
    t.item = itemDado;
    t.rescisao = CodigoItemFixo::pertence(t.item, CodigoItemFixo::ItensRescisaoFechamento);
    t.decimo = CodigoItemFixo::pertence(t.item, CodigoItemFixo::ItensDecimo);
    // Done after rescisao and decimo are set from the original code: YA takes the class of K8, yet
    // its amount still comes from the 13th salary's column. The change is also needed for the
    // check below, which wants a digit in second place.
    if (t.decimo) {
        if (t.item == QLatin1String("YA"))
            t.item = QStringLiteral("K8");
        else if (t.item == QLatin1String("YB"))
            t.item = QStringLiteral("K9");
        else if (t.item == QLatin1String("YC"))
            t.item = QStringLiteral("W1");
    }
    t.valido = t.item.size() >= 2 && t.item.at(1).isDigit();
    t.coluna = m_linhas.coluna(campo);
    // Two payroll columns count as one item: a VALEXTRAS of 100 and a VALEXTRA1 of 50 are
    // classified together as 150.
    if (!t.decimo && !t.rescisao && campo == QLatin1String("VALEXTRAS"))
        t.extra = m_linhas.coluna(QStringLiteral("VALEXTRA1"));
    if (m_exec)
        if (const auto it = m_exec->eventos.constFind(t.item); it != m_exec->eventos.constEnd())
            t.evento = &*it;
    // Without an event there is neither nature nor class. acumula deals with this case, and only
    // when the servant has an amount.
    if (!t.evento)
        return t;
    const QString &flags = t.evento->flags;
    // The first flag has priority, 1 for remuneration and 2 for deduction; the event's own nature
    // decides only when the flag is neither. The second flag gives the class, and just for a
    // remuneration: "1O" gives R with class O, while "2O" gives D with no class.
    if (flags.startsWith(QLatin1Char('1')))
        t.natureza = QLatin1Char('R');
    else if (flags.startsWith(QLatin1Char('2')))
        t.natureza = QLatin1Char('D');
    else if (t.evento->natureza == QLatin1String("P"))
        t.natureza = QLatin1Char('R');
    else if (t.evento->natureza == QLatin1String("D"))
        t.natureza = QLatin1Char('D');
    if (t.natureza == QLatin1Char('R') && flags.size() >= 2 && !flags.at(1).isSpace())
        t.classe = flags.mid(1, 1);
    return t;
}

// For adding a single item: it resolves the item on each call, whereas CalculaGeral resolves its
// items once and calls acumula directly.
void FechamentoFolha::Acumula_totais(const QString &campo, const QString &item)
{
    acumula(itemTotal(campo, item));
}

// Reads one amount of the current servant and adds it to the totals of its class. It also keeps
// SomaAdianta13 up to date for the 13th salary and gathers the items without a valid class.
void FechamentoFolha::acumula(const ItemTotal &t)
{
    // After a stop request the totals no longer matter, since the next check abandons the run.
    if (PararGeracao)
        return;
    if (!t.valido) {
        m_principal.Mensagem(6, QStringLiteral("Item <") + t.item + QStringLiteral("> Código INCORRETO."));
        return;
    }
    const bool integracao = m_exec ? m_exec->integracao : m_principal.IntegracaoAtiva;
    double valor = 0;
    if (m_atual >= 0 && m_atual < m_linhas.size()) {
        if (t.decimo) {
            valor = m_linhas.numero(m_atual, t.coluna);
            if (t.item == QLatin1String("Y0") && integracao) {
                QString classe;
                if (m_exec && m_exec->qry240) {
                    sql::Statement &q = *m_exec->qry240;
                    q.reset();
                    q.bind(QStringLiteral("LOT"),
                           textoPessoal(QStringLiteral("LOTACAO")).trimmed() + QStringLiteral("000"));
                    q.bind(QStringLiteral("VINC"),
                           QStringLiteral("0") + textoPessoal(QStringLiteral("SISTEMA")).trimmed());
                    q.bind(QStringLiteral("ITEM"), QStringLiteral("0929"));
                    if (q.next())
                        classe = q.value(0).toString().trimmed();
                    q.reset();
                }
                // When the item's class is O, the 13th salary counts without its advance: 3000
                // with an advance of 1500 adds 1500, and Y8 is then skipped. With another class,
                // 3000 is added here and the 1500 of the advance follow as Y8.
                if (classe == QLatin1String("O")) {
                    valor -= valorPessoal(QStringLiteral("ADIANTA13"));
                    SomaAdianta13 = false;
                }
            }
        } else if (t.rescisao) {
            valor = numero(m_rescisao.value(t.campo));
        } else {
            valor = m_linhas.numero(m_atual, t.coluna);
            if (t.extra >= 0)
                valor += m_linhas.numero(m_atual, t.extra);
        }
    }
    // Comes before the event is tested, so an item missing from the events matters only to a
    // payroll where someone has an amount for it.
    if (valor <= 0)
        return;
    // With the integration on, an unknown item ends the run, because its amount couldn't be placed
    // in the accounts. With it off, the amount is left out of the totals.
    if (!t.evento) {
        if (integracao) {
            m_principal.Mensagem(
                6, QStringLiteral(" ERRO ao localizar o item ") + t.item +
                       QStringLiteral(" selecione o item no CADASTRO DE EVENTOS para verificação "
                                      "no cadastro"));
            DesfazFechamento(m_exec ? m_exec->mesNumero : MesFolha, false);
        }
        return;
    }
    // A copy, because the class may differ by the servant's sector and bond, while t is shared by
    // the whole selection.
    QString classe = t.classe;
    if (integracao) {
        QString item = t.item;
        if (item.startsWith(QLatin1Char('K')) || item.startsWith(QLatin1Char('W')) ||
            item.startsWith(QLatin1Char('Y')))
            item = TPrincipal::CodigoItemContabil(item);
        // Only remunerations ask the accounting tables for a class. A deduction keeps its empty
        // class and so ends in TotalDescontos.
        if (t.natureza == QLatin1Char('R') && m_exec->ano > QLatin1String("2006"))
            Retorna_ClasseItem(textoPessoal(QStringLiteral("LOTACAO")).trimmed() + QStringLiteral("000"),
                               QStringLiteral("0") + textoPessoal(QStringLiteral("SISTEMA")).trimmed(),
                               QStringLiteral("0") + item, classe);
        if (!classe.isEmpty() && classe != QLatin1String("O") && classe != QLatin1String("E")) {
            relataSemClasse(
                item,
                QStringLiteral("FAZER CHECAGEM DOS ITENS REMUNERATÓRIOS PARA CORRIGIR OS PROBLEMAS ABAIXO : "));
            // The run goes on after such an item, so that the remaining ones are found too;
            // CalculaGeral ends it when it reaches the header.
            TotalSemClasse += valor;
            return;
        }
    }
    // An empty class means a deduction, O a budget advantage and E an extra-budget one; O and E
    // both count in TotalVantagens. Without the integration a different class adds to no total.
    if (classe.isEmpty()) {
        TotalDescontos += valor;
    } else if (classe == QLatin1String("O")) {
        TotalOrcamentario += valor;
        TotalVantagens += valor;
    } else if (classe == QLatin1String("E")) {
        TotalExtraOrcamentario += valor;
        TotalVantagens += valor;
    }
}

// The counterpart of acumula for the numbered slots, whose item codes come from the servant's row.
// It differs in two ways: an unknown item counts as a deduction instead of an error, and an item
// without a valid class ends the run at once.
void FechamentoFolha::Acumula_totais_Criados(const QString &itemDado, double valor)
{
    if (valor <= 0 || !m_exec)
        return;
    const auto ev = m_exec->eventos.constFind(itemDado);
    if (ev == m_exec->eventos.constEnd()) {
        TotalDescontos += valor;
        return;
    }
    const QString flags = ev->flags;
    QChar natureza;
    // The same order of precedence as in itemTotal: the first flag, then the event's nature. If
    // neither decides, the class stays empty and the amount is a deduction.
    if (flags.startsWith(QLatin1Char('1')))
        natureza = QLatin1Char('R');
    else if (flags.startsWith(QLatin1Char('2')))
        natureza = QLatin1Char('D');
    else if (ev->natureza == QLatin1String("P"))
        natureza = QLatin1Char('R');
    else if (ev->natureza == QLatin1String("D"))
        natureza = QLatin1Char('D');
    QString classe;
    // A remuneration without a class keeps a blank one: never a deduction.
    if (natureza == QLatin1Char('R'))
        classe = flags.size() >= 2 ? flags.mid(1, 1) : QStringLiteral(" ");
    const QString item = TPrincipal::CodigoItemContabil(itemDado);
    const bool integracao = m_exec->integracao;
    if (integracao && natureza == QLatin1Char('R') && m_exec->ano > QLatin1String("2006"))
        Retorna_ClasseItem(textoPessoal(QStringLiteral("LOTACAO")).trimmed() + QStringLiteral("000"),
                           QStringLiteral("0") + textoPessoal(QStringLiteral("SISTEMA")).trimmed(),
                           QStringLiteral("0") + item, classe);
    if (classe.isEmpty()) {
        TotalDescontos += valor;
    } else if (classe == QLatin1String("O")) {
        TotalOrcamentario += valor;
        TotalVantagens += valor;
    } else if (classe == QLatin1String("E")) {
        TotalExtraOrcamentario += valor;
        // With the integration on, a class other than O or E is listed, shown and ends the run
        // here, without waiting for the header. With it off, such an amount stays out of the class
        // totals.
        TotalVantagens += valor;
    } else if (integracao) {
        relataSemClasse(item, QStringLiteral("VERIFICAR COM A TORVAN INFORMÁTICA :"));
        TotalSemClasse += valor;
        if (MostraSemClasse)
            MostraSemClasse();
        DesfazFechamento(m_exec->mesNumero, false);
    }
}

// Replaces classe with the one the accounting data gives for the sector, bond and item. Without
// the integration classe is left as it came. For the normal and complementary payrolls, family
// allowance and maternity rules may then override what the table says.
void FechamentoFolha::Retorna_ClasseItem(const QString &lotacao, const QString &vinculo, const QString &item,
                                         QString &classe)
{
    const bool integracao = m_exec ? m_exec->integracao : m_principal.IntegracaoAtiva;
    if (!integracao)
        return;
    // X stands for not found. It is neither O nor E, so the callers report the item instead of
    // adding it to a total.
    QString r = QStringLiteral("X");
    if (m_exec && m_exec->qry240) {
        sql::Statement &q = *m_exec->qry240;
        q.reset();
        q.bind(QStringLiteral("LOT"), lotacao);
        q.bind(QStringLiteral("VINC"), vinculo);
        q.bind(QStringLiteral("ITEM"), item);
        if (q.next()) {
            const QString c = q.value(0).toString().trimmed();
            if (!c.isEmpty())
                r = c;
        }
        q.reset();
    }
    if (TipoFolha == FolhaNormal || TipoFolha == FolhaComplementar) {
        const QString obs = textoPessoal(QStringLiteral("OBS"));
        // The contribution is recognised by a positive amount or, when there is none, by a mark in
        // the notes.
        const bool inss = valorPessoal(QStringLiteral("INSS")) > 0 || obs.contains(QLatin1String("R/INSS"));
        const bool previdencia =
            valorPessoal(QStringLiteral("IMPOSTO")) > 0 || obs.contains(QLatin1String("R/PREV"));
        const bool gestante = textoPessoal(QStringLiteral("OBS_1")).contains(QLatin1String("GESTANTE"));
        // lotacao arrives with 000 added at the end; the first six characters are the sector's own
        // code, under which the notes are stored.
        const QString obsSetor = m_exec ? m_exec->obsSetores.value(lotacao.left(6)) : QString();
        const bool familia = item == QLatin1String("0915");
        // The defaults are opposite: E for those under INSS unless the sector is marked #SF=O#,
        // and O for those under the other scheme unless it is marked #SF=E#.
        const QString pelaPrevidenciaSocial =
            obsSetor.contains(QLatin1String("#SF=O#")) ? QStringLiteral("O") : QStringLiteral("E");
        const QString pelaPrevidenciaPropria =
            obsSetor.contains(QLatin1String("#SF=E#")) ? QStringLiteral("E") : QStringLiteral("O");
        // The order decides when both contributions apply, as the later test wins: for item 0915
        // with no marks in the sector's notes, r becomes E and then O. The last two tests give the
        // same classes to the other items of a servant marked GESTANTE.
        if (inss && familia)
            r = pelaPrevidenciaSocial;
        if (previdencia && familia)
            r = pelaPrevidenciaPropria;
        if (inss && gestante && !familia)
            r = pelaPrevidenciaSocial;
        if (previdencia && gestante && !familia)
            r = pelaPrevidenciaPropria;
    }
    classe = r;
}

// Marks as deleted the headers whose budget total is zero. It goes through all the live headers in
// the run's table, whatever their month or kind, and the servants' rows aren't touched.
void FechamentoFolha::excluiCabecalhosSemVantagem()
{
    Execucao &x = *m_exec;
    xbase::Table &cab = x.tabela(kCabecalhos);
    const int fVant = cab.fieldIndex(QStringLiteral("TOTVANTAG"));
    bool removeu = false;
    for (int r = 1, n = cab.recordCount(); r <= n; ++r)
        if (!cab.isDeleted(r) && numero(cab.value(r, fVant)) == 0) {
            cab.setDeleted(r, true);
            removeu = true;
        }
    // Registered only if something was marked, so that the commit doesn't treat an unchanged table
    // as one with deletions.
    if (removeu)
        x.comExclusoes.insert(QLatin1String(kCabecalhos));
}

// Records the general closing in the month's control row. The control table and its columns are
// optional: whatever is missing is skipped and the closing goes on.
void FechamentoFolha::carimbaControle()
{
    Execucao &x = *m_exec;
    if (!x.tem(kControle))
        return;
    xbase::Table &t = x.tabela(kControle);
    const int fAnoMes = t.fieldIndex(QStringLiteral("ANO_MES"));
    const int fData = t.fieldIndex(QStringLiteral("FPFECHAMEN"));
    const int fQtd = t.fieldIndex(QStringLiteral("QTDFECHAME"));
    const int fCrit = t.fieldIndex(QStringLiteral("QTDCRITFP"));
    if (fAnoMes < 0)
        return;
    // The key is year and month number together, such as 202407. Only the first matching row is
    // stamped, as the break shows.
    for (int r : t.find({fAnoMes}, {x.ano + x.mesNumero})) {
        // The date is written only while it is blank, so redoing the closing keeps the date of the
        // first one.
        if (fData >= 0 && t.value(r, fData).isNull())
            t.setValue(r, fData, QDate::currentDate());
        // The count is taken from QTDCRITFP and not from its own earlier value: with 2 there, 3 is
        // stored, however often the closing is redone. A missing column counts as 0 and gives 1.
        if (fQtd >= 0)
            t.setValue(r, fQtd, (fCrit >= 0 ? numero(t.value(r, fCrit)) : 0.0) + 1);
        break;
    }
}

} // namespace krd
