// close_down.h: closing the program: the questions about changed documents, then the tidying
// up of temporary files, settings and windows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace korvane::shell {

// Whether the program may close: refuses while a computation shows its progress, else asks
// about each changed workbook, then each report with unsaved content. True cancels the close
// (every changed mark is then as it was before the attempt); False means every document
// window has been unloaded.
bool QueryCloseDown();

// A close asked for by another program (the updater): refused at once while a question or
// dialog waits for the user, a computation runs, or a close-down is already under way, since
// the code that waits is on the stack; otherwise the normal close of the main window, with
// its questions. True when the program has closed down.
bool CloseProgramOnRequest(QWidget& mainWindow);

// After a close that went through: temporary files, settings, remaining windows, help.
void FinishCloseDown();

// The temporary files deleted at close-down, in this order.
QStringList CloseDownTemporaryFiles();

}  // namespace korvane::shell
