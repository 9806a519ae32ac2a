/*
 * Builds and previews three reports on servants and their dependants: one list and two
 * declarations, which share a single layout class and differ by its Forma value. A command at the
 * end of the file sets its query options and calls gera, which turns the selection window's state
 * into SQL, runs it, loads the rows into the report and opens the preview. The report keeps the
 * full rows in m_linhas and gives the print engine a small index dataset; while printing, the band
 * handlers use the index to find the current row and decode its codes into captions. Stops and a
 * refused question leave through SilentAbort, after the message has been shown. Rows must reach
 * the report with each servant's dependants together, because the group breaks on MATRICULA.
 */
#include "reports/dependentes.h"

#include "common/dates.h"
#include "common/messages.h"
#include "data/tablenames.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"

#include <QRegularExpression>

namespace krd::reports {

// ---- Captions ----

namespace {

// Looks a code up in a short literal table. The code is trimmed first, so " 2 " matches "2", but
// the comparison is case-sensitive. An unmatched code gives a null QString, which prints as
// nothing. The captions go through fromUtf8 because some hold accented letters, while the keys
// must stay Latin-1.
QString deTabela(const QString &codigo, std::initializer_list<std::pair<const char *, const char *>> tabela)
{
    const QString c = codigo.trimmed();
    for (const auto &[k, v] : tabela)
        if (c == QLatin1String(k))
            return QString::fromUtf8(v);
    return {};
}

bool verdadeiro(const QVariant &v)
{
    return !v.isNull() && v.toBool();
}

} // namespace

QString CALCESTCIVEL(const QString &estcivil)
{
    return deTabela(estcivil, {{"1", "SOLTEIRO"}, {"2", "CASADO"}, {"3", "OUTROS"}});
}

QString CALCESCOLARIDADE(const QString &grinstr)
{
    return deTabela(grinstr, {{"1", "ANALFABETO"},
                              {"2", "PRIMÁRIO INCOMPLETO"},
                              {"3", "PRIMARIO COMPLETO"},
                              {"4", "GINASIAL INCOMPLETO"},
                              {"5", "GINASIAL COMPLETO"},
                              {"6", "COLEGIAL INCOMPLETO"},
                              {"7", "COLEGIAL COMPLETO"},
                              {"8", "SUPERIOR IMCOMPLETO"},
                              {"9", "SUPERIOR COMPLETO"}});
}

QString CALCSEXO(const QString &sexo)
{
    return deTabela(sexo, {{"1", "MASCULINO"}, {"2", "FEMININO"}});
}

QString CALCNACIONALIDADE(const QString &brasileiro)
{
    return deTabela(brasileiro, {{"S", "BRASILEIRO"}, {"N", "NATURALIZADO"}});
}

// The kinship letter sits at index 39, just past the 39 characters that DetailBand1BeforePrint
// prints as the name. A text of 39 characters or fewer has no such position and gives an empty
// caption, so callers must pass NOMEDEP untrimmed: a 39-character padded name followed by "C"
// yields "Conjuge".
QString CALCPARENTESCO(const QString &nomedep)
{
    if (nomedep.size() < 40)
        return {};
    return deTabela(nomedep.mid(39, 1), {{"F", "Filho(a)"}, {"C", "Conjuge"}, {"P", "Pais"}, {"A", "Avós"}});
}

// The single blank returned when neither flag holds is also a marker: CALCSIT_DEPFicha compares
// against exactly that value, so the two must change together.
QString CALCSIT_DEP(const QVariant &depsf, const QVariant &depir)
{
    const bool sf = verdadeiro(depsf), ir = verdadeiro(depir);
    if (sf && ir)
        return QStringLiteral("SAL.FAM. e IRRF");
    if (sf)
        return QStringLiteral("SAL.FAM.");
    if (ir)
        return QStringLiteral("IRRF");
    return QStringLiteral(" ");
}

// Both-null has to be tested before the call, since CALCSIT_DEP treats null as false and the
// difference would be lost. For example, null and null give an empty text, while null and false
// give " " and therefore "FORA DE FAIXA ".
QString CALCSIT_DEPFicha(const QVariant &depsf, const QVariant &depir)
{
    if (depsf.isNull() && depir.isNull())
        return {};
    const QString s = CALCSIT_DEP(depsf, depir);
    return s == QLatin1String(" ") ? QStringLiteral("FORA DE FAIXA ") : s;
}

QString ruaDoEndereco(const QString &endereco)
{
    return endereco.left(30);
}

// Index 30 is the 31st character, directly after the part ruaDoEndereco takes. An address of 30
// characters or fewer gives an empty number. Neither function trims, so padding inside the fixed
// positions is returned as it stands.
QString numeroDoEndereco(const QString &endereco)
{
    return endereco.mid(30, 5);
}

// The option must equal the table text exactly, accents included. *d is written only on a match,
// so a caller can leave the report's defaults alone when this returns false. The column names are
// in upper case and appear in kPessoal, because they are later used as keys into the rows
// linhasConsulta returns.
bool documentoDeclaracao(const QString &opcao, DocumentoDeclaracao *d)
{
    static const struct {
        const char *opcao, *legenda, *coluna;
    } tabela[] = {{"Carteira de Trabalho", "C.T.P.S......:", "CARTPROF"},
                  {"C.P.F.", "C.P.F........:", "CPF"},
                  {"Identidade", "Identidade...:", "IDENTIDADE"},
                  {"Título de eleitor", "Tit. Eleitor.:", "TITELEITOR"}};
    for (const auto &t : tabela)
        if (opcao == QString::fromUtf8(t.opcao)) {
            *d = {QString::fromUtf8(t.legenda), QLatin1String(t.coluna)};
            return true;
        }
    return false;
}

// ---- The query ----

namespace {

// Columns read from the personnel table. The reports look values up by these names, so a column
// removed here silently prints as empty. OBS also occurs in the two lists below and comes back
// under repeated names; MATRICULA is selected from this table alone, so its key stays unambiguous.
const char *const kPessoal[] = {
    "MATRICULA", "SISTEMA",  "LOTACAO",    "NOME",       "FUNCAO",     "NOMEPAI",    "NOMEMAE",    "DTNASC",
    "CIDNASC",   "UFNASC",   "ENDERECO",   "BAIRRO",     "CEP",        "CIDADE",     "UF",         "FONE",
    "SEXO",      "ESTCIVIL", "GRINSTR",    "DTADMISSAO", "DTOPCAO",    "IDENTIDADE", "ORGAOIDENT", "DTIDENT",
    "CPF",       "CARTPROF", "TITELEITOR", "CONTAFGTS",  "CONTABANCO", "HORTRAB",    "HORBASE",    "NUMDEPSF",
    "PISPASEP",  "NUMDEPIR", "CODIGOFUN",  "OBS",        "CODESC",     "FUNCAO2"};
const char *const kComplemento[] = {"BRASILEIRO", "NATURALIZA", "DTBRASIL",   "CARTBRASIL", "DTCONCURSO",
                                    "DTCONCURS2", "CLASSIFIC",  "CLASSIFIC2", "DTPOSSE",    "NUMDECRETO",
                                    "DTDECRETO",  "MATRICFUN",  "OBS"};
const char *const kDependente[] = {"NOMEDEP", "NASCDEP", "DEPSF", "BAIXASF",
                                   "DEPIR",   "BAIXAIR", "OBS",   "OBS2"};

// Removes one leading "and" in any letter case, so that a condition piece can stand first after
// WHERE or inside parentheses: " AND (X = 1)" becomes "(X = 1)". The word boundary keeps a name
// such as ANDAR intact, and an "and" further along is untouched because the pattern is anchored at
// the start.
QString semAndInicial(QString t)
{
    static const QRegularExpression re(QStringLiteral("^\\s*and\\b\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return t.remove(re).trimmed();
}

// Treats text made up of underscores and white space as blank. Any other character counts as
// content, a separator included, so the caller tests the validity of the parsed dates as well.
bool preenchida(const QString &s)
{
    return !QString(s).remove(QLatin1Char('_')).trimmed().isEmpty();
}

} // namespace

// Returns either a stop in mensagem, with no SQL, or a query with its parameters and perhaps a
// question. Nothing is asked or run against the dependants here; gera does both. A question does
// not make ok() false, so callers have to check pergunta separately.
ConsultaDependentes consultaDependentes(selection::SelectionState &s, sql::Connection &db,
                                        const kinds::AmbienteSelecao &a, const OpcoesConsultaDependentes &o)
{
    ConsultaDependentes r;
    selection::FiltroSelecao &f = s.filtro;
    // The lines are joined before trimming, so a memo holding nothing but blank lines counts as
    // having no registrations.
    const bool temMatriculas = !f.MemoMat.join(QString()).trimmed().isEmpty();
    if (f.RadioGroupMatUnica == 1 && !temMatriculas) {
        r.mensagem = QString::fromUtf8("Não Existe Seleção!!!");
        return r;
    }
    // Must run before s.condicoes is read below. Of its result, only success or the error message
    // is used; the SQL is put together here from the separate condition pieces.
    const kinds::ConsultaSelecao sel = kinds::GerarFiltro(s, db, a);
    if (!sel.ok()) {
        r.mensagem = sel.mensagem;
        return r;
    }
    // Registrations were typed but the selection mode does not use them, so the user is asked
    // whether to go on. The query is still built in full.
    if (f.RadioGroupMatUnica == 0 && temMatriculas)
        r.pergunta = QString::fromUtf8(o.pergunta);

    QStringList linhas;
    QStringList cols;
    for (const char *c : kPessoal)
        cols << QStringLiteral("PESSOAL.") + QLatin1String(c);
    for (const char *c : kComplemento)
        cols << QStringLiteral("KRDW9915.") + QLatin1String(c);
    for (const char *c : kDependente)
        cols << QStringLiteral("KRDD9912.") + QLatin1String(c);
    // The first column shares its line with SELECT, and the loop adds the others one per line,
    // leaving the comma off the last so that FROM can follow.
    linhas << QStringLiteral("SELECT ") + cols.first() + QLatin1Char(',');
    for (int i = 1; i < cols.size(); ++i)
        linhas << cols[i] + (i + 1 < cols.size() ? QStringLiteral(",") : QString());
    // The month's table name varies with entity and month, so it gets the fixed alias PESSOAL that
    // the column list and joins rely on. The complement is always left-joined, so a servant
    // without one keeps a row with nulls. The dependants' join decides whether servants without
    // dependants appear at all.
    linhas << QStringLiteral("FROM \"") +
                  AjustaNomeTabelas(QStringLiteral("KRDDXX01.MMM"), a.entityCode, s.periodo.ComboBoxMes) +
                  QStringLiteral("\" PESSOAL LEFT OUTER JOIN \"KRDW9915.DBF\" KRDW9915 ON KRDW9915.MATRICULA "
                                 "= PESSOAL.MATRICULA ") +
                  (o.somenteComDependentes ? QStringLiteral("INNER JOIN")
                                           : QStringLiteral("LEFT OUTER JOIN")) +
                  QStringLiteral(" \"KRDD9912.DBF\" KRDD9912 ON KRDD9912.MATRICULA = PESSOAL.MATRICULA");

    // The selection's pieces on the personnel columns; the termination and pay pieces name the payroll table,
    // which this query does not join.
    const selection::CondicoesFiltro &c = s.condicoes;
    QString condicao;
    if (f.RadioGroupMatUnica == 0) {
        // The extra filter loses its own "and" and is wrapped in parentheses, so an OR inside it
        // cannot widen the other conditions. With " and A = 1 or B = 2" and no other piece, the
        // joined text is " AND (A = 1 or B = 2)", and the outer semAndInicial leaves "(A = 1 or B
        // = 2)" to follow WHERE.
        QString extra = semAndInicial(c.CondicaoFiltroExtra);
        condicao = semAndInicial(
            c.CondicaoFiltroDemissao + c.CondicaoFiltroEscola + c.CondicaoFiltroVinculo +
            c.CondicaoFiltroLotacao + c.CondicaoFiltroCargo + c.CondicaoFiltroLotacaoMarca +
            c.CondicaoFiltroCargoMarca + c.CondicaoFiltroFuncionarioMarca + c.CondicaoFiltroConta +
            (extra.isEmpty() ? QString() : QStringLiteral(" AND (") + extra + QStringLiteral(")")));
    } else {
        // The parentheses make the admission dates and the dependants' condition, added below with
        // "and", apply to the whole list of registrations rather than to its last term.
        condicao = QStringLiteral("(") + c.CondicaoMatriculas + QStringLiteral(")");
    }
    if (!condicao.isEmpty()) {
        QString onde = QStringLiteral("WHERE ") + condicao;
        // The admission range needs both ends typed and both dates valid; with one missing, no
        // range is applied. BETWEEN includes both days, and the dates travel as bound parameters,
        // so no date format enters the SQL text.
        if (preenchida(s.periodo.MaskEditDiaINI) && preenchida(s.periodo.MaskEditDiaFIM) &&
            s.periodo.DataDiaINI.isValid() && s.periodo.DataDiaFIM.isValid()) {
            onde += QStringLiteral(" AND (DTADMISSAO BETWEEN :DIAINI and :DIAFIM)");
            r.parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
            r.parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
        }
        linhas << onde + QLatin1Char(' ') + o.condicaoDependentes;
        if (o.ordemLotacao)
            linhas << QStringLiteral("ORDER BY LOTACAO,NOME");
    }
    // Registration breaks the tie between servants of the same name, which keeps the dependants of
    // each together for the group on MATRICULA.
    if (!o.ordemLotacao)
        linhas << QStringLiteral("ORDER BY NOME, PESSOAL.MATRICULA");
    r.sql = linhas.join(QLatin1Char('\n'));
    return r;
}

// Turns each result row into a map keyed by upper-case column name, the form in which the report
// handlers look values up; QVariantMap keys are case-sensitive. A row shorter than the column list
// gets invalid values instead of an out-of-range access. No rows gives an empty list, which gera
// takes as "no records".
QList<QVariantMap> linhasConsulta(sql::Connection &db, const QString &sql, const QVariantMap &parametros)
{
    const sql::Result r = db.select(sql, parametros);
    QList<QVariantMap> out;
    for (const QVariantList &l : r.rows) {
        QVariantMap m;
        for (int i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns[i].name.toUpper(), l.value(i));
        out << m;
    }
    return out;
}

// ---- The reports ----

namespace {

// Usable width shared by the bands. The dependants' columns end exactly on it: the last starts at
// 540 and is 177 wide, which makes 717.
constexpr double kLargura = 717;

report::Shape *linhaH(report::Band *b, const QString &nome, double y)
{
    auto *s = b->add<report::Shape>(nome, 0, y, kLargura, 1);
    s->shape = report::ShapeKind::HorizontalLine;
    return s;
}

// A missing column or a null value gives an empty string, so a wrong column name shows up as a
// blank caption and not as an error.
QString txt(const QVariantMap &m, const char *nome)
{
    return m.value(QLatin1String(nome)).toString();
}

QString data(const QVariant &v)
{
    return DataCurta(v.toDate());
}

} // namespace

// Lays out all three forms. Controls that belong to one form stay null in the others, so the
// handlers test those pointers before use. The handlers registered at the end capture this, so the
// object must stay at its address while the report can print.
TRel_DependentesBase::TRel_DependentesBase(Forma forma, const DadosRelatorio &dados)
    : TRel_Geral(forma == Forma::Listagem     ? QStringLiteral("Rel_ListDependentes")
                 : forma == Forma::Declaracao ? QStringLiteral("Rel_Dependentes")
                                              : QStringLiteral("Rel_Dependent_IR")),
      m_forma(forma), m_dados(dados),
      m_indice(std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Pessoal")))
{
    const bool declaracao = forma != Forma::Listagem;
    title = forma == Forma::Listagem ? QStringLiteral("Relação de Dependentes")
            : forma == Forma::Declaracao
                ? QStringLiteral("Declaração de Dependentes")
                : QStringLiteral("Declaração de Dependentes para o Imposto de Renda");
    // The dataset the engine walks holds just the row's position in m_linhas and the registration
    // the group breaks on; the remaining values are fetched through atual(). Fields have to be
    // defined before createDataSet. dataSet is a plain pointer, and m_indice keeps ownership.
    m_indice->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    m_indice->addFieldDef(QStringLiteral("MATRICULA"), ds::FieldType::String, 8);
    m_indice->createDataSet();
    dataSet = m_indice.get();

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 48;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 2, kLargura, 16, dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelTitulo =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitulo"), 0, 24, kLargura, 20,
               forma == Forma::Listagem ? QString::fromUtf8("RELAÇÃO DE DEPENDENTES")
               : forma == Forma::Declaracao
                   ? QString::fromUtf8("DECLARAÇÃO DE DEPENDENTES")
                   : QString::fromUtf8("DECLARAÇÃO DE DEPENDENTES PARA FINS DE IMPOSTO DE RENDA"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;

    // A change of MATRICULA starts a new group. The declarations get a tall header for the
    // personal data and a tall footer for date and signature, and start each servant on a new
    // page; the list uses compact bands and runs on.
    QRGroup1 = addGroup(QStringLiteral("MATRICULA"), declaracao ? 150 : 40, declaracao ? 120 : 8,
                        QStringLiteral("QRGroup1"), QStringLiteral("GroupFooterBand1"));
    GroupFooterBand1 = QRGroup1->footer;
    QRGroup1->forceNewPage = declaracao;
    QRLabelNome = rotulo(QRGroup1, QStringLiteral("QRLabelNome"), 0, 4, 480, 16);
    QRLabelNome->font.bold = true;
    QRLabelMatricula = rotulo(QRGroup1, QStringLiteral("QRLabelMatricula"), 480, 4, kLargura - 480, 16);
    QRLabelDadosPessoais = rotulo(QRGroup1, QStringLiteral("QRLabelDadosPessoais"), 0, 22, kLargura, 16);
    QRLabelLotacao = rotulo(QRGroup1, QStringLiteral("QRLabelLotacao"), 0, 40, kLargura, 16);
    // Lines of the servant's data wider than the page are set smaller rather than cut at the margin.
    QRLabelDadosPessoais->shrinkToFit = QRLabelLotacao->shrinkToFit = true;
    if (declaracao) {
        // This initial caption goes with the initial "IDENTIDADE" in m_colunaDocumento. Both stay
        // in force unless documento() replaces them together.
        QRLabel15 =
            rotulo(QRGroup1, QStringLiteral("QRLabel15"), 0, 58, 110, 16, QStringLiteral("Identidade...:"));
        QRDBText5 = rotulo(QRGroup1, QStringLiteral("QRDBText5"), 110, 58, 300, 16);
        QRShape10 = linhaH(QRGroup1, QStringLiteral("QRShape10"), 78);
        if (forma == Forma::DeclaracaoIR) {
            rotulo(QRGroup1, QStringLiteral("QRLabelEnd"), 0, 82, 80, 16, QString::fromUtf8("Endereço:"));
            QRLabelEndereco = rotulo(QRGroup1, QStringLiteral("QRLabelEndereco"), 80, 82, 300, 16);
            rotulo(QRGroup1, QStringLiteral("QRLabelNum"), 390, 82, 30, 16, QString::fromUtf8("Nº:"));
            QRLabelnUMERO = rotulo(QRGroup1, QStringLiteral("QRLabelnUMERO"), 420, 82, 80, 16);
            QRShapeLinha1 = linhaH(QRGroup1, QStringLiteral("QRShapeLinha1"), 102);
        } else {
            QRShape12 = linhaH(QRGroup1, QStringLiteral("QRShape12"), 102);
        }
    }
    // The column headings sit near the bottom of the group header, and the band must hold them:
    // 128 + 16 = 144 within 150 for the declarations, 22 + 16 = 38 within 40 for the list.
    const double yCab = declaracao ? 128 : 22;
    if (!declaracao) {
        // In the list these labels would overlap the headings, which start at the same height of
        // 22. They are disabled but still created, so QRGroup1BeforePrint can set the personal
        // data caption without a null test.
        QRLabelDadosPessoais->enabled = false;
        QRLabelLotacao->enabled = false;
    }
    rotulo(QRGroup1, QStringLiteral("QRLabelCabDep"), 20, yCab, 330, 16, QStringLiteral("DEPENDENTE"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabNasc"), 350, yCab, 90, 16, QStringLiteral("NASCIMENTO"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabPar"), 440, yCab, 100, 16, QStringLiteral("PARENTESCO"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabSit"), 540, yCab, 177, 16, QString::fromUtf8("SITUAÇÃO"))
        ->font.bold = true;

    DetailBand1->height = 18;
    // Positions and widths repeat those of the headings above, so a column moved in one place has
    // to be moved in the other.
    QRLabelNomeDep = rotulo(DetailBand1, QStringLiteral("QRLabelNomeDep"), 20, 1, 330, 16);
    QRLabelNascDep = rotulo(DetailBand1, QStringLiteral("QRLabelNascDep"), 350, 1, 90, 16);
    QRLabelParentesco = rotulo(DetailBand1, QStringLiteral("QRLabelParentesco"), 440, 1, 100, 16);
    QRLabelSituacao = rotulo(DetailBand1, QStringLiteral("QRLabelSituacao"), 540, 1, 177, 16);

    // Created for every form because gera sets its caption whichever report it builds; it is shown
    // in the declarations alone.
    QRLabelData = rotulo(GroupFooterBand1, QStringLiteral("QRLabelData"), 0, 20, kLargura, 16);
    QRLabelData->enabled = declaracao;
    if (declaracao) {
        rotulo(GroupFooterBand1, QStringLiteral("QRLabelLinhaAss"), 200, 70, 317, 16,
               QString(40, QLatin1Char('_')))
            ->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        QRLabelAss = rotulo(GroupFooterBand1, QStringLiteral("QRLabelAss"), 200, 88, 317, 16);
        QRLabelAss->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        if (forma == Forma::DeclaracaoIR)
            QRShapeLinha2 = linhaH(GroupFooterBand1, QStringLiteral("QRShapeLinha2"), 110);
    }

    // The drawing work is left to print time, when the rows, the document choice and the line
    // thickness have already been set by gera.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    QRGroup1->beforePrint = [this](report::Band &, bool &) { QRGroup1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

TRel_DependentesBase::~TRel_DependentesBase() = default;

// The index record is added before the row, so the current size is the position the row is about
// to take: 0 for the first, 1 for the second. Swapping the two statements would shift every index
// by one.
void TRel_DependentesBase::adiciona(const QVariantMap &linha)
{
    m_indice->appendRecord({int(m_linhas.size()), txt(linha, "MATRICULA")});
    m_linhas << linha;
}

// Changes caption and column together so that the label always describes the value printed beside
// it. The list has no QRLabel15, hence the test. The column must be spelled as in the row maps, in
// upper case.
void TRel_DependentesBase::documento(const DocumentoDeclaracao &d)
{
    if (QRLabel15)
        QRLabel15->caption = d.legenda;
    m_colunaDocumento = d.coluna;
}

// Row behind the index dataset's current record. With a closed or empty dataset, or an index out
// of range, it returns a shared empty map, so the handlers print blanks. The reference points into
// m_linhas and must not be kept across adiciona.
const QVariantMap &TRel_DependentesBase::atual() const
{
    static const QVariantMap vazio;
    const int i = m_indice->active() && !m_indice->isEmpty()
                      ? m_indice->fieldByName(QStringLiteral("INDICE"))->asInteger()
                      : -1;
    return i >= 0 && i < m_linhas.size() ? m_linhas[i] : vazio;
}

// Thickness is applied when printing starts because EspessuraLinhas is set after the constructor
// has created the shapes. Shapes the current form lacks are null and skipped.
void TRel_DependentesBase::QuickRepBeforePrint()
{
    PageHeaderBand1->frame.width = EspessuraLinhas;
    for (report::Shape *s : {QRShape10, QRShape12, QRShapeLinha1, QRShapeLinha2})
        if (s)
            s->penWidth = EspessuraLinhas;
}

// Fills the header, and the name under the signature line, from the current row. The servant's own
// columns repeat on each of that servant's dependant rows, so any row of the group would serve.
void TRel_DependentesBase::QRGroup1BeforePrint()
{
    const QVariantMap &l = atual();
    QRLabelNome->caption = txt(l, "NOME").trimmed();
    QRLabelMatricula->caption = QString::fromUtf8("Matrícula: ") + txt(l, "MATRICULA").trimmed();
    QRLabelDadosPessoais->caption =
        QStringLiteral("Estado civil: ") + CALCESTCIVEL(txt(l, "ESTCIVIL")) + QStringLiteral("   Sexo: ") +
        CALCSEXO(txt(l, "SEXO")) + QStringLiteral("   Escolaridade: ") + CALCESCOLARIDADE(txt(l, "GRINSTR")) +
        QStringLiteral("   Nacionalidade: ") + CALCNACIONALIDADE(txt(l, "BRASILEIRO"));
    // The list has its department label disabled, so the lookup is skipped there. The untrimmed
    // LOTACAO is the key for the department name, while the trimmed one is printed; the employment
    // part is dropped when it is empty.
    if (m_forma != Forma::Listagem) {
        const CamposFuncionario c = camposFuncionario(txt(l, "LOTACAO"), txt(l, "SISTEMA"), m_dados);
        QRLabelLotacao->caption =
            QString::fromUtf8("Lotação: ") + txt(l, "LOTACAO").trimmed() + QStringLiteral(" - ") +
            m_dados.lotacoes.value(txt(l, "LOTACAO")) + QStringLiteral("   ") + c.SECRETARIA +
            (c.NOMEVINCULO.isEmpty() ? QString() : QString::fromUtf8("   Vínculo: ") + c.NOMEVINCULO);
    }
    if (QRDBText5)
        QRDBText5->caption = l.value(m_colunaDocumento).toString().trimmed();
    // The address and number labels are created together, so one test covers both.
    if (QRLabelEndereco) {
        QRLabelEndereco->caption = ruaDoEndereco(txt(l, "ENDERECO"));
        QRLabelnUMERO->caption = numeroDoEndereco(txt(l, "ENDERECO"));
    }
    if (QRLabelAss)
        QRLabelAss->caption = txt(l, "NOME").trimmed();
}

void TRel_DependentesBase::DetailBand1BeforePrint()
{
    const QVariantMap &l = atual();
    // Kept whole because it carries two values: the first 39 characters are the name, and the next
    // is the kinship code that CALCPARENTESCO reads. Trimming it first could lose that position.
    const QString nomedep = txt(l, "NOMEDEP");
    QRLabelNomeDep->caption = nomedep.left(39).trimmed();
    QRLabelNascDep->caption = data(l.value(QStringLiteral("NASCDEP")));
    QRLabelParentesco->caption = CALCPARENTESCO(nomedep);
    QRLabelSituacao->caption =
        CALCSIT_DEP(l.value(QStringLiteral("DEPSF")), l.value(QStringLiteral("DEPIR")));
}

// ---- The commands ----

namespace {

struct Entidade {
    QString descricao, cidade, uf;
};

// Gives empty texts when the table file is absent or the code has no row, so the captions lose
// those parts but the report still prints. The file is checked first to avoid querying a table
// that does not exist.
Entidade entidade(sql::Connection &db, const QString &codigo)
{
    Entidade e;
    if (!kinds::existeArquivo(db.folder(), QStringLiteral("KRDD9903.DBF")))
        return e;
    const sql::Result r = db.select(
        QStringLiteral("SELECT DESCRICAO, CIDADE, UF FROM \"KRDD9903.DBF\" E WHERE CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), codigo}});
    if (!r.rows.isEmpty())
        e = {r.rows.first().value(0).toString().trimmed(), r.rows.first().value(1).toString().trimmed(),
             r.rows.first().value(2).toString().trimmed()};
    return e;
}

// Common path of the three commands. Rel must be constructible from DadosRelatorio alone. The
// question is put before the query runs, and any reply other than 6 abandons the command. An empty
// result also stops here, before a report is built. SilentAbort passes through the command to its
// caller.
template <class Rel>
void gera(kinds::Context &c, const OpcoesConsultaDependentes &o,
          const std::function<void(Rel &, const Entidade &)> &ajusta)
{
    selection::SelectionState &s = c.selection;
    const ConsultaDependentes q =
        consultaDependentes(s, *c.connection, {c.folder, c.entityCode, false, 1}, o);
    if (!q.ok()) {
        Mensagem(4, q.mensagem);
        throw SilentAbort();
    }
    if (!q.pergunta.isEmpty() && Mensagem(1, q.pergunta) != 6)
        throw SilentAbort();
    const QList<QVariantMap> linhas = linhasConsulta(*c.connection, q.sql, q.parametros);
    if (linhas.isEmpty()) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    const Entidade e = entidade(*c.connection, c.entityCode);
    Rel rel(DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes));
    rel.QRLabelData->caption = localEData(e.cidade, QDate::currentDate());
    rel.EspessuraLinhas = s.opcoes.CK_Imp_Laser ? 2 : 1;
    // Runs after the constructor, so it can replace the company caption set there from
    // dados.nomeEntidade, and before the rows are added.
    ajusta(rel, e);
    for (const QVariantMap &l : linhas)
        rel.adiciona(l);
    // rel is a local object, so the preview has to be finished with it by the time this call
    // returns.
    preview(rel);
}

} // namespace

void GerarDecDependentes(kinds::Context &c)
{
    OpcoesConsultaDependentes o;
    o.pergunta = "Existe Seleção Individual,  Continuar?";
    const QString campos = c.selection.opcoes.ComboBoxCampos;
    // The captures by reference hold because gera calls the function before it returns. An option
    // the table does not know leaves the report on Identidade.
    gera<TRel_Dependentes>(c, o, [&](TRel_Dependentes &r, const Entidade &e) {
        DocumentoDeclaracao d;
        if (documentoDeclaracao(campos, &d))
            r.documento(d);
        r.QRLabelEmpresa->caption = QStringLiteral("Empresa:") + e.descricao;
    });
}

// Takes the default options: servants with at least one dependant, ordered by department and name
// where the selection gives a condition. The document is not chosen here, so the identity card is
// shown.
void GerarDecDependent_IR(kinds::Context &c)
{
    gera<TRel_Dependent_IR>(c, {}, [](TRel_Dependent_IR &r, const Entidade &e) {
        r.QRLabelEmpresa->caption = QStringLiteral("A ") + e.descricao + QStringLiteral(" - ") + e.uf;
    });
}

void GerarListDependentes(kinds::Context &c)
{
    OpcoesConsultaDependentes o;
    // Orders the list by name and registration across departments. The inner join stays at its
    // default, so servants without dependants are not listed.
    o.ordemLotacao = false;
    gera<TRel_ListDependentes>(
        c, o, [](TRel_ListDependentes &r, const Entidade &e) { r.QRLabelEmpresa->caption = e.descricao; });
}

} // namespace krd::reports
