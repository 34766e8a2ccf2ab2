// standardisation_computation.cpp: indirect and direct standardisation of rates and the
// standardised comparison of two rates.
//
// Method: the SMR with exact Poisson limits of the observed count (Breslow and Day 1987, vol. II,
// 2.3); directly standardised rates with binomial and Poisson variances and Dobson's interval
// for a weighted sum of Poisson parameters (Dobson, Kuulasmaa, Eberle and Scherer, Stat Med
// 1991;10:457-462); the standardised rate ratio's limits on the log scale (Rothman and
// Greenland, Modern Epidemiology, ch. 15); the binomial ratios' limits are Koopman's score
// limits (Biometrics 1984;40:513-517).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/standardisation_computation.h"

#include <cmath>

#include "analyses/counts/poisson_rates_computation.h"
#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::analyses::counts {

using platform::runtime::MissingValue;

namespace {

// Computes indirectly and directly standardised rates and compares two standardised rates, with
// the unit labels that go with them. Each analysis goes through its strata to build totals and
// per-stratum columns, refuses unusable input through a fault code, and then derives estimates and
// limits from the sums. Exact Poisson limits come from PoissonRateExactLimits, called with a time
// of 1 where the limits of a count itself are wanted. A limit that cannot be had is MissingValue,
// and it is tested before any scaling so that it stays recognisable.
struct TimesItem {
    const char* text;
    double multiplier;
};
constexpr TimesItem kTimesItems[] = {
    {"1 (rate)", 1},        {"per 10", 10},          {"per 100", 100},
    {"per 1,000", 1000},    {"per 10,000", 1e4},     {"per 100,000", 1e5},
    {"per 1,000,000", 1e6}, {"per 10,000,000", 1e7}, {"per 100,000,000", 1e8},
};

double NormalQuantile(double p, int32_t& fault) {
    fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

double FQuantile(double dfd, double dfn, double p) { return numeric::lib::FFROMP(&dfd, &dfn, &p); }

// Exact limits of the ratio (a/t1)/(b/t2) conditional on a + b; the upper one (and the ratio)
// missing when b is 0.
RatioWithLimits ExactRateRatio(double a, double t1, double b, double t2, double confidence) {
    RatioWithLimits r;
    const double p = (1 - confidence) / 2;
    // With a = 0 the lower limit is 0 by definition, and the quantile is not asked for 0 degrees
    // of freedom. For a = 10 and b = 5 it is called with 20 and 12, and p is 0.025 at 95%.
    r.lower = a == 0 ? 0.0 : (t2 / t1) * a / (b + 1) / FQuantile(2 * a, 2 * (b + 1), p);
    if (b == 0) {
        r.estimate = r.upper = MissingValue;
    } else {
        r.estimate = (a / t1) / (b / t2);
        // Mirrors the lower limit with the roles of a and b exchanged; b is a divisor here, hence
        // the branch.
        r.upper = (t2 / t1) * (a + 1) / b * FQuantile(2 * b, 2 * (a + 1), p);
    }
    return r;
}

}  // namespace

QStringList TimesItems() {
    QStringList items;
    for (const TimesItem& i : kTimesItems) items << QString::fromLatin1(i.text);
    return items;
}

// The label must match an entry of kTimesItems exactly, the same table that TimesItems lists. Any
// other text gives 0, which ComputeIndirectStandardisation refuses as units.
double TimesMultiplier(const QString& item) {
    for (const TimesItem& i : kTimesItems)
        if (item == QLatin1String(i.text)) return i.multiplier;
    return 0;
}

QString UnitsText(double multiplier) {
    if (multiplier == 1) return QStringLiteral("1 unit");
    using platform::runtime::FormatNumber;
    // Whole multipliers use a pattern without a decimal part, so 1000 reads as 1,000 units.
    const bool whole = multiplier == std::floor(multiplier);
    const QString number =
        whole ? FormatNumber(multiplier, QStringLiteral("#,###,###,###"))
              : FormatNumber(multiplier, QStringLiteral("#,###,###,##0.#########"));
    return number + QStringLiteral(" units");
}

IndirectResult ComputeIndirectStandardisation(const std::vector<double>& rates,
                                              const std::vector<double>& times, double units,
                                              double observed, double confidence) {
    IndirectResult r;
    r.confidence = confidence;
    r.observed = observed;
    // Surplus entries of the longer column are ignored.
    const size_t n = std::min(rates.size(), times.size());
    // The observed events are a count: a fraction would take its limits from one count and its
    // P values from another.
    if (!(units > 0) || !(observed >= 0) || observed != std::floor(observed))
        r.fault = kStandardisationInvalidInput;
    // A fault does not stop the loop, so the per-stratum columns are complete even when the input
    // is refused.
    for (size_t i = 0; i < n; ++i) {
        if (times[i] < 0) r.fault = kStandardisationInvalidInput;
        r.ratePerUnit.push_back(rates[i] / units);
        r.time.push_back(times[i]);
        // The rates are per units of time: 50 per 1,000 over a time of 2,000 gives 100 expected
        // events.
        r.expected.push_back(rates[i] / units * times[i]);
        r.expectedTotal += r.expected.back();
    }
    // The expected total divides everything below; the negated test also refuses NaN.
    if (!(r.expectedTotal > 0)) r.fault = kStandardisationInvalidInput;
    if (r.fault != 0) return r;
    const double E = r.expectedTotal;
    r.ratio = observed / E;
    r.smrPercent = 100 * observed / E;
    double L = 0, U = 0;
    // Limits of the observed count, then divided by E as if E were a constant: 120 observed
    // against 100 expected is a ratio of 1.2, or 120%.
    PoissonRateExactLimits(1 - confidence, observed, 1, L, U);
    r.ratioLower = L == MissingValue ? L : L / E;
    r.ratioUpper = U == MissingValue ? U : U / E;
    r.percentLower = L == MissingValue ? L : 100 * L / E;
    r.percentUpper = U == MissingValue ? U : 100 * U / E;
    r.wholeObserved = int32_t(std::nearbyint(observed));
    double pge = 0, ple = 0, peq = 0;
    int32_t fault = 0;
    numeric::lib::POISSON(&E, &r.wholeObserved, &pge, &ple, &peq, &fault);
    r.pAtLeast = fault == 0 ? pge : MissingValue;
    r.pAtMost = ple;
    return r;
}

int32_t CheckDirectStratum(double events, double time) {
    if (!(time > 0) || events < 0) return kStandardisationInvalidInput;
    // Events may not exceed the time, since the binomial variance rate * (1 - rate) would turn
    // negative for a rate above 1.
    if (events > time) return kStandardisationEventsExceedTime;
    return 0;
}

DirectResult ComputeDirectStandardisation(const std::vector<DirectStratum>& strata,
                                          double confidence) {
    DirectResult r;
    r.confidence = confidence;
    for (size_t i = 0; i < strata.size(); ++i) {
        const DirectStratum& s = strata[i];
        if (const int32_t f = CheckDirectStratum(s.events, s.time); f != 0) {
            r.fault = f;
            // Strata are numbered from 1 here. The first bad one ends the run, with the totals
            // covering only the strata before it.
            r.faultStratum = int32_t(i) + 1;
            return r;
        }
        r.events += s.events;
        r.time += s.time;
        r.size += s.size;
    }
    // Also catches an empty list of strata, whose totals are 0.
    if (!(r.size > 0) || !(r.time > 0)) {
        r.fault = kStandardisationInvalidInput;
        return r;
    }
    const double N = r.size, alpha = 1 - confidence;
    double sum = 0, vp = 0, vb = 0;
    for (const DirectStratum& s : strata) {
        const double rate = s.events / s.time;
        r.weight.push_back(s.size / N);
        r.rate.push_back(rate);
        // The sums use the raw sizes and are divided by N, or N * N for the variances, after the
        // loop. Sizes 600 and 400 with rates 0.01 and 0.02 give 6 + 8 = 14, so 0.014.
        sum += rate * s.size;
        vp += s.size * s.size * rate / s.time;
        vb += s.size * s.size * rate * (1 - rate) / s.time;
        double lo = 0, up = 0;
        PoissonRateExactLimits(alpha, s.events, s.time, lo, up);
        r.lower.push_back(lo);
        r.upper.push_back(up);
    }
    r.standardised = sum / N;
    vp /= N * N;
    vb /= N * N;
    r.expectedEvents = r.standardised * r.time;
    r.crude = r.events / r.time;
    int32_t zFault = 0;
    const double z = NormalQuantile(confidence + (1 - confidence) / 2, zFault);
    // A variance of 0, as with no events, gives no standard error and no limits; a failed quantile
    // takes away only the limits.
    auto normal = [&](double v, double& se, double& lo, double& up) {
        if (v > 0) {
            se = std::sqrt(v);
            lo = zFault == 0 ? r.standardised - z * se : MissingValue;
            up = zFault == 0 ? r.standardised + z * se : MissingValue;
        } else {
            se = lo = up = MissingValue;
        }
    };
    normal(vb, r.seBinomial, r.seBinomialLower, r.seBinomialUpper);
    normal(vp, r.sePoisson, r.sePoissonLower, r.sePoissonUpper);
    PoissonRateExactLimits(alpha, r.events, 1, r.eventsLower, r.eventsUpper);
    bool dobson = vp >= 0 && r.events > 0;
    // Dobson's scale turns the distance of a limit from the event count into a distance from the
    // rate. With 100 events and vp = 4e-6, k is 0.0002, so the exact upper limit of 121.6 lies
    // about 0.0043 above the rate.
    double k = dobson ? std::sqrt(vp / r.events) : 0;
    if (r.events == 0) {
        // No events leave V_P / E as 0 / 0. Its limit as the counts grow from 0 at one rate
        // common to the strata (e_i in proportion to t_i) is the sum of w_i^2 / t_i over T, so
        // the limits are 0 and the exact upper limit of 0 events scaled by its square root.
        double q = 0;
        for (size_t i = 0; i < strata.size(); ++i) q += r.weight[i] * r.weight[i] / strata[i].time;
        dobson = true;
        // With one stratum the weight is 1 and k becomes 1 / T, so the upper limit is the usual
        // exact one, about 3.69 / T at 95%.
        k = std::sqrt(q / r.time);
    }
    r.dobsonLower = dobson && r.eventsLower != MissingValue
                        ? r.standardised + (r.eventsLower - r.events) * k
                        : MissingValue;
    r.dobsonUpper = dobson && r.eventsUpper != MissingValue
                        ? r.standardised + (r.eventsUpper - r.events) * k
                        : MissingValue;
    return r;
}

RateComparisonResult CompareStandardisedRates(const std::vector<RateComparisonStratum>& strata,
                                              double confidence, RateModel model) {
    RateComparisonResult r;
    r.model = model;
    r.confidence = confidence;
    int32_t zFault = 0;
    const double z = NormalQuantile(1 - (1 - confidence) / 2, zFault);
    for (const RateComparisonStratum& s : strata) {
        // The loop goes on after a fault so that the totals are complete; the return comes after
        // the test of the totals.
        if (s.a < 0 || s.b < 0 || s.t1 < 0 || s.t2 < 0) r.fault = kStandardisationInvalidInput;
        r.A += s.a, r.T1 += s.t1, r.B += s.b, r.T2 += s.t2, r.N += s.size;
    }
    // Only the total times must differ from 0 here. A single stratum may have time 0 as long as
    // its size is 0 too, which the second loop checks.
    if (r.T1 == 0 || r.T2 == 0 || r.N == 0) r.fault = kStandardisationInvalidInput;
    if (r.fault != 0) return r;
    r.r1 = r.A / r.T1;
    r.r2 = r.B / r.T2;
    const bool poisson = model == RateModel::Poisson;
    const double alpha = 1 - confidence;
    if (poisson) {
        PoissonRateExactLimits(alpha, r.A, r.T1, r.r1Lower, r.r1Upper);
        PoissonRateExactLimits(alpha, r.B, r.T2, r.r2Lower, r.r2Upper);
    } else {
        // In the binomial model the total times serve as the numbers of trials.
        numeric::ExactBinomialCI(r.A, r.T1, r.r1Lower, r.r1Upper, confidence, r.note1);
        numeric::ExactBinomialCI(r.B, r.T2, r.r2Lower, r.r2Upper, confidence, r.note2);
    }
    // Serves the crude ratio and the stratum ratios alike, so both follow the chosen model. The
    // score limits take the second group first.
    auto ratio = [&](double a, double t1, double b, double t2) {
        RatioWithLimits q;
        if (poisson) {
            q = ExactRateRatio(a, t1, b, t2, confidence);
        } else {
            q.estimate = b == 0 ? MissingValue : (a / t1) / (b / t2);
            numeric::RatioOfProportionsCI(b, a, t2, t1, z, q.lower, q.upper);
        }
        return q;
    };
    r.crude = ratio(r.A, r.T1, r.B, r.T2);
    if (r.r2 == 0) r.crude.estimate = MissingValue;
    double s1 = 0, s2 = 0, v1p = 0, v1b = 0, v2p = 0, v2b = 0;
    for (const RateComparisonStratum& s : strata) {
        // A stratum ratio needs events in the second group and time in both; a may be 0, which
        // gives a ratio of 0.
        const bool usable = s.a + s.b > 0 && s.b > 0 && s.t1 > 0 && s.t2 > 0;
        RatioWithLimits q{MissingValue, MissingValue, MissingValue};
        if (usable) q = ratio(s.a, s.t1, s.b, s.t2);
        r.strata.push_back(q);
        // A stratum of size 0 adds nothing to the sums. Its weight is shown as 0 when its ratio
        // could be computed and as missing otherwise.
        double w = usable ? 0.0 : MissingValue;
        if (s.size != 0) {
            if (s.t1 == 0 || s.t2 == 0) {
                // On this return the stratum's ratio is already stored but its weight is not, so
                // r.strata is one longer than r.weight.
                r.fault = kStandardisationInvalidInput;
                return r;
            }
            w = s.size / r.N;
            const double p1 = s.a / s.t1, p2 = s.b / s.t2;
            s1 += p1 * s.size;
            s2 += p2 * s.size;
            // Both variances are summed and the model picks one after the loop. For a = 20 and t1
            // = 1000, before the squared weight, the Poisson term is 0.00002 and the binomial one
            // 0.0000196.
            v1p += w * w * s.a / (s.t1 * s.t1);
            v1b += w * w * p1 * (1 - p1) / s.t1;
            v2p += w * w * s.b / (s.t2 * s.t2);
            v2b += w * w * p2 * (1 - p2) / s.t2;
        }
        r.weight.push_back(w);
    }
    r.sr1 = s1 / r.N;
    r.sr2 = s2 / r.N;
    const double v1 = poisson ? v1p : v1b, v2 = poisson ? v2p : v2b;
    auto limits = [&](double sr, double v, double& lo, double& up) {
        // A binomial variance is negative when rates above 1 dominate, because p * (1 - p) is then
        // below 0; such a variance has no square root.
        if (v >= 0) {
            lo = sr - z * std::sqrt(v);
            up = sr + z * std::sqrt(v);
        } else {
            lo = up = MissingValue;
        }
    };
    limits(r.sr1, v1, r.sr1Lower, r.sr1Upper);
    limits(r.sr2, v2, r.sr2Lower, r.sr2Upper);
    if (r.sr2 != 0) {
        r.srr.estimate = r.sr1 / r.sr2;
        // A first standardised rate of 0 is a fault because the limits need its logarithm, while a
        // second rate of 0 only makes the ratio and its limits missing.
        if (!(r.srr.estimate > 0)) {
            r.fault = kStandardisationInvalidInput;
            return r;
        }
        // Variance of the log ratio, the sum of the squared relative errors. Rates 0.02 and 0.01
        // with variances 4e-6 and 1e-6 give 0.02, and the ratio 2 gets 95% limits of about 1.52
        // and 2.64.
        const double var = v1 / (r.sr1 * r.sr1) + v2 / (r.sr2 * r.sr2);
        if (!(var >= 0)) {
            r.fault = kStandardisationInvalidInput;
            return r;
        }
        const double l = std::log(r.srr.estimate);
        r.srr.lower = std::exp(l - z * std::sqrt(var));
        r.srr.upper = std::exp(l + z * std::sqrt(var));
    } else {
        r.srr = {MissingValue, MissingValue, MissingValue};
    }
    (void)zFault;  // the quantile of a level inside (0, 1) does not fail
    return r;
}

}  // namespace korvane::analyses::counts
