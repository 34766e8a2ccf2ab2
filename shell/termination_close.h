// termination_close.h: closing the program when the system asks it to end (SIGTERM, as a
// desktop logout sends), the way File > Exit closes it but without a question, after copies of
// the unsaved documents have been written where the user can find them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace korvane::shell {

// Installs the handler once per process. The handler only writes a byte to a pipe; the main
// thread reads it and starts the close once the start-up is over and no modal window is up
// (modal windows are closed first).
void InstallTerminationClose();
// The start-up has finished: a pending close may run.
void SetTerminationCloseReady(bool ready);
// The system has asked the program to end and the close has not yet run: work that does not
// return to the event loop for long (the read of a long report) checks it and gives up.
bool TerminationRequested();

// The folder for the copies of unsaved documents: "Recovered" in the settings folder.
QString RecoveredDocumentsFolder();
// Writes every changed workbook (.kvw) and every report with unsaved content (.rtf) into
// folder, named after its caption and the time, never over an existing file; returns the
// paths written.
QStringList KeepUnsavedDocuments(const QString& folder);

}  // namespace korvane::shell
