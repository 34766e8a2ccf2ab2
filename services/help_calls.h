// help_calls.h: the program's help calls: topics by context number with the owner rule,
// contents, help for the report section at the cursor, closing all help windows, and the
// paste and undo services of the result boxes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace korvane::services {

// The report editor last created, chosen as output or activated; null until the first and
// never cleared. Help only asks whether a report was ever opened.
void SetLastReportWindowHandle(QWidget* editor);
bool ReportWindowOpened();
// Back to no report opened (tests).
void ResetHelpCalls();

// The window that owns a help window: the main window before any report was opened, else
// the current workbook's grid or report's editor, or none without a current document.
QWidget* HelpOwner();

void ShowHelpTopic(int32_t context);
void ShowHelpContents();
// The context of the nearest help marker "/h/N/" before position in text; 0 when there is
// none, or its number is 0 or no number.
int32_t HelpMarkerBefore(const QString& text, int position);
// Help for a control: the nearest help marker above its cursor (a text editor, or one inside
// the control), else its "HelpContextID" property, else the contents.
void ShowHelpForControl(QWidget* control);
void CloseAllHelpWindows();

// Focus, then a paste once the current event has ended.
void PasteIntoControl(QWidget* control);
// Undo, done when it returns.
void UndoInControl(QWidget* control);

}  // namespace korvane::services
