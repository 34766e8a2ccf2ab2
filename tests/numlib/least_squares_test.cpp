// least_squares_test.cpp: least squares by plane rotations (GLSQR, GLSR).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kEps;
using korvane::test::kMissingValue;

// Rows of a data matrix, stored column-major with the leading dimension = number of rows.
struct Data {
    int32_t nrows = 0, ncols = 0;
    std::vector<double> v;
    Data(std::initializer_list<std::vector<double>> rows) {
        nrows = static_cast<int32_t>(rows.size());
        ncols = static_cast<int32_t>(rows.begin()->size());
        v.resize(static_cast<std::size_t>(nrows) * ncols);
        int32_t i = 0;
        for (const auto& row : rows) {
            for (int32_t j = 0; j < ncols; ++j) v[i + j * nrows] = row[j];
            ++i;
        }
    }
    Data(const Data& d, int32_t first, int32_t count) : nrows(count), ncols(d.ncols) {
        v.resize(static_cast<std::size_t>(nrows) * ncols);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < ncols; ++j) v[i + j * nrows] = d.v[first + i + j * d.nrows];
    }
    double& at(int32_t i, int32_t j) { return v[i + j * nrows]; }
};

// The caller's state of one fit: regressors are columns 1..nx, responses the last ny columns
// unless explicit column lists are given.
struct Fit {
    int32_t inter, centre, nx, ny, ncoef, ld;
    std::vector<int32_t> xcols, ycols;
    int32_t fcol = 0, wcol = 0;
    std::vector<double> b, r, scale, xlo, xhi, work;
    int32_t rank = -1, nmiss = 0, ifault = 0;
    double dferr = 0, ssres = 0;

    Fit(int32_t inter_, int32_t centre_, int32_t nx_, int32_t ny_)
        : inter(inter_),
          centre(centre_),
          nx(nx_),
          ny(ny_),
          ncoef(inter_ + std::abs(nx_)),
          ld(ncoef + 1) {
        b.assign(static_cast<std::size_t>(ld) * std::abs(ny), -7.0);
        r.assign(static_cast<std::size_t>(ld) * ncoef, -7.0);
        scale.assign(ncoef, -7.0);
        xlo.assign(ncoef, -7.0);
        xhi.assign(ncoef, -7.0);
        work.assign(ncoef + std::abs(ny), 0.0);
    }
    void Call(int32_t phase, const Data& x, int32_t nrows) {
        const int32_t ldx = std::max(x.nrows, 1);
        GLSQR(&phase, &inter, &centre, &nrows, &x.ncols, x.v.data(), &ldx, &nx, xcols.data(), &ny,
              ycols.data(), &fcol, &wcol, b.data(), &ld, r.data(), &ld, scale.data(), &rank, &dferr,
              &ssres, &nmiss, xlo.data(), xhi.data(), work.data(), &ifault);
    }
    void All(const Data& x) { Call(0, x, x.nrows); }
    double coef(int32_t k, int32_t response = 0) const { return b[k + response * ld]; }
    double R(int32_t i, int32_t j) const { return r[i + j * ld]; }
};

// x1, x2, x3, y of a small regression; R 4.2 reference values below.
const Data kSample = {
    {1.5, 7, 0.3, 4.1},   {2.0, 3, -1.2, 2.9},  {3.2, 8, 2.5, 7.8},    {4.1, 1, 0.8, 3.0},
    {5.0, 9, -0.4, 6.6},  {6.3, 4, 1.9, 6.9},   {7.7, 6, -2.2, 4.4},   {8.1, 2, 0.1, 3.8},
    {9.4, 10, 1.4, 11.2}, {10.0, 5, -0.7, 5.1}, {11.2, 12, 2.8, 14.0}, {12.5, 11, -1.6, 7.9},
};
// R 4.2: coef(lm(y ~ x1 + x2 + x3)) and sum(resid^2) on kSample.
const double kSampleCoef[] = {0.565591575081689, 0.31249794617345189, 0.53504075384460215,
                              1.0452401781327425};
const double kSampleSsres = 5.893195652724466;

TEST(Glsqr, StraightLineThroughFourPoints) {
    // y = 1 + 2x exactly.
    const Data line = {{0, 1}, {1, 3}, {2, 5}, {3, 7}};
    for (int32_t centre : {0, 1}) {
        Fit fit(1, centre, -1, -1);
        fit.All(line);
        EXPECT_EQ(fit.ifault, 0) << centre;
        EXPECT_EQ(fit.rank, 2) << centre;
        EXPECT_EQ(fit.dferr, 2) << centre;
        EXPECT_NEAR(fit.coef(0), 1, 16 * kEps) << centre;
        EXPECT_NEAR(fit.coef(1), 2, 16 * kEps) << centre;
        EXPECT_NEAR(fit.ssres, 0, 1e-28) << centre;  // an exact fit: only rounding is left
        EXPECT_EQ(fit.scale[0], 1.0);
        EXPECT_GE(fit.R(0, 0), 0.0);
        EXPECT_GE(fit.R(1, 1), 0.0);
    }
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    const int32_t nobs = 4, ncol = 1, inter = 1;
    double b[2], sstot = 0, ssres = 0;
    int32_t ifault = -1;
    GLSR(&nobs, y, &ncol, x, &nobs, &inter, b, &sstot, &ssres, &ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_NEAR(b[0], 1, 16 * kEps);
    EXPECT_NEAR(b[1], 2, 16 * kEps);
    EXPECT_NEAR(sstot, 20, 16 * 20 * kEps);
    EXPECT_NEAR(ssres, 0, 1e-28);
}

TEST(Glsqr, AgreesWithRWithAndWithoutCentring) {
    Fit plain(1, 0, -3, -1), centred(1, 1, -3, -1);
    plain.All(kSample);
    centred.All(kSample);
    for (const Fit* fit : {&plain, &centred}) {
        EXPECT_EQ(fit->ifault, 0);
        EXPECT_EQ(fit->rank, 4);
        EXPECT_EQ(fit->dferr, 8);
        for (int k = 0; k < 4; ++k)
            korvane::test::ExpectWithinEps(fit->coef(k), kSampleCoef[k], 64, "coefficient");
        korvane::test::ExpectWithinEps(fit->ssres, kSampleSsres, 64, "SSRES");
    }
    // The ordinary factor (non-negative diagonal) is unique, so both forms must give it.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i <= j; ++i)
            EXPECT_NEAR(plain.R(i, j), centred.R(i, j), 64 * kEps * std::fabs(centred.R(j, j)))
                << i << "," << j;
    EXPECT_EQ(plain.xlo[1], 1.5);
    EXPECT_EQ(plain.xhi[2], 12);
    EXPECT_EQ(plain.xlo[0], 1.0);  // the intercept's column of ones
}

TEST(Glsqr, RowsInSeveralPhasesEqualOneCall) {
    for (int32_t centre : {0, 1}) {
        Fit once(1, centre, -3, -1), phased(1, centre, -3, -1);
        once.All(kSample);
        phased.Call(1, Data(kSample, 0, 5), 5);
        phased.Call(2, Data(kSample, 5, 0), 0);
        phased.Call(2, Data(kSample, 5, 4), 4);
        phased.Call(3, Data(kSample, 9, 3), 3);
        EXPECT_EQ(phased.ifault, 0);
        // The same rotations in the same order: the results are identical, not just close.
        EXPECT_EQ(phased.b, once.b) << centre;
        EXPECT_EQ(phased.r, once.r) << centre;
        EXPECT_EQ(phased.ssres, once.ssres) << centre;
        EXPECT_EQ(phased.dferr, once.dferr) << centre;
        EXPECT_EQ(phased.rank, once.rank) << centre;
    }
}

TEST(Glsqr, RemovingARowRestoresTheFit) {
    // R 4.2: lm(y ~ x1 + x2 + x3) on kSample without its 5th row (no extreme value in it).
    const double coef[] = {0.5588632777289616, 0.31551149289200942, 0.53144365561110751,
                           1.0497605482981098};
    const double ssres = 5.8856942340993621;
    for (int32_t centre : {0, 1}) {
        Fit fit(1, centre, -3, -1);
        fit.Call(1, kSample, kSample.nrows);
        fit.Call(2, Data(kSample, 4, 1), -1);
        fit.Call(3, Data(kSample, 0, 0), 0);
        EXPECT_EQ(fit.ifault, 0) << centre;
        EXPECT_EQ(fit.dferr, 7) << centre;
        // Downdating loses a little to the condition of the remaining rows.
        for (int k = 0; k < 4; ++k)
            korvane::test::ExpectWithinEps(fit.coef(k), coef[k], 128, "coefficient");
        korvane::test::ExpectWithinEps(fit.ssres, ssres, 128, "SSRES");
    }
    // A row holding a regressor's minimum (x1 = 1.5) or maximum (x3 = 2.8) cannot be taken back.
    const struct { int32_t row, ifault; } extremes[] = {{0, 10}, {10, 11}};
    for (const auto& e : extremes) {
        Fit fit(1, 1, -3, -1);
        fit.Call(1, kSample, kSample.nrows);
        fit.Call(2, Data(kSample, e.row, 1), -1);
        EXPECT_EQ(fit.ifault, e.ifault) << e.row;
        EXPECT_EQ(fit.dferr, 11) << "the row is removed all the same";
    }
}

TEST(Glsqr, DependentColumnsAreDroppedWithZeroCoefficient) {
    // Column 4 of each case is added to x1, x2, x3 of kSample, the response moved after it.
    const struct {
        const char* what;
        double (*extra)(const Data&, int32_t row);
    } cases[] = {
        {"twice x2", [](const Data& d, int32_t i) { return 2.0 * d.v[i + 1 * d.nrows]; }},
        {"x1 - x3", [](const Data& d, int32_t i) { return d.v[i] - d.v[i + 2 * d.nrows]; }},
        {"a second column of ones", [](const Data&, int32_t) { return 1.0; }},
        {"zeros", [](const Data&, int32_t) { return 0.0; }},
    };
    for (const auto& c : cases) {
        Data d = kSample;
        Data wide = {{0, 0, 0, 0, 0}};
        wide.nrows = d.nrows;
        wide.v.assign(static_cast<std::size_t>(d.nrows) * 5, 0.0);
        for (int32_t i = 0; i < d.nrows; ++i) {
            for (int32_t j = 0; j < 3; ++j) wide.at(i, j) = d.at(i, j);
            wide.at(i, 3) = c.extra(d, i);
            wide.at(i, 4) = d.at(i, 3);
        }
        for (int32_t centre : {0, 1}) {
            Fit fit(1, centre, -4, -1);
            fit.All(wide);
            EXPECT_EQ(fit.ifault, 0) << c.what << " " << centre;
            EXPECT_EQ(fit.rank, 4) << c.what;
            EXPECT_EQ(fit.dferr, 8) << c.what;
            EXPECT_EQ(fit.coef(4), 0.0) << c.what;
            EXPECT_EQ(fit.R(4, 4), 0.0) << c.what;
            // The coefficients of the columns it depends on absorb it: the fitted values and
            // the residual sum of squares are those of the full-rank fit.
            korvane::test::ExpectWithinEps(fit.ssres, kSampleSsres, 64, c.what);
        }
        // GLSR reports the lost rank.
        std::vector<double> x(wide.v.begin(), wide.v.begin() + 4 * d.nrows);
        std::vector<double> y(wide.v.begin() + 4 * d.nrows, wide.v.end());
        const int32_t nobs = d.nrows, ncol = 4, inter = 1;
        double b[5], sstot = 0, ssres = 0;
        int32_t ifault = 0;
        GLSR(&nobs, y.data(), &ncol, x.data(), &nobs, &inter, b, &sstot, &ssres, &ifault);
        EXPECT_EQ(ifault, 99) << c.what;
        EXPECT_EQ(b[4], 0.0) << c.what;
    }
}

TEST(Glsqr, FrequenciesWeightsAndMissingRows) {
    // Columns: x1, x2, x3, y, weight, frequency; responses and regressors by column lists.
    const double w[] = {1, 2, 0.5, 1.5, 1, 3, 0.25, 1, 2, 1, 0.75, 1.25};
    const double f[] = {1, 1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1};
    Data d = {{0, 0, 0, 0, 0, 0}};
    d.nrows = kSample.nrows;
    d.v.assign(static_cast<std::size_t>(d.nrows) * 6, 0.0);
    for (int32_t i = 0; i < d.nrows; ++i) {
        for (int32_t j = 0; j < 4; ++j) d.at(i, j) = kSample.v[i + j * kSample.nrows];
        d.at(i, 4) = w[i];
        d.at(i, 5) = f[i];
    }
    // R 4.2: lm(y ~ x1 + x2 + x3, weights = w * f); residual sum sum(w * f * resid^2).
    const double coef[] = {0.75998737414575757, 0.2770878638426249, 0.55412477468485088,
                           1.083318405837528};
    const double ssres = 8.5660171758856887;
    for (int32_t centre : {0, 1}) {
        Fit fit(1, centre, 3, 1);
        fit.xcols = {1, 2, 3};
        fit.ycols = {4};
        fit.wcol = 5;
        fit.fcol = 6;
        fit.All(d);
        EXPECT_EQ(fit.ifault, 0);
        EXPECT_EQ(fit.dferr, 13);  // sum of frequencies 17 less 4 coefficients
        for (int k = 0; k < 4; ++k)
            korvane::test::ExpectWithinEps(fit.coef(k), coef[k], 256, "weighted coefficient");
        korvane::test::ExpectWithinEps(fit.ssres, ssres, 256, "weighted SSRES");

        // Rows that must change nothing: a zero frequency (not counted) and missing values in
        // each place (counted in NMISS); a zero weight counts in DFERR and the ranges only.
        Data more = d;
        const double kM = kMissingValue;
        const std::vector<std::vector<double>> extra = {
            {100, 100, 100, 100, 1, 0},   {kM, 1, 1, 1, 1, 1}, {1, 1, 1, kM, 1, 1},
            {1, 1, 1, 1, kM, 1},          {1, 1, 1, 1, 1, kM}, {1, 1, 1, 1, kM, kM},
            {2, 2, 2, std::nan(""), 1, 1}};
        Data grown = {{0, 0, 0, 0, 0, 0}};
        grown.nrows = d.nrows + static_cast<int32_t>(extra.size());
        grown.v.assign(static_cast<std::size_t>(grown.nrows) * 6, 0.0);
        for (int32_t i = 0; i < grown.nrows; ++i)
            for (int32_t j = 0; j < 6; ++j)
                grown.at(i, j) = i < d.nrows ? d.at(i, j) : extra[i - d.nrows][j];
        Fit g(1, centre, 3, 1);
        g.xcols = fit.xcols;
        g.ycols = fit.ycols;
        g.wcol = 5;
        g.fcol = 6;
        g.All(grown);
        EXPECT_EQ(g.ifault, 0);
        EXPECT_EQ(g.nmiss, 6);
        EXPECT_EQ(g.b, fit.b);
        EXPECT_EQ(g.ssres, fit.ssres);
        EXPECT_EQ(g.dferr, fit.dferr);
    }
}

TEST(Glsqr, FrequencyTwoCountsLikeTwoRows) {
    Data twice = {{0, 0, 0, 0, 0}};
    twice.nrows = kSample.nrows;
    twice.v.assign(static_cast<std::size_t>(twice.nrows) * 5, 1.0);
    for (int32_t i = 0; i < twice.nrows; ++i)
        for (int32_t j = 0; j < 4; ++j) twice.at(i, j) = kSample.v[i + j * kSample.nrows];
    twice.at(3, 4) = 2.0;
    Data doubled = {{0, 0, 0, 0}};
    doubled.nrows = kSample.nrows + 1;
    doubled.v.assign(static_cast<std::size_t>(doubled.nrows) * 4, 0.0);
    for (int32_t i = 0; i < doubled.nrows; ++i)
        for (int32_t j = 0; j < 4; ++j)
            doubled.at(i, j) = kSample.v[(i < kSample.nrows ? i : 3) + j * kSample.nrows];
    Fit a(1, 1, 3, 1), b(1, 1, -3, -1);
    a.xcols = {1, 2, 3};
    a.ycols = {4};
    a.fcol = 5;
    a.All(twice);
    b.All(doubled);
    EXPECT_EQ(a.dferr, b.dferr);
    for (int k = 0; k < 4; ++k)
        korvane::test::ExpectWithinEps(a.coef(k), b.coef(k), 64, "coefficient");
    korvane::test::ExpectWithinEps(a.ssres, b.ssres, 64, "SSRES");
}

TEST(Glsqr, FaultsAndTheirStopping) {
    const struct {
        const char* what;
        int32_t phase;
        double weight, freq;
        int32_t ifault;
    } cases[] = {
        {"negative frequency, phase 0", 0, 1, -1, 3},
        {"negative frequency, phase 1", 1, 1, -1, 2},
        {"negative weight, phase 0", 0, -1, 1, 6},
        {"negative weight, phase 1", 1, -1, 1, 5},
    };
    for (const auto& c : cases) {
        Data d = {{1, 2, 1, 1}, {2, 3, 1, 1}, {3, 5, c.weight, c.freq}, {4, 4, 1, 1}};
        Fit fit(1, 1, 1, 1);
        fit.xcols = {1};
        fit.ycols = {2};
        fit.wcol = 3;
        fit.fcol = 4;
        fit.Call(c.phase, d, d.nrows);
        EXPECT_EQ(fit.ifault, c.ifault) << c.what;
        EXPECT_EQ(fit.dferr, 2) << c.what << ": rows before the bad one stay accumulated";
        EXPECT_EQ(fit.rank, -1) << c.what;
        // A fault on entry makes every later call do nothing.
        const double dferr = fit.dferr;
        fit.Call(2, d, 2);
        EXPECT_EQ(fit.dferr, dferr) << c.what;
        EXPECT_EQ(fit.ifault, c.ifault) << c.what;
    }
    // As many observations as coefficients: solved, but no error degrees of freedom.
    const Data three = {{1, 2, 3}, {2, 1, 1}, {4, 4, 0}};
    Fit fit(1, 0, -2, -1);
    fit.All(three);
    EXPECT_EQ(fit.ifault, 12);
    EXPECT_EQ(fit.dferr, 0);
    EXPECT_EQ(fit.rank, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const double fitted = fit.coef(0) + fit.coef(1) * three.v[i] + fit.coef(2) * three.v[i + 3];
        EXPECT_NEAR(fitted, three.v[i + 6], 64 * kEps) << i;
    }
}

TEST(Glsqr, SeveralResponsesAreFittedAlike) {
    // The second response (y2 = 3 y - x1) fitted with y gives the coefficients of fitting it alone.
    Data d = {{0, 0, 0, 0, 0}};
    d.nrows = kSample.nrows;
    d.v.assign(static_cast<std::size_t>(d.nrows) * 5, 0.0);
    for (int32_t i = 0; i < d.nrows; ++i) {
        for (int32_t j = 0; j < 4; ++j) d.at(i, j) = kSample.v[i + j * kSample.nrows];
        d.at(i, 4) = 3 * d.at(i, 3) - d.at(i, 0);
    }
    Fit fit(1, 1, -3, -2);
    fit.All(d);
    ASSERT_EQ(fit.ifault, 0);
    for (int k = 0; k < 4; ++k) {
        korvane::test::ExpectWithinEps(fit.coef(k, 0), kSampleCoef[k], 64, "first response");
        const double expected = 3 * kSampleCoef[k] - (k == 1 ? 1.0 : 0.0);
        korvane::test::ExpectWithinEps(fit.coef(k, 1), expected, 256, "second response");
    }
    korvane::test::ExpectWithinEps(fit.ssres, kSampleSsres, 64, "SSRES is the first response's");
}

TEST(Glsqr, NoInterceptAgreesWithR) {
    // R 4.2: coef(lm(y ~ x1 + x2 + x3 - 1)) and its residual sum of squares on kSample.
    const double coef[] = {0.34934573551420256, 0.56904962808578996, 1.0478758922266338};
    Fit fit(0, 0, -3, -1);
    fit.All(kSample);
    EXPECT_EQ(fit.ifault, 0);
    EXPECT_EQ(fit.dferr, 9);
    for (int k = 0; k < 3; ++k)
        korvane::test::ExpectWithinEps(fit.coef(k), coef[k], 64, "coefficient");
    korvane::test::ExpectWithinEps(fit.ssres, 6.5379607903863084, 64, "SSRES");
}

TEST(Glsqr, LongleyCertifiedValues) {
    // NIST StRD Longley: y, x1..x6 (certified coefficients and residual sum of squares).
    const Data longley = {
        {60323, 83, 234289, 2356, 1590, 107608, 1947},
        {61122, 88.5, 259426, 2325, 1456, 108632, 1948},
        {60171, 88.2, 258054, 3682, 1616, 109773, 1949},
        {61187, 89.5, 284599, 3351, 1650, 110929, 1950},
        {63221, 96.2, 328975, 2099, 3099, 112075, 1951},
        {63639, 98.1, 346999, 1932, 3594, 113270, 1952},
        {64989, 99, 365385, 1870, 3547, 115094, 1953},
        {63761, 100, 363112, 3578, 3350, 116219, 1954},
        {66019, 101.2, 397469, 2904, 3048, 117388, 1955},
        {67857, 104.6, 419180, 2822, 2857, 118734, 1956},
        {68169, 108.4, 442769, 2936, 2798, 120445, 1957},
        {66513, 110.8, 444546, 4681, 2637, 121950, 1958},
        {68655, 112.6, 482704, 3813, 2552, 123366, 1959},
        {69564, 114.2, 502601, 3931, 2514, 125368, 1960},
        {69331, 115.7, 518173, 4806, 2572, 127852, 1961},
        {70551, 116.9, 554894, 4007, 2827, 130081, 1962},
    };
    const double certified[] = {-3482258.63459582, 15.0618722713733,  -0.358191792925910e-01,
                                -2.02022980381683, -1.03322686717359, -0.511041056535807e-01,
                                1829.15146461355};
    const double certified_ssres = 836424.055505915;
    for (int32_t centre : {0, 1}) {
        Fit fit(1, centre, 6, 1);
        fit.xcols = {2, 3, 4, 5, 6, 7};
        fit.ycols = {1};
        fit.All(longley);
        EXPECT_EQ(fit.ifault, 0);
        EXPECT_EQ(fit.rank, 7);
        EXPECT_EQ(fit.dferr, 9);
        // Ill-conditioned (about 5e9 in these units): measured at most 420 eps.
        for (int k = 0; k < 7; ++k)
            korvane::test::ExpectWithinEps(fit.coef(k), certified[k], 1024, "coefficient");
        korvane::test::ExpectWithinEps(fit.ssres, certified_ssres, 128, "SSRES");
    }
}

}  // namespace
