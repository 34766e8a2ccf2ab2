// two_way_anova_computation.cpp: the two-factor kernel, the randomized-block table and the
// table with replicates.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: from cell means, the rows, columns and interaction sums of squares about the
//           grand mean, the total over every observation, and the residual (the interaction
//           when there is one observation per cell, else the squares within the cells); every
//           mean by two passes about a value of the data. With missing repeats the cells are
//           unequal and the model is fitted to the observed values by least squares: the
//           interaction and the residual as in every type of sums of squares, the rows and
//           the columns each adjusted for the other (Type II).
// Method:   Armitage, Berry and Matthews, Statistical Methods in Medical Research, 4th ed.,
//           9.2 (randomized blocks) and 9.3 (factorial designs); Searle, Linear Models for
//           Unbalanced Data (1987), 4 (the two-way crossed classification with all cells
//           filled).
// Special cases: a row with a missing treatment value is left out whole (listwise);
//           fewer than two complete rows, or no variation, give a non-zero status; a cell
//           without any observed repeat stops the table with replicates.
#include "analyses/anova/two_way_anova_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/least_squares_qr.h"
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

namespace {

// The two-factor table of Q rows by K columns whose cells hold unequal numbers of observed
// values, none of them empty, all about shift. The additive model is fitted with one factor
// absorbed: within each level of the factor with more levels (a) the response and the other
// factor's indicators (b, the last level the reference) are centred, and least squares on the
// cell means weighted by their counts gives b's effects (Frisch-Waugh); what that fit leaves
// is the interaction, RSS(a + b) - RSS(a * b). Each main effect is the squared distance
// between the additive fit and the fit of the other factor alone, RSS(other) - RSS(a + b),
// summed directly so that no difference of sums is left.
TwoFactorResult UnequalCellsTable(const ObservationCube& cube, int32_t Q, int32_t K, double shift) {
    TwoFactorResult t;
    const auto Qs = size_t(Q), Ks = size_t(K);
    const auto present = [&cube](size_t j, size_t r) { return PresentCells(cube[j][r]); };
    const auto rowValues = [&](size_t r) {
        return [&, r](auto&& f) {
            for (size_t j = 0; j < Ks; ++j) present(j, r)(f);
        };
    };
    const auto columnValues = [&](size_t j) {
        return [&, j](auto&& f) {
            for (size_t r = 0; r < Qs; ++r) present(j, r)(f);
        };
    };
    const auto all = [&](auto&& f) {
        for (size_t j = 0; j < Ks; ++j) columnValues(j)(f);
    };
    int64_t N = 0;
    const double grand = numeric::ShiftedMean(all, shift, &N);
    // Counts and means by cell [j][r], row and column, each about shift.
    std::vector<std::vector<double>> count(Ks, std::vector<double>(Qs, 0.0)), mean = count;
    std::vector<double> rowN(Qs, 0.0), rowMean(Qs, 0.0), columnN(Ks, 0.0), columnMean(Ks, 0.0);
    for (size_t j = 0; j < Ks; ++j)
        for (size_t r = 0; r < Qs; ++r) {
            int64_t n = 0;
            mean[j][r] = numeric::ShiftedMean(present(j, r), shift, &n);
            count[j][r] = double(n);
            t.residualSS += numeric::ShiftedSquares(present(j, r), shift, mean[j][r]);
        }
    for (size_t r = 0; r < Qs; ++r) {
        int64_t n = 0;
        rowMean[r] = numeric::ShiftedMean(rowValues(r), shift, &n);
        rowN[r] = double(n);
    }
    t.columnMeans.assign(Ks, 0.0);
    for (size_t j = 0; j < Ks; ++j) {
        int64_t n = 0;
        columnMean[j] = numeric::ShiftedMean(columnValues(j), shift, &n);
        columnN[j] = double(n);
        t.columnMeans[j] = shift + columnMean[j];
    }
    t.totalSS = numeric::ShiftedSquares(all, shift, grand);
    // The absorbed factor a and the fitted factor b, cell (a, b) at [j][r] either way round.
    const bool rowsAbsorbed = Q >= K;
    const size_t La = rowsAbsorbed ? Qs : Ks, Lb = rowsAbsorbed ? Ks : Qs;
    const auto at = [rowsAbsorbed](const std::vector<std::vector<double>>& m, size_t a, size_t b) {
        return rowsAbsorbed ? m[b][a] : m[a][b];
    };
    const std::vector<double>& aN = rowsAbsorbed ? rowN : columnN;
    const std::vector<double>& aMean = rowsAbsorbed ? rowMean : columnMean;
    const std::vector<double>& bMean = rowsAbsorbed ? columnMean : rowMean;
    std::vector<std::vector<double>> design(Lb - 1, std::vector<double>(La * Lb, 0.0));
    std::vector<double> response(La * Lb, 0.0);
    for (size_t a = 0; a < La; ++a)
        for (size_t b = 0; b < Lb; ++b) {
            const size_t line = a * Lb + b;
            const double n = at(count, a, b), w = std::sqrt(n);
            response[line] = w * (at(mean, a, b) - aMean[a]);
            for (size_t c = 0; c + 1 < Lb; ++c) {
                const double share =
                    c == b ? (aN[a] - at(count, a, c)) / aN[a] : -at(count, a, c) / aN[a];
                design[c][line] = w * share;
            }
        }
    const numeric::LeastSquaresQrFit fit = numeric::FitLeastSquaresQr(design, response, false);
    std::vector<double> beta(Lb, 0.0), alpha(La, 0.0);
    for (size_t b = 0; b + 1 < Lb; ++b) beta[b] = fit.coefficients[b];
    for (size_t a = 0; a < La; ++a) {
        double shifted = 0;
        for (size_t b = 0; b < Lb; ++b) shifted += at(count, a, b) * beta[b];
        alpha[a] = aMean[a] - shifted / aN[a];
    }
    double aGivenB = 0, bGivenA = 0;
    for (size_t a = 0; a < La; ++a)
        for (size_t b = 0; b < Lb; ++b) {
            const double n = at(count, a, b), fitted = alpha[a] + beta[b];
            aGivenB += n * (fitted - bMean[b]) * (fitted - bMean[b]);
            bGivenA += n * (fitted - aMean[a]) * (fitted - aMean[a]);
        }
    // A fitted cell value carries rounding of some (La + Lb) eps of the largest value about
    // shift: a sum of N squares no larger than that is the rounding alone (cell means that are
    // exactly additive leave 1e-31, not 0), and is 0.
    double spread = 0;
    all([&spread, shift](double x) { spread = std::max(spread, std::fabs(x - shift)); });
    const double rounding = 2 * double(La + Lb) * std::numeric_limits<double>::epsilon() * spread;
    const auto beyondRounding = [limit = double(N) * rounding * rounding](double ss) {
        return ss > limit ? ss : 0.0;
    };
    t.interactionSS = beyondRounding(fit.residualSS);
    t.rowsSS = beyondRounding(rowsAbsorbed ? aGivenB : bGivenA);
    t.columnsSS = beyondRounding(rowsAbsorbed ? bGivenA : aGivenB);
    t.rowsDf = Q - 1;
    t.columnsDf = K - 1;
    t.interactionDf = (Q - 1) * (K - 1);
    t.residualDf = int32_t(N) - Q * K;
    t.totalDf = int32_t(N) - 1;
    return t;
}

}  // namespace

ReplicateTwoWayResult ComputeReplicateTwoWayAnova(const ObservationCube& cube) {
    ReplicateTwoWayResult w;
    const auto K = int32_t(cube.size());
    const auto Q = K > 0 ? int32_t(cube[0].size()) : 0;
    const auto R = Q > 0 ? int32_t(cube[0][0].size()) : 0;
    double shift = 0;
    bool shifted = false;
    for (const auto& column : cube) {
        int32_t observed = 0;
        for (const auto& cell : column) {
            int32_t present = 0;
            for (double x : cell)
                if (x != kMissing) {
                    if (!shifted) shift = x;
                    shifted = true;
                    ++present;
                }
            if (present < 1) {
                w.fault = kReplicateEmptyCell;
                return w;
            }
            w.missingRepeats += int32_t(cell.size()) - present;
            observed += present;
        }
        w.columnSizes.push_back(observed);
    }
    if (w.missingRepeats == 0) {
        w.table = ComputeTwoFactorAnova(cube, Q, K, R);
    } else {
        w.table.status = kTwoFactorTooSmall;
        if (Q > 1 && K > 1) {
            w.table = UnequalCellsTable(cube, Q, K, shift);
            w.table.status = kTwoFactorNoVariation;
            if (w.table.totalSS > 0 && Finite(w.table.totalSS) != kMissing) w.table.status = 0;
        }
    }
    if (w.table.status != 0) return w;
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
