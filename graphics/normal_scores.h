// normal_scores.h: the normal scores a normal plot sets its values against.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

enum class NormalScoreMethod : int32_t {
    VanDerWaerden = 1,  // inverse normal of r / (n + 1)
    Blom = 2,           // inverse normal of (r - 3/8) / (n + 1/4)
    ExpectedOrder = 3,  // expected normal order statistic of the rank; ties share the mean
};

// Expected order scores are computed up to this many values; beyond, van der Waerden's.
inline constexpr int32_t kMaxExpectedOrderValues = 4000;

struct NormalScores {
    NormalScoreMethod method = NormalScoreMethod::VanDerWaerden;  // the method used
    std::vector<double> scores;                                   // in the order of the values
};

// Mid-ranks shared by ties.
NormalScores ComputeNormalScores(const std::vector<double>& values, NormalScoreMethod method);

QString NormalScoreAxisTitle(NormalScoreMethod method);

}  // namespace korvane::graphics
