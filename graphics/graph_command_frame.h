// graph_command_frame.h: the run every command of the Graphics menu goes through.
//
// A command fills a GraphCommand with its steps and calls RunGraphCommand, which runs them in
// this order under the busy pointer:
//   prompts (beforeSelection) -> data selection (select, asked again in the other form while
//   the user switches the grouping choice on the selection panel) -> data limits into Scale()
//   (dataLimits) -> the command's option window and prompts after the selection (options) ->
//   the scale request (requestScales, usually RequestScaleLimits) -> the graph opened, drawn
//   (draw, with the metafile open) and closed; a text variant (textGraph) opens no metafile:
//   its draw clears the text canvas and writes into it.
// Any step that returns false (a cancelled prompt, selection or window) ends the command with
// false and no message; a graph that cannot be opened ends it with false after the kit's own
// message. The busy pointer is cleared on every way out. A step that throws is skipped and the
// run goes on (it does not count as drawn); with a messageTitle the first such failure is
// shown at the end as "Error: " and its description. True means the graph is complete and
// closed, ready for the menu handler to send.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::graphics {

struct GraphCommand {
    QString messageTitle;  // caption of the failure message; empty: failures are not shown
    std::function<bool()> beforeSelection;
    bool groupingChoice = false;  // the selection offers "Groups by column"/"by identifier"
    // One round of selection; the argument is UseGroupID as it stands (false without the
    // grouping choice).
    std::function<bool(bool byGroups)> select;
    std::function<void()> dataLimits;
    std::function<bool()> options;
    std::function<void()> requestScales;
    std::function<void()> draw;
    bool textGraph = false;
};

bool RunGraphCommand(const GraphCommand& command);

// The caption of the current workbook window, which default graph titles end in.
QString ActiveWorkbookCaption();
// "~~Cancel", what the input box answers when it is cancelled (compared ignoring case).
bool IsCancelAnswer(const QString& answer);

}  // namespace korvane::graphics
