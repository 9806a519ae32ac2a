/*
 * Routes a report to the installed handler, or just prepares it when there is none, and keeps one
 * process-wide callback for opened previews.
 */
#include "reports/preview.h"

#include "platform/report/report.h"

namespace krd::reports {

namespace {
PreviewHandler &handler()
{
    static PreviewHandler h;
    return h;
}
std::function<void()> &aoAbrir()
{
    static std::function<void()> f;
    return f;
}
} // namespace

AoAbrirPrevia::AoAbrirPrevia(std::function<void()> f) : m_anterior(std::move(aoAbrir()))
{
    aoAbrir() = std::move(f);
}

AoAbrirPrevia::~AoAbrirPrevia()
{

    // Puts back the callback saved at construction, so nested objects must be destroyed in reverse
    // order.
    aoAbrir() = std::move(m_anterior);
}

void previaAberta()
{
    if (aoAbrir())
        aoAbrir()();
}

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
