#include "reports/preview.h"

#include "platform/report/report.h"

namespace krd::relatorios {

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

void Preview(report::Report &report)
{
    if (handler())
        handler()(report);
    else
        (void)report.prepare();
}

} // namespace krd::relatorios
