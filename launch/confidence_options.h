// confidence_options.h: the confidence level an analysis runs at, the Analysis Options
// window, and the fillers of numeric drop-down lists.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QComboBox;
class QListWidget;

namespace korvane::launch {

inline constexpr int32_t kConfidenceHelpContext = 1200;
inline const QString kConfidenceRangeError =
    QStringLiteral("Error: the confidence level must be more than 0 and less than 100.");

// The confidence level as a fraction (0.95 for 95 %), from DefaultConfidence when that is 1
// or more, else asked with the options window. Empty when the user cancelled: the analysis
// stops. A typed level outside (0, 100), or a text that is no number, is refused with a
// message and the prompt comes back.
std::optional<double> AskConfidenceLevel();
// Forgets the list entry the prompt remembers between calls (program start state).
void ResetConfidenceChoice();
// The launch layer's program state back to its start (the remembered confidence entry).
void ResetState();

// The "Analysis Options" window: default confidence level, grouping by identifier columns,
// decimal places of statistics and of P values. OK stores and saves the settings; Cancel
// changes nothing. True after OK.
bool AnalysisOptionsDialog();

// The texts of from, from + step, ... up to to (down to it for a negative step), each value
// made from its index so that rounding never drops the end value; format as the number
// formats take it, empty for the plain number. A zero or non-finite step gives no entries.
QStringList NumberListItems(double from, double to, double step, const QString& format);

void FillNumberList(QComboBox* list, double from, double to, double step, const QString& format,
                    int32_t listIndex, bool clearFirst);
void FillNumberList(QListWidget* list, double from, double to, double step, const QString& format,
                    int32_t listIndex, bool clearFirst);
// "90" to "99", showing "95".
void FillConfidenceList(QComboBox* list);
void FillConfidenceList(QListWidget* list);

}  // namespace korvane::launch
