// tilted_product.h: the product of many polynomials with non-negative, log-concave coefficient
// lists, each tilted by e^(beta k) and kept to the window of coefficients that matter around
// the tilted product's peak, by divide and conquer with FFT convolution of the large factors.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvane::numeric {

// Coefficients First, First + 1, ... of a polynomial up to a constant factor, the largest 1.
struct PolynomialWindow {
    int64_t First = 0;
    std::vector<double> Values;
};

// Coefficients below this fraction of the largest are left out at every step: under a tilt
// within one standard deviation of the peak they weigh less than 1E-11 of the total.
inline constexpr double kWindowFloor = 1E-15;

// Factor f has the natural logarithms of its coefficients at logs[starts[f] .. starts[f + 1] - 1]
// (index 0 first); the product's coefficient of x^k is multiplied by e^(beta k). progress gets
// the fraction of products done and the number done, and returns true to cancel. Returns 0, 1
// when cancelled, 6 when a factor has no positive coefficient.
int32_t MultiplyTiltedPolynomials(const std::vector<double>& logs,
                                  const std::vector<int64_t>& starts, double beta,
                                  PolynomialWindow& product,
                                  const std::function<bool(double, int64_t)>& progress = {});

// The convolution of two lists of non-negative values, by FFT when both are long.
std::vector<double> ConvolveNonNegative(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace korvane::numeric
