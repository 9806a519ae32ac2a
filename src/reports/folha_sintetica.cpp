/*
 * Lays out a landscape payroll list with one line per servant, a new page per department, a count
 * of records and signature lines at the end of each department. The constructor builds the bands
 * once and hangs callbacks on them; these fill the captions while the report is laid out. The full
 * rows stay in m_linhas, while Qry_Pessoal holds their row number and department in printing
 * order, and atual() joins the two. run() reads and orders the selection, loads the references and
 * the posts' hours, adds the rows and then opens the preview, since the callbacks read all of that
 * during layout.
 */
#include "reports/folha_sintetica.h"

#include "common/numberformat.h"
#include "common/text.h"
#include "data/leitura_campos.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"

namespace krd::reports {

namespace {

report::Shape *linha(report::Band *b, const QString &nome, double x, double y, double w)
{
    auto *s = b->add<report::Shape>(nome, x, y, w, 1);
    s->shape = report::ShapeKind::HorizontalLine;
    return s;
}

} // namespace

// A row counts as unprocessed when net pay is zero, no absences are recorded and there is no note.
// A servant with LIQUIDO 0 but NUMFALTAS 30 is thus printed with his zero amounts, because the
// absences explain them.
bool semProcessamento(const QVariantMap &linha)
{
    return numero(linha, "LIQUIDO") == 0 && numero(linha, "NUMFALTAS") == 0 && texto(linha, "OBS").isEmpty();
}

// The servant's own hours win over those of the post: HORTRAB "20" with a post of "40" gives "20",
// and an empty HORTRAB gives "40". If both are empty the column stays blank.
QString cargaHoraria(const QVariantMap &linha, const QString &cargaDoCargo)
{
    const QString h = texto(linha, "HORTRAB");
    return h.isEmpty() ? cargaDoCargo.trimmed() : h;
}

// The body reads m_dados and m_ref because the parameters were moved into them. The callbacks set
// below capture this, so they work on this very object and it must outlive the layout.
TRel_FolhaS::TRel_FolhaS(const selection::SelectionState &estado, DadosRelatorio dados,
                         ReferenciasFolha referencias, const PrintSettings &config)
    : TRel_Geral(QStringLiteral("Rel_FolhaS")), Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_ref(std::move(referencias)), m_config(config)
{
    title = QStringLiteral("Folha de Pagamento por Dotação");
    // The orientation is set before the width is measured: the page number and the signature
    // column are placed from largura once, here, and would not follow a later change.
    page.landscape = true;
    const double largura = page.width() - page.leftMargin - page.rightMargin;
    // The data set carries just what the group break needs plus the key to the full row; a new
    // printed column is read from atual() and needs no field here.
    Qry_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    Qry_Pessoal.addFieldDef(QStringLiteral("LOTACAO"), ds::FieldType::String, 20);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 76;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 600, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 0, 18, 600, 16,
                            QStringLiteral("FOLHA DE PAGAMENTO - ") + estado.periodo.NomeMesSelecionado +
                                QLatin1Char('/') + estado.periodo.Ano);
    QRLabelMes_Ano->font.bold = true;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 38, 800, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 56, 800, 16);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), largura - 80, 0, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), largura - 40, 0, 40, 16, {}, true);

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 30, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    QList<report::Label *> cabecalhos{
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab1"), 0, 2, 60, 26, QStringLiteral("MATRÍCULA")),
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab2"), 62, 2, 200, 26, QStringLiteral("NOME")),
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab3"), 264, 2, 130, 26, QStringLiteral("CARGO")),
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab4"), 396, 2, 30, 26, QStringLiteral("C.H."),
               true)};
    // The null entry marks the column whose heading is known at layout time, when
    // ColumnHeaderBand1's callback writes the tax name. The order must match `colunas` in the
    // detail callback.
    const char *const titulos[] = {"SALÁRIO", "PROVENTOS", "INSS", "IRRF", nullptr, "LÍQUIDO"};
    // Columns are 74 apart and 72 wide: the fifth starts at 430 + 4 * 74 = 726 and the sixth ends
    // at 800 + 72 = 872, just before the signature column at 880.
    for (int i = 0; i < 6; ++i) {
        report::Label *l = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCabValor%1").arg(i), 430 + i * 74,
                                  2, 72, 26, titulos[i] ? QString::fromUtf8(titulos[i]) : QString(), true);
        if (!titulos[i]) {
            QRLImpMunicipal = l;
            l->name = QStringLiteral("QRLImpMunicipal");
            l->wordWrap = true; // a long name takes two lines
        }
        cabecalhos << l;
    }
    QRLabel13 = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabel13"), 880, 2, largura - 880, 26,
                       QStringLiteral("ASSINATURA"));
    cabecalhos << QRLabel13;
    for (report::Label *l : cabecalhos)
        l->font.pointSize = 7;

    // The group breaks when LOTACAO changes from one row to the next, so rows must arrive grouped
    // by department; a department that comes back later would get a second group with its own page
    // and count.
    QRGroup1 =
        addGroup(QStringLiteral("LOTACAO"), 1, 24, QStringLiteral("QRGroup1"), QStringLiteral("QRBand1"));
    QRGroup1->forceNewPage = true;
    QRBand1 = band(QStringLiteral("QRBand1"));
    QRBand1->frame.top = true;
    QRLabelQTD_REG = rotulo(QRBand1, QStringLiteral("QRLabelQTD_REG"), 0, 4, 400, 16);
    QRLabelQTD_REG->font.bold = true;
    // The signers' job titles start at y + 16 = 56 and are 14 high, so they end exactly at 70; a
    // lower band would cut them.
    ChildBandAssinatura = addChildBand(QRBand1, 70, QStringLiteral("ChildBandAssinatura"));
    const double y = 40;
    QRShape45 = linha(ChildBandAssinatura, QStringLiteral("QRShape45"), 20, y, 260);
    QRLabelNome_E = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelNome_E"), 20, y + 2, 260, 14);
    QRLabelCargo_E = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelCargo_E"), 20, y + 16, 260, 14);
    QRShapeFixo = linha(ChildBandAssinatura, QStringLiteral("QRShapeFixo"), 380, y, 260);
    QRLabelNOMEFixo = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelNOMEFixo"), 380, y + 2, 260, 14);
    QRLabelCARGOFixo = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelCARGOFixo"), 380, y + 16, 260, 14);
    QRShape46 = linha(ChildBandAssinatura, QStringLiteral("QRShape46"), 740, y, 260);
    QRLabelNome_D = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelNome_D"), 740, y + 2, 260, 14);
    QRLabelCargo_D = rotulo(ChildBandAssinatura, QStringLiteral("QRLabelCargo_D"), 740, y + 16, 260, 14);
    for (report::Label *l :
         {QRLabelNome_E, QRLabelCargo_E, QRLabelNOMEFixo, QRLabelCARGOFixo, QRLabelNome_D, QRLabelCargo_D})
        l->alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    DetailBand1->height = 16;
    QRLabelMatricula = rotulo(DetailBand1, QStringLiteral("QRLabelMatricula"), 0, 0, 60, 16);
    QRLabelNome = rotulo(DetailBand1, QStringLiteral("QRLabelNome"), 62, 0, 200, 16);
    QRLabelCargo = rotulo(DetailBand1, QStringLiteral("QRLabelCargo"), 264, 0, 130, 16);
    QRLabelCARGAHOR = rotulo(DetailBand1, QStringLiteral("QRLabelCARGAHOR"), 396, 0, 30, 16, {}, true);
    // Same positions and widths as the headings above; change both together or the amounts drift
    // from their titles.
    for (int i = 0; i < 6; ++i)
        valores[size_t(i)] =
            rotulo(DetailBand1, QStringLiteral("QRExpr%1").arg(i + 1), 430 + i * 74, 0, 72, 16, {}, true);
    // Lies over the six amount columns, from 430 to 874. The detail callback enables either this
    // label or the amounts, so they do not print on top of each other.
    QRLabelSEMPROC = rotulo(DetailBand1, QStringLiteral("QRLabelSEMPROC"), 430, 0, 444, 16,
                            QStringLiteral("*** SEM PROCESSAMENTO ***"));
    QRLabelSEMPROC->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    // At 30 the line is below the normal row height of 16, so it needs the taller row of 41 that
    // the report's beforePrint sets along with enabling it.
    QRShape37 = linha(DetailBand1, QStringLiteral("QRShape37"), 880, 30, largura - 880);
    for (report::Label *l : {QRLabelMatricula, QRLabelNome, QRLabelCargo, QRLabelCARGAHOR, QRLabelSEMPROC})
        l->font.pointSize = 7;
    for (report::Label *l : valores)
        l->font.pointSize = 7;

    // Counters and the cursor are reset here and not in the constructor, so that laying out the
    // same report again starts from page 1 and the first servant.
    beforePrint = [this](report::Report &) {
        m_pagina = 0;
        m_lotacaoPagina.clear();
        m_quantidade = 0;
        const bool assinaFunc = m_config.CheckBoxAssFunc_Folha;
        DetailBand1->height = assinaFunc ? 41 : 16;
        QRShape37->enabled = assinaFunc;
        QRLabel13->enabled = assinaFunc;
        ChildBandAssinatura->height = m_config.CheckBoxAssGest_Folha ? 150 : 70;
        Qry_Pessoal.first();
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        QRLabelSecretaria->caption.clear();
        QRLabelSetor->caption.clear();
        QRLabelSetor->enabled = true;
        // With no servants there is no current record for atual() to read, so the header keeps its
        // blank captions.
        if (Qry_Pessoal.recordCount() == 0)
            return;
        const QVariantMap s = atual();
        const QString lotacao = texto(s, "LOTACAO");
        const CamposFuncionario c = camposFuncionario(lotacao, texto(s, "SISTEMA"), m_dados);
        QRLabelSecretaria->caption = c.CODSECRETARIA + QStringLiteral(". ") + c.SECRETARIA;
        QRLabelSetor->caption = c.CODSETOR + QStringLiteral(". ") + m_dados.lotacoes.value(lotacao);
        // A final summary over no particular department is headed "Geral" and hides the sector
        // line. With a department typed in the filter, the names set above stay.
        if (m_estado.opcoes.RBFolha_ResumoFinal && m_estado.filtro.EdLot.trimmed().isEmpty()) {
            QRLabelSecretaria->caption = QStringLiteral("Geral");
            QRLabelSetor->enabled = false;
        }
        QRLabelSetor->caption = setorComDotacao(QRLabelSetor->caption, m_ref.obsLotacao.value(lotacao));
        // Pages are numbered within each department: pages for A, A, B print 01, 02, 01. An empty
        // department on the first page matches the cleared m_lotacaoPagina, but m_pagina is 0
        // then, so it still gets 1.
        m_pagina = lotacao == m_lotacaoPagina ? m_pagina + 1 : 1;
        m_lotacaoPagina = lotacao;
        QRLabelNum_Pag->caption = formatFloat(u"00", m_pagina);
    };
    ColumnHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        QRLImpMunicipal->caption =
            m_ref.nomeImpost.trimmed().isEmpty() ? QStringLiteral("Imp.Mun") : m_ref.nomeImpost;
    };
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        const QVariantMap s = atual();
        // Counts each detail row, unprocessed ones included; QRBand1 prints the number and sets it
        // back to zero.
        ++m_quantidade;
        const bool semProc = semProcessamento(s);
        QRLabelSEMPROC->enabled = semProc;
        QRLabelMatricula->caption = textoMatricula(texto(s, "MATRICULA"), texto(s, "CODIGOFUN"),
                                                   m_ref.obsEntidade, m_estado.opcoes.CheckBoxTrocaMatricula);
        QRLabelNome->caption = texto(s, "NOME");
        QRLabelCargo->caption = m_dados.cargos.value(texto(s, "FUNCAO"));
        QRLabelCARGAHOR->caption = cargaHoraria(s, cargaDosCargos.value(texto(s, "FUNCAO")));
        // One column name per entry of `valores`, in heading order; the loop runs over
        // valores.size(), so the two must keep the same length.
        const char *const colunas[] = {"SALARIO", "REMUNTOT", "INSS", "IRRF", "IMPOSTO", "LIQUIDO"};
        for (size_t i = 0; i < valores.size(); ++i) {
            valores[i]->enabled = !semProc;
            valores[i]->caption = formatFloat(u"#,##0.00", numero(s, colunas[i]));
        }
    };
    QRBand1->beforePrint = [this](report::Band &, bool &) {
        QRLabelQTD_REG->caption = QStringLiteral("Total de Registros ==>  ") + QString::number(m_quantidade);
        // Zeroed after printing so that the next department starts its own count.
        m_quantidade = 0;
    };
    ChildBandAssinatura->beforePrint = [this](report::Band &, bool &) {
        // Enabled flags persist from one group to the next, so all three signature blocks are
        // switched off first and then just those with a name come back on.
        for (report::Element *e : std::initializer_list<report::Element *>{
                 QRLabelNome_E, QRLabelCargo_E, QRShape45, QRLabelNome_D, QRLabelCargo_D, QRShape46,
                 QRLabelNOMEFixo, QRLabelCARGOFixo, QRShapeFixo})
            e->enabled = false;
        if (!m_config.CheckBoxAssGest_Folha)
            return;
        const Assinantes a = assinantesDoGrupo(texto(atual(), "LOTACAO"), m_ref.entidade, m_ref.assinantes);
        QRLabelNome_E->caption = a.esquerda.linha1;
        QRLabelCargo_E->caption = a.esquerda.linha2;
        QRLabelNome_D->caption = a.direita.linha1;
        QRLabelCargo_D->caption = a.direita.linha2;
        // The fixed signer in the middle depends on the name alone: a job title configured without
        // a name is not printed.
        if (!m_config.EditNomeAssinatura_Folha.trimmed().isEmpty()) {
            QRLabelNOMEFixo->caption = m_config.EditNomeAssinatura_Folha.trimmed();
            QRLabelCARGOFixo->caption = m_config.EditCargoAssinatura_Folha.trimmed();
            QRLabelNOMEFixo->enabled = QRLabelCARGOFixo->enabled = QRShapeFixo->enabled = true;
        }
        // A side without a name loses its line and title too, so no empty signature line is left.
        QRLabelNome_E->enabled = QRLabelCargo_E->enabled = QRShape45->enabled =
            !QRLabelNome_E->caption.isEmpty();
        QRLabelNome_D->enabled = QRLabelCargo_D->enabled = QRShape46->enabled =
            !QRLabelNome_D->caption.isEmpty();
    };
}

// Needs Qry_Pessoal to stand on a record, whose INDICE is the row number in m_linhas. The
// const_cast lets this const method look the field up; it reads the value and changes nothing.
QVariantMap TRel_FolhaS::atual() const
{
    return m_linhas.mapa(
        const_cast<ds::MemDataSet &>(Qry_Pessoal).fieldByName(QStringLiteral("INDICE"))->asInteger());
}

void TRel_FolhaS::adiciona(const QVariantMap &linha)
{
    m_linhas.acrescenta(linha);
    // The row must already be stored, because registra() reads its department back from m_linhas;
    // size - 1 is the row just appended.
    registra(m_linhas.size() - 1);
}

void TRel_FolhaS::adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem)
{
    // juntaLinhas puts the rows into m_linhas and yields the numbers they have there, which is
    // what registra() expects, not their numbers in the incoming set.
    for (const qsizetype i : kinds::juntaLinhas(m_linhas, std::move(linhas), ordem))
        registra(i);
}

void TRel_FolhaS::registra(qsizetype linha)
{
    // Records are printed in the order they are appended, whatever the row number. The department
    // is trimmed so that "01" and "01 " do not break into two groups.
    Qry_Pessoal.appendRecord({int(linha), m_linhas.texto(linha, QStringLiteral("LOTACAO")).trimmed()});
}

void TRel_FolhaS::run(kinds::Context &c)
{
    // The registration swap of the sheets and lists is a saved setting.
    if (c.config.CheckBoxTrocaMatricula)
        c.selection.opcoes.CheckBoxTrocaMatricula = true;
    kinds::LinhasSelecionadas linhas = kinds::linhasDaSelecaoPorColuna(c);
    const kinds::LinhasSelecionadas::Coluna lotacao = linhas.coluna(QStringLiteral("LOTACAO"));
    // Sorted by the same trimmed department that registra() stores, so the order agrees with the
    // group breaks. It has to be worked out before `linhas` is moved away below.
    const std::vector<qsizetype> ordem =
        kinds::ordemPorChave(linhas, [&](qsizetype i) { return linhas.texto(i, lotacao).trimmed(); });
    const QString mes = c.selection.periodo.ComboBoxMes;
    TRel_FolhaS rel(c.selection, DadosRelatorio::carrega(*c.connection, c.entityCode, mes),
                    carregaReferenciasFolha(*c.connection, c.entityCode, mes), c.config);
    const QString cargos = AjustaNomeTabelas(QStringLiteral("KRDDXX05.MMM"), c.entityCode, mes);
    // The table of posts may be missing for the month; the hours column then shows just what the
    // servants' own rows carry.
    if (kinds::existeArquivo(c.folder, cargos)) {
        const sql::Result r = c.connection->select(QStringLiteral("SELECT CODIGO, HORATRAB FROM \"") +
                                                   cargos + QStringLiteral("\" CARGOS"));
        // Codes are trimmed to serve as keys for the lookup by FUNCAO in the detail callback.
        for (const QVariantList &l : r.rows)
            rel.cargaDosCargos.insert(l.value(0).toString().trimmed(), l.value(1).toString().trimmed());
    }
    rel.adiciona(std::move(linhas), ordem);
    preview(rel);
}

} // namespace krd::reports
