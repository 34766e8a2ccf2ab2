// cuzick_trend_computation.h: Cuzick's Wilcoxon-type test for trend across ordered groups.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::nonparametric {

struct CuzickTrend {
    int32_t N = 0;
    double T = 0, EZ = 0, VZ = 0, ET = 0, VT = 0, z = 0;
    double p1 = 0, p2 = 0;  // the smaller normal tail beyond |z|, and twice it
    double tieSum = 0;      // sum of (t^3 - t)/12 over tied values
    // With ties: the corrected variance and its z and P values.
    double VTc = 0, zc = 0, p1c = 0, p2c = 0;
};

// groups[i] holds group i's values (MissingValue cells already left out); scores[i] its score.
// A variance of 0 (every group scored alike) gives z and the P values MissingValue.
CuzickTrend ComputeCuzickTrend(const std::vector<std::vector<double>>& groups,
                               const std::vector<double>& scores);

}  // namespace korvane::analyses::nonparametric
