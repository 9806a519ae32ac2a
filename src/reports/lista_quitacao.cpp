/*
 * Lays out a list of servants with account, amount and a line to sign on, broken by department or
 * school when the order asks for it. The data set carries just a position and a group key; the
 * bands fetch the full row by that position through linhaAtual(), from rows held in memory or from
 * a FonteLinhas. run() counts the rows, opens the streamed query, hands it to the report and
 * previews it. The count and total grow in the detail band and are cleared by the footer, while
 * m_cabecalho carries the page number from one page to the next.
 */
#include "reports/lista_quitacao.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/leitura_campos.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "reports/preview.h"

namespace krd::reports {

namespace {

constexpr double kLargura = 717;

// Looks at characters 4 to 6 of the code: "012000" is true, "012001" false, and a code too short
// to have them, or an empty one, is false.
bool secretariaInteira(const QString &edLot)
{
    return edLot.trimmed().mid(3, 3) == QLatin1String("000");
}

} // namespace

// The tag matters for the 13th salary alone; with decimo set, a tag other than 8 or 9 gives 0. A
// null or missing column counts as 0 too.
double valorQuitacao(const QVariantMap &linha, bool decimo, int tag)
{
    if (!decimo)
        return numero(linha, "LIQUIDO");
    if (tag == 8)
        return numero(linha, "ADIANTA13");
    if (tag == 9)
        return numero(linha, "LIQUIDO13");
    return 0;
}

namespace {

// The column the list is grouped by (none for the other orders).
const char *colunaDoGrupo(int ordem)
{
    // This choice feeds the ORDER BY in run() as well as the GRUPO field, and the two must agree
    // or the rows of one group would not come together. Callers have to test for the null.
    return ordem == 0 ? "LOTACAO" : ordem == 1 ? "CODESC" : nullptr;
}

} // namespace

QString chaveQuitacao(const QVariantMap &linha, int ordem)
{
    const char *coluna = colunaDoGrupo(ordem);
    return coluna ? texto(linha, coluna) : QString();
}

// Keeps pagina and chave between calls, so it must be called once for each page, in printing
// order.
CabecalhoQuitacao::Legendas CabecalhoQuitacao::antesDaPagina(int ordem, const Linha &linha,
                                                             const QString &edLot, const DadosRelatorio &d)
{
    Legendas l;
    const QString secretaria = linha.campos.CODSECRETARIA + QStringLiteral(" - ") + linha.campos.SECRETARIA;
    if (ordem == 1) {
        const QString codesc = linha.CODESC.trimmed();
        if (!codesc.isEmpty()) {
            // The code is cut in threes: "001002003" looks up 001, 002 and 003 for the three
            // captions. A level that is absent or not in escolas leaves its caption empty.
            QString *destinos[] = {&l.secretaria, &l.setor, &l.loc1};
            for (int n = 0; n < 3; ++n) {
                const QString nivel = codesc.mid(n * 3, 3);
                const auto e = d.escolas.constFind(nivel);
                if (!nivel.isEmpty() && e != d.escolas.constEnd())
                    *destinos[n] = nivel + QStringLiteral(" - ") + e.value();
            }
        }
        if (secretariaInteira(edLot))
            l.loc2 = linha.campos.CODSECRETARIA + QStringLiteral(". ") + linha.campos.SECRETARIA;
        // The old key is compared before it is replaced on the next line; pages of schools A, A, B
        // are numbered 1, 2, 1.
        pagina = codesc == chave ? pagina + 1 : 1;
        chave = codesc;
    } else if (ordem == 0) {
        l.secretaria = secretaria;
        l.setor = linha.campos.CODSETOR + QStringLiteral(" - ") + linha.LOOKNOMELOT;
        pagina = linha.LOTACAO == chave ? pagina + 1 : 1;
        chave = linha.LOTACAO;
    } else {
        // Without groups there is no key to compare, so the page number runs on through the whole
        // list.
        l.secretaria = secretariaInteira(edLot) ? secretaria : QStringLiteral("GERAL");
        ++pagina;
    }
    l.numPag = formatFloat(u"00", pagina);
    return l;
}

// The handlers set at the end capture this, so the report must stay at one address while they can
// be called. The body reads m_dados because dados has been moved into it.
TRel_ListQuitfolha::TRel_ListQuitfolha(const selection::SelectionState &estado, DadosRelatorio dados,
                                       bool decimo)
    : TRel_Geral(decimo ? QStringLiteral("Rel_ListQuitfolha13") : QStringLiteral("Rel_ListQuitfolha")),
      Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado), m_dados(std::move(dados)),
      m_decimo(decimo), m_ordem(estado.opcoes.RG_OrdemImp), m_tag(estado.opcoes.Tag)
{
    title = QStringLiteral("Lista de Quitação");
    // INDICE is the position the bands use to find the row, and GRUPO the value whose change
    // starts a new group.
    Qry_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    Qry_Pessoal.addFieldDef(QStringLiteral("GRUPO"), ds::FieldType::String, 20);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 116;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 560, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), 620, 0, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 660, 0, kLargura - 660, 16, {}, true);
    QString titulo = QStringLiteral("LISTA DE QUITAÇÃO");
    if (decimo)
        titulo +=
            m_tag == 8 ? QStringLiteral(" - ADIANTAMENTO DO 13º SALÁRIO") : QStringLiteral(" - 13º SALÁRIO");
    // A month gives "LISTA DE QUITAÇÃO - Maio/2024"; a 13th salary with tag 8 gives "LISTA DE
    // QUITAÇÃO - ADIANTAMENTO DO 13º SALÁRIO / 2024".
    titulo += decimo ? QStringLiteral(" / ") + estado.periodo.Ano
                     : QStringLiteral(" - ") + estado.periodo.NomeMesSelecionado + QLatin1Char('/') +
                           estado.periodo.Ano;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 0, 20, kLargura, 16, titulo);
    QRLabelMes_Ano->font.bold = true;
    QRLabelMes_Ano->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 40, kLargura, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 58, kLargura, 16);
    QRLabelLoc1 = rotulo(PageHeaderBand1, QStringLiteral("QRLabelLoc1"), 0, 76, kLargura, 16);
    QRLabelLoc2 = rotulo(PageHeaderBand1, QStringLiteral("QRLabelLoc2"), 0, 94, kLargura, 16);

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab1"), 0, 2, 70, 16, QStringLiteral("MATRÍCULA"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab2"), 72, 2, 210, 16, QStringLiteral("NOME"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab3"), 285, 2, 170, 16,
           QStringLiteral("CONTA CORRENTE"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab4"), 458, 2, 80, 16, QStringLiteral("VALOR"), true);
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab5"), 555, 2, kLargura - 555, 16,
           QStringLiteral("ASSINATURA"));

    // Grouped lists start each group on a new page and use the footer the group made, fetched by
    // its name. The others get a summary band under the same name, so the labels and the handler
    // below serve both cases.
    if (m_ordem == 0 || m_ordem == 1) {
        QRGroup1 = addGroup(QStringLiteral("GRUPO"), 1, 36, QStringLiteral("QRGroup1"),
                            QStringLiteral("QRfooterBand"));
        QRGroup1->forceNewPage = true;
        QRfooterBand = band(QStringLiteral("QRfooterBand"));
    } else {
        QRfooterBand = addBand(report::BandType::Summary, 36, QStringLiteral("QRfooterBand"));
    }
    QRfooterBand->frame.top = true;
    QRLabelQtd_Reg = rotulo(QRfooterBand, QStringLiteral("QRLabelQtd_Reg"), 72, 4, 210, 16);
    QRLabelQtd_Reg->font.bold = true;
    // Ends at 438 + 100 = 538, the right edge of the amounts (458 + 80), so the total stands under
    // them.
    QRLabelTotalLiq = rotulo(QRfooterBand, QStringLiteral("QRLabelTotalLiq"), 438, 4, 100, 16, {}, true);
    QRLabelTotalLiq->font.bold = true;

    DetailBand1->height = 26;
    DetailBand1->frame.bottom = true;
    DetailBand1->frame.width = 0.5;
    QRLabelMatricula = rotulo(DetailBand1, QStringLiteral("QRLabelMatricula"), 0, 5, 70, 16);
    QRLabelNome = rotulo(DetailBand1, QStringLiteral("QRLabelNome"), 72, 5, 210, 16);
    QRLabelNome->shrinkToFit = true; // the servant signs for the whole name, never cut at the account
    QRLabelCONTA_CORRENTE = rotulo(DetailBand1, QStringLiteral("QRLabelCONTA_CORRENTE"), 285, 5, 170, 16);
    QRDBTextLiquido = rotulo(DetailBand1, QStringLiteral("QRDBTextLiquido"), 458, 5, 80, 16, {}, true);
    auto *linha =
        DetailBand1->add<report::Shape>(QStringLiteral("QRShapeAssinatura"), 555, 20, kLargura - 555, 1);
    linha->shape = report::ShapeKind::HorizontalLine;

    // Counters and page numbers go back to zero before a layout, so that laying the report out
    // again does not add to the earlier figures.
    beforePrint = [this](report::Report &) {
        m_cabecalho = CabecalhoQuitacao{};
        m_quantidade = 0;
        m_total = 0;
        if (m_fonte) { // the rows as they are now
            // The data set is closed while total changes, because its row keys are made from
            // total; it opens again once the source is back at its start.
            m_posicoes->close();
            m_fonte->reinicia();
            m_posicoes->total = m_fonte->size();
            m_posicoes->open();
        }
        dataSet->first();
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        // Cleared first so that an empty list, which returns just below, shows no captions left
        // from before.
        for (report::Label *l : {QRLabelLoc1, QRLabelLoc2, QRLabelSecretaria, QRLabelSetor})
            l->caption.clear();
        if (dataSet->recordCount() == 0)
            return;
        const QVariantMap s = linhaAtual();
        CabecalhoQuitacao::Linha l;
        l.LOTACAO = texto(s, "LOTACAO");
        l.CODESC = texto(s, "CODESC");
        l.LOOKNOMELOT = m_dados.lotacoes.value(l.LOTACAO);
        l.campos = camposFuncionario(l.LOTACAO, texto(s, "SISTEMA"), m_dados);
        // With the department filter off an empty code is passed, which is never a whole
        // secretariat: the ungrouped header then reads GERAL and a school header leaves loc2
        // empty.
        const CabecalhoQuitacao::Legendas g = m_cabecalho.antesDaPagina(
            m_ordem, l, m_estado.filtro.CKLotacao ? m_estado.filtro.EdLot : QString(), m_dados);
        QRLabelSecretaria->caption = g.secretaria;
        QRLabelSetor->caption = g.setor;
        QRLabelLoc1->caption = g.loc1;
        QRLabelLoc2->caption = g.loc2;
        QRLabelNum_Pag->caption = g.numPag;
    };
    DetailBand1->beforePrint = [this](report::Band &, bool &imprime) {
        // Returning here keeps a missing row out of the count and the total as well as off the
        // page. Rows held in memory have no such case, hence the test of m_fonte.
        if (m_fonte && m_fonte->falta(posicao())) {
            imprime = false;
            return;
        }
        const QVariantMap s = linhaAtual();
        QRLabelMatricula->caption =
            textoMatricula(texto(s, "MATRICULA"), texto(s, "CODIGOFUN"), m_dados.obsEntidade,
                           m_estado.opcoes.CheckBoxTrocaMatricula);
        QRLabelNome->caption = texto(s, "NOME");
        QRLabelCONTA_CORRENTE->caption = contaBancoCompleta(texto(s, "CONTABANCO"));
        // The value printed is the one added to the total, so both follow the same choice of
        // column.
        const double valor = valorQuitacao(s, m_decimo, m_tag);
        QRDBTextLiquido->caption = formatFloat(u"#,##0.00", valor);
        ++m_quantidade;
        m_total += valor;
    };
    // Prints the sums and then clears them for the next group: amounts 100, 50 and 25.5 give 3
    // Registros and a total of 175.5, and the group after starts from 0.
    QRfooterBand->beforePrint = [this](report::Band &, bool &) {
        QRLabelQtd_Reg->caption = QString::number(m_quantidade) + QStringLiteral(" Registros");
        QRLabelTotalLiq->caption = formatFloat(u"#,##0.00", m_total);
        m_quantidade = 0;
        m_total = 0;
    };
}

void TRel_ListQuitfolha::adiciona(const QVariantMap &linha)
{
    m_linhas.acrescenta(linha);
    registra(m_linhas.size() - 1);
}

// juntaLinhas() gives the rows' numbers within m_linhas, and the order of those numbers becomes
// the printing order.
void TRel_ListQuitfolha::adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem)
{
    for (const qsizetype i : kinds::juntaLinhas(m_linhas, std::move(linhas), ordem))
        registra(i);
}

// Replaces the data set, so rows added by the other two overloads are no longer printed. total is
// still 0 here; beforePrint sets it from the source and opens the data set.
void TRel_ListQuitfolha::adiciona(std::shared_ptr<FonteLinhas> fonte)
{
    m_fonte = std::move(fonte);
    // The same two fields as Qry_Pessoal, as the group and posicao() find them by name in
    // whichever data set is current.
    m_posicoes = std::make_unique<LinhasPorPosicao>(
        QStringLiteral("Qry_Pessoal"), QList<ds::FieldDef>{{QStringLiteral("INDICE"), ds::FieldType::Integer},
                                                           {QStringLiteral("GRUPO"), ds::FieldType::String, 20}});
    // Runs when a row is read, and asking the source for the group key may step its query. The key
    // is trimmed to match the TRIM in the ORDER BY of run().
    m_posicoes->linha = [this](qsizetype posicao) {
        const char *coluna = colunaDoGrupo(m_ordem);
        return QVariantList{int(posicao), coluna ? m_fonte->texto(posicao, QLatin1String(coluna)).trimmed() : QString()};
    };
    dataSet = m_posicoes.get();
}

qsizetype TRel_ListQuitfolha::posicao() const
{
    return dataSet->fieldByName(QStringLiteral("INDICE"))->asInteger();
}

// The position counts rows of the source when there is one, otherwise rows of m_linhas.
QVariantMap TRel_ListQuitfolha::linhaAtual() const
{
    return m_fonte ? m_fonte->mapa(posicao()) : m_linhas.mapa(posicao());
}

void TRel_ListQuitfolha::registra(qsizetype linha)
{
    const char *coluna = colunaDoGrupo(m_ordem);
    Qry_Pessoal.appendRecord(
        {int(linha), coluna ? m_linhas.texto(linha, QLatin1String(coluna)).trimmed() : QString()});
}

void TRel_ListQuitfolha::run(kinds::Context &c, bool decimo)
{
    // The registration swap of the sheets and lists is a saved setting.
    if (c.config.CheckBoxTrocaMatricula)
        c.selection.opcoes.CheckBoxTrocaMatricula = true;
    kinds::ConsultaSelecionada consulta;
    if (decimo)
        consulta.texto = kinds::consultaDoDecimo(c);
    else
        consulta = kinds::consultaSelecionada(c);
    // The query is wrapped as it stands, before any ORDER BY is added. A result without rows falls
    // through the value() calls to 0 and ends in the message below.
    const qsizetype total = c.connection
                                ->select(QStringLiteral("SELECT COUNT(*) FROM (") + consulta.texto + QStringLiteral(")"),
                                         consulta.parametros)
                                .rows.value(0)
                                .value(0)
                                .toLongLong();
    if (consulta.executadaAqui)
        c.selection.QtdRegistrosSelecao = int(total);
    // Stops before the report is built, so an empty list opens no preview.
    if (total == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    // By name, grouped by department or school (their codes trimmed, the blank one first) when the list is.
    QString ordem = QStringLiteral("\n ORDER BY ");
    // Order 0 gives ORDER BY COALESCE(TRIM(PESSOAL.LOTACAO), ''), NOME. Without the TRIM, codes
    // that differ in their spaces could sort apart and break one group in two; COALESCE puts null
    // codes with the blank ones. The query text must name its personnel table PESSOAL.
    if (const char *coluna = colunaDoGrupo(c.selection.opcoes.RG_OrdemImp))
        ordem += QStringLiteral("COALESCE(TRIM(PESSOAL.") + QLatin1String(coluna) + QStringLiteral("), ''), ");
    ordem += QStringLiteral("NOME");
    TRel_ListQuitfolha rel(
        c.selection, DadosRelatorio::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes),
        decimo);
    // Uses the same text and parameters as the count, so total fits the rows unless the data
    // changes in between.
    const auto fonte =
        std::make_shared<LinhasDaConsulta>(*c.connection, consulta.texto + ordem, consulta.parametros, total);
    rel.adiciona(fonte);
    preview(rel);
    // Asked after the preview because the rows are read during the layout; fonte is shared with
    // the report so that it can still be asked here.
    if (fonte->mudou())
        Mensagem(6, QString::fromUtf8(kLinhasMudaram));
}

} // namespace krd::reports
