// counts_layout_window.h: the counts calculator as data. A section is a frame of option
// buttons; a layout row says how one test of a section arranges the inputs; a dispatch row
// says which template and test Calculate runs. The rows of the chi-square, exact and
// prospective-risk tests stand in counts_layout_window.cpp, the other tests' rows in
// counts_layout_extra_window.cpp.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

class CountsWindow;

// One option button of a section frame.
struct CountsOption {
    const char* caption;
    int32_t helpContext;
};

struct CountsSection {
    const char* word;                   // the window's Tag: "Chi", "Exact", "Prop", "Rate", "Misc"
    const char* caption;                // the window caption at the first activation
    const char* frameCaption;           // the frame "Test_<word>"
    int32_t left, top, width, height;   // the frame, in twips
    std::vector<CountsOption> options;  // "Sel_<word>(i)", top to bottom
};

// Where the grid's worksheet or table prefill comes from.
enum class CountsPrefill {
    None,
    Four,              // a 2 by 2 worksheet selection into Value(1), (4), (2), (5)
    TwoByK,            // a two-column worksheet selection into grid columns 1 and 2
    SharedTable,       // SharedWorkTable, then nothing from the worksheet
    SharedThenTwoByK,  // SharedWorkTable, then the two-column worksheet selection
};

struct CountsGridSetup {
    bool shown = false;
    int32_t columns = 2;
    int32_t rows = 3000;
    int32_t widthTwips = 6150;
    int32_t heightTwips = 2300;
    std::vector<const char*> headings;  // column headings from column 1; "" the letter
    bool headingBars = true;
    bool horizontalScroll = true;
    // Enter left to the grid (grid property 86) rather than the window's own movement.
    bool enterToGrid = false;
    int32_t entryColumns = 2;     // GridEntryColumns
    int32_t separatorPeriod = 0;  // 3: strata of two count rows under a "Table n" row
    // The grid keeps its cells when the section's previous layout was one of these indices;
    // otherwise it starts empty (strata: with the labelled separator rows written again).
    std::vector<int32_t> keepAfter;
    int32_t activeRow = 1;  // the active cell after the layout, column 1
    // Row and column headings written at each layout, "%1" the number: "Level %1", "R1 (%1)".
    const char* rowHeadingPattern = nullptr;
    int32_t rowHeadings = 0;  // how many rows get one
    const char* columnHeadingPattern = nullptr;
    int32_t columnHeadings = 0;
    // Of the headed columns, in 1/256ths of the grid's 7-pixel character; 0 the default width.
    int32_t columnWidth = 0;
};

struct CountsLayout {
    const char* section;
    int32_t index;
    const char* caption;                                  // the window caption (the test's title)
    std::vector<int32_t> boxes;                           // value boxes shown
    std::vector<std::pair<int32_t, const char*>> labels;  // label index, caption (shown)
    bool twoByTwo = false;  // SetTwoByTwoLabels before the labels above are written
    std::vector<std::pair<int32_t, const char*>> defaults;  // box, default text
    // Layouts of one name share what is typed in their boxes; any other layout's boxes start
    // with its own texts, kept while another layout is shown.
    const char* boxesSharedAs = nullptr;
    int32_t confidencePosition = -1;  // 0 .. 5, -1 hidden
    bool tails = false;
    const char* optCaption = nullptr;  // null: Opt hidden
    bool optUntick = false;
    bool multiplier = false;  // Times with "Multiplier"
    CountsGridSetup grid;
    int32_t enterBox = -1;  // CalculateOnEnterBox
    CountsPrefill prefill = CountsPrefill::None;
    int32_t prefillRows = 0;  // TwoByK: the most rows copied; 0 no limit
    int32_t focusBox = -1;    // the value box that takes the focus; -1 the grid
    // Whatever a row cannot say, run after the inputs are placed and before the focus.
    void (*extra)(CountsWindow& window) = nullptr;
};

struct CountsDispatch {
    const char* section;
    int32_t index;
    const char* templateFile;
    CountsTest run;
    int32_t variant = 0;              // handed to the test in CountsInput::variant
    CountsQuestion before = nullptr;  // asked before the template is loaded
};

// All rows: this file's and the extra file's.
const std::vector<CountsSection>& CountsSections();
const std::vector<CountsLayout>& CountsLayouts();
const std::vector<CountsDispatch>& CountsDispatches();
const CountsSection* FindCountsSection(const QString& word);  // letter case ignored
const CountsLayout* FindCountsLayout(const QString& section, int32_t index);
const CountsDispatch* FindCountsDispatch(const QString& section, int32_t index);

// The rows of counts_layout_extra_window.cpp, appended to those above.
std::vector<CountsSection> ExtraCountsSections();
std::vector<CountsLayout> ExtraCountsLayouts();
std::vector<CountsDispatch> ExtraCountsDispatches();

// The row builders of both row files. The 2 by 2 entry of a section: four boxes, the captions
// over them, Enter in Value(5), the focus in Value(1).
CountsLayout TwoByTwoLayout(const char* section, int32_t index, const char* caption,
                            const char* heading, int32_t confidence);
// Value boxes, each with the label of its own index, Enter in enterBox, the focus in Value(0).
CountsLayout BoxesLayout(const char* section, int32_t index, const char* caption,
                         std::vector<std::pair<int32_t, const char*>> labels, int32_t confidence,
                         int32_t enterBox);

// The option button's help context: the layout sets it on the window, Out and
// CurrentHelpContext.
int32_t CountsHelpContext(const QString& section, int32_t index);

}  // namespace korvane::analyses::counts
