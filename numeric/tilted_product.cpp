// tilted_product.cpp: the tilted, windowed product of log-concave polynomials.
//
// Computes:  the coefficients of a product of polynomials whose coefficient lists are
//            non-negative and log-concave (hypergeometric and binomial terms), each coefficient
//            of x^k multiplied by e^(beta k), up to a constant factor, where they lie within
//            kWindowFloor of the largest.
// Method:    each factor is tilted and scaled to a largest coefficient of 1 on the log scale,
//            over the run of terms within kRunCut nats of its peak only (found by bisection,
//            so a long list costs the width of its run, not its length: what lies beyond is
//            under the floor and would be cut anyway, so the windows are the same to the bit);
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
#include <utility>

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
    // The forward transform's factors, kept for each length: the inverse's are their conjugates
    // (cos and sin are even and odd to the bit, and the angles differ only in sign).
    thread_local std::vector<std::pair<std::vector<double>, std::vector<double>>> cache(64);
    size_t bits = 0;
    while ((size_t(1) << bits) < n) ++bits;
    auto& [wr, forwardWi] = cache[bits];
    if (wr.size() != n / 2) {
        wr.resize(n / 2);
        forwardWi.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k) {
            const double angle = -2 * std::numbers::pi * double(k) / double(n);
            wr[k] = std::cos(angle);
            forwardWi[k] = std::sin(angle);
        }
    }
    thread_local std::vector<double> inverseWi;
    const double* wi = forwardWi.data();
    if (sign > 0) {
        inverseWi.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k) inverseWi[k] = -forwardWi[k];
        wi = inverseWi.data();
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

}  // namespace

void SettleWindow(PolynomialWindow& p) {
    std::vector<double>& v = p.Values;
    const double top = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    if (!(top > 0) || !std::isfinite(top)) {
        v.clear();
        return;
    }
    size_t lo = 0, hi = v.size();
    while (lo < hi && !(v[lo] / top >= kWindowFloor)) ++lo;
    while (hi > lo && !(v[hi - 1] / top >= kWindowFloor)) --hi;
    // In place: the kept run moves to the front.
    for (size_t i = lo; i < hi; ++i) {
        const double x = v[i] / top;
        v[i - lo] = x >= kWindowFloor ? x : 0.0;
    }
    v.resize(hi - lo);
    p.First += int64_t(lo);
}

TiltedRun LogConcaveRun(const double* logs, int64_t length, double beta, double cut) {
    TiltedRun run;
    if (length <= 0) return run;
    auto g = [&](int64_t k) { return logs[k] + beta * double(k); };
    // The first term whose successor is lower is the peak of a concave sequence. Where the
    // rounding of the logarithms breaks concavity, it is a term near the peak: the walks below
    // go on until the terms fall cut nats under the largest they have met.
    int64_t lo = 0, hi = length - 1;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (g(mid + 1) < g(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    const int64_t peak = lo;
    double top = g(peak);
    run.First = run.Last = peak;
    for (int64_t k = peak - 1; k >= 0; --k) {
        const double v = g(k);
        if (v < top - cut && k < peak - 1) break;
        top = std::max(top, v);
        run.First = k;
    }
    for (int64_t k = peak + 1; k < length; ++k) {
        const double v = g(k);
        if (v < top - cut && k > peak + 1) break;
        top = std::max(top, v);
        run.Last = k;
    }
    run.Top = top;
    return run;
}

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
        // Only the run within kRunCut of the peak: the floor drops every term beyond it.
        const TiltedRun run = LogConcaveRun(logs.data() + from, to - from, beta, kRunCut);
        // Zero coefficients are held as a huge negative logarithm.
        if (!(run.Top > -1E300) || !std::isfinite(run.Top)) return 6;
        PolynomialWindow w;
        w.First = run.First;
        w.Values.resize(size_t(run.Last - run.First + 1));
        for (int64_t k = run.First; k <= run.Last; ++k)
            w.Values[size_t(k - run.First)] =
                std::exp(logs[size_t(from + k)] + beta * double(k) - run.Top);
        SettleWindow(w);
        if (w.Values.empty()) return 6;
        level.push_back(std::move(w));
    }
    return MultiplyPolynomialWindows(std::move(level), product, progress);
}

int32_t MultiplyPolynomialWindows(std::vector<PolynomialWindow> level, PolynomialWindow& product,
                                  const std::function<bool(double, int64_t)>& progress) {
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
            SettleWindow(p);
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
