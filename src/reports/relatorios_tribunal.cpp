/*
 * Prints the listings of servants: appointment acts in two layouts, servants by department with
 * salary totals, a monthly attendance sheet and the month's absences. Each run function loads the
 * lookup tables with DadosTribunal::carrega, gets the selected servants sorted by department from
 * servidoresPorLotacao, turns each row into text and hands it to the report's adiciona, which
 * appends it to an in-memory data set. The preview then prints from that data set, so all rows
 * must be added before it is called. Handlers set during construction fill the page headings and
 * totals from the current record while printing. registerCourtListingKinds makes the listings
 * available as kinds.
 */
#include "reports/relatorios_tribunal.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/campos_codificados.h"
#include "data/leitura_campos.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/folha_bloco.h"
#include "reports/preview.h"

#include <algorithm>

namespace krd::reports {

namespace {

// Usable widths in portrait and landscape. The column tables below are laid out by hand against
// these numbers: in the second appointment layout the last column starts at 854 and is 192 wide,
// which ends exactly at 1046.
constexpr double kLargura = 717, kLarguraPaisagem = 1046;

// The order of this table and the four after it is part of the data format, because decodifica
// turns a stored letter straight into an index. New entries can only go at the end; inserting one
// in the middle would change the text of codes already stored.
const char *const kSituacao[] = {"Ativo Efetivo", "Ativo Comissionado", "Ativo Agente Político", "Inativo",
                                 "Pensionista Maior", "Pensionista Menor", "Disponibilidade", "Disposição com Onus",
                                 "Disposição sem Onus", "Disposição Convênio Saúde", "Disposição Convênio Educação",
                                 "Temporário sem Vínculo", "Temporário com Vínculo", "Ex-Segurado",
                                 "Ex-Agente Público", "Ex-Agente Político", "Disponibilizado por Convênio"};
const char *const kFormaIngresso[] = {"Nomeação de Cargo Efetivo", "Nomeação de Emprego Público",
                                      "Nomeação de Cargo Comissionado", "Contratação por Tempo Determinado",
                                      "Contratação Temporária (autônomo)", "Eleição", "Regime Especial",
                                      "Estágio ou Bolsa", "Beneficiário de Pensão", "Convênio"};
const char *const kRelacao[] = {"Cargo Efetivo",       "Emprego Público",      "Cargo Comissionado",
                                "Cargo Eletivo",       "Estagiário/Bolsista",  "Prestação de Serviço",
                                "Regime Especial",     "Pensionista",          "Conveniado"};
const char *const kRegimeJuridico[] = {"Estatutário",             "Celetista",                "Administrativo-Especial",
                                       "Político-Administrativo", "Regulamentação Municipal", "Licitatório"};
const char *const kRegimePrevidencia[] = {"Regime Geral Federal", "Regime Próprio - Fundo Municipal"};

// The text of the letter at `posicao` (1-based) of PARAMTCM in a table whose letters are "A" onwards.
template <size_t N> QString decodifica(const QString &param, int posicao, const char *const (&tabela)[N])
{
    // A parameter that is shorter than the position, including an empty one, gives a blank text
    // instead of reading past its end.
    if (posicao > param.size())
        return {};
    const char16_t c = param.at(posicao - 1).unicode();
    // N comes from the table itself, so the accepted range follows its length. With the 17 entries
    // of kSituacao the letters A to Q are valid; a blank, a digit or a lower-case letter falls
    // outside and gives a blank text.
    if (c < u'A' || c >= u'A' + N)
        return {};
    return QString::fromUtf8(tabela[c - u'A']);
}

// The caption of a code "1".."N" of a coded list; any other value is blank.
QString textoDaLista(const QString &codigo, const QStringList &lista)
{
    const QString c = codigo.trimmed();
    bool ok = false;
    // Only a single character is converted, so "10" stays at 0 and comes out blank, as do "0" and
    // letters. "3 " is trimmed to "3" and gives the entry at index 2. Entries after the ninth of a
    // list can't be reached this way.
    const int n = c.size() == 1 ? c.toInt(&ok) : 0;
    return ok && n >= 1 && n <= lista.size() ? lista.at(n - 1) : QString();
}

// A column that the row lacks gives an empty text, since value() then returns an invalid variant.
QString textoDe(const QVariantMap &linha, const char *coluna)
{
    return textoDoCampo(linha.value(QLatin1String(coluna)));
}

// The rows of a statement over tables that may not exist (none when one is missing).
sql::Result seleciona(sql::Connection &db, const QString &tabela, const QString &texto,
                      const QVariantMap &parametros = {})
{
    // The check comes before the select so that a month without this table gives an empty result,
    // and the callers' loops over the rows simply do nothing.
    if (!kinds::existeArquivo(db.folder(), tabela))
        return {};
    return db.select(texto, parametros);
}

QString mesAnoDe(const kinds::Context &c)
{
    return c.selection.periodo.NomeMesSelecionado + QStringLiteral(" / ") + c.selection.periodo.Ano;
}

QString nomeEmpresa(const kinds::Context &c, const DadosTribunal &d)
{
    return c.entityCode + QStringLiteral(" - ") + d.relatorio.nomeEntidade;
}

// Every column of a servant's row as text.
QHash<QString, QString> comoTexto(const QVariantMap &linha)
{
    // The texts are trimmed and dates are already formatted, so this map suits printing only.
    // Values read by character position, such as PARAMTCM and CODESC, must be taken from the
    // original row, because trimming leading blanks would shift their positions.
    QHash<QString, QString> v;
    for (auto it = linha.begin(); it != linha.end(); ++it)
        v.insert(it.key(), textoDoCampo(it.value()));
    return v;
}

// Small 7-point caption, 12 units high, used for column titles and totals. The caller may still
// change alignment on the returned label, which belongs to the band's element list.
report::Label *legenda(report::Band *b, const QString &nome, double x, double y, double w, const QString &texto,
                       bool negrito = false)
{
    report::Label *l = rotulo(b, nome, x, y, w, 12, texto);
    l->font.pointSize = 7;
    l->font.bold = negrito;
    return l;
}

} // namespace

// Each of the first five characters of the parameter selects from its own table. For "DACBA" the
// results are "Inativo", "Nomeação de Cargo Efetivo", "Cargo Comissionado", "Celetista" and
// "Regime Geral Federal". The characters are decoded independently, so a bad one blanks its own
// text and leaves the others intact.
ClassificacaoTribunal classificacaoTribunal(const QString &paramTcm)
{
    ClassificacaoTribunal c;
    c.CALC_SITFUNC = decodifica(paramTcm, 1, kSituacao);
    c.CALC_FORMINGRESSO = decodifica(paramTcm, 2, kFormaIngresso);
    c.CALC_RELSERVPUB = decodifica(paramTcm, 3, kRelacao);
    c.CALC_REGJURID = decodifica(paramTcm, 4, kRegimeJuridico);
    c.CALC_REGPREV = decodifica(paramTcm, 5, kRegimePrevidencia);
    return c;
}

QString textoTipoAto(const QString &codigo)
{
    return textoDaLista(codigo, ListaTipoAto);
}

QString textoTipoAmparo(const QString &codigo)
{
    return textoDaLista(codigo, ListaAmparoLegal);
}

// The field is read as three codes of three characters, and the first one that isn't blank wins. "
// 012045" skips the blank first part and returns "012". The part is returned untrimmed, so it must
// match the key of the school table including its blanks. A short or empty field is fine, since
// mid() past the end gives an empty text.
QString codigoEscolaServidor(const QString &codesc)
{
    for (int i = 0; i < 9; i += 3)
        if (const QString parte = codesc.mid(i, 3); !parte.trimmed().isEmpty())
            return parte;
    return {};
}

// Loads everything the listings look up, for one entity and month. A missing department or
// second-position table leaves its map empty, and the lookups then give blank texts.
DadosTribunal DadosTribunal::carrega(sql::Connection &db, const QString &entidade, const QString &mes)
{
    DadosTribunal d;
    d.relatorio = DadosRelatorio::carrega(db, entidade, mes);
    const QString lotacoes = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), entidade, mes);
    const sql::Result r = seleciona(db, lotacoes, QStringLiteral("SELECT CODIGO, OBS FROM \"") + lotacoes + QStringLiteral("\" L"));
    for (const QVariantList &l : r.rows)
        d.obsLotacoes.insert(l.value(0).toString(), l.value(1).toString());
    const QString cargos2 = AjustaNomeTabelas(QStringLiteral("KRDDXX25.MMM"), entidade, mes);
    const sql::Result c2 = seleciona(db, cargos2, QStringLiteral("SELECT CODIGO, CARGO2 FROM \"") + cargos2 + QStringLiteral("\" C"));
    for (const QVariantList &l : c2.rows)
        d.cargos2.insert(l.value(0).toString().trimmed(), l.value(1).toString().trimmed());
    return d;
}

// ---- The base ----

TRel_Tribunal::TRel_Tribunal(const QString &nome, const QString &titulo, const QString &empresa,
                             const QString &mesAno, DadosTribunal dados, const QList<ColunaTribunal> &colunas,
                             const QStringList &outrosCampos, bool paisagem)
    : TRel_Geral(nome), Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_dados(std::move(dados))
{
    title = titulo;
    page.landscape = paisagem;
    const double largura = paisagem ? kLarguraPaisagem : kLargura;
    // These fields are always present because the page header, the grouping and adiciona depend on
    // them, whether or not a column prints them. The order of m_campos fixes the order of the
    // field definitions, and adiciona builds its records in that same order.
    m_campos = QStringList{QStringLiteral("MATRICULA"),     QStringLiteral("LOTACAO"),  QStringLiteral("SISTEMA"),
                           QStringLiteral("CODESC"),        QStringLiteral("LOOKNOMELOT"), QStringLiteral("LookOBSLOT"),
                           QStringLiteral("CODSECRETARIA"), QStringLiteral("CODSETOR"), QStringLiteral("SECRETARIA"),
                           QStringLiteral("NOMEVINCULO")};
    for (const ColunaTribunal &c : colunas)
        if (!m_campos.contains(c.campo))
            m_campos << c.campo;
    for (const QString &c : outrosCampos)
        if (!m_campos.contains(c))
            m_campos << c;
    // Every field is text, so values arrive already formatted and a handler that needs a number
    // must convert it back. All definitions have to be in place before createDataSet.
    for (const QString &c : m_campos)
        Qry_Pessoal.addFieldDef(c, ds::FieldType::String, 254);
    Qry_Pessoal.createDataSet();
    // The report keeps a pointer to its own member, so the data set lives exactly as long as the
    // report object.
    dataSet = &Qry_Pessoal;

    // The inherited label sits at the top left, where the entity's name goes, so it is switched
    // off.
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 78;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, largura - 200, 16, empresa);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), largura - 200, 0, 200, 16, mesAno, true);
    auto *sistema = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNomeSistema"), 0, 16, 300, 14,
                           QStringLiteral("Sistema de Folha de Pagamento"));
    sistema->font.pointSize = 7;
    QRLabel18 = rotulo(PageHeaderBand1, QStringLiteral("QRLabel18"), 0, 30, largura, 18, titulo);
    QRLabel18->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabel18->font.bold = true;
    QRLabel18->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 48, largura - 120, 14);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 62, largura - 120, 14);
    auto *pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), largura - 120, 48, 90, 14,
                       QStringLiteral("Página:"), true);
    pag->font.pointSize = 8;
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), largura - 28, 48, 28, 14, {}, true);

    int linhas = 1;
    for (const ColunaTribunal &c : colunas)
        linhas = std::max(linhas, c.linha + 1);
    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, linhas * AlturaLinha + 4, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    for (const ColunaTribunal &c : colunas) {
        auto *t = legenda(ColumnHeaderBand1, QStringLiteral("QRLabelCol_") + c.campo, c.x, 2 + c.linha * AlturaLinha,
                          c.largura, c.titulo, true);
        t->alignment = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // The titles are shrunk to fit because some are long for the width of the values beneath
        // them.
        t->shrinkToFit = true;
    }

    // The group breaks when LOTACAO changes from one record to the next, so the rows must be added
    // in department order. Otherwise a department would start again on a new page each time it
    // reappeared.
    QRGroup1 = addGroup(QStringLiteral("LOTACAO"), 1, 0, QStringLiteral("QRGroup1"));
    QRGroup1->forceNewPage = true; // the pages are numbered within the department

    DetailBand1->height = linhas * AlturaLinha + 2;
    for (const ColunaTribunal &c : colunas) {
        auto *t = DetailBand1->add<report::DBText>(QStringLiteral("QRDB_") + c.campo, c.x, c.linha * AlturaLinha,
                                                   c.largura, AlturaLinha);
        t->setField(&Qry_Pessoal, c.campo);
        t->alignment = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        t->font.pointSize = 7;
        // Keeps the printed element of each field so that it can be found by field name after
        // construction.
        m_textos.insert(c.campo, t);
    }
    // With several lines per servant a rule under the band shows where one servant ends and the
    // next begins.
    if (linhas > 1)
        DetailBand1->frame.bottom = true;

    // Runs at the start of every printing. The heading state carries over from page to page, so it
    // is reset here; without that, a second printing of the same report would continue from where
    // the first one stopped.
    beforePrint = [this](report::Report &) {
        cabecalho = CabecalhoAgrupado{};
        Qry_Pessoal.first(); // the first page header reads the first servant
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
}

// Reads from the current record, so the result depends on where the printing stands. An undefined
// field name gives an empty text, not an error.
QString TRel_Tribunal::campo(const QString &nome) const
{
    const ds::Field *f = Qry_Pessoal.findField(nome);
    return f ? f->asString() : QString();
}

// Completes a servant's row with the department, secretariat and bond texts, then appends it. The
// work is done on a copy, so the caller's map stays as it was.
void TRel_Tribunal::adiciona(const QHash<QString, QString> &valores)
{
    QHash<QString, QString> v = valores;
    const QString lotacao = v.value(QStringLiteral("LOTACAO"));
    const CamposFuncionario c = camposFuncionario(lotacao, v.value(QStringLiteral("SISTEMA")), m_dados.relatorio);
    // Fills in a value only when the caller left the key out. A key that is present wins even if
    // its text is empty, so a listing can supply its own wording for any of these fields.
    auto padrao = [&](const char *nome, const QString &valor) {
        if (!v.contains(QLatin1String(nome)))
            v.insert(QLatin1String(nome), valor);
    };
    padrao("LOOKNOMELOT", m_dados.relatorio.lotacoes.value(lotacao));
    padrao("LookOBSLOT", m_dados.obsLotacoes.value(lotacao));
    padrao("CODSECRETARIA", c.CODSECRETARIA);
    padrao("CODSETOR", c.CODSETOR);
    padrao("SECRETARIA", c.SECRETARIA);
    padrao("NOMEVINCULO", c.NOMEVINCULO);
    QVariantList linha;
    // Values go in by position, following m_campos. A field without a value becomes an empty text,
    // and keys that aren't in m_campos are dropped, which is why the callers can pass whole rows.
    for (const QString &campo : m_campos)
        linha << v.value(campo);
    Qry_Pessoal.appendRecord(linha);
}

void TRel_Tribunal::PageHeaderBand1BeforePrint()
{
    // Without records there is nothing to read, so the department captions and the page number
    // keep their initial blank text.
    if (Qry_Pessoal.recordCount() == 0)
        return;
    LinhaAgrupada linha;
    linha.LOTACAO = campo(QStringLiteral("LOTACAO"));
    linha.LOOKNOMELOT = campo(QStringLiteral("LOOKNOMELOT"));
    // The initialiser is positional: secretariat code, sector code, secretariat name, bond name. A
    // change in the order of the members of this structure must be repeated here.
    linha.campos = {campo(QStringLiteral("CODSECRETARIA")), campo(QStringLiteral("CODSETOR")),
                    campo(QStringLiteral("SECRETARIA")), campo(QStringLiteral("NOMEVINCULO"))};
    // The header object remembers the earlier pages, so it must be called once for each page
    // header and with the record the page begins with. The page number it returns is the one
    // shown, instead of the report's own count.
    const CabecalhoAgrupado::Legendas l =
        cabecalho.antesDaPagina(0, linha, QString(), selection::FiltroSelecao{}, m_dados.relatorio, VarianteCabecalho::Padrao);
    QRLabelSecretaria->caption = l.secretaria;
    QRLabelSetor->caption = setorComDotacao(l.setor, campo(QStringLiteral("LookOBSLOT")));
    QRLabelNum_Pag->caption = l.numPag;
}

// Null values and invalid dates become an empty text. The type is checked before the conversion
// because a plain toString on a date would give the ISO form.
QString textoDoCampo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}

// An empty statement means the whole table. Each row becomes a map keyed by column name, so the
// callers don't depend on the order of the columns; a missing table gives an empty list.
QList<QVariantMap> linhasDaTabela(sql::Connection &db, const QString &tabela, const QString &texto,
                                  const QVariantMap &parametros)
{
    const sql::Result r = seleciona(
        db, tabela, texto.isEmpty() ? QStringLiteral("SELECT * FROM \"") + tabela + QStringLiteral("\" T") : texto,
        parametros);
    QList<QVariantMap> out;
    for (const QVariantList &l : r.rows) {
        // The names are put in upper case because the map's keys are case-sensitive and the
        // lookups are written in upper case.
        QVariantMap m;
        for (int i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns.at(i).name.toUpper(), l.value(i));
        out << m;
    }
    return out;
}

// If a registration number occurs more than once, the last row read replaces the earlier ones. The
// key is trimmed to match textoDe, which trims the number on the other side.
QHash<QString, QVariantMap> linhasPorMatricula(sql::Connection &db, const QString &tabela)
{
    QHash<QString, QVariantMap> out;
    for (const QVariantMap &m : linhasDaTabela(db, tabela))
        out.insert(m.value(QStringLiteral("MATRICULA")).toString().trimmed(), m);
    return out;
}

// Joins the selected servants with their position name and, where given, the extra columns found
// under the same registration number. Servants without an extra row stay in the list with only
// their own columns.
QList<QVariantMap> servidoresPorLotacao(kinds::Context &c, const DadosTribunal &d,
                                        const QHash<QString, QVariantMap> &extra)
{
    QList<QVariantMap> linhas = kinds::linhasDaSelecao(c);
    for (QVariantMap &l : linhas) {
        l.insert(QStringLiteral("LOOK_NOMEFUNC"), d.relatorio.cargos.value(textoDe(l, "FUNCAO")).trimmed());
        const auto it = extra.constFind(textoDe(l, "MATRICULA"));
        if (it == extra.constEnd())
            continue;
        // The servant's own columns take precedence, so an extra MATRICULA or NOME never
        // overwrites them. OBS is the exception: the extra one is kept beside the servant's own
        // under the name OBS_COMPL.
        for (auto e = it->begin(); e != it->end(); ++e)
            if (!l.contains(e.key()) || e.key() == QLatin1String("OBS"))
                l.insert(e.key() == QLatin1String("OBS") ? QStringLiteral("OBS_COMPL") : e.key(), e.value());
    }
    // The sorting is what the department groups rely on: each break in LOTACAO starts a new page,
    // so a department's servants have to be adjacent.
    kinds::ordenaPorChave(linhas,
                          [](const QVariantMap &l) { return l.value(QStringLiteral("LOTACAO")).toString(); });
    return linhas;
}

// ---- Appointment acts ----

namespace {

// Column layouts for both models. Each entry gives title, field, left edge and width, then the
// line within the servant's block, which is 0 when left out. The field names are either columns of
// the row or the keys that TRel_Nomeacao::linha adds.
QList<ColunaTribunal> colunasNomeacao(bool segundo)
{
    // The titles contain accented letters, so they are read as UTF-8.
    auto q = [](const char *s) { return QString::fromUtf8(s); };
    if (segundo) // one landscape line per servant and a second with the classification
        return {{q("MATRÍCULA"), q("MATRICULA_IMP"), 0, 50},      {q("NOME"), q("NOME"), 54, 190},
                {q("CARGO"), q("LOOK_NOMEFUNC"), 248, 150},       {q("ADMISSÃO"), q("DTADMISSAO"), 402, 56},
                {q("ATO"), q("TIPDECRETO_TXT"), 462, 50},         {q("Nº ATO"), q("NUMDECRETO"), 516, 60},
                {q("DATA ATO"), q("DTDECRETO"), 580, 56},         {q("AMPARO"), q("TIPAMPARO_TXT"), 640, 90},
                {q("Nº AMPARO"), q("NUMAMPARO"), 734, 60},        {q("DATA AMPARO"), q("DATAMPARO"), 798, 60},
                {q("CONCURSO"), q("DTCONCURSO"), 862, 56},        {q("CLASSIF."), q("CLASSIFIC"), 922, 50},
                {q("POSSE"), q("DTPOSSE"), 976, 56},
                {q("SITUAÇÃO FUNCIONAL"), q("CALC_SITFUNC"), 54, 150, 1},
                {q("FORMA DE INGRESSO"), q("CALC_FORMINGRESSO"), 208, 180, 1},
                {q("RELAÇÃO COM O SERVIÇO PÚBLICO"), q("CALC_RELSERVPUB"), 392, 150, 1},
                {q("REGIME JURÍDICO"), q("CALC_REGJURID"), 546, 130, 1},
                {q("REGIME PREVIDENCIÁRIO"), q("CALC_REGPREV"), 680, 170, 1},
                {q("ESCOLA / CARGO II"), q("ESCOLA_IMP"), 854, 192, 1}};
    return {{q("MATRÍCULA"), q("MATRICULA_IMP"), 0, 50},        {q("NOME"), q("NOME"), 54, 230},
            {q("CARGO"), q("LOOK_NOMEFUNC"), 288, 170},         {q("VÍNCULO"), q("NOMEVINCULO"), 462, 120},
            {q("ADMISSÃO"), q("DTADMISSAO"), 586, 60},          {q("POSSE"), q("DTPOSSE"), 650, 60},
            {q("ATO"), q("TIPDECRETO_TXT"), 54, 50, 1},         {q("Nº ATO"), q("NUMDECRETO"), 108, 60, 1},
            {q("DATA ATO"), q("DTDECRETO"), 172, 56, 1},        {q("AMPARO"), q("TIPAMPARO_TXT"), 232, 90, 1},
            {q("Nº AMPARO"), q("NUMAMPARO"), 326, 60, 1},       {q("DATA AMPARO"), q("DATAMPARO"), 390, 60, 1},
            {q("CONCURSO"), q("DTCONCURSO"), 454, 56, 1},       {q("CLASSIF."), q("CLASSIFIC"), 514, 50, 1},
            {q("REINGRESSO"), q("NUREINGRES"), 568, 70, 1},     {q("DATA REING."), q("DTREINGRES"), 642, 60, 1},
            {q("SITUAÇÃO FUNCIONAL"), q("CALC_SITFUNC"), 54, 140, 2},
            {q("FORMA DE INGRESSO"), q("CALC_FORMINGRESSO"), 198, 170, 2},
            {q("RELAÇÃO"), q("CALC_RELSERVPUB"), 372, 110, 2},
            {q("REG. JURÍDICO"), q("CALC_REGJURID"), 486, 110, 2},
            {q("REG. PREVIDENCIÁRIO"), q("CALC_REGPREV"), 600, 117, 2},
            {q("ESCOLA / CARGO II"), q("ESCOLA_IMP"), 54, 300, 3}};
}

} // namespace

// One flag selects the report name, the column layout and the page orientation together. They have
// to agree, because the second layout reaches 1046 units and would run past the 717 of a portrait
// page.
TRel_Nomeacao::TRel_Nomeacao(const QString &empresa, const QString &mesAno, DadosTribunal dados, bool segundo)
    : TRel_Tribunal(segundo ? QStringLiteral("Rel_Nomeacao2") : QStringLiteral("Rel_Nomeacao"),
                    QStringLiteral("RELAÇÃO DE ATOS DE NOMEAÇÃO"), empresa, mesAno, std::move(dados),
                    colunasNomeacao(segundo), {}, segundo)
{
}

// Turns a servant's row into the printed texts, adding the decoded classification and the combined
// fields under the names used in colunasNomeacao. It doesn't touch a report, so the loaded data
// must still be valid when it is called.
QHash<QString, QString> TRel_Nomeacao::linha(const QVariantMap &s, const DadosTribunal &d, bool trocaMatricula,
                                             bool cargoII)
{
    QHash<QString, QString> v = comoTexto(s);
    // PARAMTCM is taken from the original row, not from v, because each letter's meaning depends
    // on its position and trimming could move it.
    const ClassificacaoTribunal c = classificacaoTribunal(s.value(QStringLiteral("PARAMTCM")).toString());
    v.insert(QStringLiteral("CALC_SITFUNC"), c.CALC_SITFUNC);
    v.insert(QStringLiteral("CALC_FORMINGRESSO"), c.CALC_FORMINGRESSO);
    v.insert(QStringLiteral("CALC_RELSERVPUB"), c.CALC_RELSERVPUB);
    v.insert(QStringLiteral("CALC_REGJURID"), c.CALC_REGJURID);
    v.insert(QStringLiteral("CALC_REGPREV"), c.CALC_REGPREV);
    v.insert(QStringLiteral("CALC_TIPOEXPED"), c.CALC_TIPOEXPED);
    v.insert(QStringLiteral("TIPDECRETO_TXT"), textoTipoAto(v.value(QStringLiteral("TIPDECRETO"))));
    v.insert(QStringLiteral("TIPAMPARO_TXT"), textoTipoAmparo(v.value(QStringLiteral("TIPAMPARO"))));
    v.insert(QStringLiteral("MATRICULA_IMP"), textoMatricula(v.value(QStringLiteral("MATRICULA")),
                                                             v.value(QStringLiteral("CODIGOFUN")),
                                                             d.relatorio.obsEntidade, trocaMatricula));
    QString escola;
    const QString funcao2 = v.value(QStringLiteral("FUNCAO2"));
    const QString codesc = s.value(QStringLiteral("CODESC")).toString();
    // One printed column serves two purposes. With the option on it shows the second position,
    // otherwise the school; the two are never mixed, so a servant without a second position gets a
    // blank and not the school. A code that isn't in its table also leaves the column blank.
    if (cargoII) {
        if (!funcao2.isEmpty() && d.cargos2.contains(funcao2))
            escola = funcao2 + QLatin1Char('-') + d.cargos2.value(funcao2);
    } else if (!codesc.trimmed().isEmpty()) {
        // The untrimmed code from CODESC is used both for the lookup and in the printed text, for
        // example "012-" followed by the school's name.
        const QString codigo = codigoEscolaServidor(codesc);
        if (d.relatorio.escolas.contains(codigo))
            escola = codigo + QLatin1Char('-') + d.relatorio.escolas.value(codigo).trimmed();
    }
    v.insert(QStringLiteral("ESCOLA_IMP"), escola);
    return v;
}

// Both models share the same rows and the same conversion and differ only in the report object.
// The extra columns of the appointment acts come from KRDW9915.DBF; if it doesn't exist, the
// servants are still listed from their own data.
void TRel_Nomeacao::run(kinds::Context &c, bool segundoModelo)
{
    DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    const QList<QVariantMap> linhas =
        servidoresPorLotacao(c, d, linhasPorMatricula(*c.connection, QStringLiteral("KRDW9915.DBF")));
    // The data is passed by copy and not moved, because linha still reads d for every servant in
    // the loop below.
    std::unique_ptr<TRel_Nomeacao> rel = segundoModelo
                                             ? std::make_unique<TRel_Nomeacao2>(nomeEmpresa(c, d), mesAnoDe(c), d)
                                             : std::make_unique<TRel_Nomeacao>(nomeEmpresa(c, d), mesAnoDe(c), d);
    for (const QVariantMap &l : linhas)
        rel->adiciona(linha(l, d, c.selection.opcoes.CheckBoxTrocaMatricula_FichaPessoal, c.config.CheckBoxCargoII_Folha));
    preview(*rel);
}

// ---- Personnel list by department ----

TRel_TCMSL::TRel_TCMSL(const QString &empresa, const QString &mesAno, DadosTribunal dados)
    : TRel_Tribunal(QStringLiteral("Rel_TCMSL"), QStringLiteral("RELAÇÃO DE SERVIDORES POR LOTAÇÃO"), empresa, mesAno,
                    std::move(dados),
                    {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 56},
                     {QStringLiteral("NOME"), QStringLiteral("NOME"), 60, 220},
                     {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 284, 170},
                     {QStringLiteral("NÍVEL"), QStringLiteral("CALC_NIVELCARGO"), 458, 50},
                     {QStringLiteral("ADMISSÃO"), QStringLiteral("DTADMISSAO"), 512, 60},
                     {QStringLiteral("VÍNCULO"), QStringLiteral("NOMEVINCULO"), 576, 70},
                     {QStringLiteral("SALÁRIO"), QStringLiteral("SALARIO_TXT"), 650, 67, 0, true}},
                    {QStringLiteral("SALARIO")})
{
    // The footer band is attached to the department group of the base class, so it prints once at
    // the end of each department.
    QRFoorterBand = addBand(report::BandType::GroupFooter, 20, QStringLiteral("QRFoorterBand"));
    QRGroup1->footer = QRFoorterBand;
    QRFoorterBand->frame.top = true;
    legenda(QRFoorterBand, QStringLiteral("QRLabel15"), 0, 4, 160, QStringLiteral("Quantidade de servidores:"), true);
    QRLabelQtd = legenda(QRFoorterBand, QStringLiteral("QRLabelQtd"), 164, 4, 40, {}, true);
    legenda(QRFoorterBand, QStringLiteral("QRLabel16"), 470, 4, 150, QStringLiteral("Total dos salários:"), true);
    QRLabelTotal = legenda(QRFoorterBand, QStringLiteral("QRLabelTotal"), 620, 4, 97, {}, true);
    QRLabelTotal->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The base class has already set this handler. It is kept and called first, since replacing it
    // would lose the reset of the page headings and the move to the first servant.
    auto antes = beforePrint;
    beforePrint = [this, antes](report::Report &r) {
        antes(r);
        m_soma = 0;
        m_quantidade = 0;
    };
    // The totals grow as each servant is about to print, so the footer sees exactly the servants
    // of its group. Salaries of 1000.00 and 500.50 give 1500.50 and a count of 2.
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        m_soma += campo(QStringLiteral("SALARIO")).toDouble();
        m_quantidade += 1;
    };
    QRFoorterBand->beforePrint = [this](report::Band &, bool &) {
        QRLabelTotal->caption = formatFloat(u"#,##0.00", m_soma);
        QRLabelQtd->caption = formatFloat(u"#####", m_quantidade);
    };
    // Cleared only after the footer has printed; the captions were filled from these values just
    // before. The next department then starts from zero.
    QRFoorterBand->afterPrint = [this](report::Band &, bool) {
        m_soma = 0;
        m_quantidade = 0;
    };
}

// The level is read from a fixed place in the position's description: characters 34 to 40. A
// description of 33 characters or fewer has no level, and one that ends earlier than the 40th
// gives whatever part is there.
QString TRel_TCMSL::nivelCargo(const QString &descricaoCargo)
{
    return descricaoCargo.size() < 34 ? QString() : descricaoCargo.mid(33, 7);
}

void TRel_TCMSL::run(kinds::Context &c)
{
    DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    const QList<QVariantMap> linhas = servidoresPorLotacao(c, d);
    TRel_TCMSL rel(nomeEmpresa(c, d), mesAnoDe(c), d);
    for (const QVariantMap &l : linhas) {
        QHash<QString, QString> v = comoTexto(l);
        const double salario = numero(l, "SALARIO");
        v.insert(QStringLiteral("SALARIO"), QString::number(salario, 'f', 2));
        v.insert(QStringLiteral("SALARIO_TXT"), formatFloat(u"#,##0.00", salario));
        // The description as stored (its blanks count for the level's place).
        v.insert(QStringLiteral("CALC_NIVELCARGO"),
                 nivelCargo(d.relatorio.cargos.value(l.value(QStringLiteral("FUNCAO")).toString().trimmed())));
        v.insert(QStringLiteral("MATRICULA_IMP"),
                 textoMatricula(v.value(QStringLiteral("MATRICULA")), v.value(QStringLiteral("CODIGOFUN")),
                                d.relatorio.obsEntidade, c.selection.opcoes.CheckBoxTrocaMatricula_FichaPessoal));
        rel.adiciona(v);
    }
    preview(rel);
}

// ---- Attendance sheet ----

namespace {

// This order serves for both the field definitions and the records built in adiciona. A field used
// by a printed element or by the page header must be listed here.
const char *const kCamposFreq[] = {"MATRICULA",   "NOME",          "LOTACAO",  "SISTEMA",    "LOOKNOMELOT",
                                   "LOOK_NOMEFUNC", "CODSECRETARIA", "CODSETOR", "SECRETARIA", "NOMEVINCULO",
                                   "DTADMISSAO", "CPF"};

} // namespace

TRel_FolhaFreq4::TRel_FolhaFreq4(const QString &empresa, const QString &mesAno, DadosTribunal dados)
    : TRel_Geral(QStringLiteral("Rel_FolhaFreq4")), Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_dados(std::move(dados))
{
    title = QStringLiteral("FOLHA DE FREQUÊNCIA");
    for (const char *c : kCamposFreq) {
        m_campos << QLatin1String(c);
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 254);
    }
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 66;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 517, 16, empresa);
    QRLabelEmpresa->font.bold = true;
    QRLabelmesano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelmesano"), 517, 0, 200, 16, mesAno, true);
    QRLabelTitulo = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitulo"), 0, 20, kLargura, 18, title);
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    QRLabelTitulo->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 44, kLargura, 14);
    QRLabelSecretaria->font.bold = true;

    // Breaking on the registration number puts each servant on a new page, and the page header
    // then shows that servant's department.
    auto *grupo = addGroup(QStringLiteral("MATRICULA"), 1, 0, QStringLiteral("QRGroup1"));
    grupo->forceNewPage = true; // a sheet per servant

    // The servant, then the grid: a line per day with the entry, exit and signatures.
    constexpr double linhaDia = 24, topoGrade = 70;
    DetailBand1->height = topoGrade + 31 * linhaDia + 2;
    struct Dado {
        const char *legenda, *campo;
        double x, y, w;
    };
    const Dado dadosServidor[] = {{"MATRÍCULA:", "MATRICULA", 0, 0, 140},     {"NOME:", "NOME", 150, 0, 400},
                                  {"CARGO:", "LOOK_NOMEFUNC", 0, 16, 300},    {"VÍNCULO:", "NOMEVINCULO", 310, 16, 200},
                                  {"ADMISSÃO:", "DTADMISSAO", 520, 16, 197}, {"C.P.F.:", "CPF", 0, 32, 200}};
    // One counter numbers the labels and, less 2, the data elements. The first pass makes QRLabel2
    // and QRDBText1; after six passes the column titles continue from QRLabel8, so the names stay
    // unique.
    int n = 2;
    for (const Dado &d : dadosServidor) {
        legenda(DetailBand1, QStringLiteral("QRLabel%1").arg(n++), d.x, d.y, 62, QString::fromUtf8(d.legenda), true);
        // The caption takes the first 62 units and 2 more are left as a gap, so w covers caption
        // and value together. NOME starts at 150 with a width of 400, which puts its value at 214
        // with 336 units.
        auto *t = DetailBand1->add<report::DBText>(QStringLiteral("QRDBText%1").arg(n - 2), d.x + 64, d.y, d.w - 64, 12);
        t->setField(&Qry_Pessoal, QLatin1String(d.campo));
        t->font.pointSize = 8;
    }
    const struct {
        const char *titulo;
        double x, w;
    } colunas[] = {{"DIA", 0, 36},         {"ENTRADA", 40, 70},  {"ASSINATURA", 114, 230},
                   {"SAÍDA", 348, 70},     {"ASSINATURA", 422, 230}, {"VISTO", 656, 61}};
    for (const auto &c : colunas) {
        auto *t = legenda(DetailBand1, QStringLiteral("QRLabel%1").arg(n++), c.x, topoGrade - 14, c.w,
                          QString::fromUtf8(c.titulo), true);
        t->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }
    // The sheet has 31 lines whatever the month. Day 1 starts at 70 and day 31 at 70 + 30 * 24 =
    // 790.
    for (int dia = 1; dia <= 31; ++dia) {
        const double y = topoGrade + (dia - 1) * linhaDia;
        auto *l = rotulo(DetailBand1, QStringLiteral("QRL%1").arg(dia, 2, 10, QLatin1Char('0')), 0, y, 36, linhaDia,
                         QStringLiteral("%1").arg(dia, 2, 10, QLatin1Char('0')));
        l->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        auto *s = DetailBand1->add<report::Shape>(QStringLiteral("QRShapeDia%1").arg(dia), 0, y, kLargura, linhaDia);
        s->shape = report::ShapeKind::Rectangle;
    }
    for (const auto &c : colunas) {
        // The first column needs no line, since the day rectangles already draw the left edge. The
        // others get theirs 2 units before the column starts; the names use the x position because
        // two columns share the title ASSINATURA.
        if (c.x == 0)
            continue;
        auto *s = DetailBand1->add<report::Shape>(QStringLiteral("QRShapeCol%1").arg(int(c.x)), c.x - 2, topoGrade,
                                                  1, 31 * linhaDia);
        s->shape = report::ShapeKind::VerticalLine;
    }

    beforePrint = [this](report::Report &) { Qry_Pessoal.first(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        // The field is used without a check, so the names asked for here must be in kCamposFreq,
        // as these four are.
        auto campo = [this](const char *nome) { return Qry_Pessoal.findField(QLatin1String(nome))->asString(); };
        if (Qry_Pessoal.recordCount() == 0)
            return;
        QRLabelSecretaria->caption = campo("CODSECRETARIA") + QStringLiteral(" - ") + campo("SECRETARIA") +
                                     QStringLiteral(" / ") + campo("CODSETOR") + QStringLiteral(" - ") +
                                     campo("LOOKNOMELOT");
    };
}

// Unlike TRel_Tribunal::adiciona, this one replaces the department, secretariat and bond texts
// even when the caller supplied them.
void TRel_FolhaFreq4::adiciona(const QHash<QString, QString> &valores)
{
    QHash<QString, QString> v = valores;
    const QString lotacao = v.value(QStringLiteral("LOTACAO"));
    const CamposFuncionario c = camposFuncionario(lotacao, v.value(QStringLiteral("SISTEMA")), m_dados.relatorio);
    v.insert(QStringLiteral("LOOKNOMELOT"), m_dados.relatorio.lotacoes.value(lotacao).trimmed());
    v.insert(QStringLiteral("CODSECRETARIA"), c.CODSECRETARIA);
    v.insert(QStringLiteral("CODSETOR"), c.CODSETOR);
    v.insert(QStringLiteral("SECRETARIA"), c.SECRETARIA.trimmed());
    v.insert(QStringLiteral("NOMEVINCULO"), c.NOMEVINCULO.trimmed());
    QVariantList linha;
    for (const QString &campo : m_campos)
        linha << v.value(campo);
    Qry_Pessoal.appendRecord(linha);
}

// Every selected servant gets a sheet. No columns beyond those of the selection are needed, so no
// extra table is joined.
void TRel_FolhaFreq4::run(kinds::Context &c)
{
    DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    const QList<QVariantMap> linhas = servidoresPorLotacao(c, d);
    TRel_FolhaFreq4 rel(nomeEmpresa(c, d), mesAnoDe(c), d);
    for (const QVariantMap &l : linhas)
        rel.adiciona(comoTexto(l));
    preview(rel);
}

// ---- Absence listing ----

namespace {

// This one table drives the field definitions, the titles, the detail elements and the order of
// the values in adiciona, so these can't drift apart. The last column ends at 654 + 63 = 717, the
// full portrait width.
const struct {
    const char *titulo, *campo;
    double x, w;
    bool direita;
} kColunasFaltas[] = {{"MATRÍCULA", "MATRICULA", 0, 52, false},   {"NOME", "NOME", 56, 190, false},
                      {"CARGO", "LOOK_NOMEFUNC", 250, 130, false}, {"LOTAÇÃO", "LOTACAO", 384, 44, false},
                      {"DESCRIÇÃO", "LOOKNOMELOT", 432, 110, false}, {"VÍNCULO", "NOMEVINCULO", 546, 60, false},
                      {"FALTAS", "NUMFALTAS", 610, 40, true},     {"DESCONTO", "VALFALTAS", 654, 63, true}};

} // namespace

// This report derives directly from report::Report, so it creates its own header, detail and
// footer bands. It has no department group: the servants run on continuously, with the department
// as a column.
TRel_ListFaltaConc::TRel_ListFaltaConc(const QString &empresa, const QString &mesAno)
    : report::Report(QStringLiteral("Rel_ListFaltaConc")), Qry_Faltas(QStringLiteral("Qry_Faltas"))
{
    title = QStringLiteral("RELAÇÃO DE FALTAS DO MÊS");
    for (const auto &c : kColunasFaltas)
        Qry_Faltas.addFieldDef(QLatin1String(c.campo), ds::FieldType::String, 254);
    Qry_Faltas.createDataSet();
    dataSet = &Qry_Faltas;
    PageHeaderBand1 = addBand(report::BandType::PageHeader, 60, QStringLiteral("PageHeaderBand1"));
    QRLabel1 = rotulo(PageHeaderBand1, QStringLiteral("QRLabel1"), 0, 0, 517, 16, empresa);
    QRLabel1->font.bold = true;
    rotulo(PageHeaderBand1, QStringLiteral("QRLabel4"), 517, 0, 200, 16, mesAno, true);
    QRLabel_Titulo = rotulo(PageHeaderBand1, QStringLiteral("QRLabel_Titulo"), 0, 20, kLargura, 18, title);
    QRLabel_Titulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabel_Titulo->font.bold = true;
    QRLabel_Titulo->font.pointSize = 11;
    // Title labels are numbered from 5 because QRLabel1 and QRLabel4 are already taken by the
    // entity and the month.
    int n = 5;
    for (const auto &c : kColunasFaltas) {
        auto *t = legenda(PageHeaderBand1, QStringLiteral("QRLabel%1").arg(n++), c.x, 44, c.w, QString::fromUtf8(c.titulo), true);
        t->alignment = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    PageHeaderBand1->frame.bottom = true;
    DetailBand1 = addBand(report::BandType::Detail, 12, QStringLiteral("DetailBand1"));
    // Numbers for the element names, one for each entry of kColunasFaltas and with 7 left out. A
    // new column needs another number here, or the loop would read past the end of the array.
    static const int numeros[] = {2, 3, 4, 5, 6, 8, 9, 10};
    n = 0;
    for (const auto &c : kColunasFaltas) {
        auto *t = DetailBand1->add<report::DBText>(QStringLiteral("QRDBText%1").arg(numeros[n++]), c.x, 0, c.w, 12);
        t->setField(&Qry_Faltas, QLatin1String(c.campo));
        t->font.pointSize = 7;
        t->alignment = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    PageFooterBand1 = addBand(report::BandType::PageFooter, 18, QStringLiteral("PageFooterBand1"));
    PageFooterBand1->frame.top = true;
    auto *pag = PageFooterBand1->add<report::SysData>(QStringLiteral("QRSysData1"), 517, 2, 200, 14);
    pag->data = report::SysDataKind::PageNumber;
    pag->text = QStringLiteral("Página: ");
    pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Only copies the values by column order and looks nothing up, so the caller must supply the
// department and bond texts. Keys that aren't among the columns are ignored.
void TRel_ListFaltaConc::adiciona(const QHash<QString, QString> &valores)
{
    QVariantList linha;
    for (const auto &c : kColunasFaltas)
        linha << valores.value(QLatin1String(c.campo));
    Qry_Faltas.appendRecord(linha);
}

void TRel_ListFaltaConc::run(kinds::Context &c)
{
    DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    TRel_ListFaltaConc rel(nomeEmpresa(c, d), mesAnoDe(c));
    for (const QVariantMap &l : servidoresPorLotacao(c, d)) {
        // A servant is left out only when both values are zero. Zero absences with a discount of
        // 35.00, or absences without a discount, are still listed.
        if (numero(l, "NUMFALTAS") == 0 && numero(l, "VALFALTAS") == 0)
            continue;
        QHash<QString, QString> v = comoTexto(l);
        const QString lotacao = textoDe(l, "LOTACAO");
        v.insert(QStringLiteral("LOOKNOMELOT"), d.relatorio.lotacoes.value(lotacao).trimmed());
        v.insert(QStringLiteral("NOMEVINCULO"),
                 camposFuncionario(lotacao, textoDe(l, "SISTEMA"), d.relatorio).NOMEVINCULO.trimmed());
        // The numbers are formatted only after the test above, which reads them from the original
        // row. Here the formatted text replaces the raw one, as this report adds nothing up.
        v.insert(QStringLiteral("NUMFALTAS"), formatFloat(u"##0.##", numero(l, "NUMFALTAS")));
        v.insert(QStringLiteral("VALFALTAS"), formatFloat(u"#,##0.00", numero(l, "VALFALTAS")));
        rel.adiciona(v);
    }
    // The check follows the filter, so it also covers a selection that has servants but none with
    // absences. The user then gets a message and no empty preview.
    if (rel.Qry_Faltas.recordCount() == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        return;
    }
    preview(rel);
}

// Must run before these listings can be found as kinds. The two appointment entries call the same
// run function and differ only in the flag that selects the layout; the handlers capture nothing
// and take all they need from the context.
void registerCourtListingKinds()
{
    kinds::registerKind({QString::fromLatin1(kNomeacaoKind), QStringLiteral("Atos de Nomeação"),
                         QStringLiteral("Relatórios"),
                         [](kinds::Context &c) { TRel_Nomeacao::run(c, false); }, true});
    kinds::registerKind({QString::fromLatin1(kNomeacao2Kind), QStringLiteral("Atos de Nomeação (modelo 2)"),
                         QStringLiteral("Relatórios"), [](kinds::Context &c) { TRel_Nomeacao::run(c, true); },
                         true});
    kinds::registerKind({QString::fromLatin1(kTcmslKind),
                         QStringLiteral("Servidores por Lotação com Dotação"), QStringLiteral("Relatórios"),
                         [](kinds::Context &c) { TRel_TCMSL::run(c); }, true});
    kinds::registerKind({QString::fromLatin1(kFolhaFreq4Kind), QStringLiteral("Folha de Frequência Mensal"),
                         QStringLiteral("Relatórios"), [](kinds::Context &c) { TRel_FolhaFreq4::run(c); },
                         true});
    kinds::registerKind({QString::fromLatin1(kListFaltaConcKind), QStringLiteral("Relação de Faltas"),
                         QStringLiteral("Relatórios"), [](kinds::Context &c) { TRel_ListFaltaConc::run(c); },
                         true});
}

} // namespace krd::reports
