// graph_routines.h: self-contained numeric routines kept beside the graph code and used
// across the program.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_GRAPH_ROUTINES_H
#define KORVANE_NUMERIC_GRAPH_ROUTINES_H

#include <QString>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

// Value of a formula in VX at x (every "VX" replaced by the number, sign included);
// MissingValue when the formula fails. The caller's text is not changed.
double EvaluateFunctionAtX(const QString& text, double x);

// e^x - 1, accurate near 0.
double ExpMinusOne(double x);

// Product-moment correlation of x[0..n-1] and y[0..n-1]; MissingValue for n <= 1 or a zero
// sum of squares. Missing values are not looked for.
double PearsonCorrelation(std::int32_t n, const std::vector<double>& x,
                          const std::vector<double>& y);

// Percentile p (a fraction) of x[0..n-1] sorted ascending, at position (n + 1) p held to 1..n.
double PercentileOfSorted(const std::vector<double>& x, std::int32_t n, double p);

// Trapezoid area under the curve through (1, 1), the n points given, and (0, 0);
// MissingValue for n <= 1.
double RocAreaTrapezoid(const std::vector<double>& x, const std::vector<double>& y, std::int32_t n);

// The same over points read in place: point(i) gives the i-th point's {x, y}, i = 0..n-1 from
// the (1, 1) end. Summed from the (0, 0) end, so both forms give the same figure to the bit.
template <class PointAt>
double RocAreaTrapezoidOf(std::int32_t n, PointAt point) {
    if (n <= 1) return platform::runtime::MissingValue;
    double area = 0, ax = 0, ay = 0;
    auto add = [&](double bx, double by) {
        const double w = std::fabs(ax - bx);
        area += w * ay + w * std::fabs(by - ay) / 2.0;
        ax = bx;
        ay = by;
    };
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const auto [x, y] = point(i);
        add(x, y);
    }
    add(1.0, 1.0);
    return area;
}

struct PairedDifferenceInterval {
    bool fault = false;  // a negative cell or an empty table; limits then not computed
    double lower = 0;
    double upper = 0;
};

// Score-based (Newcombe) interval for the difference of two paired proportions; a both
// positive, b first only, c second only, d neither; z the normal deviate of the level.
PairedDifferenceInterval PairedProportionsDifferenceCI(std::int32_t a, std::int32_t b,
                                                       std::int32_t c, std::int32_t d, double z);

// Upper tail P(D' >= D) of Spearman's sum of squared rank differences by the Edgeworth
// series of AS 89; fault 1 (P = 1) for n <= 1.
double SpearmanUpperTailP(std::int32_t n, double d, std::int32_t& fault);

// Gauss-Jordan elimination with full pivoting, rows of a and b indexed a[row][column].
// On success a holds the inverse and b the solutions of a X = b, and fault is left alone;
// fault 1: arrays smaller than n x n and n x m; 2 and 3: singular matrix.
void GaussJordanSolve(std::vector<std::vector<double>>& a, std::int32_t n,
                      std::vector<std::vector<double>>& b, std::int32_t m, std::int32_t& fault);

// Expected normal order scores of n values by mid-rank: equal values share the mean of the
// expected order statistics of the ranks they span, as they share the mean of those ranks (m
// values of mid-rank r span r - (m - 1)/2 onwards).
std::map<double, double> ExpectedNormalOrderOfRanks(const std::vector<double>& ranks,
                                                    std::int32_t n);

// Mean and standard deviation of the values of x[0..n-1] that are not MissingValue; n becomes
// their count. Fewer than two: both MissingValue and n unchanged.
void MeanSdIgnoringMissing(const std::vector<double>& x, std::int32_t& n, double& mean,
                           double& deviation);

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_GRAPH_ROUTINES_H
