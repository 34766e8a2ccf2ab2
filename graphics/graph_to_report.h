// graph_to_report.h: puts the finished graph metafile into a report window the user chooses.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::graphics {

// What sending a graph needs of the report windows; the report subsystem installs the real
// one. The default chooses no report, so nothing is inserted.
class GraphReportSink {
public:
    virtual ~GraphReportSink() = default;
    // Makes a report window current (a new one when none is open); false when cancelled.
    virtual bool ChooseReportWindow() { return false; }
    // Sets the HelpContextID of the current report's editor.
    virtual void SetReportHelpContext(int32_t helpContext) { (void)helpContext; }
    // Inserts the closed graph metafile at the end of the current report as a picture, then
    // three line breaks and, with withMarker, the hidden help marker of the editor's context.
    // Returns the description of an error, empty on success.
    virtual QString InsertGraphInReport(bool withMarker) {
        (void)withMarker;
        return {};
    }
};

GraphReportSink& CurrentGraphReportSink();
void SetGraphReportSink(GraphReportSink* sink);  // not owned; null: the default

// The graph must be drawn and its metafile closed. Cancelling the choice inserts nothing; an
// error while inserting is shown as "Error: " and its description. True when the picture
// reached a report.
bool SendGraphToReport(int32_t helpContext);

}  // namespace korvane::graphics
