// print_dialog.cpp: the print dialog service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/print_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/dialogs/file_dialog.h"

namespace korvane::platform::dialogs {

namespace {

// Holds the program's current print dialog service and sends each request for a dialog to it.
// ChoosePrinter runs the service and then, if the confirmed printer still lacks a file for its PDF
// output, asks for one; ChoosePrinterSettings stops after the dialog. The slot starts with the
// interactive service, and a scoped scripted one can take its place and later put the previous one
// back.
std::shared_ptr<PrintDialogService>& Slot() {
    static std::shared_ptr<PrintDialogService> s =
        std::make_shared<InteractivePrintDialogService>();
    return s;
}

std::shared_ptr<PrintDialogService> Exchange(std::shared_ptr<PrintDialogService> next) {
    // Null stands for the interactive service, so the slot is never empty and can be dereferenced
    // unchecked.
    if (!next) next = std::make_shared<InteractivePrintDialogService>();
    std::swap(Slot(), next);
    return next;
}

}  // namespace

PrintAnswer InteractivePrintDialogService::Run(QPrinter& printer, const PrintRequest& r) {
    // A widget dialog needs a QApplication; without one the answer is the same as Cancel.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
    // On the heap and watched: the owner may close while the dialog is up and take it along.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, r.owner.data());
    dialog->setWindowTitle(r.title);
    // A last page of 0 leaves the dialog's limits alone; 0 to 5 becomes 1 to 5.
    if (r.toPage > 0) dialog->setMinMax(std::max(1, r.fromPage), r.toPage);
    if (!r.offerPageRange) dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (r.offerSelection) {
        dialog->setOption(QAbstractPrintDialog::PrintSelection, true);
        // Set both ways, so a Selection left in the printer by an earlier run is not preset by
        // accident.
        printer.setPrintRange(r.selectionPreset ? QPrinter::Selection : QPrinter::AllPages);
    }
    if (!r.acceptText.isEmpty())
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(r.acceptText);
    const int result = dialog->exec();
    // Null here means the owner's destruction already deleted the dialog: there is nothing to
    // delete, and it counts as Cancel.
    if (dialog.isNull()) return {};
    delete dialog.data();
    if (result != QDialog::Accepted) return {};
    // The printer may hold Selection from earlier use, so it counts only when this request offered
    // it.
    return PrintAnswer{true, r.offerSelection && printer.printRange() == QPrinter::Selection};
}

PrintAnswer ScriptedPrintDialogService::Run(QPrinter& printer, const PrintRequest& r) {
    // Recorded before the queue is looked at, so requests cancelled by an empty queue are listed
    // too.
    shown_.push_back(r);
    if (answers_.empty()) return {};
    const Answer a = answers_.front();
    answers_.pop_front();
    if (!a.print) return {};
    // With a file set here, NeedsOutputFile is false and ChoosePrinter opens no file dialog.
    if (!a.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.outputFile);
    }
    PrintAnswer answer{true, false};
    if (r.offerSelection) {
        // A range that the dialog did not offer cannot be picked.
        answer.selection =
            a.range == Range::Selection || (a.range == Range::AsOpened && r.selectionPreset);
        printer.setPrintRange(answer.selection ? QPrinter::Selection : QPrinter::AllPages);
    }
    return answer;
}

PrintDialogService& CurrentPrintDialogService() { return *Slot(); }
void SetPrintDialogService(std::shared_ptr<PrintDialogService> service) {
    Exchange(std::move(service));
}

// Relies on service_ being declared before previous_: members are initialised in that order, and
// Exchange needs the new service.
ScopedScriptedPrintDialog::ScopedScriptedPrintDialog()
    : service_(std::make_shared<ScriptedPrintDialogService>()), previous_(Exchange(service_)) {}
// Nested scopes must end in reverse order, or an older service comes back too early.
ScopedScriptedPrintDialog::~ScopedScriptedPrintDialog() { Exchange(previous_); }

bool ChoosePrinter(QPrinter& printer, QWidget* owner, const QString& title, int fromPage,
                   int toPage) {
    PrintRequest r;
    r.title = title;
    r.fromPage = fromPage;
    r.toPage = toPage;
    r.owner = owner;
    return ChoosePrinter(printer, r).print;
}

bool NeedsOutputFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

bool ChoosePdfFile(QPrinter& printer, QWidget* owner) {
    FileDialogShown d;
    d.action = kFileDialogSave;
    d.title = QStringLiteral("Print to PDF File");
    d.folder = DataFolder();
    d.nameFilters = NameFiltersFromFilter(QStringLiteral("PDF Files (*.pdf)|*.pdf"));
    d.filterIndex = 1;
    d.flags = kFileDialogForcedFlags;
    d.owner = owner;
    const FileDialogAnswer a = CurrentFileDialogService().Run(d);
    if (!a.ok || a.path.isEmpty()) return false;
    QString path = a.path;
    // "report" becomes "report.pdf"; "report.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

PrintAnswer ChoosePrinter(QPrinter& printer, const PrintRequest& request) {
    // Held for the call: a dialog may swap the service while it runs.
    const std::shared_ptr<PrintDialogService> service = Slot();
    const PrintAnswer answer = service->Run(printer, request);
    // Cancelling the file choice turns the confirmed dialog into a Cancel.
    if (answer.print && NeedsOutputFile(printer) && !ChoosePdfFile(printer, request.owner))
        return {};
    return answer;
}

bool ChoosePrinterSettings(QPrinter& printer, QWidget* owner, const QString& title) {
    PrintRequest r;
    r.title = title;
    r.owner = owner;
    r.offerPageRange = false;
    r.acceptText = QStringLiteral("OK");
    const std::shared_ptr<PrintDialogService> service = Slot();
    // Run directly, not through ChoosePrinter: settings alone need no output file.
    return service->Run(printer, r).print;
}

}  // namespace korvane::platform::dialogs
