// graph_command_frame.cpp: the Graphics menu commands' frame.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_command_frame.h"

#include <exception>

#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_host.h"

namespace korvane::graphics {

namespace {

// The number the old runtime gives an error raised by the program itself.
constexpr int kFaultApplicationDefined = 1004;

// Runs a step under resume-next: an exception becomes the pending fault and the step's
// result is `failed`.
template <typename Step>
bool Guarded(const Step& step, bool failed) {
    // Nothing is rethrown, so the command always reaches its closing steps. An exception that is
    // not a std::exception carries no text to show, so the general description of the fault number
    // stands in for it.
    try {
        return step();
    } catch (const std::exception& e) {
        worksheet::pendingAnalysisFault().Record(kFaultApplicationDefined,
                                                 QString::fromLocal8Bit(e.what()));
    } catch (...) {
        worksheet::pendingAnalysisFault().Record(
            kFaultApplicationDefined,
            platform::runtime::FaultDescription(kFaultApplicationDefined));
    }
    return failed;
}

// A step that is not set passes. One that throws gives false, so a failing prompt or option window
// ends the command as a cancelled one does, but leaves a fault for Finish to show.
bool Run(const std::function<bool()>& step) { return !step || Guarded(step, false); }

// The outcome is dropped: a failure in these steps leaves only the pending fault, and the run goes
// on to the next step.
void Run(const std::function<void()>& step) {
    if (step)
        Guarded(
            [&] {
                step();
                return true;
            },
            false);
}

bool Select(const GraphCommand& c) {
    if (!c.select) return true;
    worksheet::WorksheetState& state = worksheet::worksheetState();
    bool ok = false;
    do {
        // Cleared before each round, so that only a switch made during that round asks again. The
        // grouping choice is read afresh each time, and the last round's answer is the one that
        // counts.
        state.GroupingModeSwitched = false;
        const bool byGroups = c.groupingChoice && worksheet::worksheetHost().UseGroupID();
        ok = Guarded([&] { return c.select(byGroups); }, false);
    } while (c.groupingChoice && state.GroupingModeSwitched);
    return ok;
}

bool Finish(const GraphCommand& c, bool drawn) {
    GraphHost& host = CurrentGraphHost();
    host.ClearBusyCursor();
    platform::runtime::PendingFault& fault = worksheet::pendingAnalysisFault();
    if (fault.HasFault() && !c.messageTitle.isEmpty())
        host.ShowCenteredMessage(QStringLiteral("Error: ") + fault.Description(), 48,
                                 c.messageTitle);
    // Cleared only after the message has used the description, and also when no message is shown,
    // so that the fault does not reach the next command.
    fault.Clear();
    return drawn;
}

}  // namespace

bool RunGraphCommand(const GraphCommand& c) {
    // A fault left by code that ran before is not this command's.
    worksheet::pendingAnalysisFault().Clear();
    CurrentGraphHost().SetBusyCursor();
    if (!Run(c.beforeSelection) || !Select(c)) return Finish(c, false);
    Run(c.dataLimits);
    if (!Run(c.options)) return Finish(c, false);
    Run(c.requestScales);
    if (c.textGraph) {
        Run(c.draw);
        return Finish(c, true);
    }
    if (!OpenCloseGraphMetafile(true)) return Finish(c, false);
    // Run catches what draw throws, so the closing call below is still reached and the metafile is
    // not left open.
    Run(c.draw);
    OpenCloseGraphMetafile(false);
    return Finish(c, true);
}

QString ActiveWorkbookCaption() {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    if (const worksheet::WindowRecord* r = books.record(books.CurrentWindowIndex))
        return r->Caption;
    return {};
}

bool IsCancelAnswer(const QString& answer) {
    return platform::runtime::TextEquals(answer, QStringLiteral("~~Cancel"));
}

}  // namespace korvane::graphics
