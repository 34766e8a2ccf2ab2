// latin_square_computation.cpp: the Latin square table.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: SS_row = p sum (mean_r - mean)^2, likewise for columns and treatments,
//           SS_tot = sum (x - mean)^2 and the residual sum of (x - mean_r - mean_c - mean_t +
//           2 mean)^2 on (p - 1)(p - 2) df, every mean by two passes about a value of the data,
//           each factor's F against the residual mean square.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           9.4 (Latin squares).
// Special cases: a layout that is not a Latin square (codes outside 1..p once shifted, a
//           cell filled twice or left empty, a treatment twice in a row or column) is
//           refused with its fault code; p = 2 leaves no residual df, so the F ratios and P
//           values are MissingValue.
#include "analyses/anova/latin_square_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/exact_fit.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

namespace {

// Shifts the codes so that the smallest is 1; false when one is then not a whole 1..p.
bool ShiftCodes(std::vector<double>& codes, int32_t p, std::vector<int32_t>& out) {
    if (codes.empty()) return false;
    const double m = *std::min_element(codes.begin(), codes.end());
    out.clear();
    for (double& c : codes) {
        c += 1 - m;
        if (c != std::floor(c) || c < 1 || c > p) return false;
        out.push_back(int32_t(c));
    }
    return true;
}

}  // namespace

int32_t LatinSide(int32_t n) {
    const auto p = int32_t(std::lround(std::sqrt(double(n))));
    return n > 0 && p * p == n ? p : 0;
}

LatinSquareResult ComputeLatinSquare(const std::vector<double>& observations,
                                     std::vector<double> columnCodes, std::vector<double> rowCodes,
                                     std::vector<double> treatmentCodes) {
    LatinSquareResult r;
    const auto n = int32_t(observations.size());
    r.p = LatinSide(n);
    const int32_t p = r.p;
    if (p == 0) {
        r.fault = kLatinNotSquare;
        return r;
    }
    std::vector<int32_t> col, row, trt;
    if (columnCodes.size() != size_t(n) || rowCodes.size() != size_t(n) ||
        treatmentCodes.size() != size_t(n) || !ShiftCodes(columnCodes, p, col) ||
        !ShiftCodes(rowCodes, p, row) || !ShiftCodes(treatmentCodes, p, trt)) {
        r.fault = kLatinBadCodes;
        return r;
    }
    const auto P = size_t(p);
    std::vector<double> cell(P * P, 0.0);
    std::vector<int32_t> filled(P * P, 0), inRow(P * P, 0), inColumn(P * P, 0);
    for (int32_t i = 0; i < n; ++i) {
        const size_t rr = size_t(row[size_t(i)] - 1), cc = size_t(col[size_t(i)] - 1),
                     tt = size_t(trt[size_t(i)] - 1);
        cell[rr * P + cc] = observations[size_t(i)];
        ++filled[rr * P + cc];
        ++inRow[rr * P + tt];
        ++inColumn[cc * P + tt];
    }
    for (int32_t f : filled)
        if (f != 1) {
            r.fault = kLatinCellNotOnce;
            return r;
        }
    for (size_t i = 0; i < P * P; ++i)
        if (inRow[i] != 1 || inColumn[i] != 1) {
            r.fault = kLatinTreatmentTwice;
            return r;
        }
    // Means about a value of the data, each by two passes, and every sum of squares as squared
    // deviations, so that a common offset costs no digits; the residual is the square's own,
    // x - row - column - treatment + 2 grand, not a difference of sums.
    const double shift = cell[0];
    const auto all = [&cell](auto&& f) {
        for (double x : cell) f(x);
    };
    const auto line = [&](int32_t kind, size_t a) {
        return [&, kind, a](auto&& f) {
            for (int32_t i = 0; i < n; ++i) {
                const int32_t code = kind == 0   ? row[size_t(i)]
                                     : kind == 1 ? col[size_t(i)]
                                                 : trt[size_t(i)];
                if (size_t(code - 1) == a) f(observations[size_t(i)]);
            }
        };
    };
    const double grand = numeric::ShiftedMean(all, shift);
    std::vector<double> R(P, 0.0), C(P, 0.0), T(P, 0.0);
    for (size_t a = 0; a < P; ++a) {
        R[a] = numeric::ShiftedMean(line(0, a), shift);
        C[a] = numeric::ShiftedMean(line(1, a), shift);
        T[a] = numeric::ShiftedMean(line(2, a), shift);
        r.rowSS += p * (R[a] - grand) * (R[a] - grand);
        r.columnSS += p * (C[a] - grand) * (C[a] - grand);
        r.treatmentSS += p * (T[a] - grand) * (T[a] - grand);
    }
    r.totalSS = numeric::ShiftedSquares(all, shift, grand);
    for (int32_t i = 0; i < n; ++i) {
        const double e = (observations[size_t(i)] - shift) - R[size_t(row[size_t(i)] - 1)] -
                         C[size_t(col[size_t(i)] - 1)] - T[size_t(trt[size_t(i)] - 1)] + 2 * grand;
        r.residualSS += e * e;
    }
    // An additive square leaves only the rounding of its means; a residual above the rounding
    // of the (shifted) data is a close fit, however small against the total.
    double largest = 0;
    for (double x : cell) largest = std::max(largest, std::fabs(x - shift));
    if (numeric::ResidualsWithinRounding(r.residualSS, double(n), largest)) r.residualSS = 0;
    r.df = p - 1;
    r.residualDf = (p - 1) * (p - 2);
    r.totalDf = p * p - 1;
    r.rowMS = Divide(r.rowSS, r.df);
    r.columnMS = Divide(r.columnSS, r.df);
    r.treatmentMS = Divide(r.treatmentSS, r.df);
    r.residualMS = Divide(r.residualSS, r.residualDf);
    auto test = [&](double ms, double& F, double& P) {
        VarianceRatio(ms, r.df, r.residualMS, r.residualDf, F, P);
    };
    test(r.rowMS, r.rowF, r.rowP);
    test(r.columnMS, r.columnF, r.columnP);
    test(r.treatmentMS, r.treatmentF, r.treatmentP);
    return r;
}

}  // namespace korvane::analyses::anova
