// normal_distribution.cpp: the standard normal distribution (ALNORM) and its quantile (GAUINV).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: Phi(x) and its upper tail; the quantile z_p in either tail.
// Method:   Phi(x) by Cody's rational Chebyshev approximations (W. J. Cody, "Rational Chebyshev
//           approximations for the error function", Math. Comp. 23, 1969, 631-637; the form
//           of his ANORM routine that R's pnorm uses): |x| <= 0.67448975, |x| <= sqrt 32 and
//           beyond, the factor exp(-x^2/2) formed from x split into a multiple of 1/16 and a
//           remainder so that no rounding of x^2 enters it. The quantile is AS 241 PPND16
//           (Wichura, Applied Statistics 37, 1988, 477-484), the rational approximations in
//           |q| <= 0.425, r = sqrt(-ln min(p, 1-p)) <= 5 and r > 5.
// Accuracy: Phi: within a few eps of R 4.2 pnorm over -37.5 <= x <= 37.5, both tails, the far
//           tail included (an erfc of x/sqrt 2 there would lose about x^2 eps to the rounding
//           of the argument). AS 241 claims about 1 part in 1e16; it agrees with R 4.2 qnorm
//           (the same algorithm) bit for bit.
// Special cases: a tail is exactly 0 where R's is (beyond -37.5193 below, 8.2924 above for the
//           lower tail, mirrored for the upper one) and its complement exactly 1; the quantile
//           of p outside (0, 1) is 0 with fault 1.
#include "numlib/normal_distribution.h"

#include <cmath>

#include "numlib/korvane.h"

namespace korvane::numlib {
namespace {

// Cody (1969), ANORM: |x| <= 0.67448975 (a, b), |x| <= sqrt 32 (c, d), beyond (p, q).
constexpr double kCodyA[5] = {2.2352520354606839287, 161.02823106855587881, 1067.6894854603709582,
                              18154.981253343561249, 0.065682337918207449113};
constexpr double kCodyB[4] = {47.20258190468824187, 976.09855173777669322, 10260.932208618978205,
                              45507.789335026729956};
constexpr double kCodyC[9] = {
    0.39894151208813466764, 8.8831497943883759412, 93.506656132177855979,
    597.27027639480026226,  2494.5375852903726711, 6848.1904505362823326,
    11602.651437647350124,  9842.7148383839780218, 1.0765576773720192317e-8};
constexpr double kCodyD[8] = {22.266688044328115691, 235.38790178262499861, 1519.377599407554805,
                              6485.558298266760755,  18615.571640885098091, 34900.952721145977266,
                              38912.003286093271411, 19685.429676859990727};
constexpr double kCodyP[6] = {0.21589853405795699,   0.1274011611602473639,
                              0.022235277870649807,  0.001421619193227893466,
                              2.9112874951168792e-5, 0.02307344176494017303};
constexpr double kCodyQ[5] = {1.28426009614491121, 0.468238212480865118, 0.0659881378689285515,
                              0.00378239633202758244, 7.29751555083966205e-5};
constexpr double kRecipSqrt2Pi = 0.398942280401432677939946059934;
constexpr double kSqrt32 = 5.656854249492380195206754896838;

// P(Z <= x) and P(Z > x) together, each formed directly.
void CodyNormal(double x, double& lower, double& upper) {
    const double y = std::fabs(x);
    if (y <= 0.67448975) {
        double num = 0, den = 0;
        if (y > 1.1102230246251565e-16) {
            const double xsq = x * x;
            num = kCodyA[4] * xsq;
            den = xsq;
            for (int i = 0; i < 3; ++i) {
                num = (num + kCodyA[i]) * xsq;
                den = (den + kCodyB[i]) * xsq;
            }
        }
        const double t = x * (num + kCodyA[3]) / (den + kCodyB[3]);
        lower = 0.5 + t;
        upper = 0.5 - t;
        return;
    }
    double ratio;
    if (y <= kSqrt32) {
        double num = kCodyC[8] * y, den = y;
        for (int i = 0; i < 7; ++i) {
            num = (num + kCodyC[i]) * y;
            den = (den + kCodyD[i]) * y;
        }
        ratio = (num + kCodyC[7]) / (den + kCodyD[7]);
    } else if (y < 37.5193) {
        const double xsq = 1.0 / (x * x);
        double num = kCodyP[5] * xsq, den = xsq;
        for (int i = 0; i < 4; ++i) {
            num = (num + kCodyP[i]) * xsq;
            den = (den + kCodyQ[i]) * xsq;
        }
        ratio = (kRecipSqrt2Pi - xsq * (num + kCodyP[4]) / (den + kCodyQ[4])) / y;
    } else {
        lower = x > 0 ? 1.0 : 0.0;
        upper = 1.0 - lower;
        return;
    }
    // exp(-y^2/2) without rounding y^2: y = s + (y - s), s a multiple of 1/16 whose square is
    // exact, and (y - s)(y + s) carries the rest.
    const double s = std::trunc(y * 16) / 16;
    const double del = (y - s) * (y + s);
    const double small = std::exp(-s * s * 0.5) * std::exp(-del * 0.5) * ratio;
    // small is the tail beyond y; its complement 1 - small is 1 exactly once small < eps/2.
    if (x > 0) {
        upper = small;
        lower = 1.0 - small;
    } else {
        lower = small;
        upper = 1.0 - small;
    }
}

// AS 241 PPND16 coefficients (Wichura 1988), low to high degree.
constexpr double kA[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2,
                          1.9715909503065514427e+3, 1.3731693765509461125e+4,
                          4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kB[8] = {1.0,
                          4.2313330701600911252e+1,
                          6.8718700749205790830e+2,
                          5.3941960214247511077e+3,
                          2.1213794301586595867e+4,
                          3.9307895800092710610e+4,
                          2.8729085735721942674e+4,
                          5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                          5.76949722146069140550e0,  3.64784832476320460504e0,
                          1.27045825245236838258e0,  2.41780725177450611770e-1,
                          2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kD[8] = {1.0,
                          2.05319162663775882187e0,
                          1.67638483018380384940e0,
                          6.89767334985100004550e-1,
                          1.48103976427480074590e-1,
                          1.51986665636164571966e-2,
                          5.47593808499534494600e-4,
                          1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                          1.78482653991729133580e0,  2.96560571828504891230e-1,
                          2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kF[8] = {1.0,
                          5.99832206555887937690e-1,
                          1.36929880922735805310e-1,
                          1.48753612908506148525e-2,
                          7.86869131145613259100e-4,
                          1.84631831751005468180e-5,
                          1.42151175831644588870e-7,
                          2.04426310338993978564e-15};

double Poly7(const double (&c)[8], double r) {
    return ((((((c[7] * r + c[6]) * r + c[5]) * r + c[4]) * r + c[3]) * r + c[2]) * r + c[1]) * r +
           c[0];
}

// AS 241 for the lower-tail probability p.
double LowerQuantile(double p, int32_t* fault) {
    *fault = 0;
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * Poly7(kA, r) / Poly7(kB, r);
    }
    // The smaller tail probability; 1 - p is exact here since p > 0.5 (Sterbenz).
    double r = q < 0.0 ? p : 1.0 - p;
    if (r <= 0.0) {
        *fault = 1;
        return 0.0;
    }
    r = std::sqrt(-std::log(r));
    double z;
    if (r <= 5.0) {
        r -= 1.6;
        z = Poly7(kC, r) / Poly7(kD, r);
    } else {
        r -= 5.0;
        z = Poly7(kE, r) / Poly7(kF, r);
    }
    return q < 0.0 ? -z : z;
}

}  // namespace

double NormalCdf(double x, Tail tail) {
    if (IsMissing(x)) return kMissingValue;
    // Each tail directly: no 1 - Phi cancellation for large x.
    double lower = 0, upper = 0;
    CodyNormal(x, lower, upper);
    return tail == Tail::kLower ? lower : upper;
}

double NormalQuantile(double p, Tail tail, int32_t* fault) {
    if (IsMissing(p)) {
        *fault = 1;
        return kMissingValue;
    }
    if (!IsOpenProbability(p)) {
        *fault = 1;
        return 0.0;
    }
    // The normal is symmetric: the upper-tail quantile of p is minus the lower one, exactly.
    const double z = LowerQuantile(p, fault);
    return tail == Tail::kLower ? z : -z;
}

}  // namespace korvane::numlib

extern "C" double ALNORM(const double* x) {
    return korvane::numlib::NormalCdf(*x, korvane::numlib::Tail::kLower);
}

extern "C" double GAUINV(const double* p, int32_t* ifault) {
    return korvane::numlib::NormalQuantile(*p, korvane::numlib::Tail::kLower, ifault);
}
