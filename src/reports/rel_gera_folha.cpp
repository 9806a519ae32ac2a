/*
 * Lays out and prints a listing of the generated payrolls from the dataset it is given, one line
 * per record, with a record count and totals at the end. The constructor builds the page from the
 * Colunas table, so each heading and the field text under it share one position, and then connects
 * the handlers. While printing, the detail handler adds each record to running sums, which the
 * summary handler writes out and clears. The dataset is kept as a plain pointer and read during
 * printing, so it has to outlive the report.
 */
#include "reports/rel_gera_folha.h"

#include "common/numberformat.h"
#include "platform/dataset/dataset.h"

using report::BandType;
using report::Label;
using report::Shape;
using report::ShapeKind;

namespace {

// Shared by the detail amounts and the summary totals, so both show the same two decimals.
constexpr auto Mascara = u"#,##0.00";

// One column of the listing: the dataset field, its heading, its place across the page, and
// whether it is an amount, which is then right-aligned and masked.
struct Coluna {
    const char *campo;
    const char *titulo;
    double left;
    double width;
    bool valor;
};

// The columns across the 717 units of an A4 portrait page.
constexpr Coluna Colunas[12] = {
    {"SEQUENCIAL", "Seq.", 0, 42, false},        {"TIPOFOLHA", "Tipo", 46, 26, false},
    {"ORGAO", "Órgão", 76, 38, false},           {"UNIDADE", "Unid.", 118, 40, false},
    {"MESREF", "Mês", 162, 20, false},           {"ANOREF", "Ano", 186, 32, false},
    {"DTEMISSAO", "Emissão", 222, 58, false},    {"CALC_ORCAMENTARIO", "Orçamentário", 284, 84, true},
    {"TOTEXTRA", "Extra-Orçam.", 370, 84, true}, {"TOTREMUN", "Remuneração", 456, 84, true},
    {"TOTDESCON", "Descontos", 542, 84, true},   {"TOTLIQUIDO", "Líquido", 628, 88, true},
};

// Put on the heading as well as on the figures of an amount column, so that their right edges
// meet.
constexpr int Direita = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TRelGeraFolha::TRelGeraFolha(ds::DataSet *Qry_Folha)
    : TRel_Geral(QStringLiteral("RelGeraFolha")), m_folha(Qry_Folha)
{
    // The print engine walks this dataset, and the same pointer in m_folha gives the detail
    // handler the current record.
    dataSet = Qry_Folha;
    title = QStringLiteral("Relação das Folhas Geradas");

    PageHeaderBand1->height = 84;
    QRLabelEmpresa = PageHeaderBand1->add<Label>(QStringLiteral("QRLabelEmpresa"), 0, 0, 580, 18);
    QRLabelEmpresa->font.pointSize = 10;
    QRLabelEmpresa->font.bold = true;
    // The inherited label is moved and reused for the page caption; its 60 units from 600 end
    // where the page number starts.
    QRLabel1->left = 600;
    QRLabel1->width = 60;
    QRLabel1->caption = QStringLiteral("Página:");
    QRLabelNum_Pag = PageHeaderBand1->add<Label>(QStringLiteral("QRLabelNum_Pag"), 660, 0, 56, 16);
    QRLabelNum_Pag->alignment = Direita;
    QRLabelTitulo = PageHeaderBand1->add<Label>(QStringLiteral("QRLabelTitulo"), 0, 20, 580, 16);
    QRLabelTitulo->caption = QStringLiteral("RELAÇÃO DAS FOLHAS DE PAGAMENTO GERADAS");
    QRLabelTitulo->font.bold = true;
    QRLabelCompetencia = PageHeaderBand1->add<Label>(QStringLiteral("QRLabelCompetencia"), 0, 38, 400, 16);
    auto *regua1 = PageHeaderBand1->add<Shape>(QStringLiteral("QRShape1"), 0, 56, 716, 4);
    regua1->shape = ShapeKind::HorizontalLine;
    auto *regua2 = PageHeaderBand1->add<Shape>(QStringLiteral("QRShape2"), 0, 78, 716, 4);
    regua2->shape = ShapeKind::HorizontalLine;

    DetailBand1->height = 15;
    for (int i = 0; i < 12; ++i) {
        // The heading goes to the page header and the field text to the detail band, both with the
        // same left and width, so moving a column means changing just its row in Colunas.
        const Coluna &c = Colunas[i];
        auto *titulo =
            PageHeaderBand1->add<Label>(QStringLiteral("QRLabelCol%1").arg(i + 1), c.left, 62, c.width, 14);
        titulo->caption = QString::fromUtf8(c.titulo);
        titulo->font.bold = true;
        titulo->font.pointSize = 7;
        auto *texto =
            DetailBand1->add<report::DBText>(QStringLiteral("QRDBText%1").arg(i + 1), c.left, 1, c.width, 13);
        texto->setField(Qry_Folha, QString::fromLatin1(c.campo));
        texto->font.pointSize = 7;
        if (c.valor) {
            titulo->alignment = Direita;
            texto->alignment = Direita;
            texto->mask = QString::fromUtf16(Mascara);
        }
        // Kept by column index, in the order of Colunas.
        QRDBText[size_t(i)] = texto;
    }

    QRBand1 = addBand(BandType::Summary, 44, QStringLiteral("QRBand1"));
    auto *regua3 = QRBand1->add<Shape>(QStringLiteral("QRShape3"), 0, 0, 716, 4);
    regua3->shape = ShapeKind::HorizontalLine;
    // Makes the bold right-aligned labels of the summary; their captions are filled in when that
    // band is printed.
    auto total = [this](const QString &name, double left, double top, double width) {
        auto *l = QRBand1->add<Label>(name, left, top, width, 14);
        l->alignment = Direita;
        l->font.pointSize = 7;
        l->font.bold = true;
        return l;
    };
    auto *rotulo = QRBand1->add<Label>(QStringLiteral("QRLabelRegistros"), 0, 6, 70, 14);
    rotulo->caption = QStringLiteral("Registros:");
    rotulo->font.pointSize = 7;
    QRLabelQtd_Reg = total(QStringLiteral("QRLabelQtd_Reg"), 70, 6, 40);
    // The totals take their place from rows 7, 8, 10 and 11 of Colunas, so they stand under their
    // own columns. These indexes have to follow if the table is reordered; row 9, TOTREMUN, gets
    // no total.
    QRLabelTotalOrc = total(QStringLiteral("QRLabelTotalOrc"), Colunas[7].left, 6, Colunas[7].width);
    QRLabelTotExtra = total(QStringLiteral("QRLabelTotExtra"), Colunas[8].left, 6, Colunas[8].width);
    QRLabelTotDesc = total(QStringLiteral("QRLabelTotDesc"), Colunas[10].left, 6, Colunas[10].width);
    QRLabelTotLiq = total(QStringLiteral("QRLabelTotLiq"), Colunas[11].left, 6, Colunas[11].width);
    auto *rotulo2 = QRBand1->add<Label>(QStringLiteral("QRLabelOrcExtra"), 0, 24, 366, 14);
    rotulo2->caption = QStringLiteral("Total Orçamentário + Extra-Orçamentário:");
    rotulo2->alignment = Direita;
    rotulo2->font.pointSize = 7;
    // The combined total stands on a second line, under the extra-budget column, with its caption
    // ending just to the left of it.
    QRL_TotOrcExtra = total(QStringLiteral("QRL_TotOrcExtra"), Colunas[8].left, 24, Colunas[8].width);

    // The handlers hold `this`, so the report must not change its address once built.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
    QRBand1->beforePrint = [this](report::Band &, bool &) { QRBand1BeforePrint(); };
}

// Sets the page count and the sums to zero for each printing, so that printing again does not add
// to the earlier figures.
void TRelGeraFolha::QuickRepBeforePrint()
{
    m_pagina = 0;
    m_registros = m_orcamentario = m_extra = m_descontos = m_liquido = 0;
}

void TRelGeraFolha::PageHeaderBand1BeforePrint()
{
    // Raised before the caption is written, so the first page shows 01.
    ++m_pagina;
    QRLabelNum_Pag->caption = krd::formatFloat(u"00", m_pagina);
}

// Runs once for each detail line, while the dataset stands on that record, and adds the raw field
// values, not the masked texts. Records with amounts 100.50 and 200.25 leave 300.75 in the sum.
void TRelGeraFolha::DetailBand1BeforePrint()
{
    m_registros += 1;
    m_orcamentario += m_folha->fieldByName(QStringLiteral("CALC_ORCAMENTARIO"))->asFloat();
    m_extra += m_folha->fieldByName(QStringLiteral("TOTEXTRA"))->asFloat();
    m_descontos += m_folha->fieldByName(QStringLiteral("TOTDESCON"))->asFloat();
    m_liquido += m_folha->fieldByName(QStringLiteral("TOTLIQUIDO"))->asFloat();
}

void TRelGeraFolha::QRBand1BeforePrint()
{
    QRLabelQtd_Reg->caption = krd::formatFloat(u"000", m_registros);
    QRLabelTotalOrc->caption = krd::formatFloat(Mascara, m_orcamentario);
    QRLabelTotExtra->caption = krd::formatFloat(Mascara, m_extra);
    QRLabelTotDesc->caption = krd::formatFloat(Mascara, m_descontos);
    QRLabelTotLiq->caption = krd::formatFloat(Mascara, m_liquido);
    // Added from the two unrounded sums and not from the captions above: 1000 budgeted and 200
    // extra give 1200.
    QRL_TotOrcExtra->caption = krd::formatFloat(Mascara, m_orcamentario + m_extra);
    // Emptied after the captions are written; clearing any earlier would print zeros.
    m_registros = m_orcamentario = m_extra = m_descontos = m_liquido = 0;
}
