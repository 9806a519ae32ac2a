/*
 * Turns the options of the SAGRES page into fixed-width text files, from the check of the names to
 * the closing message. GerarSagres collects the selected registrations and calls
 * GerarArquivosSagres, which refuses bad input first, then opens one log and has a single
 * GeradorSagres run the ticked files through gera. An Execucao writes one file: its constructor
 * opens the text and the critique block, registro, monta and grava or gravaItem follow for a
 * record, and conclui comes last. The generator's line store and references are built on first use
 * and shared by its files.
 */
#include "files/court/sagres.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/court/consultas_tribunal.h"
#include "files/court/sagres_execucao.h"
#include "files/geracao.h"
#include "files/selecao_colunas.h"
#include "files/sim/codigos_sim.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace krd::files::court {

// Position i holds file i + 1, the same order as CBoxSagres, ArquivosSagres and the table in gera,
// so an entry cannot move alone. The empty ID of the last two makes Execucao leave the line store
// out.
const std::array<ArquivoSagres, 14> kArquivosSagres = {{{1, "LRJ", 79},
                                                        {2, "ARJ", 86},
                                                        {3, "LRP", 79},
                                                        {4, "ARP", 86},
                                                        {5, "LQS", 78},
                                                        {6, "AQS", 86},
                                                        {7, "CAR", 107},
                                                        {8, "SER", 116},
                                                        {9, "SCA", 49},
                                                        {10, "LOT", 93},
                                                        {11, "TPR", 76},
                                                        {12, "TDE", 76},
                                                        {13, "", 49},
                                                        {14, "", 49}}};

QString CondicaoSelecaoSagres(int rgSelecao, const QString &obs)
{
    // The IS NULL arm keeps rows with a null OBS, for which NOT LIKE alone would yield null and
    // drop them.
    const QString semMarca = QStringLiteral("(%1 NOT LIKE \"%#N/TCM#%\") OR (%1 IS NULL )").arg(obs);
    if (rgSelecao == 0)
        return QStringLiteral("(") + semMarca + QStringLiteral(")");
    if (rgSelecao == 1)
        return QStringLiteral("((") + semMarca + QStringLiteral(") AND (%1 LIKE \"%/SAGRES%\"))").arg(obs);
    return {};
}

QString CodigoItemSagres(const QString &codigo, const QString &codTcm)
{
    // inteiro also refuses signs and letters. A code of 57 gives "0057"; 12345 would not fit the
    // four columns and gives an empty text.
    const std::optional<qint64> n = inteiro(CodigoItemSIM(codigo, codTcm, ItemSemRegra::CodigoDoEvento));
    if (!n || *n < 0 || *n > 9999)
        return {};
    return QStringLiteral("%1").arg(*n, 4, 10, QLatin1Char('0'));
}

// ---- Reading ----

QString textoDe(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A whole number kept as a double is printed through qint64, since the general text form of a
    // double can use an exponent, which would fail the digit checks.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    QString t = v.toString();
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t;
}

QDate dataDe(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Ten characters are enough for the day and drop a time after it: "2009-03-15 08:00:00" gives
    // 15 March 2009. Other forms give an invalid date, which semData reports as none.
    return QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
}

bool semData(const QDate &d)
{
    // 30/12/1899 is day zero of the Delphi and OLE date count, so a date field left at zero counts
    // as no date.
    return !d.isValid() || d == QDate(1899, 12, 30);
}

QString ddmmyyyy(const QDate &d)
{
    return semData(d) ? QString() : d.toString(QStringLiteral("ddMMyyyy"));
}

bool soDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar ch : texto)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<qint64> inteiro(const QString &texto)
{
    const QString t = texto.trimmed();
    // Eighteen digits fit a qint64 whatever they are, so toLongLong below cannot overflow; "007"
    // gives 7, while "-7" and "1.5" give nothing.
    if (!soDigitos(t) || t.size() > 18)
        return std::nullopt;
    return t.toLongLong();
}

QList<QVariantMap> linhasDe(sql::Connection &db, const QString &sql)
{
    const sql::Result r = db.select(sql);
    QList<QVariantMap> out;
    out.reserve(r.rows.size());
    for (const QVariantList &l : r.rows) {
        QVariantMap m;
        // Names go in upper case, so lookups must use upper case. When a join returns a name
        // twice, the first column wins.
        for (int i = 0; i < r.columns.size(); ++i)
            if (!m.contains(r.columns[i].name.toUpper()))
                m.insert(r.columns[i].name.toUpper(), l.value(i));
        out << m;
    }
    return out;
}

// ---- A run ----

GeradorSagres::Execucao::Execucao(GeradorSagres &g, const ArquivoSagres &a, const QString &arquivo,
                                  const TextosSagres &t, int maximo)
    : critica(*g.m_c.criticas, g.m_c.selection.tribunal.Check_ERROS_Sagres,
              g.m_c.selection.tribunal.Check_AVISOS_Sagres, {77, 77, false, false}),
      c(g.m_c), m_g(g), m_a(a), m_arquivo(arquivo)
{
    const QString id = QString::fromLatin1(a.id);
    if (!id.isEmpty()) {
        // The month generated again starts clean; every other month's keys count.
        m_armazem = &g.armazem();
        // The month's own keys must go before chaves reads the store, or a month generated again
        // would find its lines already sent and skip them.
        m_armazem->limpaTipo(id);
        m_enviadas = m_armazem->chaves(id, 1, 250);
        m_desteMes = ChavesLinhas(1, 250);
        // Room for a key a row, so that the block of this run's keys is not copied as it grows.
        m_desteMes.reserve(std::max(maximo, 0));
    }
    c.progress(t.painel, 1, maximo);
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(a.tamanho);
    critica.abreBloco(u'=', 78, {{t.titulo, 78}, {arquivo, 78}}, t.reguaFinal);
}

GeradorSagres::Execucao::~Execucao() = default;

void GeradorSagres::Execucao::registro(const QString &cabecalho)
{
    ++m_posicao;
    critica.abreRegistro(cabecalho);
    c.progress(cabecalho, 5, m_posicao);
}

void GeradorSagres::Execucao::monta(const Registro &r)
{
    // The filler zeros go in after the fields: columns 1-6 and the last six, which for the 107
    // columns of CAR are 102-107.
    r.monta(txt);
    txt.IncluirNumero(1, 6, 0);
    txt.IncluirNumero(m_a.tamanho - 5, 6, 0);
}

bool GeradorSagres::Execucao::grava(const QString &chave, const QString &resumo)
{
    // The problems found while the text was built are passed to the critique first, so that they
    // count when fechaRegistro decides whether the record may go.
    critica.GravarProblemas(txt);
    if (!critica.fechaRegistro(resumo))
        return false;
    const QString k = m_enviadas.chave(chave);
    // The key is added only once the record has no error, so a refused record does not block a
    // later one with the same key. A false return covers both an error and a repeated key.
    if (m_enviadas.contem(k) || !m_desteMes.adiciona(k))
        return false;
    txt.GravarLinha();
    critica.registroGravado();
    m_armazem->GravarLinhaSIM(QString::fromLatin1(m_a.id),
                              QStringLiteral("%1").arg(critica.RegistrosGravados, 6, 10, QLatin1Char('0')), chave);
    return true;
}

void GeradorSagres::Execucao::gravaItem()
{
    // No key is looked up and the critique is not asked here, so the caller decides beforehand
    // whether the record may go.
    txt.GravarLinha();
    critica.registroGravado();
}

void GeradorSagres::Execucao::conclui()
{
    // Only files with an ID have keys to write out. The totals are copied after the block is
    // closed and replace those of the previous file.
    if (m_armazem)
        m_armazem->descarrega();
    concluiArquivo(txt, m_arquivo, true);
    critica.fechaBloco();
    m_g.m_totais = {critica.QtdErros, critica.QtdAvisos, critica.RegistrosGravados};
    c.progress(QString(), 3, 0);
}

// ---- The generator ----

GeradorSagres::GeradorSagres(const Context &c, const QStringList &memoVinculos, const QStringList &selecionados)
    : m_c(c), m_memo(memoVinculos), m_selecionados(selecionados),
      m_selecionado(selecionados.cbegin(), selecionados.cend())
{
}

// Defined here because the header only forward-declares ArmazemLinhas, and unique_ptr needs the
// complete type to destroy it.
GeradorSagres::~GeradorSagres() = default;

ArmazemLinhas &GeradorSagres::armazem()
{
    if (!m_armazem)
        m_armazem = std::make_unique<ArmazemLinhas>(m_c);
    return *m_armazem;
}

ReferenciasSIM &GeradorSagres::referencias()
{
    if (!m_referencias)
        m_referencias = std::make_unique<ReferenciasSIM>(m_c, m_memo, EventosReferencia::Todos);
    return *m_referencias;
}

void GeradorSagres::gera(int numero, const QString &arquivo)
{
    using Gerador = void (GeradorSagres::*)(const QString &);
    // The order must match the numbers in kArquivosSagres; a number outside 1 to 14 does nothing.
    static const Gerador geradores[14] = {
        &GeradorSagres::GerarArquivoLRJ, &GeradorSagres::GerarArquivoARJ,      &GeradorSagres::GerarArquivoLRP,
        &GeradorSagres::GerarArquivoARP, &GeradorSagres::GerarArquivoLQS,      &GeradorSagres::GerarArquivoAQS,
        &GeradorSagres::GerarArquivoCAR, &GeradorSagres::GerarArquivoSER,      &GeradorSagres::GerarArquivoSCA,
        &GeradorSagres::GerarArquivoLOT, &GeradorSagres::GerarArquivoTPR,      &GeradorSagres::GerarArquivoTDE,
        &GeradorSagres::GerarArquivoProventos, &GeradorSagres::GerarArquivoDescontos};
    if (numero >= 1 && numero <= 14)
        (this->*geradores[numero - 1])(arquivo);
}

// ---- The page's run ----

ResultadoSagres GerarArquivosSagres(const Context &c, const QStringList &memoVinculos,
                                    const QStringList &selecionados)
{
    const selection::OpcoesArquivosTribunal &t = c.selection.tribunal;
    const QString pasta = t.MemoCaminhoSAGRES.trimmed();
    if (pasta.isEmpty())
        throw Recusa(QStringLiteral("Informe a pasta dos arquivos SAGRES."));
    QStringList caminhos;
    QStringList existentes;
    for (size_t i = 0; i < kArquivosSagres.size(); ++i) {
        if (!t.CBoxSagres[i]) {
            // An empty path keeps the place of an unticked file, so that index i still means file
            // i + 1 in the loop that generates.
            caminhos << QString();
            continue;
        }
        const QString nome = t.ArquivosSagres[i].trimmed();
        if (const QString recusa = recusaNomeNaPasta(pasta, nome); !recusa.isEmpty())
            throw Recusa(recusa);
        const QString caminho = QDir(pasta).absoluteFilePath(nome);
        if (const QString recusa = recusaArquivoDoOperador(caminho, c.folder, pasta); !recusa.isEmpty())
            throw Recusa(recusa);
        if (caminhos.contains(caminho))
            throw Recusa(QStringLiteral("O nome %1 foi dado a mais de um arquivo.").arg(nome));
        if (QFileInfo::exists(caminho))
            existentes << nome;
        caminhos << caminho;
    }
    if (std::all_of(t.CBoxSagres.cbegin(), t.CBoxSagres.cend(), [](bool b) { return !b; }))
        throw Recusa(QStringLiteral("Nenhum arquivo foi marcado para geração."));
    // The item files read the payroll of the second month chosen.
    QStringList meses{c.mes()};
    if (t.CBoxSagres[12] || t.CBoxSagres[13])
        meses << (c.selection.periodo.ComboBoxMesImp.isEmpty() ? c.mes() : c.selection.periodo.ComboBoxMesImp);
    for (const QString &mes : meses)
        for (const char *modelo : {"KRDDXX01.MMM", "KRDDXX02.MMM"})
            if (!kinds::existeArquivo(c.folder, AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, mes)))
                throw Recusa(QStringLiteral("Mês não inicializado !!!"));
    if (!existentes.isEmpty() &&
        Mensagem(11, QStringLiteral("Os arquivos %1 já existem em %2. Substituí-los?")
                         .arg(existentes.join(QStringLiteral(", ")), pasta)) != 6)
        throw SilentAbort();

    ResultadoSagres r;
    ArquivoCriticas log;
    r.criticas = caminhoCriticas(c, QStringLiteral("SAGRES"));
    log.abre(r.criticas);
    log.escreve(QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO SAGRES"));
    log.escreve(QStringLiteral("Mês: ") + c.numeroMes() + u'/' + c.year +
                QStringLiteral("     Gerado em: ") + c.agora().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // The copy lets criticas point to this run's log while c stays unchanged. The generator keeps
    // a reference to ctx, so ctx and log must outlive g.
    Context ctx = c;
    ctx.criticas = &log;
    GeradorSagres g(ctx, memoVinculos, selecionados);
    for (int i = 0; i < caminhos.size(); ++i) {
        if (caminhos[i].isEmpty())
            continue;
        g.gera(i + 1, caminhos[i]);
        // totais() holds the last file only, so it is added up before the next gera replaces it.
        r.erros += g.totais().erros;
        r.avisos += g.totais().avisos;
        (g.totais().registros > 0 ? r.gerados : r.semLinhas) << QFileInfo(caminhos[i]).fileName();
    }
    log.fecha();
    return r;
}

void GerarSagres(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    ResultadoSagres r;
    const bool feito = executaGeracao(c, [&] {
        const kinds::LinhasSelecionadas l = selecaoComColunas(rc, {QStringLiteral("MATRICULA")}, false);
        QStringList matriculas;
        QSet<QString> vistas;
        for (int i = 0; i < l.size(); ++i) {
            // A servant on several rows goes in once, at his first place: 12, 7, 12 becomes 12, 7.
            // Rows without a registration are skipped.
            const QString m = l.texto(i, QStringLiteral("MATRICULA")).trimmed();
            if (!m.isEmpty() && !vistas.contains(m)) {
                vistas.insert(m);
                matriculas << m;
            }
        }
        r = GerarArquivosSagres(c, Frm_Principal ? Frm_Principal->MemoVinculos : QStringList(), matriculas);
    });
    if (!feito)
        return;
    QString texto = QStringLiteral("Arquivos SAGRES gerados em %1: %2")
                        .arg(c.selection.tribunal.MemoCaminhoSAGRES.trimmed(),
                             r.gerados.isEmpty() ? QStringLiteral("nenhum") : r.gerados.join(QStringLiteral(", ")));
    if (!r.semLinhas.isEmpty())
        texto += QStringLiteral("\nSem registros (não gerados): ") + r.semLinhas.join(QStringLiteral(", "));
    texto += QStringLiteral("\nErros: %1     Avisos: %2\nCríticas: %3").arg(r.erros).arg(r.avisos).arg(r.criticas);
    Mensagem(3, texto);
    if (rc.criticas)
        rc.criticas(r.criticas);
}

} // namespace krd::files::court
