// univariate_summary_window.h: the "Univariate Summary" and "Weighted Univariate Summary" commands:
// data (and weight) selection, the results dialog, the report table and the worksheet offer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/describe/univariate_summary_computation.h"

namespace korvane::analyses::describe {

inline const QString kDescriptiveTitle = QStringLiteral("Descriptive Statistics");

// The working data of one run, owned by the routine: copies of the selected columns (and of
// the weights), the inputs of the summaries and the summaries themselves.
struct UnivariateRun {
    int32_t helpContext = 0;
    int32_t variant = 1;  // 1 plain, 2 weighted
    numeric::Matrix1 data;
    numeric::Matrix1 weights;
    UnivariateInput input;
    std::vector<Summary> summaries;

    // Recomputes the summaries from the copies with these centiles and centile type.
    void Compute(double centileA, double centileB, int32_t centileType);
};

// variant is the menu index: 1 for the summary, 2 for the weighted summary.
void RunUnivariateDescriptives(int32_t helpContext, int32_t variant);

// Fills the results dialog's two centile lists (1..20 showing "5", 99 down to 80 showing
// "95") and sets its ticks, centile texts and centile type from choices; labels name the lists.
void PrepareResultsDialog(const QString& labelA, const QString& labelB,
                          const UnivariateChoices* choices);
// Reads the dialog's ticks and its two centile texts as whole numbers.
UnivariateChoices ReadResultsDialog();
// The centile type chosen in the dialog: 2 only for the plain summary with "Centile type 2".
int32_t ReadCentileType(int32_t variant);

}  // namespace korvane::analyses::describe
