// latin_square_computation.h: the analysis of variance of a p x p Latin square: rows, columns
// and treatments tested against the residual.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::analyses::anova {

struct LatinSquareResult {
    int32_t p = 0;
    double rowSS = 0, columnSS = 0, treatmentSS = 0, residualSS = 0, totalSS = 0;
    double rowMS = 0, columnMS = 0, treatmentMS = 0, residualMS = 0;
    int32_t df = 0, residualDf = 0, totalDf = 0;
    double rowF = 0, rowP = 0, columnF = 0, columnP = 0, treatmentF = 0, treatmentP = 0;
    int32_t fault = 0;
};
inline constexpr int32_t kLatinNotSquare = 1;       // n has no whole square root
inline constexpr int32_t kLatinBadCodes = 2;        // codes, once shifted, are not whole 1..p
inline constexpr int32_t kLatinCellNotOnce = 3;     // a row-column cell filled twice or empty
inline constexpr int32_t kLatinTreatmentTwice = 4;  // a treatment twice in a row or column

// The whole square root of n, or 0.
int32_t LatinSide(int32_t n);

// Observation i is classified by columnCodes[i], rowCodes[i] and treatmentCodes[i]; each
// classifier is shifted so that its smallest code is 1.
LatinSquareResult ComputeLatinSquare(const std::vector<double>& observations,
                                     std::vector<double> columnCodes, std::vector<double> rowCodes,
                                     std::vector<double> treatmentCodes);

}  // namespace korvane::analyses::anova
