// graph_to_report.cpp: sending a finished graph to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_to_report.h"

#include "graphics/graph_host.h"

namespace korvane::graphics {
namespace {
GraphReportSink* installed = nullptr;
}  // namespace

GraphReportSink& CurrentGraphReportSink() {
    static GraphReportSink fallback;
    return installed ? *installed : fallback;
}

void SetGraphReportSink(GraphReportSink* sink) { installed = sink; }

bool SendGraphToReport(int32_t helpContext) {
    GraphHost& host = CurrentGraphHost();
    GraphReportSink& sink = CurrentGraphReportSink();
    host.BeginCalculation();
    bool reached = false;
    if (sink.ChooseReportWindow()) {
        // The marker after the picture carries this command's context, not the report's.
        sink.SetReportHelpContext(helpContext);
        const QString error = sink.InsertGraphInReport(true);
        if (!error.isEmpty())
            host.ShowCenteredMessage(QStringLiteral("Error: ") + error, 48, QString());
        reached = error.isEmpty();
    }
    host.EndCalculation();
    return reached;
}

}  // namespace korvane::graphics
