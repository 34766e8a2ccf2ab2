// The basic document shell: report windows in a table of their own, tabs taken from the
// window records, the file-type list as a plain list dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/document_shell.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/document_open.h"
#include "shell/document_save.h"
#include "shell/document_windows.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace {

// The static lives inside the function, so it is ready at the first call from anywhere, and
// returning a reference lets SetDocumentShell write the same pointer that documentShell reads.
// Null means that the basic shell serves.
DocumentShell*& installedShell() {
    static DocumentShell* shell = nullptr;
    return shell;
}

// The shell's tables: report windows, the tab bar and the recent-files list.
class ShellDocuments final : public DocumentShell {
public:
    // CurrentDocumentRecord reaches report records through this virtual call, so it finds the
    // records of the report table here and those of the base class otherwise.
    std::vector<worksheet::WindowRecord>& ReportRecords() override {
        return report::reportTable().ReportRecords;
    }
    RichTextEditor* ReportControl(int32_t index) const override {
        report::ReportForm* w = report::reportTable().form(index);
        return w ? w->Out : nullptr;
    }
    QString ReportCaption(int32_t index) const override {
        report::ReportForm* w = report::reportTable().form(index);
        return w ? w->Caption() : QString();
    }
    void SetReportCaption(int32_t index, const QString& caption) override {
        if (report::ReportForm* w = report::reportTable().form(index)) w->SetCaption(caption);
    }
    void UnloadReport(int32_t index) override {
        if (report::ReportForm* w = report::reportTable().form(index)) w->Unload();
    }
    // A negative selection means that no tab is selected; the caption then comes from the current
    // window.
    QString SelectedTabCaption() const override {
        TabBarModel& tabs = WindowTabs();
        return tabs.Selected() >= 0 ? tabs.Caption(tabs.Selected()) : CurrentDocumentCaption();
    }
    // The fallback names the base class explicitly, since a plain call would dispatch back to this
    // override and recurse.
    QString SelectedTabTarget() const override {
        TabBarModel& tabs = WindowTabs();
        return tabs.Selected() >= 0 ? tabs.Target(tabs.Selected())
                                    : DocumentShell::SelectedTabTarget();
    }
    // The shell:: qualifier picks the namespace function; the bare name would find this member and
    // call itself without end. AddRecentFile needs it for the same reason.
    void RenameWindowTab(const QString& oldCaption, const QString& newCaption,
                         const QString& target) override {
        shell::RenameWindowTab(oldCaption, newCaption, target);
    }
    void AddRecentFile(const QString& path) override { shell::AddRecentFile(path); }
};

}  // namespace

// The object is static because SetDocumentShell keeps just its address, which has to stay valid
// after this function returns.
void InstallShellDocuments() {
    static ShellDocuments documents;
    SetDocumentShell(&documents);
    SetDocumentOpener([] { return files::OpenDocumentFile(); });
    SetDocumentSaver([] { return files::SaveDocument(); }, [] { return files::SaveDocumentAs(); });
}

DocumentShell& documentShell() {
    static DocumentShell basic;
    DocumentShell* shell = installedShell();
    return shell ? *shell : basic;
}

// Takes no ownership: the shell must outlive its use here. Passing null brings the basic shell
// back.
void SetDocumentShell(DocumentShell* shell) { installedShell() = shell; }

// A control already destroyed elsewhere, for example by its parent window, has turned its QPointer
// null, and deleting null does nothing, so no control is deleted twice.
DocumentShell::~DocumentShell() {
    for (QPointer<RichTextEditor>& control : m_reportControls) delete control.data();
}

RichTextEditor* DocumentShell::ReportControl(int32_t index) const {
    if (index < 0 || size_t(index) >= m_reportControls.size()) return nullptr;
    return m_reportControls[size_t(index)];
}

QString DocumentShell::ReportCaption(int32_t index) const {
    RichTextEditor* control = ReportControl(index);
    return control ? control->windowTitle() : QString();
}

void DocumentShell::SetReportCaption(int32_t index, const QString& caption) {
    if (RichTextEditor* control = ReportControl(index)) control->setWindowTitle(caption);
}

// The slot is marked free, not erased, so the indexes of the other report windows stay valid and
// NewBasicReportWindow can reuse it.
void DocumentShell::UnloadReport(int32_t index) {
    std::vector<worksheet::WindowRecord>& records = ReportRecords();
    if (index < 0 || size_t(index) >= records.size()) return;
    records[size_t(index)].InUse = false;
    records[size_t(index)].Caption.clear();
    if (size_t(index) < m_reportControls.size()) {
        // Deletion waits for the event loop, so a handler of the control that is still running can
        // finish. Clearing the pointer makes ReportControl answer null at once.
        if (RichTextEditor* control = m_reportControls[size_t(index)]) control->deleteLater();
        m_reportControls[size_t(index)] = nullptr;
    }
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    // Workbooks and reports are numbered separately, so the kind must match too: closing report 2
    // must not deselect workbook 2. With both values at -1, CurrentDocumentRecord gives null and
    // SaveDocument gives false.
    if (table.CurrentWindowKind == 1 && table.CurrentWindowIndex == index) {
        table.CurrentWindowIndex = -1;
        table.CurrentWindowKind = -1;
    }
}

QString DocumentShell::SelectedTabCaption() const { return CurrentDocumentCaption(); }

// Save As looks for the "(not saved)" mark to start in the data folder. Otherwise folder and
// caption are joined without a separator, so the folder must end in "/": "/data/" and "a.rtf" give
// "/data/a.rtf".
QString DocumentShell::SelectedTabTarget() const {
    const worksheet::WindowRecord* rec = CurrentDocumentRecord();
    if (!rec) return {};
    if (rec->FileFolder.isEmpty()) return rec->Caption + QStringLiteral(" (not saved)");
    return rec->FileFolder + rec->Caption;
}

// Nothing to update: the basic shell works out the tab's caption and target from the current
// window at each call.
void DocumentShell::RenameWindowTab(const QString& oldCaption, const QString& newCaption,
                                    const QString& target) {
    (void)oldCaption;
    (void)newCaption;
    (void)target;
}

// Gives the chosen entry's value as text, or "-2" on cancel or when no row is current. Choosing
// "Tabbed Text Worksheet", row 2, gives "2".
QString DocumentShell::ChooseFileType() {
    static const char* const kEntries[] = {"Korvane Workbook",
                                           "Microsoft Excel Workbook",
                                           "Tabbed Text Worksheet",
                                           "Comma Separated Vector Data File",
                                           "Brisel Marlix (DOS) Worksheet",
                                           "Rich Text Report",
                                           "Plain (ASCII) Text Report"};
    // Runs parallel to kEntries and is indexed by the list row, so an entry added or moved there
    // needs the same change here.
    static const int kValues[] = {0, 1, 2, 3, 4, 5, 6};
    QDialog dialog(platform::dialogs::MainWindow());
    dialog.setWindowTitle(QStringLiteral("Select file type"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Valid file formats:"), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const char* entry : kEntries) list->addItem(QString::fromLatin1(entry));
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return QStringLiteral("-2");
    return QString::number(kValues[list->currentRow()]);
}

bool DocumentShell::NewBasicReportWindow() {
    std::vector<worksheet::WindowRecord>& records = ReportRecords();
    size_t slot = 0;
    while (slot < records.size() && records[slot].InUse) ++slot;
    // Growing the vector may move the records, so pointers from CurrentDocumentRecord must not be
    // kept across this call.
    if (slot == records.size()) records.emplace_back();
    // Keeps one control slot per record, so the same index addresses both vectors.
    if (m_reportControls.size() < records.size()) m_reportControls.resize(records.size());
    auto* control = new RichTextEditor(platform::dialogs::MainWindow());
    m_reportControls[slot] = control;
    worksheet::WindowRecord& rec = records[slot];
    // UnloadReport clears just the in-use flag and the caption; the full reset keeps a reused slot
    // from inheriting the file of the earlier report.
    rec = worksheet::WindowRecord{};
    rec.InUse = true;
    rec.FileType = 1;
    // The number follows the slot: with reports 1 and 3 open, slot 1 is free and the new window
    // becomes "Report 2".
    rec.Caption = QStringLiteral("Report %1").arg(slot + 1);
    control->setWindowTitle(rec.Caption);
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    table.CurrentWindowIndex = int32_t(slot);
    table.CurrentWindowKind = 1;
    return true;
}

worksheet::WindowRecord* CurrentDocumentRecord() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    const int32_t index = table.CurrentWindowIndex;
    // Tested before the conversion to size_t below; -1 stands for no current window.
    if (index < 0) return nullptr;
    if (table.CurrentWindowKind == 0) return table.record(index);
    if (table.CurrentWindowKind != 1) return nullptr;
    std::vector<worksheet::WindowRecord>& records = documentShell().ReportRecords();
    return size_t(index) < records.size() ? &records[size_t(index)] : nullptr;
}

// Read from the window itself, not from its record; without a current window the result is an
// empty string.
QString CurrentDocumentCaption() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    if (table.CurrentWindowKind == 0) {
        worksheet::WorksheetForm* form = table.currentWorkbook();
        return form ? form->Caption() : QString();
    }
    if (table.CurrentWindowKind == 1)
        return documentShell().ReportCaption(table.CurrentWindowIndex);
    return {};
}

}  // namespace korvane::shell
