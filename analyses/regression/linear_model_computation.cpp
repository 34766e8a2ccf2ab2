// linear_model_computation.cpp: the least-squares engine and the figures of its reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/linear_model_computation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/exact_fit.h"
#include "numeric/numlib_routines.h"
#include "numeric/regression_kernels.h"
#include "numeric/svd_least_squares.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::regression {

namespace {

// The centred fit is carried in long double (64 bits of mantissa on this platform): the
// residuals, the sums of squares and the map back to the columns as given then keep every
// digit a double prints.
using Long = long double;

bool Missing(double x) { return !IsValue(x); }

int32_t TitleIndex(bool intercept, int32_t j) { return intercept ? j : j + 1; }

const double* Column(const LinearModelFit& fit, int32_t j) {
    return fit.Design.data() + size_t(j) * size_t(fit.RowCount);
}

// A power of 2 near size, so that dividing by it costs no digit.
double PowerOfTwoNear(Long size) {
    if (!(size > 0) || !std::isfinite(double(size))) return 1.0;
    int e = 0;
    const Long m = std::frexp(size, &e);  // size = m 2^e, 0.5 <= m < 1
    return std::ldexp(1.0, m < 0.70710678118654752440L ? e - 1 : e);
}

// The weighted mean of v by two passes about its first value: values near it differ from it
// exactly, so an offset of 1e12 leaves the mean of the rest its digits. Rows of weight 0 count
// only when every weight is 0.
Long WeightedMean(const double* v, const std::vector<double>& w, int32_t n) {
    if (n < 1) return 0;
    Long sw = 0;
    for (int32_t i = 0; i < n; ++i) sw += w[size_t(i)];
    auto weight = [&](int32_t i) { return sw > 0 ? Long(w[size_t(i)]) : Long(1); };
    const Long total = sw > 0 ? sw : Long(n), shift = v[0];
    Long sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += weight(i) * (Long(v[i]) - shift);
    const Long first = sum / total;
    Long correction = 0;
    for (int32_t i = 0; i < n; ++i) correction += weight(i) * ((Long(v[i]) - shift) - first);
    return shift + first + correction / total;
}

// The root mean square of v - centre, weighted as WeightedMean.
Long WeightedRootMeanSquare(const double* v, const std::vector<double>& w, int32_t n, Long centre) {
    Long sw = 0, ss = 0;
    for (int32_t i = 0; i < n; ++i) sw += w[size_t(i)];
    for (int32_t i = 0; i < n; ++i) {
        const Long d = Long(v[i]) - centre;
        ss += (sw > 0 ? Long(w[size_t(i)]) : Long(1)) * d * d;
    }
    return n > 0 ? std::sqrt(ss / (sw > 0 ? sw : Long(n))) : 0;
}

// Centres and scales of the design's columns; a polynomial's are those of its x.
void SetCentring(LinearModelFit& fit) {
    const int32_t p = fit.ParameterCount, n = fit.RowCount, ic = fit.HasIntercept ? 1 : 0;
    fit.Centres.assign(size_t(p), 0.0);
    fit.Scales.assign(size_t(p), 1.0);
    auto centring = [&](int32_t j, double& centre, double& scale) {
        const double* v = Column(fit, j);
        centre = ic == 1 ? double(WeightedMean(v, fit.Weights, n)) : 0.0;
        scale = PowerOfTwoNear(WeightedRootMeanSquare(v, fit.Weights, n, centre));
    };
    if (fit.PolynomialTerms) {
        if (p < 2) return;
        double c = 0, s = 1;
        centring(1, c, s);
        for (int32_t j = 1; j < p; ++j) {
            fit.Centres[size_t(j)] = c;
            fit.Scales[size_t(j)] = s;
        }
        return;
    }
    for (int32_t j = ic; j < p; ++j) centring(j, fit.Centres[size_t(j)], fit.Scales[size_t(j)]);
}

// The centred design row of terms, in long double.
std::vector<Long> CentredRow(const LinearModelFit& fit, const std::vector<double>& terms) {
    const int32_t p = fit.ParameterCount, ic = fit.HasIntercept ? 1 : 0;
    std::vector<Long> z(size_t(std::max(p, 0)), 1.0L);
    const bool centred = fit.Centres.size() == size_t(p) && fit.Scales.size() == size_t(p);
    auto centre = [&](int32_t j) { return centred ? Long(fit.Centres[size_t(j)]) : 0.0L; };
    auto scale = [&](int32_t j) { return centred ? Long(fit.Scales[size_t(j)]) : 1.0L; };
    if (fit.PolynomialTerms) {
        if (p < 2 || terms.size() < 2) return z;
        // The powers of the centred x: those of 1e6 + t would keep only the offset's digits.
        const Long u = (Long(terms[1]) - centre(1)) / scale(1);
        for (int32_t j = 1; j < p; ++j) z[size_t(j)] = z[size_t(j - 1)] * u;
        return z;
    }
    for (int32_t j = ic; j < p; ++j)
        z[size_t(j)] =
            size_t(j) < terms.size() ? (Long(terms[size_t(j)]) - centre(j)) / scale(j) : 0.0L;
    return z;
}

// The rows of the centred design, as CentredRow gives them, from the design as given.
class CentredRows {
public:
    explicit CentredRows(const LinearModelFit& fit)
        : p_(fit.ParameterCount), ic_(fit.HasIntercept ? 1 : 0), polynomial_(fit.PolynomialTerms) {
        for (int32_t j = 0; j < p_; ++j) {
            columns_.push_back(Column(fit, j));
            centres_.push_back(fit.Centres[size_t(j)]);
            // A power of 2: its reciprocal is exact.
            inverse_.push_back(1 / Long(fit.Scales[size_t(j)]));
        }
    }
    void Row(int32_t i, Long* z) const {
        z[0] = 1;
        if (polynomial_) {
            if (p_ < 2) return;
            const Long u = (Long(columns_[1][i]) - centres_[1]) * inverse_[1];
            for (int32_t j = 1; j < p_; ++j) z[j] = z[j - 1] * u;
            return;
        }
        for (int32_t j = ic_; j < p_; ++j)
            z[j] = (Long(columns_[size_t(j)][i]) - centres_[size_t(j)]) * inverse_[size_t(j)];
    }

private:
    int32_t p_, ic_;
    bool polynomial_;
    std::vector<const double*> columns_;
    std::vector<Long> centres_, inverse_;
};

// The centred design in doubles, n x p column-major, for the library's routines.
std::vector<double> CentredDesign(const LinearModelFit& fit) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    std::vector<double> z(size_t(n) * size_t(p));
    std::vector<Long> row(static_cast<size_t>(p));
    const CentredRows rows(fit);
    for (int32_t i = 0; i < n; ++i) {
        rows.Row(i, row.data());
        for (int32_t j = 0; j < p; ++j)
            z[size_t(i) + size_t(j) * size_t(n)] = double(row[size_t(j)]);
    }
    return z;
}

// T with b = T a, a the coefficients of the centred columns and b those of the columns as
// given (p x p, column-major); Q = T^-1 gives each column as given from the centred ones.
// x_j = c_j + s_j z_j, and of a polynomial x^k = (c + s u)^k by the binomial expansion.
void CentringMaps(const LinearModelFit& fit, std::vector<Long>& t, std::vector<Long>& q) {
    const int32_t p = fit.ParameterCount, ic = fit.HasIntercept ? 1 : 0;
    t.assign(size_t(p) * size_t(p), 0.0L);
    q.assign(size_t(p) * size_t(p), 0.0L);
    auto at = [p](std::vector<Long>& m, int32_t i, int32_t j) -> Long& {
        return m[size_t(i) + size_t(j) * size_t(p)];
    };
    if (fit.PolynomialTerms) {
        const Long c = p > 1 ? fit.Centres[1] : 0.0L, s = p > 1 ? fit.Scales[1] : 1.0L;
        // Binomial coefficients row by row: choose[m][k].
        std::vector<std::vector<Long>> choose(static_cast<size_t>(p));
        for (int32_t m = 0; m < p; ++m) {
            choose[size_t(m)].assign(size_t(m) + 1, 1.0L);
            for (int32_t k = 1; k < m; ++k)
                choose[size_t(m)][size_t(k)] =
                    choose[size_t(m - 1)][size_t(k - 1)] + choose[size_t(m - 1)][size_t(k)];
        }
        auto power = [](Long v, int32_t k) {
            Long r = 1;
            for (int32_t h = 0; h < k; ++h) r *= v;
            return r;
        };
        for (int32_t m = 0; m < p; ++m)
            for (int32_t k = 0; k <= m; ++k) {
                // u^m = s^-m sum_k C(m, k) x^k (-c)^(m - k); x^m = sum_k C(m, k) c^(m - k) s^k u^k.
                at(t, k, m) = choose[size_t(m)][size_t(k)] * power(-c, m - k) / power(s, m);
                at(q, m, k) = choose[size_t(m)][size_t(k)] * power(c, m - k) * power(s, k);
            }
        return;
    }
    for (int32_t j = 0; j < p; ++j) {
        const Long c = fit.Centres[size_t(j)], s = fit.Scales[size_t(j)];
        at(t, j, j) = 1 / s;
        at(q, j, j) = s;
        if (ic == 1 && j > 0) {
            at(t, 0, j) = -c / s;
            at(q, j, 0) = c;
        }
    }
}

// The triangular factor R of a weighted design by plane rotations in long double, taken row
// by row as the numeric library's routine does: R'R = Z'WZ, and Q'y beside it.
struct LongRotations {
    int32_t p = 0;
    std::vector<Long> r, qty;  // r upper triangular, p x p row-major

    explicit LongRotations(int32_t columns)
        : p(columns), r(size_t(columns) * size_t(columns), 0.0L), qty(size_t(columns), 0.0L) {}
    Long& R(int32_t i, int32_t j) { return r[size_t(i) * size_t(p) + size_t(j)]; }
    Long R(int32_t i, int32_t j) const { return r[size_t(i) * size_t(p) + size_t(j)]; }

    // Rotates the row v (with its response y) into the factor; v is spoiled.
    void Add(Long* v, Long y) {
        for (int32_t j = 0; j < p; ++j) {
            if (v[j] == 0) continue;
            // The row's values are of the size of the centred columns: no overflow to guard.
            const Long d = R(j, j), h = std::sqrt(d * d + v[j] * v[j]), inverse = 1 / h;
            const Long c = d * inverse, s = v[j] * inverse;
            R(j, j) = h;
            for (int32_t m = j + 1; m < p; ++m) {
                const Long a = R(j, m), b = v[m];
                R(j, m) = c * a + s * b;
                v[m] = c * b - s * a;
            }
            const Long a = qty[size_t(j)];
            qty[size_t(j)] = c * a + s * y;
            y = c * y - s * a;
        }
    }
    bool Full() const {
        for (int32_t j = 0; j < p; ++j)
            if (!(R(j, j) != 0)) return false;
        return true;
    }
    // R x = v and R' x = v.
    std::vector<Long> Back(std::vector<Long> v) const {
        for (int32_t k = p - 1; k >= 0; --k) {
            for (int32_t j = k + 1; j < p; ++j) v[size_t(k)] -= R(k, j) * v[size_t(j)];
            v[size_t(k)] /= R(k, k);
        }
        return v;
    }
    std::vector<Long> Forward(std::vector<Long> v) const {
        for (int32_t k = 0; k < p; ++k) {
            for (int32_t j = 0; j < k; ++j) v[size_t(k)] -= R(j, k) * v[size_t(j)];
            v[size_t(k)] /= R(k, k);
        }
        return v;
    }
    // (R'R)^-1 = R^-1 R^-T, p x p column-major.
    std::vector<Long> Inverse() const {
        std::vector<Long> c(size_t(p) * size_t(p), 0.0L);
        for (int32_t j = 0; j < p; ++j) {
            std::vector<Long> e(size_t(p), 0.0L);
            e[size_t(j)] = 1;
            const std::vector<Long> column = Back(Forward(std::move(e)));
            std::copy(column.begin(), column.end(),
                      c.begin() + std::ptrdiff_t(size_t(j) * size_t(p)));
        }
        return c;
    }
};

struct RotationFit {
    std::vector<double> r;  // p x p, column-major
    std::vector<double> b;
    int32_t rank = 0;
    double df = 0, sse = 0;
    int32_t fault = 0;
    double R(int32_t i, int32_t k, int32_t p) const {
        return r[size_t(i - 1) + size_t(k - 1) * size_t(p)];
    }
};

// One call of the library over the predictor columns of the centred design, the weights and
// the shifted response: its rank decisions and faults rule the fit.
RotationFit RunRotationFit(const LinearModelFit& fit, const std::vector<double>& response,
                           bool weighted) {
    RotationFit out;
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    const int32_t ic = fit.HasIntercept ? 1 : 0, nx = p - ic, hw = weighted ? 1 : 0;
    const int32_t cols = nx + 1 + hw;
    std::vector<double> work(size_t(n) * size_t(cols));
    std::vector<Long> row(static_cast<size_t>(p));
    const CentredRows rows(fit);
    for (int32_t i = 0; i < n; ++i) {
        rows.Row(i, row.data());
        for (int32_t c = 0; c < nx; ++c)
            work[size_t(i) + size_t(c) * size_t(n)] = double(row[size_t(c + ic)]);
    }
    if (weighted)
        std::copy_n(fit.Weights.begin(), n, work.begin() + std::ptrdiff_t(size_t(nx) * size_t(n)));
    std::copy_n(response.begin(), n, work.begin() + std::ptrdiff_t(size_t(nx + hw) * size_t(n)));
    out.r.assign(size_t(p) * size_t(p), 0.0);
    out.b.assign(size_t(p), 0.0);
    std::vector<double> scale(size_t(p) + 1), lo(size_t(p) + 1), hi(size_t(p) + 1),
        scratch(size_t(2 * p + 3));
    int32_t columnList[2] = {0, 0};
    const int32_t phase = 0, inter = ic, centre = 0, nrows = n, ncols = cols, ldx = n, nxArg = -nx,
                  ny = -1, fcol = 0, wcol = weighted ? nx + 1 : 0, ldb = p, ldr = p;
    int32_t nmiss = 0;
    numeric::lib::GLSQR(&phase, &inter, &centre, &nrows, &ncols, work.data(), &ldx, &nxArg,
                        columnList, &ny, columnList, &fcol, &wcol, out.b.data(), &ldb, out.r.data(),
                        &ldr, scale.data(), &out.rank, &out.df, &out.sse, &nmiss, lo.data(),
                        hi.data(), scratch.data(), &out.fault);
    return out;
}

std::vector<double> Rounded(const std::vector<Long>& v) {
    return std::vector<double>(v.begin(), v.end());
}

void ClearResults(LinearModelFit& fit) {
    const size_t p = size_t(std::max(fit.ParameterCount, 0)), n = size_t(std::max(fit.RowCount, 0));
    fit.Coefficients.assign(p, 0.0);
    fit.StandardErrors.assign(p, 0.0);
    fit.InflationFactors.assign(p, MissingValue);
    fit.InverseCrossProducts.assign(p * p, 0.0);
    fit.CentredCoefficients.clear();
    fit.CentredInverse.clear();
    fit.Residuals.assign(n, 0.0);
    fit.FittedValues.assign(n, 0.0);
    fit.RegressionSumOfSquares = 0;
    fit.TotalSumOfSquares = 0;
    fit.ResidualSumOfSquares = 0;
    fit.ExactFit = false;
}

// The figures of the fit from the coefficients a of the centred design (of the outcome less
// shift) and their (Z'WZ)^-1: residuals and sums of squares from the residuals and fitted
// values themselves, the exact-fit decision, and the coefficients, standard errors and inverse
// carried back to the columns as given. inflation: the factors are formed (a rotation fit).
void FinishCentredFit(LinearModelFit& fit, Long shift, const std::vector<Long>& a,
                      const std::vector<Long>& covA, bool inflation) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount, ic = fit.HasIntercept ? 1 : 0;
    std::vector<Long> z(static_cast<size_t>(p));
    const CentredRows rows(fit);
    Long sw = 0, largest = 0;
    std::vector<Long> fitted(size_t(n), 0.0L), e(size_t(n), 0.0L);
    for (int32_t i = 0; i < n; ++i) {
        rows.Row(i, z.data());
        for (int32_t j = 0; j < p; ++j) fitted[size_t(i)] += z[size_t(j)] * a[size_t(j)];
        const Long w = fit.Weights[size_t(i)];
        sw += w;
        if (w > 0) largest = std::max(largest, std::fabs(Long(fit.Response[size_t(i)])));
        e[size_t(i)] = (Long(fit.Response[size_t(i)]) - shift) - fitted[size_t(i)];
    }
    // The level about which the regression sum is taken: the weighted mean of the fitted
    // values, which is the outcome's (its shifted values have the digits a mean needs).
    Long level = 0;
    if (ic == 1 && sw > 0) {
        for (int32_t i = 0; i < n; ++i) level += fit.Weights[size_t(i)] * fitted[size_t(i)];
        level /= sw;
    }
    Long rss = 0, reg = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Long w = fit.Weights[size_t(i)], d = fitted[size_t(i)] - level;
        rss += w * e[size_t(i)] * e[size_t(i)];
        reg += w * d * d;
    }
    const bool exact = numeric::ResidualsWithinRounding(double(rss), double(sw), double(largest));
    if (exact) rss = 0;
    // With no residual degree of freedom every fit passes through its points: no finding.
    fit.ExactFit = exact && reg > 0 && n > p;
    for (int32_t i = 0; i < n; ++i) {
        fit.FittedValues[size_t(i)] = double(shift + fitted[size_t(i)]);
        fit.Residuals[size_t(i)] = double(e[size_t(i)]);
    }
    fit.ResidualSumOfSquares = double(rss);
    fit.RegressionSumOfSquares = double(reg);
    fit.TotalSumOfSquares = double(reg + rss);

    std::vector<Long> t, q;
    CentringMaps(fit, t, q);
    auto T = [&](int32_t i, int32_t j) { return t[size_t(i) + size_t(j) * size_t(p)]; };
    std::vector<Long> b(size_t(p), 0.0L), covB(size_t(p) * size_t(p), 0.0L), tc(covB);
    for (int32_t i = 0; i < p; ++i)
        for (int32_t j = 0; j < p; ++j) b[size_t(i)] += T(i, j) * a[size_t(j)];
    if (ic == 1) b[0] += shift;
    for (int32_t i = 0; i < p; ++i)
        for (int32_t j = 0; j < p; ++j) {
            Long s = 0;
            for (int32_t k = 0; k < p; ++k) s += T(i, k) * covA[size_t(k) + size_t(j) * size_t(p)];
            tc[size_t(i) + size_t(j) * size_t(p)] = s;
        }
    for (int32_t i = 0; i < p; ++i)
        for (int32_t j = 0; j < p; ++j) {
            Long s = 0;
            for (int32_t k = 0; k < p; ++k) s += tc[size_t(i) + size_t(k) * size_t(p)] * T(j, k);
            covB[size_t(i) + size_t(j) * size_t(p)] = s;
        }
    std::vector<Long> centred = a;
    if (ic == 1) centred[0] += shift;
    fit.CentredCoefficients = Rounded(centred);
    fit.CentredInverse = Rounded(covA);
    fit.Coefficients = Rounded(b);
    fit.InverseCrossProducts = Rounded(covB);
    if (fit.ExactFit) {
        // A coefficient whose term adds no more to the fitted values than the rounding of the
        // outcome is 0: it is what the arithmetic left of an exact 0.
        const Long unit = Long(numeric::RoundingOf(double(largest))) * std::sqrt(sw);
        for (int32_t j = 0; j < p; ++j) {
            Long xx = 0;
            for (int32_t i = 0; i < n; ++i) {
                const Long x = ic == 1 && j == 0 ? 1.0L : Long(Column(fit, j)[i]);
                xx += fit.Weights[size_t(i)] * x * x;
            }
            if (std::fabs(b[size_t(j)]) * std::sqrt(xx) <= unit) fit.Coefficients[size_t(j)] = 0;
        }
    }
    const Long s2 = n > p ? rss / Long(n - p) : 0.0L;
    for (int32_t k = 0; k < p; ++k)
        fit.StandardErrors[size_t(k)] =
            double(std::sqrt(std::max(0.0L, s2 * covB[size_t(k) * size_t(p + 1)])));
    if (!inflation) return;
    // Each column's sum of squares (about its weighted mean with an intercept) times its
    // diagonal element of (X'WX)^-1. A column as given is c + s z, whose factor is that of z;
    // a power of x is a combination of the centred powers, q_k' S q_k with S their centred
    // sums of squares and products.
    std::vector<Long> means(size_t(p), 0.0L), cross(size_t(p) * size_t(p), 0.0L);
    if (ic == 1 && sw > 0) {
        for (int32_t i = 0; i < n; ++i) {
            rows.Row(i, z.data());
            for (int32_t m = 0; m < p; ++m)
                means[size_t(m)] += fit.Weights[size_t(i)] * z[size_t(m)];
        }
        for (Long& m : means) m /= sw;
    }
    for (int32_t i = 0; i < n; ++i) {
        rows.Row(i, z.data());
        const Long w = fit.Weights[size_t(i)];
        for (int32_t j = ic; j < p; ++j) {
            const Long dj = z[size_t(j)] - means[size_t(j)];
            for (int32_t m = fit.PolynomialTerms ? ic : j; m <= j; ++m)
                cross[size_t(j) + size_t(m) * size_t(p)] +=
                    w * dj * (z[size_t(m)] - means[size_t(m)]);
        }
    }
    for (int32_t j = ic; j < p; ++j)
        for (int32_t m = ic; m < j; ++m)
            cross[size_t(m) + size_t(j) * size_t(p)] = cross[size_t(j) + size_t(m) * size_t(p)];
    for (int32_t k = 0; k < p; ++k) {
        if (ic == 1 && k == 0) {
            fit.InflationFactors[0] = double(sw * covB[0]);
            continue;
        }
        Long ss = 0;
        for (int32_t j = ic; j < p; ++j)
            for (int32_t m = ic; m < p; ++m)
                ss += q[size_t(k) + size_t(j) * size_t(p)] *
                      cross[size_t(j) + size_t(m) * size_t(p)] *
                      q[size_t(k) + size_t(m) * size_t(p)];
        fit.InflationFactors[size_t(k)] = double(ss * covB[size_t(k) * size_t(p + 1)]);
    }
}

// The fit of the centred design by the numeric library's singular value decomposition, when
// the rotations fail.
void FitBySvd(LinearModelFit& fit, Long shift) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    std::vector<double> sigma(static_cast<size_t>(n)), design = CentredDesign(fit),
                                                       y(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        sigma[size_t(i)] = std::sqrt(1.0 / fit.Weights[size_t(i)]);
        y[size_t(i)] = double(Long(fit.Response[size_t(i)]) - shift);
    }
    std::vector<double> a, u, v, w, fitted, resid, cov;
    int32_t fault = 0;
    numeric::SvdSolve(design, y, sigma, n, p, a, u, v, w, fitted, resid, fault);
    fit.FitFault = fault;
    numeric::SvdCovarianceMatrix(v, w, p, cov);
    FinishCentredFit(fit, shift, std::vector<Long>(a.begin(), a.end()),
                     std::vector<Long>(cov.begin(), cov.end()), false);
}

// The least-squares fit of the columns the library kept (active) by plane rotations in long
// double; the other columns have coefficient 0.
bool FitByRotations(LinearModelFit& fit, Long shift, const std::vector<bool>& active) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    std::vector<int32_t> columns;
    for (int32_t j = 0; j < p; ++j)
        if (active[size_t(j)]) columns.push_back(j);
    const int32_t k = int32_t(columns.size());
    LongRotations rotations(k);
    std::vector<Long> z(static_cast<size_t>(p)), v(static_cast<size_t>(k));
    const CentredRows rows(fit);
    for (int32_t i = 0; i < n; ++i) {
        const Long w = fit.Weights[size_t(i)];
        if (w == 0) continue;
        const Long root = std::sqrt(w);
        rows.Row(i, z.data());
        for (int32_t c = 0; c < k; ++c) v[size_t(c)] = root * z[size_t(columns[size_t(c)])];
        rotations.Add(v.data(), root * (Long(fit.Response[size_t(i)]) - shift));
    }
    if (!rotations.Full()) return false;
    const std::vector<Long> ak = rotations.Back(rotations.qty);
    const std::vector<Long> ck = rotations.Inverse();
    std::vector<Long> a(size_t(p), 0.0L), cov(size_t(p) * size_t(p), 0.0L);
    for (int32_t r = 0; r < k; ++r) {
        a[size_t(columns[size_t(r)])] = ak[size_t(r)];
        for (int32_t c = 0; c < k; ++c)
            cov[size_t(columns[size_t(r)]) + size_t(columns[size_t(c)]) * size_t(p)] =
                ck[size_t(r) + size_t(c) * size_t(k)];
    }
    FinishCentredFit(fit, shift, a, cov, true);
    for (int32_t j = 0; j < p; ++j)
        if (!active[size_t(j)]) fit.InflationFactors[size_t(j)] = MissingValue;
    return true;
}

}  // namespace

QString LinearModelFit::DesignTitle(int32_t j) const {
    const size_t k = size_t(TitleIndex(HasIntercept, j));
    return k < Titles.size() ? Titles[k] : QString();
}

double LinearModelFit::ResidualMeanSquare() const {
    return Div(ResidualSumOfSquares, double(RowCount - ParameterCount));
}

std::vector<double> LinearModelFit::DesignRow(int32_t i) const {
    std::vector<double> row(size_t(std::max(ParameterCount, 0)), 0.0);
    for (int32_t j = 0; j < ParameterCount; ++j)
        if (size_t(i) + size_t(j) * size_t(RowCount) < Design.size())
            row[size_t(j)] = Design[size_t(i) + size_t(j) * size_t(RowCount)];
    return row;
}

std::vector<double> LinearModelFit::CentredTerms(const std::vector<double>& terms) const {
    return Rounded(CentredRow(*this, terms));
}

double LinearModelFit::FittedAt(const std::vector<double>& terms) const {
    const int32_t p = ParameterCount;
    const bool centred = CentredCoefficients.size() == size_t(p);
    const std::vector<Long> z =
        centred ? CentredRow(*this, terms) : std::vector<Long>(terms.begin(), terms.end());
    const std::vector<double>& b = centred ? CentredCoefficients : Coefficients;
    Long y = 0;
    for (int32_t j = 0; j < p && size_t(j) < z.size() && size_t(j) < b.size(); ++j)
        y += z[size_t(j)] * b[size_t(j)];
    return Checked(double(y));
}

double LinearModelFit::InverseForm(const std::vector<double>& terms) const {
    const int32_t p = ParameterCount;
    const bool centred = CentredInverse.size() == size_t(p) * size_t(p);
    const std::vector<Long> z =
        centred ? CentredRow(*this, terms) : std::vector<Long>(terms.begin(), terms.end());
    const std::vector<double>& c = centred ? CentredInverse : InverseCrossProducts;
    if (z.size() < size_t(p) || c.size() < size_t(p) * size_t(p)) return MissingValue;
    Long h = 0;
    for (int32_t j = 0; j < p; ++j) {
        Long inner = 0;
        for (int32_t l = 0; l < p; ++l)
            inner += c[size_t(l) + size_t(j) * size_t(p)] * z[size_t(l)];
        h += z[size_t(j)] * inner;
    }
    return Checked(double(h));
}

std::vector<double> LinearModelFit::RowInverseForms() const {
    const int32_t n = RowCount, p = ParameterCount;
    std::vector<double> forms(size_t(std::max(n, 0)), MissingValue);
    if (CentredInverse.size() != size_t(p) * size_t(p) || Centres.size() != size_t(p) ||
        Scales.size() != size_t(p)) {
        for (int32_t i = 0; i < n; ++i) forms[size_t(i)] = InverseForm(DesignRow(i));
        return forms;
    }
    // On the centred columns the form has no offset to cancel: doubles hold its digits.
    const CentredRows rows(*this);
    std::vector<Long> row(static_cast<size_t>(p));
    std::vector<double> z(static_cast<size_t>(p));
    for (int32_t i = 0; i < n; ++i) {
        rows.Row(i, row.data());
        std::copy(row.begin(), row.end(), z.begin());
        double h = 0;
        for (int32_t j = 0; j < p; ++j) {
            double inner = 0;
            for (int32_t l = 0; l < p; ++l)
                inner += CentredInverse[size_t(l) + size_t(j) * size_t(p)] * z[size_t(l)];
            h += z[size_t(j)] * inner;
        }
        forms[size_t(i)] = Checked(h);
    }
    return forms;
}

LinearModelFit PrepareLinearModelData(const LinearModelInput& in, int32_t& dropped) {
    LinearModelFit fit;
    fit.HasIntercept = in.intercept;
    fit.Titles = in.titles;
    const int32_t k = int32_t(in.columns.size()) - 2;
    fit.ParameterCount = k + (in.intercept ? 1 : 0);
    const int32_t ic = in.intercept ? 1 : 0;
    auto cell = [&](size_t c, int32_t row) {
        const auto& col = in.columns[c];
        return size_t(row) < col.size() ? col[size_t(row)] : MissingValue;
    };
    std::vector<int32_t> rows;
    for (int32_t row = 1; row <= in.rowCount; ++row) {
        bool complete = true;
        for (size_t c = 0; c < in.columns.size() && complete; ++c)
            complete = !Missing(cell(c, row));
        if (complete) rows.push_back(row);
    }
    dropped = in.rowCount - int32_t(rows.size());
    for (int32_t j = 1; j <= fit.ParameterCount; ++j) fit.DesignSources.push_back(j);
    const int32_t n = int32_t(rows.size());
    fit.RowCount = n;
    fit.SourceRows = rows;
    fit.Response.resize(size_t(n));
    fit.Weights.resize(size_t(n));
    fit.Design.assign(size_t(n) * size_t(std::max(fit.ParameterCount, 0)), 1.0);
    for (int32_t i = 0; i < n; ++i) {
        fit.Response[size_t(i)] = cell(0, rows[size_t(i)]);
        fit.Weights[size_t(i)] = cell(1, rows[size_t(i)]);
        for (int32_t c = 0; c < k; ++c)
            fit.Design[size_t(i) + size_t(c + ic) * size_t(n)] =
                cell(size_t(c) + 2, rows[size_t(i)]);
    }
    return fit;
}

LinearModelFit BuildPolynomialDesign(const std::vector<double>& y, const std::vector<double>& x,
                                     const QString& yTitle, const QString& xTitle, int32_t degree) {
    LinearModelFit fit;
    const int32_t n = int32_t(std::min(x.size(), y.size()));
    fit.HasIntercept = true;
    fit.RowCount = n;
    fit.ParameterCount = degree + 1;
    fit.Response = std::vector<double>(y.begin(), y.begin() + n);
    fit.Weights.assign(size_t(n), 1.0);
    fit.Design.assign(size_t(n) * size_t(degree + 1), 1.0);
    for (int32_t i = 0; i < n; ++i) {
        double power = 1;
        for (int32_t d = 1; d <= degree; ++d) {
            power *= x[size_t(i)];
            fit.Design[size_t(i) + size_t(d) * size_t(n)] = power;
        }
    }
    fit.PolynomialTerms = true;
    // The weights entry carries the outcome's title, so the report reads it as unweighted.
    fit.Titles = {yTitle, yTitle, xTitle};
    for (int32_t d = 2; d <= degree; ++d) fit.Titles.push_back(xTitle + u'^' + QString::number(d));
    return fit;
}

void FitLinearModel(LinearModelFit& fit) {
    fit.ModelNote.clear();
    fit.FitFault = 0;
    const int32_t p0 = fit.ParameterCount, n = fit.RowCount;
    ClearResults(fit);
    fit.Centres.clear();
    fit.Scales.clear();
    if (n < 1 || p0 < 1) {
        fit.FitFault = kFitNoRows;
        fit.ModelNote = kNoRowsNote;
        return;
    }
    bool weighted = false;
    for (double w : fit.Weights) {
        if (w < 0) {
            fit.FitFault = kFitNegativeWeight;
            fit.ModelNote = kNegativeWeightNote;
            return;
        }
        if (w != 1.0) weighted = true;
    }
    try {
        const int32_t ic = fit.HasIntercept ? 1 : 0;
        // With an intercept the outcome is fitted less its first value, which only moves the
        // intercept: an outcome of 1e12 + small values would otherwise lose the digits of its
        // sums of squares.
        const Long shift = fit.HasIntercept && IsValue(fit.Response[0]) ? fit.Response[0] : 0.0;
        std::vector<double> response(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            response[size_t(i)] = double(Long(fit.Response[size_t(i)]) - shift);
        const std::vector<double> design = fit.Design;
        const std::vector<QString> titles = fit.Titles;
        const std::vector<int32_t> sources = fit.DesignSources;
        SetCentring(fit);
        RotationFit f = RunRotationFit(fit, response, weighted);
        int32_t p = p0;
        if (f.fault == 0 && f.rank != p && p - ic > 1) {
            int32_t kept = ic;
            bool dropping = false;
            QString note;
            for (int32_t k = ic + 1; k <= p; ++k) {
                // A power that depends on the lower ones takes the higher ones with it: x has
                // too few distinct values for any of them.
                dropping = f.R(k, k, p) == 0 || (fit.PolynomialTerms && dropping);
                if (!dropping) {
                    ++kept;
                    if (kept != k) {
                        if (size_t(k) <= fit.DesignSources.size())
                            fit.DesignSources[size_t(kept - 1)] = fit.DesignSources[size_t(k - 1)];
                        std::copy_n(
                            fit.Design.begin() + std::ptrdiff_t(size_t(k - 1) * size_t(n)), n,
                            fit.Design.begin() + std::ptrdiff_t(size_t(kept - 1) * size_t(n)));
                        fit.Centres[size_t(kept - 1)] = fit.Centres[size_t(k - 1)];
                        fit.Scales[size_t(kept - 1)] = fit.Scales[size_t(k - 1)];
                        std::swap(fit.Titles[size_t(TitleIndex(fit.HasIntercept, kept))],
                                  fit.Titles[size_t(TitleIndex(fit.HasIntercept, k))]);
                    }
                } else {
                    note += fit.DesignTitle(k) + QStringLiteral(", ");
                }
            }
            if (!note.isEmpty()) fit.ModelNote = note.left(note.size() - 2) + kDroppedSentence;
            fit.ParameterCount = p = kept;
            fit.Design.resize(size_t(n) * size_t(p));
            fit.Centres.resize(size_t(p));
            fit.Scales.resize(size_t(p));
            if (fit.DesignSources.size() > size_t(p)) fit.DesignSources.resize(size_t(p));
            ClearResults(fit);
            f = RunRotationFit(fit, response, weighted);
        }
        std::vector<bool> active(static_cast<size_t>(p));
        for (int32_t k = 1; k <= p; ++k) active[size_t(k - 1)] = f.R(k, k, p) != 0;
        if (f.fault != 0 || !FitByRotations(fit, shift, active)) {
            fit.ModelNote = kFallbackNote;
            fit.Design = design;
            fit.Titles = titles;
            fit.DesignSources = sources;
            fit.ParameterCount = p0;
            SetCentring(fit);
            ClearResults(fit);
            FitBySvd(fit, shift);
            return;
        }
        if (fit.ExactFit)
            fit.ModelNote +=
                (fit.ModelNote.isEmpty() ? QString() : QStringLiteral(" ")) + kExactFitNote;
    } catch (const std::bad_alloc&) {
        ClearResults(fit);
        fit.FitFault = kFitNoMemory;
        fit.ModelNote = kNoMemoryNote;
    }
}

std::vector<CoefficientRow> CoefficientTable(const LinearModelFit& fit) {
    std::vector<CoefficientRow> rows;
    const int32_t p = fit.ParameterCount, dfRes = fit.RowCount - p;
    for (int32_t i = 1; i <= p; ++i) {
        CoefficientRow row;
        row.intercept = fit.HasIntercept && i == 1;
        row.label = row.intercept ? QStringLiteral("Intercept") : fit.DesignTitle(i);
        row.number = fit.HasIntercept ? i - 1 : i;
        row.b = fit.Coefficients[size_t(i - 1)];
        const double se = fit.StandardErrors[size_t(i - 1)];
        if (fit.ExactFit) {
            // No residual spread: a coefficient other than 0 is unboundedly many standard
            // errors from 0, and one of 0 gives no ratio at all.
            if (row.b != 0) {
                row.t = row.b > 0 ? report::InfinityCode : -report::InfinityCode;
                row.partialR = row.b > 0 ? 1 : -1;
                if (dfRes > 0) row.P = 0;
            }
        } else if (se != 0) {
            row.t = Div(row.b, se);
            row.partialR = Div(row.t, Sqrt(Add(Mul(row.t, row.t), double(dfRes))));
            if (IsValue(row.t) && dfRes > 0) {
                const double q = numeric::TTailP(std::fabs(row.t), double(dfRes));
                if (IsValue(q)) row.P = 2 * std::min(q, 1 - q);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<double> ResidualsInRowOrder(const LinearModelFit& fit) {
    const size_t n = size_t(std::max(fit.RowCount, 0));
    std::vector<double> e = fit.Residuals;
    if (fit.SourceRows.size() != n || e.size() < n ||
        std::is_sorted(fit.SourceRows.begin(), fit.SourceRows.end()))
        return e;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return fit.SourceRows[a] < fit.SourceRows[b]; });
    for (size_t i = 0; i < n; ++i) e[i] = fit.Residuals[order[i]];
    return e;
}

bool AnovaHasCorrelationInterval(const LinearModelFit& fit, bool hasIntercept) {
    const int32_t p = fit.ParameterCount;
    const int32_t dfReg = hasIntercept && p != 1 ? p - 1 : p;
    return dfReg == 1 && fit.RowCount >= 4;
}

LinearAnovaTable LinearModelAnova(const LinearModelFit& fit, bool hasIntercept, double confidence) {
    LinearAnovaTable a;
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    a.regressionDf = hasIntercept && p != 1 ? p - 1 : p;
    a.residualDf = n - p;
    a.totalDf = hasIntercept ? n - 1 : n;
    a.regressionSS = fit.RegressionSumOfSquares;
    a.totalSS = fit.TotalSumOfSquares;
    a.residualSS = fit.ResidualSumOfSquares;
    a.regressionMS = Div(a.regressionSS, double(a.regressionDf));
    a.residualMS = Div(a.residualSS, double(a.residualDf));
    a.rootMse = Sqrt(a.residualMS);
    VarianceRatio(a.regressionMS, double(a.regressionDf), a.residualMS, double(a.residualDf), a.F,
                  a.P);
    a.rSquared = Div(a.regressionSS, a.totalSS);
    a.r = Sqrt(a.rSquared);
    // Each sum on its own degrees of freedom: through the origin the total is about 0 on n df.
    // A model that explains less than its parameters cost has a negative figure, printed so.
    a.adjustedRSquared =
        Sub(1, Div(Div(a.residualSS, double(a.residualDf)), Div(a.totalSS, double(a.totalDf))));
    // An exact fit has no residuals to correlate, only what rounding left of them.
    if (!fit.ExactFit && a.residualSS != 0) {
        numeric::ComputeDurbinWatson(ResidualsInRowOrder(fit), n, a.durbinWatson);
        a.durbinWatson = Checked(a.durbinWatson);
    }
    a.oneSlope = AnovaHasCorrelationInterval(fit, hasIntercept);
    if (a.oneSlope) {
        const double slope = fit.Coefficients[hasIntercept ? 1 : 0];
        if (slope < 0) a.r = -a.r;
        double q = 1 - (1 - confidence) / 2;
        int32_t fault = 0;
        const double z = numeric::lib::GAUINV(&q, &fault);
        const double zeta = Mul(0.5, Log(Div(1 + a.r, 1 - a.r)));
        const double half = Div(z, Sqrt(double(n - 3)));
        auto back = [](double w) {
            const double e = Exp(Mul(2, w));
            return Div(Sub(e, 1), Add(e, 1));
        };
        a.rLower = back(Sub(zeta, half));
        a.rUpper = back(Add(zeta, half));
    }
    return a;
}

ParameterDetail ComputeParameterDetail(const LinearModelFit& fit, double confidence) {
    ParameterDetail d;
    const int32_t p = fit.ParameterCount;
    double t = 0;
    numeric::QuantileForConfidence(fit.RowCount - p, t, confidence, d.alpha);
    for (int32_t i = 1; i <= p; ++i) {
        ParameterLimitRow row;
        const bool intercept = fit.HasIntercept && i == 1;
        row.label = intercept ? QStringLiteral("constant") : fit.DesignTitle(i);
        row.b = fit.Coefficients[size_t(i - 1)];
        row.se = fit.StandardErrors[size_t(i - 1)];
        row.lower = Sub(row.b, Mul(t, row.se));
        row.upper = Add(row.b, Mul(t, row.se));
        d.limits.push_back(row);
    }
    d.inflationComputed =
        std::any_of(fit.InflationFactors.begin(), fit.InflationFactors.end(), IsValue);
    if (!d.inflationComputed) return d;
    double sum = 0;
    for (int32_t i = 1; i <= p; ++i) {
        if (fit.HasIntercept && i == 1) continue;
        const double v = fit.InflationFactors[size_t(i - 1)];
        d.inflation.push_back({fit.DesignTitle(i), v});
        sum = Add(sum, v);
    }
    d.meanInflation = Div(sum, double(fit.HasIntercept ? p - 1 : p));
    // Largest first; equal factors keep their design order.
    std::stable_sort(d.inflation.begin(), d.inflation.end(),
                     [](const InflationRow& a, const InflationRow& b) { return a.vif > b.vif; });
    return d;
}

}  // namespace korvane::analyses::regression
