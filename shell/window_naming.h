// Naming a document window after its file: the record's path, caption and folder, the window
// caption and its tab, with a numbered variant when another window of the kind has the name.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::shell {

// "~" and the counter in front of the first "." of the name, or at its end: trial.kvw and 2
// give trial~2.kvw, a.b.kvw gives a~2.b.kvw, notes gives notes~2.
QString NumberedVariantName(const QString& fileName, int counter);

// Names the current document window after CurrentFilePath (its name in the FilePattern field
// and its folder in the Folder field of FileDialogRequest) and marks it unchanged.
void SetWindowFileName();

// What SetWindowFileName changes of the current document window (and the type Save As gives
// a workbook), taken before a Save As names the window so that a save that writes nothing
// can leave the window as it was.
struct WindowName {
    bool valid = false;
    bool report = false;
    int32_t index = -1;
    QString filePath, caption, fileFolder, tabTarget;
    int16_t fileType = 0;
    bool changed = false;
};
WindowName CurrentWindowName();
// Gives the window its name, file, type, tab and modified flag back.
void RestoreWindowName(const WindowName& name);

}  // namespace korvane::shell
