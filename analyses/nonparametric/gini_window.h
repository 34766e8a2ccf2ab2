// gini_window.h: the Gini coefficient of each selected column's positive values with its
// bootstrap intervals, reported from "gini.rtf"; one column also gets its Lorenz curve.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::analyses::nonparametric {

void RunGiniCoefficient(int32_t helpContext);

// "How many bootstrap iterations?" (default 2000) under the given title: the count, or 0
// when refused (cancelled, no number, below 1, or above the largest count accepted, which
// is said in a message).
int32_t AskResampleCount(const QString& title, int32_t helpContext);

// The questions of the bootstrap analyses: the confidence level c with its normal deviate z,
// then the resample count B under title; with t set, also the t quantile on B - 1 degrees of
// freedom. The generator is seeded afresh once all are answered; false when one is refused.
bool AskBootstrapSettings(const QString& title, int32_t helpContext, double& c, double& z,
                          int32_t& B, double* t = nullptr);

// The selection of the bootstrap analyses (1 to 200 columns, or 2 to 200 groups): their
// questions follow it whatever its result, and a refused selection ends the run after them.
bool SelectThenAsk(bool byGroups, const std::function<bool()>& ask);

}  // namespace korvane::analyses::nonparametric
