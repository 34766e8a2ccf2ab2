// gamma_function.cpp: log-gamma (ALOGAM), gamma (DGAMMA), the log-gamma correction (D9LGMC)
// and ln(1 + x) (DLNREL).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: ln |Gamma(x)|, Gamma(x), the Stirling correction term, ln(1 + x).
// Method:   SLATEC DGAMMA, D9LGMC and DLNREL (Fullerton, LANL, 1977): a 22-term Chebyshev series
//           for Gamma(1 + f) on 0 <= f < 1 with upward or downward recurrence for |x| <= 10;
//           Stirling's formula with the 5-term correction series beyond, and the reflection
//           formula for x < -10; ln(1 + x) by a 22-term series on |x| <= 0.375. ALOGAM is
//           SLATEC's DLNGAM: ln |DGAMMA(x)| for |x| <= 10, Stirling beyond.
// Accuracy: measured against mpmath (40 digits): Gamma within 16 eps for 0 < x <= 10, 64 eps for
//           -10 <= x < 0, and about x eps for larger |x| (the exponent of Stirling's formula is
//           rounded); ln Gamma within 8 eps of its magnitude away from its zeros at 1 and 2, where
//           only the absolute error (about 1e-16) is small; ln(1 + x) within 2 eps.
// Special cases: poles (0 and every negative integer) and overflow give MissingValue, as do
//           missing and infinite arguments; Gamma is 0 below -170.5675 (underflow).
#include "numlib/gamma_function.h"

#include <cmath>

#include "numlib/boundaries.h"
#include "numlib/chebyshev_series.h"
#include "numlib/korvane.h"

namespace korvane::numlib {
namespace {

constexpr double kLnSqrt2Pi = 0.9189385332046728;       // ln sqrt(2 pi)
constexpr double kLnSqrtPiOver2 = 0.22579135264472744;  // ln sqrt(pi / 2)

// SLATEC DGAMMA series GAMCS: Gamma(1 + f) - 0.9375 on 0 <= f < 1 (first 22 of 42 terms).
constexpr double kGamCs[42] = {
    0.8571195590989331421920062399942e-2,  0.4415381324841006757191315771652e-2,
    0.5685043681599363378632664588789e-1,  -0.4219835396418560501012500186624e-2,
    0.1326808181212460220584006796352e-2,  -0.1893024529798880432523947023886e-3,
    0.3606925327441245256578082217225e-4,  -0.6056761904460864218485548290365e-5,
    0.1055829546302283344731823509093e-5,  -0.1811967365542384048291855891166e-6,
    0.3117724964715322277790254593169e-7,  -0.5354219639019687140874081024347e-8,
    0.9193275519859588946887786825940e-9,  -0.1577941280288339761767423273953e-9,
    0.2707980622934954543266540433089e-10, -0.4646818653825730144081661058933e-11,
    0.7973350192007419656460767175359e-12, -0.1368078209830916025799499172309e-12,
    0.2347319486563800657233471771688e-13, -0.4027432614949066932766570534699e-14,
    0.6910051747372100912138336975257e-15, -0.1185584500221992907052387126192e-15,
    0.2034148542496373955201026051932e-16, -0.3490054341717405849274012949108e-17,
    0.5987993856485305567135051066026e-18, -0.1027378057872228074490069778431e-18,
    0.1762702816060529824942759660748e-19, -0.3024320653735306260958772112042e-20,
    0.5188914660218397839717833550506e-21, -0.8902770842456576692449251601066e-22,
    0.1527474068493342602274596891306e-22, -0.2620731256187362900257328332799e-23,
    0.4496464047830538670331046570666e-24, -0.7714712731336877911703901525333e-25,
    0.1323635453126044036486572714666e-25, -0.2270999412942928816702313813333e-26,
    0.3896418998003991449320816639999e-27, -0.6685198115125953327792127999999e-28,
    0.1146998663140024384347613866666e-28, -0.1967938586345134677295103999999e-29,
    0.3376448816585338090334890666666e-30, -0.5793070335782135784625493333333e-31,
};
constexpr int32_t kGamTerms = 22;

// SLATEC D9LGMC series ALGMCS (the first 13 of its 15 terms; 5 are used).
constexpr double kAlgmCs[13] = {
    0.1666389480451863247205729650822e+0,  -0.1384948176067563840732986059135e-4,
    0.9810825646924729426157171547487e-8,  -0.1809129475572494194263306266719e-10,
    0.6221098041892605227126015543416e-13, -0.3399615005417721944303330599666e-15,
    0.2683181998482698748957538846666e-17, -0.2868042435334643284144622399999e-19,
    0.3962837061046434803679306666666e-21, -0.6831888753985766870111999999999e-23,
    0.1429227355942498147573333333333e-24, -0.3547598158101070547199999999999e-26,
    0.1025680058010470912000000000000e-27,
};
constexpr int32_t kAlgmTerms = 5;

// SLATEC DLNREL series ALNRCS: ln(1 + x) = x (1 - x sum) on |x| <= 0.375.
constexpr double kAlnrCs[43] = {
    0.10378693562743769800686267719098e+1,  -0.13364301504908918098766041553133e+0,
    0.19408249135520563357926199374750e-1,  -0.30107551127535777690376537776592e-2,
    0.48694614797154850090456366509137e-3,  -0.81054881893175356066809943008622e-4,
    0.13778847799559524782938251496059e-4,  -0.23802210894358970251369992914935e-5,
    0.41640416213865183476391859901989e-6,  -0.73595828378075994984266837031998e-7,
    0.13117611876241674949152294345011e-7,  -0.23546709317742425136696092330175e-8,
    0.42522773276034997775638052962567e-9,  -0.77190894134840796826108107493300e-10,
    0.14075746481359069909215356472191e-10, -0.25769072058024680627537078627584e-11,
    0.47342406666294421849154395005938e-12, -0.87249012674742641745301263292675e-13,
    0.16124614902740551465739833119115e-13, -0.29875652015665773006710792416815e-14,
    0.55480701209082887983041321697279e-15, -0.10324619158271569595141333961932e-15,
    0.19250239203049851177878503244868e-16, -0.35955073465265150011189707844266e-17,
    0.67264542537876857892194574226773e-18, -0.12602624168735219252082425637546e-18,
    0.23644884408606210044916158955519e-19, -0.44419377050807936898878389179733e-20,
    0.83546594464034259016241293994666e-21, -0.15731559416479562574899253521066e-21,
    0.29653128740247422686154369706666e-22, -0.55949583481815947292156013226666e-23,
    0.10566354268835681048187284138666e-23, -0.19972483680670204548314999466666e-24,
    0.37782977818839361421049855999999e-25, -0.71531586889081740345038165333333e-26,
    0.13552488463674213646502024533333e-26, -0.25694673048487567430079829333333e-27,
    0.48747756066216949076459519999999e-28, -0.92542112530849715321132373333333e-29,
    0.17578597841760239233269760000000e-29, -0.33410026677731010351377066666666e-30,
    0.63533936180236187354180266666666e-31,
};
constexpr int32_t kAlnrTerms = 22;

// Limits of DGAMMA: Gamma overflows above kGammaXMax and underflows below kGammaXMin.
constexpr double kGammaXMax = 171.61447887182297;
constexpr double kGammaXMin = -170.56749727266123;

struct GammaLimits {
    double xsml;       // 1/x overflows below this
    double lgmc_xbig;  // the correction is 1/(12x) to full precision beyond this
    double lgmc_xmax;  // the correction underflows beyond this
};

GammaLimits ComputeGammaLimits() {
    GammaLimits limits{};
    limits.xsml = std::exp(std::fmax(std::log(kMinNormal), -std::log(kMaxDouble)) + 0.01);
    limits.lgmc_xbig = 1.0 / std::sqrt(kHalfEps);
    limits.lgmc_xmax = std::exp(std::fmin(std::log(kMaxDouble / 12.0), -std::log(12.0 * kHalfEps)));
    return limits;
}

const GammaLimits& Limits() {
    static const GammaLimits limits = ComputeGammaLimits();
    return limits;
}

}  // namespace

double D9LGMC(double x) {
    if (IsMissing(x) || x < 10.0) return kMissingValue;
    const GammaLimits& lim = Limits();
    if (x >= lim.lgmc_xmax) return 0.0;
    // Beyond XBIG the series' higher terms are below eps: the leading 1/(12x) is exact enough.
    if (x >= lim.lgmc_xbig) return 1.0 / (12.0 * x);
    const double t = 10.0 / x;
    return DCSEVL(2.0 * t * t - 1.0, kAlgmCs, kAlgmTerms) / x;
}

double Gamma(double x) {
    if (IsMissing(x) || !std::isfinite(x)) return kMissingValue;
    const double y = std::fabs(x);
    if (y <= 10.0) {
        // Reduce to Gamma(1 + f), 0 <= f < 1 (f = 1 at a negative integer), then recur.
        int n = static_cast<int>(x);
        if (x < 0.0) --n;
        const double f = x - n;
        --n;
        double g = 0.9375 + DCSEVL(2.0 * f - 1.0, kGamCs, kGamTerms);
        if (n > 0) {
            for (int i = 1; i <= n; ++i) g *= f + i;
        } else if (n < 0) {
            const int m = -n;
            if (x == 0.0) return kMissingValue;
            if (f < Limits().xsml) return kMissingValue;              // 1/f would overflow
            if (x < 0.0 && x + (m - 2) == 0.0) return kMissingValue;  // a negative integer
            // x + (i - 1), not (x + i) - 1: the latter loses all of a tiny x.
            for (int i = 1; i <= m; ++i) g /= x + (i - 1);
        }
        // Division by an argument within a few eps of 0 (x near -1e-308) can still overflow.
        return std::isfinite(g) ? g : kMissingValue;
    }
    if (x > kGammaXMax) return kMissingValue;
    if (x < kGammaXMin) return 0.0;
    const double g = std::exp((y - 0.5) * std::log(y) - y + kLnSqrt2Pi + D9LGMC(y));
    if (x > 0.0) return g;
    // Reflection Gamma(x) = -pi / (y sin(pi y) Gamma(y)) with y = -x. With pi rounded,
    // sin(pi y) is not exactly 0 at a negative integer (about 6e-15 at y = 12), so the pole is
    // caught by the integer test: Gamma(-12) would otherwise come out near 4.5e6.
    const double s = std::sin(kPi * y);
    if (s == 0.0 || y == std::floor(y)) return kMissingValue;
    return -kPi / (y * s * g);
}

double LogGamma(double x) {
    if (IsMissing(x) || !std::isfinite(x)) return kMissingValue;
    const double y = std::fabs(x);
    if (y <= 10.0) {
        const double g = Gamma(x);
        if (g == kMissingValue) return kMissingValue;
        return std::log(std::fabs(g));
    }
    // Beyond this (x - 1/2) ln x overflows.
    const double xm = kMaxDouble / std::log(kMaxDouble);
    if (y > xm) return kMissingValue;
    if (x > 0.0) return (x - 0.5) * std::log(x) + kLnSqrt2Pi - x + D9LGMC(y);
    // Reflection in logarithms: ln |Gamma(x)| = ln sqrt(pi/2) + (x - 1/2) ln y - x - ln|sin(pi y)|
    // - correction(y), with y = -x.
    // A negative integer is a pole even where the rounded sin(pi y) is not exactly 0.
    const double s = std::fabs(std::sin(kPi * y));
    if (s == 0.0 || y == std::floor(y)) return kMissingValue;
    return (x - 0.5) * std::log(y) + kLnSqrtPiOver2 - x - std::log(s) - D9LGMC(y);
}

double DLNREL(double x) {
    if (IsMissing(x) || !std::isfinite(x) || x <= -1.0) return kMissingValue;
    // Near 0, ln(1 + x) from the series keeps full relative accuracy where 1 + x would round.
    if (std::fabs(x) <= 0.375) return x * (1.0 - x * DCSEVL(x / 0.375, kAlnrCs, kAlnrTerms));
    return std::log(1.0 + x);
}

}  // namespace korvane::numlib

extern "C" double ALOGAM(const double* x) { return korvane::numlib::LogGamma(*x); }

extern "C" double DGAMMA(const double* x) { return korvane::numlib::Gamma(*x); }

extern "C" double DLNREL(const double* x) { return korvane::numlib::DLNREL(*x); }
