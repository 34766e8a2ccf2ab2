// analysis_frame.cpp: the analysis frame.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/frame/analysis_frame.h"

#include <exception>

#include "platform/dialogs/message_box.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/value_tabulation.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses {

namespace {

// The number the old runtime gives an error raised by the program itself.
constexpr int kFaultApplicationDefined = 1004;

// Runs one hook under resume-next: an exception becomes the pending fault and the hook's
// result is `failed`.
template <typename Hook>
bool Guarded(const Hook& hook, bool failed) {
    try {
        return hook();
    } catch (const std::exception& e) {
        NoteAnalysisFault(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        NoteAnalysisFault(platform::runtime::FaultDescription(kFaultApplicationDefined));
    }
    return failed;
}

bool SelectOnce(const AnalysisSelection& s) {
    const bool byGroups = s.groupingChoice && worksheet::worksheetHost().UseGroupID();
    if (s.select) return s.select(byGroups);
    if (!byGroups)
        return worksheet::FetchWorksheetData(s.fetchMode, s.minColumns, s.maxColumns, s.prompt,
                                             s.groupingChoice);
    const int32_t mode = s.groupFetchMode >= 0 ? s.groupFetchMode : s.fetchMode;
    if (!worksheet::SelectGroupedData(mode, s.minGroups, s.maxGroups, s.equalSizes, s.groupSuffix))
        return false;
    if (s.tabulateGroups) worksheet::TabulateColumnValues();
    return true;
}

// The panel's grouping switch cancels a selection and asks for the other kind; the
// flag is read afresh after each round, so the user can switch back and forth.
bool SelectData(const AnalysisSelection& s) {
    bool ok = false;
    worksheet::WorksheetState& state = worksheet::worksheetState();
    do {
        state.GroupingModeSwitched = false;
        ok = Guarded([&] { return SelectOnce(s); }, false);
    } while (state.GroupingModeSwitched);
    return ok;
}

// The end of the calculation and the clean-up, from wherever the routine left off: the
// calculation flag, the busy pointer, the one fault message and the analysis data.
void Finish(bool calculationStarted) {
    if (calculationStarted) services::EndCalculation();
    services::ClearBusyCursor();
    platform::runtime::PendingFault& fault = worksheet::pendingAnalysisFault();
    if (fault.HasFault())
        platform::dialogs::ShowCenteredMessage(QStringLiteral("Error: ") + fault.Description(),
                                               platform::dialogs::kStyleOkExclamation);
    worksheet::ReleaseAnalysisData();
}

}  // namespace

AnalysisSelection ColumnSelection(int32_t fetchMode, int32_t minColumns, int32_t maxColumns,
                                  const QString& prompt) {
    AnalysisSelection s;
    s.fetchMode = fetchMode;
    s.minColumns = minColumns;
    s.maxColumns = maxColumns;
    s.prompt = prompt;
    s.groupingChoice = false;
    return s;
}

AnalysisSelection GroupingSelection(int32_t fetchMode, int32_t minColumns, int32_t maxColumns,
                                    const QString& prompt, const QString& groupSuffix) {
    AnalysisSelection s = ColumnSelection(fetchMode, minColumns, maxColumns, prompt);
    s.groupingChoice = true;
    s.minGroups = minColumns;
    s.maxGroups = maxColumns;
    s.equalSizes = 0;
    s.groupSuffix = groupSuffix;
    return s;
}

void RegisterAnalysisRoutine(const QString& name, void (*run)(int32_t helpContext)) {
    worksheet::RegisterMenuRoutine(name, [run](const worksheet::MenuCall& call) {
        run(call.help);
        return false;
    });
}

void NoteAnalysisFault(const QString& description) {
    worksheet::pendingAnalysisFault().Record(kFaultApplicationDefined, description);
}

bool AnalysisFaultPending() { return worksheet::pendingAnalysisFault().HasFault(); }

bool RunAnalysisFrame(const AnalysisFrame& frame) {
    // A fault left by code that ran outside a frame is not this routine's.
    worksheet::pendingAnalysisFault().Clear();
    if (frame.busy == BusyPointer::BeforeSelection) services::SetBusyCursor();

    if (frame.beforeSelection && !Guarded(frame.beforeSelection, false)) {
        Finish(false);
        return false;
    }
    if (!SelectData(frame.selection)) {
        Finish(false);
        return false;
    }
    if (frame.afterSelection && !Guarded(frame.afterSelection, false)) {
        Finish(false);
        return false;
    }
    if (frame.busy == BusyPointer::BeforeTemplate) services::SetBusyCursor();
    if (!report::LoadReportTemplate(frame.templateFile)) {
        Finish(false);
        return false;
    }

    services::BeginCalculation();
    if (!Guarded([] { return report::ChooseReportWindow(); }, false)) {
        Finish(true);
        return false;
    }
    if (frame.busy == BusyPointer::AfterReportChoice) services::SetBusyCursor();

    // A computation that threw has left its fields half filled: nothing goes to the report.
    bool filled = true;
    if (frame.compute) {
        try {
            filled = frame.compute();
        } catch (const std::exception& e) {
            NoteAnalysisFault(QString::fromLocal8Bit(e.what()));
            filled = false;
        } catch (...) {
            NoteAnalysisFault(platform::runtime::FaultDescription(kFaultApplicationDefined));
            filled = false;
        }
    }
    bool reached = false;
    if (filled) {
        report::CloseReportText();
        // The chosen report may have been closed while the computation let events run.
        if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
            out->setProperty("HelpContextID", frame.helpContext);
            report::FlushReportText(out);
            reached = true;
            if (frame.afterFlush)
                Guarded(
                    [&] {
                        frame.afterFlush(out);
                        return true;
                    },
                    false);
        } else {
            NoteAnalysisFault(
                QStringLiteral("The report window was closed before the results could be added."));
        }
    }
    Finish(true);
    return reached;
}

}  // namespace korvane::analyses
