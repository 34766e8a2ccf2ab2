// conditional_logistic_computation.cpp: conditional logistic regression of matched sets.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the exact conditional likelihood fit of matched case-control sets (any number of
//           cases and controls per set), the null model's deviance, the likelihood-ratio test
//           and each coefficient's z test and odds ratio with its confidence interval.
// Method:   Newton-Raphson of the numeric library's CLMAIN (the recursion of Gail, Lubin and
//           Rubinstein, Biometrika 68 (1981) 703-707). The library takes each set with its
//           first group ahead of the second and the covariates centred on the first group;
//           the controls are packed first, so the coefficients it returns describe the odds
//           of being a control and the report negates them.
// Accuracy: CLMAIN's fit, then single Newton steps until no coefficient moves by more than
//           1E-10 of itself (or of 1), the covariance taken at the coefficients returned; at
//           any accuracy of the options list the figures agree with R's
//           survival::clogit(method = "exact") within 1E-7 relative (the tests' data).
// Special cases: a set without cases or without controls is counted but adds nothing to the
//           likelihood. The null model's constant covariate centres to 0 in every set that
//           contributes, so its fit stops on a singular information matrix with the
//           log-likelihood at coefficients 0, which is the null deviance.
#include "analyses/glm/conditional_logistic_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::glm {

namespace {

// A Newton step this small relative to its coefficient (or to 1) leaves it settled: the
// remaining error is of the order of its square.
constexpr double kSettledStep = 1e-10;

using platform::runtime::MissingValue;

// e^x, or MissingValue where it would overflow or fall below the smallest normal double.
double ExpOrMissingValue(double x) {
    if (x == MissingValue || std::isnan(x)) return MissingValue;
    if (x > 709.782712893384 || x < -708.396418532264) return MissingValue;
    return std::exp(x);
}

}  // namespace

ConditionalLogisticFit FitConditionalLogistic(const ConditionalLogisticInput& in, double accuracy,
                                              int32_t iterationLimit) {
    ConditionalLogisticFit fit;
    const double floor = 10 * std::numeric_limits<double>::epsilon();
    fit.accuracy = accuracy < floor ? floor : accuracy;

    const int32_t n = int32_t(in.stratum.size());
    const int32_t q = int32_t(in.covariates.size());
    const int32_t S = in.strata;
    fit.fault = kClogitBadArguments;
    if (q <= 0 || n <= 1 || S <= 0 || int32_t(in.caseCode.size()) < n) return fit;
    for (const auto& column : in.covariates)
        if (int32_t(column.size()) < n) return fit;
    std::vector<int32_t> used;  // the columns that take part
    if (in.columnList.empty()) {
        for (int32_t k = 0; k < q; ++k) used.push_back(k);
    } else {
        if (int32_t(in.columnList.size()) != q) return fit;
        for (int32_t k = 0; k < q; ++k) {
            if (in.columnList[size_t(k)] < 0) return fit;
            if (in.columnList[size_t(k)] > 0) used.push_back(k);
        }
    }
    const int32_t r = int32_t(used.size());
    if (r <= 0) return fit;

    fit.fault = kClogitBadCodes;
    fit.controls.assign(size_t(S) + 1, 0);
    fit.cases.assign(size_t(S) + 1, 0);
    int32_t A = 0;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t s = in.stratum[size_t(j)];
        if (s > S || s < 0) return fit;
        if (s == 0) continue;
        if (in.caseCode[size_t(j)] == 0)
            ++fit.controls[size_t(s)];
        else if (in.caseCode[size_t(j)] == 1)
            ++fit.cases[size_t(s)];
        else
            return fit;
        ++A;
    }
    if (A <= r) return fit;
    fit.fault = 0;

    // Strata in order, each with its controls before its cases, each group in row order.
    // The library treats the first group of a set as the one whose odds it models, so this
    // packing makes the coefficients those of being a control: deliberate, the caller negates.
    std::vector<int32_t> start(size_t(S) + 2, 0);
    int32_t M = 1;
    for (int32_t s = 1; s <= S; ++s) {
        const int32_t size = fit.controls[size_t(s)] + fit.cases[size_t(s)];
        start[size_t(s) + 1] = start[size_t(s)] + size;
        M = std::max(M, size);
    }
    std::vector<double> packed, wb, wd1, wd2, we;
    try {
        packed.assign(size_t(r) * size_t(A), 0.0);
        wb.assign(size_t(M) + 1, 0.0);
        wd1.assign((size_t(M) + 1) * size_t(r), 0.0);
        wd2.assign((size_t(M) + 1) * size_t(r) * (size_t(r) + 1) / 2, 0.0);
        we.assign(size_t(M), 0.0);
        fit.coefficients.assign(size_t(r), 0.0);
        fit.standardErrors.assign(size_t(r), 0.0);
        fit.score.assign(size_t(r), 0.0);
        fit.covariance.assign(size_t(r) * (size_t(r) + 1) / 2, 0.0);
    } catch (const std::bad_alloc&) {
        fit.fault = kClogitNoMemory;
        return fit;
    }
    std::vector<int32_t> nextControl(start.begin(), start.end() - 1), nextCase(size_t(S) + 1, 0);
    for (int32_t s = 1; s <= S; ++s)
        nextCase[size_t(s)] = start[size_t(s)] + fit.controls[size_t(s)];
    for (int32_t j = 0; j < n; ++j) {
        const int32_t s = in.stratum[size_t(j)];
        if (s == 0) continue;
        const int32_t place =
            in.caseCode[size_t(j)] == 0 ? nextControl[size_t(s)]++ : nextCase[size_t(s)]++;
        for (int32_t a = 0; a < r; ++a)
            packed[size_t(place) * size_t(r) + size_t(a)] =
                in.covariates[size_t(used[size_t(a)])][size_t(j)];
    }
    // Centred on the stratum's controls: the likelihood is unchanged, and the library needs the
    // covariates centred on its first group. Each value is taken less the set's first, so that
    // covariates far from 0 (years, 1e9 + tenths) keep the digits of their differences.
    for (int32_t s = 1; s <= S; ++s) {
        const int32_t c = fit.controls[size_t(s)];
        if (c == 0) continue;
        const size_t first = size_t(start[size_t(s)]), last = size_t(start[size_t(s) + 1]);
        for (int32_t a = 0; a < r; ++a) {
            const double shift = packed[first * size_t(r) + size_t(a)];
            double mean = 0;
            for (size_t i = first; i < first + size_t(c); ++i)
                mean += packed[i * size_t(r) + size_t(a)] - shift;
            mean /= c;
            for (size_t i = first; i < last; ++i)
                packed[i * size_t(r) + size_t(a)] =
                    (packed[i * size_t(r) + size_t(a)] - shift) - mean;
        }
    }

    double logl = 0;
    int32_t fault = 0;
    numeric::lib::CLMAIN(&S, fit.controls.data() + 1, fit.cases.data() + 1, &r, packed.data(), &r,
                         &logl, fit.coefficients.data(), fit.score.data(), fit.covariance.data(),
                         wb.data(), wd1.data(), wd2.data(), we.data(), &iterationLimit,
                         &fit.accuracy, &fit.iterations, &fault);
    // The library stops on the log-likelihood, which settles long before the coefficients,
    // and leaves the covariance at the point before its last step. Single Newton steps go on
    // until no coefficient moves by more than kSettledStep of itself (or of 1), and a last
    // evaluation without a step gives the log-likelihood, score and covariance at the
    // estimates returned.
    if (fault == 0) {
        std::vector<double> before;
        int32_t one = 1, none = 0, used = 0;
        for (int32_t extra = 0; extra < iterationLimit; ++extra) {
            before = fit.coefficients;
            int32_t stepFault = 0;
            numeric::lib::CLMAIN(&S, fit.controls.data() + 1, fit.cases.data() + 1, &r,
                                 packed.data(), &r, &logl, fit.coefficients.data(),
                                 fit.score.data(), fit.covariance.data(), wb.data(), wd1.data(),
                                 wd2.data(), we.data(), &one, &fit.accuracy, &used, &stepFault);
            // One pass always reports its limit reached; only the other codes are faults.
            if (stepFault != 6) {
                fit.coefficients = before;
                fault = stepFault;
                break;
            }
            bool moving = false;
            for (int32_t k = 0; k < r; ++k)
                moving = moving || std::fabs(fit.coefficients[size_t(k)] - before[size_t(k)]) >
                                       kSettledStep * std::max(1.0, std::fabs(before[size_t(k)]));
            if (!moving) break;
        }
        if (fault == 0)
            numeric::lib::CLMAIN(&S, fit.controls.data() + 1, fit.cases.data() + 1, &r,
                                 packed.data(), &r, &logl, fit.coefficients.data(),
                                 fit.score.data(), fit.covariance.data(), wb.data(), wd1.data(),
                                 wd2.data(), we.data(), &none, &fit.accuracy, &used, &fault);
    }
    fit.fault = fault;
    fit.deviance = -2 * logl;
    for (int32_t k = 0; k < r; ++k) {
        const double v = fit.covariance[size_t(k) * (size_t(k) + 1) / 2 + size_t(k)];
        fit.standardErrors[size_t(k)] = v > 0 ? std::sqrt(v) : 0.0;
    }
    return fit;
}

std::vector<bool> AliasedConditionalColumns(const ConditionalLogisticInput& in) {
    const size_t q = in.covariates.size(), n = in.stratum.size();
    std::vector<bool> aliased(q, false);
    if (in.strata <= 0 || in.caseCode.size() < n) return aliased;
    // Only sets with a case and a control reach the likelihood, and there only differences
    // within the set count: each column is centred on its set's mean.
    std::vector<int32_t> cases(size_t(in.strata) + 1, 0), controls(size_t(in.strata) + 1, 0),
        size(size_t(in.strata) + 1, 0);
    for (size_t j = 0; j < n; ++j) {
        const int32_t s = in.stratum[j];
        if (s <= 0 || s > in.strata) continue;
        (in.caseCode[j] == 1 ? cases : controls)[size_t(s)]++;
    }
    std::vector<size_t> rows;
    for (size_t j = 0; j < n; ++j) {
        const int32_t s = in.stratum[j];
        if (s > 0 && s <= in.strata && cases[size_t(s)] > 0 && controls[size_t(s)] > 0) {
            rows.push_back(j);
            ++size[size_t(s)];
        }
    }
    // Modified Gram-Schmidt in column order on the centred columns. A column is aliased when
    // what the columns before it leave of it is below 1e-9 of its own centred size, or within
    // the rounding of its values (64 eps of their size): measured against the values as given,
    // a covariate far from 0 whose differences are of order 1 (1e9 + tenths) was called
    // aliased.
    constexpr double kAliasTolerance = 1e-9;
    constexpr double kRounding = 64 * std::numeric_limits<double>::epsilon();
    std::vector<std::vector<double>> basis;
    for (size_t k = 0; k < q; ++k) {
        if (!in.columnList.empty() && (k >= in.columnList.size() || in.columnList[k] <= 0))
            continue;
        const std::vector<double>& x = in.covariates[k];
        if (x.size() < n) continue;
        // Each set's mean taken less its first value, which values near it differ from exactly.
        std::vector<double> shift(size_t(in.strata) + 1, 0.0), mean(size_t(in.strata) + 1, 0.0);
        std::vector<char> seen(size_t(in.strata) + 1, 0);
        double scale = 0;
        for (size_t j : rows) {
            const size_t s = size_t(in.stratum[j]);
            if (!seen[s]) {
                seen[s] = 1;
                shift[s] = x[j];
            }
            mean[s] += (x[j] - shift[s]) / size[s];
            scale += x[j] * x[j];
        }
        std::vector<double> v(rows.size());
        double centred = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const size_t s = size_t(in.stratum[rows[i]]);
            v[i] = (x[rows[i]] - shift[s]) - mean[s];
            centred += v[i] * v[i];
        }
        for (const std::vector<double>& e : basis) {
            double dot = 0;
            for (size_t i = 0; i < v.size(); ++i) dot += e[i] * v[i];
            for (size_t i = 0; i < v.size(); ++i) v[i] -= dot * e[i];
        }
        double norm = 0;
        for (double a : v) norm += a * a;
        norm = std::sqrt(norm);
        const double least =
            std::max(kAliasTolerance * std::sqrt(centred), kRounding * std::sqrt(scale));
        if (!(norm > least)) {
            aliased[k] = true;
            continue;
        }
        for (double& a : v) a /= norm;
        basis.push_back(std::move(v));
    }
    return aliased;
}

ConditionalLogisticResult ComputeConditionalLogistic(const ConditionalLogisticInput& given,
                                                     double accuracy, double confidence) {
    ConditionalLogisticResult result;
    if (accuracy > kClogitLargestAccuracy) accuracy = kClogitLargestAccuracy;
    // The fit goes on without the aliased columns, whose estimates do not exist.
    const size_t columns = given.covariates.size();
    const std::vector<bool> aliased = AliasedConditionalColumns(given);
    ConditionalLogisticInput in = given;
    std::vector<size_t> fitted;  // the input column of each fitted coefficient
    if (in.columnList.empty()) in.columnList.assign(columns, 1);
    for (size_t k = 0; k < columns && k < in.columnList.size(); ++k) {
        if (aliased[k]) {
            in.columnList[k] = 0;
            result.dropped.push_back(int32_t(k));
        }
        if (in.columnList[k] > 0) fitted.push_back(k);
    }

    ConditionalLogisticInput null;
    null.strata = in.strata;
    null.stratum = in.stratum;
    null.caseCode = in.caseCode;
    null.covariates.assign(1, std::vector<double>(in.stratum.size(), 1.0));
    const ConditionalLogisticFit nullFit =
        FitConditionalLogistic(null, accuracy, kClogitIterationLimit);
    if (fitted.empty() && !result.dropped.empty()) {
        // Nothing left to fit: the model is the null model, and no column has an estimate.
        result.controls = nullFit.controls;
        result.cases = nullFit.cases;
        result.nullDeviance = result.deviance = nullFit.deviance;
        if (nullFit.fault >= kClogitBadArguments && nullFit.fault <= kClogitOverflow)
            result.fault = nullFit.fault;
        result.terms.resize(columns);
        for (ConditionalLogisticTerm& t : result.terms) t.dropped = true;
        return result;
    }

    const ConditionalLogisticFit fit = FitConditionalLogistic(in, accuracy, kClogitIterationLimit);
    result.fault = fit.fault;
    result.iterations = fit.iterations;
    result.controls = fit.controls;
    result.cases = fit.cases;
    if (fit.fault >= kClogitBadArguments && fit.fault <= kClogitOverflow) return result;

    const int32_t q = int32_t(fit.coefficients.size());
    result.nullDeviance = nullFit.deviance;
    result.deviance = fit.deviance;
    if (result.nullDeviance != MissingValue && result.deviance != MissingValue) {
        result.chiSquare = std::fabs(result.nullDeviance - result.deviance);
        result.p = numeric::ChiSquareTailP(result.chiSquare, q);
        if (result.nullDeviance != 0) result.r2 = result.chiSquare / result.nullDeviance;
    }
    double z = 0, alpha = 0;
    numeric::QuantileForConfidence(0, z, confidence, alpha);
    result.terms.resize(columns);
    for (size_t k = 0; k < columns; ++k) result.terms[k].dropped = aliased[k];
    for (int32_t k = 0; k < q && size_t(k) < fitted.size(); ++k) {
        ConditionalLogisticTerm& t = result.terms[fitted[size_t(k)]];
        t.b = -fit.coefficients[size_t(k)];
        t.se = fit.standardErrors[size_t(k)];
        // After a singular information matrix the other errors come from a partial
        // factorisation: no figure built on them can be trusted. A zero error still marks the
        // term to drop.
        if (fit.fault == kClogitSingular && t.se != 0) t.se = MissingValue;
        if (t.se != 0 && t.se != MissingValue) {
            t.z = t.b / t.se;
            t.p = numeric::NormalTwoSidedP(t.z);
        }
        t.oddsRatio = ExpOrMissingValue(t.b);
        if (t.se != MissingValue) {
            t.lower = ExpOrMissingValue(t.b - z * t.se);
            t.upper = ExpOrMissingValue(t.b + z * t.se);
        }
        if (t.lower != MissingValue && t.upper != MissingValue && t.lower > t.upper)
            std::swap(t.lower, t.upper);
    }
    return result;
}

}  // namespace korvane::analyses::glm
