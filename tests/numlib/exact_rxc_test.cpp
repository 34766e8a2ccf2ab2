// exact_rxc_test.cpp: the exact r x c test (RCNWA) against enumeration of every table with
// the observed margins, R's fisher.test, and its documented faults; with the bounds and node
// store it is built from.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <span>
#include <sstream>
#include <vector>

#include "numlib/korvane.h"
#include "numlib/network_nodes.h"
#include "numlib/path_bounds.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::CheckTable;
using korvane::test::kEps;
using korvane::test::kMissingValue;

constexpr double kTol = 1.4901161193847656e-08;

struct Table {
    int32_t nrow;
    int32_t ncol;
    std::vector<double> cells;  // column-major
};

struct RxcResult {
    double prt = -1;
    double pre = -1;
    int32_t fault = -1;
};

std::string DescribeRxc(const Table& t) {
    std::ostringstream s;
    s << t.nrow << " x " << t.ncol << " (column-major";
    for (const double x : t.cells) s << ' ' << x;
    s << ')';
    return s.str();
}

RxcResult Rcnwa(const Table& t, double expect = 0.0) {
    RxcResult r;
    RCNWA(&t.nrow, &t.ncol, t.cells.data(), &expect, &r.prt, &r.pre, &r.fault);
    return r;
}

Table Transposed(const Table& t) {
    Table u{t.ncol, t.nrow, std::vector<double>(t.cells.size())};
    for (int32_t i = 0; i < t.nrow; ++i)
        for (int32_t j = 0; j < t.ncol; ++j) u.cells[i * t.ncol + j] = t.cells[j * t.nrow + i];
    return u;
}

// ln x! in extended precision, so the enumeration is the more accurate side.
long double LnFactL(int x) { return lgammal(static_cast<long double>(x) + 1.0L); }
double LnFact(int x) { return static_cast<double>(LnFactL(x)); }

// Every table with the margins of `t`: the probability of the observed table and the sum
// over tables no more probable than it (within the routine's relative tolerance).
struct Enumerated {
    double observed;
    double p_value;
};

Enumerated EnumerateTables(const Table& t) {
    const int nr = t.nrow, nc = t.ncol;
    std::vector<int> rows(nr, 0), cols(nc, 0);
    long double ln_obs = 0;
    int n = 0;
    for (int j = 0; j < nc; ++j)
        for (int i = 0; i < nr; ++i) {
            const int x = static_cast<int>(std::lround(t.cells[j * nr + i]));
            rows[i] += x;
            cols[j] += x;
            n += x;
            ln_obs -= LnFactL(x);
        }
    long double ln_const = -LnFactL(n);
    for (int x : rows) ln_const += LnFactL(x);
    for (int x : cols) ln_const += LnFactL(x);
    const long double p_obs = expl(ln_const + ln_obs);
    // Tables within the routine's tolerance, a factor exp(sqrt(eps)), count as equally probable.
    const long double limit = p_obs * expl(static_cast<long double>(kTol));
    long double total = 0;
    std::vector<int> rem_rows = rows, rem_cols = cols;
    std::function<void(int, int, long double)> fill = [&](int i, int j, long double ln) {
        if (j == nc) {
            const long double p = expl(ln_const + ln);
            if (p <= limit) total += p;
            return;
        }
        if (i == nr - 1) {  // the last row takes what the column has left
            const int x = rem_cols[j];
            if (x > rem_rows[i]) return;
            rem_rows[i] -= x;
            rem_cols[j] = 0;
            fill(0, j + 1, ln - LnFactL(x));
            rem_rows[i] += x;
            rem_cols[j] = x;
            return;
        }
        for (int x = 0; x <= std::min(rem_rows[i], rem_cols[j]); ++x) {
            rem_rows[i] -= x;
            rem_cols[j] -= x;
            fill(i + 1, j, ln - LnFactL(x));
            rem_rows[i] += x;
            rem_cols[j] += x;
        }
    };
    fill(0, 0, 0.0L);
    return {static_cast<double>(p_obs), static_cast<double>(total)};
}

TEST(Rcnwa, AgreesWithEnumerationOfAllTables) {
    // Hand-picked shapes: 2 x 2, 2 x 3, 3 x 3, zero rows and columns, ties in the margins,
    // a single possible table, and halves that round away from zero.
    const Table fixed[] = {
        {2, 2, {3, 1, 1, 3}},
        {2, 2, {0, 5, 5, 0}},
        {2, 3, {2, 3, 4, 1, 5, 0}},
        {3, 2, {2, 3, 4, 1, 5, 0}},
        {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 3, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {3, 3, {0, 0, 0, 2, 3, 1, 4, 0, 2}},           // a zero row
        {3, 4, {1, 2, 0, 0, 0, 0, 3, 1, 2, 2, 2, 2}},  // a zero column
        {2, 3, {4, 0, 0, 0, 0, 6}},                    // margins allow one table only per column
        {2, 2, {2.5, 1.4, 0.5, 3.5}},                  // counts 3, 1, 1, 4
        {4, 4, {1, 0, 2, 1, 0, 3, 1, 0, 2, 1, 0, 1, 1, 1, 1, 2}},
    };
    auto check = [](const Table& t, const char* what) {
        Table rounded = t;
        for (auto& x : rounded.cells) x = std::round(x);
        const Enumerated e = EnumerateTables(rounded);
        const RxcResult r = Rcnwa(t);
        ASSERT_EQ(r.fault, 0) << what;
        EXPECT_NEAR(r.pre, e.p_value, 1e-12 * e.p_value + 1e-300) << what << " " << DescribeRxc(t);
        EXPECT_NEAR(r.prt, e.observed * std::exp(kTol), 1e-12 * e.observed) << what;
        const RxcResult u = Rcnwa(Transposed(t));
        ASSERT_EQ(u.fault, 0) << what;
        EXPECT_NEAR(u.pre, r.pre, 1e-13 * r.pre) << what << " (transposed)";
        EXPECT_NEAR(u.prt, r.prt, 1e-13 * r.prt) << what << " (transposed)";
    };
    for (std::size_t k = 0; k < std::size(fixed); ++k)
        check(fixed[k], ("fixed " + std::to_string(k)).c_str());

    std::mt19937 gen(424242);
    for (int trial = 0; trial < 150; ++trial) {
        std::uniform_int_distribution<int> dim(2, 4), cell(0, trial % 3 == 0 ? 1 : 3);
        Table t{dim(gen), dim(gen), {}};
        if (t.nrow * t.ncol > 12) t.ncol = 3;
        t.cells.resize(t.nrow * t.ncol);
        for (auto& x : t.cells) x = cell(gen);
        if (std::accumulate(t.cells.begin(), t.cells.end(), 0.0) == 0) t.cells[0] = 1;
        check(t, ("random " + std::to_string(trial)).c_str());
    }
}

struct FisherRow {
    Table table;
    double expected;
    double tol_eps;
};

TEST(Rcnwa, AgreesWithRFisherTest) {
    // R 4.2.2: fisher.test(matrix(c(...), nrow), workspace = 2e8)$p.value
    const FisherRow rows[] = {
        {{2, 2, {3, 1, 1, 3}}, 0.48571428571428582, 64},
        {{2, 2, {10, 2, 3, 15}}, 0.00053672411914343734, 64},
        {{2, 3, {2, 3, 4, 1, 5, 0}}, 0.23076923076923106, 64},
        {{3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, 0.98879343567895461, 64},
        {{3, 3, {5, 0, 0, 0, 5, 0, 0, 0, 5}}, 7.9285793571507712e-06, 256},
        {{4, 3, {3, 1, 0, 2, 1, 4, 2, 0, 0, 2, 5, 1}}, 0.038540020351165404, 256},
        {{5, 5, {2, 2, 2, 2, 2, 3, 1, 0, 2, 4, 1, 3, 2, 2, 0, 0, 2, 4, 1, 3, 4, 0, 1, 3, 2}},
         0.28698725562867733,
         1024},  // measured 666 eps: summation order differs
        {{3, 4, {8, 1, 2, 3, 2, 7, 1, 1, 3, 2, 9, 2}}, 0.0036406426674207206, 256},
    };
    CheckTable<FisherRow>(
        "RCNWA vs fisher.test", std::span<const FisherRow>(rows),
        [](const FisherRow& row) {
            const RxcResult r = Rcnwa(row.table);
            EXPECT_EQ(r.fault, 0);
            return r.pre;
        },
        [](const FisherRow& row) {
            std::ostringstream s;
            s << row.table.nrow << " x " << row.table.ncol;
            return s.str();
        });
}

TEST(Rcnwa, HardFiveByFiveTablesAgreeWithR) {
    // The widest networks of 5 x 5 tables with N = 60 (uniform margins, P near 0.01..0.2).
    // R 4.2.2: fisher.test(matrix(c(...), 5), workspace = 2e8)$p.value; 1e-10 relative, as
    // the log-factorials and summation orders of the two programs differ.
    const FisherRow rows[] = {
        {{5, 5, {6, 2, 1, 0, 1, 4, 2, 6, 1, 2, 1, 1, 4, 1, 2, 1, 3, 0, 7, 2, 3, 2, 6, 2, 0}},
         0.010795915492352872,
         1e-10 / kEps},
        {{5, 5, {1, 3, 2, 2, 2, 1, 2, 6, 1, 8, 5, 0, 2, 1, 2, 3, 1, 4, 0, 1, 7, 1, 3, 2, 0}},
         0.035055873633714173,
         1e-10 / kEps},
        {{5, 5, {5, 1, 0, 0, 4, 0, 5, 1, 3, 2, 1, 3, 2, 4, 1, 5, 1, 0, 2, 6, 6, 2, 2, 1, 3}},
         0.024960026945607412,
         1e-10 / kEps},
        {{5, 5, {4, 2, 1, 4, 1, 5, 3, 1, 0, 2, 4, 3, 2, 4, 0, 4, 1, 5, 1, 3, 1, 4, 3, 0, 2}},
         0.17708991728736853,
         1e-10 / kEps},
    };
    CheckTable<FisherRow>(
        "RCNWA vs fisher.test, 5 x 5", std::span<const FisherRow>(rows),
        [](const FisherRow& row) {
            const RxcResult r = Rcnwa(row.table);
            EXPECT_EQ(r.fault, 0);
            return r.pre;
        },
        [](const FisherRow&) { return std::string("5 x 5, N = 60"); });
}

TEST(Rcnwa, TablesOfEqualMarginsAgreeWithR) {
    // Every row total equal and every column total equal: placements that differ only among
    // rows of equal totals meet at each stage. R 4.2.2: fisher.test(matrix(c(...), nrow),
    // workspace = 2e8)$p.value; 1e-10 relative, as for the hard tables.
    const FisherRow rows[] = {
        {{4, 6, {3, 2, 1, 4, 2, 3, 4, 1, 1, 4, 2, 3, 4, 1, 3, 2, 2, 2, 3, 3, 3, 3, 2, 2}},
         0.91526389125214092,
         1e-10 / kEps},
        {{5, 5, {2, 1, 0, 3, 2, 1, 2, 3, 0, 2, 3, 0, 2, 1, 2, 0, 3, 1, 2, 2, 2, 2, 2, 2, 0}},
         0.46869724526416617,
         1e-10 / kEps},
    };
    CheckTable<FisherRow>(
        "RCNWA vs fisher.test, equal margins", std::span<const FisherRow>(rows),
        [](const FisherRow& row) {
            const RxcResult r = Rcnwa(row.table);
            EXPECT_EQ(r.fault, 0);
            const RxcResult u = Rcnwa(Transposed(row.table));
            EXPECT_EQ(u.fault, 0);
            EXPECT_NEAR(u.pre, r.pre, 1e-13 * r.pre) << "transposed";
            return r.pre;
        },
        [](const FisherRow& row) {
            std::ostringstream s;
            s << row.table.nrow << " x " << row.table.ncol;
            return s.str();
        });
}

TEST(Rcnwa, DocumentedFaultsAndSpecialTables) {
    const double untouched = -5.0;
    {
        const Table t{2, 2, {0, 0, 0, 0}};
        const RxcResult r = Rcnwa(t);
        EXPECT_EQ(r.fault, 2);
        EXPECT_EQ(r.prt, kMissingValue);
        EXPECT_EQ(r.pre, kMissingValue);
    }
    {
        const Table t{2, 2, {1, -1, 2, 3}};
        RxcResult r{untouched, untouched, 0};
        const double expect = 0;
        RCNWA(&t.nrow, &t.ncol, t.cells.data(), &expect, &r.prt, &r.pre, &r.fault);
        EXPECT_EQ(r.fault, 1);
        EXPECT_EQ(r.prt, untouched);
        EXPECT_EQ(r.pre, untouched);
    }
    for (const double bad : {std::nan(""), kMissingValue, HUGE_VAL}) {
        const Table t{2, 2, {1, bad, 2, 3}};
        const RxcResult r = Rcnwa(t);
        EXPECT_EQ(r.fault, 1) << bad;
        EXPECT_EQ(r.pre, kMissingValue) << bad;
    }
    {
        // A single row has one table with its margins.
        const Table t{1, 3, {2, 5, 1}};
        const RxcResult r = Rcnwa(t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_EQ(r.pre, 1.0);
    }
    {
        // The most extreme table of its margins: P is its own probability, 1 / C(10, 5).
        const Table t{2, 2, {5, 0, 0, 5}};
        const RxcResult r = Rcnwa(t);
        EXPECT_EQ(r.fault, 0);
        EXPECT_NEAR(r.pre, 2.0 / 252.0, 1e-14);
        EXPECT_NEAR(r.pre, 2 * r.prt / std::exp(kTol), 1e-14);
    }
}

TEST(Rcnwa, OrdinaryLargerTablesGetAnExactP) {
    // A dense 5 x 5 table with N = 51 ran out of the fixed node store; it gets the exact P.
    // R 4.2.2: fisher.test(matrix(c(1,4,1,0,1,3,2,3,0,0,4,0,0,4,4,3,2,3,2,3,3,0,1,3,4), 5),
    //          workspace = 2e8)$p.value
    const Table t{
        5, 5, {1, 4, 1, 0, 1, 3, 2, 3, 0, 0, 4, 0, 0, 4, 4, 3, 2, 3, 2, 3, 3, 0, 1, 3, 4}};
    const RxcResult r = Rcnwa(t);
    EXPECT_EQ(r.fault, 0);
    EXPECT_NEAR(r.pre, 0.059125710817501967, 1e-12 * 0.059125710817501967);
    // An 8 x 8 table of ones and zeros (N = 32): nodes far beyond the old fixed limits.
    Table big{8, 8, std::vector<double>(64)};
    for (int k = 0; k < 64; ++k) big.cells[k] = (k * 5 + k / 8) % 2;
    const RxcResult b = Rcnwa(big);
    EXPECT_EQ(b.fault, 0);
    EXPECT_GT(b.pre, 0.0);
    EXPECT_LE(b.pre, 1.0 + 1e-6);
}

TEST(Rcnwa, HybridApproximationFollowsTheRule) {
    // R 4.2.2: fisher.test(m, hybrid = TRUE)$p.value (expected 5, 80 percent, minimum 1, the
    // same rule); EXPECT = 0 stays exact: fisher.test(m)$p.value. For the 4 x 3 table R's
    // exact P is 8.5e-12 low: it adds each table's probability to the running P, and the
    // many below half an ulp of it are lost. The sum of the same network's terms in 128-bit
    // arithmetic is 0.28742248110852547; ours sums a node's terms before adding them.
    const struct {
        Table table;
        double hybrid;
        double exact;
        double exact_tol;
    } rows[] = {
        {{4, 3, {20, 15, 12, 18, 14, 22, 16, 19, 25, 13, 21, 17}},
         0.2865039150035974,
         0.28742248110852547,
         1e-12},
        {{4, 3, {20, 15, 12, 18, 14, 22, 16, 19, 25, 13, 21, 17}},
         0.2865039150035974,
         0.28742248110605051,  // R, as above
         1e-11},
        {{2, 3, {30, 10, 12, 25, 20, 22}}, 0.00063984510110529959, 0.00063639687349178325, 1e-12},
    };
    for (const auto& row : rows) {
        const RxcResult h = Rcnwa(row.table, 5.0);
        EXPECT_EQ(h.fault, 0);
        // The approximated mass is a chi-square estimate; R's evaluation of the same rule
        // differs from ours by about 2e-7 relative, far inside the approximation's own error.
        EXPECT_NEAR(h.pre, row.hybrid, 1e-6 * row.hybrid) << DescribeRxc(row.table);
        EXPECT_GT(std::fabs(h.pre - row.exact), 1e-6 * row.exact);  // the rule did act
        const RxcResult e = Rcnwa(row.table, 0.0);
        EXPECT_EQ(e.fault, 0);
        EXPECT_NEAR(e.pre, row.exact, row.exact_tol * row.exact) << DescribeRxc(row.table);
    }
}

int32_t CancelAfterSome(const double*, void* calls) {
    return ++*static_cast<int*>(calls) >= 3 ? 1 : 0;
}

TEST(Rcnwa, HookCancelsLongRun) {
    int calls = 0;
    KVSETEXACTHOOK(&CancelAfterSome, &calls);
    Table t{6, 6, std::vector<double>(36)};
    for (int k = 0; k < 36; ++k) t.cells[k] = 1 + (k * 7) % 5;
    const RxcResult r = Rcnwa(t);
    KVSETEXACTHOOK(nullptr, nullptr);
    EXPECT_EQ(r.fault, 9);
    EXPECT_EQ(calls, 3);
}

struct ProgressSeen {
    std::vector<double> fractions;
    size_t stopAfter = 0;
};

int32_t RecordProgress(const double* fraction, void* context) {
    auto* seen = static_cast<ProgressSeen*>(context);
    seen->fractions.push_back(*fraction);
    return seen->fractions.size() >= seen->stopAfter ? 1 : 0;
}

// Regression: the progress of a table whose first column's placements hold the first many
// seconds of the run stood at 0 for all of them (the first stage has the root alone, and
// progress went node by node). Within that stage it now grows daughter by daughter, never
// back, and stays below the stage's share 1/(c - 1).
TEST(Rcnwa, ProgressAdvancesWithinTheFirstStage) {
    const Table t{
        5, 10, {4, 1, 6, 3, 4, 5, 1, 6, 1, 2, 5, 4, 5, 1, 3, 1, 1, 5, 1, 5, 5, 6, 3, 3, 1,
                3, 2, 5, 1, 6, 4, 2, 3, 4, 4, 1, 2, 2, 6, 4, 3, 1, 1, 4, 3, 5, 1, 1, 1, 5}};
    ProgressSeen seen;
    seen.stopAfter = 2000;
    KVSETEXACTHOOK(&RecordProgress, &seen);
    const RxcResult r = Rcnwa(t);
    KVSETEXACTHOOK(nullptr, nullptr);
    EXPECT_EQ(r.fault, 9);
    ASSERT_EQ(seen.fractions.size(), seen.stopAfter);
    EXPECT_TRUE(std::is_sorted(seen.fractions.begin(), seen.fractions.end()));
    EXPECT_GT(seen.fractions.back(), 0.0);
    EXPECT_LT(seen.fractions.back(), 1.0 / 9);
}

// The bounds: brute force over all tables with the given margins.
void ExtremeSums(const std::vector<int32_t>& a, const std::vector<int32_t>& b, double* lo,
                 double* hi) {
    *lo = INFINITY;
    *hi = -INFINITY;
    std::vector<int32_t> ra = a, cb = b;
    const int nr = static_cast<int>(a.size()), nc = static_cast<int>(b.size());
    std::function<void(int, int, double)> fill = [&](int i, int j, double s) {
        if (j == nc) {
            *lo = std::min(*lo, s);
            *hi = std::max(*hi, s);
            return;
        }
        if (i == nr - 1) {
            const int x = cb[j];
            if (x > ra[i]) return;
            ra[i] -= x;
            fill(0, j + 1, s + LnFact(x));
            ra[i] += x;
            return;
        }
        for (int x = 0; x <= std::min(ra[i], cb[j]); ++x) {
            ra[i] -= x;
            cb[j] -= x;
            fill(i + 1, j, s + LnFact(x));
            ra[i] += x;
            cb[j] += x;
        }
    };
    fill(0, 0, 0.0);
}

TEST(PathBounds, ShortestAndLongestMatchEnumeration) {
    std::mt19937 gen(17);
    korvane::numlib::network::PathBoundsWork work;
    for (int trial = 0; trial < 400; ++trial) {
        std::uniform_int_distribution<int> dim(1, 4), cell(0, 3);
        const int nr = dim(gen), nc = dim(gen);
        if (nr * nc > 12) continue;
        std::vector<int32_t> a(nr, 0), b(nc, 0);
        for (int i = 0; i < nr; ++i)
            for (int j = 0; j < nc; ++j) {
                const int x = cell(gen);
                a[i] += x;
                b[j] += x;
            }
        if (std::count(a.begin(), a.end(), 0) > 0) continue;  // callers pass non-zero rows
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        const int32_t t = std::accumulate(a.begin(), a.end(), 0);
        std::vector<double> f(t + 2);
        for (int i = 0; i <= t + 1; ++i) f[i] = LnFact(i);
        double lo, hi;
        ExtremeSums(a, b, &lo, &hi);
        double shortest = 0.0;
        ASSERT_TRUE(korvane::numlib::network::ShortPath(nr, a.data(), nc, b.data(), t, f.data(),
                                                        kTol, &shortest, work));
        EXPECT_NEAR(-shortest, lo, 1e-9) << "trial " << trial;
        double d = 0;
        for (int32_t x : b) d += f[x];
        double longest = d;
        korvane::numlib::network::LongPath(nr, a.data(), nc, b.data(), f.data(), kTol, &longest,
                                           work);
        // 0 means "the bound reaches D"; otherwise D minus the largest sum.
        if (longest != 0.0)
            EXPECT_NEAR(d - longest, hi, 1e-9) << "trial " << trial;
        else
            EXPECT_GE(hi, d / 2 - 1e-9) << "trial " << trial;
    }
}

TEST(NodeStore, MergesWithinToleranceAndLaysValuesOutAscending) {
    korvane::numlib::network::StageStore store(100, 100);
    int32_t node = -1;
    ASSERT_TRUE(store.Push(0.5, kTol, 20, 2.0, true, &node));
    ASSERT_TRUE(store.Push(0.5 + kTol / 2, kTol, 20, 3.0, true, &node));
    // 1.0, 2.0, 1.5 under another key, and 1.5 + tol/2 again as a run of its own
    int32_t other = -1;
    ASSERT_TRUE(store.Push(1.0, kTol, 7, 1.0, true, &other));
    ASSERT_TRUE(store.Push(2.0, kTol, 7, 1.0, false, &other));
    ASSERT_TRUE(store.Push(1.5, kTol, 7, 1.0, false, &other));
    const double run[] = {1.5 - 1.0 + kTol / 2};
    const double counts[] = {4.0};
    ASSERT_TRUE(store.PushRun(7, run, counts, 1, 1.0, kTol));
    ASSERT_TRUE(store.Seal());
    EXPECT_EQ(store.record_count(), 4);
    ASSERT_EQ(store.end(node) - store.begin(node), 1);
    EXPECT_EQ(store.laid_value(store.begin(node)), 0.5);
    EXPECT_EQ(store.laid_frequency(store.begin(node)), 5.0);
    std::vector<double> laid, freq;
    for (int32_t at = store.begin(other); at < store.end(other); ++at) {
        laid.push_back(store.laid_value(at));
        freq.push_back(store.laid_frequency(at));
    }
    EXPECT_EQ(laid, (std::vector<double>{1.0, 1.5, 2.0}));
    EXPECT_EQ(freq, (std::vector<double>{1.0, 5.0, 1.0}));
    // the running sums of count * e^(value - top)
    EXPECT_EQ(store.top(other), 2.0);
    ASSERT_TRUE(store.sums_usable(other));
    EXPECT_NEAR(store.laid_sum(store.end(other) - 1), std::exp(-1.0) + 5 * std::exp(-0.5) + 1,
                4 * kEps);

    // Limits are faults, not losses reported as success.
    korvane::numlib::network::StageStore tiny(2, 100);
    EXPECT_TRUE(tiny.Push(0, kTol, 1, 1, true, &node));
    EXPECT_TRUE(tiny.Push(0, kTol, 2, 1, true, &node));
    EXPECT_FALSE(tiny.Push(0, kTol, 3, 1, true, &node));
    korvane::numlib::network::StageStore few(10, 2);
    const double spread[] = {0.0, 1.0, 2.0};
    const double ones[] = {1, 1, 1};
    EXPECT_FALSE(few.PushRun(1, spread, ones, 3, 0.0, kTol));
}

// Past the first growth of the key table every key must still find its node: a key found
// again must not come back as a second node that splits its values.
TEST(NodeStore, KeepsOneNodePerKeyAcrossGrowth) {
    korvane::numlib::network::StageStore store(1 << 20, 1 << 20);
    constexpr int32_t kKeys = 5000;  // the key table grows from 1024 slots several times
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k < kKeys; ++k) {
            int32_t node = -1;
            // keys spaced as mixed-radix codes of neighbouring nodes are
            ASSERT_TRUE(store.Push(1.0, kTol, int64_t{k} * 37, 1.0, true, &node));
            ASSERT_EQ(node, k) << "pass " << pass;
        }
    }
    ASSERT_TRUE(store.Seal());
    ASSERT_EQ(store.node_count(), kKeys);
    for (int32_t n = 0; n < kKeys; ++n) {
        EXPECT_EQ(store.key(n), int64_t{n} * 37);
        ASSERT_EQ(store.end(n) - store.begin(n), 1);
        EXPECT_EQ(store.laid_frequency(store.begin(n)), 2.0);
    }
}

// The plain rule, by brute force: a value within tol of stored ones merges into the lowest of
// them, else it is stored. The store must give the same values and path counts whatever the
// order and spacing of the values, pushed one by one or as ascending runs.
TEST(NodeStore, MatchesThePlainMergeRule) {
    struct Plain {
        std::vector<std::pair<double, double>> stored;  // value, count
        void Push(double v, double tol, double f) {
            std::pair<double, double>* into = nullptr;
            for (auto& e : stored)
                if (!(e.first < v - tol) && !(e.first > v + tol) &&
                    (into == nullptr || e.first < into->first))
                    into = &e;
            if (into != nullptr)
                into->second += f;
            else
                stored.emplace_back(v, f);
        }
    };
    std::mt19937 gen(2024);
    for (int trial = 0; trial < 200; ++trial) {
        // values on a grid of about tol spacing, so that many fall within tol of one or two
        // stored values
        std::uniform_int_distribution<int> grid(0, 20 + trial * 5);
        std::uniform_real_distribution<double> jitter(-0.6 * kTol, 0.6 * kTol);
        const double origin = trial % 2 == 0 ? -3.25 : 170.0;
        const bool as_runs = trial % 4 >= 2;
        Plain plain;
        korvane::numlib::network::StageStore store(10, 100000);
        int32_t node = -1;
        for (int batch = 0; batch < 20; ++batch) {
            std::vector<double> v(1 + batch % 7 * 5), f(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                v[i] = origin + grid(gen) * 0.9 * kTol + jitter(gen);
                f[i] = 1 + i % 3;
            }
            // runs ascend; single pushes come in any order
            if (as_runs) std::sort(v.begin(), v.end());
            for (std::size_t i = 0; i < v.size(); ++i) plain.Push(v[i], kTol, f[i]);
            if (as_runs) {
                ASSERT_TRUE(store.PushRun(42, v.data(), f.data(), static_cast<int32_t>(v.size()),
                                          0.0, kTol));
            } else {
                for (std::size_t i = 0; i < v.size(); ++i)
                    ASSERT_TRUE(store.Push(v[i], kTol, 42, f[i], i == 0, &node));
            }
        }
        ASSERT_TRUE(store.Seal());
        std::sort(plain.stored.begin(), plain.stored.end());
        std::vector<std::pair<double, double>> got;
        for (int32_t at = store.begin(0); at < store.end(0); ++at)
            got.emplace_back(store.laid_value(at), store.laid_frequency(at));
        ASSERT_EQ(got, plain.stored) << "trial " << trial;
    }
}

TEST(NodeStore, KeysDecodeToRowTotals) {
    // R = 1, 2, 3 gives multipliers 1, 2, 6; key 20 is the node 0, 1, 3.
    const int64_t mult[] = {1, 2, 6};
    int32_t v[3];
    korvane::numlib::network::DecodeKey(20, 3, mult, v);
    EXPECT_EQ(std::vector<int32_t>(v, v + 3), (std::vector<int32_t>{0, 1, 3}));
}

// All allocations of a column total over rows with limits, each once.
TEST(Sibling, VisitsEveryAllocationOnce) {
    {
        // Limits 1, 1, 2 with total 2 from 0, 0, 2: then 0 1 1, 1 0 1, 1 1 0.
        int32_t v[] = {0, 1, 1, 2};
        int32_t d[] = {0, 0, 0, 2};
        int32_t k = 3, s = 0;
        std::vector<std::vector<int32_t>> seen;
        while (korvane::numlib::network::Sibling(3, v, d, &k, &s))
            seen.push_back({d[1], d[2], d[3]});
        EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}));
    }
    std::mt19937 gen(5);
    for (int trial = 0; trial < 300; ++trial) {
        const int r = 1 + trial % 5;
        std::vector<int32_t> v(r + 1, 0);
        for (int i = 1; i <= r; ++i) v[i] = static_cast<int32_t>(gen() % 5);
        std::sort(v.begin() + 1, v.end());
        const int sum = std::accumulate(v.begin() + 1, v.end(), 0);
        if (sum == 0) continue;
        const int n = 1 + static_cast<int>(gen() % sum);
        std::vector<int32_t> d(r + 1, 0);
        int left = n, k = r;
        for (int i = r; i >= 1 && left > 0; --i) {
            d[i] = std::min(left, v[i]);
            left -= d[i];
            k = i;
        }
        std::vector<std::vector<int32_t>> seen{std::vector<int32_t>(d.begin() + 1, d.end())};
        int32_t s = 0;
        while (korvane::numlib::network::Sibling(r, v.data(), d.data(), &k, &s))
            seen.push_back(std::vector<int32_t>(d.begin() + 1, d.end()));
        std::size_t expected = 0;
        std::vector<int32_t> e(r, 0);
        std::function<void(int, int)> count = [&](int i, int rem) {
            if (i == r) {
                expected += rem == 0;
                return;
            }
            for (int x = 0; x <= std::min<int>(rem, v[i + 1]); ++x) count(i + 1, rem - x);
        };
        count(0, n);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "trial " << trial;
        EXPECT_EQ(seen.size(), expected) << "trial " << trial;
        for (const auto& a : seen) {
            EXPECT_EQ(std::accumulate(a.begin(), a.end(), 0), n);
            for (int i = 0; i < r; ++i) EXPECT_LE(a[i], v[i + 1]);
        }
    }
}

}  // namespace
