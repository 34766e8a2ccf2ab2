// desktop_programs.h: the everyday programs of the user's desktop that the Tools menu starts
// by default: a text editor and a word processor, the first of a short list that is installed,
// else the desktop's own choice for a new file of the type.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace korvane::platform::runtime {

// The first command of the list whose program (its first word) is found on PATH; empty when
// none is. Read afresh at every call.
QString FirstInstalledCommand(const QStringList& commands);

// The command that opens a new, empty file of the type in the desktop's default program for
// that type: "xdg-open" and the extension with its dot, e.g. "xdg-open .txt".
QString NewFileCommand(const QString& extension);
// The extension of a command that NewFileCommand makes, with its dot; empty for any other.
QString NewFileCommandExtension(const QString& command);

// A text editor and a word processor of the desktop, as the first start stores them.
QString DefaultTextEditorCommand();
QString DefaultWordProcessorCommand();

}  // namespace korvane::platform::runtime
