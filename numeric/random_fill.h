// random_fill.h: the deviates of the sixteen random-number fills, their parameter
// tests and their column headers, drawn column by column from one seeded generator.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::numeric {

enum class FillDistribution : int32_t {
    Uniform,
    Normal,
    Lognormal,
    Binomial,
    Poisson,
    Gamma,
    Exponential,
    ChiSquare,
    F,
    StudentT,
    Logistic,
    Geometric,
    NegativeBinomial,
    Cauchy,
    Weibull,
    Beta,
};

inline constexpr int32_t kFillRejected = 1;       // parameters not acceptable
inline constexpr int32_t kFillDeviateFailed = 2;  // a chi-square deviate could not be drawn

struct FillParameters {
    double first = 0;   // a, mean, log mean, trials, A, rate, df, dfn, location, P, N, shape
    double second = 0;  // b, sd, log sd, p, B, dfd, scale, P
};

// The caption of the distribution's message box ("Chi-square deviates").
QString FillCaption(FillDistribution d);
// Zero when the parameters and the row count are acceptable.
int32_t CheckFillParameters(FillDistribution d, int32_t rows, const FillParameters& p);
// The range of the index-th parameter (0 or 1) as a phrase ("a number above 0") when value
// lies outside it; empty when the value is taken. Agrees with CheckFillParameters.
QString FillParameterRule(FillDistribution d, int32_t index, double value);
// The header of every column of the fill, in general number format.
QString FillHeader(FillDistribution d, const FillParameters& p, int32_t seed);

// Seeds one generator and draws rows x columns deviates, column by column and top to bottom,
// handing each to write(column index from 0, row index from 0, value); write(c, -1, 0)
// comes first for each column, where its header goes. Returns 0, or
// kFillDeviateFailed when a chi-square deviate failed (the draws stop there), or
// kFillRejected without drawing.
int32_t DrawFillDeviates(FillDistribution d, int32_t rows, int32_t columns, const FillParameters& p,
                         int32_t seed, const std::function<void(int32_t, int32_t, double)>& write);

}  // namespace korvane::numeric
