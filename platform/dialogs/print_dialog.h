// print_dialog.h: the print dialog as a service, with a scripted form for tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <memory>
#include <vector>

class QPrinter;

namespace korvane::platform::dialogs {

struct PrintRequest {
    QString title;
    int fromPage = 0;  // 0 when the document has no page range to offer
    int toPage = 0;
    QPointer<QWidget> owner;
    bool offerSelection = false;   // the "Selection" choice is shown
    bool selectionPreset = false;  // and is the choice made when the dialog opens
    bool offerPageRange = true;    // false: no page numbers can be typed
    QString acceptText;            // the confirming button's caption; empty keeps "Print"
};

struct PrintAnswer {
    bool print = false;      // the user confirmed
    bool selection = false;  // with "Selection" chosen (only when it was offered)
};

class PrintDialogService {
public:
    virtual ~PrintDialogService() = default;
    // A confirmed answer leaves the choices made in the printer.
    virtual PrintAnswer Run(QPrinter& printer, const PrintRequest& request) = 0;
};

class InteractivePrintDialogService final : public PrintDialogService {
public:
    PrintAnswer Run(QPrinter& printer, const PrintRequest& request) override;
};

// For tests: answers from a queue; with the queue empty, Cancel. QueuePrint confirms the
// dialog as it opened (a preset "Selection" stays chosen); QueuePrintAll and
// QueuePrintSelection pick the range first. A confirmed answer can send the output to a file,
// so tests can print without a printer.
class ScriptedPrintDialogService final : public PrintDialogService {
public:
    PrintAnswer Run(QPrinter& printer, const PrintRequest& request) override;
    void QueuePrint(const QString& outputFile = QString()) {
        answers_.push_back({true, Range::AsOpened, outputFile});
    }
    void QueuePrintAll(const QString& outputFile = QString()) {
        answers_.push_back({true, Range::All, outputFile});
    }
    void QueuePrintSelection(const QString& outputFile = QString()) {
        answers_.push_back({true, Range::Selection, outputFile});
    }
    void QueueCancel() { answers_.push_back({false, Range::AsOpened, QString()}); }
    const std::vector<PrintRequest>& Shown() const { return shown_; }

private:
    enum class Range { AsOpened, All, Selection };
    struct Answer {
        bool print;
        Range range;
        QString outputFile;
    };
    std::deque<Answer> answers_;
    std::vector<PrintRequest> shown_;
};

PrintDialogService& CurrentPrintDialogService();
void SetPrintDialogService(std::shared_ptr<PrintDialogService> service);

class ScopedScriptedPrintDialog {
public:
    ScopedScriptedPrintDialog();
    ~ScopedScriptedPrintDialog();
    ScopedScriptedPrintDialog(const ScopedScriptedPrintDialog&) = delete;
    ScopedScriptedPrintDialog& operator=(const ScopedScriptedPrintDialog&) = delete;
    ScriptedPrintDialogService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedPrintDialogService> service_;
    std::shared_ptr<PrintDialogService> previous_;
};

// True when printer has nowhere to send pages: a PDF printer without a file, which is what the
// toolkit gives when no printer is installed.
bool NeedsOutputFile(const QPrinter& printer);

// Asks for a PDF file through the file dialog service (a .pdf filter) and points printer at it;
// false when the user cancels.
bool ChoosePdfFile(QPrinter& printer, QWidget* owner = nullptr);

// Shows the print dialog for printer; True when the user chose to print. With no printer to
// print on, a confirmed dialog is followed by the choice of a PDF file to print to.
bool ChoosePrinter(QPrinter& printer, QWidget* owner = nullptr,
                   const QString& title = QStringLiteral("Print"), int fromPage = 0,
                   int toPage = 0);
// The same with every choice of the request, and the range chosen in the answer.
PrintAnswer ChoosePrinter(QPrinter& printer, const PrintRequest& request);
// The printer settings alone: the same dialog, confirmed with "OK", which keeps the choices
// in printer and prints nothing. True when confirmed.
bool ChoosePrinterSettings(QPrinter& printer, QWidget* owner, const QString& title);

}  // namespace korvane::platform::dialogs
