// plane_rotation_computation.cpp: guarded division, plane rotations and vector scaling.
//
// Computes: a / b guarded against overflow and underflow; the Givens rotation of a tangent or
// of a pair of values, recorded by the ratio t = g / f.
// Method: the rotation from a ratio takes c = 1 / sqrt(t^2 + 1) in the middle range and the
// limits c = 1, sn = t below sqrt(eps) and c = 1/|t|, sn = sign t above 1/sqrt(eps), where
// t^2 + 1 would round to 1 or to t^2.
// Accuracy: c and sn within an ulp or two of the exact rotation.
// Special cases: g = 0 is the identity; f = 0 gives the rotation of 90 degrees (c = 1/huge).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/plane_rotation_computation.h"

#include <cmath>

#include "numeric/regression_kernels.h"

namespace korvane::analyses::glm {

using numeric::TransferSign;

double SafeDivide(double a, double b, bool& overflow) {
    const double huge = 1.0 / kGlmTiny;
    if (a == 0) {
        overflow = b == 0;
        return 0;
    }
    if (b == 0) {
        overflow = true;
        return TransferSign(huge, a);
    }
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absB >= 1) {
        overflow = false;
        return absB * kGlmTiny > absA ? 0.0 : a / b;
    }
    if (absB * huge < absA) {
        overflow = true;
        return (a < 0) != (b < 0) ? -huge : huge;
    }
    overflow = false;
    return a / b;
}

void RotationFromRatio(double t, double& c, double& sn) {
    const double r = std::sqrt(kGlmEps);
    const double big = 1.0 / r;
    const double a = std::fabs(t);
    if (a < r) {
        c = 1;
        sn = t;
    } else if (a <= big) {
        c = 1.0 / std::sqrt(a * a + 1.0);
        sn = c * t;
    } else {
        c = 1.0 / a;
        sn = TransferSign(1.0, t);
    }
}

void GeneratePlaneRotation(double& f, double& g, double& c, double& sn) {
    if (g == 0) {
        c = 1;
        sn = 0;
        return;
    }
    bool overflow = false;
    const double t = SafeDivide(g, f, overflow);
    RotationFromRatio(t, c, sn);
    f = c * f + sn * g;
    g = t;
}

void ScaleVector(int32_t n, double alpha, double* x) {
    if (n < 1 || alpha == 1) {
        return;
    }
    if (alpha == 0) {
        for (int32_t i = 1; i <= n; ++i) {
            x[i] = 0;
        }
    } else if (alpha == -1) {
        for (int32_t i = 1; i <= n; ++i) {
            x[i] = -x[i];
        }
    } else {
        for (int32_t i = 1; i <= n; ++i) {
            x[i] = alpha * x[i];
        }
    }
}

}  // namespace korvane::analyses::glm
