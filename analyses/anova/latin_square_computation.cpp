// latin_square_computation.cpp: the Latin square table.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: SS_row = sum (R_r - G/p)^2 / p, likewise for columns and treatments,
//           SS_tot = sum (x - G/p^2)^2 and the residual by difference on (p - 1)(p - 2) df,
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
    std::vector<double> T(P, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        const size_t rr = size_t(row[size_t(i)] - 1), cc = size_t(col[size_t(i)] - 1),
                     tt = size_t(trt[size_t(i)] - 1);
        cell[rr * P + cc] = observations[size_t(i)];
        ++filled[rr * P + cc];
        ++inRow[rr * P + tt];
        ++inColumn[cc * P + tt];
        T[tt] += observations[size_t(i)];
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
    std::vector<double> R(P, 0.0), C(P, 0.0);
    double G = 0;
    for (size_t a = 0; a < P; ++a)
        for (size_t b = 0; b < P; ++b) {
            R[a] += cell[a * P + b];
            C[b] += cell[a * P + b];
            G += cell[a * P + b];
        }
    const double share = G / p;
    for (size_t a = 0; a < P; ++a) {
        r.rowSS += (R[a] - share) * (R[a] - share) / p;
        r.columnSS += (C[a] - share) * (C[a] - share) / p;
        r.treatmentSS += (T[a] - share) * (T[a] - share) / p;
    }
    const double mean = G / (double(p) * p);
    for (double x : cell) r.totalSS += (x - mean) * (x - mean);
    r.residualSS = NonNegative(r.totalSS - r.rowSS - r.columnSS - r.treatmentSS);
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
