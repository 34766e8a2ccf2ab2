// plane_rotation_computation.h: the building blocks of the fit decomposition: a guarded
// division, plane (Givens) rotations recorded by one ratio, vector scaling, and the smallest
// and largest of a few numbers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane::analyses::glm {

// eps, half the spacing of doubles at 1, and tiny, written as the engine has always written
// them (tiny as a double is a subnormal just below the smallest normal).
inline constexpr double kGlmEps = 1.11022302462516E-16;
inline constexpr double kGlmTiny = 2.2250738585072E-308;

// A matrix addressed by (row, column) from 1, stored by columns with lda rows each.
struct ColumnMajorView {
    double* data = nullptr;
    int32_t lda = 0;
    double& operator()(int32_t row, int32_t column) const {
        return data[static_cast<std::ptrdiff_t>(column - 1) * lda + (row - 1)];
    }
};

// a / b without overflow: an overflowing or undefined quotient becomes huge = 1/tiny with the
// quotient's sign and sets overflow; one that would underflow (|b| >= 1) becomes 0.
double SafeDivide(double a, double b, bool& overflow);

// The rotation (c, sn), c >= 0, whose tangent is t.
void RotationFromRatio(double t, double& c, double& sn);

// The rotation that annihilates g against f: f becomes c f + sn g and g the ratio that
// records the rotation (RotationFromRatio(g) rebuilds it, RotationFromRatio(-g) its transpose).
// g = 0 gives the identity and leaves f and g alone.
void GeneratePlaneRotation(double& f, double& g, double& c, double& sn);

// x(1..n) = alpha x(1..n), with 0, -1 and 1 done exactly; x is indexed from 1.
void ScaleVector(int32_t n, double alpha, double* x);

inline double MaxOfThreeDoubles(double a, double b, double c) {
    const double m = a > b ? a : b;
    return c > m ? c : m;
}

// The smaller of two whole numbers (also the Cox engine's index guard).
inline int32_t MinOfTwoLongs(int32_t a, int32_t b) { return a < b ? a : b; }

inline int32_t MinOfThreeLongs(int32_t a, int32_t b, int32_t c) {
    const int32_t m = a < b ? a : b;
    return c < m ? c : m;
}

}  // namespace korvane::analyses::glm
