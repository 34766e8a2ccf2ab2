// tilted_product.cpp: the tilted, windowed product of log-concave polynomials.
//
// Computes:  the coefficients of a product of polynomials whose coefficient lists are
//            non-negative and log-concave (hypergeometric and binomial terms), each coefficient
//            of x^k multiplied by e^(beta k), up to a constant factor, where they lie within
//            kWindowFloor of the largest.
// Method:    each factor is tilted and scaled to a largest coefficient of 1 on the log scale;
//            factors are multiplied pairwise, level by level (divide and conquer), by direct
//            convolution when one is short and by a radix-2 FFT of the two lists packed into one
//            complex sequence otherwise; each product is scaled to a largest value of 1 and cut
//            to the window above the floor. A product of log-concave lists is log-concave, so
//            the cut keeps one run around the peak; its width grows as the square root of the
//            degree, which keeps the work O(n log^2 n) and far below it.
// Accuracy:  an FFT product carries an absolute error of a few eps of its largest coefficient,
//            so coefficients keep their relative accuracy near the peak (1E-13 within four
//            standard deviations) and lose it towards the floor; the callers tilt at the point
//            they evaluate, which puts the weight on the accurate part.
// Special cases: a factor with no positive coefficient gives code 6.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/tilted_product.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::numeric {

namespace {

// Below this length of the shorter list a direct convolution is cheaper than the FFT.
constexpr size_t kDirectLength = 64;

struct Spectrum {
    std::vector<double> re, im;
};

// In-place radix-2 transform of length n (a power of 2); sign -1 forward, +1 inverse (unscaled).
// The twiddle factors are computed one by one from cos and sin, not by recurrence, so that the
// transform keeps its O(eps log n) error.
void Transform(Spectrum& a, int sign) {
    const size_t n = a.re.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(a.re[i], a.re[j]);
            std::swap(a.im[i], a.im[j]);
        }
    }
    std::vector<double> wr(n / 2), wi(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        const double angle = sign * 2 * std::numbers::pi * double(k) / double(n);
        wr[k] = std::cos(angle);
        wi[k] = std::sin(angle);
    }
    double* re = a.re.data();
    double* im = a.im.data();
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2, stride = n / len;
        for (size_t i = 0; i < n; i += len) {
            for (size_t j = 0; j < half; ++j) {
                const double cr = wr[j * stride], ci = wi[j * stride];
                const size_t p = i + j, q = p + half;
                const double vr = re[q] * cr - im[q] * ci;
                const double vi = re[q] * ci + im[q] * cr;
                re[q] = re[p] - vr;
                im[q] = im[p] - vi;
                re[p] += vr;
                im[p] += vi;
            }
        }
    }
}

std::vector<double> DirectConvolution(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> c(a.size() + b.size() - 1, 0.0);
    const std::vector<double>& longer = a.size() >= b.size() ? a : b;
    const std::vector<double>& shorter = a.size() >= b.size() ? b : a;
    for (size_t i = 0; i < shorter.size(); ++i) {
        const double s = shorter[i];
        if (s == 0) continue;
        double* row = c.data() + i;
        for (size_t j = 0; j < longer.size(); ++j) row[j] += s * longer[j];
    }
    return c;
}

// Scales to a largest value of 1 and keeps the run above the floor; values below it inside the
// run (rounding noise of the transform, which can be negative) become 0.
void Settle(PolynomialWindow& p) {
    std::vector<double>& v = p.Values;
    const double top = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    if (!(top > 0) || !std::isfinite(top)) {
        v.clear();
        return;
    }
    size_t lo = 0, hi = v.size();
    while (lo < hi && !(v[lo] / top >= kWindowFloor)) ++lo;
    while (hi > lo && !(v[hi - 1] / top >= kWindowFloor)) --hi;
    std::vector<double> kept(v.begin() + std::ptrdiff_t(lo), v.begin() + std::ptrdiff_t(hi));
    for (double& x : kept) x = x / top >= kWindowFloor ? x / top : 0.0;
    p.First += int64_t(lo);
    v = std::move(kept);
}

}  // namespace

std::vector<double> ConvolveNonNegative(const std::vector<double>& a,
                                        const std::vector<double>& b) {
    if (a.empty() || b.empty()) return {};
    if (std::min(a.size(), b.size()) <= kDirectLength) return DirectConvolution(a, b);
    const size_t length = a.size() + b.size() - 1;
    size_t n = 1;
    while (n < length) n <<= 1;
    // a in the real part and b in the imaginary part: one forward transform gives both spectra.
    Spectrum z{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    std::copy(a.begin(), a.end(), z.re.begin());
    std::copy(b.begin(), b.end(), z.im.begin());
    Transform(z, -1);
    Spectrum c{std::vector<double>(n), std::vector<double>(n)};
    for (size_t k = 0; k < n; ++k) {
        const size_t m = (n - k) & (n - 1);
        // A = (Z_k + conj Z_m) / 2, B = (Z_k - conj Z_m) / 2i.
        const double ar = (z.re[k] + z.re[m]) / 2, ai = (z.im[k] - z.im[m]) / 2;
        const double br = (z.im[k] + z.im[m]) / 2, bi = (z.re[m] - z.re[k]) / 2;
        c.re[k] = ar * br - ai * bi;
        c.im[k] = ar * bi + ai * br;
    }
    Transform(c, 1);
    std::vector<double> out(length);
    for (size_t k = 0; k < length; ++k) out[k] = c.re[k] / double(n);
    return out;
}

int32_t MultiplyTiltedPolynomials(const std::vector<double>& logs,
                                  const std::vector<int64_t>& starts, double beta,
                                  PolynomialWindow& product,
                                  const std::function<bool(double, int64_t)>& progress) {
    const size_t factors = starts.empty() ? 0 : starts.size() - 1;
    std::vector<PolynomialWindow> level;
    level.reserve(factors);
    for (size_t f = 0; f < factors; ++f) {
        const int64_t from = starts[f], to = starts[f + 1];
        PolynomialWindow w;
        double top = -HUGE_VAL;
        for (int64_t i = from; i < to; ++i)
            top = std::max(top, logs[size_t(i)] + beta * double(i - from));
        // Zero coefficients are held as a huge negative logarithm.
        if (!(top > -1E300) || !std::isfinite(top)) return 6;
        w.Values.resize(size_t(to - from));
        for (int64_t i = from; i < to; ++i)
            w.Values[size_t(i - from)] = std::exp(logs[size_t(i)] + beta * double(i - from) - top);
        Settle(w);
        if (w.Values.empty()) return 6;
        level.push_back(std::move(w));
    }
    if (level.empty()) {
        product = PolynomialWindow{0, {1.0}};
        return 0;
    }
    const int64_t total = int64_t(level.size()) - 1;
    int64_t done = 0;
    while (level.size() > 1) {
        std::vector<PolynomialWindow> next;
        next.reserve(level.size() / 2 + 1);
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            PolynomialWindow p;
            p.First = level[i].First + level[i + 1].First;
            p.Values = ConvolveNonNegative(level[i].Values, level[i + 1].Values);
            Settle(p);
            if (p.Values.empty()) return 6;
            next.push_back(std::move(p));
            ++done;
            if (progress && progress(double(done) / double(total), done)) return 1;
        }
        if (level.size() % 2 == 1) next.push_back(std::move(level.back()));
        level = std::move(next);
    }
    product = std::move(level.front());
    return 0;
}

}  // namespace korvane::numeric
