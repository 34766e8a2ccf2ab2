// calc_main.h: the calculator program's own services under the names its window calls:
// placement kept in its settings file, the clipboard as the sink of saved results, the mouse
// pointer, an empty focus service, the locale check, and the start-up.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "calculator/calculator_window.h"

class QWidget;

namespace korvane::calcapp {

inline const QString kCalculatorTitle = QStringLiteral("Korvane Calculator");

// Korvane.ini of the calculator program. It lives in a folder of its own under the per-user
// settings folder: the program folder may be read-only, and the main program's settings file
// there has a KVCalc section of its own.
QString CalculatorIniFile();

// The key's text, or def when it is missing; errors give def.
QString ReadCalculatorIniKey(const QString& section, const QString& key, const QString& def);
void WriteCalculatorIniKey(const QString& section, const QString& key, const QString& value);

// The stored place (twips) against the form's current one and the screen (twips); keepSize
// keeps the current size. A place that does not fit along an axis is centred along it.
QRect FitStoredPlacement(const QRect& stored, const QRect& current, QSize screen, bool keepSize);

void RestoreFormPlacement(QWidget* form, bool keepSize);
void SaveFormPlacement(QWidget* form);
void CopyTextToClipboard(const QString& text);
void ClearBusyCursor();
void FocusCurrentDocument();

// Refreshes the decimal symbol; with symbols that differ, the warning (with the main program's
// wording and this program's defaults) and False.
bool CheckRegionalSettings(QWidget* owner);
// The start-up form of the same check: the critical message; False when the program must end.
bool StartupRegionalCheck(QWidget* owner);

calculator::CalculatorServices CalculatorProgramServices(QWidget** owner);

// The program's window, made and placed as its start-up does (title, working folder,
// empty Tag, placement, locale check); null when the locale check ends the program.
calculator::CalculatorWindow* StartCalculatorProgram();

}  // namespace korvane::calcapp
