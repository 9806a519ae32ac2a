#include "files/sim/sim_direto.h"

#include "files/sim/codigos_sim.h"
#include "platform/sql/connection.h"

namespace krd::files {

namespace {

QString cabecalhoServidor(const RegistroSIM &s)
{
    return textoDe(s, "MATRICULA") + QStringLiteral(" / ") + textoDe(s, "NOME").trimmed() +
           QStringLiteral(" / CPF: ") + textoDe(s, "CPF");
}

QList<RegistroSIM> seleciona(const ExecucaoSIM &e, const QString &sql, const QVariantMap &parametros = {})
{
    const sql::Result r = e.contexto.connection->select(sql, parametros);
    QList<RegistroSIM> l;
    for (const QVariantList &linha : r.rows) {
        RegistroSIM m;
        for (qsizetype i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns.at(i).name.toUpper(), linha.value(i));
        l.append(m);
    }
    return l;
}

// A letter code through its court table: the translation, or the error when it gives none.
void codigo(GeradorSIM &g, LinhaSIM &l, int campo, const TabelaTribunal &t, const QString &valor,
            const QString &erro)
{
    if (!t.aceita(valor))
        g.critica.GravarCritica(1, erro);
    l.texto(campo, TraduzirCodigo(t, valor));
}

// A text that must be given.
void exigido(GeradorSIM &g, LinhaSIM &l, int campo, const QString &valor, const QString &erro)
{
    if (valor.trimmed().isEmpty())
        g.critica.GravarCritica(1, erro);
    l.texto(campo, valor.trimmed());
}

// A date written when present; a missing one leaves its field blank (or `semData`) and gives its error.
void data(GeradorSIM &g, LinhaSIM &l, int campo, const QDate &d, const QString &erro,
          const QString &semData = QString())
{
    if (!d.isValid())
        g.critica.GravarCritica(1, erro);
    l.numero(campo, d.isValid() ? DataSIM(d) : semData);
}

// A date with the year test: "00000000" unless it is present and its year lies in 1900 .. the working year.
void dataComAno(GeradorSIM &g, LinhaSIM &l, int campo, const QDate &d, const QString &semData,
                const QString &anoInvalido)
{
    l.numero(campo, QStringLiteral("00000000"));
    if (!d.isValid())
        g.critica.GravarCritica(1, semData);
    else if (d.year() < 1900 || d.year() > g.execucao.contexto.year.toInt())
        g.critica.GravarCritica(1, anoInvalido);
    else
        l.numero(campo, DataSIM(d));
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
void formaERelacao(GeradorSIM &g, LinhaSIM &l, const QString &parametros)
{
    codigo(g, l, 7, TabelaFormaIngresso, parametros.mid(0, 1),
           QStringLiteral("FORMA DE INGRESSO NÃO Preenchida nas Informações TCM - Cadastro Pessoal."));
    codigo(g, l, 8, TabelaRelacao, parametros.mid(1, 1),
           QStringLiteral("RELAÇÃO COM O SERVIÇO PÚBLICO NÃO Preenchida nas Informações TCM - Cadastro Pessoal."));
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
        const RegistroSIM *s = e.servidor(textoDe(d, "MATRICULA"));
        if (!s)
            continue;
        g.registro(cabecalhoServidor(*s));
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

QString chaveAgenteSIM(const QString &fatia)
{
    // Characters 53-62 are the act number between its quotes.
    QString ato = fatia.mid(52, 10).trimmed();
    while (ato.startsWith(u'0'))
        ato.remove(0, 1);
    return fatia.left(52) + ato.leftJustified(10, u' ') + fatia.mid(62);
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

void GerarArquivoAP951(ExecucaoSIM &e, const QString &arquivo)
{
    GeradorSIM g(e, QStringLiteral("AP951"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Agentes Públicos Municipais ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Agentes Públicos Municipais"), arquivo, int(e.servidores.size()));
    ChavesLinhas enviados = e.armazem.chaves(QStringLiteral("AP951"), 1, 63, chaveAgenteSIM);
    ChavesLinhas destaVez(1, 63, chaveAgenteSIM);
    const QString sufixo = QStringLiteral(" - Cadastro Pessoal.");
    for (const RegistroSIM &s : e.servidores) {
        g.registro(cabecalhoServidor(s));
        LinhaSIM l = g.linha();
        if (!g.agente(l, s))
            continue;
        const QString matricula = textoDe(s, "MATRICULA");
        const QString p = ParametrosSIM(e, s);
        formaERelacao(g, l, p);
        const RegistroSIM *dados = e.dadosTCM(matricula);
        if (!dados) {
            g.critica.GravarCritica(1, QStringLiteral("FUNC. NÃO CADASTRADO NAS INFORMAÇÕES TCM."));
        } else {
            const RegistroSIM &t = *dados;
            exigido(g, l, 9, textoDe(t, "NUMDECRETO"), QStringLiteral("Número do EXPEDIENTE DE NOMEAÇÃO inválido") + sufixo);
            codigo(g, l, 10, TabelaTipoAto, textoDe(t, "TIPDECRETO"),
                   QStringLiteral("Tipo do EXPEDIENTE DE NOMEAÇÃO inválido") + sufixo);
            data(g, l, 11, dataDe(t, "DTDECRETO"), QStringLiteral("Data do EXPEDIENTE DE NOMEAÇÃO INVÁLIDA") + sufixo);
            codigo(g, l, 12, TabelaTipoAmparo, textoDe(t, "TIPAMPARO"),
                   QStringLiteral("Tipo do AMPARO LEGAL inválido") + sufixo);
            exigido(g, l, 13, textoDe(t, "NUMAMPARO"), QStringLiteral("Número do AMPARO LEGAL inválido") + sufixo);
            data(g, l, 14, dataDe(t, "DATAMPARO"), QStringLiteral("Data do AMPARO LEGAL inválido") + sufixo);
            data(g, l, 15, dataDe(t, "PUBAMPARO"), QStringLiteral("Data de Publicação do AMPARO LEGAL inválida") + sufixo);
            data(g, l, 16, dataDe(t, "DTPOSSE"), QStringLiteral("DATA DA POSSE NÃO Preenchida") + sufixo,
                 QStringLiteral("00000000"));
            l.texto(17, matricula);
        }
        codigo(g, l, 18, TabelaSituacaoFuncional, p.mid(2, 1),
               QStringLiteral("SITUAÇÃO FUNCIONAL NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
        codigo(g, l, 19, TabelaRegimeJuridico, p.mid(3, 1),
               QStringLiteral("REGIME JURÍDICO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
        codigo(g, l, 20, TabelaRegimePrevidenciario, p.mid(4, 1),
               QStringLiteral("REGIME PREVIDENCIÁRIO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
        const RegistroSIM *cargo = e.cargo(textoDe(s, "FUNCAO"));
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
        exigido(g, l, 23, textoDe(s, "IDENTIDADE"), QStringLiteral("Número da Identidade NÃO Informado") + sufixo);
        QString emissor = textoDe(s, "ORGAOIDENT").trimmed();
        if (emissor.isEmpty()) {
            g.critica.GravarCritica(2, QStringLiteral("Órgão Emissor da Identidade NÃO Informado - Cadastro Pessoal. "
                                                      "Usado Valor Padrão \"SSP\""));
            emissor = QStringLiteral("SSP");
        }
        l.texto(24, emissor);
        const QString titulo = textoDe(s, "TITELEITOR").left(11);
        if (titulo.trimmed().isEmpty())
            g.critica.GravarCritica(1, QStringLiteral("Número do Título de Eleitor NÃO Informado") + sufixo);
        else if (titulo.size() == 11 && titulo.at(0).isDigit() && titulo == QString(11, titulo.at(0)))
            g.critica.GravarCritica(1, QStringLiteral("Número do Título de Eleitor inválido no Funcionário."));
        l.texto(25, titulo);
        // Civil status: 4, 5 and 9 are the court's 3; not registered (or not a number) is 1.
        bool ehNumero = false;
        const int civil = textoDe(s, "ESTCIVIL").trimmed().toInt(&ehNumero);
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
        QString instrucao = textoDe(s, "GRINSTR").trimmed();
        if (instrucao.isEmpty() || instrucao == QLatin1String("0")) {
            g.critica.GravarCritica(
                2, QStringLiteral("Grau de Instrução do Agente Público NÃO Cadastrado.Usado Valor Padrão \"5\""));
            instrucao = QStringLiteral("5");
        } else if (instrucao.at(0) < u'1' || instrucao.at(0) > u'9') {
            g.critica.GravarCritica(1, QStringLiteral("Grau de Instrução do Agente Público inválido "));
        }
        l.texto(27, instrucao);
        const QString sexo = textoDe(s, "SEXO").trimmed();
        if (sexo.isEmpty() || sexo == QLatin1String("0"))
            g.critica.GravarCritica(1, QStringLiteral("Sexo do Agente Público NÃO Cadastrado."));
        else if (sexo.at(0) != u'1' && sexo.at(0) != u'2')
            g.critica.GravarCritica(1, QStringLiteral("Sexo do Agente Público inválido."));
        l.texto(28, sexo);
        exigido(g, l, 29, textoDe(s, "NOME"), QStringLiteral("NOME do Agente Público NÃO Cadastrado."));
        exigido(g, l, 30, textoDe(s, "NOMEMAE"), QStringLiteral("Nome da Mãe do Agente Público NÃO Cadastrado."));
        const QString pai = textoDe(s, "NOMEPAI").trimmed();
        if (pai.isEmpty())
            g.critica.GravarCritica(2, QStringLiteral("Nome do Pai do Agente Público NÃO Cadastrado."));
        l.texto(31, pai);
        // The address: a double quote is named by the first part that holds one.
        const QString endereco = textoDe(s, "ENDERECO").trimmed();
        if (endereco.isEmpty())
            g.critica.GravarCritica(2, QStringLiteral("Endereco do Agente Público NÃO Cadastrado."));
        const struct {
            const char *coluna, *nome;
        } partes[] = {{"ENDERECO", "ENDEREÇO"}, {"BAIRRO", "BAIRRO"}, {"CIDADE", "CIDADE"}, {"UF", "UF"},
                      {"CEP", "CEP"}};
        QString mensagemAspas;
        for (const auto &parte : partes)
            if (mensagemAspas.isEmpty() && textoDe(s, parte.coluna).contains(u'"'))
                mensagemAspas = QString::fromUtf8(parte.nome) + QStringLiteral(" do Agente Público COM CARACTER inválido.");
        l.texto(32,
                endereco + u',' + textoDe(s, "BAIRRO").trimmed() + u',' + textoDe(s, "CIDADE").trimmed() + u'/' +
                    textoDe(s, "UF").trimmed() + u',' + textoDe(s, "CEP").trimmed(),
                mensagemAspas);
        const QString fone = textoDe(s, "FONE");
        if (fone.trimmed().isEmpty())
            g.critica.GravarCritica(2, QStringLiteral("TELEFONE do Agente Público NÃO Cadastrado."));
        l.texto(33, u'0' + fone.left(10));
        dataComAno(g, l, 34, dataDe(s, "DTNASC"),
                   QStringLiteral("DATA DE NASCIMENTO do Agente Público NÃO Cadastrado."),
                   QStringLiteral("DATA DE NASCIMENTO com Ano inválido."));

        const QString linha = g.monta(l);
        if (!g.critica.registroValido()) {
            if (g.critica.MostrarErros)
                g.critica.GravarCritica(2, matricula + QStringLiteral(" AGENTE PUBLICO NAO INFORMADO "));
            continue;
        }
        const QString chave = destaVez.chave(linha);
        if (enviados.contem(chave))
            continue; // sent in an earlier month of the year
        if (!destaVez.adiciona(chave)) {
            g.critica.GravarCritica(2, matricula + QStringLiteral(" AGENTE PUBLICO DUPLICADO "));
            continue;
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
        const RegistroSIM *s = e.servidor(textoDe(a, "MATRICULA"));
        if (!s)
            continue;
        g.registro(cabecalhoServidor(*s));
        LinhaSIM l = g.linha();
        if (!g.agente(l, *s))
            continue;
        const QString matricula = textoDe(*s, "MATRICULA");
        formaERelacao(g, l, ParametrosSIM(e, *s));
        if (const RegistroSIM *dados = e.dadosTCM(matricula))
            exigido(g, l, 9, textoDe(*dados, "NUMDECRETO"),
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
    const QList<RegistroSIM> reingressos = seleciona(
        e,
        QStringLiteral("SELECT MATRICULA, NUMDECRETO, TPREINGRES, EXREINGRES, NUREINGRES, DTREINGRES, PUREINGRES, "
                       "EXAMPREING, NUAMPREING, DTAMPREING, PUAMPREING FROM \"KRDW9915.DBF\" KRDW9915 "
                       "WHERE DTREINGRES BETWEEN :DATAINI AND :DATAFIM ORDER BY MATRICULA"),
        {{QStringLiteral("DATAINI"), e.inicioMes()}, {QStringLiteral("DATAFIM"), e.fimMes()}});
    // The servant's termination is his earliest act, in whatever month it was recorded.
    QHash<QString, RegistroSIM> desligamentos;
    for (const RegistroSIM &a :
         seleciona(e, QStringLiteral("SELECT MATRICULA, ANORESC, MESRESC, TIPDESLIG, EXPDESLIG, NUMDESLIG, DATDESLIG, "
                                     "PUBDESLIG FROM \"KRDW9928.DBF\" KRDW9928 ORDER BY ANORESC, MESRESC")))
        if (!desligamentos.contains(textoDe(a, "MATRICULA")))
            desligamentos.insert(textoDe(a, "MATRICULA"), a);
    GeradorSIM g(e, QStringLiteral("RA953"),
                 QStringLiteral(" Iniciando Criação do Arquivo de Desligamentos de Agentes Públicos ... Aguarde!!!"),
                 QStringLiteral("ARQUIVO: Reintegração de Agentes Públicos"), arquivo, int(reingressos.size()));
    const QString sufixo = QStringLiteral(" - Cadastro de Pessoal.");
    for (const RegistroSIM &r : reingressos) {
        const RegistroSIM *s = e.servidor(textoDe(r, "MATRICULA"));
        if (!s)
            continue;
        g.registro(cabecalhoServidor(*s));
        const auto deslig = desligamentos.constFind(textoDe(*s, "MATRICULA"));
        if (deslig == desligamentos.cend()) {
            g.critica.GravarCritica(1, QStringLiteral("Funcionário não Encontrado no Arquivo de Desligamento!"));
            continue;
        }
        LinhaSIM l = g.linha();
        if (!g.agente(l, *s))
            continue;
        formaERelacao(g, l, ParametrosSIM(e, *s));
        exigido(g, l, 9, textoDe(r, "NUMDECRETO"), QStringLiteral("Número de Expediente de NOMEAÇÃO inválido") + sufixo);
        exigido(g, l, 10, textoDe(*deslig, "NUMDESLIG"),
                QStringLiteral("Número de Expediente de DESLIGAMENTO inválido") + sufixo);
        exigido(g, l, 11, textoDe(r, "NUREINGRES"),
                QStringLiteral("Número de Expediente de REINGRESSO inválido") + sufixo);
        codigo(g, l, 12, TabelaTipoReingresso, textoDe(r, "TPREINGRES"),
               QStringLiteral("Tipo do REINGRESSO inválido no Cadastro de Pessoal - Desligamento."));
        codigo(g, l, 13, TabelaTipoAto, textoDe(r, "EXREINGRES"),
               QStringLiteral("Tipo do EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        data(g, l, 14, dataDe(r, "DTREINGRES"), QStringLiteral("Data do EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        data(g, l, 15, dataDe(r, "PUREINGRES"), QStringLiteral("Data de PUBLICAÇÃO DO REINGRESSO inválido") + sufixo);
        codigo(g, l, 16, TabelaTipoAmparo, textoDe(r, "EXAMPREING"),
               QStringLiteral("Tipo AMPARO EXPEDIENTE DE REINGRESSO inválido") + sufixo);
        exigido(g, l, 17, textoDe(r, "NUAMPREING"), QStringLiteral("Número do AMPARO de REINGRESSO inválido") + sufixo);
        data(g, l, 18, dataDe(r, "DTAMPREING"), QStringLiteral("Data do AMPARO DE REINGRESSO inválido") + sufixo);
        data(g, l, 19, dataDe(r, "PUAMPREING"),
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
        const QString linha = g.monta(l);
        if (!g.critica.fechaRegistro(kMarcadorItem))
            continue;
        if (declarados.contem(declarados.chave(linha)))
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

} // namespace krd::files
