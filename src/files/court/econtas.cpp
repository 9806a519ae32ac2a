#include "files/court/econtas.h"

#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/court/consultas_tribunal.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/layout.h"
#include "files/sim/referencias_sim.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace krd::files::court {

namespace {

// Every record: its type in 1-3, the sequence number in 4-10, a blank in 11 and "*" last.
const Layout kRegistro000 = {
    {nullptr, 1, 3, Fixo, "000"},    {"SEQ", 4, 7, Numero},           {"VERSAO", 12, 9, Texto},
    {"MUNICIPIO", 21, 3, Numero},    {"ORGAO_RESP", 24, 7, Numero},   {"ANO", 31, 4, Texto},
    {"PERIODO", 35, 3, Numero},      {"DATA", 38, 8, Texto},          {"RETIFICADORA", 46, 1, Texto},
    {nullptr, 98, 1, Fixo, "*"},
};
const Layout kRegistro010 = {
    {nullptr, 1, 3, Fixo, "010"}, {"SEQ", 4, 7, Numero},   {"CODORGAO", 12, 5, Numero},
    {"DESC_ORGAO", 17, 60, Texto}, {"TIPO_ORGAO", 77, 2, Numero}, {"COD_TCM", 79, 7, Numero},
    {"CNPJ", 87, 14, Numero},     {nullptr, 101, 1, Fixo, "*"},
};
const Layout kRegistro020 = {
    {nullptr, 1, 3, Fixo, "020"},  {"SEQ", 4, 7, Numero},     {"COD_ORGAO", 12, 5, Numero},
    {"DESC_ORGAO", 17, 60, Texto}, {"COD_TCM", 77, 7, Numero}, {nullptr, 84, 1, Fixo, "*"},
};
const Layout kRegistro030 = {
    {nullptr, 1, 3, Fixo, "030"},  {"SEQ", 4, 7, Numero},          {"COD_CARGO", 12, 5, Numero},
    {"DES_CARGO", 17, 60, Texto},  {"TIPO_CARGO", 78, 2, Numero},  {"VAGAS", 80, 5, Numero},
    {"NUM_ATO", 85, 10, Texto},    {"DATA_ATO", 95, 8, Texto},     {nullptr, 103, 1, Fixo, "*"},
};
const Layout kRegistro040 = {
    {nullptr, 1, 3, Fixo, "040"}, {"SEQ", 4, 7, Numero},        {"IDENT", 12, 5, Numero},
    {"CPF", 17, 11, Numero},      {"NOME", 28, 60, Texto},      {"SEXO", 88, 1, Texto},
    {"NASCIMENTO", 89, 8, Texto}, {"ADMISSAO", 97, 8, Texto},   {"DEMISSAO", 105, 8, Texto},
    {"PIS", 114, 11, Numero},     {nullptr, 125, 1, Fixo, "*"},
};
const Layout kRegistro041 = {
    {nullptr, 1, 3, Fixo, "041"},  {"SEQ", 4, 7, Numero},          {"TIPO", 12, 1, Numero},
    {"DATA", 13, 8, Texto},        {"BASE", 21, 12, Numero},        {"GRATIFICACAO", 33, 12, Numero},
    {"OUTRAS", 45, 12, Numero},    {"DESCONTOS", 57, 12, Numero},   {"PREVIDENCIA", 69, 12, Numero},
    {"IRRF", 81, 12, Numero},      {"DEP_IR", 93, 2, Numero},       {"FUNDEF", 95, 1, Numero},
    {"SITUACAO", 97, 2, Numero},   {"COD_CARGO", 99, 5, Numero},    {nullptr, 104, 1, Fixo, "*"},
};
const Layout kRegistro042 = {
    {nullptr, 1, 3, Fixo, "042"}, {"SEQ", 4, 7, Numero},        {"EMPENHO", 12, 8, Texto},
    {"VALOR", 20, 12, Numero},    {"NUM_ATO", 32, 10, Texto},   {"DATA_ATO", 42, 8, Texto},
    {"MOTIVO", 50, 100, Texto},   {"DESTINO", 150, 50, Texto},  {"INICIO", 200, 8, Texto},
    {"FIM", 208, 8, Texto},       {nullptr, 216, 1, Fixo, "*"},
};
const Layout kRegistro999 = {{nullptr, 1, 3, Fixo, "999"}, {"SEQ", 4, 7, Numero}, {nullptr, 11, 1, Fixo, "*"}};

const QString kNaoInformado = QStringLiteral(">>>>>>>>>>>>>>>>>>>> ");

QString ddmmaaaa(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString();
}

bool naLista(const QString &lista, const QString &sistema)
{
    return !sistema.isEmpty() && lista.contains(sistema);
}

// The month's place in its four-month period: 1 for January, May, September ... 4 for April, August, December.
int posicaoNoPeriodo(int mes)
{
    return (mes - 1) % 4 + 1;
}

QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString tipoOrgao(const QString &t)
{
    const QString v = t.trimmed();
    if (v.size() == 1 && v.at(0) >= u'A' && v.at(0) <= u'H')
        return doisDigitos(v.at(0).unicode() - u'A' + 1);
    if (v == QLatin1String("I"))
        return QStringLiteral("00");
    return v;
}

QString tipoCargo(const QString &t)
{
    const QString v = t.trimmed().left(1);
    if (v.isEmpty())
        return {};
    if (QStringLiteral("AE").contains(v))
        return QStringLiteral("10");
    if (v == QLatin1String("B"))
        return QStringLiteral("20");
    if (QStringLiteral("CDF").contains(v))
        return QStringLiteral("30");
    if (QStringLiteral("GHIJ").contains(v))
        return QStringLiteral("90");
    return v;
}

// The text after a marker of a note ("UG=", "UO=", "DTPAG="), `n` characters; empty without the marker.
QString aposMarca(const QString &texto, const QString &marca, int n)
{
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? QString() : texto.mid(i + marca.size(), n);
}

struct UnidadeGestora {
    QString CODORGAO, DESC_ORGAO, TIPO_ORGAO, COD_TCM, CNPJ_ORGAO, LOTACAO;
    std::array<QString, 4> DTPAG;
};

struct UnidadeOrcamentaria {
    QString COD_ORGAO, DESC_ORGAO, COD_TCM, LOTACAO;
    QSet<QString> lotacoes;
};

struct CargoEContas {
    QString COD_CARGO, DES_CARGO, TIPO_CARGO, NUM_ATOCARGO, FUNCAO, TCMDADOS;
    QVariant TOT_VAGASCARGO;
    QDate DATA_ATOCARGO;
    QList<QPair<QString, QString>> funcoes; // every position of the code, with its category
};

struct Posicao {
    QString codigo;    // the five digits of the 030 record
    QString categoria; // "00", "31" ...
};

struct Servidor {
    QString INDENT_FUNC, CPF_FUNC, NOME_FUNC, SEXO_FUNC, PASEP_FUNC, MATRICULA, PARAMTCM, FUNCAO;
    QDate NASC_FUNC, ADM_FUNC, DEM_FUNC;
};

struct Pagamento {
    QString TIPOPAGTO, DATAPAGTO, DEP_IR, P_FUNDEF, SITUACAO, COD_CARGO, MATRICULA, CHAVE;
    qint64 REMUN_BASE = 0, GRAT_FUNCAO = 0, OUTRAS_REM = 0, TOT_DESC = 0, CONT_PREV = 0, IRRF = 0;
};

// What a month of the period holds, read once.
struct Mes {
    int numero = 0;
    QList<QVariantMap> lotacoes; // departments with their organ data, in code order
    QList<QVariantMap> pessoal;  // personnel with position, court and complementary data
    QList<QVariantMap> folha;    // payroll rows with the servant's department and position
};

class GeradorEContas {
public:
    GeradorEContas(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo)
        : c(c), arquivo(arquivo), o(c.selection.econtas),
          critica(*c.criticas, o.Check_ERROS_ECONTAS, o.Check_AVISOS_ECONTAS, OpcoesCritica{77, 77, false, false})
    {
        for (const QVariantMap &p : pessoal)
            selecao.insert(texto(p, "MATRICULA"), texto(p, "SISTEMA"));
        datas = {o.MaskEditDataPagtoEcontas, o.MaskEditDataPagtoEcontas2, o.MaskEditDataPagtoEcontas3,
                 o.MaskEditDataPagtoEcontas4};
    }

    ResultadoEContas gera()
    {
        const QDateTime agora = c.agora();
        critica.linha(QString());
        critica.linha(RepeteTexto(QStringLiteral("="), 78));
        critica.linha(QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO ECONTAS - ") +
                      agora.date().toString(QStringLiteral("dd/MM/yyyy")));
        critica.linha(arquivo);
        critica.linha(RepeteTexto(QStringLiteral("="), 78));
        leTabelas();
        // At most one step per department (010, 020) and two per servant (030, 040).
        c.progress(QStringLiteral(" Iniciando Criação do Arquivo de REGISTRO ... Aguarde!!!"), 1,
                   int(meses.isEmpty() ? 0 : meses.first().lotacoes.size()) + 2 * int(selecao.size()));
        txt.AbrirArquivo(arquivo);
        c.progress(QStringLiteral(" Criando Arq 000 "), 5, 0);

        critica.abreRegistro(QString());
        Registro reg(kRegistro000, QStringLiteral("000"));
        reg.texto("VERSAO", o.EditVERSAOORCAMENTOECONTAS)
            .numero("MUNICIPIO", o.EditCodMunicipioECONTAS.trimmed().toLongLong())
            .numero("ORGAO_RESP", o.EditCodOrgaoRespECONTAS.trimmed().toLongLong())
            .texto("ANO", c.year)
            .numero("PERIODO", 401 + o.ComboBoxCompECONTAS)
            .texto("DATA", ddmmaaaa(agora.date()))
            .texto("RETIFICADORA", o.RGRetificadoraEContas == 1 ? QStringLiteral("2") : QStringLiteral("1"));
        if (escreve(reg, 98)) {
            unidadesGestoras();
        } else if (critica.MostrarErros) {
            critica.GravarCritica(1, QStringLiteral(">>>>>>>>>> IDENTIFICAÇÃO DAS INFORMAÇÕES NÃO INFORMADO (REG.000)."));
        }
        Registro fim(kRegistro999, QStringLiteral("999"));
        fim.numero("SEQ", ++seq);
        txt.DefinirTamanho(11);
        fim.grava(txt);
        txt.FecharArquivo();

        critica.RegistrosGravados = seq;
        critica.fechaBloco();
        r.linhas = seq;
        r.erros = critica.QtdErros;
        r.avisos = critica.QtdAvisos;
        c.progress(QString(), 3, 0);
        return r;
    }

private:
    void leTabelas()
    {
        const int primeiro = 4 * o.ComboBoxCompECONTAS + 1;
        // Last month first: where only the first occurrence counts, the latest month's data win.
        for (int m = primeiro + 3; m >= primeiro; --m) {
            const QString ext = ExtensaoMes(m);
            auto tabela = [&](int n) { return NomeTabelaEntidade(c.entityCode, n, ext); };
            if (!existeTabela(c, tabela(1)) || !existeTabela(c, tabela(2)) || !existeTabela(c, tabela(5)) ||
                !existeTabela(c, tabela(6)))
                continue;
            Mes mes;
            mes.numero = m;
            mes.lotacoes = consulta(
                c, QStringLiteral("SELECT Lotacao.CODIGO, Lotacao.DESCRICAO, Lotacao.OBS, Orgao.NUMCONTAB, "
                                  "Orgao.TIPOORGAO, Orgao.CGC FROM \"") +
                       tabela(6) +
                       QStringLiteral("\" Lotacao LEFT OUTER JOIN \"KRDW9906.DBF\" Orgao ON (Orgao.CODIGO = "
                                      "Lotacao.CODIGO) ORDER BY Lotacao.CODIGO"));
            mes.pessoal = consulta(
                c, QStringLiteral("SELECT Pessoal.MATRICULA, Pessoal.NOME, Pessoal.CPF, Pessoal.SEXO, Pessoal.DTNASC, "
                                  "Pessoal.DTADMISSAO, Pessoal.PISPASEP, Pessoal.FUNCAO, Pessoal.LOTACAO, Pessoal.OBS, "
                                  "Cargo.CARGO, Krdw9905.CODTCM, Krdw9905.TIPOCARGO, Krdw9905.NUMVAGAS, "
                                  "Krdw9905.LEICRIA, Krdw9905.DATCRIA, Krdw9905.TCMDADOS, Krdw9915.PARAMTCM FROM \"") +
                       tabela(1) + QStringLiteral("\" Pessoal LEFT OUTER JOIN \"") + tabela(5) +
                       QStringLiteral("\" Cargo ON (Cargo.CODIGO = Pessoal.FUNCAO) "
                                      "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Pessoal.FUNCAO) "
                                      "LEFT OUTER JOIN \"KRDW9915.DBF\" Krdw9915 ON (Krdw9915.MATRICULA = "
                                      "Pessoal.MATRICULA)"));
            mes.folha = consulta(c, QStringLiteral("SELECT Folha.*, Pessoal.LOTACAO AS LOTACAO_PESSOAL, "
                                                   "Pessoal.FUNCAO AS FUNCAO_PESSOAL FROM \"") +
                                        tabela(2) + QStringLiteral("\" Folha INNER JOIN \"") + tabela(1) +
                                        QStringLiteral("\" Pessoal ON (Pessoal.MATRICULA = Folha.MATRICULA)"));
            for (const QVariantMap &l : mes.lotacoes)
                if (!obsLotacao.contains(texto(l, "CODIGO")))
                    obsLotacao.insert(texto(l, "CODIGO"), l.value(QStringLiteral("OBS")).toString());
            meses.append(mes);
        }
        orgaos = TabelaOrgaos(*c.connection);
        const QList<QVariantMap> entidade = consulta(
            c, QStringLiteral("SELECT CGC FROM \"KRDD9903.DBF\" Entidade WHERE Entidade.CODIGO = :CODIGO"),
            {{QStringLiteral("CODIGO"), c.entityCode}});
        if (!entidade.isEmpty())
            cnpjEntidade = texto(entidade.first(), "CGC");
        for (const QVariantMap &l :
             consulta(c, QStringLiteral("SELECT CODIGO, NATUREZA FROM \"KRDD9910.DBF\" Eventos")))
            natureza.insert(texto(l, "CODIGO"), texto(l, "NATUREZA"));
        const QString rescisoes = NomeTabelaEntidade(c.entityCode, 28, QStringLiteral("DBF"));
        if (existeTabela(c, rescisoes))
            for (const QVariantMap &l : consulta(c, QStringLiteral("SELECT * FROM \"") + rescisoes +
                                                        QStringLiteral("\" Rescisao WHERE ANORESC = :ANO"),
                                                 {{QStringLiteral("ANO"), c.year}}))
                rescisao.insert(texto(l, "MATRICULA") + u'#' + doisDigitos(texto(l, "MESRESC").toInt()), l);
        const QString tabela13 = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
        if (existeTabela(c, tabela13))
            for (const QVariantMap &l : consulta(c, QStringLiteral("SELECT * FROM \"") + tabela13 +
                                                        QStringLiteral("\" Decimo")))
                decimo.insert(texto(l, "MATRICULA"), l);
        if (existeTabela(c, QStringLiteral("KRDW9927.DBF")))
            for (const QVariantMap &l : consulta(c, QStringLiteral("SELECT * FROM \"KRDW9927.DBF\" Diarias "
                                                                   "WHERE ANODIARIAS = :ANO ORDER BY MATRICULA"),
                                                 {{QStringLiteral("ANO"), c.year}}))
                diarias[texto(l, "MATRICULA")].append(l);
    }

    // Fills the sequence number and builds the record in a line of `tamanho`; true when it passed every
    // check (the number then taken). The line is left in the writer.
    bool monta(Registro &reg, int tamanho)
    {
        reg.numero("SEQ", seq + 1);
        txt.DefinirTamanho(tamanho);
        reg.monta(txt);
        critica.GravarProblemas(txt);
        if (!critica.registroValido())
            return false;
        ++seq;
        return true;
    }

    bool escreve(Registro &reg, int tamanho)
    {
        if (!monta(reg, tamanho))
            return false;
        txt.GravarLinha();
        return true;
    }

    // A field "as a number": digits only, else the field's error.
    void numero(Registro &reg, const char *campo, const QString &valor, const QString &erro)
    {
        const QString v = valor.trimmed();
        if (ehNumero(v) && v.size() <= 18)
            reg.numero(campo, v.toLongLong());
        else
            critica.GravarCritica(1, erro);
    }

    void data(Registro &reg, const char *campo, const QDate &d, const QString &erro)
    {
        if (d.isValid())
            reg.texto(campo, ddmmaaaa(d));
        else
            critica.GravarCritica(1, erro);
    }

    void avanca(const QString &texto)
    {
        c.progress(texto, 5, ++passo);
    }

    void unidadesGestoras()
    {
        QList<UnidadeGestora> ugs;
        for (const Mes &mes : meses) {
            const int k = posicaoNoPeriodo(mes.numero);
            for (const QVariantMap &l : mes.lotacoes) {
                const QString codigo = texto(l, "CODIGO");
                const QString numcontab = l.value(QStringLiteral("NUMCONTAB")).toString();
                if (!codigo.endsWith(QLatin1String("000")) || !numcontab.contains(QLatin1String("UG=")))
                    continue;
                const QString unidade = aposMarca(numcontab, QStringLiteral("UG="), 7);
                const QString obs = l.value(QStringLiteral("OBS")).toString();
                const QString dia = aposMarca(obs, QStringLiteral("DTPAG="), 4);
                const bool temData = obs.contains(QLatin1String("DTPAG="));
                auto achada = std::find_if(ugs.begin(), ugs.end(),
                                           [&](const UnidadeGestora &u) { return u.COD_TCM == unidade; });
                if (achada == ugs.end())
                    achada = std::find_if(ugs.begin(), ugs.end(),
                                          [&](const UnidadeGestora &u) { return u.LOTACAO == codigo; });
                if (achada == ugs.end()) {
                    UnidadeGestora u;
                    u.CODORGAO = orgaos.CodigoOrgao(codigo, 0, FormaOrgao::EContas);
                    u.DESC_ORGAO = l.value(QStringLiteral("DESCRICAO")).toString();
                    u.COD_TCM = unidade;
                    u.TIPO_ORGAO = tipoOrgao(l.value(QStringLiteral("TIPOORGAO")).toString());
                    u.CNPJ_ORGAO = texto(l, "CGC");
                    u.LOTACAO = codigo;
                    u.DTPAG = datas;
                    if (temData)
                        u.DTPAG[size_t(k - 1)] = dia + datas[size_t(k - 1)].mid(4, 4);
                    ugs.append(u);
                } else if (temData) {
                    achada->DTPAG[size_t(k - 1)] = dia + datas[size_t(k - 1)].mid(4, 4);
                    if (k == 4 && obs.contains(QLatin1String("#*#")))
                        achada->DESC_ORGAO = l.value(QStringLiteral("DESCRICAO")).toString();
                }
            }
        }
        Registro reg(kRegistro010, QStringLiteral("010"));
        for (const UnidadeGestora &u : ugs) {
            critica.abreRegistro(QStringLiteral("UG-REG.010: ") + u.LOTACAO + QStringLiteral(" - ") + u.DESC_ORGAO);
            avanca(QStringLiteral("REG.010 ") + u.DESC_ORGAO);
            reg.limpa();
            numero(reg, "CODORGAO", u.CODORGAO, QStringLiteral("CÓDIGO DO ORGÃO INVÁLIDO."));
            reg.texto("DESC_ORGAO", u.DESC_ORGAO);
            numero(reg, "TIPO_ORGAO", u.TIPO_ORGAO, QStringLiteral("TIPO DO ORGÃO INVÁLIDO."));
            numero(reg, "COD_TCM", u.COD_TCM, QStringLiteral("CÓDIGO TCM INVÁLIDO."));
            numero(reg, "CNPJ", u.CNPJ_ORGAO.isEmpty() ? cnpjEntidade : u.CNPJ_ORGAO,
                   QStringLiteral("CNPJ UG INVÁLIDO."));
            if (escreve(reg, 101)) {
                ++r.registros010;
                unidadesOrcamentarias(u);
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("UNIDADE GESTORA NÃO INFORMADA."));
            }
        }
    }

    void unidadesOrcamentarias(const UnidadeGestora &ug)
    {
        QList<UnidadeOrcamentaria> uos;
        for (const Mes &mes : meses)
            for (const QVariantMap &l : mes.lotacoes) {
                const QString codigo = texto(l, "CODIGO");
                const QString numcontab = l.value(QStringLiteral("NUMCONTAB")).toString();
                if (codigo.endsWith(QLatin1String("000")) || !numcontab.contains(QStringLiteral("UG=") + ug.COD_TCM))
                    continue;
                QString unidade = aposMarca(numcontab, QStringLiteral("UO="), 7);
                if (!numcontab.contains(QLatin1String("UO=")))
                    unidade = ug.COD_TCM;
                auto achada = std::find_if(uos.begin(), uos.end(),
                                           [&](const UnidadeOrcamentaria &u) { return u.COD_TCM == unidade; });
                if (achada != uos.end()) {
                    achada->lotacoes.insert(codigo);
                    continue;
                }
                UnidadeOrcamentaria u;
                u.COD_ORGAO = orgaos.CodigoOrgao(codigo, 1, FormaOrgao::EContas);
                u.DESC_ORGAO = l.value(QStringLiteral("DESCRICAO")).toString();
                u.COD_TCM = unidade;
                u.LOTACAO = codigo;
                u.lotacoes.insert(codigo);
                uos.append(u);
            }
        Registro reg(kRegistro020, QStringLiteral("020"));
        for (const UnidadeOrcamentaria &u : uos) {
            critica.abreRegistro(QStringLiteral("UO-REG.020: ") + u.LOTACAO + QStringLiteral(" - ") + u.DESC_ORGAO);
            avanca(QStringLiteral("REG.020 ") + u.DESC_ORGAO);
            reg.limpa();
            numero(reg, "COD_ORGAO", u.COD_ORGAO, QStringLiteral("CÓDIGO DA UNIDADE ORÇAMENTÁRIA INVÁLIDO."));
            reg.texto("DESC_ORGAO", u.DESC_ORGAO);
            numero(reg, "COD_TCM", u.COD_TCM, QStringLiteral("COD TCM INVÁLIDO."));
            if (escreve(reg, 84)) {
                ++r.registros020;
                cargos(u);
                servidores(ug, u);
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("UNIDADE ORÇAMENTÁRIA NÃO INFORMADA."));
            }
        }
    }

    // Rows of the unit's departments not marked "#N/TCM#".
    static bool daUnidade(const UnidadeOrcamentaria &u, const QVariantMap &p)
    {
        return u.lotacoes.contains(texto(p, "LOTACAO")) &&
               !p.value(QStringLiteral("OBS")).toString().contains(QLatin1String("#N/TCM#"));
    }

    void cargos(const UnidadeOrcamentaria &u)
    {
        mapa.clear();
        QList<CargoEContas> lista;
        for (const Mes &mes : meses) {
            QList<QVariantMap> pessoal = mes.pessoal;
            std::stable_sort(pessoal.begin(), pessoal.end(), [](const QVariantMap &a, const QVariantMap &b) {
                return texto(a, "MATRICULA") < texto(b, "MATRICULA");
            });
            for (const QVariantMap &p : pessoal) {
                if (!daUnidade(u, p) || !selecao.contains(texto(p, "MATRICULA")))
                    continue;
                const QString funcao = texto(p, "FUNCAO");
                const QString codigo = texto(p, "CODTCM").isEmpty() ? funcao : texto(p, "CODTCM");
                const QString categoria = CategoriaCargoEContas(p.value(QStringLiteral("TCMDADOS")).toString());
                auto achado = std::find_if(lista.begin(), lista.end(),
                                           [&](const CargoEContas &k) { return k.COD_CARGO == codigo; });
                if (achado != lista.end()) {
                    // Another position of the same court code answers to that record.
                    const bool conhecida = std::any_of(achado->funcoes.cbegin(), achado->funcoes.cend(),
                                                       [&](const auto &f) { return f.first == funcao; });
                    if (!conhecida)
                        achado->funcoes.append({funcao, categoria});
                    continue;
                }
                CargoEContas k;
                k.COD_CARGO = codigo;
                k.DES_CARGO = p.value(QStringLiteral("CARGO")).toString();
                k.TIPO_CARGO = tipoCargo(p.value(QStringLiteral("TIPOCARGO")).toString());
                k.TOT_VAGASCARGO = p.value(QStringLiteral("NUMVAGAS"));
                k.NUM_ATOCARGO = texto(p, "LEICRIA");
                k.DATA_ATOCARGO = dataDe(p, "DATCRIA");
                k.FUNCAO = funcao;
                k.TCMDADOS = categoria;
                k.funcoes.append({funcao, categoria});
                lista.append(k);
            }
        }
        Registro reg(kRegistro030, QStringLiteral("030"));
        for (const CargoEContas &k : lista) {
            critica.abreRegistro(QStringLiteral("CG-REG.030: ") + k.FUNCAO + QStringLiteral(" - ") + k.DES_CARGO);
            avanca(QStringLiteral("REG.030 ") + k.DES_CARGO);
            reg.limpa();
            numero(reg, "COD_CARGO", k.COD_CARGO, QStringLiteral("CODIGO DO CARGO INVÁLIDO."));
            reg.texto("DES_CARGO", k.DES_CARGO);
            numero(reg, "TIPO_CARGO", k.TIPO_CARGO, QStringLiteral("TIPO DO CARGO INVÁLIDO."));
            numero(reg, "VAGAS", k.TOT_VAGASCARGO.isNull() ? QString() : k.TOT_VAGASCARGO.toString(),
                   QStringLiteral("TOTAL VAGAS VAGAS INVÁLIDO."));
            if (k.NUM_ATOCARGO.isEmpty())
                critica.GravarCritica(1, QStringLiteral("NUM. DO ATO INVÁLIDO."));
            else
                reg.texto("NUM_ATO", k.NUM_ATOCARGO);
            data(reg, "DATA_ATO", k.DATA_ATOCARGO, QStringLiteral("DATA DO ATO INVÁLIDO."));
            if (escreve(reg, 103)) {
                ++r.registros030;
                const QString codigo = txt.LerCampo(12, 5);
                for (const auto &f : k.funcoes)
                    mapa.insert(f.first, {codigo, f.second});
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("CARGO NÃO INFORMADO."));
            }
        }
    }

    const QVariantMap *rescisaoDoMes(const QString &matricula, int mes) const
    {
        const auto it = rescisao.constFind(matricula + u'#' + doisDigitos(mes));
        return it == rescisao.cend() ? nullptr : &*it;
    }

    QString situacao(const QString &funcao, const QString &paramTcm, const QString &matricula) const
    {
        return SituacaoEContas(mapa.value(funcao).categoria, paramTcm, selecao.value(matricula), c.config);
    }

    void servidores(const UnidadeGestora &ug, const UnidadeOrcamentaria &u)
    {
        // 1. The unit's servants, each from the latest month that has him.
        QList<Servidor> lista;
        QHash<QString, qsizetype> indice;
        for (const Mes &mes : meses) {
            QList<QVariantMap> pessoal = mes.pessoal;
            std::stable_sort(pessoal.begin(), pessoal.end(), [](const QVariantMap &a, const QVariantMap &b) {
                return a.value(QStringLiteral("NOME")).toString() < b.value(QStringLiteral("NOME")).toString();
            });
            for (const QVariantMap &p : pessoal) {
                if (!daUnidade(u, p))
                    continue;
                const QString m = texto(p, "MATRICULA");
                const QVariantMap *resc = rescisaoDoMes(m, mes.numero);
                const QDate afastamento = resc ? dataDe(*resc, "DTAFAST") : QDate();
                if (indice.contains(m)) {
                    if (afastamento.isValid())
                        lista[indice.value(m)].DEM_FUNC = afastamento;
                    continue;
                }
                if (!selecao.contains(m) || !mapa.contains(texto(p, "FUNCAO")))
                    continue;
                Servidor s;
                s.INDENT_FUNC = m.mid(1, 5);
                s.MATRICULA = m;
                s.CPF_FUNC = texto(p, "CPF");
                s.NOME_FUNC = p.value(QStringLiteral("NOME")).toString();
                s.SEXO_FUNC = texto(p, "SEXO");
                s.NASC_FUNC = dataDe(p, "DTNASC");
                s.ADM_FUNC = dataDe(p, "DTADMISSAO");
                s.DEM_FUNC = afastamento;
                s.PASEP_FUNC = texto(p, "PISPASEP");
                s.PARAMTCM = p.value(QStringLiteral("PARAMTCM")).toString();
                s.FUNCAO = texto(p, "FUNCAO");
                indice.insert(m, lista.size());
                lista.append(s);
            }
        }

        // 2. Their payments, by servant and month.
        const QString fundef = obsLotacao.value(u.LOTACAO).contains(QLatin1String("FUNDEF")) ? QStringLiteral("2")
                                                                                             : QStringLiteral("1");
        QList<Pagamento> pagamentos;
        for (const Mes &mes : meses) {
            const int k = posicaoNoPeriodo(mes.numero);
            QHash<QString, QString> paramTcm;
            for (const QVariantMap &p : mes.pessoal)
                paramTcm.insert(texto(p, "MATRICULA"), p.value(QStringLiteral("PARAMTCM")).toString());
            for (const QVariantMap &f : mes.folha) {
                if (!u.lotacoes.contains(texto(f, "LOTACAO_PESSOAL")))
                    continue;
                const QString m = texto(f, "MATRICULA");
                const QString funcao = texto(f, "FUNCAO_PESSOAL");
                if (!mapa.contains(funcao))
                    continue;
                Pagamento base;
                base.MATRICULA = m;
                base.CHAVE = m + doisDigitos(k);
                base.DATAPAGTO = ug.DTPAG[size_t(k - 1)];
                base.DEP_IR = texto(f, "NUMDEPIR");
                base.P_FUNDEF = fundef;
                base.SITUACAO = situacao(funcao, paramTcm.value(m), m);
                base.COD_CARGO = mapa.value(funcao).codigo;
                pagamentos.append(mensal(base, f, mes.numero));
                const auto d = decimo.constFind(m);
                if (d == decimo.cend())
                    continue;
                if (d->value(QStringLiteral("MESADIANT")).toInt() == mes.numero) {
                    Pagamento a = base;
                    a.TIPOPAGTO = QStringLiteral("2");
                    a.REMUN_BASE = centavos(d->value(QStringLiteral("ADIANTA13")).toDouble());
                    pagamentos.append(a);
                }
                auto v = [&](const char *coluna) { return centavos(d->value(QLatin1String(coluna)).toDouble()); };
                if (d->value(QStringLiteral("FGTS13B")).toInt() == mes.numero && v("LIQUIDO13") > 0) {
                    Pagamento fim = base;
                    fim.TIPOPAGTO = QStringLiteral("3");
                    fim.REMUN_BASE = v("SALARIO13");
                    fim.OUTRAS_REM = v("OUTRASVANT");
                    fim.TOT_DESC = v("OUTROSDESC") + v("IMPOSTO13") + v("INSS13") + v("ADIANTA13") + v("IRRF13");
                    fim.CONT_PREV = v("INSS13") + v("IMPOSTO13");
                    fim.IRRF = v("IRRF13");
                    pagamentos.append(fim);
                }
            }
        }
        std::stable_sort(pagamentos.begin(), pagamentos.end(),
                         [](const Pagamento &a, const Pagamento &b) { return a.CHAVE < b.CHAVE; });

        // 3. Each servant's lines, written only when some payment or allowance passed.
        for (const Servidor &s : lista)
            grupo(s, pagamentos);
    }

    Pagamento mensal(Pagamento p, const QVariantMap &f, int mes) const
    {
        auto positivo = [](const QVariantMap &l, const char *coluna) {
            const qint64 v = centavos(l.value(QLatin1String(coluna)).toDouble());
            return v > 0 ? v : 0;
        };
        qint64 outras = 0, descontos = 0, previdencia = 0, gratificacao = 0, irrf = 0;
        for (const char *col : {"VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "SALFAM"})
            outras += positivo(f, col);
        for (const char *col : {"VALFALTAS", "VALVT", "VALCS"})
            descontos += positivo(f, col);
        for (const char *col : {"INSS", "ISS", "IMPOSTO"})
            previdencia += positivo(f, col);
        irrf += positivo(f, "IRRF");
        for (int i = 1; i <= 17; ++i) {
            const QString cod = QStringLiteral("COD%1").arg(i);
            if (i == 10 || !f.contains(cod))
                continue;
            const QString codigo = f.value(cod).toString().trimmed();
            const auto n = natureza.constFind(codigo);
            const qint64 v = centavos(f.value(QStringLiteral("VALOR%1").arg(i)).toDouble());
            if (codigo.isEmpty() || n == natureza.cend() || v <= 0)
                continue;
            if (*n != QLatin1String("P"))
                descontos += v;
            else if (o.MaskEditGratific.contains(codigo))
                gratificacao += v;
            else
                outras += v;
        }
        const QString obs = f.value(QStringLiteral("OBS")).toString();
        if (obs.contains(QLatin1String("RESCISAO")) || obs.contains(QLatin1String("DEMISSAO")))
            if (const QVariantMap *resc = rescisaoDoMes(p.MATRICULA, mes)) {
                // AVOS13 and AVOSFER count twelfths: they are no amounts.
                for (const char *col : {"SAL13PROP", "FERIASVEN", "FERIASPROP", "ADICFERIAS"})
                    outras += positivo(*resc, col);
                for (const char *col : {"IMPOSTO13", "INSS13"})
                    previdencia += positivo(*resc, col);
                for (const char *col : {"IRRF13", "IRRFFER"})
                    irrf += positivo(*resc, col);
            }
        p.TIPOPAGTO = QStringLiteral("1");
        p.REMUN_BASE = centavos(f.value(QStringLiteral("SALARIO")).toDouble());
        p.GRAT_FUNCAO = gratificacao;
        p.OUTRAS_REM = outras;
        p.TOT_DESC = descontos + previdencia + irrf;
        p.CONT_PREV = previdencia;
        p.IRRF = irrf;
        return p;
    }

    void grupo(const Servidor &s, const QList<Pagamento> &pagamentos)
    {
        critica.abreRegistro(QStringLiteral("FU-REG.040: ") + s.MATRICULA + QStringLiteral(" - ") + s.NOME_FUNC);
        avanca(QStringLiteral("REG.040 ") + s.NOME_FUNC);
        Registro reg(kRegistro040, QStringLiteral("040"));
        numero(reg, "IDENT", s.INDENT_FUNC, QStringLiteral("IDENTIFICADOR INVÁLIDO."));
        if (s.CPF_FUNC.isEmpty())
            critica.GravarCritica(1, QStringLiteral("CPF NÃO INFORMADO."));
        else if (!ehNumero(s.CPF_FUNC) || s.CPF_FUNC.size() != 11 || !TPrincipal::ConfereCPF(s.CPF_FUNC) ||
                 s.CPF_FUNC == QString(11, s.CPF_FUNC.at(0)))
            critica.GravarCritica(1, QStringLiteral("NUMERO CPF INVÁLIDO."));
        else
            reg.numero("CPF", s.CPF_FUNC.toLongLong());
        reg.texto("NOME", s.NOME_FUNC);
        if (s.SEXO_FUNC == QLatin1String("1") || s.SEXO_FUNC == QLatin1String("2"))
            reg.texto("SEXO", s.SEXO_FUNC);
        else
            critica.GravarCritica(1, QStringLiteral("SEXO INVÁLIDO."));
        data(reg, "NASCIMENTO", s.NASC_FUNC, QStringLiteral("DATA DE NASCIMENTO INVÁLIDA."));
        data(reg, "ADMISSAO", s.ADM_FUNC, QStringLiteral("DATA DE ADMISSÃO INVÁLIDA."));
        reg.texto("DEMISSAO", ddmmaaaa(s.DEM_FUNC));
        const QString pis = s.PASEP_FUNC == QLatin1String("11111111111") ? QString() : s.PASEP_FUNC;
        const QString sit = situacao(s.FUNCAO, s.PARAMTCM, s.MATRICULA);
        if (!pis.isEmpty() && (!ehNumero(pis) || pis.size() > 11))
            critica.GravarCritica(1, QStringLiteral("PISPASEP INVÁLIDO."));
        else if (pis.toLongLong() == 0 && (sit == QLatin1String("10") || sit == QLatin1String("20")))
            critica.GravarCritica(1, QStringLiteral("PISPASEP INVÁLIDO."));
        else
            reg.numero("PIS", pis.toLongLong());
        if (!monta(reg, 125)) {
            critica.fechaRegistro(kNaoInformado + QStringLiteral("FUNCIONÁRIO NÃO INFORMADO."));
            return;
        }
        const int seq040 = seq;
        struct Linha {
            QString texto;
            int tamanho;
        };
        QList<Linha> buffer{{txt.linha(), 125}};
        int pagos = 0, diariasPassadas = 0;

        Registro r041(kRegistro041, QStringLiteral("041"));
        for (const Pagamento &p : pagamentos) {
            if (p.MATRICULA != s.MATRICULA)
                continue;
            critica.ErrosAntesRegistro = critica.QtdErros;
            r041.limpa();
            if (p.TIPOPAGTO.isEmpty())
                critica.GravarCritica(1, QStringLiteral("TIPO PAGAMENTO INVÁLIDO."));
            else
                r041.numero("TIPO", p.TIPOPAGTO.toLongLong());
            if (p.REMUN_BASE != 0 || p.OUTRAS_REM != 0) {
                r041.texto("DATA", p.DATAPAGTO);
                valor(critica, r041, "BASE", p.REMUN_BASE, QStringLiteral("REMUNERAÇÃO BASE"));
                valor(critica, r041, "GRATIFICACAO", p.GRAT_FUNCAO, QStringLiteral("GRATIFICAÇÃO DE FUNÇÃO"));
                valor(critica, r041, "OUTRAS", p.OUTRAS_REM, QStringLiteral("OUTRAS REMUNERAÇÕES"));
                valor(critica, r041, "DESCONTOS", p.TOT_DESC, QStringLiteral("TOTAL DE DESCONTOS"));
                valor(critica, r041, "PREVIDENCIA", p.CONT_PREV, QStringLiteral("CONTRIBUIÇÃO PREVIDENCIÁRIA"));
                valor(critica, r041, "IRRF", p.IRRF, QStringLiteral("IRRF"));
            } else {
                critica.GravarCritica(1, QStringLiteral("REMUNERAÇÃO ZERO."));
            }
            numero(r041, "DEP_IR", p.DEP_IR, QStringLiteral("DEPENDENTES IR INVÁLIDO."));
            numero(r041, "FUNDEF", p.P_FUNDEF, QStringLiteral("PAGAMENTO FUNDEF INVÁLIDO."));
            if (p.SITUACAO.isEmpty() || p.SITUACAO == QLatin1String("00"))
                critica.GravarCritica(
                    1, QStringLiteral("SITUAÇÃO INVÁLIDA. (INFORME NAS CAIXA DE VÍNCULOS OU NO CADASTROS DOS CARGOS)"));
            else
                numero(r041, "SITUACAO", p.SITUACAO,
                       QStringLiteral("SITUAÇÃO INVÁLIDA. (INFORME NAS CAIXA DE VÍNCULOS OU NO CADASTROS DOS CARGOS)"));
            numero(r041, "COD_CARGO", p.COD_CARGO, QStringLiteral("CÓDIGO DO CARGO INVÁLIDO."));
            if (monta(r041, 104)) {
                buffer.append({txt.linha(), 104});
                ++pagos;
            } else if (critica.MostrarErros) {
                critica.linha(kNaoInformado + QStringLiteral("PAGAMENTO DO FUNCIONARIO NÃO INFORMADO (No.") +
                              p.CHAVE.right(2) + QLatin1Char(')'));
            }
        }

        const int primeiro = 4 * o.ComboBoxCompECONTAS + 1;
        Registro r042(kRegistro042, QStringLiteral("042"));
        for (const QVariantMap &d : diarias.value(s.MATRICULA)) {
            const int mes = texto(d, "MESDIARIAS").toInt();
            if (mes < primeiro || mes > primeiro + 3)
                continue;
            critica.ErrosAntesRegistro = critica.QtdErros;
            r042.limpa();
            data(r042, "EMPENHO", dataDe(d, "DATEMPENHO"), QStringLiteral("DATA PAGAMENTO DA DIÁRIA INVÁLIDA."));
            const qint64 centavosDiaria = centavos(d.value(QStringLiteral("VALOR")).toDouble());
            if (centavosDiaria == 0)
                critica.GravarCritica(1, QStringLiteral("VALOR DA DIÁRIA NÃO INFORMADO."));
            else
                valor(critica, r042, "VALOR", centavosDiaria, QStringLiteral("VALOR DA DIÁRIA"));
            auto textoObrigatorio = [&](const char *campo, const char *coluna, const QString &erro) {
                const QString v = d.value(QLatin1String(coluna)).toString();
                if (v.trimmed().isEmpty())
                    critica.GravarCritica(1, erro);
                else
                    r042.texto(campo, v);
            };
            textoObrigatorio("NUM_ATO", "NUMATO", QStringLiteral("NÚMERO ATO DA DIÁRIA NÃO INFORMADO."));
            data(r042, "DATA_ATO", dataDe(d, "DTATO"), QStringLiteral("DATA ATO DA DIÁRIA INVÁLIDA."));
            textoObrigatorio("MOTIVO", "MOTIVO", QStringLiteral("MOTIVO DA DIÁRIA NÃO INFORMADO."));
            textoObrigatorio("DESTINO", "DESTINO", QStringLiteral("DESTINO DA DIÁRIA NÃO INFORMADO."));
            data(r042, "INICIO", dataDe(d, "DTINICIO"), QStringLiteral("DATA INICIAL DA DIÁRIA INVÁLIDA."));
            data(r042, "FIM", dataDe(d, "DTFIM"), QStringLiteral("DATA FIINAL DA DIÁRIA INVÁLIDA."));
            if (monta(r042, 216)) {
                buffer.append({txt.linha(), 216});
                ++diariasPassadas;
            } else if (critica.MostrarErros) {
                critica.linha(kNaoInformado + QStringLiteral("DIÁRIA ") + d.value(QStringLiteral("NUMATO")).toString() +
                              QStringLiteral(" DO FUNCIONARIO NÃO INFORMADO "));
            }
        }

        if (buffer.size() < 2) {
            seq = seq040 - 1; // nothing to report: his number goes to the next servant
            return;
        }
        for (const Linha &l : buffer) {
            txt.DefinirTamanho(l.tamanho);
            txt.NovaLinha();
            txt.IncluirTexto(l.texto, 1, l.tamanho);
            txt.GravarLinha();
        }
        ++r.registros040;
        r.registros041 += pagos;
        r.registros042 += diariasPassadas;
    }

    const Context &c;
    const QString arquivo;
    const selection::OpcoesEContas &o;
    Critica critica;
    TTorvanTXT txt;
    int seq = 0;
    int passo = 0;
    ResultadoEContas r;
    std::array<QString, 4> datas;
    QHash<QString, QString> selecao; // MATRICULA -> SISTEMA of the selected servants
    QList<Mes> meses;                // the period's months with tables, last first
    QHash<QString, QString> obsLotacao;
    TabelaOrgaos orgaos;
    QString cnpjEntidade;
    QHash<QString, QString> natureza;
    QHash<QString, QVariantMap> rescisao; // MATRICULA#MM of the year's terminations
    QHash<QString, QVariantMap> decimo;
    QHash<QString, QList<QVariantMap>> diarias;
    QHash<QString, Posicao> mapa; // the current budget unit's positions: FUNCAO -> 030 code and category
};

} // namespace

QString CategoriaCargoEContas(const QString &tcmDados)
{
    const QString v = tcmDados.left(4).trimmed();
    if (v == QLatin1String("A"))
        return QStringLiteral("31");
    if (v == QLatin1String("B"))
        return QStringLiteral("32");
    if (v == QLatin1String("C"))
        return QStringLiteral("33");
    if (v == QLatin1String("Z"))
        return QStringLiteral("34");
    return QStringLiteral("00");
}

QString SituacaoEContas(const QString &categoria, const QString &paramTcm, const QString &sistema,
                        const PrintSettings &config)
{
    if (!categoria.isEmpty() && categoria != QLatin1String("00"))
        return categoria;
    if (!paramTcm.trimmed().isEmpty()) {
        static const QHash<QChar, QString> letras = {
            {u'B', QStringLiteral("10")}, {u'A', QStringLiteral("20")}, {u'D', QStringLiteral("40")},
            {u'E', QStringLiteral("51")}, {u'F', QStringLiteral("52")}, {u'L', QStringLiteral("61")},
            {u'M', QStringLiteral("62")}, {u'H', QStringLiteral("71")}, {u'I', QStringLiteral("72")},
            {u'J', QStringLiteral("73")}, {u'K', QStringLiteral("74")}};
        return letras.value(paramTcm.at(0), QStringLiteral("00"));
    }
    const QString s = sistema.trimmed();
    const std::pair<const QString *, const char *> listas[] = {
        {&config.EditEfetivo_Econtas, "20"},      {&config.EditComis_Econtas, "10"},
        {&config.EditInativo_Econtas, "40"},      {&config.EditPensionista_Econtas, "51"},
        {&config.EditTemporarioCV_Econtas, "62"}, {&config.EditTemporarioSV_Econtas, "61"}};
    for (const auto &[lista, codigo] : listas)
        if (naLista(*lista, s))
            return QLatin1String(codigo);
    return QStringLiteral("00");
}

ResultadoEContas GerarArquivoEContas(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo)
{
    return GeradorEContas(c, pessoal, arquivo).gera();
}

void confereOpcoesEContas(const Context &c)
{
    const selection::OpcoesEContas &o = c.selection.econtas;
    if (o.ComboBoxCompECONTAS < 0 || o.ComboBoxCompECONTAS > 2)
        throw Recusa(QStringLiteral("Informe o quadrimestre do arquivo eContas."));
    auto numero = [](const QString &v, const QString &mensagem) {
        if (!ehNumero(v.trimmed()))
            throw Recusa(mensagem);
    };
    numero(o.EditCodMunicipioECONTAS, QStringLiteral("Código do Município inválido (somente números)."));
    numero(o.EditCodOrgaoRespECONTAS, QStringLiteral("Código do Órgão Responsável inválido (somente números)."));
    const QString datas[] = {o.MaskEditDataPagtoEcontas, o.MaskEditDataPagtoEcontas2, o.MaskEditDataPagtoEcontas3,
                             o.MaskEditDataPagtoEcontas4};
    for (int i = 0; i < 4; ++i)
        if (!QDate::fromString(datas[i].trimmed(), QStringLiteral("ddMMyyyy")).isValid())
            throw Recusa(QStringLiteral("A data de pagamento %1 não é válida (DDMMAAAA).").arg(i + 1));
    exigeTabelas(c, {"KRDW9905.DBF", "KRDW9906.DBF", "KRDW9915.DBF", "KRDD9910.DBF", "KRDD9903.DBF"});
    const int primeiro = 4 * o.ComboBoxCompECONTAS + 1;
    bool algum = false;
    for (int m = primeiro; m < primeiro + 4 && !algum; ++m)
        algum = existeTabela(c, NomeTabelaEntidade(c.entityCode, 1, ExtensaoMes(m))) &&
                existeTabela(c, NomeTabelaEntidade(c.entityCode, 2, ExtensaoMes(m)));
    if (!algum)
        throw Recusa(QStringLiteral("Nenhum mês do quadrimestre foi inicializado !!!"));
}

void GerarEContas(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesEContas &o = c.selection.econtas;
    QString caminhoLog, arquivo;
    ResultadoEContas res;
    const bool feito = executaGeracao(c, [&] {
        confereOpcoesEContas(c);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoECONTAS, o.EditEcontas);
        const QList<QVariantMap> pessoal = kinds::linhasDaSelecao(rc);
        ArquivoCriticas log;
        caminhoLog = caminhoCriticas(c, QStringLiteral("ECONTAS"));
        log.abre(caminhoLog);
        c.criticas = &log;
        res = GerarArquivoEContas(c, pessoal, arquivo);
        log.fecha();
    });
    if (feito)
        Mensagem(3, QStringLiteral("Arquivo eContas gerado: %1\n"
                                   "Unidades gestoras: %2     Unidades orçamentárias: %3     Cargos: %4\n"
                                   "Servidores: %5     Pagamentos: %6     Diárias: %7     Linhas: %8\n"
                                   "Erros: %9     Avisos: %10\n"
                                   "Críticas: %11")
                        .arg(arquivo)
                        .arg(res.registros010)
                        .arg(res.registros020)
                        .arg(res.registros030)
                        .arg(res.registros040)
                        .arg(res.registros041)
                        .arg(res.registros042)
                        .arg(res.linhas)
                        .arg(res.erros)
                        .arg(res.avisos)
                        .arg(caminhoLog));
    if (!caminhoLog.isEmpty() && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::court
