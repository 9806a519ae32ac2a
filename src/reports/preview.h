// Previewing a report from code that has no widgets. The program installs the preview window as the handler
// (krd::installReportPreview, ui/report); without a handler, a report is laid out and nothing is shown,
// which is what a headless run wants.
#pragma once

#include <functional>

namespace report {
class Report;
}

namespace krd::reports {

using PreviewHandler = std::function<void(report::Report &)>;
// Replaces the handler; an empty one restores the headless layout.
void setPreviewHandler(PreviewHandler handler);
// Shows the report (and returns when its preview was closed), or lays it out when no handler is installed.
void preview(report::Report &report);

// While it lives, `aoAbrir` runs as each preview shows its laid-out pages: the window that started the
// report ends its own progress there, not when the preview is closed. The preview calls previaAberta().
class AoAbrirPrevia {
public:
    explicit AoAbrirPrevia(std::function<void()> aoAbrir);
    ~AoAbrirPrevia();
    AoAbrirPrevia(const AoAbrirPrevia &) = delete;
    AoAbrirPrevia &operator=(const AoAbrirPrevia &) = delete;

private:
    std::function<void()> m_anterior;
};
void previaAberta();

} // namespace krd::reports
