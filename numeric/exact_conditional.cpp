// exact_conditional.cpp: exact conditional inference over strata.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/exact_conditional.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "numeric/proportion_intervals.h"
#include "numeric/tilted_product.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

constexpr int64_t kMaxSupportRange = 1'000'000;
constexpr int kMaxRootSteps = 300;
// Coefficients within this relative distance of the observed one count as tied with it in the
// two-sided P value: the ratio recurrences do not reproduce equal coefficients bit for bit.
constexpr double kTieTolerance = 1E-7;

double Whole(double x) { return std::nearbyint(x); }

bool IsInformative(const ExactStratum& s) { return s.Informative == -1; }

}  // namespace

ExactStratum TwoByTwoStratum(double a, double b, double c, double d) {
    ExactStratum s;
    s.Count = a;
    s.Total = a + b;
    s.SizeOne = a + c;
    s.SizeTwo = b + d;
    s.Multiplicity = 1;
    s.Informative = (a * d != 0 || b * c != 0) ? -1 : 0;
    return s;
}

double ExactBinomialCoefficient(double n, double k) {
    double r = 1;
    const double last = Whole(std::min(k, n - k));
    for (double j = 1; j <= last; ++j) r = r * (n - j + 1) / j;
    return r;
}

double LogSumExp(double a, double b) {
    if (a == LogScaleZero && b == LogScaleZero) return LogScaleZero;
    const double m = a > b ? a : b;
    return m + std::log(std::exp(b - m) + std::exp(a - m));
}

double LogDiffExp(double a, double b) {
    if (a == b) return LogScaleZero;
    const double m = a > b ? a : b;
    return m + std::log(std::exp(a - m) - std::exp(b - m));
}

// ---- Support and the distribution polynomial ---------------------------------------------------

int32_t ExactConditionalState::CheckExactSupport(int32_t tableType, int32_t count,
                                                 const std::vector<ExactStratum>& strata) {
    ObservedT = MinT = MaxT = 0;
    if (tableType == kExactMatchedSet) {
        for (int32_t i = 0; i < count; ++i)
            if (strata[i].Count > 1) return 3;
    }
    double observed = 0, minT = 0, maxT = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ExactStratum& s = strata[i];
        if (!IsInformative(s)) continue;
        const double m = s.Multiplicity;
        const double c = Whole(s.Count);
        double lo = 0, hi = 0;
        if (tableType == kExactPersonTime) {
            hi = Whole(s.Total);
        } else {
            lo = Whole(std::max(0.0, s.Total - s.SizeTwo));
            hi = Whole(std::min(s.Total, s.SizeOne));
        }
        // A count its own margins cannot produce would index outside the distribution.
        if (!(lo <= c && c <= hi)) return 4;
        observed += c * m;
        minT += lo * m;
        maxT += hi * m;
    }
    if (maxT - minT > kMaxSupportRange || std::fabs(maxT) > 2147483647.0 ||
        std::fabs(minT) > 2147483647.0)
        return 1;
    ObservedT = static_cast<int32_t>(observed);
    MinT = static_cast<int32_t>(minT);
    MaxT = static_cast<int32_t>(maxT);
    if (MinT == MaxT) return 2;
    return 0;
}

int32_t ExactConditionalState::HypergeometricCoefficients(const ExactStratum& s,
                                                          std::vector<double>& list,
                                                          int32_t& degree) const {
    degree = 0;
    list[0] = UseLogScale ? 0.0 : 1.0;
    if (!IsInformative(s)) return 0;
    const double t = s.Total, g1 = s.SizeOne, g2 = s.SizeTwo;
    const double lo = std::max(0.0, t - g2);
    const double hi = std::min(t, g1);
    const int32_t d = static_cast<int32_t>(Whole(hi - lo));
    if (d < 0) return 6;
    if (static_cast<std::size_t>(d) >= list.size()) list.resize(static_cast<std::size_t>(d) + 1);
    for (int32_t i = 1; i <= d; ++i) {
        const double r1 = (g1 - lo - i + 1) / (lo + i);
        const double r2 = (t - lo - i + 1) / (g2 - t + lo + i);
        if (UseLogScale) {
            const double r = r1 * r2;
            if (!(r > 0) || !std::isfinite(r)) return 6;
            list[i] = list[i - 1] + std::log(r);
        } else {
            list[i] = list[i - 1] * r1 * r2;
            if (!std::isfinite(list[i])) return 6;
        }
    }
    degree = d;
    return 0;
}

int32_t ExactConditionalState::BinomialPowerCoefficients(double p, double v, int32_t m,
                                                         std::vector<double>& list,
                                                         int32_t& degree) const {
    degree = 0;
    if (m < 0) return 6;
    if (static_cast<std::size_t>(m) >= list.size()) list.resize(static_cast<std::size_t>(m) + 1);
    if (UseLogScale) {
        if (!(p > 0) || !(v > 0)) return 6;
        const double logP = std::log(p), logV = std::log(v);
        list[m] = m * logV;
        for (int32_t i = m - 1; i >= 0; --i)
            list[i] = logP + list[i + 1] + std::log(i + 1.0) -
                      std::log(static_cast<double>(m - i)) - logV;
    } else {
        if (v == 0) return 6;
        list[m] = std::pow(v, m);
        if (!std::isfinite(list[m])) return 6;
        for (int32_t i = m - 1; i >= 0; --i) {
            list[i] = list[i + 1] * p * (i + 1) / (v * (m - i));
            if (!std::isfinite(list[i])) return 6;
        }
    }
    degree = m;
    return 0;
}

int32_t ExactConditionalState::MatchedSetCoefficients(const ExactStratum& s,
                                                      std::vector<double>& list,
                                                      int32_t& degree) const {
    degree = 0;
    list[0] = UseLogScale ? 0.0 : 1.0;
    if (!IsInformative(s)) return 0;
    const double p =
        ExactBinomialCoefficient(s.SizeTwo, s.Total) * ExactBinomialCoefficient(s.SizeOne, 0);
    const double v =
        ExactBinomialCoefficient(s.SizeTwo, s.Total - 1) * ExactBinomialCoefficient(s.SizeOne, 1);
    return BinomialPowerCoefficients(p, v, s.Multiplicity, list, degree);
}

int32_t ExactConditionalState::PersonTimeCoefficients(const ExactStratum& s,
                                                      std::vector<double>& list,
                                                      int32_t& degree) const {
    degree = 0;
    list[0] = UseLogScale ? 0.0 : 1.0;
    if (!IsInformative(s)) return 0;
    if (s.SizeOne == 0) return 6;
    return BinomialPowerCoefficients(s.SizeTwo / s.SizeOne, 1.0,
                                     static_cast<int32_t>(Whole(s.Total)), list, degree);
}

int32_t ExactConditionalState::MultiplyStratumPolynomial(const std::vector<double>& product,
                                                         const std::vector<double>& stratum,
                                                         int32_t productDegree,
                                                         int32_t stratumDegree,
                                                         const QString& progressText) {
    const int32_t dP = productDegree, dS = stratumDegree;
    DistributionDegree = dP + dS;
    if (DistributionCoefficients.size() < static_cast<std::size_t>(DistributionDegree) + 1)
        DistributionCoefficients.resize(static_cast<std::size_t>(DistributionDegree) + 1);
    double* out = DistributionCoefficients.data();
    std::fill(out, out + DistributionDegree + 1, UseLogScale ? LogScaleZero : 0.0);

    ComputationHooks& progress = computationHooks();
    const bool shown = static_cast<int64_t>(dP) * dS > 300000;
    if (shown) {
        progress.ShowProgress(QStringLiteral("Multiplying polynomials: ") + progressText);
        progress.ClearBusyCursor();
    } else {
        progress.SetBusyCursor();
    }
    const double* P = product.data();
    const double* S = stratum.data();

    if (UseLogScale) {
        // Runs of coefficients within kSpan of their run's largest become plain doubles scaled
        // by it, so that each pair of runs is an ordinary convolution (a product of two scaled
        // terms stays above the smallest normal double); the pairs' sums are then added on the
        // log scale, each entry held as m + log(s), one exponential per entry and pair.
        constexpr double kSpan = 340;
        struct Run {
            int32_t first, last;
            double top;
            std::vector<double> scaled;
        };
        auto runs = [](const double* c, int32_t d) {
            std::vector<Run> out;
            int32_t k = 0;
            while (k <= d) {
                if (c[k] == LogScaleZero) {
                    ++k;
                    continue;
                }
                double lo = c[k], hi = c[k];
                int32_t m = k + 1;
                for (; m <= d && c[m] != LogScaleZero; ++m) {
                    const double nlo = std::min(lo, c[m]), nhi = std::max(hi, c[m]);
                    if (nhi - nlo > kSpan) break;
                    lo = nlo;
                    hi = nhi;
                }
                Run r{k, m - 1, hi, {}};
                for (int32_t i = k; i < m; ++i) r.scaled.push_back(std::exp(c[i] - hi));
                out.push_back(std::move(r));
                k = m;
            }
            return out;
        };
        const std::vector<Run> runsP = runs(P, dP), runsS = runs(S, dS);
        std::vector<double> scale(static_cast<std::size_t>(DistributionDegree) + 1, 0.0);
        std::vector<double> sum;
        for (const Run& rp : runsP) {
            for (const Run& rs : runsS) {
                const int32_t base = rp.first + rs.first;
                sum.assign(rp.scaled.size() + rs.scaled.size() - 1, 0.0);
                for (std::size_t i = 0; i < rp.scaled.size(); ++i) {
                    const double p = rp.scaled[i];
                    double* row = sum.data() + i;
                    for (std::size_t j = 0; j < rs.scaled.size(); ++j) row[j] += p * rs.scaled[j];
                }
                for (std::size_t t = 0; t < sum.size(); ++t) {
                    if (!(sum[t] > 0)) continue;
                    const double x = rp.top + rs.top + std::log(sum[t]);
                    double& m = out[base + static_cast<int32_t>(t)];
                    double& sc = scale[base + static_cast<int32_t>(t)];
                    if (sc == 0) {
                        m = x;
                        sc = 1;
                    } else if (x <= m) {
                        sc += std::exp(x - m);
                    } else {
                        sc = sc * std::exp(m - x) + 1;
                        m = x;
                    }
                }
            }
            if (shown && progress.UpdateProgress(static_cast<double>(rp.last) / dP)) {
                progress.ShowProgress(QString());
                return 1;
            }
        }
        for (int32_t k = 0; k <= DistributionDegree; ++k)
            out[k] = scale[k] == 0 ? LogScaleZero : out[k] + std::log(scale[k]);
    } else {
        for (int32_t i = 0; i <= dP; ++i) {
            const double p = P[i];
            if (p != 0) {
                double* row = out + i;
                for (int32_t j = 0; j <= dS; ++j) row[j] += p * S[j];
            }
            if (shown && progress.UpdateProgress(static_cast<double>(i) / dP)) {
                progress.ShowProgress(QString());
                return 1;
            }
        }
    }
    if (shown) progress.ShowProgress(QString());
    if (!UseLogScale) {
        for (int32_t k = 0; k <= DistributionDegree; ++k)
            if (!std::isfinite(out[k])) return 6;
    }
    return 0;
}

int32_t ExactConditionalState::BuildConditionalPolynomial(int32_t tableType, int32_t count,
                                                          const std::vector<ExactStratum>& strata) {
    const std::size_t size = static_cast<std::size_t>(MaxT - MinT) + 1;
    NonZeroFirst = 0;
    NonZeroLast = INT32_MAX;
    TiltSd = 0;
    std::vector<double> stratumList, productCopy;
    try {
        DistributionCoefficients.assign(size, 0.0);
        WorkCoefficients.assign(size, 0.0);
        stratumList.assign(size, 0.0);
        productCopy.assign(size, 0.0);
    } catch (const std::bad_alloc&) {
        return 7;
    }
    auto build = [&](const ExactStratum& s, std::vector<double>& list, int32_t& degree) {
        switch (tableType) {
            case kExactMatchedSet:
                return MatchedSetCoefficients(s, list, degree);
            case kExactPersonTime:
                return PersonTimeCoefficients(s, list, degree);
            default:
                return HypergeometricCoefficients(s, list, degree);
        }
    };
    int32_t code = 0;
    try {
        if (count > 0) code = build(strata[0], DistributionCoefficients, DistributionDegree);
        for (int32_t i = 1; code == 0 && i < count; ++i) {
            if (!IsInformative(strata[i])) continue;
            productCopy = DistributionCoefficients;
            const int32_t productDegree = DistributionDegree;
            int32_t stratumDegree = 0;
            code = build(strata[i], stratumList, stratumDegree);
            if (code != 0) break;
            code = MultiplyStratumPolynomial(
                productCopy, stratumList, productDegree, stratumDegree,
                QString::number(i) + QStringLiteral(" of ") + QString::number(count - 1));
        }
    } catch (const std::bad_alloc&) {
        code = 7;
    }
    computationHooks().ShowProgress(QString());
    return code;
}

// ---- Estimate, limits and P values --------------------------------------------------------------

double ExactConditionalState::EvaluateScaledPolynomial(const std::vector<double>& list,
                                                       int32_t degree, double x) const {
    const double* p = list.data();
    if (x == 0) return p[0];
    // A run of zero coefficients only scales by x; the runs outside NonZeroFirst ..
    // NonZeroLast are passed in one step, to the index a coefficient by coefficient scan ends
    // at, so the result is the same to the bit.
    const int32_t first = NonZeroFirst, last = NonZeroLast;
    if (x > 1) {
        double r = p[0];
        if (UseLogScale) {
            const double step = std::log(1 / x);
            for (int32_t i = 1; i <= degree; ++i) {
                if (p[i] == LogScaleZero) {
                    int32_t j = i;
                    while (j <= degree && (j < first || j > last || p[j] == LogScaleZero))
                        j = j < first ? std::min(first, degree + 1) : j > last ? degree + 1 : j + 1;
                    r += (j - i) * step;
                    i = j - 1;
                    continue;
                }
                r = LogSumExp(r + step, p[i]);
            }
        } else {
            const double inverse = 1 / x;
            for (int32_t i = 1; i <= degree; ++i) r = r * inverse + p[i];
        }
        return r;
    }
    double r = p[degree];
    if (UseLogScale) {
        const double step = x == 1 ? 0.0 : std::log(x);
        for (int32_t i = degree - 1; i >= 0; --i) {
            if (p[i] == LogScaleZero) {
                int32_t j = i;
                while (j >= 0 && (j > last || j < first || p[j] == LogScaleZero))
                    j = j > last ? last : j < first ? -1 : j - 1;
                r += (i - j) * step;
                i = j + 1;
                continue;
            }
            r = LogSumExp(r + step, p[i]);
        }
    } else if (x == 1) {
        for (int32_t i = degree - 1; i >= 0; --i) r = r + p[i];
    } else {
        for (int32_t i = degree - 1; i >= 0; --i) r = r * x + p[i];
    }
    return r;
}

// Coefficients that underflowed to zero at the top of a list would make the scaled value of a
// polynomial (P(x) / x^degree) underflow for every x above 1; evaluating up to the last non-zero
// one keeps the ratio of the two polynomials exact.
int32_t ExactConditionalState::EffectiveDegree(const std::vector<double>& list,
                                               int32_t degree) const {
    const double zero = UseLogScale ? LogScaleZero : 0.0;
    if (degree > NonZeroLast) degree = std::max(NonZeroLast, 0);
    while (degree > 0 && list[degree] == zero) --degree;
    return degree;
}

double ExactConditionalState::ConditionalRootObjective(double x, int32_t& code) const {
    const int32_t d = EffectiveDegree(DistributionCoefficients, DistributionDegree);
    const int32_t w = EffectiveDegree(WorkCoefficients, WorkDegree);
    if (UseLogScale && x == 0) {
        // The ratio at 0 is that of the lowest coefficients of D that are not zero (a tilted
        // window may start above index 0): both polynomials share that factor of x.
        int32_t l = std::clamp(NonZeroFirst, 0, d);
        while (l < d && DistributionCoefficients[l] == LogScaleZero) ++l;
        const double Wl = l <= w ? WorkCoefficients[l] : LogScaleZero;
        return std::exp(Wl - DistributionCoefficients[l]) - Target;
    }
    const double W = EvaluateScaledPolynomial(WorkCoefficients, w, x);
    const double D = EvaluateScaledPolynomial(DistributionCoefficients, d, x);
    if (UseLogScale) {
        if (x > 1 && w != d) return std::exp(W - D - (d - w) * std::log(x)) - Target;
        return std::exp(W - D) - Target;
    }
    if (D == 0) {
        code = 6;
        return 0;
    }
    if (x > 1) return W / std::pow(x, d - w) / D - Target;
    return W / D - Target;
}

void ExactConditionalState::BracketConditionalRoot(double start, double& lower, double& upper,
                                                   double& fLower, double& fUpper,
                                                   int32_t& code) const {
    lower = 0;
    upper = std::max(0.5, start);
    fLower = ConditionalRootObjective(lower, code);
    if (code != 0) return;
    fUpper = ConditionalRootObjective(upper, code);
    if (code != 0) return;
    for (int step = 1; fLower * fUpper > 0 && step <= kMaxRootSteps; ++step) {
        lower = upper;
        fLower = fUpper;
        upper *= 1.5 * step;
        fUpper = ConditionalRootObjective(upper, code);
        if (code != 0) return;
    }
}

void ExactConditionalState::PegasusRefine(double x1, double x2, double f1, double f2, double& root,
                                          int32_t& code) const {
    code = 0;
    if (std::fabs(f2) > std::fabs(f1)) {
        std::swap(x1, x2);
        std::swap(f1, f2);
    }
    bool done = f2 == 0;
    if (f1 * f2 > 0 && !done) code = 1;
    int steps = 0;
    while (code == 0 && !done && steps < kMaxRootSteps) {
        ++steps;
        const double x3 = x2 - (x2 - x1) * f2 / (f2 - f1);
        const double f3 = ConditionalRootObjective(x3, code);
        if (code != 0) return;
        if (f3 * f2 < 0) {
            x1 = x2;
            f1 = f2;
        } else {
            f1 = f1 * f2 / (f2 + f3);
        }
        x2 = x3;
        f2 = f3;
        done = std::fabs(x2) * 1E-11 > std::fabs(x2 - x1) || f2 == 0;
    }
    root = x2;
    if (code == 0 && !done) code = 2;
}

bool ExactConditionalState::BracketNearTilt(double& lower, double& upper, double& fLower,
                                            double& fUpper, int32_t& code) const {
    const double width = 1 / std::max(TiltSd, 1.0);
    auto at = [&](double beta) { return ConditionalRootObjective(std::exp(beta), code); };
    double from = TiltBeta, fFrom = at(from);
    if (code != 0) return false;
    double next = from + width, fNext = at(next);
    if (code != 0) return false;
    if (fFrom * fNext > 0) {
        // The objective is monotone in psi: the root lies on the side where it nears 0.
        if (std::fabs(fNext) == std::fabs(fFrom)) return false;
        double step = -width;
        if (std::fabs(fNext) < std::fabs(fFrom)) {
            from = next;
            fFrom = fNext;
            step = 2 * width;
        }
        for (;;) {
            next = from + step;
            // e^beta stays a finite, positive double.
            if (std::fabs(next) > 700) return false;
            fNext = at(next);
            if (code != 0) return false;
            if (fFrom * fNext <= 0) break;
            from = next;
            fFrom = fNext;
            step *= 2;
        }
    }
    lower = std::exp(from);
    fLower = fFrom;
    upper = std::exp(next);
    fUpper = fNext;
    return true;
}

void ExactConditionalState::SolveConditionalRoot(double start, double& root, int32_t& code) const {
    double lower = 0, upper = 0, fLower = 0, fUpper = 0;
    // On a tilted window the root lies near the tilt, where the window is accurate: a bracket
    // found there is a few of its standard deviations wide, not the whole range from 0.
    if (!(TiltSd > 0 && BracketNearTilt(lower, upper, fLower, fUpper, code))) {
        code = 0;
        BracketConditionalRoot(start, lower, upper, fLower, fUpper, code);
    }
    if (code == 0) PegasusRefine(lower, upper, fLower, fUpper, root, code);
}

void ExactConditionalState::ConditionalMle(double start, double& estimate, int32_t& code) {
    if (ObservedT == MinT) {
        estimate = 0;
        return;
    }
    if (ObservedT == MaxT) {
        estimate = InfinityCode;
        return;
    }
    const int32_t d = DistributionDegree;
    Target = ObservedT;
    WorkDegree = d;
    if (WorkCoefficients.size() < static_cast<std::size_t>(d) + 1)
        WorkCoefficients.resize(static_cast<std::size_t>(d) + 1);
    for (int32_t i = 0; i <= d; ++i) {
        const double t = static_cast<double>(MinT) + i;
        const double c = DistributionCoefficients[i];
        if (UseLogScale)
            WorkCoefficients[i] = t == 0 || c == LogScaleZero ? LogScaleZero : std::log(t) + c;
        else
            WorkCoefficients[i] = t * c;
    }
    double root = MissingValue;
    SolveConditionalRoot(start, root, code);
    estimate = code != 0 ? MissingValue : root;
}

void ExactConditionalState::ExactConditionalLimit(bool lower, bool exact, double estimate,
                                                  double confidence, double& limit, int32_t& code) {
    if (lower && ObservedT == MinT) {
        limit = 0;
        return;
    }
    if (!lower && ObservedT == MaxT) {
        limit = InfinityCode;
        return;
    }
    Target = lower ? (1 + confidence) / 2 : (1 - confidence) / 2;
    const int32_t o = ObservedT - MinT;
    WorkDegree = exact && lower ? o - 1 : o;
    std::copy(DistributionCoefficients.begin(), DistributionCoefficients.begin() + WorkDegree + 1,
              WorkCoefficients.begin());
    if (!exact) {
        if (UseLogScale)
            WorkCoefficients[WorkDegree] -= std::log(2.0);
        else
            WorkCoefficients[WorkDegree] /= 2;
    }
    double root = MissingValue;
    SolveConditionalRoot(estimate, root, code);
    limit = code != 0 ? MissingValue : root;
}

double ExactConditionalState::GuardedExp(double x, int32_t& code) const {
    if (x > LargestExponent) {
        code = 6;
        return MissingValue;
    }
    code = 0;
    return std::exp(x);
}

void ExactConditionalState::ExactConditionalPValues(double& oneSidedExact, double& twoSidedExact,
                                                    double& oneSidedMidP, double& twoSidedMidP,
                                                    int32_t& code) const {
    const int32_t d = DistributionDegree;
    const int32_t o = ObservedT - MinT;
    const double* D = DistributionCoefficients.data();
    const double Do = D[o];
    if (UseLogScale) {
        const double tiedAbove = Do + std::log1p(kTieTolerance);
        double U = LogScaleZero, Tot = LogScaleZero, S2 = LogScaleZero;
        for (int32_t i = 0; i <= d; ++i) {
            // Adding a zero changes no sum.
            if (D[i] == LogScaleZero) continue;
            Tot = LogSumExp(Tot, D[i]);
            if (i >= o) U = LogSumExp(U, D[i]);
            if (D[i] <= tiedAbove) S2 = LogSumExp(S2, D[i]);
        }
        const double up = GuardedExp(U - Tot, code);
        const double low = 1 - GuardedExp(LogDiffExp(U, Do) - Tot, code);
        oneSidedExact = std::min(up, low);
        twoSidedExact = GuardedExp(S2 - Tot, code);
        const double mid = GuardedExp(LogDiffExp(U, std::log(0.5) + Do) - Tot, code);
        oneSidedMidP = std::min(mid, 1 - mid);
        twoSidedMidP = std::min(2 * oneSidedMidP, 1.0);
        return;
    }
    const double tiedAbove = Do * (1 + kTieTolerance);
    double U = 0, Tot = 0, S2 = 0;
    for (int32_t i = 0; i <= d; ++i) {
        Tot += D[i];
        if (i >= o) U += D[i];
        if (D[i] <= tiedAbove) S2 += D[i];
    }
    if (Tot == 0) {
        code = 6;
        return;
    }
    const double up = U / Tot;
    const double low = 1 - (U - Do) / Tot;
    oneSidedExact = std::min(up, low);
    twoSidedExact = std::min(S2 / Tot, 1.0);
    const double mid = (U - Do / 2) / Tot;
    oneSidedMidP = std::min(mid, 1 - mid);
    twoSidedMidP = std::min(2 * oneSidedMidP, 1.0);
}

// ---- The tilted product -------------------------------------------------------------------------

namespace {

// Rebuilds at a root further than this many standard deviations of T from the tilt.
constexpr double kRetiltDistance = 1;
constexpr int kMaxRetilts = 8;
constexpr int kMaxScoreSteps = 200;

}  // namespace

double ExactConditionalState::StratumByStratumCost(int32_t tableType, int32_t count,
                                                   const std::vector<ExactStratum>& strata) const {
    double cost = 0, degree = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ExactStratum& s = strata[i];
        if (!IsInformative(s)) continue;
        double d = 0;
        if (tableType == kExactPersonTime)
            d = Whole(s.Total);
        else if (tableType == kExactMatchedSet)
            d = s.Multiplicity;
        else
            d = Whole(std::min(s.Total, s.SizeOne) - std::max(0.0, s.Total - s.SizeTwo));
        d = std::max(d, 0.0);
        // The first stratum is built into the distribution list, with no product.
        if (i > 0) cost += (degree + 1) * (d + 1);
        degree += d;
    }
    return cost;
}

int32_t ExactConditionalState::CollectStratumLogs(int32_t tableType, int32_t count,
                                                  const std::vector<ExactStratum>& strata) {
    UseLogScale = true;
    NonZeroFirst = 0;
    NonZeroLast = INT32_MAX;
    StratumLogs.clear();
    StratumStarts.assign(1, 0);
    StratumTop0.clear();
    StratumLogZ0.clear();
    try {
        StratumLogs.reserve(static_cast<std::size_t>(MaxT - MinT) + std::size_t(count) + 1);
        std::vector<double> list(1, 0.0);
        for (int32_t i = 0; i < count; ++i) {
            const ExactStratum& s = strata[i];
            if (!IsInformative(s)) continue;
            int32_t degree = 0, code = 0;
            switch (tableType) {
                case kExactMatchedSet:
                    code = MatchedSetCoefficients(s, list, degree);
                    break;
                case kExactPersonTime:
                    code = PersonTimeCoefficients(s, list, degree);
                    break;
                default:
                    code = HypergeometricCoefficients(s, list, degree);
                    break;
            }
            if (code != 0) return code;
            StratumLogs.insert(StratumLogs.end(), list.begin(), list.begin() + degree + 1);
            StratumStarts.push_back(static_cast<int64_t>(StratumLogs.size()));
            // The sum under a ratio of 1, over the run that carries it (see kRunCut).
            const TiltedRun run = LogConcaveRun(list.data(), degree + 1, 0, kRunCut);
            double z = 0;
            for (int64_t k = run.First; k <= run.Last; ++k)
                z += std::exp(list[std::size_t(k)] - run.Top);
            StratumTop0.push_back(run.Top);
            StratumLogZ0.push_back(std::log(z));
        }
        const std::size_t size = static_cast<std::size_t>(MaxT - MinT) + 1;
        DistributionCoefficients.assign(size, LogScaleZero);
        WorkCoefficients.assign(size, LogScaleZero);
    } catch (const std::bad_alloc&) {
        return 7;
    }
    return 0;
}

// The sums below run over each list's run within kRunCut nats of its tilted peak: a list of up
// to 10^6 + 1 terms leaves out less than 4E-38 of its sum, and less than 4E-26 of the sums of
// j e^(beta j) and j^2 e^(beta j) relative to it, where a double's rounding is 1.1E-16; the
// peak's neighbours are always in the run, so a variance made of them alone keeps its digits.

double ExactConditionalState::ConditionalMomentRoot(double z, double start, bool* converged) const {
    // T is a sum of independent stratum counts, so its conditional mean and variance under a
    // ratio are sums of the strata's: Newton's method on them needs no product. At z = 0 the
    // root is the conditional maximum-likelihood estimate itself (the score is the observed
    // value less the mean), so it is followed to the rounding of the sums, where a product's
    // coefficients would carry the transform's error.
    const double target = static_cast<double>(ObservedT) - MinT;
    const std::size_t factors = StratumStarts.empty() ? 0 : StratumStarts.size() - 1;
    std::vector<double> w;
    double beta = start;
    double lastGap = HUGE_VAL;
    if (converged) *converged = false;
    for (int step = 0; step < kMaxScoreSteps; ++step) {
        double mean = 0, variance = 0;
        for (std::size_t f = 0; f < factors; ++f) {
            const int64_t from = StratumStarts[f], to = StratumStarts[f + 1];
            const double* l = StratumLogs.data() + from;
            const TiltedRun run = LogConcaveRun(l, to - from, beta, kRunCut);
            w.resize(static_cast<std::size_t>(run.Last - run.First + 1));
            double s0 = 0, s1 = 0;
            for (int64_t k = run.First; k <= run.Last; ++k) {
                const double v = std::exp(l[k] + beta * double(k) - run.Top);
                w[std::size_t(k - run.First)] = v;
                s0 += v;
                s1 += v * double(k);
            }
            const double m = s1 / s0;
            double s2 = 0;
            for (std::size_t i = 0; i < w.size(); ++i) {
                const double j = double(run.First + int64_t(i));
                s2 += w[i] * (j - m) * (j - m);
            }
            mean += m;
            variance += s2 / s0;
        }
        if (!(variance > 0) || !std::isfinite(mean)) break;
        // The slope of the mean is the variance; that of the standard deviation is left out,
        // which only slows the steps when z is not 0.
        const double gap = target - (mean - z * std::sqrt(variance));
        const double sd = std::sqrt(variance);
        if (std::fabs(gap) <= (z == 0 ? 1E-12 : 0.05) * sd) {
            if (converged) *converged = true;
            break;
        }
        // Near the root the sums' rounding can stop Newton's steps short of 1E-12: a step
        // that no longer shrinks the gap ends the search there.
        if (z == 0 && std::fabs(gap) >= lastGap && std::fabs(gap) <= 1E-9 * sd) {
            if (converged) *converged = true;
            break;
        }
        lastGap = std::fabs(gap);
        // A capped step: far from the root the variance understates the distance.
        beta += std::clamp(gap / variance, -2.0, 2.0);
    }
    return beta;
}

int32_t ExactConditionalState::BuildTiltedPolynomial(double beta) {
    ComputationHooks& hooks = computationHooks();
    const std::size_t factors = StratumStarts.empty() ? 0 : StratumStarts.size() - 1;
    const int64_t products = factors > 1 ? static_cast<int64_t>(factors) - 1 : 0;
    const bool shown = ProgressShownForTiltedProduct;
    auto text = [&](int64_t done) {
        return QStringLiteral("Multiplying polynomials: ") +
               QString::number(std::max<int64_t>(done, 1)) + QStringLiteral(" of ") +
               QString::number(products);
    };
    if (shown) {
        hooks.ShowProgress(text(1));
        hooks.ClearBusyCursor();
    } else {
        hooks.SetBusyCursor();
    }
    double lastUpdate = 0, lastText = 0;
    std::function<bool(double, int64_t)> progress;
    if (shown) {
        progress = [&](double fraction, int64_t done) {
            if (fraction - lastText >= 0.1) {
                lastText = fraction;
                hooks.ShowProgress(text(done));
            }
            if (fraction - lastUpdate < 0.01 && fraction < 1) return false;
            lastUpdate = fraction;
            return hooks.UpdateProgress(fraction);
        };
    }
    // Each factor's tilted run gives both its window of the product and its term of the
    // cumulant generating function K(beta) (as CumulantGenerating sums it), in one pass.
    double cumulant = 0, carry = 0;
    auto add = [&](double v) {
        const double t = cumulant + v;
        carry += std::fabs(cumulant) >= std::fabs(v) ? (cumulant - t) + v : (v - t) + cumulant;
        cumulant = t;
    };
    PolynomialWindow window;
    int32_t code = 0;
    try {
        std::vector<PolynomialWindow> level;
        level.reserve(factors);
        for (std::size_t f = 0; f < factors && code == 0; ++f) {
            const int64_t from = StratumStarts[f], to = StratumStarts[f + 1];
            const double* l = StratumLogs.data() + from;
            const TiltedRun run = LogConcaveRun(l, to - from, beta, kRunCut);
            // Zero coefficients are held as a huge negative logarithm.
            if (!(run.Top > -1E300) || !std::isfinite(run.Top)) {
                code = 6;
                break;
            }
            PolynomialWindow w;
            w.First = run.First;
            w.Values.resize(std::size_t(run.Last - run.First + 1));
            double s0 = 0;
            for (int64_t k = run.First; k <= run.Last; ++k) {
                const double v = std::exp(l[k] + beta * double(k) - run.Top);
                w.Values[std::size_t(k - run.First)] = v;
                s0 += v;
            }
            add(run.Top - StratumTop0[f]);
            add(std::log(s0) - StratumLogZ0[f]);
            SettleWindow(w);
            if (w.Values.empty()) code = 6;
            level.push_back(std::move(w));
        }
        if (code == 0) code = MultiplyPolynomialWindows(std::move(level), window, progress);
    } catch (const std::bad_alloc&) {
        code = 7;
    }
    hooks.ShowProgress(QString());
    Cancelled = code == 1;
    if (code != 0) return code;
    const int64_t degree = MaxT - MinT;
    DistributionDegree = static_cast<int32_t>(degree);
    // Only the last window's coefficients are not zero.
    if (NonZeroLast == INT32_MAX)
        std::fill(DistributionCoefficients.begin(), DistributionCoefficients.end(), LogScaleZero);
    else if (NonZeroFirst <= NonZeroLast)
        std::fill(DistributionCoefficients.begin() + NonZeroFirst,
                  DistributionCoefficients.begin() + NonZeroLast + 1, LogScaleZero);
    const std::vector<double>& v = window.Values;
    const int64_t centre = window.First + (std::max_element(v.begin(), v.end()) - v.begin());
    // Undoing the tilt about the peak keeps the logarithms small: the factor e^(beta centre) is
    // common to every coefficient and cancels from every ratio.
    double s0 = 0, s1 = 0;
    int64_t lowest = degree + 1, highest = -1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const int64_t k = window.First + int64_t(i);
        if (k > degree) break;
        if (!(v[i] > 0)) continue;
        DistributionCoefficients[std::size_t(k)] = std::log(v[i]) - beta * double(k - centre);
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
        s0 += v[i];
        s1 += v[i] * double(k - centre);
    }
    NonZeroFirst = static_cast<int32_t>(lowest);
    NonZeroLast = static_cast<int32_t>(highest);
    const double mean = s1 / s0;
    double s2 = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double dk = double(window.First + int64_t(i) - centre) - mean;
        s2 += v[i] * dk * dk;
    }
    TiltBeta = beta;
    TiltSd = std::sqrt(s2 / s0);
    TiltLogOffset = (cumulant + carry) - beta * double(centre) - std::log(s0);
    return 0;
}

double ExactConditionalState::CumulantGenerating(double beta, double& mean,
                                                 double& variance) const {
    const std::size_t factors = StratumStarts.empty() ? 0 : StratumStarts.size() - 1;
    // Compensated sums: a million strata add terms of a few hundred each.
    double k = 0, kCarry = 0;
    auto add = [&](double v) {
        const double t = k + v;
        kCarry += std::fabs(k) >= std::fabs(v) ? (k - t) + v : (v - t) + k;
        k = t;
    };
    mean = 0;
    variance = 0;
    for (std::size_t f = 0; f < factors; ++f) {
        const int64_t from = StratumStarts[f], to = StratumStarts[f + 1];
        const double* l = StratumLogs.data() + from;
        const TiltedRun run = LogConcaveRun(l, to - from, beta, kRunCut);
        // The mean and the sum of squared deviations by West's weighted updating (Comm. ACM 22
        // (1979) 532-535), in the one pass the exponentials allow: s2 / s0 - m^2 of raw sums
        // cancels against the square of a count in the thousands.
        double s0 = 0, m = 0, ss = 0;
        for (int64_t i = run.First; i <= run.Last; ++i) {
            const double j = double(i);
            const double v = std::exp(l[i] + beta * j - run.Top);
            if (!(v > 0)) continue;
            s0 += v;
            const double d = j - m;
            m += v * d / s0;
            ss += v * d * (j - m);
        }
        mean += m;
        variance += std::max(ss / s0, 0.0);
        add(run.Top - StratumTop0[f]);
        add(std::log(s0) - StratumLogZ0[f]);
    }
    return k + kCarry;
}

double ExactConditionalState::LogEndProbability(bool lowest) const {
    const std::size_t factors = StratumStarts.empty() ? 0 : StratumStarts.size() - 1;
    double sum = 0;
    for (std::size_t f = 0; f < factors; ++f) {
        const int64_t from = StratumStarts[f], to = StratumStarts[f + 1];
        sum += StratumLogs[std::size_t(lowest ? from : to - 1)] - StratumTop0[f] - StratumLogZ0[f];
    }
    return sum;
}

void ExactConditionalState::TiltedPValues(const std::vector<double>& estimateWindow,
                                          double estimateOffset, ExactConditionalOutputs& outputs,
                                          int32_t& code) {
    const int32_t d = MaxT - MinT;
    const int32_t o = ObservedT - MinT;
    double mean0 = 0, variance0 = 0;
    CumulantGenerating(0, mean0, variance0);
    // The observed value's own tail is the one away from the null mean.
    const bool above = double(o) >= mean0;
    auto ownSide = [&](int32_t k) { return above ? k >= o : k <= o; };
    double lo = 0, tail = LogScaleZero;
    if (estimateWindow.empty()) {
        lo = LogEndProbability(o == 0);
        tail = lo;
    } else {
        if (estimateWindow[std::size_t(o)] == LogScaleZero) {
            code = 6;
            return;
        }
        lo = estimateWindow[std::size_t(o)] + estimateOffset;
        for (int32_t k = 0; k <= d; ++k) {
            const double c = estimateWindow[std::size_t(k)];
            if (c != LogScaleZero && ownSide(k)) tail = LogSumExp(tail, c + estimateOffset);
        }
    }
    tail = std::min(tail, 0.0);
    const double lessTail = LogDiffExp(tail, lo);                  // beyond o
    const double halfTail = LogDiffExp(tail, std::log(0.5) + lo);  // beyond, half of o
    const double smallP = std::exp(tail);
    const double otherP = 1 - std::exp(lessTail);
    outputs.ExactOneSidedP = std::min(smallP, otherP);
    // The mid-P of the observed value's own tail (P(T > t) + P(T = t) / 2 above the mean, its
    // mirror below), taken without forming 1 - P.
    const double mid = std::exp(halfTail);
    outputs.MidPOneSidedP = std::min(mid, 1 - mid);
    outputs.MidPTwoSidedP = std::min(2 * outputs.MidPOneSidedP, 1.0);

    // Two-sided: every value no more probable than the observed one. On o's side beyond it
    // they are its tail (log-concave: probabilities fall away from the mode); the other side's
    // run starts where the probability falls to that of o.
    const double threshold = lo + std::log1p(kTieTolerance);
    double own = LogScaleZero;
    if (estimateWindow.empty()) {
        own = lo;
    } else {
        for (int32_t k = 0; k <= d; ++k) {
            const double c = estimateWindow[std::size_t(k)];
            if (c == LogScaleZero ||
                !((above && double(k) >= mean0) || (!above && double(k) <= mean0)))
                continue;
            if (c + estimateOffset <= threshold) own = LogSumExp(own, c + estimateOffset);
        }
    }
    double other = LogScaleZero;
    if (LogEndProbability(above) <= threshold) {
        // The tilt whose saddlepoint probability of its mean is the threshold.
        // Newton's method from the mirror of the observed value's tilt.
        double beta = std::max(std::fabs(TiltBeta), 1E-3) * (above ? -1 : 1);
        double mean = 0, variance = 0;
        for (int step = 0; step < kMaxScoreSteps; ++step) {
            const double k = CumulantGenerating(beta, mean, variance);
            if (!(variance > 0)) break;
            const double g =
                k - beta * mean - 0.5 * std::log(2 * std::numbers::pi * variance) - threshold;
            if (std::fabs(g) < 0.01) break;
            double next = beta - std::clamp(g / (-beta * variance), -2.0, 2.0);
            // It stays on the other side of the null.
            if (above ? next >= 0 : next <= 0) next = beta / 2;
            beta = next;
        }
        code = BuildTiltedPolynomial(beta);
        if (code != 0) return;
        for (int32_t k = 0; k <= d; ++k) {
            const double c = DistributionCoefficients[std::size_t(k)];
            if (c == LogScaleZero || (above ? double(k) >= mean0 : double(k) <= mean0)) continue;
            if (c + TiltLogOffset <= threshold) other = LogSumExp(other, c + TiltLogOffset);
        }
    }
    outputs.ExactTwoSidedP = std::min(std::exp(LogSumExp(own, other)), 1.0);
    code = 0;
}

void ExactConditionalState::RetiltAtRoot(double& root, int32_t& code,
                                         const std::function<void(double&, int32_t&)>& search) {
    search(root, code);
    for (int tilt = 0; tilt < kMaxRetilts && code == 0; ++tilt) {
        // 0 and InfinityCode are boundary results, not roots.
        if (!(root > 0) || root == MissingValue || !std::isfinite(root)) break;
        const double beta = std::log(root);
        if (std::fabs(beta - TiltBeta) * std::max(TiltSd, 1.0) <= kRetiltDistance) break;
        const int32_t built = BuildTiltedPolynomial(beta);
        if (built != 0) {
            code = built;
            root = MissingValue;
            return;
        }
        search(root, code);
    }
}

namespace {

void RunTilted(ExactConditionalState& state, int32_t count, int32_t tableType,
               const std::vector<ExactStratum>& strata, double confidence,
               ExactConditionalOutputs& outputs, bool& logScaleFlag, int32_t& resultCode) {
    const ExactConditionalOutputs missing = {MissingValue, MissingValue, MissingValue,
                                             MissingValue, MissingValue, MissingValue,
                                             MissingValue, MissingValue, MissingValue};
    state.ProgressShownForTiltedProduct =
        state.StratumByStratumCost(tableType, count, strata) > 300000;
    state.Cancelled = false;
    int32_t code = state.CollectStratumLogs(tableType, count, strata);
    if (code == 7) {
        resultCode = 7;
        return;
    }
    const bool atMin = state.ObservedT == state.MinT, atMax = state.ObservedT == state.MaxT;
    // At a boundary the estimate needs no search: the tilt of the first limit comes first.
    // Inside, the strata's moments give the estimate, and the product tilted there gives the
    // observed value's tail; the product's own root stands in only where they do not converge.
    bool momentRoot = false;
    double estimate = MissingValue;
    if (code == 0 && !atMin && !atMax) {
        const double beta = state.ConditionalMomentRoot(0, 0, &momentRoot);
        code = state.BuildTiltedPolynomial(beta);
        const double ratio = std::exp(beta);
        momentRoot = momentRoot && ratio > 0 && std::isfinite(ratio);
        if (momentRoot) estimate = ratio;
    }
    if (code == 0 && !momentRoot)
        state.RetiltAtRoot(estimate, code,
                           [&](double& r, int32_t& c) { state.ConditionalMle(1, r, c); });
    // A cancelled product ends the call: there is no other scale to retry on.
    if (code != 0) {
        outputs = missing;
        resultCode = code;
        return;
    }
    outputs.Estimate = estimate;
    // The window around the observed value, for its tail.
    std::vector<double> estimateWindow;
    const double estimateOffset = state.TiltLogOffset;
    if (!atMin && !atMax) estimateWindow = state.DistributionCoefficients;
    // The normal quantile of the limits, only to place their first tilts.
    double zq = 0;
    for (double lo = 0, hi = 40, k = 0; k < 100; ++k) {
        zq = (lo + hi) / 2;
        (0.5 * std::erfc(zq / std::sqrt(2.0)) > (1 - confidence) / 2 ? lo : hi) = zq;
    }
    bool built = !atMin && !atMax;
    auto far = [&](double beta) {
        return std::fabs(beta - state.TiltBeta) * std::max(state.TiltSd, 1.0) > kRetiltDistance;
    };
    auto limit = [&](bool lower, bool exact, double& out) {
        // A mid-P limit lies within a fraction of a standard deviation of the exact one on its
        // side, which is searched just before it: the product tilted there serves it, and a
        // root further off than kRetiltDistance is retilted as any other.
        if (code == 0 && !(lower ? atMin : atMax) && (exact || !built)) {
            // A limit lies about zq standard deviations from the observed value.
            const double beta =
                state.ConditionalMomentRoot(lower ? -zq : zq, built ? state.TiltBeta : 0);
            if (!built || far(beta)) {
                code = state.BuildTiltedPolynomial(beta);
                built = true;
            }
        }
        state.RetiltAtRoot(out, code, [&](double& r, int32_t& c) {
            state.ExactConditionalLimit(lower, exact, estimate, confidence, r, c);
        });
    };
    limit(false, true, outputs.ExactUpper);
    limit(false, false, outputs.MidPUpper);
    limit(true, true, outputs.ExactLower);
    limit(true, false, outputs.MidPLower);
    // The P values are taken under a ratio of 1.
    int32_t nullCode = 0;
    if (!state.Cancelled) state.TiltedPValues(estimateWindow, estimateOffset, outputs, nullCode);
    code = nullCode;
    if (state.Cancelled) {
        outputs = missing;
        resultCode = 1;
        return;
    }
    if (nullCode != 0) {
        outputs.ExactOneSidedP = outputs.ExactTwoSidedP = outputs.MidPOneSidedP =
            outputs.MidPTwoSidedP = MissingValue;
        resultCode = nullCode;
        return;
    }
    logScaleFlag = true;
    resultCode = code;
}

}  // namespace

// ---- The call -----------------------------------------------------------------------------------

void ComputeExactConditionalInference(int32_t StratumCount, int32_t StratumTableType,
                                      const std::vector<ExactStratum>& Strata, double Confidence,
                                      ExactConditionalOutputs& outputs, bool& LogScaleFlag,
                                      int32_t& ResultCode) {
    ExactConditionalState state;
    RunExactConditionalInference(state, StratumCount, StratumTableType, Strata, Confidence, outputs,
                                 LogScaleFlag, ResultCode);
}

void RunExactConditionalInference(ExactConditionalState& state, int32_t StratumCount,
                                  int32_t StratumTableType, const std::vector<ExactStratum>& Strata,
                                  double Confidence, ExactConditionalOutputs& outputs,
                                  bool& LogScaleFlag, int32_t& ResultCode) {
    state.LargestExponent = std::log(1.79769313486231E+308);
    state.UseLogScale = LogScaleFlag;
    const int32_t count = std::clamp<int32_t>(StratumCount, 0, static_cast<int32_t>(Strata.size()));

    int32_t code = state.CheckExactSupport(StratumTableType, count, Strata);
    if (code != 0) {
        ResultCode = -code;
        return;
    }
    const bool tilted =
        state.ProductMethod == ExactProductMethod::Tilted ||
        (state.ProductMethod == ExactProductMethod::Automatic &&
         state.StratumByStratumCost(StratumTableType, count, Strata) > kTiltedProductCost);
    if (tilted) {
        RunTilted(state, count, StratumTableType, Strata, Confidence, outputs, LogScaleFlag,
                  ResultCode);
        return;
    }
    code = state.BuildConditionalPolynomial(StratumTableType, count, Strata);
    if (code == 7) {
        ResultCode = 7;
        return;
    }
    double estimate = MissingValue;
    if (code == 0) state.ConditionalMle(1, estimate, code);
    if (code != 0) {
        state.UseLogScale = true;
        code = state.BuildConditionalPolynomial(StratumTableType, count, Strata);
        if (code == 0) state.ConditionalMle(1, estimate, code);
    }
    if (code != 0) {
        outputs = {MissingValue, MissingValue, MissingValue, MissingValue, MissingValue,
                   MissingValue, MissingValue, MissingValue, MissingValue};
        ResultCode = code;
        return;
    }
    outputs.Estimate = estimate;
    state.ExactConditionalLimit(false, true, estimate, Confidence, outputs.ExactUpper, code);
    state.ExactConditionalLimit(true, true, estimate, Confidence, outputs.ExactLower, code);
    state.ExactConditionalLimit(false, false, estimate, Confidence, outputs.MidPUpper, code);
    state.ExactConditionalLimit(true, false, estimate, Confidence, outputs.MidPLower, code);
    state.ExactConditionalPValues(outputs.ExactOneSidedP, outputs.ExactTwoSidedP,
                                  outputs.MidPOneSidedP, outputs.MidPTwoSidedP, code);
    LogScaleFlag = state.UseLogScale;
    ResultCode = code;
}

}  // namespace korvane::numeric
