// log_rank_window.h: the log-rank and Wilcoxon command: its data selection, the weighting
// question and the report of every stratum and test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::survival {

struct LogRankSelection {
    int32_t RowCount = 0;
    double Confidence = 0.95;
    double NormalQuantile = 1.959963984540054;
    int32_t GroupCount = 0;
    int32_t StratumCount = 0;
    std::vector<double> TrendScores;
    QString GroupTitle;
    std::vector<double> GroupCodes;
    std::vector<QString> GroupLabels;
    std::vector<QString> StratumNames;
    QString EventTitle;
    int32_t MultipleEventRows = 0;  // rows whose event value counts several events
    bool Cancelled = true;
};

// After the "*" of a chi-square whose stratum has no events.
inline const QString kNoEventsNote = QStringLiteral("no events, so the test does not apply");

// Rebuilds the analysis data as four columns (group, time, event code, stratum), a row for
// every further event of a count; Cancelled stays true when the command must end.
void SelectLogRankData(LogRankSelection& selection);

// The rest of the selection from the fetched columns (used from 1, n rows; c the group
// column, renumbered here; st the stratum numbers, 0 without strata): the groups numbered in
// the order of their values, and the analysis data rebuilt as four columns with a row for
// every further event of a count. False, after its message, when those rows would be too many.
bool RebuildLogRankData(LogRankSelection& selection, std::vector<double>& c,
                        const std::vector<double>& t, const std::vector<double>& e,
                        const std::vector<double>& st, int32_t n);

// The report of every stratum and test of the rebuilt analysis data, into the loaded template.
void WriteLogRankReport(const LogRankSelection& selection, int32_t weighting);

// The weighting the options window's first three option buttons give: 1 + the first one
// set, 1 when none is.
int32_t SelectedWilcoxonWeighting();

void RunLogRankTests(int32_t helpContext);

}  // namespace korvane::analyses::survival
