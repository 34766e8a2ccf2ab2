// report_graph_sink.h: sending graphs to the program's report windows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graphics/graph_to_report.h"

namespace korvane::graphics {

// Chooses the report through the report windows' output choice and appends the graph to the
// current report's editor.
class ReportWindowGraphSink final : public GraphReportSink {
public:
    bool ChooseReportWindow() override;
    void SetReportHelpContext(int32_t helpContext) override;
    QString InsertGraphInReport(bool withMarker) override;
};

}  // namespace korvane::graphics
