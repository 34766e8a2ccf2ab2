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

// The terms of a log-concave list of natural logarithms logs[0 .. length - 1] that lie within cut
// nats of the largest under the tilt e^(beta k): offsets First .. Last, and Top the largest of
// logs[k] + beta k (as that sum is rounded). Found by bisection on the slopes and a walk out
// from the peak, in O(log length + Last - First) steps; the terms left out are below
// e^-cut of the largest, and a run never stops short of the peak's two neighbours.
struct TiltedRun {
    int64_t First = 0, Last = -1;
    double Top = 0;
};
TiltedRun LogConcaveRun(const double* logs, int64_t length, double beta, double cut);

// The cut of the runs that the products and the sums over a factor's tilted terms are taken
// over. The terms left out are each below e^-100 = 3.7E-44 of the largest, so together below
// 4E-38 of the factor's sum for lists of up to 10^6 + 1 terms (the widest support allowed):
// far under a double's rounding of 1.1E-16, and far under the window floor (e^-34.5), which
// drops them from every product anyway.
inline constexpr double kRunCut = 100;

// Scales a window to a largest value of 1 and keeps the run above the floor; values below it
// inside the run (rounding noise of the transform, which can be negative) become 0.
void SettleWindow(PolynomialWindow& window);

// The product of the factors' windows, pairwise level by level, each product settled. progress
// as below. Returns 0, 1 when cancelled, 6 when a product has no positive value.
int32_t MultiplyPolynomialWindows(std::vector<PolynomialWindow> factors, PolynomialWindow& product,
                                  const std::function<bool(double, int64_t)>& progress = {});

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
