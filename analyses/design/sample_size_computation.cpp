// sample_size_computation.cpp: the nine sample-size designs.
//
// Method: t tests by the t-based size equation, solved by a secant iteration from the normal
// approximation; independent proportions by the normal approximation with Fleiss' continuity
// correction; matched case-control studies by Dupont's method for sets of one case and M
// controls; paired cohorts by the discordant pairs under a correlation of the paired
// outcomes; the survey by the normal approximation with the finite-population correction;
// survival times under exponential survival with uniform accrual (Freedman's events
// formula); the correlation by a step search on the power of the Fisher-z test.
// References: Dupont WD, Plummer WD. Controlled Clinical Trials 1990; 11: 116-128 and 1998;
// 19: 589-601. Dupont WD. Statistics in Medicine 1988; 7: 1011-1022. Fleiss JL. Statistical
// Methods for Rates and Proportions, 2nd ed. Wiley 1981. Machin D et al. Sample Size Tables
// for Clinical Studies, 2nd ed. Blackwell 1997.
//
// Special cases: a size that is not finite is reported as such (sizeFinite false) rather
// than as a number; a search that gives up is a fault, never a size.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/sample_size_computation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/power_functions.h"

namespace korvane::analyses::design {

namespace {

constexpr double kLowestLevel = 0.000001;
constexpr double kNoteLimit = 3.1;
constexpr double kLargestSize = 2147483647.0;
// The relative accuracy of the solved sizes of the t tests and of the correlation.
constexpr double kRootTolerance = 1e-12;

double Gauinv(double p, int32_t& fault) {
    fault = 0;
    const double z = numeric::lib::GAUINV(&p, &fault);
    return fault != 0 ? 0 : z;
}

// The Student t value exceeded with probability p on df degrees of freedom.
double UpperT(double p, double df) { return numeric::lib::TFROMP(&p, &df); }

// Integer part plus one: a whole number still gains one.
double NextWhole(double x) { return std::floor(x) + 1; }

SizeRefusal Refusal(int32_t box, SizeRule rule, int32_t other = -1, double value = 0) {
    return {box, rule, other, value};
}

bool InsideFraction(double p) { return p > 0 && p < 1; }

// Why two proportions typed as p0 and a second box (a proportion, or a ratio applied to p0)
// come out equal.
SizeRefusal SameProportions(double p0, bool secondIsRatio, double ratio) {
    if (!secondIsRatio) return Refusal(1, SizeRule::SameAsOther, 0, p0);
    if (ratio == 1) return Refusal(1, SizeRule::RatioOtherThanOne);
    // At 0 or 1 the ratio leaves the proportion as it is.
    return Refusal(0, SizeRule::Fraction);
}

// A probability typed out of (0, 1), or an empty box or text (read as 0), is refused naming
// its box; so is a ratio that is not above 0, or a relative risk that takes the second
// proportion to 1 or beyond (an odds ratio above 0 keeps it below 1).
SizeRefusal ProportionsRefusal(double p0, double p1, bool secondIsRatio, bool relativeRisk,
                               double second) {
    if (!InsideFraction(p0)) return Refusal(0, SizeRule::Fraction);
    if (!secondIsRatio) return InsideFraction(p1) ? SizeRefusal{} : Refusal(1, SizeRule::Fraction);
    if (!(second > 0)) return Refusal(1, SizeRule::AboveZero);
    if (relativeRisk && !(p1 < 1)) return Refusal(1, SizeRule::RateBelowOne);
    return {};
}

}  // namespace

double UpperNormalQuantile(double p) {
    int32_t fault = 0;
    return -Gauinv(p, fault);
}

PowerAlpha DefaultPowerAlpha(double power, double alpha) {
    PowerAlpha l;
    l.power = power;
    l.alpha = alpha;
    if (!(power >= kLowestLevel && power < 1)) {
        l.power = 0.8;
        l.powerReplaced = true;
    }
    if (!(alpha >= kLowestLevel && alpha < 1)) {
        l.alpha = 0.05;
        l.alphaReplaced = true;
    }
    return l;
}

PowerRangeNote MakePowerRangeNote(double D, double power, double alpha) {
    PowerRangeNote n;
    n.D = D;
    n.written = !(D > kNoteLimit);
    n.noLess = power;
    // No power exceeds 1, however large alpha is.
    n.noGreater = std::min(1.0, power + alpha / 2);
    return n;
}

// ---- Comparing means ---------------------------------------------------------------------

double TTestSizeShortfall(bool unpaired, double n, double alpha, double beta, double effect,
                          double ratio) {
    if (beta == 0) return MissingValue;
    const double df = unpaired ? (ratio + 1) * n - 2 : n - 1;
    const double t = UpperT(alpha / 2, df) + UpperT(beta, df);
    const double factor = unpaired ? (1 / ratio + 1) : 1;
    return t * t * factor / (effect * effect) - n;
}

TTestSizeResult ComputeTTestSize(const TTestSizeInput& in) {
    TTestSizeResult r;
    r.levels = DefaultPowerAlpha(in.power, in.alpha);
    const double alpha = r.levels.alpha;
    const double power = r.levels.power;
    const double beta = 1 - power;
    // No size gives power against no difference, and no spread has no t test: the size
    // equation would only return the stand-in of the smallest effect.
    if (in.difference == 0) {
        r.fault = kSizeInvalidInput;
        r.refusal = Refusal(0, SizeRule::NonZero);
        return r;
    }
    if (!(in.sd > 0)) {
        r.fault = kSizeInvalidInput;
        r.refusal = Refusal(1, SizeRule::AboveZero);
        return r;
    }
    r.effect = std::isfinite(in.difference / in.sd) ? in.difference / in.sd : 0;
    if (!(std::fabs(r.effect) >= 0.0001)) {
        r.effect = 0.0001;
        r.displayable = false;
    }
    r.ratio = 1;
    if (in.unpaired) {
        r.ratio = in.ratio;
        if (!(r.ratio > 0)) {
            r.ratio = 1;
            r.ratioReplaced = true;
        }
    }
    int32_t fault = 0;
    if (in.unpaired) {
        const double za = -Gauinv(alpha / 2, fault);
        const double zb = -Gauinv(beta, fault);
        r.start = (za + zb) * (za + zb) * (1 / r.ratio + 1) / (r.effect * r.effect);
    } else {
        const double zb = -Gauinv(beta, fault);
        const double za = -Gauinv(alpha / 2, fault);
        r.start = (za + zb) * (za + zb) / (r.effect * r.effect);
    }
    if (fault != 0) {
        r.fault = kSizeInvalidInput;
        return r;
    }
    // Secant iteration; equal shortfalls leave the next point undefined, so they end it. The t
    // equation needs one degree of freedom at least, and a large effect puts the normal start
    // below that: the search stays at or above it, and a root below it gives the smallest size.
    // The shortfall falls by about 1 per subject, so a shortfall within kRootTolerance of the
    // size leaves the root good to that relative accuracy.
    const double lowest = in.unpaired ? 3 / (r.ratio + 1) : 2;
    double x0 = std::max(r.start, lowest);
    double x1 = x0 + 1;
    bool solved = false;
    if (TTestSizeShortfall(in.unpaired, lowest, alpha, beta, r.effect, r.ratio) <=
        kRootTolerance * lowest) {
        x0 = lowest;
        solved = true;
    }
    for (int steps = 0; !solved; ++steps) {
        const double f0 = TTestSizeShortfall(in.unpaired, x0, alpha, beta, r.effect, r.ratio);
        const double f1 = TTestSizeShortfall(in.unpaired, x1, alpha, beta, r.effect, r.ratio);
        if (std::fabs(f0) <= kRootTolerance * x0) {
            solved = f0 != MissingValue;
            break;
        }
        if (steps + 1 > 200 || f1 == f0 || !std::isfinite(f0) || !std::isfinite(f1)) break;
        const double x2 = std::max(lowest, x1 - (x1 - x0) * f1 / (f1 - f0));
        x0 = x1;
        x1 = x2;
    }
    r.solved = x0;
    if (!solved || !std::isfinite(x0)) {
        r.fault = kSizeNotConverged;
        return r;
    }
    if (r.solved >= kLargestSize) {
        r.size = kLargestSize;
        r.displayable = false;
    } else {
        r.size = NextWhole(r.solved);
    }
    r.df = in.unpaired ? (r.ratio + 1) * r.size - 2 : r.size - 1;
    r.controls = std::floor(r.ratio * r.size);
    const double D = 2 * UpperT(alpha / 2, r.df) + UpperT(beta / 2, r.df);
    r.note = MakePowerRangeNote(D, power, alpha);
    return r;
}

// ---- Comparing proportions ---------------------------------------------------------------

IndependentProportionsResult ComputeIndependentProportionsSize(
    const IndependentProportionsInput& in) {
    IndependentProportionsResult r;
    r.levels = DefaultPowerAlpha(in.power, in.alpha);
    const double alpha = r.levels.alpha;
    const double power = r.levels.power;
    const double beta = 1 - power;
    const double p0 = in.p0;
    const double p1 =
        in.secondIsRatio
            ? (in.caseControl ? p0 * in.second / (p0 * (in.second - 1) + 1) : p0 * in.second)
            : in.second;
    const double m = in.m;
    r.p0 = p0;
    r.p1 = p1;
    r.m = m;
    r.refusal = ProportionsRefusal(p0, p1, in.secondIsRatio, !in.caseControl, in.second);
    if (r.refusal.rule == SizeRule::None && !(m > 0)) r.refusal = Refusal(2, SizeRule::AboveZero);
    if (r.refusal.rule == SizeRule::None && p1 == p0)
        r.refusal = SameProportions(p0, in.secondIsRatio, in.second);
    if (r.refusal.rule != SizeRule::None) {
        r.fault = kSizeInvalidInput;
        return r;
    }
    const double za = UpperNormalQuantile(alpha / 2);
    const double zb = UpperNormalQuantile(beta);
    const double pbar = (m * p0 + p1) / (m + 1);
    const double s0 = std::sqrt((1 / m + 1) * pbar * (1 - pbar));
    const double s1 = std::sqrt(p0 * (1 - p0) / m + p1 * (1 - p1));
    const double d = p0 - p1;
    const double n = (za * s0 + zb * s1) * (za * s0 + zb * s1) / (d * d);
    const double nu = NextWhole(n);
    const double root = 1 + std::sqrt(1 + 2 * (m + 1) / (nu * m * std::fabs(d)));
    const double nc = NextWhole(nu / 4 * root * root);
    r.sizeFinite = std::isfinite(nu) && std::isfinite(nc) && std::isfinite(m * nc);
    if (r.sizeFinite) {
        r.cases = nu;
        r.controls = std::floor(m * nu);
        r.correctedCases = nc;
        r.correctedControls = std::floor(m * nc);
    } else {
        r.cases = -1;
    }
    r.note = MakePowerRangeNote((s0 / s1) * 2 * za + zb, power, alpha);
    return r;
}

namespace {

struct MatchedPass {
    double E0 = 0, V0 = 0, E1 = 0, V1 = 0;
};

// One pass over the matched sets of one case and Mc controls (K rounded), by the
// probabilities that a set holds exactly j exposed subjects.
MatchedPass RunMatchedPass(double Mc, int K, double p1, double p0plus, double p0minus, double psi) {
    const double q1 = 1 - p1;
    const double q0plus = 1 - p0plus;
    const double q0minus = 1 - p0minus;
    std::array<double, 1001> T{};
    double cPrev = 1;
    double c = Mc;
    for (int j = 1; j <= K; ++j) {
        T[j] = p1 * cPrev * std::pow(p0plus, j - 1) * std::pow(q0plus, K - j + 1) +
               q1 * c * std::pow(p0minus, j) * std::pow(q0minus, K - j);
        cPrev = c;
        c = (Mc - j) * c / (j + 1);
    }
    MatchedPass s;
    for (int j = 1; j <= K; ++j) {
        const double w = j * psi + Mc - j + 1;
        s.E0 += j * T[j] / (Mc + 1);
        s.V0 += j * T[j] * (Mc - j + 1) / ((Mc + 1) * (Mc + 1));
        s.E1 += j * T[j] * psi / w;
        s.V1 += j * T[j] * psi * (Mc - j + 1) / (w * w);
    }
    return s;
}

double MatchedSets(const MatchedPass& s, double za, double zb) {
    const double num = zb * std::sqrt(s.V1) + za * std::sqrt(s.V0);
    return num * num / ((s.E1 - s.E0) * (s.E1 - s.E0));
}

}  // namespace

MatchedCaseControlResult ComputeMatchedCaseControlSize(const MatchedCaseControlInput& in) {
    MatchedCaseControlResult r;
    r.levels = DefaultPowerAlpha(in.power, in.alpha);
    const double alpha = r.levels.alpha;
    const double power = r.levels.power;
    const double beta = 1 - power;
    r.lowPower = beta >= 0.8;
    const double za = UpperNormalQuantile(alpha / 2);
    const double zb = UpperNormalQuantile(beta);
    const double p0 = in.p0;
    const double psi = in.psi;
    const double phi = in.phi;
    auto refuse = [&](int32_t status, SizeRefusal why = {}) {
        r.status = status;
        r.size = 0;
        r.fault = kSizeInvalidInput;
        r.refusal = why;
        return r;
    };
    if (!(psi > 0)) return refuse(2, Refusal(2, SizeRule::AboveZero));
    // A probability of 0 or 1 has no discordant sets, and an odds ratio of 1 no effect: the
    // sets needed would be infinite.
    if (!InsideFraction(p0)) return refuse(9, Refusal(1, SizeRule::Fraction));
    if (psi == 1) return refuse(9, Refusal(2, SizeRule::RatioOtherThanOne));
    double p1 = 0;
    int32_t fault = 0;
    numeric::MatchedCaseExposureProbability(p0, psi, phi, p1, fault);
    if (fault != 0) return refuse(1, Refusal(0, SizeRule::ExposureCorrelation));
    // The pass works on at most 1000 controls per case.
    if (!(in.M >= 1 && in.M <= 1000)) return refuse(9, Refusal(3, SizeRule::ControlsPerCase));
    const double q0 = 1 - p0;
    const double q1 = 1 - p1;
    const double p0plus = p0 + phi * std::sqrt(q1 * p0 * q0 / p1);
    const double p0minus = p0 - phi * std::sqrt(p1 * p0 * q0 / q1);
    const double Mc = in.M;
    const int K = static_cast<int>(std::nearbyint(Mc));  // halves to the even neighbour
    MatchedPass pass = RunMatchedPass(Mc, K, p1, p0plus, p0minus, psi);
    double nM = 0;
    double nOne = 0;
    if (Mc > 1) {
        nM = MatchedSets(pass, za, zb);
        r.size = NextWhole(nM);
        pass = RunMatchedPass(1, 1, p1, p0plus, p0minus, psi);
        nOne = MatchedSets(pass, za, zb);
        r.reduction = std::nearbyint(nM) / std::nearbyint(nOne);
    } else {
        nOne = MatchedSets(pass, za, zb);
        r.size = NextWhole(nOne);
        r.reduction = 1;
    }
    r.deviationRatio = std::sqrt(pass.V0) / std::sqrt(pass.V1);
    if (!std::isfinite(r.size) || !std::isfinite(r.reduction) || !std::isfinite(r.deviationRatio))
        return refuse(9);
    r.note = MakePowerRangeNote(2 * r.deviationRatio * za + zb, power, alpha);
    return r;
}

PairedCohortResult ComputePairedCohortSize(const PairedCohortInput& in) {
    PairedCohortResult r;
    r.levels = DefaultPowerAlpha(in.power, in.alpha);
    const double alpha = r.levels.alpha;
    const double power = r.levels.power;
    const double beta = 1 - power;
    const double p0 = in.p0;
    const double p1 = in.secondIsRatio ? in.second * p0 : in.second;
    r.p0 = p0;
    r.p1 = p1;
    r.refusal = !(in.r > -1 && in.r < 1)
                    ? Refusal(2, SizeRule::Correlation)
                    : ProportionsRefusal(p0, p1, in.secondIsRatio, true, in.second);
    if (r.refusal.rule == SizeRule::None && p1 == p0)
        r.refusal = SameProportions(p0, in.secondIsRatio, in.second);
    if (r.refusal.rule != SizeRule::None) {
        r.fault = kSizeInvalidInput;
        return r;
    }
    const double za = UpperNormalQuantile(alpha / 2);
    const double zb = UpperNormalQuantile(beta);
    const double q1 = 1 - p1;
    const double q0 = 1 - p0;
    const double s = std::sqrt(p1 * q1 * p0 * q0);
    r.p10 = p1 * q0 - in.r * s;
    r.p01 = q1 * p0 - in.r * s;
    const double P = r.p10 / (r.p01 + r.p10);
    const double Q = 1 - P;
    if (!(P * Q > 0)) {
        r.fault = kSizeCorrelationTooHigh;
        return r;
    }
    const double root = std::sqrt(std::fabs(P * Q));
    const double num = 0.5 * za + zb * root;
    const double n = NextWhole(num * num / ((P - 0.5) * (P - 0.5) * (r.p01 + r.p10)));
    r.sizeFinite = std::isfinite(n);
    r.size = r.sizeFinite ? n : 0;
    r.note = MakePowerRangeNote(2 * (0.5 / root) * za + zb, power, alpha);
    return r;
}

// ---- Survey, survival times, correlation -------------------------------------------------

SurveyResult ComputeSurveySize(const SurveyInput& in) {
    SurveyResult r;
    r.confidence = (in.confidence > 0 && in.confidence < 1) ? in.confidence : 0.95;
    const double c = r.confidence;
    int32_t fault = 0;
    const double z = Gauinv(c + (1 - c) / 2, fault);
    const double rate = in.ratePercent / 100;
    const double dev = in.deviationPercent / 100;
    if (!(dev > 0) || !(in.population > 0) || !(rate >= 0 && rate <= 1)) {
        r.fault = kSizeInvalidInput;
        r.refusal = !(in.population > 0)        ? Refusal(0, SizeRule::AboveZero)
                    : !(rate >= 0 && rate <= 1) ? Refusal(1, SizeRule::Percentage)
                                                : Refusal(2, SizeRule::AboveZero);
        return r;
    }
    r.infinite = z * z * rate * (1 - rate) / (dev * dev);
    const double n = r.infinite / (r.infinite / in.population + 1);
    r.size = NextWhole(n);
    return r;
}

SurvivalResult ComputeSurvivalSize(const SurvivalInput& in) {
    SurvivalResult r;
    const double power = in.power;
    const double alpha = in.alpha;
    const double mc = in.controlMedian;
    double me = 0;
    double hr = 0;
    if (mc != 0) {
        if (in.secondIsHazardRatio) {
            // The hazard of experimental subjects against controls: under exponential
            // survival the experimental median is the control median divided by it.
            hr = in.second;
            me = mc / hr;
        } else {
            me = in.second;
            hr = me / mc;
        }
    }
    r.experimentalMedian = me;
    // Both routes name both quantities alike: the same design reads the same either way.
    r.medianRatio = mc != 0 ? me / mc : 0;
    r.hazardRatio = me != 0 ? mc / me : 0;
    r.accrual = in.accrual;
    r.m = in.m;
    const bool valid = mc > 0 && power > 0 && power < 1 && alpha > 0 && alpha < 1 && hr != 1 &&
                       hr > 0 && std::isfinite(hr) && in.accrual >= 0 && in.followUp >= 0 &&
                       (in.accrual > 0 || in.followUp > 0);
    if (!valid) {
        r.fault = kSizeInvalidInput;
        if (!(mc > 0))
            r.refusal = Refusal(0, SizeRule::AboveZero);
        else if (!(power > 0 && power < 1))
            r.refusal = Refusal(kPowerList, SizeRule::Level);
        else if (!(alpha > 0 && alpha < 1))
            r.refusal = Refusal(kAlphaList, SizeRule::Level);
        else if (!(hr > 0 && std::isfinite(hr)))
            r.refusal = Refusal(1, SizeRule::AboveZero);
        else if (hr == 1)
            r.refusal = in.secondIsHazardRatio ? Refusal(1, SizeRule::RatioOtherThanOne)
                                               : Refusal(1, SizeRule::SameAsOther, 0, mc);
        else if (!(in.accrual >= 0))
            r.refusal = Refusal(2, SizeRule::ZeroOrMore);
        else if (!(in.followUp >= 0))
            r.refusal = Refusal(3, SizeRule::ZeroOrMore);
        else
            r.refusal = Refusal(2, SizeRule::BothZero, 3);
        return r;
    }
    if (r.accrual == 0) {
        r.accrual = 0.00004 * in.followUp;
        r.accrualReplaced = true;
    }
    if (!(r.m > 0)) {
        r.m = 1;
        r.mReplaced = true;
    }
    const double M = (mc + me) / 2;
    const double lambda = std::log(2.0) / M;
    const double w = (1 - std::exp(-lambda * r.accrual)) / (lambda * r.accrual);
    r.eventProbability = 1 - w * std::exp(-lambda * in.followUp);
    const double za = UpperNormalQuantile(alpha / 2);
    const double zb = UpperNormalQuantile(1 - power);
    const double lhr = std::log(hr);
    double n = (za + zb) * (za + zb) * (1 / r.m + 1) / r.eventProbability / (lhr * lhr);
    if (n != std::floor(n)) n = std::floor(n) + 1;
    r.sizeFinite = std::isfinite(n) && std::isfinite(n * r.m);
    r.size = r.sizeFinite ? n : -1;
    r.controls = r.sizeFinite ? n * r.m : 0;
    r.note = MakePowerRangeNote(2 * za + zb, power, alpha);
    return r;
}

CorrelationResult ComputeCorrelationSize(const CorrelationInput& in) {
    CorrelationResult r;
    r.levels = DefaultPowerAlpha(in.power, in.alpha);
    const double alpha = r.levels.alpha;
    const double power = r.levels.power;
    const double r0 = in.r0;
    const double r1 = in.r1;
    // r0 = 1 has no Fisher z, and r0 = r1 no effect to detect.
    if (!(r0 >= 0 && r0 < 1) || !(r1 > 0 && r1 < 1) || r0 == r1) {
        r.fault = kSizeInvalidInput;
        r.refusal = !(r0 >= 0 && r0 < 1)  ? Refusal(0, SizeRule::NullCorrelation)
                    : !(r1 > 0 && r1 < 1) ? Refusal(1, SizeRule::Fraction)
                                          : Refusal(1, SizeRule::SameAsOther, 0, r0);
        return r;
    }
    const double dz = std::fabs(numeric::FisherZ(r0) - numeric::FisherZ(r1));
    int32_t fault = 0;
    const double za = Gauinv(1 - alpha / 2, fault);
    const double zb = Gauinv(power, fault);
    r.start = ((za + zb) / dz) * ((za + zb) / dz) + 3;
    double n = r.start;
    double step = r.start / 10;
    double prev = 0;
    // The power settles within 1E-7 long before the size does: the search goes on until its
    // step, which brackets the root once halved, is within kRootTolerance of the size.
    for (int i = 1;; ++i) {
        const double d = power - numeric::CorrelationPower(r0, r1, n, alpha);
        if (d == 0 || (std::fabs(d) < 0.0000001 && std::fabs(step) <= kRootTolerance * n)) {
            r.solved = n;
            r.size = NextWhole(n);
            return r;
        }
        if (i > 500 || !std::isfinite(d)) break;
        if (std::fabs(prev) < std::fabs(d)) step /= 2;
        step = d > 0 ? std::fabs(step) : -std::fabs(step);
        prev = d;
        n += step;
    }
    r.fault = kSizeNotConverged;
    return r;
}

}  // namespace korvane::analyses::design
