// report_table.cpp: the report table, the output-report state and the basic report host.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_table.h"

#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/program_state.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/help_calls.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "worksheet/worksheet_host.h"

namespace korvane::report {

namespace {

// Returned by reference so that SetReportHost and ResetState can assign through it; null means no
// host is installed and reportHost() falls back to its basic one.
ReportHost*& installedHost() {
    static ReportHost* host = nullptr;
    return host;
}

}  // namespace

ReportTable& reportTable() {
    static ReportTable table;
    return table;
}

ReportOutputState& reportOutputState() {
    static ReportOutputState state;
    return state;
}

void ResetState() {
    // Replacing the table drops its QPointers without deleting the forms. The fresh table starts
    // with one unused slot, index 0.
    reportTable() = ReportTable{};
    reportOutputState() = ReportOutputState{};
    SetListChooser(nullptr);
    installedHost() = nullptr;
    ResetTemplateState();
}

namespace {
// Read by nothing; it exists so that its initializer registers ResetState during static
// initialization.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

// The pointer leads into the vector, so it must not be kept across freeSlot(), which may
// reallocate it. Index -1, the "no document" value, gives null.
worksheet::WindowRecord* ReportTable::record(int32_t index) {
    return index >= 0 && size_t(index) < ReportRecords.size() ? &ReportRecords[size_t(index)]
                                                              : nullptr;
}

// Null also for a slot within range whose window has been destroyed, because QPointer clears
// itself.
ReportForm* ReportTable::form(int32_t index) const {
    return index >= 0 && size_t(index) < ReportForms.size() ? ReportForms[size_t(index)].data()
                                                            : nullptr;
}

// Does not reserve the slot: until the caller sets InUse, a second call returns the same index.
// With slots 0 and 2 in use it returns 1; with 0 to 2 in use it appends and returns 3.
int32_t ReportTable::freeSlot() {
    for (size_t i = 0; i < ReportRecords.size(); ++i)
        if (!ReportRecords[i].InUse) return int32_t(i);
    // Both vectors grow together, since one index addresses the record and its form.
    ReportRecords.emplace_back();
    ReportForms.emplace_back();
    return int32_t(ReportRecords.size() - 1);
}

// Worksheets share CurrentWindowIndex, so the kind must be checked before the index is used on
// this table.
ReportForm* ReportTable::currentReport() const {
    const worksheet::WorkbookTable& books = worksheet::workbookTable();
    return books.CurrentWindowKind == 1 ? form(books.CurrentWindowIndex) : nullptr;
}

reporteditor::RichTextEditor* CurrentReportEditor() {
    ReportForm* f = reportTable().form(worksheet::workbookTable().CurrentWindowIndex);
    return f ? f->Out : nullptr;
}

bool ReportHost::NewDocumentWindow(int16_t kind) {
    if (kind != 1) return worksheet::worksheetHost().NewDocumentWindow(kind);
    ReportForm* f = CreateReportWindow(MainWindow());
    if (!f) return false;
    f->show();
    return true;
}

void ReportHost::HideTabBarWhenEmpty() {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    if (reportTable().OpenReportCount < 1 && books.OpenWorkbookCount < 1) {
        // -1 fails the range checks of record() and form(), so lookups by the current index then
        // give null.
        books.CurrentWindowIndex = -1;
        books.CurrentWindowKind = -1;
    }
}

bool ReportHost::SaveDocument() {
    ReportTable& table = reportTable();
    const int32_t index = worksheet::workbookTable().CurrentWindowIndex;
    ReportForm* f = table.form(index);
    worksheet::WindowRecord* rec = table.record(index);
    if (!f || !rec || rec->FilePath.isEmpty()) return false;
    QString path = rec->FilePath;
    if (f->Out->SaveFileRTF(path) != 0) return false;
    // Cleared only once SaveFileRTF has returned 0, so a failed save leaves the report marked as
    // changed.
    rec->Changed = false;
    return true;
}

void ReportHost::ShowHelpTopic(int32_t context) { services::ShowHelpTopic(context); }
void ReportHost::ShowHelpContents() { services::ShowHelpContents(); }
QWidget* ReportHost::MainWindow() const { return platform::dialogs::MainWindow(); }
void ReportHost::BringReportToFront(ReportForm& form) { form.raise(); }

ReportHost& reportHost() {
    static ReportHost basic;
    InstallReportMessages();
    ReportHost* host = installedHost();
    return host ? *host : basic;
}

// Keeps the bare pointer without owning it: the host must outlive its use here or be replaced
// first, for example with nullptr.
void SetReportHost(ReportHost* host) {
    installedHost() = host;
    InstallReportMessages();
}

void InstallReportMessages() {
    // Once is enough even across ResetState, because ResetTemplateState leaves the message handler
    // in place.
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetTemplateMessageHandler([](const QString& prompt) {
        platform::dialogs::ClearBusyCursor();
        platform::dialogs::ShowCenteredMessage(prompt, platform::dialogs::kStyleOkExclamation,
                                               QStringLiteral("Korvane Report Generator"),
                                               std::nullopt, platform::help::CurrentHelpContext());
    });
}

ReportForm* CreateReportWindow(QWidget* parent) {
    ReportTable& table = reportTable();
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    worksheet::WorksheetState& state = worksheet::worksheetState();
    // Stays set until the new window is current; a return added in between would have to clear it.
    state.WindowsChanging = true;
    const int32_t slot = table.freeSlot();
    auto* f = new ReportForm(parent);
    // A child widget is otherwise embedded in its parent; the flag gives it a window of its own
    // while the parent still owns it.
    if (parent) f->setWindowFlag(Qt::Window);
    f->Tag = QString::number(slot);
    f->SetCaption(QStringLiteral("Report ") + QString::number(slot + 1));
    // Taken after freeSlot(), whose growth would have invalidated the reference.
    worksheet::WindowRecord& rec = table.ReportRecords[size_t(slot)];
    // A reused slot may still hold the path and flags of its former report.
    rec = worksheet::WindowRecord{};
    rec.InUse = true;
    rec.Caption = f->Caption();
    table.ReportForms[size_t(slot)] = f;
    // Runs once the slot is filled, so form() and record() already find this window; it becomes
    // current only further down.
    f->Load();

    // Margins and indents of the report page defaults, in their unit.
    const services::ReportPageSettings& page = services::Settings().Page;
    const bool inches = services::MeasureUnitTwips() == 1440.0;
    bool measure = inches;
    f->Out->setMeasureInches(measure);
    f->Out->setTopMargin(page.PrintMarginTop);
    f->Out->setLeftMargin(page.PrintMarginLeft);
    f->Out->setRightMargin(page.PrintMarginRight);
    f->Out->setBottomMargin(page.PrintMarginBottom);
    auto* box = f->Out->RTFObj();
    // Twips per inch or per centimetre: an indent of 0.5 inches gives 720, and 1.27 cm gives
    // 720.09, rounded to 720.
    const double t = inches ? 1440.0 : 567.0;
    box->setSelIndent(int32_t(std::nearbyint(page.PageIndentLeft * t)));
    box->setSelRightIndent(int32_t(std::nearbyint(page.PageIndentRight * t)));
    // The hanging indent is passed relative to the left one: left 0.5 and hanging 1.0 inches give
    // 720 twips.
    box->setSelHangingIndent(
        int32_t(std::nearbyint((page.PageIndentHanging - page.PageIndentLeft) * t)));
    // Comes after the margins and indents, so that setting them does not leave a new report marked
    // as changed.
    bool unchanged = false;
    f->Out->setChanged(unchanged);

    ++table.OpenReportCount;
    books.CurrentWindowKind = 1;
    books.CurrentWindowIndex = slot;
    reportOutputState().CurrentEditorHandle = f->Out->hWnd();
    services::SetLastReportWindowHandle(f->Out);
    state.WindowsChanging = false;
    return f;
}

}  // namespace korvane::report
