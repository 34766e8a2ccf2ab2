// program_hosts.cpp: the shell's graph host and computation hooks, installed at start-up.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_hosts.h"

#include "graphics/graph_state.h"
#include "graphics/graph_to_report.h"
#include "graphics/report_graph_sink.h"
#include "launch/standard_messages.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "report/report_table.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;

// Connects the graph kit, the numeric computations and the workbook menus to the program's
// pointer, message and progress services. ShellGraphHost and ShellComputationHooks keep no state
// of their own and pass their calls on to the dialog, service and launch layers.
// InstallProgramHosts hands over one object of each by address and binds three menu routines.
int32_t ShellGraphHost::MousePointer() const { return dlg::ScreenPointer(); }
void ShellGraphHost::SetMousePointer(int32_t pointer) { dlg::SetScreenPointer(pointer); }
void ShellGraphHost::SetBusyCursor() { services::SetBusyCursor(); }
void ShellGraphHost::ClearBusyCursor() { services::ClearBusyCursor(); }

int32_t ShellGraphHost::ShowCenteredMessage(const QString& prompt, int32_t style,
                                            const QString& title) {
    // An empty title becomes nullopt, so the message service receives no title instead of an empty
    // one.
    return dlg::ShowCenteredMessage(prompt, style,
                                    title.isEmpty() ? std::nullopt : std::optional<QString>(title));
}

QStringList ShellGraphHost::CategoryTitles() const {
    const worksheet::AnalysisData& data = worksheet::analysisData();
    QStringList titles;
    const int32_t last = data.Bounds.DataLastColumn;
    // DataLastColumn is an inclusive index from 0, so -1 gives an empty list. The size test stops
    // the loop when the bounds reach past the records: a last column of 4 with 3 records gives the
    // titles of columns 0 to 2.
    for (int32_t c = 0; c <= last && size_t(c) < data.ColumnRecords.size(); ++c)
        titles << data.ColumnRecords[size_t(c)].Title;
    return titles;
}

void ShellGraphHost::BeginCalculation() { services::BeginCalculation(); }
void ShellGraphHost::EndCalculation() { services::EndCalculation(); }

void ShellComputationHooks::ShowProgress(const QString& text) { services::ShowProgress(text); }
bool ShellComputationHooks::UpdateProgress(double fraction) {
    return services::UpdateProgress(fraction);
}
void ShellComputationHooks::SetBusyCursor() { services::SetBusyCursor(); }
void ShellComputationHooks::ClearBusyCursor() { services::ClearBusyCursor(); }
void ShellComputationHooks::ShowInvalidInputError() { launch::ShowInvalidInputError(); }

void ShellComputationHooks::ShowCalculationError(const QString& text) {
    // The busy pointer goes first, so that it does not stay up while the box waits for OK.
    dlg::ClearBusyCursor();
    dlg::ShowCenteredMessage(text, dlg::kStyleOkExclamation);
}

void InstallProgramHosts() {
    // The setters receive bare addresses, so the objects are static and outlive this call; plain
    // locals would leave dangling pointers behind.
    static ShellGraphHost graphHost;
    static graphics::ReportWindowGraphSink graphSink;
    static ShellComputationHooks computationHooks;
    graphics::SetGraphHost(&graphHost);
    graphics::SetGraphReportSink(&graphSink);
    numeric::SetComputationHooks(&computationHooks);
    worksheet::RegisterMenuRoutine(
        worksheet::kSendGraphToReport,
        [](const worksheet::MenuCall& call) { return graphics::SendGraphToReport(call.help); });
    worksheet::RegisterMenuRoutine(worksheet::kResetGraphState, [](const worksheet::MenuCall&) {
        // This must be a reference: a copy would take the two values and leave the shared graph
        // state as it was.
        graphics::GraphState& g = graphics::Graph();
        g.AspectFactor = 1.0;
        g.CanvasHeight = 800;
        return false;
    });
    worksheet::RegisterMenuRoutine(worksheet::kUnlockReportChoice, [](const worksheet::MenuCall&) {
        report::reportOutputState().ReportChoiceLocked = false;
        return false;
    });
}

}  // namespace korvane::shell
