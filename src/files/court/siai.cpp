#include "files/court/siai.h"

#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "data/tablenames.h"
#include "files/court/consultas_tribunal.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/layout.h"
#include "files/selecao_colunas.h"
#include "files/sim/codigos_sim.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace krd::files::court {

namespace {

const int kTamanho = 160;

const Layout kRegistro0 = {
    {nullptr, 1, 1, Fixo, "0"},     {"PESSOAL", 2, 10, Texto}, {"ANO", 12, 4, Texto},
    {"BIMESTRE", 16, 2, Numero},    {"TIPO", 18, 1, Texto},    {"DATA", 19, 10, Texto},
    {"HORA", 29, 8, Texto},         {"ORGAO", 37, 4, Texto},   {"NOME_ORGAO", 41, 100, Texto},
    {"SEQ", 151, 10, Numero},
};
const Layout kRegistro2 = {
    {nullptr, 1, 1, Fixo, "2"}, {"CODIGO", 2, 10, Texto}, {"CARGO", 12, 60, Texto}, {"TIPO", 72, 2, Numero}};
const Layout kRegistro3 = {{nullptr, 1, 1, Fixo, "3"}, {"CODIGO", 2, 10, Texto}, {"DESCRICAO", 12, 60, Texto}};
const Layout kRegistro4 = {
    {nullptr, 1, 1, Fixo, "4"}, {nullptr, 2, 4, Fixo, "0001"}, {"NIVEL", 6, 40, Texto}};
const Layout kRegistro7 = {
    {nullptr, 1, 1, Fixo, "7"},     {"CPF", 3, 14, Texto},        {"NOME", 18, 60, Texto},
    {"IDENTIDADE", 78, 15, Numero}, {"TITULO", 93, 15, Numero},   {"NASCIMENTO", 108, 10, Texto},
    {"SEXO", 118, 1, Texto},        {"INSTRUCAO", 119, 2, Numero}, {"SEQ", 151, 10, Numero},
};
const Layout kRegistro8 = {
    {nullptr, 1, 1, Fixo, "8"},      {"CPF", 3, 14, Texto},           {"MATRICULA", 18, 10, Texto},
    {nullptr, 28, 2, Fixo, "01"},    {"SITUACAO", 30, 1, Texto},      {"ORGAO", 31, 10, Texto},
    {"LOTACAO", 45, 10, Texto},      {"INGRESSO", 55, 2, Texto},      {"ADMISSAO", 57, 10, Texto},
    {"TIPO_DESLIG", 67, 2, Texto},   {"DATA_DESLIG", 69, 10, Texto},  {"BASE", 79, 14, Numero},
    {"OUTROS_PROV", 93, 14, Numero}, {"INSS", 107, 14, Numero},       {"IRRF", 121, 14, Numero},
    {"OUTROS_DESC", 135, 14, Numero}, {"SEQ", 151, 10, Numero},
};
const Layout kRegistro9 = {{nullptr, 1, 1, Fixo, "9"}, {"SEQ", 151, 10, Numero}};

QString ddmmaaaa(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A blank bond is in no list (an empty text "occurs" in every text).
bool naLista(const QString &lista, const QString &sistema)
{
    return !sistema.isEmpty() && lista.contains(sistema);
}

// The pay of one servant over the period, in cents.
struct Totais {
    qint64 base = 0, outrosProventos = 0, inss = 0, irrf = 0, outrosDescontos = 0;
    bool achado = false;
};

struct Desligamento {
    QString tipo;
    QDate data;
};

// A selected servant: the columns of the selection the file takes (codes trimmed, names as read).
struct ServidorSIAI {
    QString MATRICULA, NOME, CPF, IDENTIDADE, TITELEITOR, SEXO, GRINSTR, FUNCAO, FUNCAO_LIDA, LOTACAO, SISTEMA;
    QDate DTNASC, DTADMISSAO;
};

// The servant of a selection's row; `valor` gives a column's value by name.
template <class Valor>
ServidorSIAI servidorDe(Valor valor)
{
    auto texto = [&](const char *coluna) { return valor(coluna).toString().trimmed(); };
    ServidorSIAI s;
    s.MATRICULA = texto("MATRICULA");
    s.NOME = valor("NOME").toString();
    s.CPF = texto("CPF");
    s.IDENTIDADE = texto("IDENTIDADE");
    s.TITELEITOR = valor("TITELEITOR").toString();
    s.SEXO = texto("SEXO");
    s.GRINSTR = texto("GRINSTR");
    s.FUNCAO_LIDA = valor("FUNCAO").toString();
    s.FUNCAO = s.FUNCAO_LIDA.trimmed();
    s.LOTACAO = texto("LOTACAO");
    s.SISTEMA = texto("SISTEMA");
    s.DTNASC = dataDoValor(valor("DTNASC"));
    s.DTADMISSAO = dataDoValor(valor("DTADMISSAO"));
    return s;
}

// The payroll columns the totals take.
struct ColunasFolha {
    int matricula, salario, inss, irrf;
    std::vector<int> outrosProventos, outrosDescontos;
    std::vector<std::pair<int, int>> eventos; // the slots the table has: code and amount columns
};

// One section's block in the log: its title, the output file and its own counts.
struct Secao {
    Secao(const Context &c, const QString &titulo, const QString &arquivo)
        : critica(*c.criticas, c.selection.siai.Check_ERROS_SIAI, c.selection.siai.Check_AVISOS_SIAI,
                  OpcoesCritica{77, 77, false, false})
    {
        critica.abreBloco(u'=', 86, {{titulo, 86}, {arquivo, 78}}, 86);
    }
    Critica critica;
};

class GeradorSIAI {
public:
    GeradorSIAI(const Context &c, const QList<ServidorSIAI> &pessoal, const QString &arquivo)
        : c(c), pessoal(pessoal), arquivo(arquivo), o(c.selection.siai)
    {
        ultimoMes = 2 * (o.COMB_COMP_SIAI + 1);
    }

    ResultadoSIAI gera()
    {
        leTabelas();
        txt.AbrirArquivo(arquivo);
        txt.DefinirTamanho(kTamanho);
        cabecalho();
        cargos();
        lotacoes();
        nivel();
        servidores();
        folhas();
        Registro(kRegistro9, QStringLiteral("9")).numero("SEQ", ++seq).grava(txt);
        txt.FecharArquivo();
        r.sequencia = seq;
        c.progress(QString(), 3, 0);
        return r;
    }

private:
    void leTabelas()
    {
        const QString mes = c.mes();
        QString sql = AjustaNomeTabelas(
            QStringLiteral("SELECT Cargo.CODIGO, Cargo.CARGO, Krdw9905.TIPOCARGO FROM \"KRDDXX05.MMM\" Cargo "
                           "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Cargo.CODIGO) "
                           "ORDER BY Cargo.CODIGO"),
            c.entityCode, mes);
        cargosMes = consulta(c, sql);
        lotacoesMes = consulta(c, QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"") +
                                      NomeTabelaEntidade(c.entityCode, 6, mes) +
                                      QStringLiteral("\" Lotacao ORDER BY CODIGO"));
        if (existeTabela(c, QStringLiteral("KRDW9915.DBF"))) {
            LeituraConsulta l(c, QStringLiteral("SELECT MATRICULA, PARAMTCM FROM \"KRDW9915.DBF\" Krdw9915"));
            const int matricula = l.coluna("MATRICULA"), param = l.coluna("PARAMTCM");
            while (l.proxima()) {
                const QString m = l.texto(matricula);
                int &linhas = linhasComplemento[m];
                if (++linhas == 1)
                    paramTcm.insert(m, l.valor(param).toString());
            }
        }
        // The latest termination of the year within the period.
        if (existeTabela(c, QStringLiteral("KRDW9928.DBF")))
            for (const QVariantMap &l : consulta(
                     c,
                     QStringLiteral("SELECT MATRICULA, MESRESC, TIPDESLIG, DATDESLIG FROM \"KRDW9928.DBF\" "
                                    "Rescisao WHERE ANORESC = :ANO ORDER BY ANORESC, MESRESC"),
                     {{QStringLiteral("ANO"), c.year}})) {
                const int m = texto(l, "MESRESC").toInt();
                if (m >= 1 && m <= ultimoMes)
                    desligamentos.insert(texto(l, "MATRICULA"), {texto(l, "TIPDESLIG"), dataDe(l, "DATDESLIG")});
            }
        for (const QVariantMap &l :
             consulta(c, QStringLiteral("SELECT CODIGO, NATUREZA FROM \"KRDD9910.DBF\" Eventos")))
            natureza.insert(texto(l, "CODIGO"), texto(l, "NATUREZA"));
        for (int m = 1; m <= ultimoMes; ++m) {
            const QString tabela = NomeTabelaEntidade(c.entityCode, 2, ExtensaoMes(m));
            if (!existeTabela(c, tabela))
                continue;
            LeituraConsulta l(c, QStringLiteral("SELECT * FROM \"") + tabela + QStringLiteral("\" A"));
            ColunasFolha f{l.coluna("MATRICULA"), l.coluna("SALARIO"), l.coluna("INSS"), l.coluna("IRRF"), {}, {}, {}};
            for (const char *col : {"VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ", "SALFAM"})
                f.outrosProventos.push_back(l.coluna(col));
            for (const char *col : {"ADIANTA", "VALFALTAS", "IMPOSTO", "ISS", "VALVT", "VALCS"})
                f.outrosDescontos.push_back(l.coluna(col));
            // Event slots 11-17 when the table has them.
            for (int i = 1; i <= 17; ++i) {
                const int cod = l.coluna(qPrintable(QStringLiteral("COD%1").arg(i)));
                if (i != 10 && cod >= 0)
                    f.eventos.push_back({cod, l.coluna(qPrintable(QStringLiteral("VALOR%1").arg(i)))});
            }
            while (l.proxima())
                soma(totais[l.texto(f.matricula)], l, f);
        }
    }

    void soma(Totais &t, const LeituraConsulta &l, const ColunasFolha &f)
    {
        t.achado = true;
        auto positivo = [&](int coluna) {
            const qint64 v = centavos(l.valor(coluna).toDouble());
            return v > 0 ? v : 0;
        };
        t.base += positivo(f.salario);
        for (const int col : f.outrosProventos)
            t.outrosProventos += positivo(col);
        t.inss += positivo(f.inss);
        t.irrf += positivo(f.irrf);
        for (const int col : f.outrosDescontos)
            t.outrosDescontos += positivo(col);
        // Event slots whatever their sign.
        for (const auto &[cod, valor] : f.eventos) {
            const QString codigo = l.valor(cod).toString().trimmed();
            const auto n = natureza.constFind(codigo);
            if (codigo.isEmpty() || n == natureza.cend())
                continue;
            const qint64 v = centavos(l.valor(valor).toDouble());
            (*n == QLatin1String("P") ? t.outrosProventos : t.outrosDescontos) += v;
        }
    }

    void cabecalho()
    {
        Secao s(c, QStringLiteral("CABEÇALHO DO ARQUIVO"), arquivo);
        const QDateTime agora = c.agora();
        Registro(kRegistro0, QStringLiteral("0"))
            .texto("PESSOAL", QStringLiteral("PESSOAL"))
            .texto("ANO", c.year)
            .numero("BIMESTRE", o.COMB_COMP_SIAI + 1)
            .texto("TIPO", o.CheckBox_REGERA ? QStringLiteral("R") : QStringLiteral("O"))
            .texto("DATA", agora.date().toString(QStringLiteral("dd/MM/yyyy")))
            .texto("HORA", agora.time().toString(QStringLiteral("HH:mm:ss")))
            .texto("ORGAO", c.config.Edit_CODORGAO_SIAI)
            .texto("NOME_ORGAO", c.config.Edit_NOMEORGAO_SIAI)
            .numero("SEQ", ++seq)
            .grava(txt);
        s.critica.registroGravado();
        s.critica.fechaBloco();
    }

    void cargos()
    {
        Secao s(c, QStringLiteral("REGISTROS DE CARGOS"), arquivo);
        const QString painel = QStringLiteral(" Gerando cargos ... Aguarde!!!");
        c.progress(painel, 1, int(cargosMes.size()));
        QSet<QString> funcoes;
        for (const ServidorSIAI &p : pessoal)
            funcoes.insert(p.FUNCAO);
        Registro reg(kRegistro2, QStringLiteral("2"));
        int passo = 0;
        for (const QVariantMap &l : cargosMes) {
            c.progress(painel, 5, ++passo);
            const QString codigo = texto(l, "CODIGO");
            if (!funcoes.contains(codigo))
                continue;
            s.critica.abreRegistro(QString());
            reg.limpa();
            reg.texto("CODIGO", codigo).texto("CARGO", l.value(QStringLiteral("CARGO")).toString());
            const QString tipo = l.value(QStringLiteral("TIPOCARGO")).toString();
            const int lugar = tipo.trimmed().size() == 1
                                  ? int(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").indexOf(tipo.trimmed())) + 1
                                  : 0;
            if (lugar > 0)
                reg.numero("TIPO", lugar);
            else
                s.critica.GravarCritica(1, QStringLiteral("< ") + tipo + QStringLiteral("> Tipo Cargo inválido"));
            reg.monta(txt);
            s.critica.GravarProblemas(txt);
            if (s.critica.registroValido()) {
                cargosGravados.insert(codigo);
                txt.GravarLinha();
                s.critica.registroGravado();
                ++r.cargos;
            } else {
                s.critica.linha(QStringLiteral(">>>>>>>>> CARGO ") + codigo + QLatin1Char('-') +
                                texto(l, "CARGO") + QStringLiteral("<<<<<<<<<"));
            }
        }
        fecha(s);
    }

    void lotacoes()
    {
        Secao s(c, QStringLiteral("REGISTROS DE LOTAÇÕES"), arquivo);
        const QString painel = QStringLiteral(" Gerando Lotações ... Aguarde!!!");
        c.progress(painel, 1, int(lotacoesMes.size()));
        QSet<QString> usadas;
        for (const ServidorSIAI &p : pessoal)
            usadas.insert(p.LOTACAO);
        Registro reg(kRegistro3, QStringLiteral("3"));
        int passo = 0;
        for (const QVariantMap &l : lotacoesMes) {
            c.progress(painel, 5, ++passo);
            if (!usadas.contains(texto(l, "CODIGO")))
                continue;
            s.critica.abreRegistro(QString());
            reg.limpa();
            reg.texto("CODIGO", texto(l, "CODIGO")).texto("DESCRICAO", l.value(QStringLiteral("DESCRICAO")).toString());
            reg.monta(txt);
            s.critica.GravarProblemas(txt);
            if (s.critica.registroValido()) {
                txt.GravarLinha();
                s.critica.registroGravado();
                ++r.lotacoes;
            }
        }
        fecha(s);
    }

    void nivel()
    {
        Registro(kRegistro4, QStringLiteral("4")).texto("NIVEL", QStringLiteral("NIVEL BASICO")).grava(txt);
    }

    // The tests the servant and pay records share; `n` the name of the messages.
    void confereCadastro(Critica &k, const ServidorSIAI &p, const QString &n, QString &ingresso, QString &situacao)
    {
        const QString &m = p.MATRICULA;
        ingresso = FormaIngressoSIAI(paramTcm.value(m));
        if (ingresso.isEmpty())
            k.GravarCritica(1, QStringLiteral(" Forma de ingresso do sevidor ") + m + QLatin1Char(' ') + n +
                                   QStringLiteral(" não preenchido."));
        situacao = SituacaoSIAI(c.config, p.SISTEMA);
        if (situacao.isEmpty())
            k.GravarCritica(1, QStringLiteral(" Situação funcional do servidor ") + m + QLatin1Char(' ') + n +
                                   QStringLiteral(" vazia.  >>>"));
    }

    void confereCPF(Critica &k, const ServidorSIAI &p)
    {
        const QString resposta = ValidaCPFFuncionario(p.CPF, true);
        if (resposta != QLatin1String("Ok"))
            k.GravarCritica(1, MensagemCPFFuncionario(resposta));
    }

    void servidores()
    {
        Secao s(c, QStringLiteral("REGISTROS DE SERVIDORES"), arquivo);
        const QString painel = QStringLiteral(" Gerando servodores ... Aguarde!!!");
        c.progress(painel, 1, int(pessoal.size()));
        Registro reg(kRegistro7, QStringLiteral("7"));
        Critica &k = s.critica;
        int passo = 0;
        for (const ServidorSIAI &p : pessoal) {
            c.progress(painel, 5, ++passo);
            const QString &m = p.MATRICULA;
            const QString n = CompletaDireita(p.NOME, 30);
            k.abreRegistro(QString());
            reg.limpa();
            confereCPF(k, p);
            reg.texto("CPF", p.CPF).texto("NOME", p.NOME);
            const QString &identidade = p.IDENTIDADE;
            if (identidade.isEmpty())
                k.GravarCritica(1, QStringLiteral("Número da Identidade NÃO Informado - Cadastro Pessoal."));
            else if (!ehNumero(identidade))
                k.GravarCritica(1, QStringLiteral("Número da Identidade inválida"));
            else
                reg.numero("IDENTIDADE", identidade.toLongLong());
            // The column holds the card's number (1-14), its zone (15-17) and section (18-20).
            const QString titulo = p.TITELEITOR.left(14).trimmed();
            if (titulo.isEmpty() || titulo == QString(11, titulo.at(0)) || SoNumeros(titulo) == 0)
                k.GravarCritica(1, QStringLiteral("Número do Título de Eleitor inválido no Funcionário."));
            else
                reg.numero("TITULO", SoNumeros(titulo));
            const QDate &nascimento = p.DTNASC;
            if (nascimento.isValid())
                reg.texto("NASCIMENTO", ddmmaaaa(nascimento));
            else
                k.GravarCritica(1, QStringLiteral("DATA NASCIMENTO NÃO INFORMADA."));
            const QString &sexo = p.SEXO;
            if (sexo == QLatin1String("1") || sexo == QLatin1String("2"))
                reg.texto("SEXO", sexo == QLatin1String("1") ? QStringLiteral("M") : QStringLiteral("F"));
            else
                k.GravarCritica(1, QStringLiteral("SEXO INVÁLIDO."));
            const QString &instrucao = p.GRINSTR;
            if (!ehNumero(instrucao) || instrucao.toLongLong() == 0)
                k.GravarCritica(1, QStringLiteral("GRAU DE INSTRUÇÕES INVÁLIDO."));
            else
                reg.numero("INSTRUCAO", instrucao.toLongLong());
            if (!linhasComplemento.contains(m))
                k.GravarCritica(1, QStringLiteral(" servidor ") + m + QLatin1Char(' ') + n +
                                       QStringLiteral(" não localizado no cadastro complementar"));
            QString ingresso, situacao;
            confereCadastro(k, p, n, ingresso, situacao);
            if (!cargosGravados.contains(p.FUNCAO))
                k.GravarCritica(1, QStringLiteral(" Cargo <") + p.FUNCAO_LIDA +
                                       QStringLiteral("> não localizado na geração"));
            reg.numero("SEQ", seq + 1);
            reg.monta(txt);
            k.GravarProblemas(txt);
            if (k.registroValido()) {
                servidoresGravados.insert(m);
                ++seq;
                txt.GravarLinha();
                k.registroGravado();
                ++r.servidores;
            } else {
                k.linha(QStringLiteral("<<<<<<< Servidor ") + m + QLatin1Char(' ') + n +
                        QStringLiteral(" não informado >>>>>>>>>>"));
            }
        }
        fecha(s);
    }

    void folhas()
    {
        Secao s(c, QStringLiteral("REGISTROS DAS FOLHAS"), arquivo);
        const QString painel = QStringLiteral(" Gerando folha ... Aguarde!!!");
        c.progress(painel, 1, int(pessoal.size()));
        Registro reg(kRegistro8, QStringLiteral("8"));
        Critica &k = s.critica;
        int passo = 0;
        for (const ServidorSIAI &p : pessoal) {
            c.progress(painel, 5, ++passo);
            const QString &m = p.MATRICULA;
            const QString n = CompletaDireita(p.NOME, 30);
            k.abreRegistro(QString());
            reg.limpa();
            if (linhasComplemento.value(m) > 1)
                k.GravarCritica(1, m + QStringLiteral(" com mais de um registro no KRDW9915"));
            const Totais t = totais.value(m);
            if (!t.achado)
                k.GravarCritica(1, m + QLatin1Char(' ') + n + QStringLiteral(" não localizado na folha."));
            if (!servidoresGravados.contains(m))
                k.GravarCritica(1, QStringLiteral("servidor ") + m + QStringLiteral(" não lcalizada nos servidores vazio."));
            confereCPF(k, p);
            QString ingresso, situacao;
            confereCadastro(k, p, n, ingresso, situacao);
            reg.texto("CPF", p.CPF)
                .texto("MATRICULA", m)
                .texto("SITUACAO", situacao)
                .texto("ORGAO", c.config.Edit_CODORGAO_SIAI)
                .texto("LOTACAO", p.LOTACAO)
                .texto("INGRESSO", ingresso);
            const QDate &admissao = p.DTADMISSAO;
            if (admissao.isValid())
                reg.texto("ADMISSAO", ddmmaaaa(admissao));
            else
                k.GravarCritica(1, QStringLiteral("DATA DE ADMISSÃO DO SERVIDOR ") + m + QLatin1Char(' ') + n +
                                       QStringLiteral(" NÃO INFORMADA."));
            const auto d = desligamentos.constFind(m);
            if (d != desligamentos.cend()) {
                const int lugar = d->tipo.size() == 1 ? int(QStringLiteral("ABCDEFGHIJ").indexOf(d->tipo)) + 1 : 0;
                reg.texto("TIPO_DESLIG", lugar > 0 ? QStringLiteral("%1").arg(lugar, 2, 10, QLatin1Char('0')) : d->tipo);
                if (lugar == 0)
                    k.GravarCritica(1, QStringLiteral("Tipo de Desligamento do servidor ") + m + QLatin1Char(' ') +
                                           n + QStringLiteral(" vazio."));
                if (d->data.isValid())
                    reg.texto("DATA_DESLIG", ddmmaaaa(d->data));
                else
                    k.GravarCritica(1, QStringLiteral("Data de Desligamento do servidor ") + m + QLatin1Char(' ') +
                                           n + QStringLiteral(" vazio."));
            }
            // A negative total has no place in the unsigned fields: told, and the record stays out.
            valor(k, reg, "BASE", t.base, QStringLiteral("SALÁRIO BASE"));
            valor(k, reg, "OUTROS_PROV", t.outrosProventos, QStringLiteral("OUTROS PROVENTOS"));
            valor(k, reg, "INSS", t.inss, QStringLiteral("INSS"));
            valor(k, reg, "IRRF", t.irrf, QStringLiteral("IRRF"));
            valor(k, reg, "OUTROS_DESC", t.outrosDescontos, QStringLiteral("OUTROS DESCONTOS"));
            reg.numero("SEQ", seq + 1);
            reg.monta(txt);
            k.GravarProblemas(txt);
            if (k.registroValido()) {
                ++seq;
                txt.GravarLinha();
                k.registroGravado();
                ++r.folhas;
            }
        }
        fecha(s);
    }

    void fecha(Secao &s)
    {
        s.critica.fechaBloco();
        r.erros += s.critica.QtdErros;
        r.avisos += s.critica.QtdAvisos;
    }

    const Context &c;
    const QList<ServidorSIAI> &pessoal;
    const QString arquivo;
    const selection::OpcoesSIAI &o;
    int ultimoMes = 2;
    TTorvanTXT txt;
    int seq = 0;
    ResultadoSIAI r;
    QList<QVariantMap> cargosMes, lotacoesMes;
    QHash<QString, int> linhasComplemento;
    QHash<QString, QString> paramTcm;
    QHash<QString, Desligamento> desligamentos;
    QHash<QString, QString> natureza;
    QHash<QString, Totais> totais;
    QSet<QString> cargosGravados, servidoresGravados; // CDS_CARGO, CDS_SERV
};

} // namespace

QString FormaIngressoSIAI(const QString &paramTcm)
{
    const QString p = paramTcm.isEmpty() ? QStringLiteral("     ") : paramTcm;
    const QString f = p.mid(1, 1).trimmed();
    if (f.size() != 1)
        return {};
    const QChar ch = f.at(0);
    if (ch >= u'A' && ch <= u'J')
        return QStringLiteral("%1").arg(ch.unicode() - u'A' + 1, 2, 10, QLatin1Char('0'));
    if (ch == u'L')
        return QStringLiteral("11");
    if (ch == u'M')
        return QStringLiteral("12");
    return {};
}

QString SituacaoSIAI(const PrintSettings &config, const QString &sistema)
{
    const QString s = sistema.trimmed();
    if (naLista(config.EditATIVO_SIAI, s))
        return QStringLiteral("1");
    if (naLista(config.EditINATIVO_SIAI, s))
        return QStringLiteral("2");
    if (naLista(config.EditPensionista_SIAI, s))
        return QStringLiteral("3");
    return {};
}

ResultadoSIAI GerarArquivoSIAI(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo)
{
    QList<ServidorSIAI> servidores;
    servidores.reserve(pessoal.size());
    for (const QVariantMap &p : pessoal)
        servidores.append(servidorDe([&](const char *coluna) { return p.value(QLatin1String(coluna)); }));
    return GeradorSIAI(c, servidores, arquivo).gera();
}

void confereOpcoesSIAI(const Context &c)
{
    const selection::OpcoesSIAI &o = c.selection.siai;
    if (o.COMB_COMP_SIAI < 0 || o.COMB_COMP_SIAI > 5)
        throw Recusa(QStringLiteral("Informe o bimestre do arquivo SIAI."));
    if (c.config.Edit_CODORGAO_SIAI.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Informe o código do órgão do SIAI nas configurações (Configurar Impressão)."));
    exigeTabelas(c, {"KRDW9905.DBF", "KRDD9910.DBF"});
    for (int tabela : {1, 5, 6})
        if (!existeTabela(c, NomeTabelaEntidade(c.entityCode, tabela, c.mes())))
            throw Recusa(QStringLiteral("Mês não inicializado !!!"));
}

void GerarSIAI(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesSIAI &o = c.selection.siai;
    QString caminhoLog, arquivo;
    ResultadoSIAI res;
    const bool feito = executaGeracao(c, [&] {
        confereOpcoesSIAI(c);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoSIAI, o.Edit_NomeSiai);
        // The selection read by column: only the columns the file takes, no map per row.
        const QStringList nomes = {QStringLiteral("MATRICULA"), QStringLiteral("NOME"),    QStringLiteral("CPF"),
                                   QStringLiteral("IDENTIDADE"), QStringLiteral("TITELEITOR"), QStringLiteral("SEXO"),
                                   QStringLiteral("GRINSTR"),   QStringLiteral("FUNCAO"),  QStringLiteral("LOTACAO"),
                                   QStringLiteral("SISTEMA"),   QStringLiteral("DTNASC"),  QStringLiteral("DTADMISSAO")};
        const kinds::LinhasSelecionadas linhas = selecaoComColunas(rc, nomes, true);
        QHash<QString, kinds::LinhasSelecionadas::Coluna> colunas;
        for (const QString &nome : nomes)
            colunas.insert(nome, linhas.coluna(nome));
        QList<ServidorSIAI> pessoal;
        pessoal.reserve(linhas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i)
            pessoal.append(servidorDe(
                [&](const char *coluna) { return linhas.valor(i, colunas.value(QLatin1String(coluna))); }));
        ArquivoCriticas log;
        caminhoLog = caminhoCriticas(c, QStringLiteral("SIAI"));
        log.abre(caminhoLog);
        c.criticas = &log;
        res = GeradorSIAI(c, pessoal, arquivo).gera();
        log.fecha();
    });
    if (feito)
        Mensagem(3, QStringLiteral("Arquivo SIAI gerado: %1\n"
                                   "Cargos: %2     Lotações: %3     Servidores: %4     Folhas: %5\n"
                                   "Erros: %6     Avisos: %7\n"
                                   "Críticas: %8")
                        .arg(arquivo)
                        .arg(res.cargos)
                        .arg(res.lotacoes)
                        .arg(res.servidores)
                        .arg(res.folhas)
                        .arg(res.erros)
                        .arg(res.avisos)
                        .arg(caminhoLog));
    if (!caminhoLog.isEmpty() && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::court
