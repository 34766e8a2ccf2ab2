// gini_window.h: the Gini coefficient of each selected column's positive values with its
// bootstrap intervals, reported from "gini.rtf"; one column also gets its Lorenz curve.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::analyses::nonparametric {

void RunGiniCoefficient(int32_t helpContext);

// "How many bootstrap iterations?" (default 2000) under the given title: the count, or 0
// when refused (cancelled, no number, below 1, or above the largest count accepted, which
// is said in a message).
int32_t AskResampleCount(const QString& title, int32_t helpContext);

}  // namespace korvane::analyses::nonparametric
