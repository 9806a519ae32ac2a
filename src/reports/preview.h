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

} // namespace krd::reports
