/*
 * Builds and prints the month's personnel expenditure: a title with totals, servants grouped by
 * secretaria, then the month's admissions and terminations and the income-tax deductions. Servants
 * are loaded first, each as a full map plus a small dataset row that drives grouping and points
 * back to the map. The report's event handlers do the rest while it prints: the start builds the
 * terminations query, the last servant triggers the two change queries, and the child bands after
 * the summary turn the results into text. The free functions build SQL and fixed-width lines
 * without touching the report's state.
 */
#include "reports/gastos_pessoal.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"

#include <algorithm>

namespace krd::reports {

namespace {

// Right edge of the layout: the last label of a row takes what is left of it, for example 717 -
// 655 = 62 for the year.
constexpr double kLargura = 717;

QString valor(double v)
{
    return formatFloat(u"#,##0.00", v);
}

// The rows of a result by column name (a repeated name keeps its first column).
QList<QVariantMap> porNome(const sql::Result &r)
{
    QList<QVariantMap> out;
    for (const QVariantList &l : r.rows) {
        QVariantMap m;
        for (int i = 0; i < r.columns.size(); ++i) {
            // Names are upper-cased because the lookups in this report use upper-case literals and
            // QVariantMap keys are case-sensitive.
            const QString nome = r.columns[i].name.toUpper();
            if (!m.contains(nome))
                m.insert(nome, l.value(i));
        }
        out << m;
    }
    return out;
}

// Whether the selection's text ends in its condition part (its last line is the WHERE line).
bool temCondicao(const QString &sqlSelecao)
{
    // Only the last line is examined, so the whole condition must stand on it. A text ending in a
    // line break has an empty last line and counts as having no condition.
    const QString ultima = sqlSelecao.section(u'\n', -1).trimmed();
    return ultima.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive);
}

} // namespace

LimitesMes limitesDoMes(int indiceMes, const QString &ano)
{
    LimitesMes l;
    // The index is zero-based, so 1 with year 2024 gives "01/02/2024". An index outside 0..11
    // makes a month such as 00 or 13, which does not parse, and both limits are then null dates.
    l.inicio = QDate::fromString(QStringLiteral("01/") + QStringLiteral("%1").arg(indiceMes + 1, 2, 10, QLatin1Char('0')) +
                                     QLatin1Char('/') + ano.trimmed(),
                                 QStringLiteral("dd/MM/yyyy"));
    l.fim = l.inicio.isValid() ? UltimoDiaDaData(l.inicio) : QDate();
    return l;
}

QString sqlDemitidos(const QString &sqlColunasPessoal, const QString &entidade, const QString &mesImp)
{
    // The column text is continued directly, so it must already open the SELECT and end ready for
    // another column. With entity "001" and month "JAN" the tables are "KRDD00128.DBF" and
    // "KRDD00101.JAN". The inner join drops a termination whose MATRICULA is not in that month's
    // personnel table.
    return sqlColunasPessoal + QStringLiteral(" DEMITIDOS.MATRICULA, ") + QStringLiteral(" DEMITIDOS.DTAFAST, ") +
           QStringLiteral(" DEMITIDOS.CAUSAFAST, ") + QStringLiteral(" DEMITIDOS.MESRESC, ") +
           QStringLiteral(" DEMITIDOS.ANORESC, ") + QStringLiteral(" DEMITIDOS.CODAFAST, ") +
           QStringLiteral(" DEMITIDOS.DTAVISO ") + QStringLiteral(" FROM ") + QStringLiteral("\"KRDD") + entidade +
           QStringLiteral("28.DBF\"") + QStringLiteral(" DEMITIDOS  ") + QStringLiteral(" INNER JOIN  ") +
           QStringLiteral("\"KRDD") + entidade + QStringLiteral("01.") + mesImp + QStringLiteral("\"") +
           QStringLiteral(" PESSOAL") + QStringLiteral(" ON(PESSOAL.MATRICULA = DEMITIDOS.MATRICULA)");
}

ConsultaAlteracoes consultaAdmissoes(const selection::SelectionState &s, const LimitesMes &l, bool comLotacao)
{
    ConsultaAlteracoes c;
    c.sql = s.condicoes.SQLSelecao;
    // With both days filled the text is expected to contain :DIAINI and :DIAFIM already, so only
    // the values change. This path returns early: comLotacao has no effect and no ORDER BY is
    // added.
    if (!s.periodo.MaskEditDiaINI.trimmed().isEmpty() && !s.periodo.MaskEditDiaFIM.trimmed().isEmpty()) {
        // The selection's own admission period becomes the month.
        c.parametros.insert(QStringLiteral("DIAINI"), l.inicio);
        c.parametros.insert(QStringLiteral("DIAFIM"), l.fim);
        return c;
    }
    // A selection without a condition has no WHERE to follow.
    c.sql += temCondicao(c.sql) ? QStringLiteral("\n AND (DTADMISSAO between :DTINI and :DTFIM) ")
                                : QStringLiteral("\n WHERE (DTADMISSAO between :DTINI and :DTFIM) ");
    // These conditions are glued on after a complete WHERE, so each non-empty one has to bring its
    // own leading AND. They must also come before the ORDER BY.
    if (comLotacao)
        c.sql += s.condicoes.CondicaoFiltroLotacao + s.condicoes.CondicaoFiltroLotacaoMarca;
    c.sql += QStringLiteral(" ORDER BY NOME");
    c.parametros.insert(QStringLiteral("DTINI"), l.inicio);
    c.parametros.insert(QStringLiteral("DTFIM"), l.fim);
    return c;
}

ConsultaAlteracoes consultaDemissoes(const QString &sqlDemitidos, const selection::SelectionState &s,
                                     const LimitesMes &l)
{
    ConsultaAlteracoes c;
    // The department conditions are added here in every case, unlike in consultaAdmissoes. They
    // follow the date test, so they too must start with their own connector; empty ones leave just
    // the date range.
    c.sql = sqlDemitidos + QStringLiteral(" WHERE (DTAFAST between :DTINI and :DTFIM)") +
            s.condicoes.CondicaoFiltroLotacao + s.condicoes.CondicaoFiltroLotacaoMarca +
            QStringLiteral(" order by DTAFAST");
    c.parametros.insert(QStringLiteral("DTINI"), l.inicio);
    c.parametros.insert(QStringLiteral("DTFIM"), l.fim);
    return c;
}

QString nomeVinculo(const std::array<QString, 9> &nomes, const QString &sistema)
{
    // The comparison is textual, so "3" gives nomes[2] but "03" or " 3" finds nothing; the caller
    // in this report trims the value first.
    for (int i = 1; i <= 9; ++i)
        if (sistema == QString::number(i))
            return nomes[size_t(i - 1)];
    return QString();
}

QString linhaAdmissao(const QString &matricula, const QString &funcao, const QString &vinculo, const QDate &admissao)
{
    const QChar s = QLatin1Char('|');
    // The widths are shared with linhaDemissao so that the columns line up. For texts that fit,
    // the blank ten-character field is where a termination shows its date, and the admission date
    // starts after 93 characters.
    return CompletaDireita(matricula, 9) + s + CompletaDireita(funcao, 30) + s +
           CompletaDireita(vinculo, 22) + s + CompletaDireita(QStringLiteral("Admissão"), 17) + s +
           QString(10, QLatin1Char(' ')) + s + DataCurta(admissao);
}

QString linhaDemissao(const QString &matricula, const QString &funcao, const QString &vinculo,
                      const QString &codafast, const QString &causafast, const QDate &afastamento)
{
    const QChar s = QLatin1Char('|');
    // Code and cause take 3 + 14 = 17 characters, the same as the "Admissão" field of the other
    // line. The date fills the ten characters left blank there, and the closing separator leaves
    // the admission column empty.
    return CompletaDireita(matricula, 9) + s + CompletaDireita(funcao, 30) + s +
           CompletaDireita(vinculo, 22) + s + CompletaDireita(codafast, 3) + CompletaDireita(causafast, 14) +
           s + CompletaDireita(DataCurta(afastamento), 10) + s;
}

double calcDeducao(const QVariant &numdepir, double deducaoPorDependente, const QVariant &salfam, const QVariant &inss)
{
    auto n = [](const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); };
    // For example, 2 dependants at 150 with SALFAM 50 and INSS 300 give 2 × 150 + 50 + 300 = 650.
    return n(numdepir) * deducaoPorDependente + n(salfam) + n(inss);
}

// Lays out the bands and installs the handlers; nothing is read from the database here. The
// selection is copied, so later changes to the caller's state do not reach the report, while the
// connection is kept by reference and must outlive it.
TRel_Gastos_Pessoal::TRel_Gastos_Pessoal(const selection::SelectionState &estado, DadosRelatorio dados,
                                         sql::Connection &db, QString entidade)
    : TRel_Geral(QStringLiteral("Rel_Gastos_Pessoal")), Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_db(db), m_entidade(std::move(entidade))
{
    title = QStringLiteral("Gastos com Pessoal");
    for (const char *c : {"MATRICULA", "NOME", "LOTACAO", "CODSECRETARIA", "CODSETOR", "SECRETARIA", "NOMEVINCULO",
                          "LOOK_TCMSECR"})
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 60);
    // INDICE is the row's position in m_servidores, where the amounts and all other columns are
    // kept; the dataset holds only what grouping and headings need.
    Qry_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;
    QRLabel1->enabled = false;

    TitleBand1 = addBand(report::BandType::Title, 128, QStringLiteral("TitleBand1"));
    QRLabelEmpresa = rotulo(TitleBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 500, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMES = rotulo(TitleBand1, QStringLiteral("QRLabelMES"), 500, 0, 150, 16);
    QRLabelMES->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelANO = rotulo(TitleBand1, QStringLiteral("QRLabelANO"), 655, 0, kLargura - 655, 16);
    QRLabelNomePref = rotulo(TitleBand1, QStringLiteral("QRLabelNomePref"), 0, 18, kLargura, 16,
                             QStringLiteral("DEMONSTRATIVO DE GASTOS COM PESSOAL"));
    QRLabelNomePref->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelNomePref->font.bold = true;
    QRLabelOrgao = rotulo(TitleBand1, QStringLiteral("QRLabelOrgao"), 0, 36, 360, 16);
    QRLabelSECRETARIA = rotulo(TitleBand1, QStringLiteral("QRLabelSECRETARIA"), 360, 36, kLargura - 360, 16);
    QRLabelUnidOrc = rotulo(TitleBand1, QStringLiteral("QRLabelUnidOrc"), 0, 54, 360, 16);
    QRLabelSetor = rotulo(TitleBand1, QStringLiteral("QRLabelSetor"), 360, 54, kLargura - 360, 16);
    QRLabelRemumtot = rotulo(TitleBand1, QStringLiteral("QRLabelRemumtot"), 0, 76, 240, 16);
    QRLabelinss = rotulo(TitleBand1, QStringLiteral("QRLabelinss"), 240, 76, 240, 16);
    QRLabelimposto = rotulo(TitleBand1, QStringLiteral("QRLabelimposto"), 480, 76, kLargura - 480, 16);
    QRLabelirrf = rotulo(TitleBand1, QStringLiteral("QRLabelirrf"), 0, 94, 240, 16);
    QRLabelsalfam = rotulo(TitleBand1, QStringLiteral("QRLabelsalfam"), 240, 94, 240, 16);
    QRLabelqtd = rotulo(TitleBand1, QStringLiteral("QRLabelqtd"), 480, 94, kLargura - 480, 16);
    TitleBand1->frame.bottom = true;

    PageHeaderBand1->enabled = false; // the column titles head every page
    auto *colunas = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    // Nine edges bound eight columns: column i runs from x[i] to x[i + 1], so NOME is 292 - 52 =
    // 240 wide. Titles and detail labels share these edges, and columns from index 3 on are
    // amounts, aligned right.
    const double x[] = {0, 52, 292, 380, 450, 515, 580, 645, kLargura};
    const char *titulos[] = {"MATRÍC.", "NOME", "VÍNCULO", "REMUNER.", "INSS", "PREVID.", "IRRF", "SAL.FAM."};
    for (int i = 0; i < 8; ++i) {
        auto *l = rotulo(colunas, QStringLiteral("QRLabelTit%1").arg(i + 1), x[i], 2, x[i + 1] - x[i], 16,
                         QString::fromUtf8(titulos[i]));
        l->font.pointSize = 7;
        l->font.bold = true;
        if (i >= 3)
            l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // A new group starts when CODSECRETARIA changes between neighbouring rows, so servants must be
    // added already grouped; otherwise one secretaria gets several headings.
    QRGroup1 = addGroup(QStringLiteral("CODSECRETARIA"), 18, 0, QStringLiteral("QRGroup1"));
    auto *sec = rotulo(QRGroup1, QStringLiteral("QRLabelGrupo"), 0, 2, kLargura, 14);
    sec->font.bold = true;
    QRGroup1->beforePrint = [this, sec](report::Band &, bool &) {
        auto campo = [this](const char *c) { return Qry_Pessoal.fieldByName(QLatin1String(c))->asString(); };
        const QString tcm = campo("LOOK_TCMSECR");
        // The TCM part is left out when the secretaria has no code, which avoids an empty pair of
        // brackets.
        sec->caption = campo("CODSECRETARIA") + QStringLiteral(" - ") + campo("SECRETARIA") +
                       (tcm.isEmpty() ? QString() : QStringLiteral("  (TCM ") + tcm + QLatin1Char(')'));
    };
    DetailBand1->height = 14;
    for (int i = 0; i < 8; ++i) {
        // Two units less than the column width keep a right-aligned amount from touching the next
        // column.
        m_det[i] = rotulo(DetailBand1, QStringLiteral("QRDBText%1").arg(i + 1), x[i], 0, x[i + 1] - x[i] - 2, 14);
        m_det[i]->font.pointSize = 7;
        if (i >= 3)
            m_det[i]->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    // The closing part is a chain: the summary, its child with the changes, and that child's own
    // child with the deductions. This nesting sets the print order.
    SummaryBand1 = addBand(report::BandType::Summary, 20, QStringLiteral("SummaryBand1"));
    SummaryBand1->frame.top = true;
    rotulo(SummaryBand1, QStringLiteral("QRLabelAlteracoes"), 0, 4, kLargura, 14,
           QStringLiteral("ALTERAÇÕES DO MÊS (ADMISSÕES E DEMISSÕES)"))
        ->font.bold = true;
    QRChildBand1 = addChildBand(SummaryBand1, 4, QStringLiteral("QRChildBand1"));
    mmALTERACAO = memo(QRChildBand1, QStringLiteral("mmALTERACAO"), 0, 0, kLargura);
    QRBand3 = addChildBand(QRChildBand1, 24, QStringLiteral("QRBand3"));
    rotulo(QRBand3, QStringLiteral("QRLabelIRRF"), 0, 6, kLargura, 14,
           QStringLiteral("IMPOSTO DE RENDA RETIDO NA FONTE - DEDUÇÕES"))
        ->font.bold = true;
    QRMemoIRRF = memo(QRBand3, QStringLiteral("QRMemoIRRF"), 0, 22, kLargura);

    // The handlers capture this, so the report must stay at the same address from here until
    // printing ends.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
    DetailBand1->afterPrint = [this](report::Band &, bool) { DetailBand1AfterPrint(); };
    // The text is made just before the band prints because the change lists are filled only after
    // the last servant.
    QRChildBand1->beforePrint = [this](report::Band &, bool &) { mmALTERACAO->lines = listaAlteracoes(); };
    QRBand3->beforePrint = [this](report::Band &, bool &) { QRMemoIRRF->lines = linhasIRRF(); };
    QRChildBand1->afterPrint = [this](report::Band &, bool) {
        // The changes are prepared for one listing only.
        QRY_Adm_Dem.clear();
        Qry_Demissao.clear();
        posAdmissao = posDemissao = 0;
    };
}

void TRel_Gastos_Pessoal::adiciona(const QVariantMap &linha)
{
    auto t = [&](const char *c) { return linha.value(QLatin1String(c)).toString().trimmed(); };
    const QString lotacao = t("LOTACAO");
    const CamposFuncionario c = camposFuncionario(lotacao, t("SISTEMA"), m_dados);
    // The values must follow the order of the field definitions in the constructor. INDICE is the
    // list size before the map is appended, so the first servant gets 0; appending to m_servidores
    // first would shift every index by one.
    Qry_Pessoal.appendRecord({t("MATRICULA"), t("NOME"), lotacao, c.CODSECRETARIA, c.CODSETOR, c.SECRETARIA,
                              c.NOMEVINCULO, linha.value(QStringLiteral("LOOK_TCMSECR")).toString().trimmed(),
                              int(m_servidores.size())});
    m_servidores << linha;
}

void TRel_Gastos_Pessoal::QuickRepBeforePrint()
{
    // Rebuilt at each start, so a value set on SQLDemitidos beforehand is replaced. The personnel
    // table is that of ComboBoxMesImp, or of the selected month when that is empty.
    SQLDemitidos = sqlDemitidos(m_estado.condicoes.SQLColunasPessoal, m_entidade,
                                m_estado.periodo.ComboBoxMesImp.isEmpty() ? m_estado.periodo.ComboBoxMes
                                                                          : m_estado.periodo.ComboBoxMesImp);
    // Emptying the lists and positions lets the same report be printed again without changes left
    // over from an earlier pass.
    QRY_Adm_Dem.clear();
    Qry_Demissao.clear();
    posAdmissao = posDemissao = 0;
    Qry_Pessoal.first();
}

void TRel_Gastos_Pessoal::DetailBand1BeforePrint()
{
    // The current dataset row leads through INDICE to the full map, so the reference is valid only
    // while m_servidores is not changed. A missing or null amount converts to 0 and prints as
    // zero.
    const QVariantMap &s = m_servidores.at(Qry_Pessoal.fieldByName(QStringLiteral("INDICE"))->asInteger());
    auto n = [&](const char *c) { return valor(s.value(QLatin1String(c)).toDouble()); };
    m_det[0]->caption = s.value(QStringLiteral("MATRICULA")).toString().trimmed();
    m_det[1]->caption = s.value(QStringLiteral("NOME")).toString().trimmed();
    m_det[2]->caption = Qry_Pessoal.fieldByName(QStringLiteral("NOMEVINCULO"))->asString();
    m_det[3]->caption = n("REMUNTOT");
    m_det[4]->caption = n("INSS");
    m_det[5]->caption = n("IMPOSTO");
    m_det[6]->caption = n("IRRF");
    m_det[7]->caption = n("SALFAM");
}

// Runs after each servant but acts only on the last row, where recNo reaches recordCount. That is
// early enough for the summary's child bands, which need the lists.
void TRel_Gastos_Pessoal::DetailBand1AfterPrint()
{
    // The changes are the month's, whatever the servant: prepared once, after the last servant.
    if (Qry_Pessoal.recNo() >= Qry_Pessoal.recordCount())
        preparaAlteracoes(false);
}

// Replaces both lists and rewinds their positions. It relies on SQLDemitidos, which
// QuickRepBeforePrint sets, so calling it earlier would send a termination query without its
// SELECT. comLotacao affects the admissions alone.
void TRel_Gastos_Pessoal::preparaAlteracoes(bool comLotacao)
{
    const LimitesMes l = limitesDoMes(m_estado.periodo.ComboBoxMesIndice, m_estado.periodo.Ano);
    const ConsultaAlteracoes adm = consultaAdmissoes(m_estado, l, comLotacao);
    QRY_Adm_Dem = porNome(m_db.select(adm.sql, adm.parametros));
    const ConsultaAlteracoes dem = consultaDemissoes(SQLDemitidos, m_estado, l);
    Qry_Demissao = porNome(m_db.select(dem.sql, dem.parametros));
    posAdmissao = posDemissao = 0;
}

// Consumes the two lists through the member positions, admissions first. A second call therefore
// returns nothing until the positions are reset or the changes are prepared again.
QStringList TRel_Gastos_Pessoal::listaAlteracoes()
{
    QStringList linhas;
    auto t = [](const QVariantMap &m, const char *c) { return m.value(QLatin1String(c)).toString().trimmed(); };
    for (; posAdmissao < QRY_Adm_Dem.size(); ++posAdmissao) {
        const QVariantMap &m = QRY_Adm_Dem[posAdmissao];
        linhas << linhaAdmissao(t(m, "MATRICULA"), m_dados.cargos.value(t(m, "FUNCAO")),
                                nomeVinculo(m_dados.nomesVinculo, t(m, "SISTEMA")),
                                m.value(QStringLiteral("DTADMISSAO")).toDate());
    }
    for (; posDemissao < Qry_Demissao.size(); ++posDemissao) {
        const QVariantMap &m = Qry_Demissao[posDemissao];
        linhas << linhaDemissao(t(m, "MATRICULA"), m_dados.cargos.value(t(m, "FUNCAO")),
                                nomeVinculo(m_dados.nomesVinculo, t(m, "SISTEMA")), t(m, "CODAFAST"),
                                t(m, "CAUSAFAST"), m.value(QStringLiteral("DTAFAST")).toDate());
    }
    return linhas;
}

QStringList TRel_Gastos_Pessoal::linhasIRRF() const
{
    QStringList linhas;
    // The heading uses the same widths as the lines below, 10, 36, 5 and four times 13; a change
    // to one must be made in both for the columns to stay aligned.
    linhas << CompletaDireita(QStringLiteral("MATRÍCULA"), 10) + CompletaDireita(QStringLiteral("NOME"), 36) +
                  CompletaEsquerda(QStringLiteral("DEP."), 5) + CompletaEsquerda(QStringLiteral("SAL.FAM."), 13) +
                  CompletaEsquerda(QStringLiteral("INSS"), 13) + CompletaEsquerda(QStringLiteral("DEDUÇÃO"), 13) +
                  CompletaEsquerda(QStringLiteral("IRRF"), 13);
    for (const QVariantMap &s : m_servidores) {
        // A missing or null IRRF converts to 0 and is skipped as well.
        if (s.value(QStringLiteral("IRRF")).toDouble() == 0)
            continue;
        // NUMDEPIR_1 is preferred whenever the map has that key, even if its value is null, in
        // which case the servant counts as having no dependants.
        const QVariant numdepir = s.contains(QStringLiteral("NUMDEPIR_1")) ? s.value(QStringLiteral("NUMDEPIR_1"))
                                                                            : s.value(QStringLiteral("NUMDEPIR"));
        const double deducao = calcDeducao(numdepir, DeducaoPorDependente, s.value(QStringLiteral("SALFAM")),
                                           s.value(QStringLiteral("INSS")));
        linhas << CompletaDireita(s.value(QStringLiteral("MATRICULA")).toString().trimmed(), 10) +
                      CompletaDireita(s.value(QStringLiteral("NOME")).toString().trimmed(), 36) +
                      CompletaEsquerda(QString::number(numdepir.toInt()), 5) +
                      CompletaEsquerda(valor(s.value(QStringLiteral("SALFAM")).toDouble()), 13) +
                      CompletaEsquerda(valor(s.value(QStringLiteral("INSS")).toDouble()), 13) +
                      CompletaEsquerda(valor(deducao), 13) +
                      CompletaEsquerda(valor(s.value(QStringLiteral("IRRF")).toDouble()), 13);
    }
    return linhas;
}

// Loads everything the report needs, then previews it. The title prints before the servants, so
// its totals are summed here while the rows are added rather than during printing.
void TRel_Gastos_Pessoal::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas selecionadas = kinds::linhasSelecionadas(c);
    // A negative index means the month has not been resolved yet. It is derived from the month's
    // number, for example 3 gives 2, and must be set before the report is constructed, since the
    // report copies the selection and limitesDoMes needs it.
    if (s.periodo.ComboBoxMesIndice < 0)
        s.periodo.ComboBoxMesIndice = selection::monthNumber(s.periodo.ComboBoxMes).toInt() - 1;

    // The court code of each secretaria (its department row "xxx000").
    QHash<QString, QString> tcm;
    const QString departamentos = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), c.entityCode, s.periodo.ComboBoxMes);
    // Without the month's department table, or without its CODIGO or TCM column, the map stays
    // empty and the group headings show no court code.
    if (kinds::existeArquivo(c.folder, departamentos)) {
        const sql::Result r = c.connection->select(
            AjustaNomeTabelas(QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" L"), c.entityCode, s.periodo.ComboBoxMes));
        const int codigo = r.columnIndex(QStringLiteral("CODIGO")), col = r.columnIndex(QStringLiteral("TCM"));
        if (codigo >= 0 && col >= 0)
            for (const QVariantList &l : r.rows)
                tcm.insert(l.value(codigo).toString().trimmed(), l.value(col).toString().trimmed());
    }

    TRel_Gastos_Pessoal rel(s, DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes),
                            *c.connection, c.entityCode);
    // Without a reference value the deduction per dependant is 0, leaving SALFAM and INSS as the
    // whole deduction.
    rel.DeducaoPorDependente =
        carregaReferenciasFolha(*c.connection, c.entityCode, s.periodo.ComboBoxMes).deducaoPorDependente.value_or(0);
    QList<QVariantMap> servidores;
    for (qsizetype l = 0; l < selecionadas.size(); ++l) {
        QVariantMap m = selecionadas.mapa(l);
        // The first three characters identify the secretaria, so LOTACAO "012345" looks up
        // "012000"; a code not in the map gives an empty text.
        m.insert(QStringLiteral("LOOK_TCMSECR"),
                 tcm.value(m.value(QStringLiteral("LOTACAO")).toString().trimmed().left(3) + QStringLiteral("000")));
        servidores << m;
    }
    // Grouped by secretaria, by name inside each.
    std::stable_sort(servidores.begin(), servidores.end(), [](const QVariantMap &a, const QVariantMap &b) {
        // "012300" and "012100" compare as equal here, and the stable sort then keeps them in the
        // order of the selection. An ordinary sort could mix up the names within a secretaria.
        return a.value(QStringLiteral("LOTACAO")).toString().trimmed().left(3) <
               b.value(QStringLiteral("LOTACAO")).toString().trimmed().left(3);
    });
    double remuneracao = 0, inss = 0, imposto = 0, irrf = 0, salfam = 0;
    for (const QVariantMap &m : servidores) {
        // Totals come from the same maps that are handed to adiciona, so they match the printed
        // lines; null amounts add 0.
        remuneracao += m.value(QStringLiteral("REMUNTOT")).toDouble();
        inss += m.value(QStringLiteral("INSS")).toDouble();
        imposto += m.value(QStringLiteral("IMPOSTO")).toDouble();
        irrf += m.value(QStringLiteral("IRRF")).toDouble();
        salfam += m.value(QStringLiteral("SALFAM")).toDouble();
        rel.adiciona(m);
    }
    rel.QRLabelMES->caption = s.periodo.NomeMesSelecionado.isEmpty() ? selection::monthName(s.periodo.ComboBoxMes)
                                                                     : s.periodo.NomeMesSelecionado;
    rel.QRLabelANO->caption = QStringLiteral("/ ") + s.periodo.Ano;
    const QString filtro = descricaoFiltro(s.filtro);
    // A blank filter description means no restriction to show, so the title reads GERAL.
    rel.QRLabelOrgao->caption = filtro.trimmed().isEmpty() ? QStringLiteral("GERAL") : filtro;
    rel.QRLabelRemumtot->caption = QStringLiteral("REMUNERAÇÃO: ") + valor(remuneracao);
    rel.QRLabelinss->caption = QStringLiteral("INSS: ") + valor(inss);
    rel.QRLabelimposto->caption = QStringLiteral("PREVIDÊNCIA MUNICIPAL: ") + valor(imposto);
    rel.QRLabelirrf->caption = QStringLiteral("IRRF: ") + valor(irrf);
    rel.QRLabelsalfam->caption = QStringLiteral("SALÁRIO FAMÍLIA: ") + valor(salfam);
    rel.QRLabelqtd->caption = QStringLiteral("SERVIDORES: ") + QString::number(selecionadas.size());
    // The captions have to be complete by now, and rel must stay alive during the preview because
    // its handlers run then and still use the connection.
    preview(rel);
}

} // namespace krd::reports
