/*
 * Checks the month's data against what the SIM files require and writes the findings to the
 * critique log, one block per listing. Dados reads the tables the listings share once, when
 * ListagensSIM is built, and indexes them by servant, position and event. A listing then walks its
 * records through a Listagem, which reports progress, opens a heading per record and counts
 * errors, so a record with errors can get a marker line. Two cross-checks with the accounting
 * depend on tables that may be absent. ListarCriticasSIM runs the listings in sequence over the
 * same loaded data.
 */
#include "files/sim/listagens_sim.h"

#include "common/numberformat.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/conexao_pasta.h"
#include "files/criticas.h"
#include "files/sim/classificacao_item.h"
#include "files/sim/codigos_sim.h"
#include "files/sim/gerador_sim.h"
#include "files/sim/referencias_sim.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>

#include <optional>
#include <utility>

namespace krd::files {

namespace {

// Keys are trimmed both when the indexes are filled and when they are searched; a key taken with
// its padding would not be found.
QString aparado(const RegistroSIM &r, const char *coluna)
{
    return textoDe(r, coluna).trimmed();
}

bool vazio(const RegistroSIM &r, const char *coluna)
{
    return aparado(r, coluna).isEmpty();
}

// A column that is absent or holds no number counts as 0. The payroll checks rely on this: an
// empty record simply has no amounts.
double valor(const RegistroSIM &r, const char *coluna)
{
    return r.value(QLatin1String(coluna)).toDouble();
}

// A date that is empty or whose "yyyymmdd" form begins with "0".
bool dataInvalida(const RegistroSIM &r, const char *coluna)
{
    const QDate d = dataDe(r, coluna);
    return !d.isValid() || d.year() < 1000;
}

QString cabecalhoAgente(const ServidorSIM &s)
{
    return s.MATRICULA + QStringLiteral(" / ") + s.NOME + QStringLiteral(" / CPF: ") +
           s.CPF;
}

QString caractere(const QString &s, int i)
{
    // A short or empty text gives an empty string instead of an access past its end. FLAGS is read
    // this way, so a missing character and a blank one end in the same message.
    return i < s.size() ? QString(s.at(i)) : QString();
}

bool repetido(const QString &s, int tamanho)
{
    // The size is compared first, so the first character is not asked of an empty text.
    return s.size() == tamanho && s == QString(tamanho, s.at(0));
}

// "R" earning, "D" deduction, "" when neither the court data nor the nature tells.
QString classeDoItem(const RegistroSIM &evento)
{
    return TipoItemRemuneratorio(textoDe(evento, "FLAGS"), aparado(evento, "NATUREZA"));
}

// The payroll types of the court: A "AN" .. I "PD"; any other letter has none.
QString TipoFolhaTribunal(const QString &tipo)
{
    static const char *const tipos[] = {"AN", "AC", "AD", "IN", "IC", "ID", "PN", "PC", "PD"};
    // The letter's distance from "A" is the index: "C" gives 2 and so "AD". The listings take the
    // empty result as a payroll type not informed.
    const QString t = tipo.trimmed();
    if (t.size() == 1 && t.at(0) >= u'A' && t.at(0) <= u'I')
        return QString::fromLatin1(tipos[t.at(0).unicode() - u'A']);
    return {};
}

} // namespace

// The data shared by the listings, filled by the constructor and only read afterwards. The context
// and the options are kept by reference and must outlive it. `ref` is built from them, so it has
// to stay declared after both.
struct ListagensSIM::Dados {
    Dados(const Context &c, const OpcoesTabelasSIM &o);

    const Context &c;
    const OpcoesTabelasSIM &o;
    ReferenciasSIM ref;
    QString CodigoMunicipioSIM, VersaoOrcamentoSIM, TipoFolhaSIM;
    QDate inicioMes, fimMes;

    // porMatricula points at elements of this list. Adding, removing or detaching after the
    // constructor would leave those pointers hanging.
    QList<ServidorSIM> servidores;
    QHash<QString, const ServidorSIM *> porMatricula;
    QMultiHash<QString, RegistroSIM> dadosTCM; // every court-data row of a servant
    // The first row per key: for the court data the one with the earliest taking of office, for
    // positions and events the first one read.
    QHash<QString, RegistroSIM> primeiroDadosTCM, cargos, eventosPorCodigo;
    QList<RegistroSIM> eventos;
    QSet<QString> cbos, cpfs;

    bool integracao = false;
    std::unique_ptr<ConexaoPasta> contabil;
    // Unset means that the table could not be opened, which is not the same as a table without
    // rows: the listings leave a check out in the first case and carry it out in the second.
    std::optional<QHash<QString, RegistroSIM>> departamentosContabeis; // ".220" by CDLOTACAO
    std::optional<QList<RegistroSIM>> gestores, diarias;                // ".100", ".080" of the month
    QHash<QString, QString> classes240;                                 // ".240"
    // Kept apart from classes240, because an existing but empty table must still report its items
    // as not found.
    bool tem240 = false;

    // Null when the registration is not among the month's servants; the listings of acts and
    // re-admissions test for that.
    const ServidorSIM *servidor(const QString &matricula) const { return porMatricula.value(matricula.trimmed()); }
    const RegistroSIM *dados(const QString &matricula) const
    {
        // The pointer is into the hash and stays good because nothing is inserted after the
        // constructor.
        const auto it = primeiroDadosTCM.constFind(matricula.trimmed());
        return it == primeiroDadosTCM.cend() ? nullptr : &*it;
    }
    const RegistroSIM *cargo(const QString &funcao) const
    {
        const auto it = cargos.constFind(funcao.trimmed());
        return it == cargos.cend() ? nullptr : &*it;
    }
    QString tabelaMes(const char *modelo) const { return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, c.mes()); }
    QList<RegistroSIM> seleciona(const QString &sql, const QVariantMap &parametros = {}) const
    {
        return selecionaSIM(*c.connection, sql, parametros);
    }
    QVariantMap mes() const { return {{QStringLiteral("INI"), inicioMes}, {QStringLiteral("FIM"), fimMes}}; }

    // The organ and budget unit of a servant; false for a department the court does not know ("XX").
    bool selecionado(const ServidorSIM &s, QString &orgao, QString &unidade) const
    {
        // Both codes are filled in whatever the result. A blank code is no reason to leave the
        // servant out: the listing of agents reports it as an error.
        orgao = ref.CodigoOrgao(s.LOTACAO, 0).trimmed();
        unidade = ref.CodigoOrgao(s.LOTACAO, 1).trimmed();
        return orgao != QLatin1String("XX") && unidade != QLatin1String("XX");
    }
    // The five court parameters of a servant from `paramTcm` (PARAMTCM), his position and his bond; with
    // `padraoA` a blank form of admission or relation becomes "A".
    QString parametros(const ServidorSIM &s, const QString &paramTcm, bool padraoA) const
    {
        // The position may be missing, in which case its court data go in as an empty text. A
        // blank PARAMTCM is passed on as five blanks.
        const RegistroSIM *cg = cargo(s.FUNCAO);
        QString p = ParametrosTCMAgente(paramTcm.trimmed().isEmpty() ? QString(5, u' ') : paramTcm,
                                        cg ? textoDe(*cg, "TCMDADOS") : QString(), ref.ParametrosVinculo,
                                        s.SISTEMA.trimmed());
        // Five characters are guaranteed from here on, so the callers can take them by position: 0
        // form of admission, 1 relation with the public service, 2 functional situation, 3 legal
        // regime, 4 pension regime.
        p = p.leftJustified(5, u' ');
        // Just the first two positions get the "A". The listing of agents passes false and so
        // still sees the blanks; the others pass true, and a blank there is not reported.
        if (padraoA)
            for (int i = 0; i < 2; ++i)
                if (p.at(i) == u' ')
                    p[i] = u'A';
        return p;
    }
    QString ConsultarClassificacaoItem(const ServidorSIM &s, const RegistroSIM &folha, const QString &item) const;
};

ListagensSIM::Dados::Dados(const Context &c, const OpcoesTabelasSIM &o)
    : c(c), o(o), ref(c, o.memoVinculos)
{
    const selection::OpcoesArquivoSIM &s = c.selection.sim;
    CodigoMunicipioSIM = s.EditCodMunicipio.trimmed();
    VersaoOrcamentoSIM = s.EditVERSAOORCAMENTO.trimmed();
    // The option's index counts from 0 and the payroll digit from 1, so the first option gives
    // "1". The digit is put in front of item codes further down.
    TipoFolhaSIM = QString::number(s.Radio_TIPOFOLHA + 1);
    inicioMes = QDate(c.year.toInt(), c.numeroMes().toInt(), 1);
    // The last day is reached from the first: for February 2024, with 29 days, 28 are added to the
    // 1st.
    fimMes = inicioMes.addDays(inicioMes.daysInMonth() - 1);

    servidores = ServidoresSIM(c);
    // as_const keeps the loop from detaching the list, so the addresses stored are those of the
    // elements kept. Should a registration repeat, the later servant replaces the earlier in the
    // index.
    for (const ServidorSIM &r : std::as_const(servidores)) {
        porMatricula.insert(r.MATRICULA.trimmed(), &r);
        cpfs.insert(r.CPF);
    }
    // A servant's court data: his rows in the order of their taking of office.
    QList<RegistroSIM> linhas;
    for (ref.QryDadosTCM.first(); !ref.QryDadosTCM.eof(); ref.QryDadosTCM.next()) {
        RegistroSIM r;
        // Names are put in capitals because the listings ask for columns in capitals, whatever the
        // table's own spelling.
        for (const auto &f : ref.QryDadosTCM.fields())
            r.insert(f->name().toUpper(), f->value());
        linhas.append(r);
    }
    // Rows without a valid date go last, and the stable sort leaves equal dates in the order of
    // the table. The first row of a registration met below is therefore the one with the oldest
    // date, or an undated one if he has no other.
    std::stable_sort(linhas.begin(), linhas.end(), [](const RegistroSIM &a, const RegistroSIM &b) {
        const QDate pa = dataDe(a, "DTPOSSE"), pb = dataDe(b, "DTPOSSE");
        return pa.isValid() && (!pb.isValid() || pa < pb);
    });
    for (const RegistroSIM &r : linhas) {
        const QString m = aparado(r, "MATRICULA");
        // Every row is kept here so that the listing of agents can tell none, one and several
        // apart; the checks themselves use the first one.
        dadosTCM.insert(m, r);
        if (!primeiroDadosTCM.contains(m))
            primeiroDadosTCM.insert(m, r);
    }
    for (ref.QryCargo.first(); !ref.QryCargo.eof(); ref.QryCargo.next()) {
        const QString codigo = ref.QryCargo.fieldByName(QStringLiteral("CODIGO"))->asString().trimmed();
        // A repeated code is ignored: the first position read is the one that counts.
        if (cargos.contains(codigo))
            continue;
        RegistroSIM r;
        for (const auto &f : ref.QryCargo.fields())
            r.insert(f->name().toUpper(), f->value());
        cargos.insert(codigo, r);
    }
    for (ref.QryEventos.first(); !ref.QryEventos.eof(); ref.QryEventos.next()) {
        RegistroSIM r;
        for (const auto &f : ref.QryEventos.fields())
            r.insert(f->name().toUpper(), f->value());
        // The list keeps the events without a code too, since the listing of pay items has to
        // report them; the index by code leaves them out and holds the first of each code.
        eventos.append(r);
        if (!vazio(r, "CODIGO") && !eventosPorCodigo.contains(aparado(r, "CODIGO")))
            eventosPorCodigo.insert(aparado(r, "CODIGO"), r);
    }
    for (const RegistroSIM &r : seleciona(QStringLiteral("SELECT CBO FROM \"CBOTOTAL.DBF\" CBOTOTAL")))
        cbos.insert(aparado(r, "CBO"));

    // The years are compared as text, which gives the order of time for years of four digits.
    // Without integration the optional tables stay unset, and the checks that use them are
    // skipped.
    integracao = o.integracaoAtiva && c.year > QLatin1String("2006") && !o.prefixoContabil.isEmpty();
    if (integracao) {
        contabil = std::make_unique<ConexaoPasta>(o.prefixoContabil);
        sql::Connection &db = contabil->conexao();
        if (contabil->registra(QStringLiteral("CONTAB.220"), contabil->arquivo(QStringLiteral(".220")))) {
            // Set before the rows are read, so a table with no rows still switches the comparison
            // of organs and units on.
            departamentosContabeis.emplace();
            for (const RegistroSIM &r : selecionaSIM(db, QStringLiteral("SELECT CDLOTACAO, CDORGAO, CDUNIDADE "
                                                                        "FROM \"CONTAB.220\" Contab")))
                if (!departamentosContabeis->contains(aparado(r, "CDLOTACAO")))
                    departamentosContabeis->insert(aparado(r, "CDLOTACAO"), r);
        }
        // Managers whose term began within the month; a term begun earlier does not come in.
        if (contabil->registra(QStringLiteral("CONTAB.100"), contabil->arquivo(QStringLiteral(".100"))))
            gestores = selecionaSIM(db,
                                    QStringLiteral("SELECT DISTINCT CDCPFGEST, NMPESSGEST, DTINIGEST FROM "
                                                   "\"CONTAB.100\" Contab WHERE DTINIGEST BETWEEN :INI AND :FIM"),
                                    mes());
        if (contabil->registra(QStringLiteral("CONTAB.080"), contabil->arquivo(QStringLiteral(".080"))))
            diarias = selecionaSIM(db,
                                   QStringLiteral("SELECT DISTINCT CDCPFAGENT, NMPESSOA, DTPAGAMEN FROM "
                                                  "\"CONTAB.080\" Contab WHERE DTPAGAMEN BETWEEN :INI AND :FIM"),
                                   mes());
        if (contabil->registra(QStringLiteral("IREMUNER.240"), contabil->arquivo(QStringLiteral(".240")))) {
            tem240 = true;
            for (const RegistroSIM &r : selecionaSIM(db, QStringLiteral("SELECT CDLOTACAO, CDVINCULO, CDITEMREMU, "
                                                                        "CLASSIITEM FROM \"IREMUNER.240\" IREMUNER"))) {
                // The three parts are joined by "|" so that different splits cannot give the same
                // key; "1" with "23" and "12" with "3" stay apart. ConsultarClassificacaoItem has
                // to build its key in exactly this way.
                const QString k = aparado(r, "CDLOTACAO") + u'|' + aparado(r, "CDVINCULO") + u'|' +
                                  aparado(r, "CDITEMREMU");
                if (!classes240.contains(k))
                    classes240.insert(k, textoDe(r, "CLASSIITEM"));
            }
        }
    }
}

QString ListagensSIM::Dados::ConsultarClassificacaoItem(const ServidorSIM &s, const RegistroSIM &folha,
                                                        const QString &item) const
{
    const QString lotacao = s.LOTACAO.trimmed();
    // The accounting's department is the payroll's with "000" after it, and the bond has a "0" in
    // front. Department "0102", bond "3" and item "0451" are looked up as "0102000|03|0451". "X"
    // stands for a combination that the table lacks, and the caller reports it as such.
    const QString classe = classes240.value(lotacao + QStringLiteral("000|0") + s.SISTEMA.trimmed() + u'|' + item,
                                            QStringLiteral("X"));
    // The class found is then passed on with the servant's INSS and IMPOSTO amounts and his two
    // notes, which can bear on the result.
    ServidorClassificacao sc;
    sc.inss = valor(folha, "INSS");
    sc.imposto = valor(folha, "IMPOSTO");
    sc.obs = s.OBS;
    sc.obsFolha = textoDe(folha, "OBS");
    return ClasseContabilServidor(classe, item, sc);
}

namespace {

using Dados = ListagensSIM::Dados;

// One listing's block in the log and its progress in the selection window.
class Listagem {
public:
    // Opening the object already writes to the log and to the progress window, so it is created
    // after the records are read and their number is known. `cabecalhoAntes` puts the block's
    // heading before the first progress message. It refers to the data without owning them, and
    // the closing is left to conclui.
    Listagem(Dados &d, const QString &inicio, const QString &titulo, qsizetype registros, bool cabecalhoAntes = false)
        : d(d), titulo(titulo),
          critica(*d.c.criticas, d.c.selection.sim.Check_ERROS, d.c.selection.sim.Check_AVISOS,
                  OpcoesCritica{50, 50, true, false})
    {
        if (cabecalhoAntes)
            cabecalho();
        d.c.progress(inicio, 1, int(registros));
        if (!cabecalhoAntes)
            cabecalho();
    }
    // The block's opening again (a listing of several passes); the counts start at zero.
    void cabecalho() { critica.abreBloco(u'-', 50, {{titulo, 50}}, 50); }
    // Record opening: one step of the progress, the heading shown and kept for the log.
    void registro(const QString &cabecalho)
    {
        d.c.progress(cabecalho, 5, ++passo);
        critica.abreRegistro(cabecalho);
    }
    // The first argument tells the kind of message: 1 for an error, 2 for a warning.
    void erro(const QString &texto) { critica.GravarCritica(1, texto); }
    void aviso(const QString &texto) { critica.GravarCritica(2, texto); }
    // Compares the running count with the mark taken at the start of the record. A listing that
    // judges smaller parts, such as items, moves the mark itself by setting ErrosAntesRegistro to
    // QtdErros.
    bool errou() const { return critica.QtdErros != critica.ErrosAntesRegistro; }
    // The record's marker line, when it raised an error and errors are shown.
    void marca(const QString &marcador) { critica.fechaRegistro(marcador); }
    void conclui()
    {
        // Called once the records are through: it closes the block in the log and ends the
        // progress.
        critica.fechaBloco();
        d.c.progress(QString(), 3, 0);
    }

    // The CPF check of the agent listings: one message whatever makes it invalid.
    void confereCPF(const ServidorSIM &s)
    {
        // The branches exclude each other, so a servant gets one message at most. Eleven equal
        // digits have their own test because they satisfy the check digit arithmetic:
        // 111.111.111-11 would pass it.
        const QString cpf = s.CPF;
        if (cpf.trimmed().isEmpty())
            erro(QStringLiteral("Número do C.P.F. Não Informado para o Funcionário."));
        else if (cpf.size() < 11 || repetido(cpf, 11) || !TPrincipal::ConfereCPF(cpf))
            erro(QStringLiteral("Número do C.P.F. inválido no Funcionário."));
    }

    Dados &d;
    QString titulo;
    Critica critica;
    int passo = 0;
};

// Worded once because several listings raise the same message, and the log should show it the same
// way in each.
const QString kFormaNaoPreenchida =
    QStringLiteral("FORMA DE INGRESSO NÃO Preenchida nas Informações TCM - Cadastro Pessoal.");
const QString kRelacaoNaoPreenchida =
    QStringLiteral("RELAÇÃO COM O SERVIÇO PÚBLICO NÃO Preenchida nas Informações TCM - Cadastro Pessoal.");
const QString kMarcaItem = QStringLiteral(
    "<<<<<<<<<<<<<<<<<<<<< ITEM REMUNERATÓRIO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>");

} // namespace

// Reads all the shared tables at once, so building this object is the costly step; the listings
// can then be run in any number over the same data.
ListagensSIM::ListagensSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes)
    : d(std::make_unique<Dados>(contexto, opcoes))
{
}

// Defined here, where Dados is complete, as the unique_ptr needs that to destroy it.
ListagensSIM::~ListagensSIM() = default;

bool ListagensSIM::temGestores() const
{
    // True once the table was read, even if no manager began in the month.
    return d->gestores.has_value();
}

bool ListagensSIM::temDiarias() const
{
    return d->diarias.has_value();
}

// ---- Public agents ----

void ListagensSIM::ListarCriticasAgentesPublicos()
{
    // Walks all the servants of the month and checks what the file of agents needs, from the court
    // data to the personal record.
    Listagem l(*d, QStringLiteral(" Iniciando Listagem de Críticas de Agentes Públicos Municipais ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Agentes Públicos Municipais"), d->servidores.size());
    const int ano = d->c.year.toInt();
    for (const ServidorSIM &s : d->servidores) {
        l.registro(cabecalhoAgente(s));
        QString orgao, unidade;
        // Leaves out a servant of a department unknown to the court; his heading was already
        // opened, so the progress still counts him.
        if (!d->selecionado(s, orgao, unidade))
            continue;
        const QString matricula = s.MATRICULA;
        const RegistroSIM *cargo = d->cargo(s.FUNCAO);
        const QString cbo = cargo ? aparado(*cargo, "CBO") : QString();
        // With no court data there is nothing to check the rest against, so the servant ends here.
        // With more than one row an error is noted and the checks go on with the first.
        const QList<RegistroSIM> linhas = d->dadosTCM.values(matricula.trimmed());
        if (linhas.isEmpty()) {
            l.erro(matricula + QStringLiteral(" AGENTE PUBLICO não encontrado no KRDW9915 "));
            continue;
        }
        if (linhas.size() > 1)
            l.erro(matricula + QStringLiteral(" com mais de um registro no KRDW9915"));
        // The pointer cannot be null at this point: the constructor fills both indexes from the
        // same rows, and the list was just found not to be empty.
        const RegistroSIM &dados = *d->dados(matricula);
        // Passing false keeps blanks as they are, so that the checks below can report a form or
        // relation nobody filled in.
        const QString p = d->parametros(s, textoDe(dados, "PARAMTCM"), false);
        l.confereCPF(s);
        if (orgao.isEmpty())
            l.erro(QStringLiteral("Cóido do Orgão não informado na SECRETARIA."));
        if (unidade.isEmpty())
            l.erro(QStringLiteral("Cóido do Unidade não informado no SETOR."));
        // Done only when the accounting's departments were read. A department missing there gives
        // an empty record, so both codes count as different unless the payroll's are blank as
        // well.
        if (d->departamentosContabeis) {
            const RegistroSIM contabil = d->departamentosContabeis->value(s.LOTACAO.trimmed() + QStringLiteral("000"));
            const QString q = QStringLiteral("\"");
            const QString orgaoContabil = aparado(contabil, "CDORGAO"), unidadeContabil = aparado(contabil, "CDUNIDADE");
            if (orgaoContabil != orgao)
                l.erro(QStringLiteral("Cód Orgão diferente FOLHA=") + q + orgao + q + QStringLiteral(" CONTABILIDADE ") +
                       q + orgaoContabil + q + QStringLiteral(" TCM - Cadastro Pessoal."));
            if (unidadeContabil != unidade)
                l.erro(QStringLiteral("Cód Unidade diferente FOLHA=") + q + unidade + q +
                       QStringLiteral(" CONTABILIDADE ") + q + unidadeContabil + q +
                       QStringLiteral(" TCM - Cadastro Pessoal."));
        }
        // The five parameters are tested by position, one character each, against the court's
        // tables.
        if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
            l.erro(kFormaNaoPreenchida);
        if (!TabelaRelacao.aceita(p.mid(1, 1)))
            l.erro(kRelacaoNaoPreenchida);
        if (!TabelaSituacaoFuncional.aceita(p.mid(2, 1)))
            l.erro(QStringLiteral("SITUAÇÃO FUNCIONAL NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
        if (!TabelaRegimeJuridico.aceita(p.mid(3, 1)))
            l.erro(QStringLiteral("REGIME JURÍDICO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));
        if (!TabelaRegimePrevidenciario.aceita(p.mid(4, 1)))
            l.erro(QStringLiteral("REGIME PREVIDENCIÁRIO NÃO Preenchido nas Informações TCM - Cadastro Pessoal."));

        if (vazio(dados, "NUMDECRETO"))
            l.erro(QStringLiteral("Número do EXPEDIENTE DE NOMEAÇÃO inválido - Cadastro Pessoal."));
        if (vazio(dados, "TIPDECRETO"))
            l.erro(QStringLiteral("Tipo do EXPEDIENTE DE NOMEAÇÃO inválido - Cadastro Pessoal."));
        if (dataInvalida(dados, "DTDECRETO"))
            l.erro(QStringLiteral("Data do EXPEDIENTE DE NOMEAÇÃO INVÁLIDA - Cadastro Pessoal."));
        if (vazio(dados, "TIPAMPARO"))
            l.erro(QStringLiteral("Tipo do AMPARO LEGAL inválido - Cadastro Pessoal."));
        if (vazio(dados, "NUMAMPARO"))
            l.erro(QStringLiteral("Número do AMPARO LEGAL inválido - Cadastro Pessoal."));
        if (dataInvalida(dados, "DATAMPARO"))
            l.erro(QStringLiteral("Data do AMPARO LEGAL inválido - Cadastro Pessoal."));
        if (dataInvalida(dados, "PUBAMPARO"))
            l.erro(QStringLiteral("Data de Publicação do AMPARO LEGAL inválida - Cadastro Pessoal."));

        // The date comes from the servant's admission, not from the court data. Its year may be
        // the year of the run, while a birth in that same year is refused further down.
        const QDate posse = s.DTADMISSAO;
        if (!posse.isValid())
            l.erro(QStringLiteral("DATA DA POSSE NÃO Preenchida - Cadastro Pessoal."));
        else if (posse.year() < 1901 || posse.year() > ano)
            l.erro(QStringLiteral("DATA DA POSSE com Ano inválido - Cadastro Pessoal."));

        // The code was taken from the position, so a servant without one gets this message and the
        // one about the title.
        if (cbo.isEmpty())
            l.erro(QStringLiteral("CBO do Agente Público NÃO Informado."));
        else if (!d->cbos.contains(cbo))
            l.erro(QStringLiteral("CBO do Agente Público inválido."));
        if (!cargo)
            l.erro(QStringLiteral("Título do Cargo NÃO Informado nas Informações TCM - Cadastro de Cargos."));

        if (s.IDENTIDADE.trimmed().isEmpty())
            l.erro(QStringLiteral("Número da Identidade NÃO Informado - Cadastro Pessoal."));
        if (s.ORGAOIDENT.trimmed().isEmpty())
            l.erro(QStringLiteral("Órgão Emissor da Identidade NÃO Informado - Cadastro Pessoal. "));

        const QDate nascimento = s.DTNASC;
        if (!nascimento.isValid()) {
            l.erro(QStringLiteral("DATA DE NASCIMENTO do Agente Público NÃO Cadastrado. (critica do titulo de "
                                  "eleitor não pode ser feita"));
        } else {
            if (nascimento.year() < 1901 || nascimento.year() >= ano)
                l.erro(QStringLiteral("DATA DE NASCIMENTO com Ano inválido."));
            // The voter's card is asked of adults under seventy, as old as they are at the month's end.
            const qint64 dias = std::max<qint64>(0, nascimento.daysTo(d->fimMes));
            if (dias >= 6575 && dias <= 25568) {
                // Cut to eleven because the test for equal characters compares with exactly that
                // length.
                const QString titulo = s.TITELEITOR.left(11);
                if (titulo.trimmed().isEmpty())
                    l.erro(QStringLiteral("Número do Título de Eleitor NÃO Informado - Cadastro Pessoal."));
                else if (repetido(titulo, 11))
                    l.erro(QStringLiteral("Número do Título de Eleitor inválido no Funcionário."));
            }
        }

        const QString estadoCivil = s.ESTCIVIL.trimmed();
        if (estadoCivil.isEmpty()) {
            l.erro(QStringLiteral("Estado Civil do Agente Público NÃO Cadastrado"));
        } else {
            bool numero = false;
            const int n = estadoCivil.toInt(&numero);
            // A value that is no number is reported as it is stored.
            QString mapeado = estadoCivil;
            // The payroll's codes are brought to the court's three: 4, 5 and 9 become "3", and 0
            // counts as not filled in. So "04" is read as 4 and accepted as "3", "7" is reported
            // as <7> and "0" as <>.
            if (numero)
                mapeado = n == 0 ? QString() : (n == 4 || n == 5 || n == 9) ? QStringLiteral("3") : QString::number(n);
            // The test for an empty text has to come before the look at the first character.
            if (!numero || mapeado.isEmpty() || !QStringLiteral("123").contains(mapeado.at(0)))
                l.erro(QStringLiteral("Estado Civil do Agente Público inválido <") + mapeado + u'>');
        }

        const QString instrucao = s.GRINSTR.trimmed();
        // "0" is treated like a blank, as not informed; what is filled in has to begin with a
        // digit from 1 to 9.
        if (instrucao.isEmpty() || instrucao == QLatin1String("0"))
            l.erro(QStringLiteral("Grau de Instrução do Agente Público NÃO Informado"));
        else if (instrucao.at(0) < u'1' || instrucao.at(0) > u'9')
            l.erro(QStringLiteral("Grau de Instrução do Agente Público inválido "));

        const QString sexo = s.SEXO.trimmed();
        if (sexo.isEmpty() || sexo == QLatin1String("0")) {
            l.erro(QStringLiteral("Sexo do Agente Público NÃO Cadastrado."));
        } else if (sexo.at(0) != u'1' && sexo.at(0) != u'2') {
            // Reached with "1" or "2" only. The pregnancy mark in the notes contradicts "1", which
            // the message calls male.
            l.erro(QStringLiteral("Sexo do Agente Público inválido."));
        } else if (sexo.at(0) == u'1' && s.OBS_1.contains(QLatin1String("GESTANTE"))) {
            l.erro(QStringLiteral("Sexo do Agente Público MASCULINO com marca de GESTANTE"));
        }

        if (s.NOME.trimmed().isEmpty()) {
            l.erro(QStringLiteral("NOME do Agente Público nao informado."));
        } else {
            // A double quote closes a text field in the line, and LinhaSIM cannot carry one, so it
            // is caught here already. The parents' names are looked at only when the servant has a
            // name himself.
            if (s.NOME.contains(u'"'))
                l.erro(QStringLiteral("NOME do Agente Público COM CARACTER inválido."));
            if (s.NOMEMAE.trimmed().isEmpty())
                l.erro(QStringLiteral("Nome da Mãe do Agente Público NÃO Cadastrado."));
            else if (s.NOMEMAE.contains(u'"'))
                l.erro(QStringLiteral("NOME DA MÃE do Agente Público COM CARACTER inválido."));
            if (s.NOMEPAI.trimmed().isEmpty())
                l.erro(QStringLiteral("Nome do Pai do Agente Público NÃO Cadastrado."));
            else if (s.NOMEPAI.contains(u'"'))
                l.erro(QStringLiteral("NOME DO PAI do Agente Público COM CARACTER inválido."));
        }

        if (s.ENDERECO.trimmed().isEmpty()) {
            l.aviso(QStringLiteral("Endereco do Agente Público NÃO Cadastrado."));
        } else {
            // The parts of the address are checked in turn and the first one with a double quote
            // ends the search, so there is one message for the address. The entries refer to the
            // servant's own fields and copy nothing.
            const struct {
                const QString &texto;
                const char *nome;
            } endereco[] = {{s.ENDERECO, "ENDEREÇO"}, {s.BAIRRO, "BAIRRO"}, {s.CIDADE, "CIDADE"}, {s.UF, "UF"},
                            {s.CEP, "CEP"}};
            for (const auto &[texto, nome] : endereco)
                if (texto.contains(u'"')) {
                    l.erro(QString::fromUtf8(nome) + QStringLiteral(" do Agente Público COM CARACTER inválido."));
                    break;
                }
        }
        if (s.FONE.trimmed().isEmpty())
            l.aviso(QStringLiteral("TELEFONE do Agente Público NÃO Cadastrado."));

        // Here the closing line is a warning that names the registration, where most of the other
        // listings put a marker. It is left out when errors are not shown.
        if (l.errou() && l.critica.MostrarErros)
            l.aviso(matricula + QStringLiteral(" AGENTE PUBLICO NAO PODE INFORMADO "));
    }
    l.conclui();
}

// ---- Terminations and re-admissions ----

void ListagensSIM::ListarCriticasDesligamentos()
{
    // The acts are chosen by the year and month of the termination, not by the date in the act.
    const QList<RegistroSIM> atos = d->seleciona(
        QStringLiteral("SELECT MATRICULA, ANORESC, MESRESC, TIPDESLIG, EXPDESLIG, NUMDESLIG, DATDESLIG, PUBDESLIG, "
                       "CPFPENSION FROM \"KRDW9928.DBF\" Krdw9928 WHERE ANORESC = :ANO AND MESRESC = :MES "
                       "ORDER BY ANORESC, MESRESC"),
        {{QStringLiteral("ANO"), d->c.year}, {QStringLiteral("MES"), d->c.numeroMes()}});
    Listagem l(*d,
               QStringLiteral(" Iniciando Criação da Listagem de Cíticas de Desligamentos de Agentes Públicos ... "
                              "Aguarde!!!"),
               QStringLiteral("ARQUIVO: Desligamento de Agentes Públicos"), atos.size());
    for (const RegistroSIM &a : atos) {
        const ServidorSIM *s = d->servidor(textoDe(a, "MATRICULA"));
        // An act whose registration is not among the servants still opens a record, with an empty
        // heading, and is then passed over. The test for null comes first because selecionado
        // needs the servant.
        l.registro(s ? cabecalhoAgente(*s) : QString());
        QString orgao, unidade;
        if (!s || !d->selecionado(*s, orgao, unidade))
            continue;
        const QString matricula = s->MATRICULA;
        // Court data may be missing here. The parameters are then worked out from the position and
        // the bond, and the appointment decree is not commented on; the listing of agents reports
        // such a servant.
        const RegistroSIM *dados = d->dados(matricula);
        if (dados && vazio(*dados, "NUMDECRETO"))
            l.erro(QStringLiteral("Número de Expediente de NOMEAÇÃO inváldo - Cadastro de Pessoal."));
        const QString p = d->parametros(*s, dados ? textoDe(*dados, "PARAMTCM") : QString(), true);
        l.confereCPF(*s);
        if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
            l.erro(kFormaNaoPreenchida);
        if (!TabelaRelacao.aceita(p.mid(1, 1)))
            l.erro(kRelacaoNaoPreenchida);
        if (vazio(a, "NUMDESLIG"))
            l.erro(QStringLiteral("Número de Expediente de DESLIGAMENTO inválido - Cadastro de Pessoal - Desligamento."));
        // The translation comes out empty for a code that is not in the table, so a blank code and
        // an unknown one give the same message.
        if (TraduzirCodigo(TabelaTipoDesligamento, textoDe(a, "TIPDESLIG")).isEmpty())
            l.erro(QStringLiteral("Tipo do DESLIGAMENTO NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        if (TraduzirCodigo(TabelaTipoAto, textoDe(a, "EXPDESLIG")).isEmpty())
            l.erro(QStringLiteral("Tipo do EXPEDIENTE DE DESLIGAMENTO inválido - Cadastro de Pessoal - Desligamento."));
        if (dataInvalida(a, "DATDESLIG"))
            l.erro(QStringLiteral("Data do DESLIGAMENTO inválido - Cadastro de Pessoal - Desligamento."));
        if (dataInvalida(a, "PUBDESLIG"))
            l.erro(QStringLiteral("Data de PUBLICAÇÃO DO DESLIGAMENTO inválido - Cadastro de Pessoal - Desligamento."));
        // The pensioner is the dependant whose note holds his CPF; without a CPF there is none to look for.
        const QString cpfPensionista = aparado(a, "CPFPENSION");
        QString pensionista;
        // An empty text is contained in any other: searching with a blank CPF would take the first
        // dependant as the pensioner.
        if (cpfPensionista.isEmpty()) {
            l.aviso(QStringLiteral("CPF do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        } else {
            for (const RegistroSIM &dep :
                 d->seleciona(QStringLiteral("SELECT NOMEDEP, OBS FROM \"KRDD9912.DBF\" KRDD9912 "
                                             "WHERE MATRICULA = :MATRICULA"),
                              {{QStringLiteral("MATRICULA"), matricula}}))
                if (textoDe(dep, "OBS").contains(cpfPensionista)) {
                    pensionista = aparado(dep, "NOMEDEP");
                    break;
                }
        }
        // Also raised when there was no CPF to search with, so a termination without a pensioner
        // gets two warnings. Warnings are what is used here because having no pensioner does not
        // keep the act out of the file.
        if (pensionista.isEmpty())
            l.aviso(QStringLiteral("NOME do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - Desligamento."));
        // Depends on the errors of this record; the pensioner's warnings are written through aviso
        // and not through erro.
        l.marca(QStringLiteral(
            "<<<<<<<<<<<<<<<< AGENTE PUBLICO NAO INFORMADO - DESLIGAMENTO >>>>>>>>>>>>>>>>"));
    }
    l.conclui();
}

void ListagensSIM::ListarCriticasReintegracao()
{
    // The terminations already in the court's table (every month: a re-admission may follow an older one).
    QList<RegistroSIM> desligamentos;
    // Without the folder or the table the list stays empty, and each re-admission is then looked
    // for among the acts.
    if (!d->o.pasta.isEmpty() && QFileInfo(d->o.pasta).isDir()) {
        ConexaoPasta tabelas(d->o.pasta.endsWith(u'/') ? d->o.pasta : d->o.pasta + u'/');
        if (tabelas.registra(QStringLiteral("DS.DBF"), tabelas.arquivo(QStringLiteral("DS.DBF"))))
            desligamentos = selecionaSIM(tabelas.conexao(),
                                         QStringLiteral("SELECT TPDOCUMENT, CDTCMCE, DTVERORCA, CDORGAO, CDUNIDADE, "
                                                        "CDCPFAGENT, FRMINGRESS, TIPOVINCUL, NUEXPENOME, NUEXPEDESL "
                                                        "FROM \"DS.DBF\" DS"));
    }
    // Selected by the date of re-admission within the month, so a row reaching the loop has that
    // date filled in.
    const QList<RegistroSIM> reingressos =
        d->seleciona(QStringLiteral("SELECT * FROM \"KRDW9915.DBF\" Krdw9915 WHERE DTREINGRES BETWEEN :INI AND :FIM"),
                     d->mes());
    Listagem l(*d, QStringLiteral(" Iniciando Criação do Arquivo de Desligamentos de Agentes Públicos ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Reintegração de Agentes Públicos"), reingressos.size());
    for (const RegistroSIM &r : reingressos) {
        const ServidorSIM *s = d->servidor(textoDe(r, "MATRICULA"));
        l.registro(s ? cabecalhoAgente(*s) : QString());
        QString orgao, unidade;
        if (!s || !d->selecionado(*s, orgao, unidade))
            continue;
        const QString decreto = aparado(r, "NUMDECRETO");
        if (decreto.isEmpty())
            l.erro(QStringLiteral("Número de Expediente de NOMEAÇÃO inválido - Cadastro de Pessoal."));
        // The parameters come from the row of the re-admission itself, not from the servant's
        // first row of court data.
        const QString p = d->parametros(*s, textoDe(r, "PARAMTCM"), true);
        l.confereCPF(*s);
        if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
            l.erro(kFormaNaoPreenchida);
        if (!TabelaRelacao.aceita(p.mid(1, 1)))
            l.erro(kRelacaoNaoPreenchida);
        if (decreto.isEmpty())
            l.erro(QStringLiteral("Número do Decreto Não Informado para o Funcionário."));
        if (vazio(r, "NUREINGRES"))
            l.erro(QStringLiteral("Número de Expediente de REINGRESSO inválido - Cadastro de Pessoal."));
        if (vazio(r, "TPREINGRES"))
            l.erro(QStringLiteral("Tipo do REINGRESSO inválido no Cadastro de Pessoal - Desligamento."));
        if (vazio(r, "EXREINGRES"))
            l.erro(QStringLiteral("Tipo do EXPEDIENTE DE REINGRESSO inválido - Cadastro de Pessoal."));
        if (dataInvalida(r, "DTREINGRES"))
            l.erro(QStringLiteral("Data do EXPEDIENTE DE REINGRESSO inválido - Cadastro de Pessoal."));
        if (dataInvalida(r, "PUREINGRES"))
            l.erro(QStringLiteral("Data de PUBLICAÇÃO DO REINGRESSO inválido - Cadastro de Pessoal."));
        if (vazio(r, "EXAMPREING"))
            l.erro(QStringLiteral("Tipo AMPARO EXPEDIENTE DE REINGRESSO inválido - Cadastro de Pessoal."));
        if (vazio(r, "NUAMPREING"))
            l.erro(QStringLiteral("Número do AMPARO de REINGRESSO inválido - Cadastro de Pessoal."));
        if (dataInvalida(r, "DTAMPREING"))
            l.erro(QStringLiteral("Data do AMPARO DE REINGRESSO inválido - Cadastro de Pessoal."));
        if (dataInvalida(r, "PUAMPREING"))
            l.erro(QStringLiteral("Data do Publicação AMPARO DE REINGRESSO inválido - Cadastro de Pessoal."));

        const QString cpf = s->CPF.trimmed();
        const RegistroSIM *desligamento = nullptr;
        // The first row that agrees in kind, municipality, budget version, organ, unit and CPF is
        // taken. The budget version is compared as a number, because the table may hold it as one
        // while the option is text. The pointer leads into `desligamentos`, which is not changed
        // afterwards.
        for (const RegistroSIM &ds : desligamentos)
            if (aparado(ds, "TPDOCUMENT") == QLatin1String("952") && aparado(ds, "CDTCMCE") == d->CodigoMunicipioSIM &&
                ds.value(QStringLiteral("DTVERORCA")).toInt() == d->VersaoOrcamentoSIM.toInt() &&
                aparado(ds, "CDORGAO") == orgao && aparado(ds, "CDUNIDADE") == unidade &&
                aparado(ds, "CDCPFAGENT") == cpf) {
                desligamento = &ds;
                break;
            }
        if (!desligamento) {
            // A termination of a month the tables never held is found among the acts, as the tables' run
            // finds it: his latest act up to the re-admission's month.
            const QString mesReingresso = dataDe(r, "DTREINGRES").toString(QStringLiteral("yyyyMM"));
            const RegistroSIM *ato = nullptr;
            QString maior;
            const QList<RegistroSIM> atos = d->seleciona(
                QStringLiteral("SELECT MATRICULA, ANORESC, MESRESC, NUMDESLIG FROM \"KRDW9928.DBF\" Krdw9928 "
                               "WHERE MATRICULA = :MATRICULA"),
                {{QStringLiteral("MATRICULA"), s->MATRICULA}});
            for (const RegistroSIM &a : atos) {
                const QString mes = aparado(a, "ANORESC") + aparado(a, "MESRESC").rightJustified(2, u'0');
                // Keeps the latest act not after the re-admission. For a re-admission in 202403
                // and acts of 202301, 202311 and 202405, it is that of 202311. Between acts of the
                // same month the one read last stays.
                if (mes <= mesReingresso && mes >= maior) {
                    maior = mes;
                    ato = &a;
                }
            }
            if (!ato)
                l.erro(QStringLiteral("Desligamento não encontrado - Cadastro de Desligamento."));
            else if (vazio(*ato, "NUMDESLIG"))
                l.erro(QStringLiteral("Número do desligamento não informado - Cadastro de Desligamento."));
        } else {
            // The table of terminations holds the court's codes, so the payroll's letter is
            // translated before the comparison.
            if (TraduzirCodigo(TabelaFormaIngresso, p.mid(0, 1)) != aparado(*desligamento, "FRMINGRESS"))
                l.erro(QStringLiteral("Forma de ingresso diferente - Desligamento diferente do Reingresso "));
            const QString relacao = TraduzirCodigo(TabelaRelacao, p.mid(1, 1));
            if (relacao != aparado(*desligamento, "TIPOVINCUL"))
                l.erro(QStringLiteral("Relação com Serv Púb. - Desligamento <") + aparado(*desligamento, "TIPOVINCUL") +
                       QStringLiteral("> diferente do Reingresso <") + relacao + u'>');
            // These look at the termination's row, not at the re-admission: both numbers are
            // needed to refer to it.
            if (vazio(*desligamento, "NUEXPENOME"))
                l.erro(QStringLiteral("Número do Expediente de desligamento não informado - Cadastro de Desligamento."));
            if (vazio(*desligamento, "NUEXPEDESL"))
                l.erro(QStringLiteral("Número do desligamento não informado - Cadastro de Desligamento."));
        }
        l.marca(QStringLiteral("<<<<<<<<<<<<<<<< AGENTE PUBLICO NAO INFORMADO - REINGRESSO >>>>>>>>>>>>>>>>"));
    }
    l.conclui();
}

// ---- Pay items and their extinction ----

void ListagensSIM::ListarCriticasItensRemuneratorios()
{
    // Goes over the event list and not over the index by code, so events without a code or
    // repeated ones are seen as well.
    Listagem l(*d, QStringLiteral(" Iniciando Criação do Arquivo de Ítens Remuneratórios ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Itens Remuneratórios"), d->eventos.size());
    for (const RegistroSIM &e : d->eventos) {
        l.registro(textoDe(e, "CODEVENTO") + QStringLiteral(" / ") + textoDe(e, "DESCRICAO"));
        // An event that is not registered for the SIM, or not active there, gets this one message;
        // the details of a record nobody filled in would add nothing.
        if (vazio(e, "CODIGO") || aparado(e, "STATUS") != QLatin1String("1")) {
            l.erro(QStringLiteral("EVENTO <") + textoDe(e, "CODEVENTO") +
                   QStringLiteral("> NÃO Cadastrado nas Informações do SIM."));
        } else {
            if (vazio(e, "TIPAMPARO"))
                l.erro(QStringLiteral("TIPO DO AMPARO DO ITEM Invalido"));
            if (vazio(e, "NUMAMPARO"))
                l.erro(QStringLiteral("NÚMERO DO AMPARO inválido."));
            if (dataInvalida(e, "DATAMPARO"))
                l.erro(QStringLiteral("DATA DO AMPARO inválida - Cadastro de Eventos."));
            if (dataInvalida(e, "PUBAMPARO"))
                l.erro(QStringLiteral("DATA DA PUBLICAÇÃO DO AMPARO inválido."));
            if (vazio(e, "NUMDECRETO"))
                l.erro(QStringLiteral("NÚMERO DO DECRETO inválido."));
            if (dataInvalida(e, "DATDECRETO"))
                l.erro(QStringLiteral("DATA DO DECRETO inválido."));
            if (dataInvalida(e, "PUBDECRETO"))
                l.erro(QStringLiteral("PUBLICAÇÃO DO DECRETO inválido."));
            // The second character of FLAGS is the classification. It is asked of earnings alone,
            // so a deduction without one passes.
            if (classeDoItem(e) == QLatin1String("R") && caractere(textoDe(e, "FLAGS"), 1).trimmed().isEmpty())
                l.erro(QStringLiteral("Classificação do Item Remuneratório inválido."));
        }
        l.marca(kMarcaItem);
    }
    l.conclui();
}

void ListagensSIM::ListarCriticasExtincaoItens()
{
    // The date condition is on the joined table, so an event without a court record does not come
    // through despite the outer join. What remains are the items whose extinction decree falls in
    // the month.
    const QList<RegistroSIM> extintos = d->seleciona(
        QStringLiteral("SELECT Krdw9910.CODIGO, Krdw9910.FLAGS, Krdw9910.STATUS, Krdw9910.NUMAMPEXT, "
                       "Krdw9910.DATAMPEXT, Krdw9910.PUBAMPEXT, Krdw9910.NUMDECEXT, Krdw9910.DATDECEXT, "
                       "Krdw9910.PUBDECEXT, Krdd9910.CODIGO CODEVENTO, Krdd9910.DESCRICAO, Krdd9910.NATUREZA "
                       "FROM \"KRDD9910.DBF\" Krdd9910 LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 "
                       "ON (Krdw9910.CODIGO = Krdd9910.CODIGO) "
                       "WHERE Krdw9910.DATDECEXT BETWEEN :INI AND :FIM ORDER BY Krdw9910.CODIGO"),
        d->mes());
    Listagem l(*d, QStringLiteral(" Iniciando Criação do Arquivo de Ítens Remuneratórios ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Extinção de Itens Remuneratórios"), extintos.size());
    for (const RegistroSIM &e : extintos) {
        l.registro(textoDe(e, "CODEVENTO") + QStringLiteral(" / ") + textoDe(e, "DESCRICAO"));
        // Silent here: the listing of pay items already reports the events that lack a code or an
        // active status.
        if (vazio(e, "CODIGO") || aparado(e, "STATUS") != QLatin1String("1"))
            continue;
        if (vazio(e, "NUMAMPEXT"))
            l.erro(QStringLiteral("NÚMERO EXTINÇÃO DO AMPARO inválido - Cadastro de Eventos."));
        if (dataInvalida(e, "DATAMPEXT"))
            l.erro(QStringLiteral("DATA EXTINÇÃO DO AMPARO inválido - Cadastro de Eventos."));
        if (dataInvalida(e, "PUBAMPEXT"))
            l.erro(QStringLiteral("DATA DA PUBLICAÇÃO EXTINÇÃO DO AMPARO inválido - Cadastro de Eventos."));
        if (vazio(e, "NUMDECEXT"))
            l.erro(QStringLiteral("NÚMERO DO DECRETO EXTINÇÃO inválido - Cadastro de Eventos."));
        if (dataInvalida(e, "DATDECEXT"))
            l.erro(QStringLiteral("DATA EXTINÇÃO DO DECRETO inválido - Cadastro de Eventos."));
        if (dataInvalida(e, "PUBDECEXT"))
            l.erro(QStringLiteral("PUBLICAÇÃO EXINÇÃO DO DECRETO inválido - Cadastro de Eventos."));
        if (classeDoItem(e) == QLatin1String("R") && caractere(textoDe(e, "FLAGS"), 1).trimmed().isEmpty())
            l.erro(QStringLiteral(
                "Classificação do Item Remuneratório (Informações TCM) inválido no Cadastro de Eventos."));
        l.marca(kMarcaItem);
    }
    l.conclui();
}

// ---- Item concessions and suspensions ----

namespace {

enum class Ato { Concessao, Suspensao };

// Serves both listings, as they read the same table and differ in the rows chosen, the columns
// checked and the messages.
void listaItensAgentes(Dados &d, Ato ato)
{
    const bool concessao = ato == Ato::Concessao;
    const QString sql = QStringLiteral(
        "SELECT Conc.MATRICULA, Conc.CODITEM, Conc.TIPEXPCON, Conc.NUMEXPCON, Conc.DATEXPCON, Conc.PUBEXPCON, "
        "Conc.TIPEXPSUSP, Conc.NUMEXPSUSP, Conc.DATEXPSUSP, Conc.PUBEXPSUSP, Krdw9910.CODTCM, Krdw9910.TIPDECRETO, "
        "Krdw9910.NUMDECRETO, Krdw9910.DATDECRETO, Krdw9910.PUBDECRETO "
        "FROM \"KRDW9933.DBF\" Conc LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (Krdw9910.CODIGO = Conc.CODITEM) ");
    // Concessions are taken whatever their date, provided the item is active; suspensions are
    // limited to those dated within the month.
    const QList<RegistroSIM> itens =
        concessao ? d.seleciona(sql + QStringLiteral("WHERE Krdw9910.STATUS = \"1\" ORDER BY Conc.MATRICULA, Conc.CODITEM"))
                  : d.seleciona(sql + QStringLiteral("WHERE Conc.DATEXPSUSP BETWEEN :INI AND :FIM "
                                                     "ORDER BY Conc.MATRICULA, Conc.CODITEM"),
                                d.mes());
    // Grouped once, so the walk over the servants needs no query for each. The order by item code
    // from the query is kept within a servant.
    QHash<QString, QList<RegistroSIM>> porMatricula;
    for (const RegistroSIM &r : itens)
        porMatricula[aparado(r, "MATRICULA")].append(r);

    Listagem l(d,
               QStringLiteral(" Iniciando Criação do Arquivo de Concessão de Ítens Remuneratórios ... Aguarde!!!"),
               concessao ? QStringLiteral("ARQUIVO: Concessão de Itens Remuneratórios")
                         : QStringLiteral("ARQUIVO: Suspensão de Itens Remuneratórios"),
               d.servidores.size());
    for (const ServidorSIM &s : d.servidores) {
        l.registro(cabecalhoAgente(s));
        QString orgao, unidade;
        if (!d.selecionado(s, orgao, unidade))
            continue;
        const QString matricula = s.MATRICULA.trimmed();
        const RegistroSIM *dados = d.dados(matricula);
        const QString decreto = dados ? aparado(*dados, "NUMDECRETO") : QString();
        // Blanks in the first two parameters have become "A", so the tests below catch values that
        // are filled in but not in the table.
        const QString p = d.parametros(s, dados ? textoDe(*dados, "PARAMTCM") : QString(), true);
        l.confereCPF(s);
        // The servant's own data are checked once, before his items. The errors raised here belong
        // to him and do not mark an item as left out.
        if (concessao) {
            if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
                l.erro(kFormaNaoPreenchida);
            if (!TabelaRelacao.aceita(p.mid(1, 1)))
                l.erro(kRelacaoNaoPreenchida);
            if (decreto.isEmpty())
                l.erro(QStringLiteral("Número do Expediente de NOMEAÇÃO inválido - Concessão de Itens Remuneratórios"));
        } else {
            if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
                l.erro(QStringLiteral("Forma de Ingresso. Não Informado para o Funcionário."));
            if (decreto.isEmpty())
                l.erro(QStringLiteral("Número do Decreto. Não Informado para o Funcionário."));
        }
        for (const RegistroSIM &i : porMatricula.value(matricula)) {
            // Moves the mark to the present count, so that the closing line of this item depends
            // on its own errors and not on those of the servant or of an earlier item.
            l.critica.ErrosAntesRegistro = l.critica.QtdErros;
            const QString codItem = textoDe(i, "CODITEM");
            const QString marcado = u'[' + codItem + u']';
            QString item;
            if (concessao) {
                // The payroll digit goes in front of the item's code, which is the form used in
                // the messages.
                item = d.TipoFolhaSIM + CodigoItemSIM(codItem, textoDe(i, "CODTCM"), ItemSemRegra::CodigoDoEvento);
                // The act that granted the item to this servant comes first. Without its number,
                // the decree that created the item is checked in its place, and with neither there
                // is nothing to support the concession.
                if (!vazio(i, "NUMEXPCON")) {
                    if (vazio(i, "TIPEXPCON"))
                        l.erro(marcado + QStringLiteral(" Tipo da CONCESSÃO inválido - Concessão de Itens Remuneratórios"));
                    if (dataInvalida(i, "DATEXPCON"))
                        l.erro(marcado + QStringLiteral(" Data da CONCESSÃO INVÁLIDA - Concessão de Itens Remuneratórios"));
                    if (dataInvalida(i, "PUBEXPCON"))
                        l.erro(marcado + QStringLiteral(" Data da PUBLICAÇÃO INVÁLIDA - Concessão de Itens Remuneratórios"));
                } else if (!vazio(i, "NUMDECRETO")) {
                    if (vazio(i, "TIPDECRETO"))
                        l.erro(QStringLiteral("TIPO DE EXPEDIENTE DA CONCESSÃO inválido - Concessão de Itens Remuneratórios"));
                    if (dataInvalida(i, "DATDECRETO"))
                        l.erro(QStringLiteral("DATA DE EXPEDIENTE DA CONCESSÃO inválido - Concessão de Itens Remuneratórios"));
                    if (dataInvalida(i, "PUBDECRETO"))
                        l.erro(QStringLiteral("PUBLIC. DE EXPEDIENTE DA CONCESSÃO inválido - Concessão de Itens Remuneratórios"));
                } else {
                    l.erro(item + QStringLiteral(
                                      " Dados da CONCESSÃO NÃO CADASTRADO para o SIM - Concessão de Itens Remuneratórios."));
                }
            } else {
                item = CodigoItemSIM(codItem, QString(), ItemSemRegra::CodigoDoEvento);
                // A suspension has no decree to fall back on, so its own number is required.
                if (!vazio(i, "NUMEXPSUSP")) {
                    if (vazio(i, "TIPEXPSUSP"))
                        l.erro(marcado + QStringLiteral(" Tipo da SUSPENSÃO inválido - Concessão de Itens Remuneratórios"));
                    if (dataInvalida(i, "DATEXPSUSP"))
                        l.erro(marcado + QStringLiteral(" Data da SUSPENSÃO INVÁLIDA - Suspensão de Itens Remuneratórios"));
                    if (!dataDe(i, "PUBEXPSUSP").isValid())
                        l.erro(marcado +
                               QStringLiteral(" Data da PUBLICAÇÃO INVÁLIDA - Suspensão de Itens Remuneratórios"));
                } else {
                    l.erro(QStringLiteral("Número do Exp. Susp. Não Informado para o Funcionário."));
                }
            }
            l.marca(QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [") + item +
                    QStringLiteral("] >>>>>>>>>>>>>"));
        }
    }
    l.conclui();
}

} // namespace

void ListagensSIM::ListarCriticasConcessaoItens()
{
    listaItensAgentes(*d, Ato::Concessao);
}

void ListagensSIM::ListarCriticasSuspensaoItens()
{
    listaItensAgentes(*d, Ato::Suspensao);
}

// ---- Payroll headers and the agents of the payrolls ----

void ListagensSIM::ListarCriticasFolha()
{
    // One row per payroll generated for the month. The rows belong to payrolls and not to
    // servants, so the records below have an empty heading.
    const QList<RegistroSIM> cabecalhos =
        d->seleciona(QStringLiteral("SELECT SEQUENCIAL, TIPOFOLHA, DTEMISSAO, FLAGFOLHA FROM \"KRDW9919.DBF\" KRDW9919 "
                                    "WHERE ANOREF = :ANO AND MESREF = :MES"),
                     {{QStringLiteral("ANO"), d->c.year}, {QStringLiteral("MES"), d->c.numeroMes()}});
    Listagem l(*d, QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Folha de Pagamento"), cabecalhos.size());
    for (const RegistroSIM &h : cabecalhos) {
        l.registro(QString());
        // Other flags are passed over, though they still count in the progress.
        if (!textoDe(h, "FLAGFOLHA").startsWith(u'0'))
            continue;
        // The type as stored goes in front of the text, so an unknown letter can be seen in the
        // log.
        if (TipoFolhaTribunal(textoDe(h, "TIPOFOLHA")).isEmpty())
            l.erro(textoDe(h, "TIPOFOLHA") + QStringLiteral(" TIPO DA FOLHA NÃO Informado - Geração da Folha."));
        if (dataInvalida(h, "DTEMISSAO"))
            l.erro(QStringLiteral("DATA DE EMISSÃO Vazia no Arquivo KRDW9919."));
        l.marca(QStringLiteral("<<<<<<<<<<<<< FOLHA DE PAGAMENTO NÃO INFORMADA NO ARQUIVO >>>>>>>>>>>>>"));
    }
    l.conclui();
}

namespace {

const QString kMarcaAgenteFolha =
    QStringLiteral("<<<<<< AGENTE PUBLICO NA FOLHA NÃO INFORMADO (VER AGENTES PUBLICOS) >>>>>>");

// The payroll-agent listing's pass over one servant.
struct AgenteFolha {
    // The first members are references to what the loop of ListarCriticasAgentesFolha holds, so an
    // object lives for one servant of one pass. It is filled by a braced list, and the order of
    // the members has to match it.
    Dados &d;
    Listagem &l;
    const QHash<QString, QString> &classesIR; // item code -> class sent in the pay-item file
    const ServidorSIM &servidor;
    const RegistroSIM &folha;
    // Copies, unlike the payroll row. `rescisao` is given at the start and is empty if there was
    // no termination; `decimo` has to be set before the items of the 13th salary are checked.
    RegistroSIM rescisao, decimo;

    // One event line of the servant's slots.
    void itemEvento(const QString &codigo, double v)
    {
        // Moves the mark, so that what follows is judged as one item.
        Critica &c = l.critica;
        c.ErrosAntesRegistro = c.QtdErros;
        const auto e = d.eventosPorCodigo.constFind(codigo);
        QString classificacao;
        // An event without court data raises none of the messages about its kind and goes on with
        // an empty classification.
        if (e != d.eventosPorCodigo.cend()) {
            classesDoEvento(*e, codigo);
            if (classeDoItem(*e) == QLatin1String("R"))
                classificacao = caractere(textoDe(*e, "FLAGS"), 1);
        }
        const QString item =
            d.TipoFolhaSIM + CodigoItemSIM(codigo, e != d.eventosPorCodigo.cend() ? textoDe(*e, "CODTCM") : QString(),
                                           ItemSemRegra::CodigoDoEvento);
        // Compares with what was sent for the same code in the pay-item file. A code absent there
        // is not commented on, and blanks around the letter do not count as a change.
        if (const auto ir = classesIR.constFind(item); ir != classesIR.cend() && ir->trimmed() != classificacao.trimmed()) {
            const QString q = QStringLiteral("\"");
            l.aviso(QStringLiteral("Classificação do Item [") + item + QStringLiteral("] Remuneratório(ALTERADA) DE ") +
                    q + classificacao + q + QStringLiteral(" PARA ") + q + *ir + q);
        }
        // The amount left out is written with the code. The mark is moved again afterwards, so
        // this closing line does not count against what comes next.
        if (l.errou() && c.MostrarErros) {
            l.erro(QStringLiteral("Item <") + codigo + QStringLiteral("> NÃO Gerado no AF.") +
                   formatFloat(u"#,##0.00", v));
            c.ErrosAntesRegistro = c.QtdErros;
        }
    }

    // The four messages about an event's kind in its court data.
    void classesDoEvento(const RegistroSIM &e, const QString &codigo)
    {
        // In FLAGS the first character is the kind, 1 for an earning and 2 for a deduction, and
        // the second the classification. The nature of the event has to agree: "P" with 2 or "D"
        // with 1 is reported. A blank FLAGS raises the first message alone.
        const QString flags = textoDe(e, "FLAGS"), natureza = aparado(e, "NATUREZA");
        const QString marca = u'<' + codigo + u'>';
        if (caractere(flags, 0).trimmed().isEmpty())
            l.erro(marca + QStringLiteral(" Tipo do Item Remuneratório inválido no Cadastro de Eventos. (Informações TCM)"));
        if (flags.startsWith(u'1') && caractere(flags, 1).trimmed().isEmpty())
            l.erro(marca + QStringLiteral(" Classificação do Item Remuneratório inválido no Cadastro de Eventos. "
                                          "(Informações TCM)"));
        if (natureza == QLatin1String("P") && flags.startsWith(u'2'))
            l.erro(marca + QStringLiteral(" Tipo do Item Remuneratório incompatível (PROVENTO) no Cadastro de Eventos. "
                                          "(Informações TCM)"));
        if (natureza == QLatin1String("D") && flags.startsWith(u'1'))
            l.erro(marca + QStringLiteral(" Tipo do Item Remuneratório incompatível (DESCONTO) no Cadastro de Eventos. "
                                          "(Informações TCM)"));
    }

    // One fixed column of the servant (ClassificarItemTCM).
    void ClassificarItemTCM(const QString &recebido, const char *coluna)
    {
        Critica &c = l.critica;
        c.ErrosAntesRegistro = c.QtdErros;
        // The code received may be turned into another one for the registration. The amount is
        // still chosen by the code received, so the two must not be exchanged below.
        const QString codigo = DobraItemDecimo(recebido);
        if (codigo.size() < 2 || !codigo.at(1).isDigit()) {
            l.erro(QStringLiteral("Item <") + codigo + QStringLiteral("> Código INCORRETO."));
            return;
        }
        // The code received decides which of the three records holds the column. For K3 the
        // payroll's VALEXTRA1 is added to the column named: 100 and 20 are checked as 120.
        double v = 0;
        if (ItemDeDecimo(recebido))
            v = valor(decimo, coluna);
        else if (ItemDeRescisao(recebido))
            v = valor(rescisao, coluna);
        else
            v = valor(folha, coluna) + (recebido == QLatin1String("K3") ? valor(folha, "VALEXTRA1") : 0.0);
        // An item without an amount is not part of the payroll, so its registration is not
        // questioned.
        if (v <= 0)
            return;
        // The item code starts as the standard one for the fixed column and gives way to the
        // event's own CODTCM where that is filled in. Without a registered event the class stays
        // empty and the item is taken neither as an earning nor as a deduction.
        QString parte = CodigoBaseItemFixo(codigo), classe, classificacao;
        if (const auto e = d.eventosPorCodigo.constFind(codigo); e != d.eventosPorCodigo.cend()) {
            if (!vazio(*e, "CODTCM"))
                parte = CodigoItemSIM(codigo, textoDe(*e, "CODTCM"));
            classe = classeDoItem(*e);
            classesDoEvento(*e, codigo);
            if (classe == QLatin1String("R")) {
                classificacao = caractere(textoDe(*e, "FLAGS"), 1).trimmed();
                if (classificacao.isEmpty())
                    l.erro(QStringLiteral("Classificação do Item Remuneratório(Informações TCM) inválido no Cadastro de "
                                          "Eventos."));
            }
        }
        const QString marca = QStringLiteral("Cod. Item <") + codigo + u'>';
        QString contabil;
        if (classe == QLatin1String("R") && d.tem240) {
            // The accounting's table has item codes with a "0" in front. "X" means that the
            // combination of department, bond and item is not there.
            contabil = d.ConsultarClassificacaoItem(servidor, folha, u'0' + parte);
            if (contabil == QLatin1String("X"))
                l.erro(marca + QStringLiteral(" com Lotação = ") + servidor.LOTACAO.trimmed() +
                       QStringLiteral(" Vinculo = ") + servidor.SISTEMA.trimmed() + QStringLiteral(" CodItem = ") +
                       parte + QStringLiteral(" Não localizado no enquadramento"));
        } else if (classe != QLatin1String("R") && !classificacao.isEmpty()) {
            l.erro(marca + QStringLiteral(" com é DESCONTO e possue CLASSE <") + classificacao + u'>');
        }
        // Two answers are left out of the comparison: "X", reported above as an error, and "A".
        // Any other class that differs from the event's gives a warning, which does not keep the
        // item out.
        if (!contabil.isEmpty() && contabil != QLatin1String("X") && contabil != QLatin1String("A") &&
            contabil != classificacao) {
            const QString q = QStringLiteral("\"");
            l.aviso(marca + QStringLiteral(" ENQUADRAMENTO CONTÁBIL diferente FOLHA=") + q + classificacao + u'>' +
                    QStringLiteral(" CONTABILIDADE=") + q + contabil + q);
        }
        // Closes the item if it raised an error and moves the mark, so that the line just written
        // is not charged to the next item.
        if (l.errou() && c.MostrarErros) {
            l.erro(QStringLiteral("Item <") + codigo + QStringLiteral("> NÃO Gerado no AF."));
            c.ErrosAntesRegistro = c.QtdErros;
        }
    }
};

} // namespace

void ListagensSIM::ListarCriticasAgentesFolha()
{
    Dados &d = *this->d;
    const Context &c = d.c;
    const int mes = c.numeroMes().toInt();

    // The year's 13th salary: the advances and the final payments of the month.
    QHash<QString, RegistroSIM> adiantamentos, finais;
    // The table of the 13th salary is looked for before it is queried; without it the maps stay
    // empty and that part is skipped for everyone.
    const QString tabelaDecimo = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
    const bool temDecimo = xbase::Table::exists(xbase::resolvePath(c.folder, tabelaDecimo));
    if (temDecimo)
        for (const RegistroSIM &r : d.seleciona(QStringLiteral("SELECT * FROM \"") + tabelaDecimo +
                                                QStringLiteral("\" DECIMO"))) {
            const QString m = aparado(r, "MATRICULA");
            if (!d.porMatricula.contains(m))
                continue;
            // The advance and the final payment are recognised separately, by their own month
            // column and a positive amount. The same row can be both if the two months coincide,
            // and a servant's first matching row is the one kept.
            if (valor(r, "MESADIANT") == mes && valor(r, "ADIANTA13") > 0 && !adiantamentos.contains(m))
                adiantamentos.insert(m, r);
            if (valor(r, "FGTS13B") == mes && valor(r, "SALARIO13") > 0 && !finais.contains(m))
                finais.insert(m, r);
        }

    // The classes the pay-item file sent, by item code (the first line of a code).
    QHash<QString, QString> classesIR;
    for (const RegistroSIM &r :
         d.seleciona(QStringLiteral("SELECT ID, AM, C1 FROM \"KRDW9935.DBF\" KRDW9935 WHERE ID = \"IR954\""))) {
        const QString c1 = textoDe(r, "C1");
        // These offsets are those of the item layout in linha_sim.cpp: the item code takes bytes
        // 12 to 15, and the classification letter is at 241, just after its opening quote.
        const QString codigo = c1.mid(12, 4);
        if (!classesIR.contains(codigo))
            classesIR.insert(codigo, c1.mid(241, 1));
    }

    // The servants' rows in the month's payrolls.
    QHash<QString, QList<RegistroSIM>> listas;
    for (const RegistroSIM &r :
         d.seleciona(QStringLiteral("SELECT MATRICULA, SEQUENCIAL, TIPOFOLHA, DTEMISSAO FROM \"KRDW9934.DBF\" KRDW9934 "
                                    "WHERE ANOCOMP = :ANO AND MESCOMP = :MES AND STATUS = \"0\""),
                     {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}}))
        listas[aparado(r, "MATRICULA")].append(r);
    // The servant's first row among the payroll types `tipos` (or outside them).
    auto linhaFolha = [&](const QString &matricula, const QString &tipos, bool incluidos) -> const RegistroSIM * {
        // A blank type is skipped because an empty text is contained in any other. With
        // `incluidos` false the test turns round: for "BEH" it gives the first row of a type other
        // than those three. The pointer leads into `listas`, which gets no more rows.
        for (const RegistroSIM &r : listas[matricula]) {
            const QString t = aparado(r, "TIPOFOLHA");
            if (!t.isEmpty() && tipos.contains(t) == incluidos)
                return &r;
        }
        return nullptr;
    };

    QHash<QString, RegistroSIM> rescisoes;
    const QString pagamentos = d.tabelaMes("KRDDXX28.DBF");
    // A month may have no table of terminations; the query is made only if it exists.
    if (xbase::Table::exists(xbase::resolvePath(c.folder, pagamentos)))
        for (const RegistroSIM &r :
             d.seleciona(QStringLiteral("SELECT * FROM \"") + pagamentos +
                             QStringLiteral("\" Rescisao WHERE ANORESC = :ANO AND MESRESC = :MES"),
                         {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}}))
            if (!rescisoes.contains(aparado(r, "MATRICULA")))
                rescisoes.insert(aparado(r, "MATRICULA"), r);

    const QString complementar = NomeTabelaEntidade(c.entityCode, 2, ExtensaoComplementar(mes));
    // A second pass is made when the month has a supplementary payroll table.
    const int passes = xbase::Table::exists(xbase::resolvePath(c.folder, complementar)) ? 2 : 1;
    // The numbers of the VALORn and CODn columns. There is no 10 in either list; the extended
    // events go on from 11.
    QList<int> slots = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (d.o.eventosEstendidos)
        slots << QList<int>{11, 12, 13, 14, 15, 16, 17};

    Listagem l(d, QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"),
               QStringLiteral("ARQUIVO: Agentes Públicos da Folha"), d.servidores.size());
    for (int passe = 1; passe <= passes; ++passe) {
        // The supplementary payroll gets a block of its own, so the heading is written again and
        // the progress goes back to its start.
        if (passe > 1) {
            l.passo = 0;
            c.progress(QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"), 1,
                       int(d.servidores.size()));
            l.cabecalho();
        }
        const QString tabela = passe == 1 ? d.tabelaMes("KRDDXX02.MMM") : complementar;
        // One row per servant, the first read. A servant without a row in this pass is passed over
        // below.
        QHash<QString, RegistroSIM> folha;
        for (const RegistroSIM &r :
             d.seleciona(QStringLiteral("SELECT * FROM \"") + tabela + QStringLiteral("\" KRDDXX02")))
            if (!folha.contains(aparado(r, "MATRICULA")))
                folha.insert(aparado(r, "MATRICULA"), r);

        for (const ServidorSIM &s : d.servidores) {
            l.registro(cabecalhoAgente(s));
            QString orgao, unidade;
            if (!d.selecionado(s, orgao, unidade))
                continue;
            const QString matricula = s.MATRICULA.trimmed();
            const auto f = folha.constFind(matricula);
            if (f == folha.cend())
                continue;
            // The servant's court data stand beside his payroll row (PARAMTCM, the appointment decree).
            const RegistroSIM dados = d.dados(matricula) ? *d.dados(matricula) : RegistroSIM();
            const QString p = d.parametros(s, textoDe(dados, "PARAMTCM"), true);
            // The first pass wants a row outside the types B, E and H, the second one of them. In
            // the court's terms these three are AC, IC and PC.
            const RegistroSIM *lista = linhaFolha(matricula, QStringLiteral("BEH"), passe == 2);
            // The row may be null, so that is tested first in both conditions; a servant without
            // one gets both messages.
            if (!lista || TipoFolhaTribunal(textoDe(*lista, "TIPOFOLHA")).isEmpty())
                l.erro(QStringLiteral("Agente não Consta na Folha - Geração da Folha."));
            if (!lista || dataInvalida(*lista, "DTEMISSAO"))
                l.erro(QStringLiteral("DATA DE EMISSÃO DA FOLHA NÃO Informada - Geração da Folha."));
            l.confereCPF(s);
            if (!TabelaFormaIngresso.aceita(p.mid(0, 1)))
                l.erro(QStringLiteral("Forma de Ingresso. Não Informado para o Funcionário."));
            if (!TabelaRelacao.aceita(p.mid(1, 1)))
                l.erro(QStringLiteral("Relação com o Serviço Público. Não Informado para o Funcionário."));
            if (vazio(dados, "NUMDECRETO"))
                l.erro(QStringLiteral("Número do Decreto. Não Informado para o Funcionário."));
            // With an error in his identification the servant cannot be in the file, so his items
            // are not examined. The marker tells why they are missing from the log.
            if (l.errou()) {
                l.marca(kMarcaAgenteFolha);
                continue;
            }

            // The values follow the order of the members. Without a termination row the map gives
            // an empty record, in which the amounts count as 0.
            AgenteFolha a{d, l, classesIR, s, *f, rescisoes.value(matricula), {}};
            // Pairs of a fixed item code and the payroll column with its amount. They are checked
            // in this order, which is also the order in the log.
            static const char *const fixos[][2] = {
                {"K1", "SALARIO"}, {"K2", "VALAULAS"}, {"K3", "VALEXTRAS"}, {"K4", "VALADNOT"}, {"K5", "POGIZ"},
                {"K6", "ADIANTA"}, {"K7", "VALFALTAS"}, {"K8", "INSS"},     {"K9", "IRRF"},     {"W1", "IMPOSTO"},
                {"W2", "ISS"},     {"W3", "VALVT"},     {"W4", "VALCS"},    {"W5", "SALFAM"}};
            for (const auto &[codigo, coluna] : fixos)
                a.ClassificarItemTCM(QLatin1String(codigo), coluna);

            // The slots' values added by event code, in the order the codes first appear.
            QList<std::pair<QString, double>> valores;
            for (int slot : slots) {
                const double v = valor(*f, QStringLiteral("VALOR%1").arg(slot).toLatin1().constData());
                if (v <= 0)
                    continue;
                const QString codigo = aparado(*f, QStringLiteral("COD%1").arg(slot).toLatin1().constData());
                auto it = std::find_if(valores.begin(), valores.end(), [&](const auto &x) { return x.first == codigo; });
                if (it != valores.end())
                    it->second += v;
                else
                    valores.append({codigo, v});
            }
            for (const auto &[codigo, v] : valores)
                if (v > 0)
                    a.itemEvento(codigo, v);

            // Items paid on termination; for a servant who has no such payment the amounts are 0
            // and nothing about their registration is said.
            static const char *const rescisao[][2] = {{"W6", "AVISOPREV"},  {"W7", "FERIASPROP"}, {"W8", "FERIASVEN"},
                                                      {"W9", "ADICFERIAS"}, {"Y1", "SAL13PROP"},  {"Y2", "INSS13"},
                                                      {"Y3", "IMPOSTO13"},  {"Y4", "IRRFFER"},    {"Y5", "IRRF13"}};
            for (const auto &[codigo, coluna] : rescisao)
                a.ClassificarItemTCM(QLatin1String(codigo), coluna);

            // The 13th salary is paid once in the month: it is checked with the monthly payroll only.
            if (passe != 1 || !temDecimo)
                continue;
            // The servant's presence in the 13th payroll and his identification; false when he is left out.
            auto confereDecimo = [&]() {
                // Starts from a fresh mark, as errors of the items above must not leave the
                // servant out of the 13th salary. Missing from that payroll is a warning and lets
                // the check go on; a bad CPF or a missing decree is an error and ends it.
                l.critica.ErrosAntesRegistro = l.critica.QtdErros;
                const RegistroSIM *lista13 = linhaFolha(matricula, QStringLiteral("CFI"), true);
                if (!lista13)
                    l.aviso(QStringLiteral("FOLHA DO FUNCIONÁRIO NÃO ENCONTADA"));
                if (!lista13 || dataInvalida(*lista13, "DTEMISSAO"))
                    l.aviso(QStringLiteral("Funcionário não Informada na Folha.13º"));
                const QString cpf = s.CPF.trimmed();
                if (cpf.isEmpty())
                    l.erro(QStringLiteral("Número do C.P.F. Não Informado para o Funcionário."));
                else if (cpf.size() < 11)
                    l.erro(QStringLiteral("Número do C.P.F. com menos de 11 digitos."));
                else if (repetido(cpf, 11))
                    l.erro(QStringLiteral("Número do C.P.F. com todos os digitos iguais."));
                else if (!TPrincipal::ConfereCPF(cpf))
                    l.erro(QStringLiteral("Número do C.P.F. inválido no Funcionário."));
                if (vazio(dados, "NUMDECRETO"))
                    l.erro(QStringLiteral("Número do Expediente de NOMEAÇÃO NÃO Preenchido no Cadastro de Pessoal."));
                if (l.errou()) {
                    l.marca(kMarcaAgenteFolha);
                    return false;
                }
                return true;
            };
            // The advance is dealt with before the final payment. A servant refused at this point
            // goes straight to the next one, without his final payment being looked at.
            if (const auto adiantamento = adiantamentos.constFind(matricula); adiantamento != adiantamentos.cend()) {
                if (!confereDecimo())
                    continue;
                // Set before the calls, because the items of the 13th salary take their amounts
                // from it. The same item has another source column in each payment: Y7 is read
                // from OUTROSDESC here and from DESCADIANT in the final one.
                a.decimo = *adiantamento;
                a.ClassificarItemTCM(QStringLiteral("Y9"), "ADIANTA13");
                a.ClassificarItemTCM(QStringLiteral("Y7"), "OUTROSDESC");
            }
            if (const auto final = finais.constFind(matricula); final != finais.cend()) {
                if (!confereDecimo())
                    continue;
                // Replaces the advance's row, which was needed for the two items above alone.
                a.decimo = *final;
                static const char *const finaisDecimo[][2] = {{"Y0", "SALARIO13"}, {"Y6", "OUTRASVANT"},
                                                              {"Y7", "DESCADIANT"}, {"Y8", "ADIANTA13"},
                                                              {"YA", "INSS13"},     {"YB", "IRRF13"},
                                                              {"YC", "IMPOSTO13"}};
                for (const auto &[codigo, coluna] : finaisDecimo)
                    a.ClassificarItemTCM(QLatin1String(codigo), coluna);
            }
        }
    }
    l.conclui();
}

// ---- Accounting cross-checks ----

namespace {

// Reports the people of an accounting table whose CPF no servant of the month has. The text of the
// message and the column with the CPF come from the caller.
void listaContabil(Dados &d, const QList<RegistroSIM> &linhas, const QString &inicio, const QString &titulo,
                   const std::function<QString(const RegistroSIM &)> &mensagem, const char *colunaCpf)
{
    // The header comes first here, and the block ends without headings, markers or totals.
    Listagem l(d, inicio, titulo, linhas.size(), true);
    for (const RegistroSIM &r : linhas)
        if (!d.cpfs.contains(textoDe(r, colunaCpf)))
            l.erro(mensagem(r));
}

} // namespace

void ListagensSIM::ListarCriticasGestor()
{
    // Nothing is written, not even a heading, when the accounting's table was not read. This makes
    // the call harmless without asking temGestores first.
    if (!d->gestores)
        return;
    listaContabil(
        *d, *d->gestores, QStringLiteral(" Iniciando Listagem de Críticas Gestor do Mês ... Aguarde!!!"),
        QStringLiteral("ARQUIVO: Gestor do Mes"),
        [](const RegistroSIM &r) {
            return textoDe(r, "CDCPFGEST") + u'=' + textoDe(r, "NMPESSGEST") +
                   QStringLiteral(" é GESTOR mas essa pessoa não existe na folha");
        },
        "CDCPFGEST");
}

void ListagensSIM::ListarCriticasDiarias()
{
    // As with the managers, an absent table means no block at all, while one without rows for the
    // month gives a block with its heading only.
    if (!d->diarias)
        return;
    listaContabil(
        *d, *d->diarias, QStringLiteral(" Iniciando Listagem de Críticas de Diárias Municipais ... Aguarde!!!"),
        QStringLiteral("ARQUIVO: Diárias Pagas a Agente Públicos"),
        [](const RegistroSIM &r) {
            return QStringLiteral("CONTABILIDADE pagou DIÁRIA a ") + textoDe(r, "CDCPFAGENT") + u'=' +
                   textoDe(r, "NMPESSOA") + QStringLiteral(" mas essa pessoa não existe na folha");
        },
        "CDCPFAGENT");
}

void ListarCriticasSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes)
{
    // One object for the whole run, so the shared tables are read a single time. The order of the
    // calls is the order of the blocks in the log; the listings do not hand results to one
    // another.
    ListagensSIM l(contexto, opcoes);
    l.ListarCriticasAgentesPublicos();
    l.ListarCriticasDesligamentos();
    l.ListarCriticasReintegracao();
    l.ListarCriticasItensRemuneratorios();
    l.ListarCriticasExtincaoItens();
    l.ListarCriticasConcessaoItens();
    l.ListarCriticasSuspensaoItens();
    l.ListarCriticasFolha();
    l.ListarCriticasAgentesFolha();
    if (l.temGestores())
        l.ListarCriticasGestor();
    if (l.temDiarias())
        l.ListarCriticasDiarias();
}

} // namespace krd::files
