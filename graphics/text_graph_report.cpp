// text_graph_report.cpp: text graphs into reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/text_graph_report.h"

#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "graphics/graph_to_report.h"
#include "graphics/text_canvas.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::graphics {

namespace {

// Only the right end is trimmed; leading blanks hold the points in their columns.
QString WithoutTrailingBlanks(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    return line.left(end);
}

}  // namespace

TextGraphFields ComposeTextGraph(const QStringList& bottomFirst) {
    TextGraphFields f;
    bool titled = false;
    for (qsizetype i = bottomFirst.size() - 1; i >= 0; --i) {
        const QString line = WithoutTrailingBlanks(bottomFirst.at(i));
        if (line.trimmed().isEmpty()) continue;
        if (!titled) {
            f.title = report::RtfEscape(line.trimmed());
            titled = true;
            continue;
        }
        f.graph += report::RtfEscape(line) + QStringLiteral("\\par ");
    }
    return f;
}

bool SendTextGraphToReport(int32_t helpContext) {
    GraphHost& host = CurrentGraphHost();
    host.BeginCalculation();
    bool reached = false;
    GraphReportSink& sink = CurrentGraphReportSink();
    if (sink.ChooseReportWindow()) {
        host.SetBusyCursor();
        // The canvas has to be read before ClearTextCanvas below wipes it.
        const TextGraphFields f = ComposeTextGraph(Graph().TextCanvas);
        if (report::LoadReportTemplate(QStringLiteral("asciigr.rtf"))) {
            report::FillTemplateField(QStringLiteral("ti"), f.title);
            report::FillTemplateField(QStringLiteral("gr"), f.graph);
            report::CloseReportText();
            sink.SetReportHelpContext(helpContext);
            // The result is true only if there is an editor to receive the text; a filled template
            // alone does not count.
            if (reporteditor::RichTextEditor* editor = report::OutputReportEditor()) {
                report::FlushReportText(editor);
                reached = true;
            }
        }
        host.ClearBusyCursor();
    }
    host.EndCalculation();
    // Runs whether or not the text got through, so a failed call cannot be repeated without
    // drawing the graph again.
    ClearTextCanvas(0);
    host.ClearBusyCursor();
    return reached;
}

}  // namespace korvane::graphics
