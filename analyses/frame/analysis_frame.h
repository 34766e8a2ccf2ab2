// analysis_frame.h: the frame every worksheet analysis runs: busy state, data selection,
// report template, report choice, computation, the fragment handed to the report, clean-up
// and the one closing message for a failed step.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace korvane::analyses {

// How the data are asked for. With groupingChoice False the selection is always by
// column, whatever UseGroupID says.
struct AnalysisSelection {
    int32_t fetchMode = 1;
    int32_t minColumns = 1;
    int32_t maxColumns = 1;
    QString prompt = QStringLiteral("Select DATA");
    bool groupingChoice = false;  // offer "Groups by column"/"Groups by identifier"
    int32_t minGroups = 0, maxGroups = 0, equalSizes = 0;  // for SelectGroupedData
    int32_t groupFetchMode = -1;  // fetch mode of SelectGroupedData; -1: fetchMode
    QString groupSuffix;          // prompt suffix of SelectGroupedData ("" for none)
    bool tabulateGroups = false;  // TabulateColumnValues after a grouped selection
    // Replaces the default selection call of one round (the argument is UseGroupID as it
    // stands); the frame still repeats it while GroupingModeSwitched is set.
    std::function<bool(bool byGroups)> select;
};

// minColumns..maxColumns columns fetched in fetchMode, by column only.
AnalysisSelection ColumnSelection(int32_t fetchMode, int32_t minColumns, int32_t maxColumns,
                                  const QString& prompt);
// The same with the grouping choice; by identifier, as many groups (of any sizes) as columns.
AnalysisSelection GroupingSelection(int32_t fetchMode, int32_t minColumns, int32_t maxColumns,
                                    const QString& prompt, const QString& groupSuffix = QString());

// Where the busy pointer is set; the analysis frame's own place is before the selection.
enum class BusyPointer {
    BeforeSelection,    // before any question or selection
    BeforeTemplate,     // after the questions that follow the selection
    AfterReportChoice,  // once the report is chosen
    Never,
};

struct AnalysisFrame {
    QString templateFile;  // the report template, e.g. "variance.rtf"
    AnalysisSelection selection;
    int32_t helpContext = 0;  // the HelpContextID the report editor gets with the text
    BusyPointer busy = BusyPointer::BeforeSelection;
    // Questions before the selection (may be empty); false ends the routine with the
    // clean-up.
    std::function<bool()> beforeSelection;
    // Questions and checks between the selection and the template (may be empty); false
    // ends the routine with the clean-up.
    std::function<bool()> afterSelection;
    // Fills the fields in template order (the frame calls CloseReportText after); returns
    // false when an own check stopped after the report was chosen (its message is already
    // shown): nothing is handed to the report, the calculation ends and the clean-up runs.
    std::function<bool()> compute;
    // After the fragment reached the report (may be empty): pictures that follow the text.
    // The argument is the report editor that received it.
    std::function<void(QWidget* report)> afterFlush;
};

// Runs the frame; true when the fragment reached a report. Exceptions of the hooks are caught
// and reported as failed steps; a computation that throws writes nothing to the report.
bool RunAnalysisFrame(const AnalysisFrame& frame);

// Binds a menu routine name to an analysis that takes only the item's help context.
void RegisterAnalysisRoutine(const QString& name, void (*run)(int32_t helpContext));

// A failed step under resume-next: the first description is kept, and the frame reports it
// once at the clean-up as "Error: " and the description.
void NoteAnalysisFault(const QString& description);
// True while a failed step waits to be reported.
bool AnalysisFaultPending();

}  // namespace korvane::analyses
