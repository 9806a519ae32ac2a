/*
 * Sets up the queries and tables of the register windows, with update statements derived from the
 * catalogue and handlers for defaults, calculated columns, coded fields and details that follow a
 * master. File names may be kept as templates, expanded in each dataset's beforeOpen; to follow
 * another month, the datasets are closed and opened again. The constructor's steps depend on their
 * order, since later ones chain onto handlers assigned earlier. A query whose tag is 1 has its
 * file packed when it closes, and other open queries on that file are then read again.
 */
#include "data/dm_cad.h"

#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/catalog.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

TDM_Cad *DM_Cad = nullptr;

using krd::campoCodigos;
using krd::campoCodigosTolerante;
using krd::campoDataIntervalo;
using krd::campoDataValidada;
using krd::campoLista;
using krd::campoMes;
using krd::campoPadrao;
using krd::campoSimNao;
using krd::listaFixa;
using krd::tabelaFixa;

namespace {

// The accented messages and captions go through here, because QLatin1String would read each
// accented letter of a UTF-8 literal as two characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Appends a handler to an event, after the one already there.
void encadeia(ds::DataSet::Event &evento, ds::DataSet::Event mais)
{
    // With nothing attached yet the new handler is stored as it is, so the combined one below
    // never calls an empty handler.
    if (!evento) {
        evento = std::move(mais);
        return;
    }
    // The old handler moves into the new one and runs first. If it throws, the added handler does
    // not run, which lets an earlier check stop the later steps.
    evento = [antes = std::move(evento), mais = std::move(mais)](ds::DataSet &d) {
        antes(d);
        mais(d);
    };
}

// A field of the current record, or nullptr while the dataset is closed or reads no such column.
ds::Field *campo(const ds::DataSet &d, const char *nome)
{
    return d.active() ? d.findField(QLatin1String(nome)) : nullptr;
}

// A closed master gives an invalid value rather than an error, so the new-record handlers that
// copy a key from another dataset leave it null in that case.
QVariant valorDe(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f ? f->value() : QVariant();
}

// Meant for columns the caller knows to be there; an optional one is tested with campo() first, as
// the NUMCONTAB handler does.
void atribui(ds::DataSet &d, const char *nome, const QVariant &valor)
{
    d.fieldByName(QLatin1String(nome))->setValue(valor);
}

void verificaEdicao()
{
    // Without a main window nothing is checked and the calling handler goes on to its defaults.
    if (Frm_Principal)
        Frm_Principal->VerificaEdicao();
}

[[noreturn]] void aposErroValidacao()
{
    // The main window is told first, if there is one; the exception follows in any case, so a
    // caller may rely on nothing after this call being executed.
    if (Frm_Principal)
        Frm_Principal->AposErroValidacao();
    throw krd::SilentAbort();
}

QString anoCorrente()
{
    // This is the year of the computer's clock, not the session's working year that expands the
    // 13th-salary table name.
    return QString::number(QDate::currentDate().year());
}

// Characters `inicio`..`inicio + n - 1` (counted from 1); a piece past the end is short or empty.
QString trecho(const QString &texto, int inicio, int n)
{
    // QString::mid counts from 0, hence the minus one: trecho("12345678", 4, 5) is mid(3, 5) and
    // gives "45678".
    return texto.mid(inicio - 1, n);
}

// The statements that write a cached query's edits to `arquivo`, for the columns of its catalogue table; rows
// are found by `chave` as read.
sql::UpdateSql objetoAtualizacao(const QString &arquivo, const QStringList &chave)
{
    const krd::TableDef *def = krd::catalogTable(arquivo);
    // A file that the catalogue does not know yields an object with three empty statements.
    if (!def)
        return {};
    // An empty `chave` means the catalogue's own key; the vacations and leaves pass their own
    // columns instead.
    const QStringList chaves = chave.isEmpty() ? def->key : chave;
    QStringList colunas, atribuicoes, valores, condicoes;
    // The column and value lists grow in the same pass, which keeps each name of the INSERT facing
    // its own parameter.
    for (const xbase::FieldDef &f : def->fields) {
        colunas << f.name;
        atribuicoes << f.name + QStringLiteral(" = :") + f.name;
        valores << QStringLiteral(":") + f.name;
    }
    // The row is found by its values as read, so a key column may be changed in the same edit. For
    // the vacations this gives MATRICULA = :OLD_MATRICULA AND AQUIS1 = :OLD_AQUIS1 AND GOZO1 =
    // :OLD_GOZO1.
    for (const QString &k : chaves)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    // The name is quoted because it contains a dot, which SQL would otherwise read as a separator
    // between two names.
    const QString tabela = QLatin1Char('"') + arquivo + QLatin1Char('"');
    const QString onde = QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    sql::UpdateSql u;
    u.modifySql = QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") +
                  atribuicoes.join(QStringLiteral(", ")) + onde;
    u.insertSql = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") +
                  colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                  valores.join(QStringLiteral(", ")) + QLatin1Char(')');
    u.deleteSql = QStringLiteral("DELETE FROM ") + tabela + onde;
    return u;
}

// A text that names table templates ("KRDDXX01.MMM"): the session expands it when the dataset opens.
bool temModelo(const QString &texto)
{
    // The prefix counts anywhere in the text, while the two extensions must end at a word
    // boundary. "KRDDXX16.DBF" matches by its prefix and "KRDD9907.MMM" by its extension;
    // "KRDD9910.DBF" matches neither and is used as it stands.
    static const QRegularExpression modelo(QStringLiteral("KRDDXX|\\.MMM\\b|\\.DYY\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return modelo.match(texto).hasMatch();
}

} // namespace

// Expands the templates of a text before its dataset opens. The template is kept while the dataset still
// holds its expansion, so a later open follows the session's month; a text the caller sets anew replaces it.
QString TDM_Cad::Modelo::expande(const QString &atual)
{
    if (!Frm_Principal)
        return atual;
    // Three cases: a text with a template becomes the new template; a text equal to the last
    // expansion is expanded again from the remembered template; anything else was set by a caller
    // as a final name and is returned untouched. Without the second case a dataset would stay on
    // the month of its first open.
    if (temModelo(atual))
        modelo = atual;
    else if (modelo.isEmpty() || atual != expandido)
        return atual;
    expandido = Frm_Principal->AjustaNomeTabelas(modelo);
    // The 13th-salary table of the working year.
    static const QRegularExpression ano(QStringLiteral("\\.DYY\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The replacement works on the result of AjustaNomeTabelas and depends on the working year, so
    // it is redone at each open like the rest of the name.
    expandido.replace(ano, QLatin1Char('.') + krd::ExtensaoDecimo(Frm_Principal->ano().toInt()));
    return expandido;
}

namespace {

// Writes the pending edits of a cached query to its table at once.
void gravaAlteracoes(ds::DataSet &d)
{
    // The cast is valid because this handler is attached to sql::Query objects only; it must not
    // be given to a table.
    static_cast<sql::Query &>(d).applyUpdates();
}

// The last "<name>.DBF" file that a statement names (up to eight characters before the extension).
QString ultimoArquivoDbf(const QString &texto)
{
    static const QRegularExpression dbf(QStringLiteral("([A-Za-z0-9_]{1,8}\\.DBF)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString ultimo;
    // Each match overwrites the previous one, leaving the last. An alias has no extension and is
    // not matched, so "SELECT * FROM "KRDD9911.DBF" KRDD9911" gives KRDD9911.DBF. With no match
    // the result is empty, which compactaAoFechar takes as nothing to pack.
    for (auto it = dbf.globalMatch(texto); it.hasNext();)
        ultimo = it.next().captured(1);
    return ultimo;
}

// The column list uses the aliases P, L, C1 and C2 that kJuncaoPessoal defines, so the two texts
// have to be changed together.
const QString kSelecaoPessoal = QStringLiteral(
    "SELECT P.MATRICULA, P.SISTEMA, P.LOTACAO, P.NOME, P.FUNCAO, P.DTADMISSAO, P.IDENTIDADE, P.ORGAOIDENT, "
    "P.DTIDENT, P.CPF, P.HORTRAB, P.HORBASE, P.CODIGOFUN, P.CODESC, L.DESCRICAO, C1.CARGO, P.NOMEPAI, "
    "P.NOMEMAE, P.DTNASC, P.CIDNASC, P.UFNASC, P.ENDERECO, P.BAIRRO, P.CEP, P.CIDADE, P.UF, P.FONE, P.SEXO, "
    "P.GRINSTR, P.ESTCIVIL, P.DTOPCAO, P.CARTPROF, P.PISPASEP, P.TITELEITOR, P.CONTAFGTS, P.CONTABANCO, "
    "P.NUMDEPSF, P.NUMDEPIR, P.OBS, P.FUNCAO2, C2.CARGO2");
// Left joins keep a person in the list even when the LOTACAO, FUNCAO or FUNCAO2 code finds no row;
// the joined description is then null.
const QString kJuncaoPessoal =
    QStringLiteral(" FROM \"KRDDXX01.MMM\" P LEFT JOIN \"KRDDXX06.MMM\" L ON L.CODIGO = P.LOTACAO"
                   " LEFT JOIN \"KRDDXX05.MMM\" C1 ON C1.CODIGO = P.FUNCAO LEFT JOIN \"KRDDXX25.MMM\" C2 ON "
                   "C2.CODIGO = P.FUNCAO2");

QString selecionaTudo(const char *arquivo, const char *alias, const char *ordem = nullptr)
{
    QString t = QStringLiteral("SELECT * FROM \"%1\" %2").arg(QLatin1String(arquivo), QLatin1String(alias));
    // Without `ordem` the statement ends at the alias and the rows come in no promised order.
    if (ordem)
        t += QStringLiteral(" ORDER BY ") + QLatin1String(ordem);
    return t;
}

} // namespace

TDM_Cad::TDM_Cad(sql::Connection &db)
    : DB_KRD(db), Qry_ConsultaPessoal(&db, QStringLiteral("Qry_ConsultaPessoal")),
      Qry_Pessoal(&db, QStringLiteral("Qry_Pessoal")), Qry_Auxiliar(&db, QStringLiteral("Qry_Auxiliar")),
      Qry_ConsultaCargos(&db, QStringLiteral("Qry_ConsultaCargos")),
      Qry_ConsultaLotacoes(&db, QStringLiteral("Qry_ConsultaLotacoes")),
      Qry_Cargos(&db, QStringLiteral("Qry_Cargos")), Qry_Lotacoes(&db, QStringLiteral("Qry_Lotacoes")),
      Qry_ConsultaEventos(&db, QStringLiteral("Qry_ConsultaEventos")),
      Qry_Eventos(&db, QStringLiteral("Qry_Eventos")), Qry_Ferias(&db, QStringLiteral("Qry_Ferias")),
      Qry_ConsPessoal(&db, QStringLiteral("Qry_ConsPessoal")),
      Qry_Afastamento(&db, QStringLiteral("Qry_Afastamento")),
      Qry_Diarias(&db, QStringLiteral("Qry_Diarias")),
      Qry_ItemRemuneratorio(&db, QStringLiteral("Qry_ItemRemuneratorio")),
      Qry_Cliente(&db, QStringLiteral("Qry_Cliente")), Qry_Rescisao(&db, QStringLiteral("Qry_Rescisao")),
      Qry_Cursos(&db, QStringLiteral("Qry_Cursos")), Qry_Folha(&db, QStringLiteral("Qry_Folha")),
      Qry_folhasFerias(&db, QStringLiteral("Qry_folhasFerias")),
      Qry_Bancos(&db, QStringLiteral("Qry_Bancos")), Qry_ConsBancos(&db, QStringLiteral("Qry_ConsBancos")),
      Qry_Convenios(&db, QStringLiteral("Qry_Convenios")),
      Qry_Localidade(&db, QStringLiteral("Qry_Localidade")), Qry_Decimo(&db, QStringLiteral("Qry_Decimo")),
      Ds_Rescisao(&Qry_Rescisao), Tab_UsuariosDos(QStringLiteral("Tab_UsuariosDos")),
      Tab_UsuariosWin(QStringLiteral("Tab_UsuariosWin")),
      ApolloTabPessoalDOS(QStringLiteral("ApolloTabPessoalDOS")),
      ApolloTabLotacaoDOS(QStringLiteral("ApolloTabLotacaoDOS")),
      ApolloTabEventosDOS(QStringLiteral("ApolloTabEventosDOS")),
      ApolloTabCargosDOS(QStringLiteral("ApolloTabCargosDOS")),
      ApolloQry_Eventos(QStringLiteral("ApolloQry_Eventos")),
      Tab_Dependentes(QStringLiteral("Tab_Dependentes")), ApolloTabINSS(QStringLiteral("ApolloTabINSS")),
      ApolloTabIRRF(QStringLiteral("ApolloTabIRRF")), ApolloTabValMes(QStringLiteral("ApolloTabValMes")),
      ApolloTabPrev(QStringLiteral("ApolloTabPrev")), ApolloTabFolhaDOS(QStringLiteral("ApolloTabFolhaDOS")),
      Tab_RescisaoDOS(QStringLiteral("Tab_RescisaoDOS")), A(QStringLiteral("A")), B(QStringLiteral("B")),
      C(QStringLiteral("C")), D(QStringLiteral("D")), E(QStringLiteral("E")), F(QStringLiteral("F")),
      G_A_L(QStringLiteral("G_A_L")), M_A_Z(QStringLiteral("M_A_Z")),
      CDS_TabIRRF(QStringLiteral("CDS_TabIRRF")), CDS_TabINSS(QStringLiteral("CDS_TabINSS")),
      CDS_TabPrev(QStringLiteral("CDS_TabPrev")), CDS_TabValMes(QStringLiteral("CDS_TabValMes"))
{
    // The order matters. criaConsultas assigns beforeOpen outright, so ligaEventos has to come
    // later to chain its own checks onto it, and ligaCamposCodificados in turn chains onto the
    // afterOpen handlers that ligaEventos assigns.
    criaConsultas();
    criaTabelas();
    ligaEventos();
    ligaCamposCodificados();
    ligaValidacoes();
    // The global is set last, so a constructor that fails in one of the steps above does not leave
    // it pointing at a destroyed object.
    if (!DM_Cad)
        DM_Cad = this;
}

TDM_Cad::~TDM_Cad()
{
    // Nothing of the handlers may run while the module goes away.
    for (sql::Query *q : consultas()) {
        // Some of these handlers reach other members: closing Qry_Folha closes Qry_folhasFerias,
        // and four queries may pack their file and reopen others. During destruction those members
        // may already be gone.
        q->afterClose = nullptr;
        q->beforeClose = nullptr;
    }
    Qry_folhasFerias.closeIfActive();
    if (DM_Cad == this)
        DM_Cad = nullptr;
}

QList<sql::Query *> TDM_Cad::consultas()
{
    // This list drives template expansion, the closing in segueMes, the cleanup in the destructor
    // and the rereading after a pack. A new query that is not added here misses all four.
    return {&Qry_ConsultaPessoal,  &Qry_Pessoal,
            &Qry_Auxiliar,         &Qry_ConsultaCargos,
            &Qry_ConsultaLotacoes, &Qry_Cargos,
            &Qry_Lotacoes,         &Qry_ConsultaEventos,
            &Qry_Eventos,          &Qry_Ferias,
            &Qry_ConsPessoal,      &Qry_Afastamento,
            &Qry_Diarias,          &Qry_ItemRemuneratorio,
            &Qry_Cliente,          &Qry_Rescisao,
            &Qry_Cursos,           &Qry_Folha,
            &Qry_folhasFerias,     &Qry_Bancos,
            &Qry_ConsBancos,       &Qry_Convenios,
            &Qry_Localidade,       &Qry_Decimo};
}

QList<ds::Table *> TDM_Cad::tabelas()
{
    // Tables listed here get their folder, their template expansion and their closing in segueMes;
    // one left out would be opened with its template as the file name.
    return {&Tab_UsuariosDos,
            &Tab_UsuariosWin,
            &ApolloTabPessoalDOS,
            &ApolloTabLotacaoDOS,
            &ApolloTabEventosDOS,
            &ApolloTabCargosDOS,
            &ApolloQry_Eventos,
            &Tab_Dependentes,
            &ApolloTabINSS,
            &ApolloTabIRRF,
            &ApolloTabValMes,
            &ApolloTabPrev,
            &ApolloTabFolhaDOS,
            &Tab_RescisaoDOS,
            &A,
            &B,
            &C,
            &D,
            &E,
            &F,
            &G_A_L,
            &M_A_Z};
}

void TDM_Cad::criaConsultas()
{
    Qry_ConsultaPessoal.setSql(kSelecaoPessoal + kJuncaoPessoal);
    // The short list of persons. Its current row supplies MATRICULA to new vacations, leaves,
    // daily allowances, items and courses, so it must be open on the right person before one of
    // those is inserted.
    Qry_ConsPessoal.setSql(
        QStringLiteral("SELECT P.MATRICULA, P.SISTEMA, P.LOTACAO, P.NOME, P.FUNCAO, P.FUNCAO2, "
                       "L.DESCRICAO, C1.CARGO, C2.CARGO2") +
        kJuncaoPessoal + QStringLiteral(" ORDER BY P.NOME"));
    Qry_Pessoal.setSql(selecionaTudo("KRDW9915.DBF", "KRDW9915"));
    Qry_ConsultaCargos.setSql(selecionaTudo("KRDDXX05.MMM", "CARGOS", "CODIGO"));
    Qry_ConsultaLotacoes.setSql(selecionaTudo("KRDDXX06.MMM", "LOTACOES", "CODIGO"));
    Qry_Cargos.setSql(selecionaTudo("KRDW9905.DBF", "KRDW9905"));
    Qry_Lotacoes.setSql(selecionaTudo("KRDW9906.DBF", "KRDW9906"));
    Qry_ConsultaEventos.setSql(selecionaTudo("KRDD9910.DBF", "KRDD9910", "CODIGO"));
    Qry_Eventos.setSql(selecionaTudo("KRDW9910.DBF", "KRDW9910"));
    Qry_Ferias.setSql(selecionaTudo("KRDDXX16.DBF", "KRDDXX16"));
    Qry_Afastamento.setSql(selecionaTudo("KRDW9917.DBF", "KRDW9917"));
    Qry_Diarias.setSql(selecionaTudo("KRDW9927.DBF", "KRDW9927"));
    Qry_ItemRemuneratorio.setSql(selecionaTudo("KRDW9933.DBF", "KRDW9933"));
    Qry_Cliente.setSql(selecionaTudo("KRDD9903.DBF", "KRDD9903"));
    Qry_Rescisao.setSql(selecionaTudo("KRDW9928.DBF", "KRDW9928"));
    Qry_Folha.setSql(QStringLiteral("SELECT * FROM \"KRDDXX02.MMM\" FOLHA WHERE MATRICULA = :MATRICULA"));
    Qry_Bancos.setSql(selecionaTudo("KRDD9911.DBF", "KRDD9911"));
    Qry_ConsBancos.setSql(selecionaTudo("KRDD9911.DBF", "KRDD9911", "NUMBANCO, NUMAGENCIA"));
    Qry_Convenios.setSql(selecionaTudo("KRDW9940.DBF", "KRDW9940"));
    Qry_Decimo.setSql(QStringLiteral("SELECT * FROM \"KRDDXX14.DYY\" DECIMO WHERE MATRICULA = :MATRICULA"));

    Upd_Pessoal = objetoAtualizacao(QStringLiteral("KRDW9915.DBF"), {});
    Upd_Cargos = objetoAtualizacao(QStringLiteral("KRDW9905.DBF"), {});
    Upd_Lotacoes = objetoAtualizacao(QStringLiteral("KRDW9906.DBF"), {});
    Upd_Eventos = objetoAtualizacao(QStringLiteral("KRDW9910.DBF"), {});
    // One person has several vacations, so the registration is combined with AQUIS1 and GOZO1 to
    // find the row; the leaves below use DTINICIO and CODAFAST in the same way.
    Upd_Ferias =
        objetoAtualizacao(QStringLiteral("KRDDXX16.DBF"),
                          {QStringLiteral("MATRICULA"), QStringLiteral("AQUIS1"), QStringLiteral("GOZO1")});
    Upd_Afastamento = objetoAtualizacao(
        QStringLiteral("KRDW9917.DBF"),
        {QStringLiteral("MATRICULA"), QStringLiteral("DTINICIO"), QStringLiteral("CODAFAST")});
    Upd_Diarias = objetoAtualizacao(QStringLiteral("KRDW9927.DBF"), {});
    Upd_ItemRemuneratorio = objetoAtualizacao(QStringLiteral("KRDW9933.DBF"), {});
    Upd_Cliente = objetoAtualizacao(QStringLiteral("KRDD9903.DBF"), {});
    Upd_Rescisao = objetoAtualizacao(QStringLiteral("KRDW9928.DBF"), {});
    Upd_Bancos = objetoAtualizacao(QStringLiteral("KRDD9911.DBF"), {});
    Upd_Convenios = objetoAtualizacao(QStringLiteral("KRDW9940.DBF"), {});
    Upd_Decimo = objetoAtualizacao(QStringLiteral("KRDDXX14.DYY"), {});

    // The queries receive the addresses of the Upd_ members, and the beforeOpen handler below
    // rewrites the statements through those addresses. The members therefore have to live as long
    // as the queries.
    const std::pair<sql::Query *, sql::UpdateSql *> objetos[] = {
        {&Qry_Pessoal, &Upd_Pessoal},     {&Qry_Cargos, &Upd_Cargos},
        {&Qry_Lotacoes, &Upd_Lotacoes},   {&Qry_Eventos, &Upd_Eventos},
        {&Qry_Ferias, &Upd_Ferias},       {&Qry_Afastamento, &Upd_Afastamento},
        {&Qry_Diarias, &Upd_Diarias},     {&Qry_ItemRemuneratorio, &Upd_ItemRemuneratorio},
        {&Qry_Cliente, &Upd_Cliente},     {&Qry_Rescisao, &Upd_Rescisao},
        {&Qry_Cursos, &Upd_Cursos},       {&Qry_Bancos, &Upd_Bancos},
        {&Qry_Convenios, &Upd_Convenios}, {&Qry_Localidade, &Upd_Localidade},
        {&Qry_Decimo, &Upd_Decimo}};
    for (const auto &[q, upd] : objetos)
        q->setUpdateObject(upd);
    // The rows of one servant kept in the windows of his sub-records may be changed by another workstation
    // while they are shown here: such a row is not written over.
    for (sql::Query *q : {&Qry_ItemRemuneratorio, &Qry_Diarias, &Qry_Ferias, &Qry_Cursos, &Qry_Afastamento})
        q->setRefusesChangedRows(true);
    // These write their cache at each post and delete (below); the others write at the post itself.
    for (sql::Query *q : {&Qry_Pessoal, &Qry_Folha, &Qry_Bancos, &Qry_Convenios})
        q->setCachedUpdates(true);

    // Calculated columns.
    for (const char *n :
         {"CALC_BANCO", "CALC_AGENCIA", "CALC_CONTA", "CALC_SEXO", "CALC_GRINSTR", "CALC_ESTCIVIL",
          "CALC_NUMRES", "CALC_NUMCTPS", "CALC_SERICTPS", "CALC_UFCTPS", "CALC_NUMTITELEI", "CALC_ZONA",
          "CALC_SESSAO", "CALC_ENDERECO", "CALC_OBS", "CALC_MARCAS"})
        Qry_ConsultaPessoal.addCalcField(QLatin1String(n), ds::FieldType::String, 40);
    // Captions that the onCalcFields handler of Qry_ConsultaEventos derives from the one-letter
    // codes of the same row.
    for (const char *n : {"CALC_NATUREZA", "CALC_PERMANENTE", "CALC_TIPO", "CALC_INCIDE"})
        Qry_ConsultaEventos.addCalcField(QLatin1String(n), ds::FieldType::String, 20);
    Qry_Diarias.addCalcField(QStringLiteral("CALC_DIARIAS"), ds::FieldType::Float, 15, 2);
    Qry_Decimo.addCalcField(QStringLiteral("CALC_MESADIANTA"), ds::FieldType::String, 8);
    Qry_Decimo.addCalcField(QStringLiteral("CALC_MESFINAL"), ds::FieldType::String, 8);
    Qry_Decimo.addCalcField(QStringLiteral("CALC_LIQUIDO_ADIANTA"), ds::FieldType::Float, 12, 2);
    // Each item's CODITEM is looked up as CODIGO in Qry_ConsultaEventos and shows that row's
    // DESCRICAO, so the description depends on the event query as well as on the item.
    Qry_ItemRemuneratorio.addLookupField(QStringLiteral("LOOK_EVENTO"), ds::FieldType::String, 40,
                                         &Qry_ConsultaEventos, QStringLiteral("CODITEM"),
                                         QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));

    // Templates are expanded by the session when a query opens.
    for (sql::Query *q : consultas())
        q->beforeOpen = [this, q](ds::DataSet &) {
            // The memory of a template is kept per query, under its address, so one query's
            // expansion never serves as another's template.
            const QString texto = m_modelos[q].expande(q->sql());
            // The text is assigned only when the expansion changed it; a reopen in the same month
            // leaves the SQL alone.
            if (texto != q->sql())
                q->setSql(texto);
            // The update statements carry the same templates as the SELECT. They are expanded at
            // the same moment so that an edit goes to the file the rows were read from, and each
            // statement keeps its own remembered template.
            if (sql::UpdateSql *upd = q->updateObject())
                for (QString *t : {&upd->modifySql, &upd->insertSql, &upd->deleteSql})
                    *t = m_modelos[t].expande(*t);
        };
}

void TDM_Cad::criaTabelas()
{
    for (ds::Table *t : tabelas())
        t->beforeOpen = [this, t](ds::DataSet &) {
            // A folder set through setPastaDados is respected; the main window's folder only fills
            // an empty one.
            if (t->databaseName().isEmpty() && Frm_Principal)
                t->setDatabaseName(Frm_Principal->PastaDados());
            const QString nome = m_modelos[t].expande(t->tableName());
            if (nome != t->tableName())
                t->setTableName(nome);
        };
    ApolloTabPessoalDOS.setTableName(QStringLiteral("KRDDXX01.MMM"));
    ApolloTabFolhaDOS.setTableName(QStringLiteral("KRDDXX02.MMM"));
    ApolloTabCargosDOS.setTableName(QStringLiteral("KRDDXX05.MMM"));
    ApolloTabLotacaoDOS.setTableName(QStringLiteral("KRDDXX06.MMM"));
    ApolloTabINSS.setTableName(QStringLiteral("KRDD9907.MMM"));
    ApolloTabIRRF.setTableName(QStringLiteral("KRDD9908.MMM"));
    ApolloTabValMes.setTableName(QStringLiteral("KRDD9909.MMM"));
    ApolloTabPrev.setTableName(QStringLiteral("KRDD9930.MMM"));
    Tab_RescisaoDOS.setTableName(QStringLiteral("KRDDXX28.DBF"));
    Tab_UsuariosDos.setTableName(QStringLiteral("KRDD9904.DBF"));
    Tab_UsuariosWin.setTableName(QStringLiteral("KRDW9904.DBF"));
    ApolloTabEventosDOS.setTableName(QStringLiteral("KRDD9910.DBF"));
    // Despite its prefix this is a table, not a query: it belongs to tabelas() and takes a file
    // name instead of SQL.
    ApolloQry_Eventos.setTableName(QStringLiteral("KRDW9910.DBF"));
    Tab_Dependentes.setTableName(QStringLiteral("KRDD9912.DBF"));

    // The three columns below join code and text for display; their handlers are attached in
    // ligaEventos.
    ApolloTabPessoalDOS.addCalcField(QStringLiteral("CALC_NOMEFUNC"), ds::FieldType::String, 60);
    ApolloTabLotacaoDOS.addCalcField(QStringLiteral("CALC_DESCLOTACAO"), ds::FieldType::String, 60);
    ApolloTabCargosDOS.addCalcField(QStringLiteral("CALC_DESCCARGO"), ds::FieldType::String, 60);

    // Every column of these rate tables is a number with four decimals, so the helper needs only
    // the names.
    const auto numeros = [](ds::MemDataSet &m, const QStringList &nomes) {
        for (const QString &n : nomes)
            m.addFieldDef(n, ds::FieldType::Float, 15, 4);
    };
    numeros(CDS_TabIRRF, {QStringLiteral("Valinf1"), QStringLiteral("Valsup1"), QStringLiteral("Aliq1"),
                          QStringLiteral("Deduc1"), QStringLiteral("Valinf2"), QStringLiteral("Valsup2"),
                          QStringLiteral("Aliq2"), QStringLiteral("Deduc2"), QStringLiteral("Valinf3"),
                          QStringLiteral("Valsup3"), QStringLiteral("Aliq3"), QStringLiteral("Deduc3")});
    // Four groups of three columns and a closing DeduMax, thirteen in all, shared by CDS_TabINSS
    // and CDS_TabPrev; a change here alters both.
    const QStringList faixas4 = {
        QStringLiteral("Valinf1"), QStringLiteral("Valsup1"), QStringLiteral("Aliq1"),
        QStringLiteral("Valinf2"), QStringLiteral("Valsup2"), QStringLiteral("Aliq2"),
        QStringLiteral("Valinf3"), QStringLiteral("valsup3"), QStringLiteral("Aliq3"),
        QStringLiteral("Valinf4"), QStringLiteral("Valsup4"), QStringLiteral("Aliq4"),
        QStringLiteral("DeduMax")};
    numeros(CDS_TabINSS, faixas4);
    numeros(CDS_TabPrev, faixas4);
    numeros(CDS_TabValMes, {QStringLiteral("SalMinimo"), QStringLiteral("SalFam1"), QStringLiteral("SalFam2"),
                            QStringLiteral("Limite1"), QStringLiteral("Teto1"), QStringLiteral("Deducao"),
                            QStringLiteral("Salfam21"), QStringLiteral("Salfam22"), QStringLiteral("Limite2"),
                            QStringLiteral("Teto2")});
}

void TDM_Cad::setPastaDados(const QString &pasta)
{
    // An open table is skipped and keeps its old folder. Since beforeOpen only fills an empty
    // folder, that table would also reopen in the old place; call segueMes first when the folder
    // changes.
    for (ds::Table *t : tabelas())
        if (!t->active())
            t->setDatabaseName(pasta);
}

void TDM_Cad::segueMes()
{
    // Closing is all that is needed here: the next open of each dataset expands its template for
    // the session's month at that time. closeIfActive matters because closing Qry_Folha may
    // already have closed Qry_folhasFerias.
    for (sql::Query *q : consultas())
        q->closeIfActive();
    for (ds::Table *t : tabelas())
        t->closeIfActive();
}

// ---- Life-cycle handlers ----

void TDM_Cad::ligaEventos()
{
    // One handler object is copied into all the events below, so a change to the guard reaches
    // every one of them.
    const auto guarda = [](ds::DataSet &) { verificaEdicao(); };

    // The edit guard.
    for (sql::Query *q :
         {&Qry_Pessoal, &Qry_Cargos, &Qry_Cursos, &Qry_Lotacoes, &Qry_Eventos, &Qry_Ferias, &Qry_Rescisao,
          &Qry_Afastamento, &Qry_Diarias, &Qry_Cliente, &Qry_ItemRemuneratorio})
        q->beforeEdit = guarda;
    // Vacations are checked before the insertion begins as well as in their new-record handler.
    Qry_Ferias.beforeInsert = guarda;
    for (sql::Query *q : {&Qry_Rescisao, &Qry_Cliente})
        q->onNewRecord = guarda;

    // New-record defaults.
    Qry_Pessoal.onNewRecord = [this](ds::DataSet &d) {
        // The check comes before the defaults, so if it throws, no field of the new record has
        // been touched.
        verificaEdicao();
        atribui(d, "DEFICIENTE", QStringLiteral("N"));
        atribui(d, "NATURALIZA", QStringLiteral("N"));
        atribui(d, "CODNACION", QStringLiteral("10"));
        atribui(d, "TIPOADMIS", QStringLiteral("1"));
        atribui(d, "RAISCOR", QStringLiteral("2"));
        atribui(d, "RAISTRAB", QStringLiteral("1"));
        // The supplement belongs to the person on the current row of Qry_ConsultaPessoal, which
        // must not move between choosing the person and inserting the record.
        atribui(d, "MATRICULA", valorDe(Qry_ConsultaPessoal, "MATRICULA"));
        // Starts as five blanks rather than empty, so each position of the text exists from the
        // start; TCMDADOS is prepared the same way with two blanks for positions and four for
        // locations.
        atribui(d, "PARAMTCM", QString(5, QLatin1Char(' ')));
    };
    Qry_Cargos.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "CODIGO", valorDe(Qry_ConsultaCargos, "CODIGO"));
        atribui(d, "TCMDADOS", QString(2, QLatin1Char(' ')));
        atribui(d, "STATUS", QStringLiteral("1"));
    };
    Qry_Lotacoes.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        // The code comes from the table ApolloTabLotacaoDOS, whereas the positions above take
        // theirs from a query; it is this table that has to stand on the right row.
        atribui(d, "CODIGO", valorDe(ApolloTabLotacaoDOS, "CODIGO"));
        atribui(d, "TCMDADOS", QString(4, QLatin1Char(' ')));
        atribui(d, "STATUS", QStringLiteral("1"));
    };
    Qry_Eventos.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "CODIGO", valorDe(Qry_ConsultaEventos, "CODIGO"));
        atribui(d, "STATUS", QStringLiteral("1"));
    };
    Qry_Ferias.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "MATRICULA", valorDe(Qry_ConsPessoal, "MATRICULA"));
        atribui(d, "ANOFERIAS", anoCorrente());
        // The working month's own code ("01".."12"), the form the column's translation reads.
        if (Frm_Principal)
            atribui(d, "MESFERIAS", TPrincipal::MesNumero(Frm_Principal->mes()));
    };
    Qry_Afastamento.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "MATRICULA", valorDe(Qry_ConsPessoal, "MATRICULA"));
        atribui(d, "ANOREF", anoCorrente());
    };
    Qry_Diarias.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "MATRICULA", valorDe(Qry_ConsPessoal, "MATRICULA"));
        atribui(d, "ANODIARIAS", anoCorrente());
        atribui(d, "VALOR", 0.0);
        atribui(d, "VALDIARIAS", 0.0);
    };
    // A new item belongs to the servant chosen in the window, as the other sub-records do; without it the row
    // was written with no registration and no servant's list showed it again.
    Qry_ItemRemuneratorio.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "MATRICULA", valorDe(Qry_ConsPessoal, "MATRICULA"));
    };
    Qry_Cursos.onNewRecord = [this](ds::DataSet &d) {
        verificaEdicao();
        atribui(d, "MATRICULA", valorDe(Qry_ConsPessoal, "MATRICULA"));
    };
    // The only new-record handler here that skips the edit check. It also leaves CODBANCO and
    // CODAGENCIA unset, so they have to be filled before the agreement can appear under its bank.
    Qry_Convenios.onNewRecord = [](ds::DataSet &d) {
        atribui(d, "IDSEQ", QStringLiteral("000"));
        atribui(d, "NUMCONTA", QString());
        atribui(d, "TIPOCCTA", QStringLiteral("1"));
        atribui(d, "CODCOMPROM", 0.0);
        atribui(d, "SEQARQREM", 0.0);
        atribui(d, "NUMUTPGTO", 0.0);
        atribui(d, "TIPOCONVE", QStringLiteral("P"));
    };
    Qry_Lotacoes.beforePost = [this](ds::DataSet &d) {
        // Only an entity in PA composes the number, and only if the query reads the column. There
        // each post writes it from ValorUG and ValorUO, even when both are blank, so the window
        // has to set them before every post.
        if (Frm_Principal && Frm_Principal->uf() == QStringLiteral("PA") && campo(d, "NUMCONTAB"))
            atribui(d, "NUMCONTAB", MontaNumContab(ValorUG, ValorUO));
        // Cleared after every post in any state, so that the next location cannot inherit the
        // values of this one.
        ValorUG.clear();
        ValorUO.clear();
    };
    Tab_Dependentes.afterInsert = [this](ds::DataSet &d) {
        atribui(d, "MATRICULA", valorDe(ApolloTabPessoalDOS, "MATRICULA"));
    };

    // Cached edits reach the file at each post and delete.
    for (sql::Query *q : {&Qry_Pessoal, &Qry_Folha, &Qry_Bancos, &Qry_Convenios})
        q->afterPost = gravaAlteracoes;
    for (sql::Query *q : {&Qry_Folha, &Qry_Bancos, &Qry_Convenios})
        q->afterDelete = gravaAlteracoes;

    // Pack on close after deletions.
    Qry_Ferias.afterClose = [this](ds::DataSet &) {
        // By the time of closing, the SQL holds the expanded name, so the file packed is the one
        // that was open and not a template.
        compactaAoFechar(Qry_Ferias, ultimoArquivoDbf(Qry_Ferias.sql()));
    };
    Qry_Bancos.afterClose = [this](ds::DataSet &) {
        compactaAoFechar(Qry_Bancos, ultimoArquivoDbf(Qry_Bancos.sql()));
    };
    Qry_Convenios.afterClose = [this](ds::DataSet &) {
        compactaAoFechar(Qry_Convenios, ultimoArquivoDbf(Qry_Convenios.sql()));
    };
    Qry_Afastamento.afterClose = [this](ds::DataSet &) {
        compactaAoFechar(Qry_Afastamento, QStringLiteral("KRDW9917.DBF"));
    };

    // Banks and their agreements.
    encadeia(Qry_Bancos.beforeOpen, [this](ds::DataSet &) { Qry_Convenios.closeIfActive(); });
    // Each move to another bank row rebuilds the list of agreements, and a bank list without a
    // current bank shows an empty one.
    Qry_Bancos.afterScroll = [this](ds::DataSet &) { abreConvenios(); };
    // Chained, not assigned, because criaConsultas has already put the template expansion in this
    // event.
    encadeia(Qry_Convenios.beforeOpen, [this](ds::DataSet &) {
        // The file is checked before the open, so its absence gives the user a message and a quiet
        // abort instead of a database error.
        if (!QFileInfo::exists(xbase::resolvePath(DB_KRD.folder(), QStringLiteral("KRDW9940.DBF")))) {
            krd::Mensagem(4, u("Cadastro de Banco Incompleto.Execute a Manutenção no acesso."));
            aposErroValidacao();
        }
    });
    // Formats are set again after each open and only on the fields found, so a SELECT with fewer
    // columns still opens.
    Qry_Convenios.afterOpen = [](ds::DataSet &d) {
        if (ds::Field *f = d.findField(QStringLiteral("NUMUTPGTO")))
            f->displayFormat = QStringLiteral("######");
        for (const char *n : {"DTARQREM", "DTUTPGTO"})
            if (ds::Field *f = d.findField(QLatin1String(n))) {
                f->editMask = QStringLiteral("!99/99/0000;1;_");
                f->alignment = 0x0004; // centred
            }
    };

    // The payroll row of the vacation's month.
    Qry_Ferias.afterScroll = [this](ds::DataSet &) { abreFolhaDasFerias(); };
    Qry_Folha.afterOpen = [](ds::DataSet &d) {
        for (const char *n : {"LIQUIDO", "FGTS", "REMUNTOT"})
            if (ds::Field *f = d.findField(QLatin1String(n)))
                f->displayFormat = QStringLiteral("#,##0.00");
    };
    // The payroll row of a vacation goes away together with the main payroll query.
    Qry_Folha.afterClose = [this](ds::DataSet &) { Qry_folhasFerias.closeIfActive(); };

    // Masks that depend on the entity's state.
    const auto mascaraAto = [](ds::DataSet &d) {
        // The state is asked for at each open rather than once in the constructor, so the mask
        // follows the entity in use at that moment.
        if (krd::ufEntidade() == QLatin1String("PB"))
            if (ds::Field *f = d.findField(QStringLiteral("NUMDECRETO")))
                f->editMask = QStringLiteral("9999/9999;0;_");
    };
    // afterOpen is chained here so that other handlers of the same event are kept.
    encadeia(Qry_Pessoal.afterOpen, mascaraAto);
    encadeia(Qry_Afastamento.afterOpen, mascaraAto);

    // Calculated columns.
    Qry_ConsultaPessoal.onCalcFields = [](ds::DataSet &d) {
        const auto texto = [&d](const char *n) { return d.fieldByName(QLatin1String(n))->asString(); };
        const auto poe = [&d](const char *n, const QString &v) {
            d.fieldByName(QLatin1String(n))->setValue(v);
        };
        // The account text has fixed columns: 1 to 3, 4 to 8, and 9 to 20. "00112345678901" splits
        // into "001", "12345" and "678901"; a short text leaves the last parts empty.
        const QString conta = texto("CONTABANCO");
        poe("CALC_BANCO", trecho(conta, 1, 3));
        poe("CALC_AGENCIA", trecho(conta, 4, 5));
        poe("CALC_CONTA", trecho(conta, 9, 12));
        poe("CALC_SEXO",
            krd::textoLista({QStringLiteral("Masculino"), QStringLiteral("Feminino")}, texto("SEXO")));
        poe("CALC_GRINSTR", krd::textoLista(krd::ListaFormacao, texto("GRINSTR")));
        poe("CALC_ESTCIVIL", krd::textoLista({QStringLiteral("Solteiro"), QStringLiteral("Casado"),
                                              QStringLiteral("Desquitado/Outros")},
                                             texto("ESTCIVIL")));
        // The first 30 characters are the address and characters 31 to 35 the number. The split is
        // by position, so an address of 30 characters or fewer shows no number.
        const QString endereco = texto("ENDERECO");
        poe("CALC_ENDERECO", trecho(endereco, 1, 30));
        poe("CALC_NUMRES", trecho(endereco, 31, 5));
        // Seven, four and two characters: "12345670012PB" gives "1234567", "0012" and "PB".
        const QString carteira = texto("CARTPROF");
        poe("CALC_NUMCTPS", trecho(carteira, 1, 7));
        poe("CALC_SERICTPS", trecho(carteira, 8, 4));
        poe("CALC_UFCTPS", trecho(carteira, 12, 2));
        // Fourteen characters followed by two groups of three, twenty in all.
        const QString titulo = texto("TITELEITOR");
        poe("CALC_NUMTITELEI", trecho(titulo, 1, 14));
        poe("CALC_ZONA", trecho(titulo, 15, 3));
        poe("CALC_SESSAO", trecho(titulo, 18, 3));
        // The last two of the thirty characters are separate marks and are kept out of the remark
        // that is shown.
        const QString obs = texto("OBS");
        poe("CALC_OBS", trecho(obs, 1, 28));
        poe("CALC_MARCAS", trecho(obs, 29, 2));
    };
    Qry_ConsultaEventos.onCalcFields = [](ds::DataSet &d) {
        // Turns one of two codes into its caption. Any other code, a blank included, leaves the
        // caption empty rather than showing the raw code.
        const auto legenda = [&d](const char *coluna, const char *calc, const char *c1, const char *l1,
                                  const char *c2, const char *l2) {
            const QString codigo = d.fieldByName(QLatin1String(coluna))->asString();
            QString v;
            if (codigo == QLatin1String(c1))
                v = u(l1);
            else if (codigo == QLatin1String(c2))
                v = u(l2);
            d.fieldByName(QLatin1String(calc))->setValue(v);
        };
        legenda("NATUREZA", "CALC_NATUREZA", "P", "PROVENTO", "D", "DESCONTO");
        legenda("PERMANEN", "CALC_PERMANENTE", "P", "PERMANENTE", "T", "TEMPORÁRIO");
        legenda("TIPO", "CALC_TIPO", "V", "VALOR", "P", "PERCENTUAL");
        legenda("INCIDE", "CALC_INCIDE", "R", "REMUNERAÇÃO", "L", "LIQUIDO");
    };
    Qry_Diarias.onCalcFields = [](ds::DataSet &d) {
        const double n = d.fieldByName(QStringLiteral("NUMDIARIAS"))->asFloat();
        const double v = d.fieldByName(QStringLiteral("VALDIARIAS"))->asFloat();
        // Both factors must be above zero: 3 at 150.00 gives 450.00, while a missing or negative
        // quantity or value gives 0.
        d.fieldByName(QStringLiteral("CALC_DIARIAS"))->setValue(n > 0 && v > 0 ? n * v : 0.0);
    };
    ApolloTabCargosDOS.onCalcFields = [](ds::DataSet &d) {
        d.fieldByName(QStringLiteral("CALC_DESCCARGO"))
            ->setValue(d.fieldByName(QStringLiteral("CODIGO"))->asString() + QLatin1Char('-') +
                       d.fieldByName(QStringLiteral("CARGO"))->asString());
    };
    ApolloTabLotacaoDOS.onCalcFields = [](ds::DataSet &d) {
        const QString codigo = d.fieldByName(QStringLiteral("CODIGO"))->asString();
        // The code is cut into two groups of three, so "001002" with the description "SAUDE" reads
        // "001.002-SAUDE".
        d.fieldByName(QStringLiteral("CALC_DESCLOTACAO"))
            ->setValue(trecho(codigo, 1, 3) + QLatin1Char('.') + trecho(codigo, 4, 3) + QLatin1Char('-') +
                       d.fieldByName(QStringLiteral("DESCRICAO"))->asString());
    };
    ApolloTabPessoalDOS.onCalcFields = [](ds::DataSet &d) {
        d.fieldByName(QStringLiteral("CALC_NOMEFUNC"))
            ->setValue(d.fieldByName(QStringLiteral("MATRICULA"))->asString() + QLatin1Char(' ') +
                       d.fieldByName(QStringLiteral("NOME"))->asString());
    };

    // The dependant's age limits, shown by the employee window.
    Tab_Dependentes.afterScroll = [this](ds::DataSet &d) {
        // While the window reports that it is editing a dependant, the ages on screen are left to
        // it; with no callback set the limits are always worked out.
        if (dependenteEmEdicao && dependenteEmEdicao())
            return;
        const ds::Field *nasc = campo(d, "NASCDEP");
        if (!nasc || nasc->isNull())
            return;
        const int anoNascimento = nasc->asDate().year();
        // Shows one age limit if the mark is set and the end text is filled. In any other case the
        // callback is not called, so the window keeps what it showed before.
        const auto idade = [&](const char *marca, const char *baixa,
                               const std::function<void(const QString &)> &mostra) {
            const ds::Field *m = campo(d, marca);
            const ds::Field *b = campo(d, baixa);
            if (!m || !b || !mostra || !m->asBoolean() || b->asString().trimmed().isEmpty())
                return;
            // The year is taken from the third to sixth characters of the end text: "122025" gives
            // 2025, and for a birth in 2004 the limit shown is 21.
            mostra(QString::number(trecho(b->asString(), 3, 4).toInt() - anoNascimento));
        };
        idade("DEPSF", "BAIXASF", mostraIdadeSF);
        idade("DEPIR", "BAIXAIR", mostraIdadeIR);
    };
}

void TDM_Cad::ligaCamposCodificados()
{
    const auto uf = [] { return krd::ufEntidade(); };
    // Runs the given set-up after every open, following the handlers already on the event. Those
    // functions outlive this method, which is why the ones passed in below capture the helpers by
    // value.
    const auto quando = [](ds::DataSet &d, std::function<void(ds::DataSet &)> liga) {
        encadeia(d.afterOpen, std::move(liga));
    };
    // Attaches to a column the dataset reads, and skips one it does not.
    const auto em = [](ds::DataSet &d, const char *nome, const std::function<void(ds::Field &)> &liga) {
        if (ds::Field *f = d.findField(QLatin1String(nome)))
            liga(*f);
    };
    // The inner function may capture by reference because `em` calls it before returning; `em`
    // itself is copied, since this helper is used long after ligaCamposCodificados has ended.
    const auto lista = [em](ds::DataSet &d, const char *nome, const QStringList &l, const char *mensagem) {
        em(d, nome, [&](ds::Field &f) { campoLista(f, listaFixa(l), u(mensagem)); });
    };
    const auto codigos = [em](ds::DataSet &d, const char *nome, const krd::TabelaCodigos &t) {
        em(d, nome, [&](ds::Field &f) { campoCodigos(f, tabelaFixa(t)); });
    };
    const auto mes = [em](ds::DataSet &d, const char *nome) {
        em(d, nome, [](ds::Field &f) { campoMes(f); });
    };
    const auto data = [em](ds::DataSet &d, const char *nome, bool limite) {
        em(d, nome, [limite](ds::Field &f) { campoDataIntervalo(f, limite); });
    };
    const auto dataValidada = [em](ds::DataSet &d, const char *nome) {
        em(d, nome, [](ds::Field &f) { campoDataValidada(f); });
    };

    quando(Qry_Pessoal, [=](ds::DataSet &d) {
        lista(d, "TIPOADMIS", krd::ListaTipoAdmissao, "Tipo Admissão Inválido!");
        lista(d, "TIPDECRETO", krd::ListaTipoAto, "Tipo Decreto Inválido!");
        lista(d, "EXREINGRES", krd::ListaTipoAto, "Valor Inválido!");
        lista(d, "TIPAMPARO", krd::ListaAmparoLegal, "Tipo Amparo Inválido!");
        lista(d, "EXAMPREING", krd::ListaAmparoLegal, "Valor Inválido!");
        lista(d, "RAISCOR", krd::ListaRacaCor, "Valor Inválido!");
        lista(d, "FORMACAO", krd::ListaFormacao, "Nível de Formação Inválido!");
        lista(d, "RAISTRAB", krd::ListaTipoSalario, "Tipo Salário Inválido!");
        codigos(d, "DEFICIENTE", krd::TabSimNao);
        codigos(d, "TPREINGRES", krd::TabTipoReingresso);
        em(d, "CODNACION", [](ds::Field &f) { campoCodigos(f, tabelaFixa(krd::TabNacionalidade), true); });
        em(d, "RAISVINC", [](ds::Field &f) { campoCodigos(f, tabelaFixa(krd::TabVinculoRais), true); });
        dataValidada(d, "DATAMPARO");
    });
    quando(Qry_Cargos, [=](ds::DataSet &d) {
        // The list depends on the entity's state, so a function is passed rather than a fixed
        // list, and the state is read when the list is asked for. The written return type hands
        // back a reference; without it the lambda would return a copy.
        em(d, "NIVELESC", [uf](ds::Field &f) {
            campoLista(
                f, [uf]() -> const QStringList & { return krd::listaNivelEscolar(uf()); },
                u("Nível Escolar Inválido!"));
        });
        lista(d, "TIPCRIA", krd::ListaTipoAto, "Tipo Decreto Inválido!");
        codigos(d, "TIPREGJUR", krd::TabRegimeJuridico);
        codigos(d, "TIPREGPREV", krd::TabRegimePrevidencia);
        em(d, "TIPOCARGO", [uf](ds::Field &f) {
            campoCodigos(f, [uf]() -> const krd::TabelaCodigos & { return krd::tabTipoCargo(uf()); });
        });
        data(d, "DATCRIA", true);
    });
    quando(Qry_Lotacoes, [=](ds::DataSet &d) { codigos(d, "TIPOORGAO", krd::TabTipoOrgao); });
    // Shared by Qry_Eventos and ApolloQry_Eventos; only the query adds the date check on
    // DATAMPARO.
    const auto eventos = [=](ds::DataSet &d) {
        lista(d, "TIPDECRETO", krd::ListaTipoAto, "Tipo Decreto Inválido!");
        lista(d, "TIPAMPARO", krd::ListaAmparoLegal, "Tipo Amparo Inválido!");
    };
    quando(Qry_Eventos, [=](ds::DataSet &d) {
        eventos(d);
        dataValidada(d, "DATAMPARO");
    });
    quando(ApolloQry_Eventos, eventos);
    quando(Qry_ConsultaEventos, [=](ds::DataSet &d) {
        em(d, "INCIDEIRRF", [](ds::Field &f) { campoCodigos(f, tabelaFixa(krd::TabSimNao), true); });
    });
    quando(Qry_ItemRemuneratorio, [=](ds::DataSet &d) {
        lista(d, "TIPEXPCON", krd::ListaTipoAto, "Tipo Concessão/Suspensão Inválido!");
    });
    quando(Qry_Rescisao, [=](ds::DataSet &d) {
        lista(d, "EXPDESLIG", krd::ListaTipoAto, "Tipo Decreto Inválido!");
        mes(d, "MESRESC");
        // As with TIPOCARGO, the codes allowed vary with the entity's state and are chosen through
        // a function at the time of use.
        em(d, "TIPDESLIG", [uf](ds::Field &f) {
            campoCodigos(f, [uf]() -> const krd::TabelaCodigos & { return krd::tabTipoDesligamento(uf()); });
        });
    });
    quando(Qry_Ferias, [=](ds::DataSet &d) {
        mes(d, "MESFERIAS");
        data(d, "AQUIS1", true);
    });
    quando(Qry_Diarias, [=](ds::DataSet &d) {
        mes(d, "MESDIARIAS");
        data(d, "DTATO", true);
    });
    quando(Qry_Afastamento, [=](ds::DataSet &d) {
        mes(d, "MESREF");
        codigos(d, "CODAFAST", krd::TabTipoAfastamento);
        codigos(d, "CODTPOATO", krd::TabTipoAtoAfastamento);
        em(d, "AFASTGFIP", [](ds::Field &f) { campoCodigosTolerante(f, tabelaFixa(krd::TabMovimentoGfip)); });
        data(d, "DTINICIO", true);
        data(d, "DTFIM", false);
    });
    quando(Qry_Cursos, [=](ds::DataSet &d) { codigos(d, "NIVEL", krd::TabNivelCurso); });
    quando(ApolloTabEventosDOS, [=](ds::DataSet &d) {
        em(d, "NATUREZA", [](ds::Field &f) { campoCodigosTolerante(f, tabelaFixa(krd::TabNaturezaEvento)); });
        em(d, "TIPO", [](ds::Field &f) { campoCodigosTolerante(f, tabelaFixa(krd::TabTipoEvento)); });
        em(d, "PERMANEN",
           [](ds::Field &f) { campoCodigosTolerante(f, tabelaFixa(krd::TabPermanenciaEvento)); });
        em(d, "INCIDE", [](ds::Field &f) { campoCodigosTolerante(f, tabelaFixa(krd::TabIncidenciaEvento)); });
    });
    quando(ApolloTabPessoalDOS, [=](ds::DataSet &d) {
        em(d, "SEXO", [](ds::Field &f) { campoPadrao(f, tabelaFixa(krd::TabSexo)); });
        em(d, "GRINSTR", [](ds::Field &f) { campoPadrao(f, tabelaFixa(krd::TabGrauInstrucao)); });
        em(d, "ESTCIVIL", [](ds::Field &f) { campoPadrao(f, tabelaFixa(krd::TabEstadoCivil)); });
    });
    quando(Tab_Dependentes, [=](ds::DataSet &d) {
        em(d, "SEXO", [](ds::Field &f) { campoPadrao(f, tabelaFixa(krd::TabSexo)); });
        em(d, "PARENT", [](ds::Field &f) { campoPadrao(f, tabelaFixa(krd::TabParentesco)); });
        em(d, "DEPSF", [](ds::Field &f) { campoSimNao(f); });
        em(d, "DEPIR", [](ds::Field &f) { campoSimNao(f); });
    });
}

// ---- Details that follow a master ----

void TDM_Cad::abreConvenios()
{
    // The query is closed before its SQL and parameters are replaced. The statement set here takes
    // the place of the unfiltered one from criaConsultas, so from the first bank on only that
    // bank's agreements are read.
    Qry_Convenios.closeIfActive();
    Qry_Convenios.setSql(
        QStringLiteral("SELECT * FROM \"KRDW9940.DBF\" KRDW9940 WHERE CODBANCO = :CODBANCO AND "
                       "CODAGENCIA = :CODAGENCIA"));
    const ds::Field *banco = campo(Qry_Bancos, "NUMBANCO");
    if (!banco || banco->isNull()) {
        // No bank: null values equal nothing, so the list is empty whatever the table holds (a stand-in code
        // such as "999" could match a stored agreement).
        Qry_Convenios.paramByName(QStringLiteral("CODBANCO")).clear();
        Qry_Convenios.paramByName(QStringLiteral("CODAGENCIA")).clear();
    } else {
        Qry_Convenios.paramByName(QStringLiteral("CODBANCO")).setValue(banco->value());
        Qry_Convenios.paramByName(QStringLiteral("CODAGENCIA")).setValue(valorDe(Qry_Bancos, "NUMAGENCIA"));
    }
    // This open passes through the beforeOpen check, so a missing KRDW9940.DBF raises its message
    // and abort from within a scroll of the banks.
    Qry_Convenios.open();
}

void TDM_Cad::abreFolhaDasFerias()
{
    // Everything is guarded because this runs from a scroll of Qry_Ferias, where an error in the
    // payroll file would otherwise interrupt moving between vacations.
    try {
        const QVariant matricula = valorDe(Qry_Ferias, "MATRICULA");
        // "07" gives 7, while an empty or non-numeric text gives 0 and counts as no month. Zero
        // and anything above 12 close the payroll row.
        const int mes = valorDe(Qry_Ferias, "MESFERIAS").toString().trimmed().toInt();
        if (matricula.isNull() || !matricula.isValid() || mes <= 0 || mes > 12) {
            Qry_folhasFerias.closeIfActive();
            return;
        }
        // The vacation's own month takes the place of the MMM extension, so the name follows the
        // row and not the session's working month; only the rest of the template is left for the
        // main window to expand.
        QString tabela = QStringLiteral("KRDDXX02.") + TPrincipal::NomeMes(mes);
        if (Frm_Principal)
            tabela = Frm_Principal->AjustaNomeTabelas(tabela);
        if (!QFileInfo::exists(xbase::resolvePath(DB_KRD.folder(), tabela)))
            return;
        Qry_folhasFerias.closeIfActive();
        // A file name cannot be a parameter, so it is placed in the text, while the registration
        // is bound as a value.
        Qry_folhasFerias.setSql(
            QStringLiteral("SELECT * FROM \"%1\" FOLHA WHERE MATRICULA = :MATRICULA").arg(tabela));
        Qry_folhasFerias.paramByName(QStringLiteral("MATRICULA")).setValue(matricula);
        Qry_folhasFerias.open();
    } catch (...) {
        // The vacation row stays usable without its payroll row.
        try {
            // Closing can fail too, and an exception leaving this handler would undo the purpose
            // of the outer one.
            Qry_folhasFerias.closeIfActive();
        } catch (...) {
        }
    }
}

QString TDM_Cad::MontaNumContab(const QString &ug, const QString &uo)
{
    // "01" and "02" give "UG=01 UO=02". A blank part loses its label but the separating space
    // stays: an empty ug with "02" gives " UO=02", and two empty parts give a single space.
    const QString g = ug.trimmed().isEmpty() ? ug : QStringLiteral("UG=") + ug;
    const QString o = uo.trimmed().isEmpty() ? QStringLiteral(" ") + uo : QStringLiteral(" UO=") + uo;
    return g + o;
}

// ---- Packing ----

void TDM_Cad::CompactarTabela(ds::DataSet &tabela)
{
    // Packing needs a real table, so a query passed as a DataSet is refused here by the cast.
    auto *t = dynamic_cast<ds::Table *>(&tabela);
    if (!t)
        throw ds::Error(QStringLiteral("Table must be either of Paradox or dBASE type to pack"));
    // Open and exclusive are separate conditions, checked in this order so that each has its own
    // message; the caller has to set exclusive mode before opening.
    if (!t->active())
        throw ds::Error(u("A Tabela deve estar Aberta para Compactação"));
    if (!t->exclusive())
        throw ds::Error(u("A Tabela deve estar aberta em modo exclusivo para compactação"));
    t->pack();
}

void TDM_Cad::compactaAoFechar(sql::Query &consulta, const QString &arquivo)
{
    // A tag of 1 is the mark that the file is to be packed. Without it, or without a file name,
    // closing does nothing more.
    if (consulta.tag != 1 || arquivo.isEmpty())
        return;
    // Repeats until the pack succeeds or the user answers OK to the message; any other answer
    // starts a new attempt with a fresh table object.
    for (;;) {
        ds::Table tabela(QStringLiteral("Tabela"));
        try {
            // Only this file is taken exclusively; the connection lets go of its own hold on every file, and
            // registers them again when next used.
            DB_KRD.releaseTables();
            tabela.setDatabaseName(DB_KRD.folder());
            tabela.setTableName(arquivo);
            tabela.setExclusive(true);
            tabela.open();
            CompactarTabela(tabela);
            // The exclusive hold has to end before the other queries are reopened on the same
            // file.
            tabela.close();
            // The mark is removed only after a successful pack, so a later close does not repeat
            // it.
            consulta.tag = 0;
            reabreConsultasDe(arquivo, &consulta);
            return;
        } catch (const std::exception &) {
            try {
                tabela.closeIfActive();
            } catch (...) {
            }
            if (krd::Mensagem(6, u("Necessário Abertura Exclusiva!")) == krd::mrOk)
                return; // the mark stays: the next close tries again
        }
    }
}

// Record numbers change with a pack: the module's other open queries on that file read their rows again.
void TDM_Cad::reabreConsultasDe(const QString &arquivo, const sql::Query *exceto)
{
    for (sql::Query *q : consultas()) {
        // Queries that are being edited or hold unwritten changes are passed over, because closing
        // and reopening them would drop that work. The one just closed is passed over as well.
        if (q == exceto || !q->active() || q->state() != ds::State::Browse || q->updatesPending())
            continue;
        // The file is recognised by its name in the SQL, which holds the expanded name once a
        // query is open.
        if (!q->sql().contains(arquivo, Qt::CaseInsensitive))
            continue;
        // The place is kept by row number, not by key. After a pack that leaves 10 rows, a query
        // that stood on row 12 goes to row 10; row 1 needs no move, as the query opens there.
        const int linha = q->recNo();
        q->close();
        q->open();
        if (linha > 1)
            q->setRecNo(std::min(linha, q->recordCount()));
    }
}

// ---- Queries of a call ----

namespace {

// Table files and columns of these routines are program constants: plain names only.
void exigeArquivo(const QString &nome)
{
    // A name goes into the text of the statement, where no parameter can stand. Letters, digits
    // and underscores with at most one extension are accepted, such as "KRDW9915.DBF"; quotes,
    // blanks and folder paths are refused with an error.
    static const QRegularExpression arquivo(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)?$"));
    if (!arquivo.match(nome).hasMatch())
        throw ds::Error(QStringLiteral("invalid table name: %1").arg(nome));
}

void exigeIdentificador(const QString &nome)
{
    // Stricter than the file pattern: no dot, and no digit in first place.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!id.match(nome).hasMatch())
        throw ds::Error(QStringLiteral("invalid column name: %1").arg(nome));
}

} // namespace

QVariant TDM_Cad::MaiorValor(const QString &tabela, const QString &coluna)
{
    // The local query is not in consultas(), so this module expands no template for it; the caller
    // passes the final file name.
    exigeArquivo(tabela);
    exigeIdentificador(coluna);
    sql::Query q(&DB_KRD, QStringLiteral("Qry_MaiorValor"));
    q.setSql(QStringLiteral("SELECT MAX(%1) VRL FROM \"%2\" TABELA").arg(coluna, tabela));
    q.open();
    const QVariant v = q.fieldByName(QStringLiteral("VRL"))->value();
    // MAX over a table without rows is null. The caller gets 0 instead, so adding one for the next
    // code works on an empty table too.
    if (!v.isValid() || v.isNull())
        return QVariant(0);
    return v;
}

bool TDM_Cad::ContarRegistros(const QString &tabela, const Condicoes &condicoes)
{
    // Despite its name the method tells only whether a row meets all the conditions, not how many
    // do. As in MaiorValor, the file name must already be expanded.
    exigeArquivo(tabela);
    QStringList partes;
    // Parameters are numbered by position and not named after the column, so the same column may
    // appear twice. Two conditions on CODIGO and STATUS become "(CODIGO = :P0) AND (STATUS =
    // :P1)".
    for (int i = 0; i < condicoes.size(); ++i) {
        exigeIdentificador(condicoes[i].first);
        partes << QStringLiteral("(%1 = :P%2)").arg(condicoes[i].first).arg(i);
    }
    QString texto = QStringLiteral("SELECT COUNT(*) QTE FROM \"%1\" TABELA").arg(tabela);
    // An empty condition list asks whether the table has any row at all.
    if (!partes.isEmpty())
        texto += QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
    sql::Query q(&DB_KRD, QStringLiteral("Qry_ContarRegistros"));
    q.setSql(texto);
    // Values are bound after the text is set, with the same numbering as above. A null value
    // equals nothing, so one null condition makes the answer false.
    for (int i = 0; i < condicoes.size(); ++i)
        q.paramByName(QStringLiteral("P%1").arg(i)).setValue(condicoes[i].second);
    q.open();
    return q.fieldByName(QStringLiteral("QTE"))->asInteger() > 0;
}
