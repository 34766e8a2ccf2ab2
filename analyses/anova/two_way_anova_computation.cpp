// two_way_anova_computation.cpp: the two-factor kernel and the randomized-block table.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: from cell means, the rows, columns and interaction sums of squares about the
//           grand mean, the total over every observation, and the residual (the interaction
//           when there is one observation per cell, else the squares within the cells); every
//           mean by two passes about a value of the data. A missing repeat takes its cell's
//           mean and its degree of freedom leaves the residual and the total.
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           9.2 (randomized blocks) and 9.3 (factorial designs).
// Special cases: a row with a missing treatment value is left out whole (listwise);
//           fewer than two complete rows, or no variation, give a non-zero status.
#include "analyses/anova/two_way_anova_computation.h"

#include <algorithm>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

TwoFactorResult ComputeTwoFactorAnova(const ObservationCube& cube, int32_t Q, int32_t K,
                                      int32_t R) {
    TwoFactorResult t;
    t.status = kTwoFactorTooSmall;
    if (Q <= 1 || K <= 1 || R < 1) return t;
    // Means and sums of squares about a value of the data, the means in two passes, so that a
    // common offset costs no digits.
    const double shift = cube[0][0][0];
    const auto cellValues = [&cube, R](int32_t j, int32_t r) {
        return [&cube, R, j, r](auto&& f) {
            for (int32_t s = 0; s < R; ++s) f(cube[size_t(j)][size_t(r)][size_t(s)]);
        };
    };
    const auto rowValues = [&](int32_t r) {
        return [&, r](auto&& f) {
            for (int32_t j = 0; j < K; ++j) cellValues(j, r)(f);
        };
    };
    const auto columnValues = [&](int32_t j) {
        return [&, j](auto&& f) {
            for (int32_t r = 0; r < Q; ++r) cellValues(j, r)(f);
        };
    };
    const auto all = [&](auto&& f) {
        for (int32_t j = 0; j < K; ++j) columnValues(j)(f);
    };
    const double grand = numeric::ShiftedMean(all, shift);
    std::vector<std::vector<double>> cell(size_t(K), std::vector<double>(size_t(Q), 0.0));
    std::vector<double> rowMean(size_t(Q), 0.0), columnMean(size_t(K), 0.0);
    for (int32_t r = 0; r < Q; ++r) {
        rowMean[size_t(r)] = numeric::ShiftedMean(rowValues(r), shift);
        for (int32_t j = 0; j < K; ++j)
            cell[size_t(j)][size_t(r)] = numeric::ShiftedMean(cellValues(j, r), shift);
    }
    t.columnMeans.assign(size_t(K), 0.0);
    for (int32_t j = 0; j < K; ++j) {
        columnMean[size_t(j)] = numeric::ShiftedMean(columnValues(j), shift);
        t.columnMeans[size_t(j)] = shift + columnMean[size_t(j)];
        t.columnsSS += (columnMean[size_t(j)] - grand) * (columnMean[size_t(j)] - grand);
    }
    for (int32_t r = 0; r < Q; ++r) {
        t.rowsSS += (rowMean[size_t(r)] - grand) * (rowMean[size_t(r)] - grand);
        for (int32_t j = 0; j < K; ++j) {
            const double e =
                cell[size_t(j)][size_t(r)] - rowMean[size_t(r)] - columnMean[size_t(j)] + grand;
            t.interactionSS += e * e;
            // Within the cells, about each cell's own mean: a difference of sums would keep
            // the rounding of the others.
            if (R > 1)
                t.residualSS +=
                    numeric::ShiftedSquares(cellValues(j, r), shift, cell[size_t(j)][size_t(r)]);
        }
    }
    t.totalSS = numeric::ShiftedSquares(all, shift, grand);
    t.status = kTwoFactorNoVariation;
    if (!(t.totalSS > 0) || Finite(t.totalSS) == kMissing) return t;
    t.rowsSS *= double(K) * R;
    t.columnsSS *= double(Q) * R;
    t.interactionSS *= R;
    if (R == 1) t.residualSS = t.interactionSS;
    t.rowsDf = Q - 1;
    t.columnsDf = K - 1;
    t.interactionDf = (Q - 1) * (K - 1);
    t.residualDf = R == 1 ? t.interactionDf : (R - 1) * Q * K;
    t.totalDf = R * Q * K - 1;
    t.status = 0;
    return t;
}

TwoWayAnovaResult ComputeTwoWayAnova(const std::vector<GroupCells>& treatments) {
    TwoWayAnovaResult w;
    const auto k = int32_t(treatments.size());
    size_t rows = 0;
    for (const GroupCells& c : treatments) rows = std::max(rows, c.size());
    ObservationCube cube(static_cast<size_t>(k));
    for (size_t r = 0; r < rows; ++r) {
        bool complete = true;
        for (const GroupCells& c : treatments)
            complete = complete && r < c.size() && c[r] != kMissing;
        if (!complete) {
            ++w.skipped;
            continue;
        }
        ++w.blocks;
        for (int32_t i = 0; i < k; ++i) cube[size_t(i)].push_back({treatments[size_t(i)][r]});
    }
    w.table = ComputeTwoFactorAnova(cube, w.blocks, k, 1);
    if (w.table.status != 0) return w;
    const TwoFactorResult& t = w.table;
    w.rowsMS = Divide(t.rowsSS, t.rowsDf);
    w.columnsMS = Divide(t.columnsSS, t.columnsDf);
    w.errorMeanSquare = Divide(t.residualSS, t.residualDf);
    VarianceRatio(w.rowsMS, t.rowsDf, w.errorMeanSquare, t.residualDf, w.rowsF, w.rowsP);
    VarianceRatio(w.columnsMS, t.columnsDf, w.errorMeanSquare, t.residualDf, w.columnsF,
                  w.columnsP);
    return w;
}

ReplicateTwoWayResult ComputeReplicateTwoWayAnova(ObservationCube cube) {
    ReplicateTwoWayResult w;
    const auto K = int32_t(cube.size());
    const auto Q = K > 0 ? int32_t(cube[0].size()) : 0;
    const auto R = Q > 0 ? int32_t(cube[0][0].size()) : 0;
    for (auto& column : cube)
        for (auto& cell : column) {
            double sum = 0;
            int32_t present = 0;
            for (double x : cell)
                if (x != kMissing) {
                    sum += x;
                    ++present;
                }
            if (present < 1) {
                w.fault = kReplicateEmptyCell;
                return w;
            }
            w.substituted += int32_t(cell.size()) - present;
            for (double& x : cell)
                if (x == kMissing) x = sum / present;
        }
    w.table = ComputeTwoFactorAnova(cube, Q, K, R);
    if (w.table.status != 0) return w;
    // A substituted cell mean adds nothing to the residual sum and carries no information:
    // it takes its degree of freedom from the residual and from the total.
    w.table.residualDf -= w.substituted;
    w.table.totalDf -= w.substituted;
    const TwoFactorResult& t = w.table;
    w.rowsMS = Divide(t.rowsSS, t.rowsDf);
    w.columnsMS = Divide(t.columnsSS, t.columnsDf);
    w.interactionMS = Divide(t.interactionSS, t.interactionDf);
    w.errorMeanSquare = Divide(t.residualSS, t.residualDf);
    auto ratio = [&](double ms, int32_t df, double& F, double& P) {
        VarianceRatio(ms, df, w.errorMeanSquare, t.residualDf, F, P);
    };
    ratio(w.rowsMS, t.rowsDf, w.rowsF, w.rowsP);
    ratio(w.columnsMS, t.columnsDf, w.columnsF, w.columnsP);
    ratio(w.interactionMS, t.interactionDf, w.interactionF, w.interactionP);
    return w;
}

}  // namespace korvane::analyses::anova
