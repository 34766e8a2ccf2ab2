// rxc_statistics_computation.h: every figure of the r x c table report: margins, expected
// counts, Pearson and likelihood-ratio chi-square, the exact test, the score tests, phi,
// the contingency coefficient, Cramer's V, gamma and tau b with their standard errors.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::tables {

// An r x c table of counts, column-major (the row index varies fastest), as the numeric
// library's exact test reads it. Rows and columns count from 1 in at().
struct ContingencyTable {
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<double> cells;  // rows * columns

    ContingencyTable() = default;
    ContingencyTable(int32_t r, int32_t c)
        : rows(r), columns(c), cells(std::size_t(r) * std::size_t(c)) {}
    double& at(int32_t i, int32_t j) {
        return cells[std::size_t(j - 1) * std::size_t(rows) + std::size_t(i - 1)];
    }
    double at(int32_t i, int32_t j) const {
        return cells[std::size_t(j - 1) * std::size_t(rows) + std::size_t(i - 1)];
    }
};

// One normal test of an ordinal measure: SE 0 leaves P and both limits MissingValue. Only ASE1
// gives limits, within [-1, 1]; those of a test on ASE0 stay MissingValue.
struct OrdinalTest {
    double SE = 0;
    double P = platform::runtime::MissingValue;
    double lower = platform::runtime::MissingValue;
    double upper = platform::runtime::MissingValue;
};

// Vectors are indexed from 0 (row i of the report is element i - 1); cell (i, j) of the
// matrices sits at (j - 1) * r + (i - 1), as in ContingencyTable.
struct RxCStatistics {
    std::vector<double> R, C;
    double N = 0;
    std::vector<double> E, cellChi, rowPct, colPct;
    std::vector<double> rowShare, colShare;
    int32_t k1 = 0, k5 = 0;
    double cellsUsed = 0;
    int32_t cellsAll = 0;
    double X2 = 0, df = 0, pX2 = platform::runtime::MissingValue;
    double G2 = 0, pG2 = platform::runtime::MissingValue;
    double exactP = platform::runtime::MissingValue;
    bool exactDone = false, hybridUsed = false;
    bool exactStopped = false;  // the watch stopped the exact test: no exact P
    double X2mean = 0;
    int32_t dfMean = 0;
    double pMean = platform::runtime::MissingValue;
    double rScores = 0;
    double X2trend = 0, pTrend = platform::runtime::MissingValue;
    double phi = 0, pearsonC = 0, cramerV = 0;
    bool cramerSigned = false;
    double gamma = 0, tauB = 0;
    OrdinalTest gammaAse1, gammaAse0, tauBAse1, tauBAse0;
};

// Watches a long exact test: called now and then with a rough estimate (0 to 1) of the work
// done; true stops the test (a Cancel, a time limit).
using ExactWatch = std::function<bool(double fraction)>;

// u has r row scores, v has c column scores; conf is a fraction strictly between 0 and 1.
// The exact test is tried only when exactWanted, every count is whole and N <= 100000; a
// watch that stops it leaves exactStopped set and the other figures as they are.
// A figure whose formula would divide by zero is 0 (a standard error too, so its test is
// MissingValue). The concordance sums come from 2-D cumulative sums, O(rc).
RxCStatistics ComputeRxCStatistics(const ContingencyTable& table, const std::vector<double>& u,
                                   const std::vector<double>& v, double conf, bool exactWanted,
                                   const ExactWatch& watch = {});

}  // namespace korvane::analyses::tables
