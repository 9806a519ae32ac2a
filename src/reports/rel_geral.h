// TRel_Geral: the base of the program's reports. It adds only what every report inherits: a page header, a
// page footer and a detail band, a label and a system field. Derived reports add their own bands, elements
// and handlers (report.h) and call Preview().
#pragma once

#include "platform/report/report.h"

class TRel_Geral : public report::Report {
public:
    explicit TRel_Geral(const QString &name = QString());

    // Shows the report through the installed preview (reports/preview.h) and returns when it is closed.
    void Preview();

    report::Band *PageHeaderBand1;
    report::Band *PageFooterBand1;
    report::Band *DetailBand1;
    report::Label *QRLabel1;
    report::SysData *QRSysData1;
};

namespace krd::reports {

// A label on a band with its caption; `direita` aligns it right and centres it vertically.
report::Label *rotulo(report::Band *b, const QString &nome, double x, double y, double w, double h,
                      const QString &texto = QString(), bool direita = false);

// A memo in the small fixed-width font the reports print their columns of values in; a height of 0 grows
// with its lines.
report::Memo *memo(report::Band *b, const QString &nome, double x, double y, double w, double h = 0);

} // namespace krd::reports
