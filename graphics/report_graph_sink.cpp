// report_graph_sink.cpp: the report windows as the receiver of finished graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/report_graph_sink.h"

#include "graphics/graph_state.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::graphics {

// Passes finished graphs on to the report windows. The help context and the graph both go to
// whichever editor is the output report at the moment of the call, so the choice of report comes
// first.
bool ReportWindowGraphSink::ChooseReportWindow() { return report::ChooseReportWindow(); }

void ReportWindowGraphSink::SetReportHelpContext(int32_t helpContext) {
    // Without a current editor the help context is dropped silently.
    if (reporteditor::RichTextEditor* editor = report::OutputReportEditor())
        editor->setProperty("HelpContextID", helpContext);
}

QString ReportWindowGraphSink::InsertGraphInReport(bool withMarker) {
    reporteditor::RichTextEditor* editor = report::OutputReportEditor();
    if (!editor) return QStringLiteral("no report window is current.");
    const GraphState& g = Graph();
    report::InsertGraphInReport(editor, withMarker, g.CanvasWidth, g.CanvasHeight);
    // An empty text means success; anything else is the reason for the failure.
    return {};
}

}  // namespace korvane::graphics
