// glm_fit_computation.cpp: logistic and Poisson regression by iteratively reweighted least
// squares, and the drivers around it.
//
// Computes: maximum-likelihood coefficients of a binomial (logit link) or Poisson (log link)
// model, the deviance, the unscaled covariance (X'WX)^- over the retained singular directions,
// signed deviance residuals and the leverages of the weighted hat matrix.
// Method: the fit reads each predictor centred on its mean (with an intercept) and scaled by a
// power of two near its spread, and maps the coefficients and covariance back to the columns
// as given. Each pass scales the design by the roots of the working weights, triangularises it
// by Householder reflections, a block of rows at a time (each block reduced against the
// triangle of the rows before it, so that the work stays in cache and no copy of the whole
// design is made), and takes the SVD of the triangle, so the coefficients are the
// minimum-norm least-squares solution over the numerical rank (McCullagh and Nelder,
// Generalized Linear Models, 2nd ed., 2.5). It stops when the deviance changes by less than
// (D + 1) tol; a last pass recomputes the weights, the decomposition and the rank at the final
// coefficients without moving them. An observation whose linear predictor reaches -ln(eps)
// is dropped and the fit run once more without it.
// Accuracy: the coefficients agree with R's glm to about 1e-10 relative at tol = 1e-10.
// Special cases: the intercept alone, with unit sizes and neither weights nor offset, is fitted
// in closed form at the mean response; a singular design keeps its rank and gives the
// minimum-norm coefficients;
// trials of 0 (logistic) or a prior weight of 0 make the observation inactive.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_fit_computation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "analyses/glm/householder_computation.h"
#include "analyses/glm/svd_computation.h"
#include "numeric/huge_pages.h"
#include "numeric/parallel_for.h"
#include "numeric/shifted_sums.h"

namespace korvane::analyses::glm {

namespace {

// Arithmetic that cannot be carried out leaves its target as it was.
void SetIfFinite(double& target, double value) {
    if (std::isfinite(value)) {
        target = value;
    }
}

bool Inactive(const GlmIterativeFit& fit, int32_t i) {
    return fit.active < fit.n && (fit.w[i] == 0 || (fit.family == kGlmLogistic && fit.m[i] == 0));
}

ColumnMajorView WorkView(GlmIterativeFit& fit) { return {fit.work.data(), fit.workRows}; }

// Design row i (from 1), intercept first, each column centred and scaled as the fit reads it.
template <typename F>
void ForEachDesignValue(const GlmIterativeFit& fit, int32_t i, F&& f) {
    const double* row = fit.design + static_cast<std::ptrdiff_t>(i - 1) * fit.p;
    int32_t j = 1;
    if (fit.intercept) {
        f(j++, 1.0);
    }
    for (size_t c = 0; c < fit.columns.size(); ++c) {
        f(j++, (row[fit.columns[c]] - fit.centre[c]) * fit.factor[c]);
    }
}

void ReportDroppedObservation(GlmIterativeFit& fit, int32_t i) {
    fit.weightsFlag = true;
    if (fit.w.values.empty()) {
        numeric::AssignOnHugePages(fit.w.values, static_cast<size_t>(fit.n), 1.0);
    }
    if (fit.w[i] == 0) {
        return;
    }
    fit.w[i] = 0;
    --fit.active;
    fit.dropped.push_back(i);
    if (fit.droppedText.isEmpty()) {
        fit.droppedText = QStringLiteral(
                              "The following observations were dropped due to complete "
                              "determination of the outcome: ") +
                          QString::number(i);
    } else {
        fit.droppedText += QStringLiteral(", ") + QString::number(i);
    }
}

// Rows first..first + count - 1 of the pass, written to rows r.. of the work block: each
// row's mean derivative and variance scale, its working response (unless final), its weight
// root and its weighted design row. The fit's arrays are read through locals, which the
// writes to the block cannot alias.
void FillWorkRows(GlmIterativeFit& fit, int32_t first, int32_t count, int32_t r, bool finalPass,
                  ColumnMajorView a) {
    const bool logistic = fit.family == kGlmLogistic;
    const bool someInactive = fit.active < fit.n;
    const bool weighted = fit.weightsFlag;
    const int32_t k = fit.k;
    const int32_t p = fit.p;
    const bool intercept = fit.intercept;
    const int32_t* columns = fit.columns.data();
    const int32_t included = int32_t(fit.columns.size());
    const double* __restrict centre = fit.centre.data();
    const double* __restrict factor = fit.factor.data();
    const GlmSizes m = fit.m, y = fit.y, offset = fit.offset;
    // From 1, as the fit addresses them.
    double* const e = fit.e.values.data() - 1;
    double* const d = fit.d.values.data() - 1;
    const double* const mu = fit.mu.values.data() - 1;
    const double* const eta = fit.eta.values.data() - 1;
    const double* const ex = fit.ex.values.data() - 1;
    const double* const w = fit.w.values.empty() ? nullptr : fit.w.values.data() - 1;
    double* const out = &a(r, 1);
    const std::ptrdiff_t stride = a.lda;
    for (int32_t q = 0; q < count; ++q) {
        const int32_t i = first + q;
        const double mi = m[i];
        if (someInactive && (w[i] == 0 || (logistic && mi == 0))) {
            e[i] = 0;
            d[i] = 0;
        } else if (logistic) {
            SetIfFinite(e[i], mi * ex[i] / std::pow(1 + ex[i], 2));
            SetIfFinite(d[i], std::sqrt(mi / (mu[i] * (mi - mu[i]))));
        } else {
            SetIfFinite(e[i], ex[i]);
            SetIfFinite(d[i], 1 / std::sqrt(mu[i]));
        }
        double z = 0;
        if (!finalPass) {
            z = ((eta[i] - offset[i]) * e[i] + y[i] - mu[i]) * d[i];
        }
        e[i] = e[i] * d[i];
        if (weighted && w[i] > 0) {
            const double root = std::sqrt(w[i]);
            e[i] = e[i] * root;
            z = z * root;
        }
        const double root = e[i];
        const double* row = fit.design + static_cast<std::ptrdiff_t>(i - 1) * p;
        double* at = out + q;
        if (intercept) {
            *at = root * 1.0;
            at += stride;
        }
        for (int32_t c = 0; c < included; ++c, at += stride) {
            *at = root * ((row[columns[c]] - centre[c]) * factor[c]);
        }
        if (!finalPass) {
            out[q + stride * k] = z;
        }
    }
}

// A fit of 2 kSegmentRows rows or more is worked in segments of kSegmentRows rows (the last
// takes the rest) side by side. The segments depend on the rows and columns alone, so the
// figures do not depend on the threads; a fit of fewer rows is worked in one piece.
constexpr int32_t kSegmentRows = 4096;
// A design of more columns is worked in one piece: a segment is to hold many more rows than its
// triangle, and each segment's triangle is kept until it is merged.
constexpr int32_t kMostSegmentedColumns = 64;

int32_t SegmentCount(int32_t n, int32_t k) {
    return k <= kMostSegmentedColumns && n >= 2 * kSegmentRows ? n / kSegmentRows : 1;
}

// f(t, first, last) for each segment t of rows first..last (from 1), side by side.
template <class F>
void ForEachSegment(int32_t n, int32_t k, F&& f) {
    const int32_t segments = SegmentCount(n, k);
    if (segments == 1) {
        f(0, 1, n);
        return;
    }
    numeric::ParallelFor(segments, [&](int32_t t) {
        const int32_t first = 1 + t * kSegmentRows;
        f(t, first, t + 1 == segments ? n : first + kSegmentRows - 1);
    });
}

// eta = X beta + offset over the active rows first..last, 0 elsewhere; each sum runs over the
// columns in order, intercept first, through locals that the writes cannot alias.
void UpdateLinearPredictorRows(GlmIterativeFit& fit, int32_t first, int32_t last) {
    const int32_t n = fit.n;
    const int32_t p = fit.p;
    const bool allActive = fit.active == n;
    const bool intercept = fit.intercept;
    const int32_t* columns = fit.columns.data();
    const int32_t included = int32_t(fit.columns.size());
    const double* __restrict centre = fit.centre.data();
    const double* __restrict factor = fit.factor.data();
    const double* const beta = fit.beta.data();  // from 1
    const double* const w = fit.w.values.empty() ? nullptr : fit.w.values.data() - 1;
    const GlmSizes offset = fit.offset;
    double* const eta = fit.eta.values.data() - 1;
    const double* row = fit.design + static_cast<std::ptrdiff_t>(first - 1) * p;
    for (int32_t i = first; i <= last; ++i, row += p) {
        if (!allActive && w[i] == 0) {
            eta[i] = 0;
            continue;
        }
        double sum = 0;
        int32_t j = 1;
        if (intercept) sum += beta[j++] * 1.0;
        for (int32_t c = 0; c < included; ++c)
            sum += beta[j++] * ((row[columns[c]] - centre[c]) * factor[c]);
        eta[i] = sum + offset[i];
    }
}

void UpdateLinearPredictor(GlmIterativeFit& fit) {
    ForEachSegment(fit.n, 0, [&](int32_t, int32_t first, int32_t last) {
        UpdateLinearPredictorRows(fit, first, last);
    });
}

bool Determined(const GlmIterativeFit& fit, int32_t i) {
    const double a = std::fabs(fit.eta[i]);
    return fit.family == kGlmLogistic ? a >= kGlmDeterminationBound : a > kGlmDeterminationBound;
}

// The means of rows first..last; a row that its linear predictor determines is left as it was.
// Returns the first such row, or 0.
int32_t UpdateMeansOfRows(GlmIterativeFit& fit, int32_t first, int32_t last) {
    int32_t determined = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (Inactive(fit, i)) {
            fit.mu[i] = 0;
            if (fit.family == kGlmLogistic) {
                fit.eta[i] = 0;
            }
            continue;
        }
        if (Determined(fit, i)) {
            if (determined == 0) determined = i;
            continue;
        }
        const double ex = std::exp(fit.eta[i]);
        fit.ex[i] = ex;  // the next pass's weights need it again
        if (fit.family == kGlmLogistic) {
            SetIfFinite(fit.mu[i], fit.m[i] * ex / (ex + 1));
        } else {
            SetIfFinite(fit.mu[i], ex);
        }
    }
    return determined;
}

// The determined rows are dropped afterwards in order, which is the order the messages name
// them in: the other rows' means do not depend on the drops.
void UpdateMeans(GlmIterativeFit& fit) {
    std::vector<int32_t> determined(size_t(SegmentCount(fit.n, 0)), 0);
    ForEachSegment(fit.n, 0, [&](int32_t t, int32_t first, int32_t last) {
        determined[size_t(t)] = UpdateMeansOfRows(fit, first, last);
    });
    for (size_t t = 0; t < determined.size(); ++t) {
        if (determined[t] == 0) continue;
        const int32_t last = t + 1 == determined.size() ? fit.n : int32_t(t + 1) * kSegmentRows;
        for (int32_t i = determined[t]; i <= last; ++i) {
            if (!Inactive(fit, i) && Determined(fit, i)) ReportDroppedObservation(fit, i);
        }
    }
}

// The terms of single trials with one response y strictly between 0 and 1 (as the window keeps
// 0/1 responses off 0 and 1 by an eps), each y ln(y / mu) + (1 - y) ln((1 - y) / (1 - mu)):
// y ln of the product of the y / mu plus (1 - y) ln of the product of the (1 - y) / (1 - mu)
// costs two logarithms for sixteen terms. Factors between 1e-16 and 1e16 cannot overflow or
// underflow sixteen at a time.
struct FractionTerms {
    static constexpr int32_t kFactors = 16;
    static constexpr double kLeast = 1e-16;
    double y = -1;  // none yet
    double responders = 1, others = 1;
    int32_t factors = 0;
    // Twice the terms gathered since the last call.
    double Flush() {
        const double sum =
            factors == 0 ? 0.0 : 2 * (y * std::log(responders) + (1 - y) * std::log(others));
        responders = others = 1;
        factors = 0;
        return sum;
    }
    static bool Suits(double y, double mu) {
        return y >= kLeast && 1 - y >= kLeast && mu >= kLeast && 1 - mu >= kLeast;
    }
};

// The deviance of rows first..last into sum; false when a negative size entry (a non-positive
// Poisson mean) is met, the sum then holding the terms before it.
bool SumDevianceRows(const GlmIterativeFit& fit, int32_t first, int32_t last, double& sum) {
    sum = 0;
    // A single trial's term is -2 ln of the probability of its outcome; the logarithm of a
    // product of a few of them costs one call where their terms would cost one each. Sixteen
    // probabilities above the determination bound's e^-36.7 cannot underflow.
    const bool products = fit.family == kGlmLogistic && !fit.weightsFlag;
    constexpr int32_t kFactors = 16;
    double product = 1;
    int32_t factors = 0;
    // Two responses between 0 and 1 gathered apart, the window's near 0 and near 1.
    FractionTerms fractions[2];
    for (int32_t i = first; i <= last; ++i) {
        if (fit.weightsFlag && fit.w[i] <= 0) {
            continue;
        }
        if (products && fit.m[i] == 1) {
            const double y = fit.y[i];
            const double mu = fit.mu[i];
            if (y == 0 || y == 1) {
                const double p = y == 0 ? 1 - mu : mu;
                // A probability of 0 adds nothing, as its term does.
                if (p > 0 && p <= 1) {
                    product *= p;
                    if (++factors == kFactors) {
                        sum -= 2 * std::log(product);
                        product = 1;
                        factors = 0;
                    }
                    continue;
                }
            } else if (FractionTerms::Suits(y, mu)) {
                FractionTerms* f = fractions[0].y == y || fractions[0].y < 0   ? &fractions[0]
                                   : fractions[1].y == y || fractions[1].y < 0 ? &fractions[1]
                                                                               : nullptr;
                if (f != nullptr) {
                    f->y = y;
                    f->responders *= y / mu;
                    f->others *= (1 - y) / (1 - mu);
                    if (++f->factors == FractionTerms::kFactors) {
                        sum += f->Flush();
                    }
                    continue;
                }
            }
        }
        double size = fit.m[i];  // the Poisson term marks a non-positive mean in its copy
        const double term = fit.family == kGlmLogistic
                                ? BinomialDevianceTerm(fit.mu[i], fit.y[i], size)
                                : PoissonDevianceTerm(fit.mu[i], fit.y[i], size);
        sum += fit.weightsFlag ? fit.w[i] * term : term;
        if (size < 0) {
            return false;
        }
    }
    sum -= 2 * std::log(product);
    sum += fractions[0].Flush() + fractions[1].Flush();
    return true;
}

// Sums the deviance, the segments' sums added in order; false as SumDevianceRows. A failure
// is summed again in one piece, so the deviance it leaves is the one the single pass leaves.
bool SumDeviance(GlmIterativeFit& fit) {
    const int32_t segments = SegmentCount(fit.n, 0);
    if (segments == 1) return SumDevianceRows(fit, 1, fit.n, fit.deviance);
    std::vector<double> sums(size_t(segments), 0.0);
    std::vector<char> ok(size_t(segments), 0);
    ForEachSegment(fit.n, 0, [&](int32_t t, int32_t first, int32_t last) {
        ok[size_t(t)] = SumDevianceRows(fit, first, last, sums[size_t(t)]);
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return SumDevianceRows(fit, 1, fit.n, fit.deviance);
    fit.deviance = 0;
    for (const double part : sums) fit.deviance += part;
    return true;
}

// z := Q'z with the reflections stored in the first rows of a (leaders in s, from 1); u'u = 2,
// so no division takes place.
void ApplyReflectionsToResponse(int32_t k, ColumnMajorView a, const double* s, int32_t rows) {
    double* z = &a(1, k + 1);
    for (int32_t j = 1; j <= k; ++j) {
        if (!(s[j] > 0)) {
            continue;
        }
        const double kept = a(j, j);
        a(j, j) = s[j];
        const double* u = &a(j, j);
        double* zj = z + (j - 1);
        const int32_t count = rows - j + 1;
        double t = 0;
        for (int32_t r = 0; r < count; ++r) {
            if (u[r] != 0) {
                t += u[r] * zj[r];
            }
        }
        if (t != 0) {
            for (int32_t r = 0; r < count; ++r) {
                zj[r] = zj[r] - t * u[r];
            }
        }
        a(j, j) = kept;
    }
}

// Four doubles side by side: lane q of a sweep takes rows q, q + 4, ... in order, as four
// running sums would, whatever registers the build has. Loaded and stored by memcpy, as the
// rows of a block need not be aligned.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));

// The products u'c_m of the reflection's tail u with M columns c_m = c + m lda over rows
// 0..rows - 1, in one sweep that reads u once for all of them; each product in four running
// sums, the last rows going to the first.
template <int M>
__attribute__((always_inline)) inline void LaneDots(const double* __restrict u, const double* c,
                                                    std::ptrdiff_t lda, int32_t rows, double* out) {
    Lanes sum[M];
#pragma GCC unroll 8
    for (int m = 0; m < M; ++m) sum[m] = Lanes{0, 0, 0, 0};
    int32_t r = 0;
    for (; r + 4 <= rows; r += 4) {
        Lanes x;
        std::memcpy(&x, u + r, sizeof x);
#pragma GCC unroll 8
        for (int m = 0; m < M; ++m) {
            Lanes y;
            std::memcpy(&y, c + m * lda + r, sizeof y);
            sum[m] += x * y;
        }
    }
    for (; r < rows; ++r)
        for (int m = 0; m < M; ++m) sum[m][0] += u[r] * c[m * lda + r];
#pragma GCC unroll 8
    for (int m = 0; m < M; ++m) out[m] = (sum[m][0] + sum[m][1]) + (sum[m][2] + sum[m][3]);
}

// c_m := c_m - t_m u over rows 0..rows - 1 for M columns, in one sweep.
template <int M>
__attribute__((always_inline)) inline void LaneUpdates(double* const* c, const double* t,
                                                       const double* __restrict u, int32_t rows) {
    int32_t r = 0;
    for (; r + 4 <= rows; r += 4) {
        Lanes x;
        std::memcpy(&x, u + r, sizeof x);
#pragma GCC unroll 8
        for (int m = 0; m < M; ++m) {
            Lanes y;
            std::memcpy(&y, c[m] + r, sizeof y);
            y = y - t[m] * x;
            std::memcpy(c[m] + r, &y, sizeof y);
        }
    }
    for (; r < rows; ++r)
        for (int m = 0; m < M; ++m) c[m][r] = c[m][r] - t[m] * u[r];
}

// The columns a reflection acts on, a group at a time: eight products and their registers fit
// the sixteen vector registers of the wider builds.
constexpr int32_t kColumnGroup = 8;

template <int M = kColumnGroup>
__attribute__((always_inline)) inline void GroupDots(int32_t count, const double* u,
                                                     const double* c, std::ptrdiff_t lda,
                                                     int32_t rows, double* out) {
    if constexpr (M > 0) {
        if (count == M) {
            LaneDots<M>(u, c, lda, rows, out);
        } else {
            GroupDots<M - 1>(count, u, c, lda, rows, out);
        }
    }
}

template <int M = kColumnGroup>
__attribute__((always_inline)) inline void GroupUpdates(int32_t count, double* const* c,
                                                        const double* t, const double* u,
                                                        int32_t rows) {
    if constexpr (M > 0) {
        if (count == M) {
            LaneUpdates<M>(c, t, u, rows);
        } else {
            GroupUpdates<M - 1>(count, c, t, u, rows);
        }
    }
}

// Reduces the triangle R in rows 1..k stacked on the rows first..first + rows - 1 to a triangle
// in rows 1..k, one reflection per column acting on R's diagonal row and the block (the
// triangle's rows below the diagonal are zero in that column); the working response in column
// k + 1 goes along when withResponse. The block is left holding the reflections' tails. The
// columns a reflection acts on are read a group at a time, their products with the reflection
// in one sweep and their updates in another, so that each sweep reads the reflection once for
// the group (the block lies in the second-level cache, whose bandwidth bounds the work).
KORVANE_GLM_ROW_KERNEL void ReduceStackedBlock(int32_t k, int32_t first, int32_t rows,
                                               ColumnMajorView a, bool withResponse) {
    const int32_t lastColumn = withResponse ? k + 1 : k;
    const std::ptrdiff_t lda = a.lda;
    for (int32_t i = 1; i <= k; ++i) {
        double tau = 0;
        GenerateReflection(rows, a(i, i), a, tau, first, i);
        if (tau == 0) {
            continue;
        }
        // Columns of the block never overlap.
        const double* u = &a(first, i);
        for (int32_t from = i + 1; from <= lastColumn; from += kColumnGroup) {
            const int32_t count = std::min(kColumnGroup, lastColumn - from + 1);
            double dots[kColumnGroup];
            GroupDots(count, u, &a(first, from), lda, rows, dots);
            double t[kColumnGroup];
            double* columns[kColumnGroup];
            int32_t moved = 0;
            for (int32_t q = 0; q < count; ++q) {
                const int32_t j = from + q;
                const double tj = tau * a(i, j) + dots[q];
                if (tj == 0) {
                    continue;
                }
                a(i, j) = a(i, j) - tj * tau;
                t[moved] = tj;
                columns[moved++] = &a(first, j);
            }
            GroupUpdates(moved, columns, t, u, rows);
        }
    }
}

// Rows first..last of the pass triangularised into rows 1..k of a, with the working response
// in column k + 1 unless final, a block at a time: the first block on its own, each later one
// reduced against the triangle so far, so that a block is worked on while it is in cache and
// no pass holds the whole weighted design. s (from 1) takes the first block's leaders.
void ReduceRows(GlmIterativeFit& fit, int32_t first, int32_t last, bool finalPass,
                ColumnMajorView a, double* s) {
    const int32_t k = fit.k;
    const int32_t block = GlmBlockRows(k);
    const int32_t firstRows = std::min(last - first + 1, block);
    FillWorkRows(fit, first, firstRows, 1, finalPass, a);
    HouseholderQr(firstRows, k, a, s);
    if (!finalPass) {
        ApplyReflectionsToResponse(k, a, s, firstRows);
    }
    for (int32_t from = first + firstRows; from <= last; from += block) {
        const int32_t rows = std::min(block, last - from + 1);
        FillWorkRows(fit, from, rows, k + 1, finalPass, a);
        ReduceStackedBlock(k, k + 1, rows, a, !finalPass);
    }
}

// The pass's triangle: each segment reduced on its own, side by side (the first in the fit's
// block, the others in their thread's), and its triangle kept; then the triangles stacked in
// order under the first segment's and reduced into it.
void ReduceSegments(GlmIterativeFit& fit, bool finalPass, ColumnMajorView a) {
    const int32_t n = fit.n;
    const int32_t k = fit.k;
    const int32_t segments = SegmentCount(n, k);
    if (segments == 1) {
        ReduceRows(fit, 1, n, finalPass, a, fit.s.data());
        return;
    }
    const int32_t lastColumn = finalPass ? k : k + 1;
    const size_t columns = static_cast<size_t>(k) + 1;
    // By columns, k rows each; a triangle's rows below its diagonal hold reflections, which
    // stand as zeros here.
    const size_t triangleSize = static_cast<size_t>(k) * columns;
    std::vector<double> triangles(triangleSize * static_cast<size_t>(segments - 1));
    ForEachSegment(n, k, [&](int32_t t, int32_t first, int32_t last) {
        if (t == 0) {
            ReduceRows(fit, first, last, finalPass, a, fit.s.data());
            return;
        }
        thread_local std::vector<double> block, leaders;
        const int32_t rows = GlmBlockRows(k) + k;
        block.resize(static_cast<size_t>(rows) * columns);
        leaders.resize(2 * static_cast<size_t>(k) + 1);
        const ColumnMajorView b{block.data(), rows};
        ReduceRows(fit, first, last, finalPass, b, leaders.data());
        double* triangle = triangles.data() + triangleSize * static_cast<size_t>(t - 1);
        for (int32_t j = 1; j <= lastColumn; ++j) {
            for (int32_t r = 1; r <= k; ++r) {
                *triangle++ = r <= j ? b(r, j) : 0.0;
            }
        }
    });
    for (int32_t t = 1; t < segments; ++t) {
        const double* triangle = triangles.data() + triangleSize * static_cast<size_t>(t - 1);
        for (int32_t j = 1; j <= lastColumn; ++j) {
            for (int32_t r = 1; r <= k; ++r) {
                a(k + r, j) = *triangle++;
            }
        }
        ReduceStackedBlock(k, k + 1, k, a, !finalPass);
    }
}

}  // namespace

double BinomialDevianceTerm(double mu, double y, double m) {
    double t = 0;
    if (y == 0) {
        SetIfFinite(t, std::fabs(std::log(1 - mu / m)) * m);
    } else if (y == m) {
        SetIfFinite(t, std::fabs(std::log(mu / m)) * m);
    } else if (y > 0 && y < m) {
        SetIfFinite(t, y * std::log(y / mu) + (m - y) * std::log((m - y) / (m - mu)));
    }
    if (t < 0) {
        t = 0;
    }
    return 2 * t;
}

double PoissonDevianceTerm(double mu, double y, double& flag) {
    double t = 0;
    if (mu <= 0) {
        flag = -1;
    } else if (y > 0) {
        SetIfFinite(t, y * std::log(y / mu) - (y - mu));
    } else {
        t = mu;
    }
    if (t < 0) {
        t = 0;
    }
    return 2 * t;
}

int32_t RankFromSingularValues(int32_t k, const double* s) {
    if (k < 1) {
        return 0;
    }
    double largest = std::fabs(s[1]);
    int32_t rank = 0;
    for (int32_t i = 1; i <= k; ++i) {
        const double a = std::fabs(s[i]);
        if (!(a > kGlmEps * largest)) {
            break;
        }
        ++rank;
        if (a > largest) {
            largest = a;
        }
    }
    return rank;
}

int32_t GlmBlockRows(int32_t k) {
    // 256 rows of a dozen columns fill 24 KB, which the first-level cache holds while the
    // block is reduced.
    constexpr int32_t kBlockRows = 256;
    return std::max(kBlockRows, k);
}

int32_t GlmWorkRows(int32_t n, int32_t k) {
    const int32_t block = GlmBlockRows(k);
    return n <= block ? n : block + k;
}

void FitGlmIterative(GlmIterativeFit& fit) {
    const int32_t k = fit.k;
    fit.status = 0;
    fit.limitReached = false;
    fit.rankChanged = false;
    fit.rank = k;
    fit.passes = 0;
    bool finalPass = false;
    int32_t transform = 1;
    int32_t firstRank = 0;
    double previousDeviance = 0;
    ColumnMajorView a = WorkView(fit);
    double* z = &a(1, k + 1) - 1;  // z(1..k) after the reduction, the working response
    if (fit.centre.size() != fit.columns.size() || fit.factor.size() != fit.columns.size()) {
        fit.centre.assign(fit.columns.size(), 0.0);
        fit.factor.assign(fit.columns.size(), 1.0);
    }

    for (;;) {
        ++fit.passes;
        ReduceSegments(fit, finalPass, a);
        int32_t failure = -1;
        ComputeTriangularSvd(k, a, transform, z, fit.s.data(), failure);
        if (failure != 0) {
            fit.status = 2;
            return;
        }
        fit.rank = RankFromSingularValues(k, fit.s.data());
        if (fit.passes == 1) {
            firstRank = fit.rank;
        } else if (fit.rank != firstRank) {
            fit.status = 4;
            fit.rankChanged = true;
        }
        for (int32_t l = 1; l <= fit.rank; ++l) {
            fit.s[l] = 1 / fit.s[l];
            for (int32_t j = 1; j <= k; ++j) {
                a(l, j) = fit.s[l] * a(l, j);
            }
        }
        if (finalPass) {
            return;
        }
        for (int32_t j = 1; j <= k; ++j) {
            fit.beta[j] = 0;
        }
        for (int32_t l = 1; l <= fit.rank; ++l) {
            if (z[l] == 0) {
                continue;
            }
            for (int32_t j = 1; j <= k; ++j) {
                fit.beta[j] += z[l] * a(l, j);
            }
        }
        UpdateLinearPredictor(fit);
        UpdateMeans(fit);
        if (!SumDeviance(fit)) {
            fit.status = 1;
            return;
        }
        const double deviance = fit.deviance;
        if (deviance <= 0) {
            finalPass = true;
        } else if (fit.passes == 1) {
            previousDeviance = deviance;
        } else if ((deviance + 1) * fit.tolerance > std::fabs(deviance - previousDeviance)) {
            finalPass = true;
        } else {
            previousDeviance = deviance;
        }
        if (fit.passes > fit.iterationLimit) {
            fit.status = 3;
            fit.limitReached = true;
            finalPass = true;
        }
        if (finalPass) {
            transform = 0;
        }
    }
}

namespace {

// The storage itself, which the fit no longer uses.
std::vector<double> Taken(GlmObservations& v) { return std::move(v.values); }

// The checks of the data, the first offending observation deciding; sets the active count
// and the included columns. Returns 0 or the code.
int32_t CheckFitData(const GlmFitData& input, GlmIterativeFit& fit) {
    const bool logistic = fit.family == kGlmLogistic;
    const int32_t n = fit.n;
    int32_t active = 0;
    if (input.useWeights) {
        for (int32_t i = 1; i <= n; ++i) {
            if (fit.w[i] < 0) {
                return kGlmNegativeWeight;
            }
            if (fit.w[i] > 0 && (!logistic || fit.m[i] > 0)) {
                ++active;
            }
        }
    } else if (!logistic) {
        active = n;
    }
    int32_t columns = fit.intercept ? 1 : 0;
    for (int32_t j = 0; j < fit.p; ++j) {
        const int32_t include = input.include[j];
        if (include < 0) {
            return kGlmInvalidModel;
        }
        if (include > 0) {
            fit.columns.push_back(j);
            ++columns;
        }
    }
    if (logistic) {
        for (int32_t i = 1; i <= n; ++i) {
            const bool considered = !input.useWeights || fit.w[i] > 0;
            if (considered && fit.m[i] < 0) {
                return kGlmNegativeTrials;
            }
            if (!input.useWeights && fit.m[i] > 0) {
                ++active;
            }
        }
    }
    if (columns != fit.k || active < fit.k) {
        return kGlmInvalidModel;
    }
    for (int32_t i = 1; i <= n; ++i) {
        const bool considered = !input.useWeights || fit.w[i] > 0;
        // A grouped row with no subjects is inactive, so its responders are not checked
        // against its subjects.
        if (!considered || (logistic && fit.m[i] == 0)) {
            continue;
        }
        if (fit.y[i] < 0 || (logistic && fit.y[i] > fit.m[i])) {
            return kGlmInvalidResponse;
        }
    }
    fit.active = active;
    return kGlmFitted;
}

// Starting values, appended to the reserved means and linear predictor, so that each is
// written once; the offset is not used.
void LogisticStartingValues(GlmIterativeFit& fit) {
    fit.mu.values.clear();
    fit.eta.values.clear();
    fit.ex.values.clear();
    // A single trial starts at a point that its outcome alone decides: the two outcomes met
    // last (0 and 1, or the window's responses an eps off them) have theirs computed once.
    struct Start {
        double y = -1;  // none
        double eta = 0, ex = 1;
    } starts[2];
    for (int32_t i = 1; i <= fit.n; ++i) {
        double mu = 0;
        double eta = 0;
        double ex = 1;
        if (fit.active == fit.n || (fit.w[i] != 0 && fit.m[i] != 0)) {
            const double y = fit.y[i], m = fit.m[i];
            mu = (y + 0.5) * m / (m + 1);
            Start* start = m != 1 ? nullptr : starts[0].y == y ? &starts[0] : &starts[1];
            if (start && start->y == y) {
                eta = start->eta;
                ex = start->ex;
            } else {
                SetIfFinite(eta, std::log(mu / (m - mu)));
                ex = std::exp(eta);
                if (start) {
                    starts[1] = starts[0];
                    starts[0] = {y, eta, ex};
                }
            }
        }
        fit.mu.values.push_back(mu);
        fit.eta.values.push_back(eta);
        fit.ex.values.push_back(ex);
    }
}

void PoissonStartingValues(GlmIterativeFit& fit) {
    fit.mu.values.clear();
    fit.eta.values.clear();
    fit.ex.values.clear();
    // Counts below 64 have their logarithm and its exponential computed once.
    constexpr int32_t kKnown = 64;
    struct Start {
        bool known = false;
        double eta = 0, ex = 1;
    } starts[kKnown];
    for (int32_t i = 1; i <= fit.n; ++i) {
        double mu = 1;
        double eta = 0;
        double ex = 1;
        if (fit.active < fit.n && !(fit.w[i] > 0)) {
            mu = 0;
        } else if (const double y = fit.y[i]; y > 0) {
            mu = y;
            Start* start = y < kKnown && y == std::floor(y) ? &starts[int32_t(y)] : nullptr;
            if (start && start->known) {
                eta = start->eta;
                ex = start->ex;
            } else {
                eta = std::log(y);
                ex = eta == 0 ? 1.0 : std::exp(eta);
                if (start) *start = {true, eta, ex};
            }
        }
        fit.mu.values.push_back(mu);
        fit.eta.values.push_back(eta);
        fit.ex.values.push_back(ex);
    }
}

// Rows 1..rank of the fit's leading block (v_l / sigma_l), copied out by rows.
std::vector<double> ScaledSingularRows(GlmIterativeFit& fit) {
    const int32_t k = fit.k;
    ColumnMajorView a = WorkView(fit);
    std::vector<double> rows(static_cast<size_t>(fit.rank) * static_cast<size_t>(k));
    for (int32_t l = 1; l <= fit.rank; ++l) {
        for (int32_t c = 1; c <= k; ++c) {
            rows[static_cast<size_t>(l - 1) * k + (c - 1)] = a(l, c);
        }
    }
    return rows;
}

// h(i) = |(v_l / sigma_l)' x_i|^2 summed over l, times the squared weight root (0 for an
// inactive observation). leverages is indexed from 1.
void ComputeLeverages(const GlmIterativeFit& fit, const std::vector<double>& rows,
                      GlmObservations& leverages) {
    const int32_t k = fit.k;
    const int32_t rank = fit.rank;
    // The rows by columns in groups of four (the last padded with zeros), so that four
    // products of a design value are formed side by side in registers; each product still sums
    // its terms in column order, and the squares are added in the order of the rows.
    constexpr int32_t kGroup = 4;
    const int32_t groups = (rank + kGroup - 1) / kGroup;
    std::vector<double> byColumn(static_cast<size_t>(groups) * k * kGroup, 0.0);
    for (int32_t l = 0; l < rank; ++l) {
        for (int32_t c = 0; c < k; ++c) {
            byColumn[(static_cast<size_t>(l / kGroup) * k + c) * kGroup + l % kGroup] =
                rows[static_cast<size_t>(l) * k + c];
        }
    }
    ForEachSegment(fit.n, 0, [&](int32_t, int32_t first, int32_t last) {
        std::vector<double> x(static_cast<size_t>(k));
        for (int32_t i = first; i <= last; ++i) {
            ForEachDesignValue(fit, i, [&](int32_t j, double value) { x[j - 1] = value; });
            double sum = 0;
            for (int32_t g = 0; g < groups; ++g) {
                const double* v = &byColumn[static_cast<size_t>(g) * k * kGroup];
                double a[kGroup] = {0, 0, 0, 0};
                for (int32_t c = 0; c < k; ++c) {
                    const double value = x[c];
                    // A zero design value adds nothing.
                    if (value == 0) {
                        continue;
                    }
                    for (int32_t q = 0; q < kGroup; ++q) {
                        a[q] += v[c * kGroup + q] * value;
                    }
                }
                const int32_t width = std::min(kGroup, rank - g * kGroup);
                for (int32_t q = 0; q < width; ++q) {
                    sum += a[q] * a[q];
                }
            }
            leverages[i] = sum * (fit.e[i] * fit.e[i]);
        }
    });
}

// Signed square roots of the (weighted) deviance terms; residuals is indexed from 1.
void ComputeDevianceResiduals(GlmIterativeFit& fit, GlmObservations& residuals) {
    const bool logistic = fit.family == kGlmLogistic;
    ForEachSegment(fit.n, 0, [&](int32_t, int32_t first, int32_t last) {
        for (int32_t i = first; i <= last; ++i) {
            double r = 0;
            if (logistic) {
                const bool counted = fit.weightsFlag ? fit.w[i] > 0 && fit.m[i] > 0 : fit.m[i] > 0;
                if (counted) {
                    const double term = BinomialDevianceTerm(fit.mu[i], fit.y[i], fit.m[i]);
                    r = std::sqrt(fit.weightsFlag ? term * fit.w[i] : term);
                }
            } else if (!fit.weightsFlag || fit.w[i] > 0) {
                double scratch = 0;  // the size array is not marked here
                const double term = PoissonDevianceTerm(fit.mu[i], fit.y[i], scratch);
                r = std::sqrt(fit.weightsFlag ? term * fit.w[i] : term);
            }
            if (fit.y[i] < fit.mu[i] || fit.y[i] == 0) {
                r = -r;
            }
            residuals[i] = r;
        }
    });
}

// The centre and factor of each included column over the active rows. With an intercept a
// column is centred on its mean, summed less the column's first value so that values near it
// differ from it exactly (Chan, Golub and LeVeque, Am. Stat. 37 (1983) 242-247); without one it
// is only scaled, since centring would add the intercept the model leaves out. The centre need
// not be the mean to the last bit: the coefficients are mapped back through the centre as
// stored, so one pass serves where a corrected second pass would move it by rounding alone.
// The factor is the power of two that brings the spread (the standard deviation, or without an
// intercept the root mean square) into [0.5, 1): a column of years or of 1e6 + 0..20 is then no
// longer nearly parallel to the intercept's, and the coefficients map back by products that
// round nothing. A constant column centres to exact zeros.
void CentreAndScaleColumns(GlmIterativeFit& fit) {
    const size_t q = fit.columns.size();
    fit.centre.assign(q, 0.0);
    fit.factor.assign(q, 1.0);
    if (q == 0 || fit.design == nullptr) {
        return;
    }
    const int32_t n = fit.n;
    const int32_t p = fit.p;
    const int32_t* columns = fit.columns.data();
    const bool allActive = fit.active == n;
    auto row = [&](int32_t i) { return fit.design + static_cast<std::ptrdiff_t>(i - 1) * p; };
    int32_t first = 0;
    for (int32_t i = 1; i <= n && first == 0; ++i) {
        if (allActive || !Inactive(fit, i)) {
            first = i;
        }
    }
    if (first == 0) {
        return;
    }
    std::vector<double> shift(q, 0.0), sum(q, 0.0), squares(q, 0.0);
    if (fit.intercept) {
        for (size_t c = 0; c < q; ++c) shift[c] = row(first)[columns[c]];
    }
    double* const __restrict s1 = sum.data();
    double* const __restrict s2 = squares.data();
    const double* const __restrict from = shift.data();
    double count = 0;
    for (int32_t i = first; i <= n; ++i) {
        if (!allActive && Inactive(fit, i)) continue;
        const double* x = row(i);
        for (size_t c = 0; c < q; ++c) {
            const double d = x[columns[c]] - from[c];
            s1[c] += d;
            s2[c] += d * d;
        }
        count += 1;
    }
    for (size_t c = 0; c < q; ++c) {
        const double mean = sum[c] / count;
        // The spread is wanted only to its power of two.
        double spread2 = squares[c] / count;
        if (fit.intercept) {
            fit.centre[c] = shift[c] + mean;
            spread2 -= mean * mean;
        }
        fit.factor[c] = numeric::PowerOfTwoScale(std::sqrt(std::max(spread2, 0.0)));
    }
}

// v (k values from 0) from the coefficients of the columns the fit read to those of the columns
// as given: b_j = f_j a_j, and the intercept b_1 = a_1 - sum_j c_j b_j.
void MapToGivenColumns(const GlmIterativeFit& fit, double* v) {
    const size_t offset = fit.intercept ? 1 : 0;
    const size_t q = fit.columns.size();
    for (size_t c = 0; c < q; ++c) v[offset + c] *= fit.factor[c];
    if (fit.intercept) {
        double b = v[0];
        for (size_t c = 0; c < q; ++c) b = std::fma(-fit.centre[c], v[offset + c], b);
        v[0] = b;
    }
}

// The coefficients and packed covariance of the columns as given, from the fit's (a and the
// rows v_l / s_l of its retained directions): b = T a and T Cov T'. Over a rank-deficient
// design both are then projected off the null space of the design as given, spanned by T times
// the fit's null right singular vectors (rows rank + 1..k of the work block), which makes them
// the minimum-norm solution and the Moore-Penrose inverse of that design's cross-product, as a
// fit of the uncentred columns gives them.
void MapFitToGivenColumns(GlmIterativeFit& fit, const std::vector<double>& rows,
                          std::vector<double>& coefficients, std::vector<double>& packed) {
    const int32_t k = fit.k;
    const auto uk = static_cast<size_t>(k);
    const int32_t rank = fit.rank;
    // cov(i, j) = sum over l of v_l(i) v_l(j) / s_l^2: the generalised inverse of the weighted
    // cross-product over the retained directions.
    std::vector<double> cov(uk * uk, 0.0);
    for (int32_t l = 0; l < rank; ++l) {
        const double* v = &rows[static_cast<size_t>(l) * uk];
        for (size_t i = 0; i < uk; ++i) {
            if (v[i] == 0) continue;
            for (size_t j = 0; j < uk; ++j) cov[i * uk + j] += v[i] * v[j];
        }
    }
    MapToGivenColumns(fit, coefficients.data());
    // T C, column by column, then (T C) T', row by row.
    std::vector<double> line(uk);
    for (size_t j = 0; j < uk; ++j) {
        for (size_t i = 0; i < uk; ++i) line[i] = cov[i * uk + j];
        MapToGivenColumns(fit, line.data());
        for (size_t i = 0; i < uk; ++i) cov[i * uk + j] = line[i];
    }
    for (size_t i = 0; i < uk; ++i) MapToGivenColumns(fit, &cov[i * uk]);
    if (rank < k) {
        // An orthonormal basis of the null space as given (modified Gram-Schmidt, twice).
        ColumnMajorView a = WorkView(fit);
        std::vector<std::vector<double>> basis;
        for (int32_t l = rank + 1; l <= k; ++l) {
            std::vector<double> u(uk);
            for (int32_t c = 1; c <= k; ++c) u[size_t(c) - 1] = a(l, c);
            MapToGivenColumns(fit, u.data());
            for (int pass = 0; pass < 2; ++pass) {
                for (const std::vector<double>& e : basis) {
                    double t = 0;
                    for (size_t i = 0; i < uk; ++i) t += e[i] * u[i];
                    for (size_t i = 0; i < uk; ++i) u[i] -= t * e[i];
                }
            }
            double norm = 0;
            for (double x : u) norm += x * x;
            norm = std::sqrt(norm);
            if (!(norm > 0)) continue;
            for (double& x : u) x /= norm;
            basis.push_back(std::move(u));
        }
        auto project = [&](double* x, size_t stride) {
            for (const std::vector<double>& e : basis) {
                double t = 0;
                for (size_t i = 0; i < uk; ++i) t += e[i] * x[i * stride];
                for (size_t i = 0; i < uk; ++i) x[i * stride] -= t * e[i];
            }
        };
        project(coefficients.data(), 1);
        for (size_t j = 0; j < uk; ++j) project(&cov[j], uk);
        for (size_t i = 0; i < uk; ++i) project(&cov[i * uk], 1);
    }
    packed.assign(uk * (uk + 1) / 2, 0.0);
    for (size_t j = 0; j < uk; ++j) {
        for (size_t i = 0; i <= j; ++i) {
            // The two triangles agree but for rounding: their mean is symmetric to the bit.
            packed[j * (j + 1) / 2 + i] = (cov[i * uk + j] + cov[j * uk + i]) / 2;
        }
    }
}

// The model of the intercept alone, fitted with unit sizes, no prior weights and no offset.
bool InterceptOnlyModel(const GlmFitData& input, bool logistic) {
    if (input.k != 1 || input.useWeights || (input.useOffset && input.offset != nullptr)) {
        return false;
    }
    const size_t n = static_cast<size_t>(input.n);
    if (input.design != nullptr) {
        const int32_t* include = input.include;
        const auto included =
            std::count_if(include, include + input.p, [](int32_t v) { return v > 0; });
        if (input.intercept ? included != 0 : input.p != 1 || included != 1) {
            return false;
        }
        if (!input.intercept && std::any_of(input.design, input.design + n * size_t(input.p),
                                            [](double x) { return x != 1; })) {
            return false;
        }
    }
    return !logistic || input.size == nullptr ||
           std::all_of(input.size, input.size + n, [](double m) { return m == 1; });
}

// The maximum of the intercept-only model is the mean response (the fitted probability or
// mean of every observation), as glm takes it for its null deviance; no pass is needed. False
// when the mean lies on the family's boundary, which the iterations handle.
bool FitInterceptOnly(GlmIterativeFit& fit, GlmFigures figures, GlmFitResult& result) {
    const int32_t n = fit.n;
    const auto un = static_cast<size_t>(n);
    const bool logistic = fit.family == kGlmLogistic;
    long double sum = 0;
    for (int32_t i = 1; i <= n; ++i) {
        sum += fit.y[i];
    }
    const double mean = static_cast<double>(sum / n);
    if (!(mean > 0) || (logistic && !(mean < 1))) {
        return false;
    }
    const double beta = logistic ? std::log(mean / (1 - mean)) : std::log(mean);
    if (!(std::fabs(beta) < kGlmDeterminationBound)) {
        return false;
    }
    // The working weight m pi (1 - pi), or mu, is the same for every observation.
    const double weight = logistic ? mean * (1 - mean) : mean;
    // With one mean for all, a term depends on the response alone: those of whole responses
    // below 64 (every one of a binary outcome) are computed once.
    constexpr int32_t kKnownTerms = 64;
    double known[kKnownTerms];
    std::fill(std::begin(known), std::end(known), -1.0);
    // Other responses keep the last two met (the window's 0/1 responses are kept off 0 and 1
    // by an eps).
    double lastY[2] = {-1, -1}, lastTerm[2] = {0, 0};
    auto term = [&](double y) {
        const bool whole = y >= 0 && y < kKnownTerms && y == std::floor(y);
        double* slot = whole ? &known[static_cast<int32_t>(y)] : nullptr;
        if (slot && *slot >= 0) return *slot;
        if (!slot) {
            if (y == lastY[0]) return lastTerm[0];
            if (y == lastY[1]) return lastTerm[1];
        }
        double size = 1;  // not marked: the mean is positive
        const double t =
            logistic ? BinomialDevianceTerm(mean, y, 1) : PoissonDevianceTerm(mean, y, size);
        if (slot) {
            *slot = t;
        } else {
            lastY[1] = lastY[0];
            lastTerm[1] = lastTerm[0];
            lastY[0] = y;
            lastTerm[0] = t;
        }
        return t;
    };
    fit.deviance = 0;
    for (int32_t i = 1; i <= n; ++i) {
        fit.deviance += term(fit.y[i]);
    }
    const double variance = 1 / (weight * n);
    try {
        numeric::AssignOnHugePages(result.fittedMeans, un, mean);
        if (figures != GlmFigures::Means) {
            // The residuals as ComputeDevianceResiduals forms them, from the same terms.
            numeric::ReserveOnHugePages(result.devianceResiduals, un);
            for (int32_t i = 1; i <= n; ++i) {
                const double y = fit.y[i];
                const double r = std::sqrt(term(y));
                result.devianceResiduals.push_back(y < mean || y == 0 ? -r : r);
            }
            numeric::AssignOnHugePages(result.leverages, un, 1.0 / n);
        }
        if (figures == GlmFigures::All) {
            numeric::AssignOnHugePages(result.varianceScales, un, 1 / std::sqrt(weight));
            // The model has neither weights nor an offset.
            numeric::AssignOnHugePages(result.priorWeights, un, 1.0);
            numeric::AssignOnHugePages(result.offset, un, 0.0);
        }
    } catch (const std::bad_alloc&) {
        result = GlmFitResult{};
        result.fault = kGlmNoWorkStorage;
        return true;
    }
    result.fault = kGlmFitted;
    result.deviance = fit.deviance;
    result.rank = 1;
    result.residualDf = n - 1;
    result.iterations = 1;
    result.activeCount = n;
    result.coefficients = {beta};
    result.standardErrors = {std::sqrt(variance)};
    result.covariance = {variance};
    result.weightsUsed = false;
    return true;
}

// The prior weights and offset of the result: those the fit used when all the figures are
// asked for (1 and 0 where it had none), else the weights alone, when they were used.
void TakeWeightsAndOffset(GlmIterativeFit& fit, GlmFigures figures, GlmFitResult& result) {
    const auto un = static_cast<size_t>(fit.n);
    if (figures == GlmFigures::All || fit.weightsFlag) {
        if (fit.w.values.empty()) {
            numeric::AssignOnHugePages(result.priorWeights, un, 1.0);
        } else {
            result.priorWeights = Taken(fit.w);
        }
    }
    if (figures == GlmFigures::All) {
        if (fit.offset.values != nullptr) {
            numeric::ReserveOnHugePages(result.offset, un);
            result.offset.assign(fit.offset.values, fit.offset.values + un);
        } else {
            numeric::AssignOnHugePages(result.offset, un, 0.0);
        }
    }
}

// Checks the data, fits (once more after a drop) and derives the figures; codes as declared.
GlmFitResult FitGlm(const GlmFitData& input, int32_t family) {
    GlmFitResult result;
    const bool logistic = family == kGlmLogistic;
    const int32_t n = input.n;
    const int32_t p = input.p;
    const int32_t k = input.k;
    if (n < 2 || p < 1 || k < 1 || input.iterationLimit < 0 || !(input.tolerance >= 0)) {
        result.fault = kGlmInvalidArguments;
        return result;
    }
    const auto un = static_cast<size_t>(n);
    const GlmFigures figures = input.figures;

    GlmIterativeFit fit;
    fit.family = family;
    fit.weightsFlag = input.useWeights;
    fit.n = n;
    fit.k = k;
    // A design of ones alone is the intercept, which needs no design.
    fit.intercept = input.intercept || input.design == nullptr;
    fit.p = input.design == nullptr ? 0 : p;
    fit.design = input.design;
    fit.iterationLimit = input.iterationLimit == 0 ? 10 : input.iterationLimit;
    fit.tolerance = input.tolerance < kGlmEps ? 1.11022302462516E-15 : input.tolerance;
    // The caller's values are read where they are; only the weights, which a drop changes,
    // are copied, and only when they are in use.
    fit.y.values = input.response;
    fit.m.values = input.size;
    if (input.useOffset) {
        fit.offset.values = input.offset;
    }
    try {
        if (input.useWeights) {
            if (input.priorWeights != nullptr) {
                numeric::ReserveOnHugePages(fit.w.values, un);
                fit.w.values.assign(input.priorWeights, input.priorWeights + n);
            } else {
                numeric::AssignOnHugePages(fit.w.values, un, 1.0);
            }
        }
    } catch (const std::bad_alloc&) {
        result.fault = kGlmNoWorkStorage;
        return result;
    }

    result.fault = CheckFitData(input, fit);
    if (result.fault != kGlmFitted) {
        return result;
    }
    if (InterceptOnlyModel(input, logistic) && FitInterceptOnly(fit, figures, result)) {
        return result;
    }
    try {
        // An inactive observation is told by its weight.
        if (fit.active < n && fit.w.values.empty()) {
            numeric::AssignOnHugePages(fit.w.values, un, 1.0);
        }
        // The means and linear predictor are written whole before they are read; the scales
        // keep their last finite values, so they start at 0.
        numeric::ReserveOnHugePages(fit.mu.values, un);
        numeric::ReserveOnHugePages(fit.eta.values, un);
        numeric::ReserveOnHugePages(fit.ex.values, un);
        numeric::AssignOnHugePages(fit.d.values, un, 0.0);
        numeric::AssignOnHugePages(fit.e.values, un, 0.0);
        fit.beta.assign(static_cast<size_t>(k) + 1, 0.0);
        fit.s.assign(2 * static_cast<size_t>(k) + 1, 0.0);
        fit.workRows = GlmWorkRows(n, k);
        fit.work.assign(static_cast<size_t>(fit.workRows) * (static_cast<size_t>(k) + 1), 0.0);
    } catch (const std::bad_alloc&) {
        result.fault = kGlmNoWorkStorage;
        return result;
    }
    CentreAndScaleColumns(fit);
    if (logistic) {
        LogisticStartingValues(fit);
    } else {
        PoissonStartingValues(fit);
    }
    FitGlmIterative(fit);
    int32_t passes = fit.passes;
    if (!fit.droppedText.isEmpty()) {
        FitGlmIterative(fit);  // from where the first fit left, without the dropped rows
        passes += fit.passes;
    }

    result.deviance = fit.deviance;
    result.rank = fit.rank;
    result.iterations = passes;
    result.activeCount = fit.active;
    result.coefficients.assign(fit.beta.begin() + 1, fit.beta.end());
    result.weightsUsed = fit.weightsFlag;
    result.dropped = fit.dropped;
    result.droppedText = fit.droppedText;
    result.iterationLimitReached = fit.limitReached;
    result.rankChanged = fit.rankChanged;
    if (fit.status == 1 || fit.status == 2) {
        MapToGivenColumns(fit, result.coefficients.data());
        result.fault = fit.status == 1 ? kGlmBoundaryHit : kGlmDecompositionFailed;
        result.fittedMeans = Taken(fit.mu);
        TakeWeightsAndOffset(fit, figures, result);
        result.offset.clear();  // not among the figures of these codes
        return result;
    }
    result.fault = fit.status == 3   ? kGlmNotConverged
                   : fit.status == 4 ? kGlmRankChanged
                                     : kGlmFitted;

    // The per-observation figures are formed in the fit's own arrays, which the result then
    // takes over: at a million rows fresh storage costs more than a pass. The leverages go
    // where the linear predictor was, the residuals where the exponentials were.
    const std::vector<double> rows = ScaledSingularRows(fit);
    result.residualDf = fit.active - fit.rank;
    if (result.residualDf <= 0) {
        result.fault = kGlmNoResidualDf;
    }
    if (figures != GlmFigures::Means) {
        GlmObservations& leverages = fit.eta;
        if (result.residualDf <= 0) {
            std::fill(leverages.values.begin(), leverages.values.end(), MissingValue);
        } else {
            ComputeLeverages(fit, rows, leverages);
        }
        GlmObservations& residuals = fit.ex;
        ComputeDevianceResiduals(fit, residuals);
        result.leverages = Taken(leverages);
        result.devianceResiduals = Taken(residuals);
    }
    result.fittedMeans = Taken(fit.mu);
    if (figures == GlmFigures::All) {
        result.varianceScales = Taken(fit.d);
    }
    TakeWeightsAndOffset(fit, figures, result);

    MapFitToGivenColumns(fit, rows, result.coefficients, result.covariance);
    result.standardErrors.assign(static_cast<size_t>(k), 0.0);
    for (int32_t j = 1; j <= k; ++j) {
        const double v = result.covariance[static_cast<size_t>(j) * (j + 1) / 2 - 1];
        result.standardErrors[static_cast<size_t>(j) - 1] = v > 0 ? std::sqrt(v) : 0.0;
    }
    return result;
}

// The checks of a GlmFitInput's sizes, then its fit read in place with every figure.
GlmFitResult FitGlm(const GlmFitInput& input, int32_t family) {
    const bool logistic = family == kGlmLogistic;
    const auto un = static_cast<size_t>(std::max(input.n, 0));
    if (input.n >= 2 && input.p >= 1) {
        const bool sizesFit =
            input.design.size() == un * static_cast<size_t>(input.p) &&
            input.include.size() == static_cast<size_t>(input.p) && input.response.size() == un &&
            (input.size.size() == un || (!logistic && input.size.empty())) &&
            (!input.useWeights || input.priorWeights.empty() || input.priorWeights.size() == un) &&
            (!input.useOffset || input.offset.empty() || input.offset.size() == un);
        if (!sizesFit) {
            GlmFitResult result;
            result.fault = kGlmInvalidArguments;
            return result;
        }
    }
    auto given = [](const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); };
    GlmFitData data;
    data.intercept = input.intercept;
    data.useOffset = input.useOffset;
    data.useWeights = input.useWeights;
    data.n = input.n;
    data.p = input.p;
    data.design = input.design.data();
    data.include = input.include.data();
    data.k = input.k;
    data.response = input.response.data();
    data.size = given(input.size);
    data.priorWeights = given(input.priorWeights);
    data.offset = given(input.offset);
    data.tolerance = input.tolerance;
    data.iterationLimit = input.iterationLimit;
    data.figures = GlmFigures::All;
    return FitGlm(data, family);
}

}  // namespace

GlmSeparation FindLogisticSeparation(int32_t n, int32_t p, const std::vector<double>& design,
                                     const std::vector<double>& response,
                                     const std::vector<double>& trials,
                                     const std::vector<double>& priorWeights,
                                     const GlmFitResult& fit) {
    GlmSeparation out;
    auto at = [](const std::vector<double>& v, int32_t i, double absent) {
        return size_t(i) < v.size() ? v[size_t(i)] : absent;
    };
    // Probabilities within ten eps of 0 or 1 are numerically certain.
    constexpr double kNumericallyCertain = 10 * kGlmEps;
    // The preparation keeps responses off 0 and m by a few eps.
    constexpr double kCountRounding = 1e-9;
    out.found = !fit.dropped.empty();
    for (int32_t i = 0; i < n && !out.found; ++i) {
        const double m = at(trials, i, 1);
        if (!(m > 0) || !(at(priorWeights, i, 1) > 0) || size_t(i) >= fit.fittedMeans.size())
            continue;
        const double pi = fit.fittedMeans[size_t(i)] / m;
        out.found = pi < kNumericallyCertain || pi > 1 - kNumericallyCertain;
    }
    // Only an outcome with both responders and non-responders can be separated; one that
    // never varies is the fit's own case.
    bool anyHit = false, anyFail = false;
    for (int32_t i = 0; i < n; ++i) {
        const double m = at(trials, i, 1), y = at(response, i, 0);
        if (!(m > 0) || !(at(priorWeights, i, 1) > 0)) continue;
        anyHit = anyHit || y > kCountRounding * m;
        anyFail = anyFail || m - y > kCountRounding * m;
    }
    out.found = out.found && anyHit && anyFail;
    if (!out.found) return out;
    // Complete: no covariate pattern holds both outcomes, and the split is strict (a tie on
    // the dividing line leaves those observations uncertain). Dropped observations add a
    // deviance below the rounding of 1, so a limit of 0 is what is left of it.
    bool mixed = false;
    for (int32_t i = 0; i < n; ++i) {
        const double m = at(trials, i, 1), y = at(response, i, 0);
        if (m > 0 && at(priorWeights, i, 1) > 0)
            mixed = mixed || (y > kCountRounding * m && m - y > kCountRounding * m);
    }
    bool strict = false;
    for (int32_t c = 0; c < p; ++c) {
        double maxFail = -HUGE_VAL, minFail = HUGE_VAL, maxHit = -HUGE_VAL, minHit = HUGE_VAL;
        for (int32_t i = 0; i < n; ++i) {
            const double m = at(trials, i, 1), y = at(response, i, 0);
            if (!(m > 0) || !(at(priorWeights, i, 1) > 0)) continue;
            const double x = design[size_t(i) * size_t(p) + size_t(c)];
            if (y > kCountRounding * m) {
                maxHit = std::max(maxHit, x);
                minHit = std::min(minHit, x);
            }
            if (m - y > kCountRounding * m) {
                maxFail = std::max(maxFail, x);
                minFail = std::min(minFail, x);
            }
        }
        const bool varies = std::min(minHit, minFail) < std::max(maxHit, maxFail);
        if (varies && (maxFail <= minHit || maxHit <= minFail)) {
            out.columns.push_back(c);
            strict = strict || maxFail < minHit || maxHit < minFail;
        }
    }
    out.complete =
        !mixed &&
        (out.columns.empty() ? fit.deviance != MissingValue && fit.deviance < 1e-6 : strict);
    return out;
}

GlmFitResult FitLogisticRegression(const GlmFitInput& input) { return FitGlm(input, kGlmLogistic); }

GlmFitResult FitPoissonRegression(const GlmFitInput& input) { return FitGlm(input, kGlmPoisson); }

GlmFitResult FitLogisticRegression(const GlmFitData& data) { return FitGlm(data, kGlmLogistic); }

GlmFitResult FitPoissonRegression(const GlmFitData& data) { return FitGlm(data, kGlmPoisson); }

}  // namespace korvane::analyses::glm
