// cox_test_support.h: the small survival data set of the Cox tests, with tied times, a
// two-valued and a continuous predictor and two strata.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace korvane::analyses::cox::testing {

struct CoxRow {
    double time;
    double status;
    double x1;  // two-valued
    double x2;  // continuous
    double stratum;
};

inline const std::vector<CoxRow>& CoxData() {
    static const std::vector<CoxRow> rows = {
        {5, 1, 0, 2.3, 1},  {8, 1, 1, 1.1, 1},  {8, 0, 0, 3.4, 2},  {12, 1, 1, 0.5, 1},
        {15, 1, 0, 2.8, 2}, {15, 1, 1, 1.9, 1}, {15, 0, 1, 4.0, 2}, {20, 1, 0, 3.1, 2},
        {22, 0, 1, 0.7, 1}, {25, 1, 0, 2.2, 2}, {28, 1, 1, 1.5, 1}, {30, 0, 0, 3.6, 2},
        {33, 1, 1, 0.9, 1}, {35, 1, 0, 2.5, 2}, {40, 0, 0, 1.8, 1}, {41, 1, 1, 3.0, 2}};
    return rows;
}

}  // namespace korvane::analyses::cox::testing
