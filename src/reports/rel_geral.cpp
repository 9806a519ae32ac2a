/*
 * Builds the bands and elements that derived reports inherit and sends the finished report to the
 * preview. The constructor creates them first, so a derived constructor can resize, hide or fill
 * them. The helper functions below add preset labels and memos to whatever band they are given.
 */
#include "reports/rel_geral.h"

#include "common/numberformat.h"

#include "reports/preview.h"

TRel_Geral::TRel_Geral(const QString &name) : report::Report(name)
{
    // The call takes no report, so the formatter is not tied to this object. Each construction
    // sets the same captureless function, which makes repeated calls harmless.
    report::setNumberFormatter(
        [](const QString &mask, double value) { return krd::formatFloat(mask, value); });
    PageHeaderBand1 = addBand(report::BandType::PageHeader, 40, QStringLiteral("PageHeaderBand1"));
    DetailBand1 = addBand(report::BandType::Detail, 16, QStringLiteral("DetailBand1"));
    PageFooterBand1 = addBand(report::BandType::PageFooter, 20, QStringLiteral("PageFooterBand1"));
    QRLabel1 = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabel1"), 0, 0, 200, 16);
    QRSysData1 = PageFooterBand1->add<report::SysData>(QStringLiteral("QRSysData1"), 0, 2, 120, 16);
    QRSysData1->data = report::SysDataKind::Date;
}

void TRel_Geral::Preview()
{
    krd::reports::preview(*this);
}

namespace krd::reports {

report::Label *rotulo(report::Band *b, const QString &nome, double x, double y, double w, double h,
                      const QString &texto, bool direita)
{
    auto *l = b->add<report::Label>(nome, x, y, w, h);
    l->caption = texto;
    if (direita)
        l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    return l;
}

report::Memo *memo(report::Band *b, const QString &nome, double x, double y, double w, double h)
{
    auto *m = b->add<report::Memo>(nome, x, y, w, h);
    m->font.family = QStringLiteral("DejaVu Sans Mono");
    m->font.pointSize = 7;
    return m;
}

} // namespace krd::reports
