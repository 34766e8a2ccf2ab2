// kaplan_meier_window.h: the Kaplan-Meier command: its data selection, the report of every
// group, the estimates saved to the worksheet and the survival plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::survival {

// Asks for the times, the event codes and optionally the group identifiers, and rebuilds the
// analysis data as three columns (group index, time, event code), a row for every further
// event of a count. False when the time or event selection was cancelled, or when the counts
// ask for more rows than memory allows (the user has been told). multipleEventRows, when
// given, receives the number of rows whose event value is above 1.
bool SelectKaplanMeierData(int32_t& GroupCount, QString& GroupTitle,
                           std::vector<double>& GroupCodes, std::vector<QString>& GroupLabels,
                           int32_t* multipleEventRows = nullptr);

// The rows a count of events may make, over the whole selection.
inline constexpr int64_t kMaxExpandedRows = 50'000'000;
inline const QString kTooManyEventRows =
    QStringLiteral("The event counts make more rows than memory allows.");

void RunKaplanMeier(int32_t helpContext);

}  // namespace korvane::analyses::survival
