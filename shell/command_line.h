// command_line.h: the one command the program takes, from its own command line or from a
// second start: open a file, convert a workbook to a spreadsheet file, or open a bare path.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace korvane::platform::instance {
class InstanceServer;
}

namespace korvane::shell {

struct CommandOutcome {
    bool conversion = false;        // a FileConvert command
    bool conversionFailed = false;  // it wrote nothing
    QString message;                // why, for standard error
    bool closeProgram = false;      // a conversion with no document window left open
};

// What the command needs of the running program: hiding the opening dialog before a
// conversion, and ending the program after one.
struct CommandHooks {
    std::function<void()> hideOpeningDialog;
    std::function<void(const CommandOutcome&)> closeProgram;
};
void SetCommandHooks(CommandHooks hooks);

// Runs the command; never fails loudly (a conversion's failure is in the outcome).
CommandOutcome ExecuteCommand(const QString& text);

// Listens at path as the running instance: commands of the three forms that later starts
// hand over run through ExecuteCommand, and a start that waits is told how a conversion ended
// (status 1 and the message when it wrote nothing); after, when set, then sees each outcome.
// Null when another instance holds the path.
platform::instance::InstanceServer* StartInstanceServer(
    const QString& path, QObject* parent, std::function<void(const CommandOutcome&)> after);

// Reads a workbook file and writes it as a spreadsheet 8/97 file, without any window.
bool ConvertWorkbookFile(const QString& source, const QString& target, QString& error);

}  // namespace korvane::shell
