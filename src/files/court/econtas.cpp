/*
 * Writes the eContas file of a four-month period as nested fixed-width records: a 000, then each
 * accepted 010 with its 020 records, under those the 030 positions and the servants' 040, 041 and
 * 042 lines, and a closing 999. GerarEContas checks the options, reads the selection and opens the
 * log; GeradorEContas loads the tables before it opens the output. A rejected record takes no
 * number, and what hangs on it is left out. The nested steps share the sequence number, the line
 * writer, the log and the position map, so cargos() must run before servidores() for the same
 * unit.
 */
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
#include "files/selecao_colunas.h"
#include "files/sim/referencias_sim.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace krd::files::court {

namespace {

// Every record: its type in 1-3, the sequence number in 4-10, a blank in 11 and "*" last.
const Layout kRegistro000 = {
    {nullptr, 1, 3, Fixo, "000"},    {"SEQ", 4, 7, Numero},           {"VERSAO", 12, 9, Texto},
    {"MUNICIPIO", 21, 3, Numero},    {"ORGAO_RESP", 24, 7, Numero},   {"ANO", 31, 4, Texto},
    {"PERIODO", 35, 3, Numero},      {"DATA", 38, 8, Texto},          {"RETIFICADORA", 46, 1, Texto},
    {nullptr, 98, 1, Fixo, "*"},
};
// Positions 11 and 86 belong to no field. The "*" stands at 101, the length given to escreve() for
// this record; a changed width moves the later fields, the "*" and that length together.
const Layout kRegistro010 = {
    {nullptr, 1, 3, Fixo, "010"}, {"SEQ", 4, 7, Numero},   {"CODORGAO", 12, 5, Numero},
    {"DESC_ORGAO", 17, 60, Texto}, {"TIPO_ORGAO", 77, 2, Numero}, {"COD_TCM", 79, 7, Numero},
    {"CNPJ", 87, 14, Numero},     {nullptr, 101, 1, Fixo, "*"},
};
const Layout kRegistro020 = {
    {nullptr, 1, 3, Fixo, "020"},  {"SEQ", 4, 7, Numero},     {"COD_ORGAO", 12, 5, Numero},
    {"DESC_ORGAO", 17, 60, Texto}, {"COD_TCM", 77, 7, Numero}, {nullptr, 84, 1, Fixo, "*"},
};
// cargos() reads COD_CARGO back from the finished line as position 12, width 5, so moving this
// field means changing that call too.
const Layout kRegistro030 = {
    {nullptr, 1, 3, Fixo, "030"},  {"SEQ", 4, 7, Numero},          {"COD_CARGO", 12, 5, Numero},
    {"DES_CARGO", 17, 60, Texto},  {"TIPO_CARGO", 78, 2, Numero},  {"VAGAS", 80, 5, Numero},
    {"NUM_ATO", 85, 10, Texto},    {"DATA_ATO", 95, 8, Texto},     {nullptr, 103, 1, Fixo, "*"},
};
// IDENT has room for five digits, so servidores() takes just five characters of the registration.
// DEMISSAO may stay blank.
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

// A null date gives an empty text, so an optional date such as DEMISSAO stays blank in the record.
QString ddmmaaaa(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString();
}

// The empty code is refused first: contains() answers true for an empty text, so a servant without
// a bond would fall into the first list tried.
bool naLista(const QString &lista, const QString &sistema)
{
    return !sistema.isEmpty() && lista.contains(sistema);
}

// The month's place in its four-month period: 1 for January, May, September ... 4 for April, August, December.
int posicaoNoPeriodo(int mes)
{
    // Month 9 gives 8 % 4 + 1 = 1 and month 12 gives 11 % 4 + 1 = 4. Callers subtract 1 to index
    // the four payment dates.
    return (mes - 1) % 4 + 1;
}

// The padding gives keys of equal length, so their text order is also their number order.
QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Letters A to H become 01 to 08 ("C" gives "03") and "I" becomes "00". Other text passes
// unchanged and is judged by numero() when the 010 record is filled.
QString tipoOrgao(const QString &t)
{
    const QString v = t.trimmed();
    if (v.size() == 1 && v.at(0) >= u'A' && v.at(0) <= u'H')
        return doisDigitos(v.at(0).unicode() - u'A' + 1);
    if (v == QLatin1String("I"))
        return QStringLiteral("00");
    return v;
}

// Looks at the first character only. An unlisted one passes unchanged: a digit is then accepted by
// numero(), a letter is logged as an invalid type.
QString tipoCargo(const QString &t)
{
    const QString v = t.trimmed().left(1);
    // Needed before the tests below, as contains() is true for an empty text and would turn a
    // blank type into "10".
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
    // Takes the first occurrence; a text that ends early gives fewer than `n` characters. With
    // "UG=0101001 UO=0101002", marker "UO=" and 7, the result is "0101002".
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? QString() : texto.mid(i + marca.size(), n);
}

// An organ of a 010 record. COD_TCM ties the budget units to it, LOTACAO is the department that
// opened it, and DTPAG holds the payment date of each month, at index place minus 1, as ddmmaaaa
// text.
struct UnidadeGestora {
    QString CODORGAO, DESC_ORGAO, TIPO_ORGAO, COD_TCM, CNPJ_ORGAO, LOTACAO;
    std::array<QString, 4> DTPAG;
};

// A budget unit of a 020 record. Departments with the same COD_TCM share it: `lotacoes` gathers
// them over the months, while LOTACAO and the description stay those of the first one met.
struct UnidadeOrcamentaria {
    QString COD_ORGAO, DESC_ORGAO, COD_TCM, LOTACAO;
    QSet<QString> lotacoes;
};

// A position of a 030 record, one per COD_CARGO within a budget unit. The descriptive data are
// those of the first servant met with that code.
struct CargoEContas {
    QString COD_CARGO, DES_CARGO, TIPO_CARGO, NUM_ATOCARGO, FUNCAO, TCMDADOS;
    // Kept as a variant so that a missing number of vacancies, which is an error, differs from
    // zero, which is accepted.
    QVariant TOT_VAGASCARGO;
    QDate DATA_ATOCARGO;
    QList<QPair<QString, QString>> funcoes; // every position of the code, with its category
};

// What payments need of an accepted position; its presence in `mapa` is what lets servants and
// payments in.
struct Posicao {
    QString codigo;    // the five digits of the 030 record
    QString categoria; // "00", "31" ...
};

// A servant of a 040 record, filled from the latest month in which the unit has him with an
// accepted position.
struct Servidor {
    QString INDENT_FUNC, CPF_FUNC, NOME_FUNC, SEXO_FUNC, PASEP_FUNC, MATRICULA, PARAMTCM, FUNCAO;
    QDate NASC_FUNC, ADM_FUNC, DEM_FUNC;
};

// One 041 line to be. TIPOPAGTO is "1" for the monthly pay, "2" for the 13th salary advance and
// "3" for its settlement; amounts are in cents; CHAVE is the registration plus the month's
// two-digit place in the period.
struct Pagamento {
    QString TIPOPAGTO, DATAPAGTO, DEP_IR, P_FUNDEF, SITUACAO, COD_CARGO, MATRICULA, CHAVE;
    qint64 REMUN_BASE = 0, GRAT_FUNCAO = 0, OUTRAS_REM = 0, TOT_DESC = 0, CONT_PREV = 0, IRRF = 0;
};

// A department with its organ's data.
struct LinhaLotacao {
    // leLotacoes() fills these by position in a braced list, so the order of the members matters.
    // The last three are empty for a department without an organ row.
    QString CODIGO, DESCRICAO, OBS, NUMCONTAB, TIPOORGAO, CGC;
};

// A servant of a month with his position, court and complementary data (codes trimmed, names as read).
struct LinhaPessoal {
    QString MATRICULA, NOME, CPF, SEXO, PISPASEP, FUNCAO, LOTACAO, CARGO, CODTCM, TIPOCARGO, LEICRIA, TCMDADOS,
        PARAMTCM;
    QDate DTNASC, DTADMISSAO, DATCRIA;
    QVariant NUMVAGAS;
    bool foraDoTribunal = false; // OBS holds "#N/TCM#"
};

// A payroll row of a month: the servant's department and position and what the 041 record sums.
struct LinhaFolha {
    QString MATRICULA, LOTACAO_PESSOAL, FUNCAO_PESSOAL, NUMDEPIR, OBS;
    double SALARIO = 0;
    // The array sizes must match the column lists in leFolha(), which fills them index by index.
    std::array<double, 5> outras{};      // VALAULAS, VALEXTRAS, VALEXTRA1, VALADNOT, SALFAM
    std::array<double, 3> descontos{};   // VALFALTAS, VALVT, VALCS
    std::array<double, 3> previdencia{}; // INSS, ISS, IMPOSTO
    double IRRF = 0;
    QList<QPair<QString, double>> eventos; // the slots the table has (10 left out): code trimmed, amount
};

// The year's 13th salary of a servant.
struct LinhaDecimo {
    int MESADIANT = 0, FGTS13B = 0;
    double ADIANTA13 = 0, LIQUIDO13 = 0, SALARIO13 = 0, OUTRASVANT = 0, OUTROSDESC = 0, IMPOSTO13 = 0, INSS13 = 0,
           IRRF13 = 0;
};

// A termination of the year.
struct LinhaRescisao {
    double SAL13PROP = 0, FERIASVEN = 0, FERIASPROP = 0, ADICFERIAS = 0, IMPOSTO13 = 0, INSS13 = 0, IRRF13 = 0,
           IRRFFER = 0;
    QDate DTAFAST;
};

// Rows of a month by department, each department's in one order of the month's rows.
struct PorLotacao {
    // Row numbers are indexes, not pointers, so they stay good when the month that owns the rows
    // is moved.
    QHash<QString, std::vector<int>> linhas; // department -> rows in that order
    // The inverse of the sorted order: with rows sorted as 2, 0, 1, row 2 has place 0, row 0 place
    // 1 and row 1 place 2.
    std::vector<int> lugar;                  // row -> its place in that order

    // The rows of the departments, in that order.
    std::vector<int> das(const QSet<QString> &lotacoes) const
    {
        // A set gives its departments in no fixed order, so the joined lists must be sorted again.
        // With places 1, 2, 0 for rows 0, 1, 2, departments holding {0} and {2, 1} join as 0, 2, 1
        // and come out as 2, 0, 1.
        std::vector<int> r;
        for (const QString &l : lotacoes)
            if (const auto it = linhas.constFind(l); it != linhas.cend())
                r.insert(r.end(), it->cbegin(), it->cend());
        std::sort(r.begin(), r.end(), [&](int a, int b) { return lugar[size_t(a)] < lugar[size_t(b)]; });
        return r;
    }
};

// Stable order of `n` rows by a key; the rows whose `entra` is false are left out of the departments.
template <class Chave, class Lotacao, class Entra>
PorLotacao porLotacao(int n, Chave chave, Lotacao lotacao, Entra entra)
{
    std::vector<int> ordem(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        ordem[size_t(i)] = i;
    // Stability keeps rows with equal keys, such as namesakes, in the order the table gave them.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) { return chave(a) < chave(b); });
    PorLotacao p;
    p.lugar.resize(size_t(n));
    for (int k = 0; k < n; ++k) {
        const int i = ordem[size_t(k)];
        p.lugar[size_t(i)] = k;
        // A row left out still gets a place but is in no department, so das() cannot return it.
        if (entra(i))
            p.linhas[lotacao(i)].push_back(i);
    }
    return p;
}

// What a month of the period holds, read once.
struct Mes {
    int numero = 0;
    QList<LinhaLotacao> lotacoes;     // departments with their organ data, in code order
    std::vector<LinhaPessoal> pessoal; // personnel with position, court and complementary data
    std::vector<LinhaFolha> folha;     // payroll rows with the servant's department and position
    QHash<QString, QString> paramTcm;  // MATRICULA -> PARAMTCM of its last personnel row
    PorLotacao pessoalPorMatricula, pessoalPorNome, folhaPorLotacao; // the rows outside the court left out
};

// Holds one generation: the counters and the loaded tables are not reset, so each file takes a new
// object and a single call of gera(). The constructor dereferences c.criticas, so the log must be
// set in the context beforehand.
class GeradorEContas {
public:
    // `selecao`: MATRICULA -> SISTEMA of the selected servants.
    GeradorEContas(const Context &c, const QHash<QString, QString> &selecao, const QString &arquivo)
        : c(c), arquivo(arquivo), o(c.selection.econtas),
          critica(*c.criticas, o.Check_ERROS_ECONTAS, o.Check_AVISOS_ECONTAS, OpcoesCritica{77, 77, false, false}),
          selecao(selecao)
    {
        // In order of the months of the period. Each is the default payment date of its month and
        // lends its year to a day and month noted on a department.
        datas = {o.MaskEditDataPagtoEcontas, o.MaskEditDataPagtoEcontas2, o.MaskEditDataPagtoEcontas3,
                 o.MaskEditDataPagtoEcontas4};
    }

    // Reads the tables, writes the 000, lets unidadesGestoras() write what lies between and closes
    // with the 999. The 999 is written even when the 000 was rejected, and the file then holds
    // that line alone.
    ResultadoEContas gera()
    {
        // Read once, so the log's title and the DATA of the 000 record carry the same day even
        // when the run crosses midnight.
        const QDateTime agora = c.agora();
        critica.linha(QString());
        critica.linha(RepeteTexto(QStringLiteral("="), 78));
        critica.linha(QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO ECONTAS - ") +
                      agora.date().toString(QStringLiteral("dd/MM/yyyy")));
        critica.linha(arquivo);
        critica.linha(RepeteTexto(QStringLiteral("="), 78));
        // Comes before the output is opened: the step count below needs the months, and a read
        // that throws then leaves no output begun.
        leTabelas();
        // At most one step per department (010, 020) and two per servant (030, 040).
        c.progress(QStringLiteral(" Iniciando Criação do Arquivo de REGISTRO ... Aguarde!!!"), 1,
                   int(meses.isEmpty() ? 0 : meses.first().lotacoes.size()) + 2 * int(selecao.size()));
        txt.AbrirArquivo(arquivo);
        c.progress(QStringLiteral(" Criando Arq 000 "), 5, 0);

        critica.abreRegistro(QString());
        // The two codes are expected to have passed confereOpcoesEContas(), as toLongLong() turns
        // a text that is no number into 0. PERIODO is 401, 402 or 403 for the period index 0, 1 or
        // 2.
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
        // Bypasses monta() and its checks, so the number is taken here. Rejected records take
        // none, which makes this last number equal to the count of lines in the file.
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
    // Loads the tables before the record steps run, so those can walk the same months several
    // times from memory. `meses` ends up with none to four months, the latest first.
    void leTabelas()
    {
        // Index 0, 1 or 2 gives first month 1, 5 or 9; index 1 then reads months 8, 7, 6, 5 in
        // that order.
        const int primeiro = 4 * o.ComboBoxCompECONTAS + 1;
        // Last month first: where only the first occurrence counts, the latest month's data win.
        for (int m = primeiro + 3; m >= primeiro; --m) {
            const QString ext = ExtensaoMes(m);
            auto tabela = [&](int n) { return NomeTabelaEntidade(c.entityCode, n, ext); };
            // A month without its personnel, payroll, position or department table is passed over
            // and the others still count.
            if (!existeTabela(c, tabela(1)) || !existeTabela(c, tabela(2)) || !existeTabela(c, tabela(5)) ||
                !existeTabela(c, tabela(6)))
                continue;
            Mes mes;
            mes.numero = m;
            leLotacoes(mes, tabela(6));
            lePessoal(mes, tabela(1), tabela(5));
            leFolha(mes, tabela(2), tabela(1));
            // The first insertion stays, so a department keeps the note of the latest month that
            // has it.
            for (const LinhaLotacao &l : std::as_const(mes.lotacoes))
                if (!obsLotacao.contains(l.CODIGO))
                    obsLotacao.insert(l.CODIGO, l.OBS);
            meses.append(std::move(mes));
        }
        orgaos = TabelaOrgaos(*c.connection);
        const QList<QVariantMap> entidade = consulta(
            c, QStringLiteral("SELECT CGC FROM \"KRDD9903.DBF\" Entidade WHERE Entidade.CODIGO = :CODIGO"),
            {{QStringLiteral("CODIGO"), c.entityCode}});
        if (!entidade.isEmpty())
            cnpjEntidade = texto(entidade.first(), "CGC");
        // mensal() leaves out an event whose code is not in this map, so the table decides which
        // payroll slots count at all.
        for (const QVariantMap &l :
             consulta(c, QStringLiteral("SELECT CODIGO, NATUREZA FROM \"KRDD9910.DBF\" Eventos")))
            natureza.insert(texto(l, "CODIGO"), texto(l, "NATUREZA"));
        const QString rescisoes = NomeTabelaEntidade(c.entityCode, 28, QStringLiteral("DBF"));
        if (existeTabela(c, rescisoes)) {
            LeituraConsulta l(c, QStringLiteral("SELECT * FROM \"") + rescisoes +
                                     QStringLiteral("\" Rescisao WHERE ANORESC = :ANO"),
                              {{QStringLiteral("ANO"), c.year}});
            // Columns are looked up once, before the loop. An amount column the table lacks gives
            // -1, reads as null and adds 0 to the sums.
            const int matricula = l.coluna("MATRICULA"), mes = l.coluna("MESRESC"), sal13 = l.coluna("SAL13PROP"),
                      ferVen = l.coluna("FERIASVEN"), ferProp = l.coluna("FERIASPROP"),
                      adicFer = l.coluna("ADICFERIAS"), imposto13 = l.coluna("IMPOSTO13"), inss13 = l.coluna("INSS13"),
                      irrf13 = l.coluna("IRRF13"), irrfFer = l.coluna("IRRFFER"), afast = l.coluna("DTAFAST");
            while (l.proxima()) {
                LinhaRescisao r;
                r.SAL13PROP = l.valor(sal13).toDouble();
                r.FERIASVEN = l.valor(ferVen).toDouble();
                r.FERIASPROP = l.valor(ferProp).toDouble();
                r.ADICFERIAS = l.valor(adicFer).toDouble();
                r.IMPOSTO13 = l.valor(imposto13).toDouble();
                r.INSS13 = l.valor(inss13).toDouble();
                r.IRRF13 = l.valor(irrf13).toDouble();
                r.IRRFFER = l.valor(irrfFer).toDouble();
                r.DTAFAST = l.data(afast);
                // Keyed by registration and month, such as "001234#04" for April, the form
                // rescisaoDoMes() rebuilds. A second row of the same month replaces the first.
                rescisao.insert(l.texto(matricula) + u'#' + doisDigitos(l.texto(mes).toInt()), r);
            }
        }
        const QString tabela13 = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
        if (existeTabela(c, tabela13)) {
            LeituraConsulta l(c, QStringLiteral("SELECT * FROM \"") + tabela13 + QStringLiteral("\" Decimo"));
            const int matricula = l.coluna("MATRICULA"), mesAdiant = l.coluna("MESADIANT"),
                      fgts13b = l.coluna("FGTS13B"), adianta13 = l.coluna("ADIANTA13"),
                      liquido13 = l.coluna("LIQUIDO13"), salario13 = l.coluna("SALARIO13"),
                      outrasVant = l.coluna("OUTRASVANT"), outrosDesc = l.coluna("OUTROSDESC"),
                      imposto13 = l.coluna("IMPOSTO13"), inss13 = l.coluna("INSS13"), irrf13 = l.coluna("IRRF13");
            while (l.proxima()) {
                LinhaDecimo d;
                d.MESADIANT = l.valor(mesAdiant).toInt();
                d.FGTS13B = l.valor(fgts13b).toInt();
                d.ADIANTA13 = l.valor(adianta13).toDouble();
                d.LIQUIDO13 = l.valor(liquido13).toDouble();
                d.SALARIO13 = l.valor(salario13).toDouble();
                d.OUTRASVANT = l.valor(outrasVant).toDouble();
                d.OUTROSDESC = l.valor(outrosDesc).toDouble();
                d.IMPOSTO13 = l.valor(imposto13).toDouble();
                d.INSS13 = l.valor(inss13).toDouble();
                d.IRRF13 = l.valor(irrf13).toDouble();
                // A repeated registration replaces the row before it, so the last one read counts.
                decimo.insert(l.texto(matricula), d);
            }
        }
        // Optional, like the two tables above. The rows of the whole year come in; grupo() picks
        // those of the period by MESDIARIAS.
        if (existeTabela(c, QStringLiteral("KRDW9927.DBF")))
            for (const QVariantMap &l : consulta(c, QStringLiteral("SELECT * FROM \"KRDW9927.DBF\" Diarias "
                                                                   "WHERE ANODIARIAS = :ANO ORDER BY MATRICULA"),
                                                 {{QStringLiteral("ANO"), c.year}}))
                diarias[texto(l, "MATRICULA")].append(l);
    }

    // The outer join keeps departments without an organ row; their NUMCONTAB is empty, so they
    // carry no "UG=" mark and open neither a 010 nor a 020 record. The order by code decides which
    // department opens a unit, since the first one met gives it its name and code.
    void leLotacoes(Mes &mes, const QString &tabela)
    {
        LeituraConsulta l(c, QStringLiteral("SELECT Lotacao.CODIGO, Lotacao.DESCRICAO, Lotacao.OBS, Orgao.NUMCONTAB, "
                                            "Orgao.TIPOORGAO, Orgao.CGC FROM \"") +
                                 tabela +
                                 QStringLiteral("\" Lotacao LEFT OUTER JOIN \"KRDW9906.DBF\" Orgao ON (Orgao.CODIGO = "
                                                "Lotacao.CODIGO) ORDER BY Lotacao.CODIGO"));
        const int codigo = l.coluna("CODIGO"), descricao = l.coluna("DESCRICAO"), obs = l.coluna("OBS"),
                  numcontab = l.coluna("NUMCONTAB"), tipo = l.coluna("TIPOORGAO"), cgc = l.coluna("CGC");
        while (l.proxima())
            mes.lotacoes.append({l.texto(codigo), l.valor(descricao).toString(), l.valor(obs).toString(),
                                 l.valor(numcontab).toString(), l.valor(tipo).toString(), l.texto(cgc)});
    }

    // Outer joins keep a servant whose position, court data or complementary row is missing; the
    // gaps surface later as errors of his records. The rows are then indexed by department twice,
    // in order of registration for cargos() and of name for servidores().
    void lePessoal(Mes &mes, const QString &pessoal, const QString &cargos)
    {
        LeituraConsulta l(
            c, QStringLiteral("SELECT Pessoal.MATRICULA, Pessoal.NOME, Pessoal.CPF, Pessoal.SEXO, Pessoal.DTNASC, "
                              "Pessoal.DTADMISSAO, Pessoal.PISPASEP, Pessoal.FUNCAO, Pessoal.LOTACAO, Pessoal.OBS, "
                              "Cargo.CARGO, Krdw9905.CODTCM, Krdw9905.TIPOCARGO, Krdw9905.NUMVAGAS, "
                              "Krdw9905.LEICRIA, Krdw9905.DATCRIA, Krdw9905.TCMDADOS, Krdw9915.PARAMTCM FROM \"") +
                   pessoal + QStringLiteral("\" Pessoal LEFT OUTER JOIN \"") + cargos +
                   QStringLiteral("\" Cargo ON (Cargo.CODIGO = Pessoal.FUNCAO) "
                                  "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Pessoal.FUNCAO) "
                                  "LEFT OUTER JOIN \"KRDW9915.DBF\" Krdw9915 ON (Krdw9915.MATRICULA = "
                                  "Pessoal.MATRICULA)"));
        const int matricula = l.coluna("MATRICULA"), nome = l.coluna("NOME"), cpf = l.coluna("CPF"),
                  sexo = l.coluna("SEXO"), nascimento = l.coluna("DTNASC"), admissao = l.coluna("DTADMISSAO"),
                  pis = l.coluna("PISPASEP"), funcao = l.coluna("FUNCAO"), lotacao = l.coluna("LOTACAO"),
                  obs = l.coluna("OBS"), cargo = l.coluna("CARGO"), codtcm = l.coluna("CODTCM"),
                  tipo = l.coluna("TIPOCARGO"), vagas = l.coluna("NUMVAGAS"), lei = l.coluna("LEICRIA"),
                  criacao = l.coluna("DATCRIA"), tcmdados = l.coluna("TCMDADOS"), paramtcm = l.coluna("PARAMTCM");
        while (l.proxima()) {
            LinhaPessoal p;
            p.MATRICULA = l.texto(matricula);
            p.NOME = l.valor(nome).toString();
            p.CPF = l.texto(cpf);
            p.SEXO = l.texto(sexo);
            p.DTNASC = l.data(nascimento);
            p.DTADMISSAO = l.data(admissao);
            p.PISPASEP = l.texto(pis);
            p.FUNCAO = l.texto(funcao);
            p.LOTACAO = l.texto(lotacao);
            p.foraDoTribunal = l.valor(obs).toString().contains(QLatin1String("#N/TCM#"));
            p.CARGO = l.valor(cargo).toString();
            p.CODTCM = l.texto(codtcm);
            p.TIPOCARGO = l.valor(tipo).toString();
            p.NUMVAGAS = l.valor(vagas);
            p.LEICRIA = l.texto(lei);
            p.DATCRIA = l.data(criacao);
            p.TCMDADOS = l.valor(tcmdados).toString();
            p.PARAMTCM = l.valor(paramtcm).toString();
            // Must come before `p` is moved into the vector. Rows marked outside the court are in
            // this map as well.
            mes.paramTcm.insert(p.MATRICULA, p.PARAMTCM);
            mes.pessoal.push_back(std::move(p));
        }
        // Taken after the loop, because push_back() may relocate the elements while the vector
        // grows. The sort keys come back by reference, so sorting copies no text.
        const std::vector<LinhaPessoal> &linhas = mes.pessoal;
        auto lotacaoDe = [&](int i) { return linhas[size_t(i)].LOTACAO; };
        auto doTribunal = [&](int i) { return !linhas[size_t(i)].foraDoTribunal; };
        mes.pessoalPorMatricula = porLotacao(
            int(linhas.size()), [&](int i) -> const QString & { return linhas[size_t(i)].MATRICULA; }, lotacaoDe,
            doTribunal);
        mes.pessoalPorNome = porLotacao(
            int(linhas.size()), [&](int i) -> const QString & { return linhas[size_t(i)].NOME; }, lotacaoDe,
            doTribunal);
    }

    // The inner join drops payroll rows without a personnel row. Department and position come from
    // personnel under aliases of their own, so they cannot be confused with columns of the payroll
    // table.
    void leFolha(Mes &mes, const QString &folha, const QString &pessoal)
    {
        LeituraConsulta l(c, QStringLiteral("SELECT Folha.*, Pessoal.LOTACAO AS LOTACAO_PESSOAL, "
                                            "Pessoal.FUNCAO AS FUNCAO_PESSOAL FROM \"") +
                                 folha + QStringLiteral("\" Folha INNER JOIN \"") + pessoal +
                                 QStringLiteral("\" Pessoal ON (Pessoal.MATRICULA = Folha.MATRICULA)"));
        const int matricula = l.coluna("MATRICULA"), lotacao = l.coluna("LOTACAO_PESSOAL"),
                  funcao = l.coluna("FUNCAO_PESSOAL"), dependentes = l.coluna("NUMDEPIR"), obs = l.coluna("OBS"),
                  salario = l.coluna("SALARIO"), irrf = l.coluna("IRRF");
        auto colunas = [&](std::initializer_list<const char *> nomes) {
            std::vector<int> r;
            for (const char *n : nomes)
                r.push_back(l.coluna(n));
            return r;
        };
        const std::vector<int> outras = colunas({"VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "SALFAM"}),
                               descontos = colunas({"VALFALTAS", "VALVT", "VALCS"}),
                               previdencia = colunas({"INSS", "ISS", "IMPOSTO"});
        std::vector<std::pair<int, int>> eventos; // the slots the table has: code and amount columns
        // Tries COD1 to COD17 except COD10 and keeps those present, so a table with fewer slots is
        // read too. A kept slot whose VALOR column is missing reads as 0 and is ignored by
        // mensal().
        for (int i = 1; i <= 17; ++i) {
            const int cod = l.coluna(qPrintable(QStringLiteral("COD%1").arg(i)));
            if (i != 10 && cod >= 0)
                eventos.push_back({cod, l.coluna(qPrintable(QStringLiteral("VALOR%1").arg(i)))});
        }
        while (l.proxima()) {
            LinhaFolha f;
            f.MATRICULA = l.texto(matricula);
            f.LOTACAO_PESSOAL = l.texto(lotacao);
            f.FUNCAO_PESSOAL = l.texto(funcao);
            f.NUMDEPIR = l.texto(dependentes);
            f.OBS = l.valor(obs).toString();
            f.SALARIO = l.valor(salario).toDouble();
            for (size_t i = 0; i < outras.size(); ++i)
                f.outras[i] = l.valor(outras[i]).toDouble();
            for (size_t i = 0; i < descontos.size(); ++i)
                f.descontos[i] = l.valor(descontos[i]).toDouble();
            for (size_t i = 0; i < previdencia.size(); ++i)
                f.previdencia[i] = l.valor(previdencia[i]).toDouble();
            f.IRRF = l.valor(irrf).toDouble();
            f.eventos.reserve(qsizetype(eventos.size()));
            for (const auto &[cod, valor] : eventos)
                f.eventos.append({l.valor(cod).toString().trimmed(), l.valor(valor).toDouble()});
            mes.folha.push_back(std::move(f));
        }
        const std::vector<LinhaFolha> &linhas = mes.folha;
        // The key is the row number itself, so the order of reading stays, and no row is left out:
        // payroll rows of servants marked "#N/TCM#" are indexed too.
        mes.folhaPorLotacao = porLotacao(
            int(linhas.size()), [](int i) { return i; }, [&](int i) { return linhas[size_t(i)].LOTACAO_PESSOAL; },
            [](int) { return true; });
    }

    // Fills the sequence number and builds the record in a line of `tamanho`; true when it passed every
    // check (the number then taken). The line is left in the writer.
    bool monta(Registro &reg, int tamanho)
    {
        // A provisional number: `seq` moves only when the record passes, so a rejected record
        // leaves no gap and the next one tries the same number.
        reg.numero("SEQ", seq + 1);
        txt.DefinirTamanho(tamanho);
        reg.monta(txt);
        // Brings the problems found while laying out the line into the log before the record is
        // judged.
        critica.GravarProblemas(txt);
        if (!critica.registroValido())
            return false;
        ++seq;
        return true;
    }

    // For records written at once; the lines of a servant go through monta() alone because they
    // wait in a buffer.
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
        // Eighteen digits are sure to fit a qint64, whose largest value has nineteen. On an error
        // the field stays unset and the error is logged against the record.
        if (ehNumero(v) && v.size() <= 18)
            reg.numero(campo, v.toLongLong());
        else
            critica.GravarCritica(1, erro);
    }

    // For required dates: a null one is an error here, whereas an optional one goes straight
    // through ddmmaaaa().
    void data(Registro &reg, const char *campo, const QDate &d, const QString &erro)
    {
        if (d.isValid())
            reg.texto(campo, ddmmaaaa(d));
        else
            critica.GravarCritica(1, erro);
    }

    // Called once per organ, unit, position and servant tried, whether the record passes or not;
    // the 041 and 042 lines take no step.
    void avanca(const QString &texto)
    {
        c.progress(texto, 5, ++passo);
    }

    // First gathers the organs over the months, then writes each 010 followed at once by its
    // budget units. An organ is a department whose code ends in "000" and whose NUMCONTAB holds
    // "UG=". The latest month that has it supplies its data; older ones add their own payment
    // date.
    void unidadesGestoras()
    {
        QList<UnidadeGestora> ugs;
        for (const Mes &mes : meses) {
            const int k = posicaoNoPeriodo(mes.numero);
            for (const LinhaLotacao &l : mes.lotacoes) {
                const QString &codigo = l.CODIGO;
                const QString &numcontab = l.NUMCONTAB;
                if (!codigo.endsWith(QLatin1String("000")) || !numcontab.contains(QLatin1String("UG=")))
                    continue;
                const QString unidade = aposMarca(numcontab, QStringLiteral("UG="), 7);
                const QString &obs = l.OBS;
                const QString dia = aposMarca(obs, QStringLiteral("DTPAG="), 4);
                const bool temData = obs.contains(QLatin1String("DTPAG="));
                // Looks by court code first and by department code second, so a department whose
                // "UG=" code changed between months still falls into the organ it already opened.
                auto achada = std::find_if(ugs.begin(), ugs.end(),
                                           [&](const UnidadeGestora &u) { return u.COD_TCM == unidade; });
                if (achada == ugs.end())
                    achada = std::find_if(ugs.begin(), ugs.end(),
                                          [&](const UnidadeGestora &u) { return u.LOTACAO == codigo; });
                if (achada == ugs.end()) {
                    UnidadeGestora u;
                    u.CODORGAO = orgaos.CodigoOrgao(codigo, 0, FormaOrgao::EContas);
                    u.DESC_ORGAO = l.DESCRICAO;
                    u.COD_TCM = unidade;
                    u.TIPO_ORGAO = tipoOrgao(l.TIPOORGAO);
                    u.CNPJ_ORGAO = l.CGC;
                    u.LOTACAO = codigo;
                    u.DTPAG = datas;
                    // Day and month come from the mark, the year from the typed date: "DTPAG=2803"
                    // with "31032024" in the third place gives "28032024".
                    if (temData)
                        u.DTPAG[size_t(k - 1)] = dia + datas[size_t(k - 1)].mid(4, 4);
                    ugs.append(u);
                } else if (temData) {
                    achada->DTPAG[size_t(k - 1)] = dia + datas[size_t(k - 1)].mid(4, 4);
                    // Place 4 is the last month, which is read first, so this concerns a further
                    // department of the same organ in that month: marked "#*#", it gives the organ
                    // its name.
                    if (k == 4 && obs.contains(QLatin1String("#*#")))
                        achada->DESC_ORGAO = l.DESCRICAO;
                }
            }
        }
        Registro reg(kRegistro010, QStringLiteral("010"));
        for (const UnidadeGestora &u : ugs) {
            critica.abreRegistro(QStringLiteral("UG-REG.010: ") + u.LOTACAO + QStringLiteral(" - ") + u.DESC_ORGAO);
            avanca(QStringLiteral("REG.010 ") + u.DESC_ORGAO);
            // The record object serves the whole loop; without this a field left unset by an error
            // would keep the value of the organ before.
            reg.limpa();
            numero(reg, "CODORGAO", u.CODORGAO, QStringLiteral("CÓDIGO DO ORGÃO INVÁLIDO."));
            reg.texto("DESC_ORGAO", u.DESC_ORGAO);
            numero(reg, "TIPO_ORGAO", u.TIPO_ORGAO, QStringLiteral("TIPO DO ORGÃO INVÁLIDO."));
            numero(reg, "COD_TCM", u.COD_TCM, QStringLiteral("CÓDIGO TCM INVÁLIDO."));
            numero(reg, "CNPJ", u.CNPJ_ORGAO.isEmpty() ? cnpjEntidade : u.CNPJ_ORGAO,
                   QStringLiteral("CNPJ UG INVÁLIDO."));
            // The budget units hang on the written 010; when it is rejected they are skipped with
            // their positions and servants.
            if (escreve(reg, 101)) {
                ++r.registros010;
                unidadesOrcamentarias(u);
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("UNIDADE GESTORA NÃO INFORMADA."));
            }
        }
    }

    // Gathers the departments whose code does not end in "000" and whose NUMCONTAB holds the
    // organ's "UG=" code into units by their "UO=" code, then writes each 020 with its positions
    // and servants.
    void unidadesOrcamentarias(const UnidadeGestora &ug)
    {
        QList<UnidadeOrcamentaria> uos;
        for (const Mes &mes : meses)
            for (const LinhaLotacao &l : mes.lotacoes) {
                const QString &codigo = l.CODIGO;
                const QString &numcontab = l.NUMCONTAB;
                if (codigo.endsWith(QLatin1String("000")) || !numcontab.contains(QStringLiteral("UG=") + ug.COD_TCM))
                    continue;
                QString unidade = aposMarca(numcontab, QStringLiteral("UO="), 7);
                // Departments without a "UO=" mark take the organ's code and so share one unit.
                if (!numcontab.contains(QLatin1String("UO=")))
                    unidade = ug.COD_TCM;
                auto achada = std::find_if(uos.begin(), uos.end(),
                                           [&](const UnidadeOrcamentaria &u) { return u.COD_TCM == unidade; });
                // A known code only adds its department to the set: 001001 and 001002, both with
                // "UO=0101002", give one 020 record and are searched together for servants.
                if (achada != uos.end()) {
                    achada->lotacoes.insert(codigo);
                    continue;
                }
                UnidadeOrcamentaria u;
                u.COD_ORGAO = orgaos.CodigoOrgao(codigo, 1, FormaOrgao::EContas);
                u.DESC_ORGAO = l.DESCRICAO;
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
                // The order matters: cargos() fills `mapa`, and servidores() lets in only servants
                // and payments whose position is there.
                cargos(u);
                servidores(ug, u);
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("UNIDADE ORÇAMENTÁRIA NÃO INFORMADA."));
            }
        }
    }

    // Lists the positions held by selected servants of the unit, one per court code, writes their
    // 030 records and fills `mapa` from those that passed. A position rejected here stays out of
    // the map, so servidores() leaves out the servants and payments that depend on it.
    void cargos(const UnidadeOrcamentaria &u)
    {
        // The map belongs to one unit. Entries of the unit before would let in servants whose
        // position has no 030 record under this one.
        mapa.clear();
        QList<CargoEContas> lista;
        // The unit's rows not marked "#N/TCM#", by registration.
        for (const Mes &mes : meses) {
            for (const int i : mes.pessoalPorMatricula.das(u.lotacoes)) {
                const LinhaPessoal &p = mes.pessoal[size_t(i)];
                if (!selecao.contains(p.MATRICULA))
                    continue;
                const QString &funcao = p.FUNCAO;
                // Positions that share a CODTCM merge: "0012" and "0015", both with "100", give a
                // single 030 record.
                const QString &codigo = p.CODTCM.isEmpty() ? funcao : p.CODTCM;
                const QString categoria = CategoriaCargoEContas(p.TCMDADOS);
                auto achado = std::find_if(lista.begin(), lista.end(),
                                           [&](const CargoEContas &k) { return k.COD_CARGO == codigo; });
                if (achado != lista.end()) {
                    // Another position of the same court code answers to that record.
                    const bool conhecida = std::any_of(achado->funcoes.cbegin(), achado->funcoes.cend(),
                                                       [&](const auto &f) { return f.first == funcao; });
                    // Each position keeps its own category, though the record is shared, because
                    // situacao() looks it up by position.
                    if (!conhecida)
                        achado->funcoes.append({funcao, categoria});
                    continue;
                }
                CargoEContas k;
                k.COD_CARGO = codigo;
                k.DES_CARGO = p.CARGO;
                k.TIPO_CARGO = tipoCargo(p.TIPOCARGO);
                k.TOT_VAGASCARGO = p.NUMVAGAS;
                k.NUM_ATOCARGO = p.LEICRIA;
                k.DATA_ATOCARGO = p.DATCRIA;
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
                // Read back from the line just written, so the 041 records repeat the code as the
                // 030 record shows it, in its full five positions.
                const QString codigo = txt.LerCampo(12, 5);
                for (const auto &f : k.funcoes)
                    mapa.insert(f.first, {codigo, f.second});
            } else {
                critica.fechaRegistro(kNaoInformado + QStringLiteral("CARGO NÃO INFORMADO."));
            }
        }
    }

    // The pointer leads into `rescisao`, which does not change once leTabelas() has run; null when
    // the servant has no termination in that month.
    const LinhaRescisao *rescisaoDoMes(const QString &matricula, int mes) const
    {
        const auto it = rescisao.constFind(matricula + u'#' + doisDigitos(mes));
        return it == rescisao.cend() ? nullptr : &*it;
    }

    QString situacao(const QString &funcao, const QString &paramTcm, const QString &matricula) const
    {
        return SituacaoEContas(mapa.value(funcao).categoria, paramTcm, selecao.value(matricula), c.config);
    }

    // Works in three passes: the unit's servants, their payments over the months and, per servant,
    // the lines of grupo(). All three rely on `mapa` as cargos() left it for this unit.
    void servidores(const UnidadeGestora &ug, const UnidadeOrcamentaria &u)
    {
        // 1. The unit's servants, each from the latest month that has him.
        QList<Servidor> lista;
        QHash<QString, qsizetype> indice;
        for (const Mes &mes : meses) {
            // The 040 records follow the names within the latest month; servants first taken in
            // from older months come after them.
            for (const int i : mes.pessoalPorNome.das(u.lotacoes)) {
                const LinhaPessoal &p = mes.pessoal[size_t(i)];
                const QString &m = p.MATRICULA;
                const LinhaRescisao *resc = rescisaoDoMes(m, mes.numero);
                const QDate afastamento = resc ? resc->DTAFAST : QDate();
                // For a servant already listed, an older month adds nothing but the date of a
                // termination in that month.
                if (indice.contains(m)) {
                    if (afastamento.isValid())
                        lista[indice.value(m)].DEM_FUNC = afastamento;
                    continue;
                }
                // A servant whose position was rejected is passed over in this month but may still
                // come in through another position in an older one.
                if (!selecao.contains(m) || !mapa.contains(p.FUNCAO))
                    continue;
                Servidor s;
                // Five characters from the second on, the width of IDENT: "001234" gives "01234".
                s.INDENT_FUNC = m.mid(1, 5);
                s.MATRICULA = m;
                s.CPF_FUNC = p.CPF;
                s.NOME_FUNC = p.NOME;
                s.SEXO_FUNC = p.SEXO;
                s.NASC_FUNC = p.DTNASC;
                s.ADM_FUNC = p.DTADMISSAO;
                s.DEM_FUNC = afastamento;
                s.PASEP_FUNC = p.PISPASEP;
                s.PARAMTCM = p.PARAMTCM;
                s.FUNCAO = p.FUNCAO;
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
            // Takes in the unselected as well; they end up in no record, since grupo() is called
            // only for the servants in `lista`.
            for (const int i : mes.folhaPorLotacao.das(u.lotacoes)) {
                const LinhaFolha &f = mes.folha[size_t(i)];
                const QString &m = f.MATRICULA;
                const QString &funcao = f.FUNCAO_PESSOAL;
                if (!mapa.contains(funcao))
                    continue;
                Pagamento base;
                base.MATRICULA = m;
                // Sorting by this key puts a servant's payments in order of month: "00123403" is
                // the third month of the period for "001234".
                base.CHAVE = m + doisDigitos(k);
                base.DATAPAGTO = ug.DTPAG[size_t(k - 1)];
                base.DEP_IR = f.NUMDEPIR;
                base.P_FUNDEF = fundef;
                // Uses PARAMTCM of the month being paid, so the situation may differ from one
                // payment to the next.
                base.SITUACAO = situacao(funcao, mes.paramTcm.value(m), m);
                base.COD_CARGO = mapa.value(funcao).codigo;
                pagamentos.append(mensal(base, f, mes.numero));
                const auto d = decimo.constFind(m);
                if (d == decimo.cend())
                    continue;
                // The advance reports its amount as base pay and no deductions; those come with
                // the settlement.
                if (d->MESADIANT == mes.numero) {
                    Pagamento a = base;
                    a.TIPOPAGTO = QStringLiteral("2");
                    a.REMUN_BASE = centavos(d->ADIANTA13);
                    pagamentos.append(a);
                }
                if (d->FGTS13B == mes.numero && centavos(d->LIQUIDO13) > 0) {
                    Pagamento fim = base;
                    fim.TIPOPAGTO = QStringLiteral("3");
                    fim.REMUN_BASE = centavos(d->SALARIO13);
                    fim.OUTRAS_REM = centavos(d->OUTRASVANT);
                    // The advance already paid counts as a deduction here. With a 13th salary of
                    // 3,000.00, an advance of 1,500.00 and INSS13 of 330.00, the deductions are
                    // 150000 + 33000 = 183000 cents, and CONT_PREV repeats the 33000.
                    fim.TOT_DESC = centavos(d->OUTROSDESC) + centavos(d->IMPOSTO13) + centavos(d->INSS13) +
                                   centavos(d->ADIANTA13) + centavos(d->IRRF13);
                    fim.CONT_PREV = centavos(d->INSS13) + centavos(d->IMPOSTO13);
                    fim.IRRF = centavos(d->IRRF13);
                    pagamentos.append(fim);
                }
            }
        }
        // Turns the months, gathered last first, into calendar order. Being stable, it leaves the
        // monthly pay, the advance and the settlement of one payroll row in the order they were
        // added.
        std::stable_sort(pagamentos.begin(), pagamentos.end(),
                         [](const Pagamento &a, const Pagamento &b) { return a.CHAVE < b.CHAVE; });
        QHash<QString, QList<const Pagamento *>> porServidor;
        // The pointers lead into `pagamentos`, so it must be sorted before and stay unchanged
        // after. std::as_const() keeps the loop from detaching the list.
        for (const Pagamento &p : std::as_const(pagamentos))
            porServidor[p.MATRICULA].append(&p);

        // 3. Each servant's lines, written only when some payment or allowance passed.
        for (const Servidor &s : lista)
            grupo(s, porServidor.value(s.MATRICULA));
    }

    // Adds the amounts of a payroll row to a copy of the common data. They are rounded to cents
    // one by one and then summed as integers.
    Pagamento mensal(Pagamento p, const LinhaFolha &f, int mes) const
    {
        // A negative amount counts as 0 and so cannot lower a total.
        auto positivo = [](double valor) {
            const qint64 v = centavos(valor);
            return v > 0 ? v : 0;
        };
        qint64 outras = 0, descontos = 0, previdencia = 0, gratificacao = 0, irrf = 0;
        for (const double v : f.outras)
            outras += positivo(v);
        for (const double v : f.descontos)
            descontos += positivo(v);
        for (const double v : f.previdencia)
            previdencia += positivo(v);
        irrf += positivo(f.IRRF);
        for (const auto &[codigo, valor] : f.eventos) {
            const auto n = natureza.constFind(codigo);
            const qint64 v = centavos(valor);
            // Skips empty slots, codes missing from the event table and amounts not above zero.
            // The empty code must go before the contains() test further down, which is true for an
            // empty text.
            if (codigo.isEmpty() || n == natureza.cend() || v <= 0)
                continue;
            // Nature "P" adds to the pay, as gratification when the code is in the text typed for
            // it and as other pay otherwise; a different nature is a deduction.
            if (*n != QLatin1String("P"))
                descontos += v;
            else if (o.MaskEditGratific.contains(codigo))
                gratificacao += v;
            else
                outras += v;
        }
        const QString &obs = f.OBS;
        // Two things are needed: the note on the payroll row and a termination row of the same
        // month. The note alone adds nothing.
        if (obs.contains(QLatin1String("RESCISAO")) || obs.contains(QLatin1String("DEMISSAO")))
            if (const LinhaRescisao *resc = rescisaoDoMes(p.MATRICULA, mes)) {
                // AVOS13 and AVOSFER count twelfths: they are no amounts.
                for (const double v : {resc->SAL13PROP, resc->FERIASVEN, resc->FERIASPROP, resc->ADICFERIAS})
                    outras += positivo(v);
                for (const double v : {resc->IMPOSTO13, resc->INSS13})
                    previdencia += positivo(v);
                for (const double v : {resc->IRRF13, resc->IRRFFER})
                    irrf += positivo(v);
            }
        p.TIPOPAGTO = QStringLiteral("1");
        // Not cut at zero as the other amounts are: a negative salary reaches valor() and is
        // logged as an error.
        p.REMUN_BASE = centavos(f.SALARIO);
        p.GRAT_FUNCAO = gratificacao;
        p.OUTRAS_REM = outras;
        // The total includes the social security and income tax that also go out in fields of
        // their own. Deductions of 5000 cents, social security of 11000 and tax of 4000 give
        // 20000.
        p.TOT_DESC = descontos + previdencia + irrf;
        p.CONT_PREV = previdencia;
        p.IRRF = irrf;
        return p;
    }

    // `pagamentos`: the servant's, by key.
    void grupo(const Servidor &s, const QList<const Pagamento *> &pagamentos)
    {
        // The 040 line and those under it go into a buffer first, because whether the servant is
        // reported at all is known only after his payments and allowances have been checked.
        critica.abreRegistro(QStringLiteral("FU-REG.040: ") + s.MATRICULA + QStringLiteral(" - ") + s.NOME_FUNC);
        avanca(QStringLiteral("REG.040 ") + s.NOME_FUNC);
        Registro reg(kRegistro040, QStringLiteral("040"));
        numero(reg, "IDENT", s.INDENT_FUNC, QStringLiteral("IDENTIFICADOR INVÁLIDO."));
        // Eleven equal digits are tested apart, as they satisfy the check-digit arithmetic. A
        // wrong CPF is logged and the field stays unset.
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
        // Eleven ones count as no number. An empty PIS is an error in situations "10" and "20"; in
        // others it is written as zero, since toLongLong() of an empty text is 0.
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
        // The text is copied out, as the next monta() builds on the same writer. The length goes
        // beside it because the records differ: 125, 104 and 216.
        QList<Linha> buffer{{txt.linha(), 125}};
        int pagos = 0, diariasPassadas = 0;

        Registro r041(kRegistro041, QStringLiteral("041"));
        for (const Pagamento *pagamento : pagamentos) {
            const Pagamento &p = *pagamento;
            // Sets the starting point of the error count anew, so an error in one payment does not
            // reject those after it.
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
            // "00" is what SituacaoEContas() answers when none of its sources fits.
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
                // The last two characters of the key are the month's place in the period, "01" to
                // "04", not the calendar month.
                critica.linha(kNaoInformado + QStringLiteral("PAGAMENTO DO FUNCIONARIO NÃO INFORMADO (No.") +
                              p.CHAVE.right(2) + QLatin1Char(')'));
            }
        }

        // Period index 2 gives 9, so months 9 to 12 pass; `diarias` holds the whole year.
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
            // Blank text is an error, but a filled one is handed over as read, untrimmed.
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

        // The 040 line alone in the buffer means no payment or allowance passed. Those rejected
        // took no number, so `seq` still equals `seq040`: at 58 it goes back to 57 and the next
        // servant gets 58.
        if (buffer.size() < 2) {
            seq = seq040 - 1; // nothing to report: his number goes to the next servant
            return;
        }
        // The numbers are already in the texts, so the lines must go out in buffer order with
        // nothing written in between. The writer's length is set again for each line.
        for (const Linha &l : buffer) {
            txt.DefinirTamanho(l.tamanho);
            txt.NovaLinha();
            txt.IncluirTexto(l.texto, 1, l.tamanho);
            txt.GravarLinha();
        }
        // These counters move only for groups that were written.
        ++r.registros040;
        r.registros041 += pagos;
        r.registros042 += diariasPassadas;
    }

    // A reference to the caller's context, as are the options below: the context must outlive this
    // object.
    const Context &c;
    const QString arquivo;
    const selection::OpcoesEContas &o;
    Critica critica;
    TTorvanTXT txt;
    // The last number taken; a group still in the buffer is already counted.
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
    QHash<QString, LinhaRescisao> rescisao; // MATRICULA#MM of the year's terminations
    QHash<QString, LinhaDecimo> decimo;
    QHash<QString, QList<QVariantMap>> diarias;
    QHash<QString, Posicao> mapa; // the current budget unit's positions: FUNCAO -> 030 code and category
};

} // namespace

// Only the first four characters count and, once trimmed, must be exactly one letter: "A   7"
// gives "31", "AB" gives "00".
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

// Asks the sources in a fixed order and stops at the first that speaks: the position's category
// unless "00", then a non-blank `paramTcm`, then the lists of bond codes in the settings. "00"
// means none fits, which grupo() rejects in a payment.
QString SituacaoEContas(const QString &categoria, const QString &paramTcm, const QString &sistema,
                        const PrintSettings &config)
{
    if (!categoria.isEmpty() && categoria != QLatin1String("00"))
        return categoria;
    if (!paramTcm.trimmed().isEmpty()) {
        // One character decides. An unlisted one gives "00" at once, without trying the bond
        // lists.
        static const QHash<QChar, QString> letras = {
            {u'B', QStringLiteral("10")}, {u'A', QStringLiteral("20")}, {u'D', QStringLiteral("40")},
            {u'E', QStringLiteral("51")}, {u'F', QStringLiteral("52")}, {u'L', QStringLiteral("61")},
            {u'M', QStringLiteral("62")}, {u'H', QStringLiteral("71")}, {u'I', QStringLiteral("72")},
            {u'J', QStringLiteral("73")}, {u'K', QStringLiteral("74")}};
        return letras.value(paramTcm.at(0), QStringLiteral("00"));
    }
    const QString s = sistema.trimmed();
    // The order decides when a code stands in more than one list: with a bond in both
    // EditEfetivo_Econtas and EditComis_Econtas, the answer is "20".
    const std::pair<const QString *, const char *> listas[] = {
        {&config.EditEfetivo_Econtas, "20"},      {&config.EditComis_Econtas, "10"},
        {&config.EditInativo_Econtas, "40"},      {&config.EditPensionista_Econtas, "51"},
        {&config.EditTemporarioCV_Econtas, "62"}, {&config.EditTemporarioSV_Econtas, "61"}};
    for (const auto &[lista, codigo] : listas)
        if (naLista(*lista, s))
            return QLatin1String(codigo);
    return QStringLiteral("00");
}

// For a caller that has the selection as maps. It does not run confereOpcoesEContas() and uses
// c.criticas at once, so the options must be checked and the log set before the call.
ResultadoEContas GerarArquivoEContas(const Context &c, const QList<QVariantMap> &pessoal, const QString &arquivo)
{
    QHash<QString, QString> selecao;
    for (const QVariantMap &p : pessoal)
        selecao.insert(texto(p, "MATRICULA"), texto(p, "SISTEMA"));
    return GeradorEContas(c, selecao, arquivo).gera();
}

// Throws Recusa at the first thing wrong, with a message that names it. The generator leans on
// these checks: it takes the period index, the codes and the dates without testing them again.
void confereOpcoesEContas(const Context &c)
{
    const selection::OpcoesEContas &o = c.selection.econtas;
    // The index feeds the month arithmetic: outside 0 to 2 the months would fall outside 1 to 12.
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
    // fromString() checks the calendar too, so "31022024" is refused. The message counts the dates
    // from 1.
    for (int i = 0; i < 4; ++i)
        if (!QDate::fromString(datas[i].trimmed(), QStringLiteral("ddMMyyyy")).isValid())
            throw Recusa(QStringLiteral("A data de pagamento %1 não é válida (DDMMAAAA).").arg(i + 1));
    // leTabelas() reads these without asking whether they exist, unlike the termination, 13th
    // salary and allowance tables.
    exigeTabelas(c, {"KRDW9905.DBF", "KRDW9906.DBF", "KRDW9915.DBF", "KRDD9910.DBF", "KRDD9903.DBF"});
    const int primeiro = 4 * o.ComboBoxCompECONTAS + 1;
    bool algum = false;
    // One month with personnel and payroll is enough; the search stops at the first found.
    for (int m = primeiro; m < primeiro + 4 && !algum; ++m)
        algum = existeTabela(c, NomeTabelaEntidade(c.entityCode, 1, ExtensaoMes(m))) &&
                existeTabela(c, NomeTabelaEntidade(c.entityCode, 2, ExtensaoMes(m)));
    if (!algum)
        throw Recusa(QStringLiteral("Nenhum mês do quadrimestre foi inicializado !!!"));
}

// Runs the checks, the selection and the generator inside one callback of executaGeracao(), and
// shows the counts only when that returns true.
void GerarEContas(kinds::Context &rc)
{
    Context c = Context::from(rc);
    // Context::from() does not carry the progress over, so it is set here.
    c.progresso = rc.progresso;
    const selection::OpcoesEContas &o = c.selection.econtas;
    QString caminhoLog, arquivo;
    ResultadoEContas res;
    const bool feito = executaGeracao(c, [&] {
        confereOpcoesEContas(c);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoECONTAS, o.EditEcontas);
        // Only the registration and the bond of each selected servant are needed: read by column, no map per row.
        const kinds::LinhasSelecionadas pessoal =
            selecaoComColunas(rc, {QStringLiteral("MATRICULA"), QStringLiteral("SISTEMA")}, true);
        const kinds::LinhasSelecionadas::Coluna matricula = pessoal.coluna(QStringLiteral("MATRICULA")),
                                                  sistema = pessoal.coluna(QStringLiteral("SISTEMA"));
        QHash<QString, QString> selecao;
        selecao.reserve(pessoal.size());
        for (qsizetype i = 0; i < pessoal.size(); ++i)
            selecao.insert(pessoal.texto(i, matricula).trimmed(), pessoal.texto(i, sistema).trimmed());
        // Lives only inside the callback, so c.criticas must not be used after it. It is set
        // before the generator is built, whose constructor dereferences it.
        ArquivoCriticas log;
        caminhoLog = caminhoCriticas(c, QStringLiteral("ECONTAS"));
        log.abre(caminhoLog);
        c.criticas = &log;
        res = GeradorEContas(c, selecao, arquivo).gera();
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
    // Outside the success test: a run that stopped after the log's path was known still hands it
    // over, while one refused by the checks has an empty path.
    if (!caminhoLog.isEmpty() && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::court
