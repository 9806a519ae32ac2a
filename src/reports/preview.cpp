#include "reports/preview.h"

#include "platform/report/report.h"

namespace krd::reports {

namespace {
PreviewHandler &handler()
{
    static PreviewHandler h;
    return h;
}
} // namespace

void setPreviewHandler(PreviewHandler h)
{
    handler() = std::move(h);
}

void preview(report::Report &report)
{
    if (handler())
        handler()(report);
    else
        (void)report.prepare();
}

} // namespace krd::reports
