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
//            convolution when one is short and otherwise by an FFT (radix 4, with a last radix-2
//            pass when the length needs it) of the two lists packed into one complex sequence;
//            each product is scaled to a largest value of 1 and cut to the window above the
//            floor. A product of log-concave lists is log-concave, so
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

// The factors e^(-2 pi i k / n), k < n / 2, of each length n of a transform, made once.
struct Twiddles {
    std::vector<double> re, im;
};

const Twiddles& TwiddlesOf(size_t n) {
    thread_local std::vector<Twiddles> cache(64);
    size_t bits = 0;
    while ((size_t(1) << bits) < n) ++bits;
    Twiddles& t = cache[bits];
    if (t.re.size() != n / 2) {
        t.re.resize(n / 2);
        t.im.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k) {
            const double angle = -2 * std::numbers::pi * double(k) / double(n);
            t.re[k] = std::cos(angle);
            t.im[k] = std::sin(angle);
        }
    }
    return t;
}

// In-place radix-2 transform of length n (a power of 2, at least 4); sign -1 forward, +1
// inverse (unscaled). The factors are computed one by one from cos and sin, not by recurrence,
// so that the transform keeps its O(eps log n) error; those of the first two passes (1 and
// -+i) are exact, and those passes are made as one.
void Transform(double* re, double* im, size_t n, int sign) {
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (size_t i = 0; i < n; i += 4) {
        const double r0 = re[i] + re[i + 1], i0 = im[i] + im[i + 1];
        const double r1 = re[i] - re[i + 1], i1 = im[i] - im[i + 1];
        const double r2 = re[i + 2] + re[i + 3], i2 = im[i + 2] + im[i + 3];
        const double d3 = re[i + 2] - re[i + 3], e3 = im[i + 2] - im[i + 3];
        // (d3 + i e3) times -i (forward) or +i (inverse).
        const double r3 = sign < 0 ? e3 : -e3, i3 = sign < 0 ? -d3 : d3;
        re[i] = r0 + r2;
        im[i] = i0 + i2;
        re[i + 2] = r0 - r2;
        im[i + 2] = i0 - i2;
        re[i + 1] = r1 + r3;
        im[i + 1] = i1 + i3;
        re[i + 3] = r1 - r3;
        im[i + 3] = i1 - i3;
    }
    const Twiddles& w = TwiddlesOf(n);
    const double conj = sign < 0 ? 1.0 : -1.0;
    // W^m, m < n, of the transform's direction from the table of m < n / 2 (W^(n/2) = -1).
    auto factor = [&](size_t m, double& fr, double& fi) {
        const double s = m < n / 2 ? 1.0 : -1.0;
        const size_t k = m < n / 2 ? m : m - n / 2;
        fr = s * w.re[k];
        fi = s * conj * w.im[k];
    };
    size_t len = 8;
    // Two passes at once (lengths len and 2 len): the four points of a block of 2 len at
    // offsets j, j + len / 2, j + len and j + 3 len / 2 take the factors W^2j, W^j and W^3j of
    // the length 2 len, and the pair of passes needs three multiplications in place of four.
    for (; 2 * len <= n; len <<= 2) {
        const size_t quarter = len / 2, stride = n / (2 * len);
        for (size_t j = 0; j < quarter; ++j) {
            double w1r = 0, w1i = 0, w2r = 0, w2i = 0, w3r = 0, w3i = 0;
            factor(j * stride, w1r, w1i);
            factor(2 * j * stride, w2r, w2i);
            factor(3 * j * stride, w3r, w3i);
            for (size_t i = j; i < n; i += 2 * len) {
                const size_t a = i, b = i + quarter, c = i + len, d = c + quarter;
                const double br = re[b] * w2r - im[b] * w2i, bi = re[b] * w2i + im[b] * w2r;
                const double cr = re[c] * w1r - im[c] * w1i, ci = re[c] * w1i + im[c] * w1r;
                const double dr = re[d] * w3r - im[d] * w3i, di = re[d] * w3i + im[d] * w3r;
                const double a1r = re[a] + br, a1i = im[a] + bi;
                const double b1r = re[a] - br, b1i = im[a] - bi;
                const double sr = cr + dr, si = ci + di;
                // (c - d) times -i (forward) or +i (inverse).
                const double tr = sign < 0 ? ci - di : di - ci;
                const double ti = sign < 0 ? dr - cr : cr - dr;
                re[a] = a1r + sr;
                im[a] = a1i + si;
                re[c] = a1r - sr;
                im[c] = a1i - si;
                re[b] = b1r + tr;
                im[b] = b1i + ti;
                re[d] = b1r - tr;
                im[d] = b1i - ti;
            }
        }
    }
    // A last single pass when the number of passes is odd.
    if (len <= n) {
        const size_t half = len / 2, stride = n / len;
        for (size_t j = 0; j < half; ++j) {
            const double cr = w.re[j * stride], ci = conj * w.im[j * stride];
            for (size_t p = j; p < n; p += len) {
                const size_t q = p + half;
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
    size_t n = 4;
    while (n < length) n <<= 1;
    // a in the real part and b in the imaginary part: one forward transform gives both spectra.
    // The buffers are kept for the next product.
    thread_local std::vector<double> zr, zi, cr, ci;
    zr.assign(n, 0.0);
    zi.assign(n, 0.0);
    cr.resize(n);
    ci.resize(n);
    std::copy(a.begin(), a.end(), zr.begin());
    std::copy(b.begin(), b.end(), zi.begin());
    Transform(zr.data(), zi.data(), n, -1);
    for (size_t k = 0; k < n; ++k) {
        const size_t m = (n - k) & (n - 1);
        // A = (Z_k + conj Z_m) / 2, B = (Z_k - conj Z_m) / 2i.
        const double ar = (zr[k] + zr[m]) / 2, ai = (zi[k] - zi[m]) / 2;
        const double br = (zi[k] + zi[m]) / 2, bi = (zr[m] - zr[k]) / 2;
        cr[k] = ar * br - ai * bi;
        ci[k] = ar * bi + ai * br;
    }
    Transform(cr.data(), ci.data(), n, 1);
    std::vector<double> out(length);
    // 1 / n is a power of 2: the product is the quotient to the bit.
    const double scale = 1 / double(n);
    for (size_t k = 0; k < length; ++k) out[k] = cr[k] * scale;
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
