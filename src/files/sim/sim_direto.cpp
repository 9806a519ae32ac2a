#include "files/sim/sim_direto.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "data/tablenames.h"
#include "files/sim/codigos_sim.h"
#include "files/sim/leitura_sim.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/codepage.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace krd::files {

namespace {

QList<RegistroSIM> seleciona(const ExecucaoSIM &e, const QString &sql, const QVariantMap &parametros = {},
                             const QSet<QString> &colunas = {})
{
    return selecionaSIM(*e.contexto.connection, sql, parametros, colunas);
}

// SELECT * of a table with only `colunas`: read by the typed readers, else by the statement.
QList<RegistroSIM> selecionaTudo(const ExecucaoSIM &e, const QString &tabela, const QString &alias,
                                 const QSet<QString> &colunas)
{
    if (std::optional<QList<RegistroSIM>> lidas = linhasLidas(*e.contexto.connection, tabela, colunas))
        return *lidas;
    return seleciona(e, QStringLiteral("SELECT * FROM \"") + tabela + QStringLiteral("\" ") + alias, {}, colunas);
}

// A critique text of a check, in up to four parts put together only when it is written: most records pass
// their checks, and a month's run checks a few fields of every servant and item.
class Erro {
public:
    Erro(const QString &texto) : m_partes{texto, {}, {}, {}} {}
    Erro(QStringView a, QStringView b, QStringView c = {}, QStringView d = {}) : m_partes{a, b, c, d} {}
    QString texto() const
    {
        QString t;
        t.reserve(m_partes[0].size() + m_partes[1].size() + m_partes[2].size() + m_partes[3].size());
        for (const QStringView p : m_partes)
            t.append(p);
        return t;
    }

private:
    QStringView m_partes[4]; // the call's own values, alive while it lasts
};

// A letter code through its court table: the translation, or the error when it gives none.
void codigo(ChecagemSIM &g, LinhaSIM &l, int campo, const TabelaTribunal &t, QStringView valor,
            const Erro &erro)
{
    if (!t.aceita(valor))
        g.critica.GravarCritica(1, erro.texto());
    l.texto(campo, TraduzirCodigo(t, valor));
}

// A text that must be given.
void exigido(ChecagemSIM &g, LinhaSIM &l, int campo, const QString &valor, const Erro &erro)
{
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        g.critica.GravarCritica(1, erro.texto());
    l.texto(campo, texto);
}

// A date written when present; a missing one leaves its field blank (or `semData`) and gives its error.
void data(ChecagemSIM &g, LinhaSIM &l, int campo, const QDate &d, const Erro &erro,
          const QString &semData = QString())
{
    if (!d.isValid())
        g.critica.GravarCritica(1, erro.texto());
    l.numero(campo, d.isValid() ? g.datas(d) : semData);
}

// A date with the year test: "00000000" unless it is present and its year lies in 1900 .. the working year.
void dataComAno(ChecagemSIM &g, LinhaSIM &l, int campo, const QDate &d, const QString &semData,
                const QString &anoInvalido)
{
    l.numero(campo, QStringLiteral("00000000"));
    if (!d.isValid())
        g.critica.GravarCritica(1, semData);
    else if (d.year() < 1900 || d.year() > g.execucao.contexto.year.toInt())
        g.critica.GravarCritica(1, anoInvalido);
    else
        l.numero(campo, g.datas(d));
}

// An amount of the allowance: zero is an error, as is one the field cannot hold.
void valor(GeradorSIM &g, LinhaSIM &l, int campo, double v, const QString &zero, const QString &nome)
{
    if (v == 0)
        g.critica.GravarCritica(1, zero);
    const QString s = ValorSIM(v);
    if (s.isEmpty())
        g.critica.GravarCritica(1, nome + QStringLiteral(" não cabe no arquivo: ") + QString::number(v, 'f', 2));
    l.numero(campo, s.isEmpty() ? ValorSIM(0) : s);
}

// Fields 7 and 8 of the kinds about servants: forma de ingresso and relação.
void formaERelacao(ChecagemSIM &g, LinhaSIM &l, const QString &parametros)
{
    codigo(g, l, 7, TabelaFormaIngresso, QStringView(parametros).mid(0, 1),
           QStringLiteral("FORMA DE INGRESSO NÃO Preenchida nas Informações TCM - Cadastro Pessoal."));
    codigo(g, l, 8, TabelaRelacao, QStringView(parametros).mid(1, 1),
           QStringLiteral(
               "RELAÇÃO COM O SERVIÇO PÚBLICO NÃO Preenchida nas Informações TCM - Cadastro Pessoal."));
}

QString repete(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

// ---- DA805 ----

void GerarArquivoDA805(ExecucaoSIM &e, const QString &arquivo)
{
    const Context &c = e.contexto;
    const QList<RegistroSIM> diarias = seleciona(
        e,
        QStringLiteral("SELECT MATRICULA, ANODIARIAS, MESDIARIAS, NUMATO, DTATO, MOTIVO, DESTINO, DTINICIO, DTFIM, "
                       "OBS, VALOR, NUMDIARIAS, VALDIARIAS, DATEMPENHO, NUMEMPENHO, SUBEMPENHO, NOTAPAGAM "
                       "FROM \"KRDW9927.DBF\" KRDW9927 WHERE (ANODIARIAS = :ANO) AND (MESDIARIAS = :MES) "
                       "ORDER BY ANODIARIAS, MESDIARIAS, NUMATO"),
        {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}});
    GeradorSIM g(e, QStringLiteral("DA805"), QStringLiteral(" Iniciando Criação do Arquivo de Diárias ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Diárias Pagas a Agente Públicos"), arquivo, int(diarias.size()));
    const QString sufixo = QStringLiteral(" na Concessão das Diárias.");
    for (const RegistroSIM &d : diarias) {
        const ServidorSIM *s = e.servidor(textoDe(d, "MATRICULA"));
        if (!s)
            continue;
        g.registro(e.cabecalho(*s));
        LinhaSIM l = g.linha();
        if (!g.agente(l, *s))
            continue;
        exigido(g, l, 7, textoDe(d, "NUMATO"), QStringLiteral("NÚMERO da Portaria NÃO Preenchido") + sufixo);
        dataComAno(g, l, 8, dataDe(d, "DTATO"), QStringLiteral("DATA da Portaria NÃO Preenchido") + sufixo,
                   QStringLiteral("DATA da Portaria com Ano inválido."));
        const QString ano = textoDe(d, "ANODIARIAS").trimmed(), mes = textoDe(d, "MESDIARIAS").trimmed();
        if (ano.isEmpty() || mes.isEmpty())
            g.critica.GravarCritica(1, QStringLiteral("ANO/MÊS Referência NÃO Preenchido") + sufixo);
        l.numero(9, ano + mes);
        exigido(g, l, 10, textoDe(d, "MOTIVO"), QStringLiteral("MOTIVO NÃO Preenchido") + sufixo);
        const QString destino = textoDe(d, "DESTINO");
        exigido(g, l, 11, destino.left(40), QStringLiteral("DESTINO NÃO Preenchido") + sufixo);
        l.texto(12, destino.mid(44, 2).trimmed());
        dataComAno(g, l, 13, dataDe(d, "DTINICIO"), QStringLiteral("DATA DE INÍCIO NÃO Preenchida") + sufixo,
                   QStringLiteral("ANO DE INÍCIO inválido") + sufixo);
        dataComAno(g, l, 14, dataDe(d, "DTFIM"), QStringLiteral("DATA FINAL NÃO Preenchida") + sufixo,
                   QStringLiteral("ANO FINAL inválido") + sufixo);
        // A half allowance is noted "#." and the tenths digit in OBS.
        const double numero = d.value(QStringLiteral("NUMDIARIAS")).toDouble();
        if (numero == 0)
            g.critica.GravarCritica(1, QStringLiteral("NUMERO DE DIÁRIAS NÃO Preenchida") + sufixo);
        double quantidade = numero;
        const QString obs = textoDe(d, "OBS");
        const qsizetype marca = obs.indexOf(QLatin1String("#."));
        if (marca >= 0 && marca + 2 < obs.size() && obs.at(marca + 2).isDigit())
            quantidade += obs.at(marca + 2).digitValue() / 10.0;
        const QString q = QuantidadeSIM(quantidade);
        if (q.isEmpty())
            g.critica.GravarCritica(1, QStringLiteral("NUMERO DE DIÁRIAS não cabe no arquivo: ") +
                                           QString::number(quantidade, 'f', 1));
        l.numero(15, q.isEmpty() ? QuantidadeSIM(0) : q);
        valor(g, l, 16, d.value(QStringLiteral("VALDIARIAS")).toDouble(),
              QStringLiteral("VALOR DAS DIÁRIAS NÃO Preenchida") + sufixo, QStringLiteral("VALOR DAS DIÁRIAS"));
        valor(g, l, 17, d.value(QStringLiteral("VALOR")).toDouble(),
              QStringLiteral("TOTAL DAS DIÁRIAS NÃO Preenchida") + sufixo, QStringLiteral("TOTAL DAS DIÁRIAS"));
        dataComAno(g, l, 18, dataDe(d, "DATEMPENHO"), QStringLiteral("DATA DE EMPENHO NÃO Preenchida") + sufixo,
                   QStringLiteral("ANO DE EMPENHO NÃO Preenchida") + sufixo);
        exigido(g, l, 19, textoDe(d, "NUMEMPENHO"), QStringLiteral("NÚMERO DO EMPENHO NÃO Preenchida") + sufixo);
        exigido(g, l, 20, textoDe(d, "SUBEMPENHO"), QStringLiteral("NÚMERO DO SUBEMPENHO NÃO Preenchida") + sufixo);
        exigido(g, l, 21, textoDe(d, "NOTAPAGAM"), QStringLiteral("NOTA DE PAGAMENTO NÃO Preenchida") + sufixo);
        g.fecha(l, repete(u'<', 27) + QStringLiteral(" DIARIA NAO INFORMADA ") + repete(u'>', 28));
    }
    g.conclui();
}

// ---- AP951 ----

void formaAgenteSIM(QString &fatia)
{
    if (fatia.size() < 62) {
        fatia = chaveAgenteSIM(fatia);
        return;
    }
    // The act number moved to the start of its place, the rest of the place blank: the key keeps its length.
    QStringView ato = QStringView(fatia).sliced(52, 10).trimmed();
    while (ato.startsWith(u'0'))
        ato = ato.sliced(1);
    const qsizetype n = ato.size(),
                    de = n > 0 ? ato.utf16() - reinterpret_cast<const char16_t *>(fatia.utf16()) : 52;
    if (de == 52 && n == 10)
        return;
    char16_t *p = reinterpret_cast<char16_t *>(fatia.data());
    std::memmove(p + 52, p + de, size_t(n) * sizeof(char16_t));
    std::fill(p + 52 + n, p + 62, u' ');
}

QString chaveAgenteSIM(const QString &fatia)
{
    // Characters 53-62 are the act number between its quotes. Built in one piece: every stored key goes through
    // here.
    const QStringView f(fatia);
    QStringView ato = f.mid(52, 10).trimmed();
    while (ato.startsWith(u'0'))
        ato = ato.sliced(1);
    const QStringView resto = f.mid(62);
    QString chave;
    chave.reserve(std::min<qsizetype>(f.size(), 52) + 10 + resto.size());
    chave.append(f.left(52)).append(ato);
    chave.resize(chave.size() + 10 - ato.size(), u' ');
    return chave.append(resto);
}

QString TituloCargoSIM(const QString &tcmDados)
{
    static const QString tabela = QStringLiteral("A00B01C02D03E04F05G06H10I11J20K30L31M32N33O40P41Q42R50S51T53U54V55W5"
                                                 "6X57Y90Z58");
    const QChar letra = tcmDados.size() >= 4 ? tcmDados.at(3) : QChar(u' ');
    if (letra >= u'A' && letra <= u'Z') {
        const qsizetype i = tabela.indexOf(letra);
        if (i >= 0)
            return tabela.mid(i + 1, 2);
    }
    return QStringLiteral("90");
}

namespace {

// The marks of a kind's keys: written by this run (AP951, CR956), and a concession whose item AF959 wrote.
constexpr int kDestaVez = 1;
constexpr int kNoAF = 2;

// Where a line's key already is: nowhere (it is now in the set, marked as this run's), in an earlier month's
// lines only, or among this run's.
enum class ChaveSIM { Nova, Anterior, DestaVez };
ChaveSIM confereChave(ChavesLinhas &guardadas, QStringView chave)
{
    const int marcas = guardadas.adicionaMarcada(chave, kDestaVez);
    return marcas < 0 ? ChaveSIM::Nova : (marcas & kDestaVez) ? ChaveSIM::DestaVez : ChaveSIM::Anterior;
}

// A stretch of a record's critique texts worked out ahead: where it ends in its block's log, the counts it
// adds, whether the record's heading is still to be written after it.
struct TrechoCritica {
    qsizetype fimLog = 0;
    int erros = 0, avisos = 0, errosJanela = 0;
    bool cabecalhoPendente = false;
    bool fechado = false;
    // The record's heading when the stretch wrote it (from, up to): not written again where the pass wrote
    // it meanwhile with a text of its own.
    qsizetype inicioCabecalho = -1, fimCabecalho = -1;
};

// What a servant's record of a kind comes to when worked out ahead: his texts up to his line (or up to his
// first item), whether he is reported, his line, and each of his items' texts and line.
struct ParteServidor {
    TrechoCritica trecho;
    bool agente = false; // false: a servant not reported (organ "XX"), nothing written or logged
    QByteArray linha;
    struct Item {
        TrechoCritica trecho;
        bool comLinha = false; // false: the item goes no further than its texts
        QByteArray linha;
        QString codigo, nome; // the item's court code and its own, for the pass's texts
    };
    std::vector<Item> itens;
    TrechoCritica resto;      // what a failure left after the last stretch
    std::exception_ptr falha; // what stopped his block at him, raised at his turn after his texts
};

struct BlocoServidores {
    ArquivoCriticas log; // in memory
    std::vector<ParteServidor> partes;
};

// Where a record's critique texts worked out ahead are cut into stretches: each closed stretch holds the
// texts and counts since the one before.
class TrechosCritica {
public:
    TrechosCritica(const Critica &critica, const ArquivoCriticas &log) : m_critica(critica), m_log(log)
    {
        marca();
    }
    void fecha(TrechoCritica &t)
    {
        t.fimLog = m_log.conteudo().size();
        t.erros = m_critica.QtdErros - m_erros;
        t.avisos = m_critica.QtdAvisos - m_avisos;
        t.errosJanela = m_log.QtdErrosCritica - m_errosJanela;
        t.cabecalhoPendente = m_critica.CabecalhoPendente;
        t.fechado = true;
        if (m_cabecalhoPendente && !m_critica.CabecalhoPendente) {
            t.inicioCabecalho = m_critica.InicioCabecalho;
            t.fimCabecalho = m_critica.FimCabecalho;
        }
        marca();
    }

private:
    void marca()
    {
        m_erros = m_critica.QtdErros;
        m_avisos = m_critica.QtdAvisos;
        m_errosJanela = m_log.QtdErrosCritica;
        m_cabecalhoPendente = m_critica.CabecalhoPendente;
    }

    const Critica &m_critica;
    const ArquivoCriticas &m_log;
    int m_erros = 0, m_avisos = 0, m_errosJanela = 0;
    bool m_cabecalhoPendente = false;
};

// Each servant's part of a kind that depends on him alone and on what the run keeps unchanged (his checks,
// their critique texts and his lines), worked out on other threads a block of servants at a time, a few
// blocks ahead of the pass; the pass takes them in order, writing each servant's texts into the log at his
// turn and going on with what depends on the order (the keys, the file, the line store). Where no thread can
// be had a block is worked out at its turn.
//
// `prepara(checagem, linha, servidor, parte, trechos)` does what the pass would do of the servant, over a
// critique of its own: it sets parte.agente and his line, or his items (closing his own stretch before
// them and each item's after it). A copy of it serves a block: what it keeps is the block's.
template <class Prepara> class AdianteServidores {
public:
    AdianteServidores(GeradorSIM &g, const QList<ServidorSIM> &servidores, Prepara prepara)
        : m_gerador(g), m_servidores(servidores), m_prepara(std::move(prepara)),
          m_mostrarErros(g.critica.MostrarErros), m_mostrarAvisos(g.critica.MostrarAvisos),
          m_opcoes(g.critica.opcoes())
    {
        for (qsizetype b = 0; b < kAdiante; ++b)
            lanca(b);
    }
    AdianteServidores(const AdianteServidores &) = delete;
    AdianteServidores &operator=(const AdianteServidores &) = delete;

    // Servant i's part (0, 1, 2 ... in turn), his texts up to his first item written into the pass's log and
    // their counts added to its critique, as if the pass had checked him now.
    const ParteServidor &de(qsizetype i)
    {
        const qsizetype b = i / kBloco;
        if (!m_bloco || b != m_numeroBloco) {
            // The block done with is let go of by the thread that takes up the next one.
            std::shared_ptr<BlocoServidores> feito = std::move(m_atual);
            m_atual = m_blocos.front().get();
            m_blocos.pop_front();
            m_bloco = m_atual.get();
            m_numeroBloco = b;
            m_inicioLog = 0;
            lanca(b + kAdiante, std::move(feito));
        }
        const ParteServidor &p = m_bloco->partes.at(size_t(i - b * kBloco));
        anexa(p.trecho);
        if (p.itens.empty())
            conclui(p);
        return p;
    }
    // Item k of a servant's part (0, 1, 2 ... in turn, after de), its texts written as the item's own.
    const ParteServidor::Item &item(const ParteServidor &p, size_t k)
    {
        const ParteServidor::Item &item = p.itens.at(k);
        anexa(item.trecho);
        if (k + 1 == p.itens.size())
            conclui(p);
        return item;
    }

private:
    static constexpr qsizetype kBloco = 512;
    static constexpr qsizetype kAdiante = 3;

    void anexa(const TrechoCritica &t)
    {
        Critica &critica = m_gerador.critica;
        const QByteArrayView log(m_bloco->log.conteudo());
        if (t.inicioCabecalho >= 0 && !critica.CabecalhoPendente) {
            // The pass wrote the heading with a text of its own after an earlier stretch of the record.
            critica.log().anexa(log.sliced(m_inicioLog, t.inicioCabecalho - m_inicioLog));
            critica.log().anexa(log.sliced(t.fimCabecalho, t.fimLog - t.fimCabecalho));
        } else {
            critica.log().anexa(log.sliced(m_inicioLog, t.fimLog - m_inicioLog));
        }
        m_inicioLog = t.fimLog;
        critica.QtdErros += t.erros;
        critica.QtdAvisos += t.avisos;
        critica.log().QtdErrosCritica += t.errosJanela;
        critica.CabecalhoPendente = t.cabecalhoPendente;
    }
    void conclui(const ParteServidor &p)
    {
        if (!p.falha)
            return;
        anexa(p.resto);
        std::rethrow_exception(p.falha);
    }

    void lanca(qsizetype b, std::shared_ptr<BlocoServidores> feito = {})
    {
        const qsizetype inicio = b * kBloco;
        if (inicio >= m_servidores.size())
            return;
        const qsizetype fim = std::min(m_servidores.size(), inicio + kBloco);
        m_blocos.push_back(aParte([this, inicio, fim, feito = std::move(feito)]() mutable {
            feito.reset();
            return trabalha(inicio, fim);
        }));
    }

    std::shared_ptr<BlocoServidores> trabalha(qsizetype inicio, qsizetype fim) const
    {
        auto bloco = std::make_shared<BlocoServidores>();
        bloco->log.abreEmMemoria();
        bloco->partes.reserve(size_t(fim - inicio));
        ChecagemSIM c(m_gerador.execucao, m_gerador.layout(),
                      Critica(bloco->log, m_mostrarErros, m_mostrarAvisos, m_opcoes));
        LinhaSIM l = c.linha(); // each servant's in turn, laid out in the same room
        Prepara prepara = m_prepara;
        for (qsizetype i = inicio; i < fim; ++i) {
            const ServidorSIM &s = m_servidores.at(i);
            ParteServidor &p = bloco->partes.emplace_back();
            TrechosCritica trechos(c.critica, bloco->log);
            try {
                c.critica.abreRegistro(c.execucao.cabecalho(s));
                prepara(c, l, s, p, trechos);
            } catch (...) {
                p.falha = std::current_exception();
            }
            // A failure leaves a stretch open: its texts are the stretch's, the failure raised after them.
            if (!p.trecho.fechado)
                trechos.fecha(p.trecho);
            if (!p.itens.empty() && !p.itens.back().trecho.fechado)
                trechos.fecha(p.itens.back().trecho);
            trechos.fecha(p.resto);
            if (p.falha)
                break;
        }
        return bloco;
    }

    GeradorSIM &m_gerador;
    const QList<ServidorSIM> &m_servidores;
    const Prepara m_prepara;
    const bool m_mostrarErros, m_mostrarAvisos;
    const OpcoesCritica m_opcoes;
    std::deque<std::future<std::shared_ptr<BlocoServidores>>> m_blocos; // waited for when the pass stops
    std::shared_ptr<BlocoServidores> m_atual;
    BlocoServidores *m_bloco = nullptr;
    qsizetype m_numeroBloco = -1, m_inicioLog = 0;
};

// An agent's line of AP951 and its checks, from the servant alone; false when he is not reported.
bool agenteAP951(ChecagemSIM &g, LinhaSIM &l, const ServidorSIM &s)
{
    const ExecucaoSIM &e = g.execucao;
    const QString sufixo = QStringLiteral(" - Cadastro Pessoal.");
    l.limpa();
    if (!g.agente(l, s))
        return false;
    const QString &matricula = s.MATRICULA;
    const QString p = ParametrosSIM(e, s);
    formaERelacao(g, l, p);
    const DadosTCMSIM *dados = e.dadosTCM(s);
    if (!dados) {
        g.critica.GravarCritica(1, QStringLiteral("FUNC. NÃO CADASTRADO NAS INFORMAÇÕES TCM."));
    } else {
        const DadosTCMSIM &t = *dados;
        exigido(g, l, 9, t.NUMDECRETO, {u"Número do EXPEDIENTE DE NOMEAÇÃO inválido", sufixo});
        codigo(g, l, 10, TabelaTipoAto, t.TIPDECRETO, {u"Tipo do EXPEDIENTE DE NOMEAÇÃO inválido", sufixo});
        data(g, l, 11, t.DTDECRETO, {u"Data do EXPEDIENTE DE NOMEAÇÃO INVÁLIDA", sufixo});
        codigo(g, l, 12, TabelaTipoAmparo, t.TIPAMPARO, {u"Tipo do AMPARO LEGAL inválido", sufixo});
        exigido(g, l, 13, t.NUMAMPARO, {u"Número do AMPARO LEGAL inválido", sufixo});
        data(g, l, 14, t.DATAMPARO, {u"Data do AMPARO LEGAL inválido", sufixo});
        data(g, l, 15, t.PUBAMPARO, {u"Data de Publicação do AMPARO LEGAL inválida", sufixo});
        data(g, l, 16, t.DTPOSSE, {u"DATA DA POSSE NÃO Preenchida", sufixo}, QStringLiteral("00000000"));
        l.texto(17, matricula);
    }
    codigo(g, l, 18, TabelaSituacaoFuncional, p.mid(2, 1),
           QStringLiteral("SITUAÇÃO FUNCIONAL NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
    codigo(g, l, 19, TabelaRegimeJuridico, p.mid(3, 1),
           QStringLiteral("REGIME JURÍDICO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
    codigo(g, l, 20, TabelaRegimePrevidenciario, p.mid(4, 1),
           QStringLiteral("REGIME PREVIDENCIÁRIO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
    const RegistroSIM *cargo = e.cargo(s);
    const QString cbo = cargo ? textoDe(*cargo, "CBO").trimmed() : QString();
    if (cbo.isEmpty())
        g.critica.GravarCritica(1, QStringLiteral("CBO do Agente Público NÃO Informado."));
    else if (!e.cboExiste(cbo))
        g.critica.GravarCritica(1, QStringLiteral("CBO do Agente Público inválido."));
    l.texto(21, cbo);
    if (!cargo)
        g.critica.GravarCritica(
            1, QStringLiteral("Título do Cargo NÃO Informado nas Informações TCM - Cadastro de Cargos."));
    else
        l.texto(22, TituloCargoSIM(cargo->value(QStringLiteral("TCMDADOS")).toString()));
    exigido(g, l, 23, s.IDENTIDADE, {u"Número da Identidade NÃO Informado", sufixo});
    QString emissor = s.ORGAOIDENT.trimmed();
    if (emissor.isEmpty()) {
        g.critica.GravarCritica(
            2, QStringLiteral("Órgão Emissor da Identidade NÃO Informado - Cadastro Pessoal. "
                              "Usado Valor Padrão \"SSP\""));
        emissor = QStringLiteral("SSP");
    }
    l.texto(24, emissor);
    const QString titulo = s.TITELEITOR.left(11);
    if (titulo.trimmed().isEmpty())
        g.critica.GravarCritica(1, QStringLiteral("Número do Título de Eleitor NÃO Informado") + sufixo);
    else if (titulo.size() == 11 && titulo.at(0).isDigit() && titulo == QString(11, titulo.at(0)))
        g.critica.GravarCritica(1, QStringLiteral("Número do Título de Eleitor inválido no Funcionário."));
    l.texto(25, titulo);
    // Civil status: 4, 5 and 9 are the court's 3; not registered (or not a number) is 1.
    bool ehNumero = false;
    const int civil = s.ESTCIVIL.trimmed().toInt(&ehNumero);
    QString estado;
    if (!ehNumero || civil == 0) {
        g.critica.GravarCritica(
            2, QStringLiteral("Estado Civil do Agente Público NÃO Cadastrado. Usado Valor Padrão \"1\""));
        estado = QStringLiteral("1");
    } else if (civil == 4 || civil == 5 || civil == 9) {
        estado = QStringLiteral("3");
    } else if (civil >= 1 && civil <= 3) {
        estado = QString::number(civil);
    } else {
        g.critica.GravarCritica(1, QStringLiteral("Estado Civil do Agente Público inválido "));
    }
    l.texto(26, estado);
    QString instrucao = s.GRINSTR.trimmed();
    if (instrucao.isEmpty() || instrucao == QLatin1String("0")) {
        g.critica.GravarCritica(
            2, QStringLiteral("Grau de Instrução do Agente Público NÃO Cadastrado.Usado Valor Padrão \"5\""));
        instrucao = QStringLiteral("5");
    } else if (instrucao.at(0) < u'1' || instrucao.at(0) > u'9') {
        g.critica.GravarCritica(1, QStringLiteral("Grau de Instrução do Agente Público inválido "));
    }
    l.texto(27, instrucao);
    const QString sexo = s.SEXO.trimmed();
    if (sexo.isEmpty() || sexo == QLatin1String("0"))
        g.critica.GravarCritica(1, QStringLiteral("Sexo do Agente Público NÃO Cadastrado."));
    else if (sexo.at(0) != u'1' && sexo.at(0) != u'2')
        g.critica.GravarCritica(1, QStringLiteral("Sexo do Agente Público inválido."));
    l.texto(28, sexo);
    exigido(g, l, 29, s.NOME, QStringLiteral("NOME do Agente Público NÃO Cadastrado."));
    exigido(g, l, 30, s.NOMEMAE, QStringLiteral("Nome da Mãe do Agente Público NÃO Cadastrado."));
    const QString pai = s.NOMEPAI.trimmed();
    if (pai.isEmpty())
        g.critica.GravarCritica(2, QStringLiteral("Nome do Pai do Agente Público NÃO Cadastrado."));
    l.texto(31, pai);
    // The address: a double quote is named by the first part that holds one.
    const QString endereco = s.ENDERECO.trimmed();
    if (endereco.isEmpty())
        g.critica.GravarCritica(2, QStringLiteral("Endereco do Agente Público NÃO Cadastrado."));
    const struct {
        const QString &texto;
        const char *nome;
    } partes[] = {
        {s.ENDERECO, "ENDEREÇO"}, {s.BAIRRO, "BAIRRO"}, {s.CIDADE, "CIDADE"}, {s.UF, "UF"}, {s.CEP, "CEP"}};
    QString mensagemAspas;
    for (const auto &parte : partes)
        if (mensagemAspas.isEmpty() && parte.texto.contains(u'"'))
            mensagemAspas =
                QString::fromUtf8(parte.nome) + QStringLiteral(" do Agente Público COM CARACTER inválido.");
    // Put together in one string of its size.
    const QStringView enderecoPartes[] = {endereco,
                                          u",",
                                          QStringView(s.BAIRRO).trimmed(),
                                          u",",
                                          QStringView(s.CIDADE).trimmed(),
                                          u"/",
                                          QStringView(s.UF).trimmed(),
                                          u",",
                                          QStringView(s.CEP).trimmed()};
    QString enderecoCompleto;
    qsizetype tamanho = 0;
    for (const QStringView p : enderecoPartes)
        tamanho += p.size();
    enderecoCompleto.reserve(tamanho);
    for (const QStringView p : enderecoPartes)
        enderecoCompleto.append(p);
    l.texto(32, enderecoCompleto, mensagemAspas);
    const QString &fone = s.FONE;
    if (fone.trimmed().isEmpty())
        g.critica.GravarCritica(2, QStringLiteral("TELEFONE do Agente Público NÃO Cadastrado."));
    l.texto(33, u'0' + fone.left(10));
    dataComAno(g, l, 34, s.DTNASC, QStringLiteral("DATA DE NASCIMENTO do Agente Público NÃO Cadastrado."),
               QStringLiteral("DATA DE NASCIMENTO com Ano inválido."));
    return true;
}

} // namespace

void GerarArquivoAP951(ExecucaoSIM &e, const QString &arquivo)
{
    GeradorSIM g(e, QStringLiteral("AP951"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Agentes Públicos Municipais ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Agentes Públicos Municipais"), arquivo, int(e.servidores.size()));
    ChavesLinhas &enviados = e.chavesGuardadas(QStringLiteral("AP951"), 1, 63, formaAgenteSIM, true);
    enviados.reserve(enviados.size() + e.servidores.size());
    QString chave; // a line's key, laid out again in the same room
    const QList<ServidorSIM> &servidores = std::as_const(e.servidores);
    AdianteServidores adiante(
        g, servidores,
        [](ChecagemSIM &c, LinhaSIM &l, const ServidorSIM &s, ParteServidor &p, TrechosCritica &) {
            p.agente = agenteAP951(c, l, s);
            if (p.agente)
                p.linha = c.monta(l);
        });
    for (qsizetype i = 0; i < servidores.size(); ++i) {
        const ServidorSIM &s = servidores.at(i);
        g.registro(e.cabecalho(s));
        const ParteServidor &parte = adiante.de(i);
        if (!parte.agente)
            continue;
        const QString &matricula = s.MATRICULA;
        const QByteArray &linha = parte.linha;
        if (!g.critica.registroValido()) {
            if (g.critica.MostrarErros)
                g.critica.GravarCritica(2, matricula + QStringLiteral(" AGENTE PUBLICO NAO INFORMADO "));
            continue;
        }
        if (const ChaveSIM c = confereChave(enviados, enviados.chaveDosBytes(linha, chave));
            c != ChaveSIM::Nova) {
            if (c == ChaveSIM::DestaVez)
                g.critica.GravarCritica(2, matricula + QStringLiteral(" AGENTE PUBLICO DUPLICADO "));
            continue; // or sent in an earlier month of the year
        }
        g.grava(linha);
    }
    g.conclui();
}

// ---- DS952 and RA953 ----

void GerarArquivoDS952(ExecucaoSIM &e, const QString &arquivo)
{
    const Context &c = e.contexto;
    const QList<RegistroSIM> atos = seleciona(
        e,
        QStringLiteral("SELECT MATRICULA, ANORESC, MESRESC, TIPDESLIG, EXPDESLIG, NUMDESLIG, DATDESLIG, PUBDESLIG, "
                       "CPFPENSION FROM \"KRDW9928.DBF\" KRDW9928 WHERE (ANORESC = :ANO) AND (MESRESC = :MES) "
                       "ORDER BY ANORESC, MESRESC, MATRICULA"),
        {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}});
    GeradorSIM g(e, QStringLiteral("DS952"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Desligamentos de Agentes Públicos ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Desligamento de Agentes Públicos"), arquivo, int(atos.size()));
    const QString sufixo = QStringLiteral(" - Cadastro de Pessoal - Desligamento.");
    for (const RegistroSIM &a : atos) {
        const ServidorSIM *s = e.servidor(textoDe(a, "MATRICULA"));
        if (!s)
            continue;
        g.registro(e.cabecalho(*s));
        LinhaSIM l = g.linha();
        if (!g.agente(l, *s))
            continue;
        const QString &matricula = s->MATRICULA;
        formaERelacao(g, l, ParametrosSIM(e, *s));
        if (const DadosTCMSIM *dados = e.dadosTCM(*s))
            exigido(g, l, 9, dados->NUMDECRETO,
                    QStringLiteral("Número de Expediente de NOMEAÇÃO inváldo - Cadastro de Pessoal."));
        exigido(g, l, 10, textoDe(a, "NUMDESLIG"),
                QStringLiteral("Número de Expediente de DESLIGAMENTO inválido") + sufixo);
        codigo(g, l, 11, TabelaTipoDesligamento, textoDe(a, "TIPDESLIG"),
               QStringLiteral("Tipo do DESLIGAMENTO NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        codigo(g, l, 12, TabelaTipoAto, textoDe(a, "EXPDESLIG"),
               QStringLiteral("Tipo do EXPEDIENTE DE DESLIGAMENTO inválido") + sufixo);
        data(g, l, 13, dataDe(a, "DATDESLIG"), QStringLiteral("Data do DESLIGAMENTO inválido") + sufixo);
        data(g, l, 14, dataDe(a, "PUBDESLIG"), QStringLiteral("Data de PUBLICAÇÃO DO DESLIGAMENTO inválido") + sufixo);
        // The pensioner is the servant's dependant whose notes hold the CPF; without a CPF there is none.
        const QString cpf = textoDe(a, "CPFPENSION").trimmed();
        QString pensionista;
        if (cpf.isEmpty()) {
            g.critica.GravarCritica(
                2, QStringLiteral("CPF do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        } else {
            const sql::Result r = c.connection->select(
                QStringLiteral("SELECT NOMEDEP, OBS FROM \"KRDD9912.DBF\" KRDD9912 WHERE MATRICULA = :MATRICULA"),
                {{QStringLiteral("MATRICULA"), matricula}});
            for (const QVariantList &d : r.rows)
                if (d.value(1).toString().contains(cpf)) {
                    pensionista = d.value(0).toString().trimmed();
                    break;
                }
        }
        if (pensionista.isEmpty())
            g.critica.GravarCritica(
                2, QStringLiteral("NOME do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        l.texto(15, cpf);
        l.texto(16, pensionista);
        g.fecha(l, repete(u'<', 16) + QStringLiteral(" AGENTE PUBLICO NAO INFORMADO - DESLIGAMENTO ") +
                       repete(u'>', 16));
    }
    g.conclui();
}

void GerarArquivoRA953(ExecucaoSIM &e, const QString &arquivo)
{
    // No kind before this one changes the court data the run read them with.
    std::optional<QList<ReingressoSIM>> reingressos;
    if (const QList<ReingressoSIM> *lidos = e.reingressosDoMes())
        reingressos = *lidos;
    else
        reingressos = reingressosLidos(*e.contexto.connection, e.inicioMes(), e.fimMes());
    if (!reingressos)
        reingressos = reingressosPorConsulta(*e.contexto.connection, e.inicioMes(), e.fimMes());
    // The servant's termination is his earliest act, in whatever month it was recorded.
    QHash<QString, RegistroSIM> desligamentos;
    for (const RegistroSIM &a :
         seleciona(e, QStringLiteral("SELECT MATRICULA, ANORESC, MESRESC, TIPDESLIG, EXPDESLIG, NUMDESLIG, DATDESLIG, "
                                     "PUBDESLIG FROM \"KRDW9928.DBF\" KRDW9928 ORDER BY ANORESC, MESRESC")))
        if (!desligamentos.contains(textoDe(a, "MATRICULA")))
            desligamentos.insert(textoDe(a, "MATRICULA"), a);
    GeradorSIM g(e, QStringLiteral("RA953"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Desligamentos de Agentes Públicos ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Reintegração de Agentes Públicos"), arquivo, int(reingressos->size()));
    const QString sufixo = QStringLiteral(" - Cadastro de Pessoal.");
    for (const ReingressoSIM &r : *reingressos) {
        const ServidorSIM *s = e.servidor(r.MATRICULA);
        if (!s)
            continue;
        g.registro(e.cabecalho(*s));
        const auto deslig = desligamentos.constFind(s->MATRICULA);
        if (deslig == desligamentos.cend()) {
            g.critica.GravarCritica(1, QStringLiteral("Funcionário não Encontrado no Arquivo de Desligamento!"));
            continue;
        }
        LinhaSIM l = g.linha();
        if (!g.agente(l, *s))
            continue;
        formaERelacao(g, l, ParametrosSIM(e, *s));
        exigido(g, l, 9, r.NUMDECRETO, QStringLiteral("Número de Expediente de NOMEAÇÃO inválido") + sufixo);
        exigido(g, l, 10, textoDe(*deslig, "NUMDESLIG"),
                QStringLiteral("Número de Expediente de DESLIGAMENTO inválido") + sufixo);
        exigido(g, l, 11, r.NUREINGRES,
                QStringLiteral("Número de Expediente de REINGRESSO inválido") + sufixo);
        codigo(g, l, 12, TabelaTipoReingresso, r.TPREINGRES,
               QStringLiteral("Tipo do REINGRESSO inválido no Cadastro de Pessoal - Desligamento."));
        codigo(g, l, 13, TabelaTipoAto, r.EXREINGRES,
               QStringLiteral("Tipo do EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        data(g, l, 14, r.DTREINGRES, QStringLiteral("Data do EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        data(g, l, 15, r.PUREINGRES, QStringLiteral("Data de PUBLICAÇÃO DO REINGRESSO inválido") + sufixo);
        codigo(g, l, 16, TabelaTipoAmparo, r.EXAMPREING,
               QStringLiteral("Tipo AMPARO EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        exigido(g, l, 17, r.NUAMPREING, QStringLiteral("Número do AMPARO de REINGRESSO inválido") + sufixo);
        data(g, l, 18, r.DTAMPREING, QStringLiteral("Data do AMPARO DE REINGRESSO inválido") + sufixo);
        data(g, l, 19, r.PUAMPREING,
             QStringLiteral("Data do Publicação AMPARO DE REINGRESSO inválido") + sufixo);
        g.fecha(l, repete(u'<', 16) + QStringLiteral(" AGENTE PUBLICO NAO INFORMADO - REINGRESSO ") + repete(u'>', 16));
    }
    g.conclui();
}

// ---- IR954 and ER955 ----

QString TipoItemTCM(const QString &flags, const QString &natureza)
{
    if (flags.startsWith(u'1'))
        return QStringLiteral("R");
    if (flags.startsWith(u'2'))
        return QStringLiteral("D");
    if (natureza.startsWith(u'P'))
        return QStringLiteral("R");
    if (natureza.startsWith(u'D'))
        return QStringLiteral("D");
    return {};
}

QString ClasseItemTCM(const QString &flags, const QString &natureza)
{
    if (TipoItemTCM(flags, natureza) != QLatin1String("R"))
        return {};
    const QString classe = flags.mid(1, 1).trimmed();
    return classe.isEmpty() ? QStringLiteral("O") : classe;
}

namespace {

// The texts of an item kind's checks, fields 6 to 12.
struct MensagensItem {
    const char *colunas[7];
    QString mensagens[7];
};

// Fields 1 to 13 of an item line of the event `ev`.
void linhaItem(GeradorSIM &g, LinhaSIM &l, const RegistroSIM &ev, const QString &tipo, const MensagensItem &m)
{
    const ExecucaoSIM &e = g.execucao;
    l.texto(1, tipo);
    l.texto(2, e.municipio);
    const QString codTcm = textoDe(ev, "CODTCM").trimmed();
    bool numero = true;
    for (QChar ch : codTcm)
        numero = numero && ch.isDigit();
    if (!numero)
        g.critica.GravarCritica(1, QStringLiteral("CÓDIGO TCM do Item inválido - Cadastro de Eventos."));
    l.numero(3, e.tipoFolha + CodigoItemSIM(textoDe(ev, "CODEVENTO"), codTcm));
    const QString flags = ev.value(QStringLiteral("FLAGS")).toString();
    const QString natureza = textoDe(ev, "NATUREZA");
    l.texto(4, TipoItemTCM(flags, natureza));
    const QString descricao = textoDe(ev, "DESCTOTAL").trimmed();
    l.texto(5, descricao.isEmpty() ? textoDe(ev, "DESCRICAO").trimmed() : descricao);
    codigo(g, l, 6, TabelaTipoAmparo, textoDe(ev, m.colunas[0]), m.mensagens[0]);
    exigido(g, l, 7, textoDe(ev, m.colunas[1]), m.mensagens[1]);
    data(g, l, 8, dataDe(ev, m.colunas[2]), m.mensagens[2]);
    data(g, l, 9, dataDe(ev, m.colunas[3]), m.mensagens[3]);
    exigido(g, l, 10, textoDe(ev, m.colunas[4]), m.mensagens[4]);
    data(g, l, 11, dataDe(ev, m.colunas[5]), m.mensagens[5]);
    data(g, l, 12, dataDe(ev, m.colunas[6]), m.mensagens[6]);
    l.texto(13, ClasseItemTCM(flags, natureza));
}

QString cabecalhoEvento(const RegistroSIM &ev)
{
    return textoDe(ev, "CODEVENTO") + QStringLiteral(" / ") + textoDe(ev, "DESCRICAO").trimmed();
}

bool comDadosTCM(const RegistroSIM &ev)
{
    return !textoDe(ev, "CODIGO").trimmed().isEmpty() && textoDe(ev, "STATUS").trimmed() == QLatin1String("1");
}

const QString kMarcadorItem = QString(21, u'<') + QStringLiteral(" ITEM REMUNERATÓRIO NÃO INFORMADO ") +
                              QString(21, u'>');

} // namespace

void GerarArquivoIR954(ExecucaoSIM &e, const QString &arquivo)
{
    GeradorSIM g(e, QStringLiteral("IR954"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Ítens Remuneratórios ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Itens Remuneratórios"), arquivo, int(e.eventos.size()));
    const ChavesLinhas declarados = e.armazem.chaves(QStringLiteral("IR954"), 1, 20);
    QString chave; // a line's key, laid out again in the same room
    const MensagensItem m{{"TIPAMPARO", "NUMAMPARO", "DATAMPARO", "PUBAMPARO", "NUMDECRETO", "DATDECRETO",
                           "PUBDECRETO"},
                          {QStringLiteral("TIPO DO AMPARO DO ITEM Invalido"), QStringLiteral("NÚMERO DO AMPARO inválido."),
                           QStringLiteral("DATA DO AMPARO inválida - Cadastro de Eventos."),
                           QStringLiteral("DATA DA PUBLICAÇÃO DO AMPARO inválido."),
                           QStringLiteral("NÚMERO DO DECRETO inválido."), QStringLiteral("DATA DO DECRETO inválido."),
                           QStringLiteral("PUBLICAÇÃO DO DECRETO inválido.")}};
    for (const RegistroSIM &ev : e.eventos) {
        g.registro(cabecalhoEvento(ev));
        LinhaSIM l = g.linha();
        if (!comDadosTCM(ev)) {
            g.critica.GravarCritica(1, QStringLiteral("EVENTO <") + textoDe(ev, "CODEVENTO") +
                                           QStringLiteral("> NÃO Cadastrado nas Informações do SIM."));
            continue;
        }
        linhaItem(g, l, ev, QStringLiteral("954"), m);
        const QByteArray linha = g.monta(l);
        if (!g.critica.fechaRegistro(kMarcadorItem))
            continue;
        if (declarados.contem(declarados.chaveDosBytes(linha, chave)))
            continue; // declared in an earlier month of the year
        g.grava(linha);
    }
    g.conclui();
}

void GerarArquivoER955(ExecucaoSIM &e, const QString &arquivo)
{
    const QList<RegistroSIM> eventos = seleciona(
        e,
        QStringLiteral(
            "SELECT Krdw9910.CODIGO, Krdw9910.CODTCM, Krdw9910.DESCTOTAL, Krdw9910.FLAGS, Krdw9910.STATUS, "
            "Krdw9910.TIPAMPEXT, Krdw9910.NUMAMPEXT, Krdw9910.DATAMPEXT, Krdw9910.PUBAMPEXT, Krdw9910.TIPDECEXT, "
            "Krdw9910.NUMDECEXT, Krdw9910.DATDECEXT, Krdw9910.PUBDECEXT, Krdd9910.CODIGO CODEVENTO, "
            "Krdd9910.DESCRICAO, Krdd9910.NATUREZA FROM \"KRDD9910.DBF\" Krdd9910 "
            "LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (Krdw9910.CODIGO = Krdd9910.CODIGO) "
            "WHERE Krdw9910.DATDECEXT BETWEEN :DATAINI AND :DATAFIM ORDER BY CODEVENTO"),
        {{QStringLiteral("DATAINI"), e.inicioMes()}, {QStringLiteral("DATAFIM"), e.fimMes()}});
    GeradorSIM g(e, QStringLiteral("ER955"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Ítens Remuneratórios ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Extinção de Itens Remuneratórios"), arquivo, int(eventos.size()));
    const QString sufixo = QStringLiteral(" - Cadastro de Eventos.");
    const MensagensItem m{{"TIPAMPEXT", "NUMAMPEXT", "DATAMPEXT", "PUBAMPEXT", "NUMDECEXT", "DATDECEXT", "PUBDECEXT"},
                          {QStringLiteral("TIPO EXTINÇÃO DO AMPARO inválido") + sufixo,
                           QStringLiteral("NÚMERO EXTINÇÃO DO AMPARO inválido") + sufixo,
                           QStringLiteral("DATA EXTINÇÃO DO AMPARO inválido") + sufixo,
                           QStringLiteral("DATA DA PUBLICAÇÃO EXTINÇÃO DO AMPARO inválido") + sufixo,
                           QStringLiteral("NÚMERO DO DECRETO EXTINÇÃO inválido") + sufixo,
                           QStringLiteral("DATA EXTINÇÃO DO DECRETO inválido") + sufixo,
                           QStringLiteral("PUBLICAÇÃO EXINÇÃO DO DECRETO inválido") + sufixo}};
    for (const RegistroSIM &ev : eventos) {
        g.registro(cabecalhoEvento(ev));
        if (!comDadosTCM(ev))
            continue;
        LinhaSIM l = g.linha();
        linhaItem(g, l, ev, QStringLiteral("955"), m);
        g.fecha(l, kMarcadorItem);
    }
    g.conclui();
}

// ---- CR956 and SR957 ----

namespace {

QString codigoItem(const ExecucaoSIM &e, const QString &evento, const QString &codTcm)
{
    return e.tipoFolha + CodigoItemSIM(evento, codTcm.trimmed());
}

// codigoItem() of the servants' items, the same for every servant granted an item: worked out once for each
// item and its court code.
class CodigosItens {
public:
    explicit CodigosItens(const ExecucaoSIM &e) : m_execucao(e) {}
    QString de(const QString &coditem, const QString &codTcm)
    {
        auto it = m_codigos.find(coditem);
        if (it == m_codigos.end() || it->first != codTcm)
            it = m_codigos.insert(coditem, {codTcm, codigoItem(m_execucao, coditem, codTcm)});
        return it->second;
    }

private:
    const ExecucaoSIM &m_execucao;
    QHash<QString, std::pair<QString, QString>> m_codigos; // item -> its court code, the code
};

// chaveAgenteSIM of a kind's number between quotes (`tipo`, five characters) and the rest of a line's first
// 63 characters, laid out from the line's Windows-1252 bytes in `chave` (its room used again).
const QString &chaveDoAgente(QStringView tipo, QByteArrayView linha, QString &chave)
{
    const qsizetype n = std::min<qsizetype>(linha.size(), 63);
    chave.resize(tipo.size() + std::max<qsizetype>(n - 5, 0));
    char16_t *o = std::copy_n(tipo.utf16(), tipo.size(), reinterpret_cast<char16_t *>(chave.data()));
    const xbase::CodePage &pagina = xbase::CodePage::cp1252();
    for (qsizetype i = 5; i < n; ++i)
        *o++ = pagina.charOf(static_cast<unsigned char>(linha[i]));
    formaAgenteSIM(chave);
    return chave;
}

// The key of a concession: the agent's first 63 characters with the kind "956", "," and the item code.
QString chaveConcessao(const QString &agente63, const QString &codigo)
{
    return chaveAgenteSIM(QStringLiteral("\"956\"") + agente63.mid(5, 58) + u',' + codigo);
}

QString marcadorItem(const QString &codigo)
{
    return QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [") + codigo +
           QStringLiteral("] >>>>>>>>>>>>>");
}

} // namespace

void GerarArquivoCR956(ExecucaoSIM &e, const QString &arquivo)
{
    GeradorSIM g(e, QStringLiteral("CR956"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Concessão de Ítens Remuneratórios ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Concessão de Itens Remuneratórios"), arquivo, int(e.servidores.size()));
    const ItensServidores &itens = e.itens();
    const ChavesLinhas &agentes = e.chavesGuardadas(QStringLiteral("AP951"), 1, 63, formaAgenteSIM);
    const ChavesLinhas declarados = e.armazem.chaves(QStringLiteral("IR954"), 7, 10);
    ChavesLinhas &concedidos = e.chavesGuardadas(QStringLiteral("CR956"), 1, 68, formaAgenteSIM, true);
    concedidos.reserve(concedidos.size() + qsizetype(itens.itens.size()));
    const QString sufixo = QStringLiteral(" - Concessão de Itens Remuneratórios");
    const QString municipio = u'"' + e.municipio + QStringLiteral("\",");
    // A servant's agent fields and checks, then each of his items' fields and checks, his line laid out again
    // for each item; what follows depends on the order of the lines (the keys).
    const auto concessoes = [&itens, &agentes, &declarados, &sufixo, &municipio, codigos = CodigosItens(e),
                             declarado = municipio, chave = QString()](ChecagemSIM &g, LinhaSIM &l,
                                                                       const ServidorSIM &s, ParteServidor &p,
                                                                       TrechosCritica &trechos) mutable {
        // declarado: the item's key among the declared ones, the municipality and the item; chave: the
        // agent's.
        l.limpa();
        LinhaSIM &agente = l;
        p.agente = g.agente(agente, s);
        if (!p.agente)
            return;
        const ExecucaoSIM &e = g.execucao;
        formaERelacao(g, agente, ParametrosSIM(e, s));
        const DadosTCMSIM *dados = e.dadosTCM(s);
        exigido(g, agente, 9, dados ? dados->NUMDECRETO : QString(),
                {u"Número do Expediente de NOMEAÇÃO inválido", sufixo});
        if (!agentes.contem(chaveDoAgente(u"\"951\"", agente.montaBytes(nullptr), chave))) {
            g.critica.GravarCritica(1, QStringLiteral("Funcionário NÃO Encontrado nos Agentes Públicos Municipais."));
            return;
        }
        trechos.fecha(p.trecho);
        const std::span<const ItemServidor> doServidor = itens.doServidor(s.MATRICULA);
        p.itens.reserve(doServidor.size());
        for (const ItemServidor &item : doServidor) {
            ParteServidor::Item &parte = p.itens.emplace_back();
            g.critica.ErrosAntesRegistro = g.critica.QtdErros;
            for (int campo = 11; campo <= 14; ++campo)
                l.texto(campo, QString());
            const QString coditem = item.CODITEM;
            const QString item_ = codigos.de(coditem, item.CODTCM);
            parte.codigo = item_;
            parte.nome = coditem;
            l.numero(10, item_);
            if (!item.NUMEXPCON.trimmed().isEmpty()) {
                l.texto(11, item.NUMEXPCON.trimmed());
                codigo(g, l, 12, TabelaTipoAto, item.TIPEXPCON,
                       {u"[", coditem, u"] Tipo da CONCESSÃO inválido", sufixo});
                data(g, l, 13, item.DATEXPCON, {u"[", coditem, u"] Data da CONCESSÃO INVÁLIDA", sufixo});
                data(g, l, 14, item.PUBEXPCON, {u"[", coditem, u"] Data da PUBLICAÇÃO INVÁLIDA", sufixo});
            } else if (!item.NUMDECRETO.trimmed().isEmpty()) {
                // The item's own creation act stands for the concession.
                g.critica.GravarCritica(2, item_ + QStringLiteral(" Dados da CONCESSÃO NÃO Preenchido na Concessão de "
                                                                   "Itens Remuneratórios."));
                const QString tipo = item.TIPDECRETO;
                l.texto(11, item.NUMDECRETO.trimmed());
                l.texto(12, TabelaTipoAto.aceita(tipo) ? TraduzirCodigo(TabelaTipoAto, tipo) : QStringLiteral("A"));
                const QDate data = item.DATDECRETO, publicacao = item.PUBDECRETO;
                l.numero(13, data.isValid() ? g.datas(data) : QStringLiteral("20060101"));
                l.numero(14, publicacao.isValid() ? g.datas(publicacao) : QStringLiteral("20060101"));
            } else {
                g.critica.GravarCritica(1, item_ + QStringLiteral(" Dados da CONCESSÃO NÃO CADASTRADO para o SIM") +
                                               sufixo + u'.');
            }
            declarado.resize(municipio.size());
            if (!declarados.contem(declarado.append(item_))) {
                g.critica.GravarCritica(1, QStringLiteral("Item da Concessão NÃO Encontrado nos Ítens Remuneratórios."));
            } else {
                parte.linha = g.monta(l);
                parte.comLinha = true;
            }
            trechos.fecha(parte.trecho);
        }
    };
    QString chave; // the line's key, laid out again in the same room
    const QList<ServidorSIM> &servidores = std::as_const(e.servidores);
    AdianteServidores adiante(g, servidores, concessoes);
    for (qsizetype i = 0; i < servidores.size(); ++i) {
        const ServidorSIM &s = servidores.at(i);
        g.registro(e.cabecalho(s));
        const ParteServidor &parte = adiante.de(i);
        for (size_t k = 0; k < parte.itens.size(); ++k) {
            g.critica.ErrosAntesRegistro = g.critica.QtdErros;
            const ParteServidor::Item &item = adiante.item(parte, k);
            if (!item.comLinha)
                continue;
            if (!g.critica.registroValido()) {
                if (g.critica.MostrarErros)
                    g.critica.linha(marcadorItem(item.codigo));
                continue;
            }
            if (const ChaveSIM c = confereChave(concedidos, concedidos.chaveDosBytes(item.linha, chave));
                c != ChaveSIM::Nova) {
                if (c == ChaveSIM::DestaVez)
                    g.critica.GravarCritica(1, QStringLiteral("Item <") + item.nome +
                                                   QStringLiteral("> CONCESSÃO Duplicado."));
                continue; // or granted in an earlier month of the year
            }
            g.grava(item.linha);
        }
    }
    g.conclui();
}

void GerarArquivoSR957(ExecucaoSIM &e, const QString &arquivo)
{
    GeradorSIM g(e, QStringLiteral("SR957"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Concessão de Ítens Remuneratórios ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Suspensão de Itens Remuneratórios"), arquivo, int(e.servidores.size()));
    const ItensServidores &itens = e.itens();
    const ChavesLinhas &concedidos = e.chavesGuardadas(QStringLiteral("CR956"), 1, 68, formaAgenteSIM);
    CodigosItens codigos(e);
    for (const ServidorSIM &s : e.servidores) {
        g.registro(e.cabecalho(s));
        const QString &matricula = s.MATRICULA;
        const std::span<const ItemServidor> doServidor = itens.doServidor(matricula);
        if (std::none_of(doServidor.begin(), doServidor.end(),
                         [](const ItemServidor &i) { return i.suspensoNoMes; }))
            continue;
        LinhaSIM agente = g.linha();
        if (!g.agente(agente, s))
            continue;
        formaERelacao(g, agente, ParametrosSIM(e, s));
        const DadosTCMSIM *dados = e.dadosTCM(s);
        agente.texto(9, dados ? dados->NUMDECRETO.trimmed() : QString());
        // A concession may have been reported under "PAP" and the registration's digits.
        LinhaSIM pap(agente);
        pap.texto(9, QStringLiteral("PAP") + matricula.left(6) + matricula.mid(7, 1));
        const QString agente63 = fromCp1252(agente.montaBytes(nullptr).left(63)),
                      pap63 = fromCp1252(pap.montaBytes(nullptr).left(63));
        for (const ItemServidor &item : doServidor) {
            if (!item.suspensoNoMes)
                continue;
            g.critica.ErrosAntesRegistro = g.critica.QtdErros;
            const QString coditem = item.CODITEM;
            const QString item_ = codigos.de(coditem, item.CODTCM);
            if (!concedidos.contem(chaveConcessao(agente63, item_)) &&
                !concedidos.contem(chaveConcessao(pap63, item_))) {
                g.critica.GravarCritica(1, QStringLiteral(" [") + item_ +
                                               QStringLiteral("] - Item Remuneratório NÃO Concedido."));
                continue;
            }
            LinhaSIM l(agente);
            l.numero(10, item_);
            const QString marca = u'[' + coditem + u']';
            if (!item.NUMEXPSUSP.trimmed().isEmpty()) {
                l.texto(11, item.NUMEXPSUSP.trimmed());
                codigo(g, l, 12, TabelaTipoAto, item.TIPEXPSUSP,
                       marca + QStringLiteral(" Tipo da SUSPENSÃO inválido - Concessão de Itens Remuneratórios"));
                data(g, l, 13, item.DATEXPSUSP,
                     marca + QStringLiteral(" Data da SUSPENSÃO INVÁLIDA - Suspensão de Itens Remuneratórios"));
                data(g, l, 14, item.PUBEXPSUSP,
                     marca + QStringLiteral(" Data da PUBLICAÇÃO INVÁLIDA - Suspensão de Itens Remuneratórios"));
            }
            g.fecha(l, marcadorItem(item_));
        }
    }
    g.conclui();
}

// ---- FP958 ----

QString TipoFolhaTCM(const QString &tipoFolha)
{
    static const char *const codigos[] = {"AN", "AC", "AD", "IN", "IC", "ID", "PN", "PC", "PD"};
    const QString t = tipoFolha.trimmed();
    if (t.size() != 1 || t.at(0) < u'A' || t.at(0) > u'I')
        return {};
    return QLatin1String(codigos[t.at(0).unicode() - u'A']);
}

namespace {

// An amount of a payroll: one that does not fit is an error of the record.
void montante(GeradorSIM &g, LinhaSIM &l, int campo, double v, const QString &nome)
{
    const QString s = ValorSIM(v);
    if (s.isEmpty())
        g.critica.GravarCritica(1, nome + QStringLiteral(" não cabe no arquivo: ") + QString::number(v, 'f', 2));
    l.numero(campo, s.isEmpty() ? ValorSIM(0) : s);
}

} // namespace

void GerarArquivoFP958(ExecucaoSIM &e, const QString &arquivo)
{
    const Context &c = e.contexto;
    const selection::OpcoesArquivoSIM &o = c.selection.sim;
    const QList<RegistroSIM> folhas = seleciona(
        e,
        QStringLiteral("SELECT SEQUENCIAL, TIPOFOLHA, ANOCOMP, MESCOMP, ANOREF, MESREF, DTEMISSAO, FLAGFOLHA, "
                       "TOTVANTAG, TOTDESCON, TOTREMUN, TOTEXTRA, TOTLIQUIDO, OBS, PARAMETROS "
                       "FROM \"KRDW9919.DBF\" KRDW9919 WHERE (ANOREF = :ANO) AND (MESREF = :MES) ORDER BY SEQUENCIAL"),
        {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}});
    GeradorSIM g(e, QStringLiteral("FP958"),
                 QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Folha de Pagamento"), arquivo, int(folhas.size()));
    for (const RegistroSIM &f : folhas) {
        const QString flag = f.value(QStringLiteral("FLAGFOLHA")).toString().leftJustified(10, u' ');
        if (!flag.startsWith(u'0'))
            continue;
        g.registro(QString());
        LinhaSIM l = g.linha();
        l.texto(1, QStringLiteral("958"));
        l.texto(2, e.municipio);
        l.numero(3, e.versao);
        const QString parametros = f.value(QStringLiteral("PARAMETROS")).toString().leftJustified(200, u' ');
        l.texto(4, parametros.mid(3, 2));
        l.texto(5, parametros.mid(8, 2));
        l.numero(6, textoDe(f, "ANOCOMP").trimmed() + textoDe(f, "MESCOMP").trimmed());
        const QString tipo = textoDe(f, "TIPOFOLHA");
        if (o.Check_FOLHANORMAL) {
            l.texto(7, QStringLiteral("AN"));
        } else {
            if (TipoFolhaTCM(tipo).isEmpty())
                g.critica.GravarCritica(1, tipo + QStringLiteral(" TIPO DA FOLHA NÃO Informado - Geração da Folha."));
            l.texto(7, TipoFolhaTCM(tipo));
        }
        if (o.Check_ULTDIA)
            l.numero(8, DataSIM(e.fimMes()));
        else
            data(g, l, 8, dataDe(f, "DTEMISSAO"), QStringLiteral("DATA DE EMISSÃO Vazia no Arquivo KRDW9919."),
                 QStringLiteral("00000000"));
        l.numero(9, textoDe(f, "ANOREF").trimmed() + textoDe(f, "MESREF").trimmed());
        // Both closings keep the budget earnings in TOTVANTAG and the extra-budget ones in TOTEXTRA.
        montante(g, l, 10, f.value(QStringLiteral("TOTVANTAG")).toDouble(), QStringLiteral("TOTAL DE VANTAGENS"));
        montante(g, l, 11, f.value(QStringLiteral("TOTDESCON")).toDouble(), QStringLiteral("TOTAL DE DESCONTOS"));
        montante(g, l, 12, f.value(QStringLiteral("TOTEXTRA")).toDouble(), QStringLiteral("TOTAL EXTRA-ORÇAMENTÁRIO"));
        const QByteArray linha = g.monta(l);
        if (!g.critica.fechaRegistro(QStringLiteral("<<<<<<<<<<<<< FOLHA DE PAGAMENTO NÃO INFORMADA NO ARQUIVO "
                                                    ">>>>>>>>>>>>>")))
            continue;
        g.grava(linha);
        // Sent: the third character of the flag; the closing's other characters stay.
        QString marcada = flag;
        marcada[2] = u'1';
        c.connection->exec(QStringLiteral("UPDATE \"KRDW9919.DBF\" SET FLAGFOLHA = :FLAG WHERE SEQUENCIAL = :SEQ"),
                           {{QStringLiteral("FLAG"), marcada}, {QStringLiteral("SEQ"), textoDe(f, "SEQUENCIAL")}});
    }
    g.conclui();
}

// ---- AF959 ----

namespace {

// What the classification of one run reads: the declared items (code -> class), the stored concessions (each
// concession whose item this run wrote marked kNoAF), the events' court data by code.
struct ClassificacaoAF {
    QHash<QString, QString> declarados; // CDS_VER_IR
    ChavesLinhas &concedidos;           // TAB_AF, and TAB_AP_D by its mark
    struct Evento {
        QString CODEVENTO, CODTCM, FLAGS, NATUREZA; // FLAGS as stored
    };
    QHash<QString, Evento> eventos;
    int gravadas = 0; // over both passes
    // The concession key's part of the last agent whose items were written, by the agent's values: an agent's
    // fields stay the same over its items. Its item line: the agent's fields, the item's laid out again.
    QStringList valoresAgente;
    QString chaveAgente;
    std::optional<LinhaSIM> linhaItem;
    QString chave; // the item's key, laid out again in the same room
    // The classification of an item, the same for every agent paid it: worked out once for each item of the
    // fixed columns and each event of the slots.
    struct Classificado {
        QString codigo, classe, nomeDuplicado;
        QList<std::pair<int, QString>> criticas; // what it writes into the log, in order
        bool valido = true;                      // no error among them
    };
    QHash<QString, Classificado> itensFixos, eventosSlots;
};

// A value of the payroll row, the termination row or the 13th-salary row.
double valorDe(const RegistroSIM *r, const char *coluna)
{
    return r ? r->value(QLatin1String(coluna)).toDouble() : 0.0;
}

// The item line of an agent: the agent's fields 1 to 12, the item code, the value and the class; the
// concession key checked against the stored concessions and those of this run.
void escreveItemAF(GeradorSIM &g, ClassificacaoAF &af, const LinhaSIM &agente, const QString &codigo, double valor,
                   const QString &classe, const QString &nomeItem, const QString &nomeDuplicado)
{
    if (af.chaveAgente.isEmpty() || agente.valores() != af.valoresAgente) {
        const QByteArray prefixo = agente.montaBytes(nullptr);
        af.valoresAgente = agente.valores();
        // "956", the characters of the agent's fields 2 to 6 and 10 to 12 and ",": longer than the act
        // number's place, so the item code follows as it is.
        QString &chave = af.chaveAgente;
        chave.resize(5 + 24 + 34 + 1);
        char16_t *o = std::copy_n(u"\"956\"", 5, reinterpret_cast<char16_t *>(chave.data()));
        const xbase::CodePage &pagina = xbase::CodePage::cp1252();
        for (const auto &[de, n] : {std::pair{5, 24}, std::pair{50, 34}})
            for (int i = de; i < de + n; ++i)
                *o++ = pagina.charOf(static_cast<unsigned char>(prefixo.at(i)));
        *o = u',';
        formaAgenteSIM(chave);
        af.chave = chave;
        af.chave.reserve(chave.size() + 8); // its own room, the item's code in it
        af.linhaItem.emplace(agente);
    }
    // The agent's part stays in the item's key; the item's code follows it.
    af.chave.resize(af.chaveAgente.size());
    const QString &chave = af.chave.append(codigo);
    // Looked up once: its mark is set below, no key being added in between.
    const qsizetype lugar = af.concedidos.lugar(chave);
    const int marcas = lugar < 0 ? -1 : af.concedidos.marcasEm(lugar);
    if (marcas < 0) {
        g.critica.GravarCritica(1, QStringLiteral("Item <") + nomeItem + QStringLiteral("> NÃO Concedido a Este Funcionário."));
        return;
    }
    if (marcas & kNoAF) {
        g.critica.GravarCritica(1, QStringLiteral("Item <") + nomeDuplicado + QStringLiteral("> AGENTE ou ITEM Duplicado."));
        return;
    }
    LinhaSIM &l = *af.linhaItem;
    l.numero(13, codigo);
    const QString v = ValorSIM(valor);
    if (v.isEmpty())
        g.critica.GravarCritica(1, QStringLiteral("Item <") + nomeItem + QStringLiteral("> VALOR não cabe no arquivo: ") +
                                       QString::number(valor, 'f', 2));
    l.numero(14, v.isEmpty() ? ValorSIM(0) : v);
    l.texto(15, classe.isEmpty() ? QStringLiteral(" ") : classe);
    const QByteArray linha = g.monta(l);
    if (!g.critica.registroValido())
        return;
    af.concedidos.marcaEm(lugar, kNoAF);
    g.grava(linha);
    ++af.gravadas;
}

// Kind and class of an item by its event's court data (the errors of the event catalogue), then the class the
// pay-items file declared for its code; `codigo` the item's code before the event's court code is applied.
ClassificacaoAF::Classificado classificacaoAF(const ExecucaoSIM &e, const ClassificacaoAF &af,
                                              const QString &evento, QString codigo, const QString &nomeItem)
{
    ClassificacaoAF::Classificado c;
    QString classe;
    const auto ev = af.eventos.constFind(evento);
    if (ev != af.eventos.cend()) {
        const QString codTcm = ev->CODTCM.trimmed();
        if (!codTcm.isEmpty())
            codigo = e.tipoFolha + CodigoItemSIM(evento, codTcm);
        const QString flags = ev->FLAGS.leftJustified(2, u' ');
        const QString &natureza = ev->NATUREZA;
        const auto erro = [&](const QString &texto) {
            c.criticas.append({1, u'<' + evento + u'>' + texto +
                                      QStringLiteral(" no Cadastro de Eventos. (Informações TCM)")});
        };
        if (flags.at(0) == u' ')
            erro(QStringLiteral(" Tipo do Item Remuneratório inválido"));
        else if (flags.at(0) == u'1' && flags.at(1) == u' ')
            erro(QStringLiteral(" Classificação do Item Remuneratório inválido"));
        if (natureza.startsWith(u'P') && flags.at(0) == u'2')
            erro(QStringLiteral(" Tipo do Item Remuneratório incompatível (PROVENTO)"));
        if (natureza.startsWith(u'D') && flags.at(0) == u'1')
            erro(QStringLiteral(" Tipo do Item Remuneratório incompatível (DESCONTO)"));
        if (TipoItemTCM(flags, natureza) == QLatin1String("R")) {
            classe = flags.mid(1, 1).trimmed();
            if (classe.isEmpty())
                c.criticas.append(
                    {1, QStringLiteral("Classificação do Item Remuneratório(Informações TCM) inválido no "
                                       "Cadastro de Eventos.")});
        }
    }
    const auto declarado = af.declarados.constFind(codigo);
    if (declarado != af.declarados.cend() && declarado->trimmed() != classe.trimmed()) {
        c.criticas.append({2, QStringLiteral("Classificação do Item [") + nomeItem +
                                  QStringLiteral("] Remuneratório(ALTERADA) DE \"") + classe +
                                  QStringLiteral("\" PARA \"") + *declarado + u'"'});
        classe = *declarado;
    }
    c.codigo = codigo;
    c.classe = classe;
    c.valido =
        std::none_of(c.criticas.cbegin(), c.criticas.cend(), [](const auto &m) { return m.first == 1; });
    return c;
}

// The classification's messages written for the record; false when the item is not to be written.
bool aplicaClassificacao(GeradorSIM &g, const ClassificacaoAF::Classificado &c)
{
    for (const auto &[tipo, texto] : c.criticas)
        g.critica.GravarCritica(tipo, texto);
    return g.critica.registroValido();
}

// ClassificarItemTCM: a fixed column's item ("K1".."YC") of the agent.
void ClassificarItemTCM(GeradorSIM &g, ClassificacaoAF &af, const LinhaSIM &agente, const QString &item, double valor)
{
    g.critica.ErrosAntesRegistro = g.critica.QtdErros;
    // The 13th salary's social security, income tax and municipal pension are the month's.
    // Asked for every fixed column of every agent: told apart by its characters.
    QStringView evento = item;
    if (item.size() == 2 && item.at(0) == u'Y') {
        if (item.at(1) == u'A')
            evento = u"K8";
        else if (item.at(1) == u'B')
            evento = u"K9";
        else if (item.at(1) == u'C')
            evento = u"W1";
    }
    if (evento.size() != 2 || !evento.at(1).isDigit()) {
        g.critica.GravarCritica(1, QStringLiteral("Item <") + item + QStringLiteral("> Código INCORRETO."));
        return;
    }
    if (valor == 0)
        return; // most of an agent's fixed columns: nothing to write
    auto classificado = af.itensFixos.constFind(item);
    if (classificado == af.itensFixos.cend()) {
        const QString codigoEvento = evento.toString();
        const QChar grupo = codigoEvento.at(0);
        const QString codigo = g.execucao.tipoFolha +
                               (grupo == u'K'   ? QStringLiteral("90")
                                : grupo == u'W' ? QStringLiteral("91")
                                                : QStringLiteral("92")) +
                               codigoEvento.at(1);
        ClassificacaoAF::Classificado c = classificacaoAF(g.execucao, af, codigoEvento, codigo, item);
        const auto ev = af.eventos.constFind(codigoEvento);
        c.nomeDuplicado = ev == af.eventos.cend() || ev->CODEVENTO.isEmpty() ? item : ev->CODEVENTO;
        classificado = af.itensFixos.insert(item, std::move(c));
    }
    if (!aplicaClassificacao(g, *classificado)) {
        if (g.critica.MostrarErros)
            g.critica.GravarCritica(1, QStringLiteral("Item <") + item + QStringLiteral("> NÃO Gerado no AF."));
        g.critica.ErrosAntesRegistro = g.critica.QtdErros;
        return;
    }
    escreveItemAF(g, af, agente, classificado->codigo, valor, classificado->classe, item,
                  classificado->nomeDuplicado);
}

// An event of the servant's slots, its value summed over the slots holding it.
void classificaEventoAF(GeradorSIM &g, ClassificacaoAF &af, const LinhaSIM &agente, const QString &evento, double valor)
{
    g.critica.ErrosAntesRegistro = g.critica.QtdErros;
    auto classificado = af.eventosSlots.constFind(evento);
    if (classificado == af.eventosSlots.cend()) {
        const auto ev = af.eventos.constFind(evento);
        classificado = af.eventosSlots.insert(
            evento,
            classificacaoAF(g.execucao, af, evento,
                            codigoItem(g.execucao, evento, ev == af.eventos.cend() ? QString() : ev->CODTCM),
                            evento));
    }
    if (!aplicaClassificacao(g, *classificado)) {
        if (g.critica.MostrarErros)
            g.critica.GravarCritica(1, QStringLiteral("Item <") + evento + QStringLiteral("> NÃO Gerado no AF.") +
                                           formatFloat(u"#,##0.00", valor));
        g.critica.ErrosAntesRegistro = g.critica.QtdErros;
        return;
    }
    escreveItemAF(g, af, agente, classificado->codigo, valor, classificado->classe, evento, evento);
}

struct FolhaDoServidor {
    QString tipo;
    QDate emissao;
    bool existe = false;
};

// The servant's row in the payroll lists whose type is one of `tipos` (or none of them, `exceto`).
FolhaDoServidor folhaDoServidor(const QHash<QString, QList<ListaFolhaSIM>> &listas, const QString &matricula,
                                const QString &tipos, bool exceto)
{
    const auto doServidor = listas.constFind(matricula);
    if (doServidor == listas.cend())
        return {};
    for (const ListaFolhaSIM &r : *doServidor) {
        const QString tipo = r.TIPOFOLHA.trimmed();
        if (tipo.size() == 1 && tipos.contains(tipo) != exceto)
            return {tipo, r.DTEMISSAO, true};
    }
    return {};
}

const char *const kItensFixos[][2] = {{"K1", "SALARIO"}, {"K2", "VALAULAS"}, {"K3", "VALEXTRAS"}, {"K4", "VALADNOT"},
                                      {"K5", "POGIZ"},   {"K6", "ADIANTA"},  {"K7", "VALFALTAS"}, {"K8", "INSS"},
                                      {"K9", "IRRF"},    {"W1", "IMPOSTO"},  {"W2", "ISS"},       {"W3", "VALVT"},
                                      {"W4", "VALCS"},   {"W5", "SALFAM"}};
const char *const kItensRescisao[][2] = {{"W6", "AVISOPREV"}, {"W7", "FERIASPROP"}, {"W8", "FERIASVEN"},
                                         {"W9", "ADICFERIAS"}, {"Y1", "SAL13PROP"},  {"Y2", "INSS13"},
                                         {"Y3", "IMPOSTO13"},  {"Y4", "IRRFFER"},    {"Y5", "IRRF13"}};
// The final 13th salary, as the tables route reports it.
const char *const kItensDecimoFinal[][2] = {{"Y0", "SALARIO13"}, {"Y6", "OUTRASVANT"}, {"Y7", "DESCADIANT"},
                                            {"Y8", "ADIANTA13"}, {"YA", "INSS13"},     {"YB", "IRRF13"},
                                            {"YC", "IMPOSTO13"}};

// The item codes of one of the tables above, as texts: made once for the run, asked of every servant.
template <size_t N>
QStringList codigosDe(const char *const (&itens)[N][2])
{
    QStringList l;
    for (const auto &item : itens)
        l << QLatin1String(item[0]);
    return l;
}

const QString kMarcadorAgenteAF =
    QStringLiteral("<<<<<< AGENTE PUBLICO NA FOLHA NÃO INFORMADO (VER AGENTES PUBLICOS) >>>>>>");

// The payroll lists' rows by registration, in their order.
QHash<QString, QList<ListaFolhaSIM>> porMatricula(QList<ListaFolhaSIM> &&linhas)
{
    QHash<QString, QList<ListaFolhaSIM>> listas;
    listas.reserve(linhas.size());
    for (ListaFolhaSIM &r : linhas) {
        QString matricula = r.MATRICULA;
        listas[matricula].append(std::move(r));
    }
    return listas;
}

// The payroll tables AF959 reads (the month's, then the complementary one where there is one) and the columns
// of their amounts: the fixed columns, VALEXTRA1, VALOR1..VALOR17 and the codes COD1..COD17 (slots 11-17 only
// where the table has them); a slot's amount only where it has a code.
struct FolhasAF959 {
    QStringList tabelas, numeros, codigos;
};
FolhasAF959 folhasAF959(const Context &c)
{
    FolhasAF959 f;
    const QString complementar =
        NomeTabelaEntidade(c.entityCode, 2, ExtensaoComplementar(c.numeroMes().toInt()));
    f.tabelas << NomeTabelaEntidade(c.entityCode, 2, c.mes());
    if (kinds::existeArquivo(c.folder, complementar))
        f.tabelas << complementar;
    for (const auto &item : kItensFixos)
        f.numeros << QLatin1String(item[1]);
    f.numeros << QStringLiteral("VALEXTRA1");
    for (int slot = 1; slot <= 17; ++slot) {
        f.numeros << QStringLiteral("VALOR%1").arg(slot);
        f.codigos << QStringLiteral("COD%1").arg(slot);
    }
    return f;
}

} // namespace

std::future<LidosAF959> leituraAF959(const ExecucaoSIM &e)
{
    const Context &c = e.contexto;
    return aParte([pasta = c.connection->folder(), ano = c.year, mes = c.numeroMes(), f = folhasAF959(c)] {
        // A read that fails is left to AF959, which makes it again where it always did (and fails there).
        const auto lido = [](const auto &le) -> decltype(le()) {
            try {
                return le();
            } catch (...) {
                return std::nullopt;
            }
        };
        LidosAF959 l;
        l.tabelas = f.tabelas;
        if (std::optional<QList<ListaFolhaSIM>> listas = lido([&] { return listasLidas(pasta, ano, mes); }))
            l.listas = porMatricula(std::move(*listas));
        for (const QString &tabela : f.tabelas)
            l.folhas.push_back(
                lido([&] { return valoresLidos(pasta, tabela, f.numeros, f.codigos, f.codigos.size()); }));
        return l;
    });
}

bool GerarArquivoAF959(ExecucaoSIM &e, const QString &arquivo, std::future<LidosAF959> *lidos)
{
    const Context &c = e.contexto;
    const selection::OpcoesArquivoSIM &o = c.selection.sim;
    const int mes = c.numeroMes().toInt();
    // The 13th salary paid in the month: the advance (MESADIANT) and the final payment (FGTS13B).
    QHash<QString, RegistroSIM> adiantamento13, final13;
    const QString decimo = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
    QSet<QString> colunasDecimo{QStringLiteral("MATRICULA"), QStringLiteral("MESADIANT"), QStringLiteral("FGTS13B"),
                                QStringLiteral("SALARIO13"), QStringLiteral("ADIANTA13")};
    for (const auto &item : kItensDecimoFinal)
        colunasDecimo.insert(QLatin1String(item[1]));
    if (kinds::existeArquivo(c.folder, decimo))
        for (const RegistroSIM &r : selecionaTudo(e, decimo, QStringLiteral("DECIMO"), colunasDecimo)) {
            if (r.value(QStringLiteral("MESADIANT")).toInt() == mes)
                adiantamento13.insert(textoDe(r, "MATRICULA"), r);
            if (r.value(QStringLiteral("FGTS13B")).toInt() == mes && r.value(QStringLiteral("SALARIO13")).toDouble() > 0)
                final13.insert(textoDe(r, "MATRICULA"), r);
        }
    // Terminations paid in the month.
    QHash<QString, RegistroSIM> rescisoes;
    const QString rescisao = NomeTabelaEntidade(c.entityCode, 28, QStringLiteral("DBF"));
    if (kinds::existeArquivo(c.folder, rescisao))
        for (const RegistroSIM &r :
             seleciona(e, QStringLiteral("SELECT * FROM \"") + rescisao +
                              QStringLiteral("\" RESCISAO WHERE (ANORESC = :ANO) AND (MESRESC = :MES)"),
                       {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}}))
            rescisoes.insert(textoDe(r, "MATRICULA"), r);
    // The payroll's lists and amounts read before, where they could be.
    const FolhasAF959 folhas = folhasAF959(c);
    std::optional<LidosAF959> lidosAntes;
    if (lidos && lidos->valid())
        lidosAntes = lidos->get();
    QHash<QString, QList<ListaFolhaSIM>> listas;
    if (lidosAntes && lidosAntes->listas) {
        listas = std::move(*lidosAntes->listas);
    } else {
        std::optional<QList<ListaFolhaSIM>> listasDoMes = listasLidas(*c.connection, c.year, c.numeroMes());
        if (!listasDoMes)
            listasDoMes = listasPorConsulta(*c.connection, c.year, c.numeroMes());
        listas = porMatricula(std::move(*listasDoMes));
    }

    GeradorSIM g(e, QStringLiteral("AF959"),
                 QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Agentes Públicos da Folha"), arquivo, int(e.servidores.size()));
    ClassificacaoAF af{
        {}, e.chavesGuardadas(QStringLiteral("CR956"), 1, 68, formaAgenteSIM), {}, 0, {}, {}, {}, {}, {}, {}};
    af.concedidos.desmarca(kNoAF);
    for (const QString &linha : e.armazem.linhas(QStringLiteral("IR954")))
        af.declarados.insert(linha.mid(12, 4), linha.mid(241, 1));
    for (const RegistroSIM &ev : e.eventos)
        af.eventos.insert(textoDe(ev, "CODEVENTO"), {textoDe(ev, "CODEVENTO"), textoDe(ev, "CODTCM"),
                                                     ev.value(QStringLiteral("FLAGS")).toString(), textoDe(ev, "NATUREZA")});

    // The payroll's amounts the items are made of.
    const QStringList &tabelas = folhas.tabelas, &numerosFolha = folhas.numeros,
                      &codigosFolha = folhas.codigos;
    const qsizetype extra1 = qsizetype(std::size(kItensFixos)), valor1 = extra1 + 1,
                    extras = numerosFolha.indexOf(QStringLiteral("VALEXTRAS")); // VALEXTRA1 added to it
    QSet<QString> colunasFolha(numerosFolha.cbegin(), numerosFolha.cend());
    colunasFolha.unite(QSet<QString>(codigosFolha.cbegin(), codigosFolha.cend())).insert(QStringLiteral("MATRICULA"));
    const QStringList itensFixos = codigosDe(kItensFixos), itensRescisao = codigosDe(kItensRescisao),
                      itensDecimo = codigosDe(kItensDecimoFinal);
    const QString competencia = c.year + c.numeroMes(), ultimoDia = DataSIM(e.fimMes());
    for (int passo = 0; passo < tabelas.size(); ++passo) {
        std::optional<FolhaPorMatricula> lida;
        if (lidosAntes && lidosAntes->tabelas == tabelas)
            lida = std::move(lidosAntes->folhas[size_t(passo)]);
        if (!lida)
            lida = valoresLidos(*c.connection, tabelas.at(passo), numerosFolha, codigosFolha,
                                codigosFolha.size());
        if (!lida)
            lida = valoresDe(
                seleciona(e,
                          QStringLiteral("SELECT * FROM \"") + tabelas.at(passo) + QStringLiteral("\" FOLHA"),
                          {}, colunasFolha),
                numerosFolha, codigosFolha, codigosFolha.size());
        const FolhaPorMatricula &folha = *lida;
        if (passo > 0) {
            g.critica.abreBloco(QStringLiteral("ARQUIVO: Agentes Públicos da Folha"), QDir::toNativeSeparators(arquivo));
            c.progress(QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"), 1,
                       int(e.servidores.size()));
        }
        for (const ServidorSIM &s : e.servidores) {
            g.registro(e.cabecalho(s));
            const QString &matricula = s.MATRICULA;
            const auto pagamento = folha.constFind(matricula);
            if (pagamento == folha.cend())
                continue;
            const QString parametros = ParametrosSIM(e, s);
            const DadosTCMSIM *dados = e.dadosTCM(s);
            // The agent's fields 1 to 12 for a payroll of the given types.
            auto prefixo = [&](LinhaSIM &l, const FolhaDoServidor &f, bool normal, const QString &semFolha,
                               const QString &semEmissao) {
                l.texto(1, QStringLiteral("959"));
                l.texto(2, e.municipio);
                l.numero(3, e.versao);
                if (!g.orgaos(l, s))
                    return false;
                l.numero(6, competencia);
                if (normal && o.Check_FOLHANORMAL) {
                    l.texto(7, QStringLiteral("AN"));
                } else {
                    if (!f.existe && !semFolha.isEmpty())
                        g.critica.GravarCritica(1, semFolha);
                    l.texto(7, TipoFolhaTCM(f.tipo));
                }
                if (o.Check_ULTDIA)
                    l.numero(8, ultimoDia);
                else
                    data(g, l, 8, f.emissao, semEmissao, QStringLiteral("00000000"));
                g.cpf(l, s, 9);
                l.texto(10, TraduzirCodigo(TabelaFormaIngresso, QStringView(parametros).mid(0, 1)));
                l.texto(11, TraduzirCodigo(TabelaRelacao, QStringView(parametros).mid(1, 1)));
                l.texto(12, dados ? dados->NUMDECRETO.trimmed() : QString());
                return true;
            };
            LinhaSIM agente = g.linha();
            const QString complementares = QStringLiteral("BEH");
            if (!prefixo(agente, folhaDoServidor(listas, matricula, complementares, passo == 0), true,
                         QStringLiteral("Agente não Consta na Folha - Geração da Folha."),
                         QStringLiteral("DATA DE EMISSÃO DA FOLHA NÃO Informada - Geração da Folha.")))
                continue;
            if (!g.critica.registroValido()) {
                if (g.critica.MostrarErros)
                    g.critica.linha(kMarcadorAgenteAF);
                continue;
            }
            for (qsizetype i = 0; i < extra1; ++i) {
                double valor = pagamento->numeros[size_t(i)];
                if (i == extras)
                    valor += pagamento->numeros[size_t(extra1)];
                ClassificarItemTCM(g, af, agente, itensFixos.at(i), valor);
            }
            // The events of slots 1-9 and 11-17, one line per code with the sum of its slots.
            // In the order the codes first appear; a few slots, so searched in place.
            std::vector<std::pair<QString, double>> somas;
            for (int slot = 1; slot <= 17; ++slot) {
                const QString &cod = pagamento->textos[slot - 1];
                const double valor = pagamento->numeros[size_t(valor1 + slot - 1)];
                if (cod.isEmpty() || valor == 0)
                    continue;
                const auto it = std::find_if(somas.begin(), somas.end(), [&](const auto &s) { return s.first == cod; });
                if (it == somas.end())
                    somas.emplace_back(cod, valor);
                else
                    it->second += valor;
            }
            for (const auto &[cod, soma] : somas)
                if (soma != 0)
                    classificaEventoAF(g, af, agente, cod, soma);
            if (passo > 0)
                continue;
            // Terminations and the 13th salary are paid once, with the month's payroll.
            const auto resc = rescisoes.constFind(matricula);
            for (qsizetype i = 0; i < itensRescisao.size(); ++i)
                ClassificarItemTCM(g, af, agente, itensRescisao.at(i),
                                   valorDe(resc == rescisoes.cend() ? nullptr : &*resc, kItensRescisao[i][1]));
            const auto adiantado = adiantamento13.constFind(matricula), pago = final13.constFind(matricula);
            if (adiantado == adiantamento13.cend() && pago == final13.cend())
                continue;
            g.critica.ErrosAntesRegistro = g.critica.QtdErros;
            LinhaSIM agente13 = g.linha();
            prefixo(agente13, folhaDoServidor(listas, matricula, QStringLiteral("CFI"), false), false, QString(),
                    QStringLiteral("DATA DE EMISSÃO DA FOLHA NÃO Informada - Geração da Folha.13º"));
            if (!g.critica.registroValido()) {
                if (g.critica.MostrarErros)
                    g.critica.linha(kMarcadorAgenteAF);
                continue;
            }
            if (adiantado != adiantamento13.cend())
                ClassificarItemTCM(g, af, agente13, QStringLiteral("Y9"), valorDe(&*adiantado, "ADIANTA13"));
            if (pago != final13.cend())
                for (qsizetype i = 0; i < itensDecimo.size(); ++i)
                    ClassificarItemTCM(g, af, agente13, itensDecimo.at(i), valorDe(&*pago, kItensDecimoFinal[i][1]));
        }
    }
    g.conclui();
    if (af.gravadas > 0)
        return true;

    // No agent item at all: the month's delivery is undone.
    for (const QString &f : std::as_const(e.ArquivosGerados))
        QFile::remove(f);
    e.ArquivosGerados.clear();
    e.armazem.limpaMes(LayoutSIM::tipos());
    e.armazem.compacta(c.progresso);
    Mensagem(6, QStringLiteral("Erro na Geração dos Arquivos do SIM,\nTodos os Registro do Mês Foram Excluidos !!!"));
    return false;
}

} // namespace krd::files
