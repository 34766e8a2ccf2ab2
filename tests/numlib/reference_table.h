// reference_table.h: table-driven checks of numeric routines against reference values.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A table row holds its inputs, the expected value and a relative tolerance in units of eps.
// On failure the helper prints the worst row and the maximum and RMS relative error in eps,
// so a failing table says how far off it is, not only that it is.
#ifndef KORVANE_TESTS_NUMLIB_REFERENCE_TABLE_H
#define KORVANE_TESTS_NUMLIB_REFERENCE_TABLE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::test {

inline constexpr double kEps = std::numeric_limits<double>::epsilon();
inline constexpr double kMissingValue = 3E+300;

// Relative error in eps; when the expected value is 0 the absolute error counts (in eps),
// since a relative error of anything against 0 is undefined.
inline double RelativeErrorEps(double got, double expected) {
    if (got == expected) return 0.0;
    if (!std::isfinite(got)) return std::numeric_limits<double>::infinity();
    const double scale = expected == 0.0 ? 1.0 : std::fabs(expected);
    return std::fabs(got - expected) / scale / kEps;
}

struct TableReport {
    double max_eps = 0.0;
    double rms_eps = 0.0;
    std::size_t worst = 0;
    std::size_t failures = 0;
};

// Checks every row of `rows`: `compute(row)` against `row.expected` within `row.tol_eps` eps.
// `describe(row)` names the row's inputs for the failure message.
template <typename Row, typename Compute, typename Describe>
TableReport CheckTable(const char* table_name, std::span<const Row> rows, Compute compute,
                       Describe describe) {
    TableReport report;
    double sum_sq = 0.0;
    std::ostringstream failures;
    failures.precision(17);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const double got = compute(row);
        const double err = RelativeErrorEps(got, row.expected);
        sum_sq += err * err;
        if (err > report.max_eps) {
            report.max_eps = err;
            report.worst = i;
        }
        if (!(err <= row.tol_eps)) {
            ++report.failures;
            failures << "  row " << i << " (" << describe(row) << "): got " << got << ", expected "
                     << row.expected << ", error " << err << " eps > " << row.tol_eps << " eps\n";
        }
    }
    report.rms_eps = rows.empty() ? 0.0 : std::sqrt(sum_sq / static_cast<double>(rows.size()));
    EXPECT_EQ(report.failures, 0u) << table_name << ": max error " << report.max_eps << " eps (row "
                                   << report.worst << "), RMS " << report.rms_eps << " eps\n"
                                   << failures.str();
    return report;
}

// Checks one output column of a table whose rows hold several expected values: `expected`
// names the column, and every row's `tol_eps` applies to each of them.
template <typename Row, typename Compute, typename Describe>
void CheckColumn(const char* name, std::span<const Row> rows, double Row::*expected,
                 Compute compute, Describe describe) {
    struct Cell {
        double expected;
        double tol_eps;
        const Row* row;
    };
    std::vector<Cell> cells;
    for (const Row& row : rows) cells.push_back({row.*expected, row.tol_eps, &row});
    CheckTable<Cell>(
        name, cells, [&](const Cell& c) { return compute(*c.row); },
        [&](const Cell& c) { return describe(*c.row); });
}

// A row of a quantile table for a family with one degrees-of-freedom parameter.
struct QuantileRow {
    double p, df, expected, tol_eps;
};

inline std::string Describe(const QuantileRow& r) {
    std::ostringstream out;
    out.precision(17);
    out << "p " << r.p << ", df " << r.df;
    return out.str();
}

// One value within tol_eps of its reference, in eps relative.
inline void ExpectWithinEps(double got, double expected, double tol_eps, const char* what) {
    EXPECT_LE(RelativeErrorEps(got, expected), tol_eps)
        << what << ": got " << got << ", expected " << expected;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_NUMLIB_REFERENCE_TABLE_H
