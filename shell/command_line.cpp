// command_line.cpp: ExecuteCommand and the workbook conversion.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <QApplication>
#include <QCoreApplication>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_writer.h"
#include "platform/instance/single_instance.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/safe_file_write.h"
#include "report/report_table.h"
#include "services/busy_state.h"
#include "shell/document_windows.h"
#include "shell/shell_utils.h"

namespace korvane::shell {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

CommandHooks& Hooks() {
    static CommandHooks hooks;
    return hooks;
}

// A command names its file from outside the program: one that is not there is said so, as a
// file chosen in the open dialog is.
void ReportMissingFile(const QString& path) {
    QApplication::beep();
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(path + QStringLiteral(" is not available"), dlg::kStyleOkExclamation,
                             QStringLiteral("File Open"));
}

void OpenPath(const QString& path) {
    if (!rt::FileExists(path)) {
        ReportMissingFile(path);
        return;
    }
    dlg::CurrentFilePath() = path;
    dlg::SplitChosenPath();
    OpenChosenDocument();
}

}  // namespace

void SetCommandHooks(CommandHooks hooks) { Hooks() = std::move(hooks); }

platform::instance::InstanceServer* StartInstanceServer(
    const QString& path, QObject* parent, std::function<void(const CommandOutcome&)> after) {
    auto* server = new platform::instance::InstanceServer(IsAcceptableHandOver, parent);
    if (!server->Listen(path)) {
        delete server;
        return nullptr;
    }
    // A conversion's sender reports the conversion's own result: it goes back before the
    // program may close after it.
    server->SetCommandRunner(
        [after = std::move(after)](const QString& text,
                                   const platform::instance::InstanceServer::Reply& reply) {
            const CommandOutcome outcome = ExecuteCommand(text);
            const bool failed = outcome.conversion && outcome.conversionFailed;
            reply(failed ? 1 : 0, failed ? outcome.message : QString());
            if (after) after(outcome);
        });
    return server;
}

bool ConvertWorkbookFile(const QString& source, const QString& target, QString& error) {
    platform::grid::Workbook book;
    int16_t type = 0;
    const platform::grid::FileResult read = platform::grid::readGridFile(book, source, type);
    // A file read only in part would convert to a workbook that lacks what could not be read.
    if (!read.ok || read.damaged) {
        error = QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + read.error;
        return false;
    }
    QByteArray bytes;
    const platform::grid::FileResult made = platform::grid::xlsWorkbookFile(book, 8, bytes);
    if (!made.ok) {
        error = QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + made.error;
        return false;
    }
    // The name is made from the source's: whatever is at it already, a link above all, is
    // replaced by a new file, never written through; those who may not read the source may not
    // read its copy either.
    const rt::FileWriteOutcome written = rt::WriteDerivedFrom(target, bytes, source);
    if (!written.ok) {
        error = QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + written.reason;
        return false;
    }
    return true;
}

CommandOutcome ExecuteCommand(const QString& text) {
    CommandOutcome outcome;
    const ParsedCommand cmd = ParseCommandText(text);
    services::SetBusyCursor();
    switch (cmd.form) {
        case CommandForm::FileOpen:
            if (!cmd.path.isEmpty()) OpenPath(cmd.path);
            break;
        case CommandForm::FileConvert: {
            outcome.conversion = true;
            outcome.conversionFailed = true;
            if (cmd.path.isEmpty()) {
                outcome.message = QStringLiteral("FileConvert needs the path of a workbook (.kvw)");
            } else {
                dlg::CurrentFilePath() = cmd.path;
                dlg::SplitChosenPath();
                const QString target = ConvertTargetPath(cmd.path);
                if (target.isEmpty()) {
                    outcome.message =
                        cmd.path + QStringLiteral(" is not a Korvane workbook (.kvw)");
                } else {
                    if (Hooks().hideOpeningDialog) Hooks().hideOpeningDialog();
                    outcome.conversionFailed =
                        !ConvertWorkbookFile(cmd.path, target, outcome.message);
                    dlg::CurrentFilePath() = target;
                }
            }
            QCoreApplication::processEvents();
            const worksheet::WorkbookTable& books = worksheet::workbookTable();
            outcome.closeProgram =
                books.OpenWorkbookCount == 0 && report::reportTable().OpenReportCount == 0;
            break;
        }
        case CommandForm::BarePath: {
            if (rt::FileExists(cmd.path)) {
                OpenPath(cmd.path);
                break;
            }
            QString inData = cmd.path;
            const QString data = dlg::DataFolder();
            if (data.endsWith(u'/') && inData.startsWith(u'/')) inData.remove(0, 1);
            inData.prepend(data);
            if (rt::FileExists(inData))
                OpenPath(inData);
            else
                ReportMissingFile(cmd.path);
            break;
        }
        case CommandForm::Empty:
            break;
    }
    dlg::FileDialogRequestRecord& req = dlg::FileDialogRequest();
    // The temporary conversion file lies in the temporary folder: the next dialog starts in
    // the data folder instead.
    if (req.FilePattern.toLower().contains(QStringLiteral("~excel")))
        req.Folder = dlg::DataFolder();
    services::ClearBusyCursor();
    if (outcome.closeProgram && Hooks().closeProgram) Hooks().closeProgram(outcome);
    return outcome;
}

}  // namespace korvane::shell
