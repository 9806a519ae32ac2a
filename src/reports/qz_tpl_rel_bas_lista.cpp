/*
 * Turns the columns of a data grid into a printable list report. The constructor builds the fixed
 * parts: bands, title, date, time, page number and four horizontal rules. GerarListaDaGrade then
 * adds a heading and a bound text for each column wide enough to show, and fits the rules and the
 * page to them. TituloRelatorio has to be set before that call, which copies it into the title
 * label and the report title.
 */
#include "reports/qz_tpl_rel_bas_lista.h"

#include "platform/dataset/dataset.h"

using report::BandType;
using report::Label;
using report::Shape;
using report::ShapeKind;
using report::SysData;
using report::SysDataKind;

TfQZTPLRELBASLista *fQZTPLRELBASLista = nullptr;

namespace {

// Columns are placed from here, with this gap after each; past the limit the page turns to landscape.
constexpr int InicioColunas = 5;
constexpr int EspacoColunas = 7;
constexpr int LimiteRetrato = 718;
constexpr int LarguraMinima = 5; // columns this narrow or narrower are left out

Shape *regua(report::Band *band, const QString &name, double top)
{
    // The 718 is a starting width; GerarListaDaGrade resizes the rules as it places columns.
    auto *s = band->add<Shape>(name, 0, top, 718, 3);
    s->shape = ShapeKind::HorizontalLine;
    return s;
}

} // namespace

TfQZTPLRELBASLista::TfQZTPLRELBASLista() : QzQRMain(QStringLiteral("QzQRMain"))
{
    pnlTitle = QzQRMain.addBand(BandType::PageHeader, 100, QStringLiteral("pnlTitle"));
    pnlDetail = QzQRMain.addBand(BandType::Detail, 18, QStringLiteral("pnlDetail"));
    QRBand1 = QzQRMain.addBand(BandType::Summary, 10, QStringLiteral("QRBand1"));
    pnlPageFooter = QzQRMain.addBand(BandType::PageFooter, 24, QStringLiteral("pnlPageFooter"));

    lblTitulo = pnlTitle->add<Label>(QStringLiteral("lblTitulo"), 5, 30, 560, 22);
    lblTitulo->font.pointSize = 12;
    lblTitulo->font.bold = true;
    QRSysData1 = pnlTitle->add<SysData>(QStringLiteral("QRSysData1"), 560, 0, 150, 16);
    QRSysData1->data = SysDataKind::Date;
    QRSysData1->text = QStringLiteral("Data: ");
    QRExpr1 = pnlTitle->add<SysData>(QStringLiteral("QRExpr1"), 560, 16, 150, 16);
    QRExpr1->data = SysDataKind::Time;
    QRExpr1->text = QStringLiteral("Hora: ");
    pnlSubTitle = regua(pnlTitle, QStringLiteral("pnlSubTitle"), 58);
    QRShape3 = regua(pnlTitle, QStringLiteral("QRShape3"), 96);
    QRShape5 = regua(QRBand1, QStringLiteral("QRShape5"), 2);
    QRShape4 = regua(pnlPageFooter, QStringLiteral("QRShape4"), 0);
    QRLabel1 = pnlPageFooter->add<Label>(QStringLiteral("QRLabel1"), 5, 6, 50, 16);
    QRLabel1->caption = QStringLiteral("Página:");
    QRSysData2 = pnlPageFooter->add<SysData>(QStringLiteral("QRSysData2"), 55, 6, 60, 16);
    QRSysData2->data = SysDataKind::PageNumber;

    fQZTPLRELBASLista = this;
}

TfQZTPLRELBASLista::~TfQZTPLRELBASLista()
{
    // An older report destroyed after a newer one was built must not clear the newer one's
    // pointer.
    if (fQZTPLRELBASLista == this)
        fQZTPLRELBASLista = nullptr;
}

void TfQZTPLRELBASLista::GerarListaDaGrade(ds::DataSet *dataSet, const QList<ColunaGrade> &colunas)
{
    QzQRMain.dataSet = dataSet;
    lblTitulo->caption = TituloRelatorio;
    QzQRMain.title = TituloRelatorio;
    int x = InicioColunas;
    for (const ColunaGrade &c : colunas) {
        // Skipped before x moves, so a hidden column leaves no gap.
        if (c.largura <= LarguraMinima)
            continue;
        auto *titulo = pnlTitle->add<Label>(QStringLiteral("lblColuna_") + c.campo, x, 80, c.largura, 16);
        titulo->caption = c.titulo;
        titulo->font.bold = true;
        titulo->autoSize = false;
        titulo->transparent = true;
        titulo->alignment = c.alinhamento;
        auto *texto =
            pnlDetail->add<report::DBText>(QStringLiteral("txtColuna_") + c.campo, x, 3, c.largura, 14);
        texto->setField(dataSet, c.campo);
        texto->alignment = c.alinhamento;
        texto->autoSize = false;
        // Widths 100 and 50 start at 5 and 112 and leave x at 169.
        x += c.largura + EspacoColunas;
        // x already includes the gap after the column, so one ending at 712 gives 719 and turns
        // the page.
        if (x > LimiteRetrato)
            QzQRMain.page.landscape = true;
        for (Shape *s : {pnlSubTitle, QRShape3, QRShape4, QRShape5})
            s->width = x;
    }
}
