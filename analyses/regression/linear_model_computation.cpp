// linear_model_computation.cpp: the least-squares engine and the figures of its reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/linear_model_computation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "analyses/regression/regression_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/regression_kernels.h"
#include "numeric/rounding_zero.h"
#include "numeric/svd_least_squares.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::regression {

namespace {

bool Missing(double x) { return !IsValue(x); }

int32_t TitleIndex(bool intercept, int32_t j) { return intercept ? j : j + 1; }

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

// One call of the library over the predictor columns of the design, the weights and the
// response, copied once into a column-major work matrix.
RotationFit RunRotationFit(const LinearModelFit& fit, bool weighted) {
    RotationFit out;
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    const int32_t ic = fit.HasIntercept ? 1 : 0, nx = p - ic, hw = weighted ? 1 : 0;
    const int32_t cols = nx + 1 + hw;
    std::vector<double> z(size_t(n) * size_t(cols));
    for (int32_t c = 0; c < nx; ++c)
        std::copy_n(fit.Design.begin() + std::ptrdiff_t(size_t(c + ic) * size_t(n)), n,
                    z.begin() + std::ptrdiff_t(size_t(c) * size_t(n)));
    if (weighted)
        std::copy_n(fit.Weights.begin(), n, z.begin() + std::ptrdiff_t(size_t(nx) * size_t(n)));
    std::copy_n(fit.Response.begin(), n, z.begin() + std::ptrdiff_t(size_t(nx + hw) * size_t(n)));
    out.r.assign(size_t(p) * size_t(p), 0.0);
    out.b.assign(size_t(p), 0.0);
    std::vector<double> scale(size_t(p) + 1), lo(size_t(p) + 1), hi(size_t(p) + 1),
        work(size_t(2 * p + 3));
    int32_t columnList[2] = {0, 0};
    const int32_t phase = 0, inter = ic, centre = 0, nrows = n, ncols = cols, ldx = n, nxArg = -nx,
                  ny = -1, fcol = 0, wcol = weighted ? nx + 1 : 0, ldb = p, ldr = p;
    int32_t nmiss = 0;
    numeric::lib::GLSQR(&phase, &inter, &centre, &nrows, &ncols, z.data(), &ldx, &nxArg, columnList,
                        &ny, columnList, &fcol, &wcol, out.b.data(), &ldb, out.r.data(), &ldr,
                        scale.data(), &out.rank, &out.df, &out.sse, &nmiss, lo.data(), hi.data(),
                        work.data(), &out.fault);
    return out;
}

std::vector<double> Covariance(const RotationFit& f, int32_t p, double factor, int32_t& fault) {
    std::vector<double> c(size_t(p) * size_t(p), 0.0);
    const int32_t n = p, ld = p;
    numeric::lib::RCOVARB(&n, f.r.data(), &ld, &factor, c.data(), &ld, &fault);
    return c;
}

void FillFitted(LinearModelFit& fit) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    fit.FittedValues.assign(size_t(n), 0.0);
    fit.Residuals.assign(size_t(n), 0.0);
    for (int32_t j = 0; j < p; ++j) {
        const double b = fit.Coefficients[size_t(j)];
        const double* col = fit.Design.data() + size_t(j) * size_t(n);
        for (int32_t i = 0; i < n; ++i) fit.FittedValues[size_t(i)] += col[i] * b;
    }
    for (int32_t i = 0; i < n; ++i)
        fit.Residuals[size_t(i)] = fit.Response[size_t(i)] - fit.FittedValues[size_t(i)];
}

void FitBySvd(LinearModelFit& fit) {
    const int32_t n = fit.RowCount, p = fit.ParameterCount;
    fit.RegressionSumOfSquares = 0;
    fit.TotalSumOfSquares = 0;
    fit.StandardErrors.assign(size_t(p), 0.0);
    fit.InflationFactors.assign(size_t(p), MissingValue);
    std::vector<double> sigma(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) sigma[size_t(i)] = std::sqrt(1.0 / fit.Weights[size_t(i)]);
    std::vector<double> u, v, w, fitted, resid;
    int32_t fault = 0;
    numeric::SvdSolve(fit.Design, fit.Response, sigma, n, p, fit.Coefficients, u, v, w, fitted,
                      resid, fault);
    fit.FitFault = fault;
    numeric::SvdCovarianceMatrix(v, w, p, fit.InverseCrossProducts);
    FillFitted(fit);
    double sw = 0, swy = 0;
    for (int32_t i = 0; i < n; ++i) {
        sw += fit.Weights[size_t(i)];
        swy += fit.Weights[size_t(i)] * fit.Response[size_t(i)];
    }
    const double mean = fit.HasIntercept ? swy / sw : 0.0;
    double rss = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double wi = fit.Weights[size_t(i)];
        const double dy = fit.Response[size_t(i)] - mean, df = fit.FittedValues[size_t(i)] - mean;
        const double e = fit.Response[size_t(i)] - fit.FittedValues[size_t(i)];
        fit.TotalSumOfSquares += wi * dy * dy;
        fit.RegressionSumOfSquares += wi * df * df;
        rss += wi * e * e;
    }
    fit.ResidualSumOfSquares = numeric::ZeroBelowRounding(rss, fit.TotalSumOfSquares);
    const double s2 = Div(fit.ResidualSumOfSquares, double(n - p));
    for (int32_t k = 0; k < p; ++k) {
        const double se = Sqrt(Mul(s2, fit.InverseCrossProducts[size_t(k) * size_t(p + 1)]));
        fit.StandardErrors[size_t(k)] = IsValue(se) ? se : 0.0;
    }
}

// In an exact fit a coefficient whose term adds less to the fitted values than the rounding of
// the outcome is 0: it is what is left of an exact 0 by the arithmetic.
void ZeroRoundedCoefficients(LinearModelFit& fit) {
    const int32_t n = fit.RowCount;
    double yy = 0;
    for (int32_t i = 0; i < n; ++i)
        yy += fit.Weights[size_t(i)] * fit.Response[size_t(i)] * fit.Response[size_t(i)];
    for (int32_t j = 0; j < fit.ParameterCount; ++j) {
        const double* col = fit.Design.data() + size_t(j) * size_t(n);
        double xx = 0;
        for (int32_t i = 0; i < n; ++i) xx += fit.Weights[size_t(i)] * col[i] * col[i];
        double& b = fit.Coefficients[size_t(j)];
        if (numeric::ZeroBelowRounding(b * std::sqrt(xx), std::sqrt(yy)) == 0) b = 0;
    }
}

void ClearResults(LinearModelFit& fit) {
    const size_t p = size_t(std::max(fit.ParameterCount, 0)), n = size_t(std::max(fit.RowCount, 0));
    fit.Coefficients.assign(p, 0.0);
    fit.StandardErrors.assign(p, 0.0);
    fit.InflationFactors.assign(p, MissingValue);
    fit.InverseCrossProducts.assign(p * p, 0.0);
    fit.Residuals.assign(n, 0.0);
    fit.FittedValues.assign(n, 0.0);
    fit.RegressionSumOfSquares = 0;
    fit.TotalSumOfSquares = 0;
    fit.ResidualSumOfSquares = 0;
    fit.ExactFit = false;
}

}  // namespace

QString LinearModelFit::DesignTitle(int32_t j) const {
    const size_t k = size_t(TitleIndex(HasIntercept, j));
    return k < Titles.size() ? Titles[k] : QString();
}

double LinearModelFit::ResidualMeanSquare() const {
    return Div(ResidualSumOfSquares, double(RowCount - ParameterCount));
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
    // With an intercept the outcome is fitted less its first value, which only moves the
    // intercept: an outcome of 1e12 + small values would otherwise lose the digits of its
    // sums of squares in the rotations.
    const double shift = fit.HasIntercept && IsValue(fit.Response[0]) ? fit.Response[0] : 0.0;
    for (double& y : fit.Response) y -= shift;
    struct Restore {
        LinearModelFit& fit;
        double shift;
        ~Restore() {
            if (shift == 0) return;
            for (double& y : fit.Response) y += shift;
            if (fit.FitFault == kFitNoMemory || fit.Coefficients.empty()) return;
            // The fitted values from the coefficients as they are kept; the residuals stay
            // those of the shifted fit, which hold their digits.
            fit.Coefficients[0] += shift;
            // An exact fit's intercept may be what the shift's rounding left of 0.
            if (fit.ExactFit) ZeroRoundedCoefficients(fit);
            const std::vector<double> residuals = fit.Residuals;
            FillFitted(fit);
            fit.Residuals = residuals;
        }
    } restore{fit, shift};
    try {
        const int32_t ic = fit.HasIntercept ? 1 : 0;
        RotationFit f = RunRotationFit(fit, weighted);
        int32_t p = p0;
        if (f.fault == 0 && f.rank != p && p - ic > 1) {
            int32_t kept = ic;
            QString note;
            for (int32_t k = ic + 1; k <= p; ++k) {
                if (f.R(k, k, p) != 0) {
                    ++kept;
                    if (kept != k) {
                        if (size_t(k) <= fit.DesignSources.size())
                            fit.DesignSources[size_t(kept - 1)] = fit.DesignSources[size_t(k - 1)];
                        std::copy_n(
                            fit.Design.begin() + std::ptrdiff_t(size_t(k - 1) * size_t(n)), n,
                            fit.Design.begin() + std::ptrdiff_t(size_t(kept - 1) * size_t(n)));
                        std::swap(fit.Titles[size_t(TitleIndex(fit.HasIntercept, kept))],
                                  fit.Titles[size_t(TitleIndex(fit.HasIntercept, k))]);
                    }
                } else {
                    note += fit.DesignTitle(k) + QStringLiteral(", ");
                }
            }
            if (!note.isEmpty()) fit.ModelNote = note.left(note.size() - 2) + kDroppedSentence;
            fit.ParameterCount = p = f.rank;
            fit.Design.resize(size_t(n) * size_t(p));
            if (fit.DesignSources.size() > size_t(p)) fit.DesignSources.resize(size_t(p));
            ClearResults(fit);
            f = RunRotationFit(fit, weighted);
        }
        if (f.fault != 0) {
            fit.ModelNote = kFallbackNote;
            fit.ParameterCount = p0;
            ClearResults(fit);
            FitBySvd(fit);
            return;
        }
        fit.Coefficients = f.b;
        fit.Coefficients.resize(size_t(p));
        for (int32_t k = 1; k <= p; ++k) {
            double v = MissingValue;
            if (f.R(k, k, p) > 0) {
                if (k == 1 && ic == 1) {
                    v = f.R(1, 1, p) * f.R(1, 1, p);
                } else {
                    v = 0;
                    for (int32_t i = ic + 1; i <= k; ++i)
                        if (f.R(i, i, p) > 0) v += f.R(i, k, p) * f.R(i, k, p);
                }
            }
            fit.InflationFactors[size_t(k - 1)] = v;
        }
        int32_t fault = 0;
        const std::vector<double> unscaled = Covariance(f, p, 1.0, fault);
        for (int32_t k = 0; k < p; ++k)
            if (IsValue(fit.InflationFactors[size_t(k)]))
                fit.InflationFactors[size_t(k)] *= unscaled[size_t(k) * size_t(p + 1)];
        // (X'WX)^-1 straight from the factor: a perfect fit (s2 = 0) keeps it too.
        fit.InverseCrossProducts = unscaled;
        double reg = 0;
        for (int32_t j = ic + 1; j <= p; ++j) {
            if (!(f.R(j, j, p) > 0)) continue;
            double s = 0;
            for (int32_t m = j; m <= p; ++m) s += f.R(j, m, p) * f.b[size_t(m - 1)];
            reg += s * s;
        }
        // A residual sum within the rounding of the total is an exact fit, not a tiny error.
        const double sse = numeric::ZeroBelowRounding(f.sse, f.sse + reg);
        fit.ExactFit = sse == 0 && f.sse + reg > 0;
        if (fit.ExactFit) ZeroRoundedCoefficients(fit);
        const double s2 = f.df > 0 ? sse / f.df : 0.0;
        for (int32_t k = 0; k < p; ++k)
            fit.StandardErrors[size_t(k)] =
                std::sqrt(std::max(0.0, s2 * unscaled[size_t(k) * size_t(p + 1)]));
        fit.FitFault = fault;
        FillFitted(fit);
        fit.RegressionSumOfSquares = reg;
        fit.TotalSumOfSquares = sse + reg;
        fit.ResidualSumOfSquares = sse;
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
