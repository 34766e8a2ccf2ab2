// termination_close.cpp: SIGTERM through a self-pipe into the main thread, the copies of the
// unsaved documents, and the close that asks nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/termination_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/private_folder.h"
#include "platform/runtime/safe_file_write.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "services/signal_close.h"
#include "shell/document_windows.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {

namespace {

namespace dlg = platform::dialogs;

int signalPipe[2] = {-1, -1};
bool startOver = false;
bool closing = false;
// Set by the handler, which may write nothing else: a lock-free atomic is safe there.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls here: the byte wakes the main thread, which does the work.
void onTerminate(int) {
    requested.store(true, std::memory_order_relaxed);
    const int saved = errno;
    const char byte = 't';
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// While the program closes on a signal nobody is there to answer: each question takes the
// answer that keeps things as they are (No, else Cancel, else OK).
class UnattendedMessages final : public dlg::MessageService {
public:
    int32_t Show(const dlg::MessageRequest& request) override {
        std::fprintf(stderr, "Korvane: closing on a signal, not asked: %s\n",
                     qPrintable(request.prompt));
        const std::vector<int32_t> results = dlg::ButtonResults(request.style);
        for (int32_t wanted : {dlg::kResultNo, dlg::kResultCancel, dlg::kResultOk})
            for (int32_t r : results)
                if (r == wanted) return r;
        return dlg::DefaultResult(request.style);
    }
};

QString fileSafe(QString caption) {
    for (QChar& ch : caption)
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20) ch = u'_';
    caption = caption.trimmed();
    return caption.isEmpty() ? QStringLiteral("document") : caption;
}

QString freePath(const QString& folder, const QString& caption, const QString& extension) {
    const QString stem = folder + u'/' + fileSafe(caption) + u' ' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss"));
    QString path = stem + extension;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'~' + QString::number(n) + extension;
    return path;
}

void closeNow() {
    closing = true;
    const QStringList kept = KeepUnsavedDocuments(RecoveredDocumentsFolder());
    for (const QString& path : kept)
        std::fprintf(stderr, "Korvane: unsaved work kept in %s\n", qPrintable(path));
    // What the copies hold needs no question at the close.
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    for (worksheet::WindowRecord& r : books.WorkbookRecords) r.Changed = false;
    report::ReportTable& reports = report::reportTable();
    for (size_t i = 0; i < reports.ReportRecords.size(); ++i)
        if (report::ReportForm* w = reports.form(int32_t(i))) {
            bool unchanged = false;
            w->Out->setChanged(unchanged);
        }
    if (services::ProgressShown()) {
        services::SetProgressCancelled(true);
        if (services::ProgressWindow* p = services::CurrentProgressWindow()) p->hide();
    }
    QWidget* main = CurrentShellFrame() ? CurrentShellFrame()->FrameWindow() : nullptr;
    // The close of File > Exit; with nothing left to ask about it goes through.
    if (main) main->close();
    if (!main || main->isVisible()) QCoreApplication::exit(0);
    closing = false;
    services::SetClosingOnSignal(false);
    requested.store(false, std::memory_order_relaxed);
}

// A question the program has open (a message box) is answered by its own button: Cancel where
// it has one, as closing the box would answer it (a close-down's "Save changes?" is then
// cancelled and the copies are kept), else No, else OK. False when the window is no question.
bool answerOpenQuestion(QWidget* modal) {
    std::vector<std::pair<int32_t, QPushButton*>> buttons;
    for (QPushButton* b : modal->findChildren<QPushButton*>()) {
        const QVariant result = b->property("korvaneResult");
        if (result.isValid()) buttons.emplace_back(result.toInt(), b);
    }
    for (int32_t wanted : {dlg::kResultCancel, dlg::kResultNo, dlg::kResultOk})
        for (const auto& [result, button] : buttons)
            if (result == wanted) {
                const QLabel* prompt = modal->findChild<QLabel*>(QStringLiteral("prompt"));
                std::fprintf(stderr, "Korvane: closing on a signal, answered %s: %s\n",
                             qPrintable(button->text().remove(u'&')),
                             qPrintable(prompt ? prompt->text() : QString()));
                button->click();
                return true;
            }
    return false;
}

// Code still running under the close (a computation that does not return, a window whose
// loop will not end) may not have its windows destroyed under it: with the copies and the
// settings on disk, the process ends here.
[[noreturn]] void endWithEverythingKept() {
    const QStringList kept = KeepUnsavedDocuments(RecoveredDocumentsFolder());
    for (const QString& path : kept)
        std::fprintf(stderr, "Korvane: unsaved work kept in %s\n", qPrintable(path));
    services::SaveSettings();
    platform::runtime::RemovePrivateTempDir();
    std::fprintf(stderr, "Korvane: closing on a signal while a window was still busy\n");
    std::fflush(nullptr);
    ::_exit(0);
}

// A modal window runs its own loop, and the start-up its own steps: the close waits for both
// to end, answering the open question and closing the modal windows, so that every piece of
// code returns before its windows go.
void closeWhenFree(int attempts) {
    QWidget* modal = QApplication::activeModalWidget();
    // A computation that lets events run (processEvents) is on the stack without a loop.
    const bool busy = QThread::currentThread()->loopLevel() > 1 || services::CalculationRunning();
    if (modal || busy || !startOver) {
        if (attempts >= 500) {
            if (modal || busy) endWithEverythingKept();
        } else {
            // A computation showing its progress stops as its Cancel would stop it.
            if (services::ProgressShown()) services::SetProgressCancelled(true);
            if (modal && !answerOpenQuestion(modal)) modal->close();
            QTimer::singleShot(10, qApp, [attempts] { closeWhenFree(attempts + 1); });
            return;
        }
    }
    closeNow();
}

void onPipeReadable() {
    char buffer[16];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (closing || services::ClosingOnSignal()) return;
    // From here on nobody answers: the windows closed before the copies are made (an analysis
    // window with results, a question) take the answers that keep the work.
    services::SetClosingOnSignal(true);
    dlg::SetMessageService(std::make_shared<UnattendedMessages>());
    closeWhenFree(0);
}

}  // namespace

void InstallTerminationClose() {
    static bool installed = false;
    if (installed || qApp == nullptr) return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    installed = true;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { onPipeReadable(); });
    // A long report read gives up once the system asks the program to end, so that the close
    // follows at once; the close's own reads (results copied into their reports) go through.
    platform::richtext::SetReadInterruption(
        [] { return TerminationRequested() && !services::ClosingOnSignal(); });
    // So does a long edit of a sheet (a block of millions of cells cleared, sorted or pasted):
    // it changes nothing, and the copy kept holds the workbook as it was before it.
    platform::grid::SetEditInterruption(
        [] { return TerminationRequested() && !services::ClosingOnSignal(); });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

void SetTerminationCloseReady(bool ready) { startOver = ready; }

bool TerminationRequested() { return requested.load(std::memory_order_relaxed); }

QString RecoveredDocumentsFolder() {
    return services::SettingsFolder() + QStringLiteral("/Recovered");
}

QStringList KeepUnsavedDocuments(const QString& folder) {
    QStringList written;
    // The copies hold the user's work, so only the user may read them.
    auto ensureFolder = [&folder] { return platform::runtime::MakeOwnFolderPrivate(folder); };
    // Each copy is a new file of the user's alone (0600 from its first byte), made where no
    // file or link was: nothing else is written through its name.
    const auto writeCopy = [](const QString& path, const QByteArray& bytes, QString& error) {
        const platform::runtime::FileWriteOutcome w =
            platform::runtime::WriteFileSafely(path, bytes, platform::runtime::WriteTarget::New);
        error = w.reason;
        return w.ok;
    };
    const auto keep = [&written](const QString& path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        written << path;
    };
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    for (size_t i = 0; i < books.WorkbookRecords.size(); ++i) {
        const worksheet::WindowRecord& r = books.WorkbookRecords[i];
        worksheet::WorksheetForm* form = books.form(int32_t(i));
        if (!r.InUse || !r.Changed || !form || !ensureFolder()) continue;
        // A workbook an import was still filling holds only part of its file, and says so.
        const QString caption =
            r.PartialImportOf.isEmpty()
                ? r.Caption
                : QFileInfo(r.PartialImportOf).fileName() + QStringLiteral(" (partial import)");
        const QString path = freePath(folder, caption, QStringLiteral(".kvw"));
        QByteArray bytes;
        const platform::grid::FileResult saved =
            platform::grid::saveWorkbookBytes(form->book(), bytes);
        QString error = saved.error;
        if (saved.ok && writeCopy(path, bytes, error)) {
            keep(path);
            continue;
        }
        std::fprintf(stderr, "Korvane: %s could not be kept: %s\n", qPrintable(caption),
                     qPrintable(error));
    }
    report::ReportTable& reports = report::reportTable();
    for (size_t i = 0; i < reports.ReportRecords.size(); ++i) {
        const worksheet::WindowRecord& r = reports.ReportRecords[i];
        report::ReportForm* w = reports.form(int32_t(i));
        if (!r.InUse || !w || !report::HasUnsavedResults(w->Out) || !ensureFolder()) continue;
        const QString path = freePath(folder, w->Caption(), QStringLiteral(".rtf"));
        // A copy: the report keeps its own name and file.
        QString error;
        if (writeCopy(path, w->Out->RTFString().toLatin1(), error)) {
            keep(path);
            continue;
        }
        std::fprintf(stderr, "Korvane: %s could not be kept: %s\n", qPrintable(w->Caption()),
                     qPrintable(error));
    }
    return written;
}

}  // namespace korvane::shell
