// principal_components_computation.cpp: principal components and Cronbach's alpha.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/principal_components_computation.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"

namespace korvane::analyses::regression {

namespace {

// The values c[1..n] for the shifted sums of numeric/shifted_sums.h.
auto Rows(const std::vector<double>& c, int32_t n) {
    return [&c, n](auto&& f) {
        for (int32_t i = 1; i <= n; ++i) f(c[size_t(i)]);
    };
}

// The mean and standard deviation of c[1..n] taken about its first value by the corrected
// two-pass formula: the deviations of values beside a common offset are then exact, where a
// mean of their raw sum keeps that sum's rounding, which grows with the offset and the rows.
VariableMoments ColumnMoments(const std::vector<double>& c, int32_t n) {
    VariableMoments m;
    if (n < 1) return m;
    m.shift = c[1];
    m.centred = numeric::ShiftedMean(Rows(c, n), m.shift);
    m.mean = m.shift + m.centred;
    m.sd = Sqrt(Div(numeric::ShiftedSquares(Rows(c, n), m.shift, m.centred), double(n - 1)));
    return m;
}

double Variance(const std::vector<double>& c, int32_t n) {
    const VariableMoments m = ColumnMoments(c, n);
    return Mul(m.sd, m.sd);
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, int32_t n) {
    if (n < 1) return MissingValue;
    const numeric::PairSums s = numeric::ShiftedPairSums([&](auto&& f) {
        for (int32_t i = 1; i <= n; ++i) f(a[size_t(i)], b[size_t(i)]);
    });
    return Div(s.sxy, Sqrt(s.sxx * s.syy));
}

// Feldt's one-sided lower limit 1 - (1 - a) F(c; n - 1, (n - 1)(k - 1)) (Feldt, Woodruff and
// Salih, Appl. Psychol. Meas. 11 (1987) 93-103), as it comes: a negative alpha has a limit
// below it, never one of 0 above it.
double LowerLimit(double a, int32_t k, int32_t n, double c) {
    double dfd = double(k - 1) * double(n - 1), dfn = double(n - 1), p = 1 - c;
    if (!IsValue(a) || !(dfd > 0 && dfn > 0)) return MissingValue;
    const double F = Checked(numeric::lib::FFROMP(&dfd, &dfn, &p));
    if (!IsValue(F)) return MissingValue;
    return Sub(1, Mul(Sub(1, a), F));
}

}  // namespace

PrincipalComponentsResult PreparePrincipalComponents(
    const std::vector<std::vector<double>>& columns, const std::vector<QString>& titles,
    int32_t rowCount, int32_t irv) {
    PrincipalComponentsResult r;
    r.N = int32_t(columns.size());
    r.irv = irv;
    r.titles.assign(size_t(r.N) + 1, QString());
    for (int32_t j = 1; j <= r.N && size_t(j - 1) < titles.size(); ++j)
        r.titles[size_t(j)] = titles[size_t(j - 1)];
    r.x.assign(size_t(r.N) + 1, std::vector<double>(1, 0.0));
    for (int32_t c = 1; c <= rowCount; ++c) {
        bool complete = true;
        for (const auto& col : columns) {
            const double v = size_t(c) < col.size() ? col[size_t(c)] : MissingValue;
            complete = complete && IsValue(v);
        }
        if (!complete) continue;
        ++r.nx;
        r.x[0].push_back(0);
        for (int32_t b = 0; b < r.N; ++b)
            r.x[size_t(b) + 1].push_back(columns[size_t(b)][size_t(c)]);
    }
    return r;
}

void DecomposePrincipalComponents(PrincipalComponentsResult& r) {
    const int32_t n = r.N;
    r.xc = numeric::Matrix1(n, n);
    r.XR = numeric::Matrix1(n, n);
    numeric::Matrix1 u(n, n);
    r.moments.assign(size_t(n) + 1, VariableMoments());
    // Each variable as its deviations from the mean, so that every cross-product is one of
    // deviations (Chan, Golub and LeVeque's two-pass form; numeric/shifted_sums.h).
    std::vector<std::vector<double>> d(size_t(n) + 1);
    for (int32_t j = 1; j <= n; ++j) {
        const VariableMoments m = ColumnMoments(r.x[size_t(j)], r.nx);
        r.moments[size_t(j)] = m;
        d[size_t(j)].resize(size_t(std::max(r.nx, 0)));
        for (int32_t row = 1; row <= r.nx; ++row)
            d[size_t(j)][size_t(row - 1)] = m.Deviation(r.x[size_t(j)][size_t(row)]);
    }
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= i; ++j) {
            double s = 0;
            for (int32_t row = 0; row < r.nx; ++row)
                s += d[size_t(i)][size_t(row)] * d[size_t(j)][size_t(row)];
            const double cov = Div(s, double(r.nx - 1));
            const double cor = Div(cov, Mul(r.moments[size_t(i)].sd, r.moments[size_t(j)].sd));
            // Undefined entries (a constant variable, fewer than two rows) stay 0.
            r.xc(i, j) = r.xc(j, i) = IsValue(cov) ? cov : 0;
            r.XR(i, j) = r.XR(j, i) = IsValue(cor) ? cor : 0;
            u(i, j) = u(j, i) = r.irv == 1 ? r.XR(i, j) : r.xc(i, j);
        }
    r.eigenvalues.assign(size_t(n) + 1, 1.0);
    r.eigenvalues[0] = 0;
    r.v = numeric::Matrix1(n, n);
    int32_t fault = 0;
    numeric::EigenDecompose(u, n, n, r.eigenvalues, r.v, fault);
    r.fault = fault;
    double largest = 0;
    for (int32_t k = 1; k <= n; ++k) largest = std::max(largest, r.eigenvalues[size_t(k)]);
    for (int32_t k = 1; k <= n; ++k)
        if (r.eigenvalues[size_t(k)] < largest * 1.11022302462516E-16) r.eigenvalues[size_t(k)] = 0;
    numeric::SortEigenDescending(r.eigenvalues, r.v, n);
}

double ComponentScore(const PrincipalComponentsResult& r, int32_t i, int32_t k) {
    double s = 0;
    for (int32_t j = 1; j <= r.N; ++j) {
        double value = r.x[size_t(j)][size_t(i)];
        if (r.irv == 1) {
            const VariableMoments m = size_t(j) < r.moments.size()
                                          ? r.moments[size_t(j)]
                                          : ColumnMoments(r.x[size_t(j)], r.nx);
            value = Div(m.Deviation(value), m.sd);
        }
        s = Add(s, Mul(r.v(j, k), value));
    }
    return s;
}

std::vector<bool> ReversedVariables(const PrincipalComponentsResult& r) {
    std::vector<bool> flags(size_t(r.N) + 1, false);
    if (r.N < 1 || r.nx < 2) return flags;
    // The decomposition's sign of a component is arbitrary: the test turns the first one so
    // that its coefficients sum to a positive number.
    double sum = 0;
    for (int32_t j = 1; j <= r.N; ++j) sum += r.v(j, 1);
    const double turn = sum < 0 ? -1 : 1;
    std::vector<double> scores(size_t(r.nx) + 1, 0.0);
    for (int32_t i = 1; i <= r.nx; ++i) scores[size_t(i)] = Mul(turn, ComponentScore(r, i, 1));
    for (int32_t j = 1; j <= r.N; ++j) {
        const double c = Correlation(r.x[size_t(j)], scores, r.nx);
        flags[size_t(j)] = IsValue(c) && c < 0;
    }
    return flags;
}

QString ReverseVariables(PrincipalComponentsResult& r, const std::vector<bool>& flags) {
    QStringList names;
    for (int32_t j = 1; j <= r.N; ++j) {
        if (!flags[size_t(j)]) continue;
        for (int32_t i = 1; i <= r.nx; ++i) r.x[size_t(j)][size_t(i)] = -r.x[size_t(j)][size_t(i)];
        names << r.titles[size_t(j)];
    }
    r.moments.clear();  // of the variables as they were; the next decomposition takes them again
    return names.isEmpty()
               ? QString()
               : QStringLiteral("Sign was reversed for: ") + names.join(QStringLiteral("; "));
}

CronbachAlphaResult ComputeCronbachAlpha(const PrincipalComponentsResult& r, double confidence) {
    CronbachAlphaResult a;
    const int32_t k = r.N, n = r.nx;
    const double c = confidence > 0 && confidence < 1 ? confidence : 0.95;
    // Each item as its deviations from its mean, and each total as theirs: the variance of a
    // total is that of the sum of the items' deviations, which holds no common offset.
    std::vector<VariableMoments> items(size_t(k) + 1);
    std::vector<double> variances(size_t(k) + 1, MissingValue);
    for (int32_t j = 1; j <= k; ++j) {
        items[size_t(j)] = ColumnMoments(r.x[size_t(j)], n);
        variances[size_t(j)] = Mul(items[size_t(j)].sd, items[size_t(j)].sd);
    }
    auto rawAlpha = [&](int32_t without) {
        std::vector<double> total(size_t(n) + 1, 0.0);
        double s = 0;
        for (int32_t j = 1; j <= k; ++j) {
            if (j == without) continue;
            for (int32_t i = 1; i <= n; ++i)
                total[size_t(i)] += items[size_t(j)].Deviation(r.x[size_t(j)][size_t(i)]);
            s = Add(s, variances[size_t(j)]);
        }
        const double count = double(without > 0 ? k - 1 : k);
        return Mul(Div(count, count - 1), Sub(1, Div(s, Variance(total, n))));
    };
    auto standardisedAlpha = [&](int32_t without) {
        double sum = 0;
        int32_t pairs = 0;
        for (int32_t i = 1; i <= k; ++i)
            for (int32_t j = 1; j < i; ++j)
                if (i != without && j != without) {
                    sum += r.XR(j, i);
                    ++pairs;
                }
        const double mean = Div(sum, double(pairs));
        const double items = double(without > 0 ? k - 1 : k);
        return Div(Mul(items, mean), Add(1, Mul(items - 1, mean)));
    };
    a.alpha = rawAlpha(0);
    a.alphaLower = LowerLimit(a.alpha, k, n, c);
    a.standardised = standardisedAlpha(0);
    a.standardisedLower = LowerLimit(a.standardised, k, n, c);
    a.deleted.assign(size_t(k) + 1, MissingValue);
    a.standardisedDeleted.assign(size_t(k) + 1, MissingValue);
    if (k > 2)
        for (int32_t m = 1; m <= k; ++m) {
            a.deleted[size_t(m)] = rawAlpha(m);
            a.standardisedDeleted[size_t(m)] = standardisedAlpha(m);
        }
    return a;
}

}  // namespace korvane::analyses::regression
