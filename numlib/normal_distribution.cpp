// normal_distribution.cpp: the standard normal distribution (ALNORM) and its quantile (GAUINV).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: Phi(x) and its upper tail; the quantile z_p in either tail.
// Method:   Phi(x) = erfc(-x/sqrt 2)/2 with the SLATEC complementary error function; the
//           quantile is AS 241 PPND16 (Wichura, Applied Statistics 37, 1988, 477-484), the
//           rational approximations in |q| <= 0.425, r = sqrt(-ln min(p, 1-p)) <= 5 and r > 5.
// Accuracy: Phi: measured against R 4.2 pnorm on -37 <= x <= 8, within a few eps for
//           |x| <= 5 and growing like x^2 eps in the far tail (1.4e-13 relative at x = -32),
//           from the rounding of x/sqrt 2 and its square. AS 241 claims about 1 part in 1e16;
//           it agrees with R 4.2 qnorm (the same algorithm) bit for bit.
// Special cases: Phi(x) is exactly 0 below about -37.5 and exactly 1 above about 8.5 (the
//           limits of erfc); the quantile of p outside (0, 1) is 0 with fault 1.
#include "numlib/normal_distribution.h"

#include <cmath>

#include "numlib/error_function.h"
#include "numlib/korvane.h"

namespace korvane::numlib {
namespace {

constexpr double kRecipSqrt2 = 0.7071067811865476;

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
    // Upper tail P(Z > x) = erfc(x/sqrt 2)/2 directly: no 1 - Phi cancellation for large x.
    const double arg = tail == Tail::kLower ? -x * kRecipSqrt2 : x * kRecipSqrt2;
    return 0.5 * DERFC(arg);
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
