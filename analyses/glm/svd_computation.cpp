// svd_computation.cpp: singular value decomposition of the fit's triangular factor.
//
// Computes: R = U diag(s) V' for the k x k upper triangular R, with V' in R's place and,
// when asked, U'y.
// Method: rotations only. Each row of R beyond its superdiagonal is annihilated by right
// rotations, recorded as ratios in the annihilated places, and the triangle is restored by
// left rotations, applied at once to y (stage 1); V1' is formed from the records (stage 2);
// the bidiagonal is diagonalised by implicit-shift QR sweeps (Golub and Kahan, 1965; Golub
// and Van Loan, Matrix Computations, 8.6), scaled by its largest element, with deflation from
// the bottom, splitting at negligible superdiagonal elements and a chase beside a negligible
// diagonal element (stage 3).
// Accuracy: singular values to a small multiple of eps times the largest.
// Special cases: k = 1 and k = 2 need no stage-1 rotations; a zero R gives s = 0 and V' = I;
// 50 k sweeps in all, after which the unreduced block's order is reported.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/svd_computation.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/regression_kernels.h"

namespace korvane::analyses::glm {

using numeric::TransferSign;

namespace {

// Exact comparison is enough: a zero element yields exactly c = 1 and sn = 0, and skipping that
// rotation changes nothing.
bool IsIdentity(double c, double sn) { return c == 1 && sn == 0; }

double MaxOfTwoDoubles(double a, double b) { return a > b ? a : b; }

}  // namespace

void BidiagonalizeTriangular(int32_t k, ColumnMajorView a, double* s, double* e, int32_t transform,
                             double* y) {
    for (int32_t i = 1; i <= k - 2; ++i) {
        for (int32_t j = k; j >= i + 2; --j) {
            // Works leftwards, so row i gathers into a(i, i + 1). For the pair (3, 4) the rotation
            // is c = 0.6, sn = 0.8: a(i, j - 1) becomes 5 and a(i, j) keeps the ratio. Until the
            // last row is done, e and s are only scratch space for cosines and sines.
            GeneratePlaneRotation(a(i, j - 1), a(i, j), e[j - 1], s[j - 1]);
        }
        RotateTrailingBlock(k - i, 1, k - i, e, s, a, i);
        if (transform > 0 && MinOfTwoLongs(k, i + 1) > 0 && i + 1 < k) {
            // By now e and s hold the left rotations that replaced the right ones. They go to y in
            // the order they were generated, from k - 1 down to i + 1.
            for (int32_t p = k - 1; p >= i + 1; --p) {
                const double c = e[p];
                const double sn = s[p];
                if (IsIdentity(c, sn)) {
                    continue;
                }
                const double next = y[p + 1];
                y[p + 1] = c * next - sn * y[p];
                y[p] = sn * next + c * y[p];
            }
        }
    }
    // The bidiagonal can be copied out only now, because e and s carried rotations until here, and
    // it must be copied before stage 2 overwrites a.
    for (int32_t i = 1; i <= k - 1; ++i) {
        s[i] = a(i, i);
        e[i] = a(i, i + 1);
    }
    s[k] = a(k, k);
}

// Deferring the left rotations works because the one for rows pp and pp + 1 alters only columns
// from pp + 1 on, which the remaining right rotations, all further left, no longer touch.
void RotateTrailingBlock(int32_t q, int32_t lo, int32_t q2, double* cosines, double* sines,
                         ColumnMajorView a, int32_t offset) {
    // Right rotations from the right end towards the diagonal; each fill below the diagonal
    // is annihilated at once by a left rotation, whose application to the columns beyond is
    // deferred to the second phase.
    for (int32_t p = q2 - 1; p >= lo; --p) {
        const int32_t pp = offset + p;
        const double c = cosines[pp];
        const double sn = sines[pp];
        if (IsIdentity(c, sn)) {
            continue;
        }
        for (int32_t r = offset + 1; r <= pp; ++r) {
            const double x = a(r, pp + 1);
            a(r, pp + 1) = c * x - sn * a(r, pp);
            a(r, pp) = c * a(r, pp) + sn * x;
        }
        // The element below the diagonal was zero, so the right rotation leaves just this product
        // there. It is held in a local and never stored in a.
        double fill = sn * a(pp + 1, pp + 1);
        a(pp + 1, pp + 1) = c * a(pp + 1, pp + 1);
        // Overwrites the right rotation, already read into c and sn, with the left one. A skipped
        // identity stays in place and serves as its own left rotation.
        GeneratePlaneRotation(a(pp, pp), fill, cosines[pp], sines[pp]);
    }
    for (int32_t j = q; j >= lo + 1; --j) {
        const int32_t jj = offset + j;
        const int32_t h = MinOfTwoLongs(q2, j);
        // v carries the element shared by successive rotations. With h = 3 and lo = 1, p = 2
        // writes row 3, p = 1 writes row 2, and the final v goes to row 1.
        double v = a(offset + h, jj);
        for (int32_t p = h - 1; p >= lo; --p) {
            const int32_t pp = offset + p;
            const double c = cosines[pp];
            const double sn = sines[pp];
            const double x = a(pp, jj);
            a(pp + 1, jj) = c * v - sn * x;
            v = sn * v + c * x;
        }
        a(offset + lo, jj) = v;
    }
}

// Builds the product backwards, from the last row's rotations to the first's, so each step touches
// only the block i + 1 .. k, which holds V1' so far. Requires k >= 1, since a(1, 1) is set in
// every case.
void AccumulateRightRotations(int32_t k, ColumnMajorView a) {
    // Only w(1..2k-2) is ever used, so the vector is sized by k, not by the design's rows.
    std::vector<double> w(static_cast<size_t>(2 * k + 1), 0.0);
    if (k > 1) {
        a(k, k) = 1;
        a(k - 1, k) = 0;
        a(k, k - 1) = 0;
    }
    for (int32_t i = k - 2; i >= 1; --i) {
        a(i + 1, i + 1) = 1;
        a(i, i + 1) = 0;
        // The negated ratios give the transposed rotations.
        for (int32_t j = i + 2; j <= k; ++j) {
            // The ratio must be read before its place is cleared, as both share a(i, j). Cosines
            // go to w(j - 1) and sines to w(k + j - 2): for k = 4, places 2 and 3, then 5 and 6,
            // so they do not overlap.
            RotationFromRatio(-a(i, j), w[j - 1], w[k + j - 2]);
            a(i, j) = 0;
        }
        for (int32_t r = i + 1; r <= k; ++r) {
            a(r, i) = 0;
        }
        // Ascending p reverses the order in which stage 1 generated these rotations, as the
        // transposed product requires.
        for (int32_t p = i + 1; p <= k - 1; ++p) {
            const double c = w[p];
            const double sn = w[k + p - 1];
            if (IsIdentity(c, sn)) {
                continue;
            }
            for (int32_t r = i + 1; r <= k; ++r) {
                const double x = a(r, p + 1);
                a(r, p + 1) = c * x - sn * a(r, p);
                a(r, p) = c * a(r, p) + sn * x;
            }
        }
    }
    a(1, 1) = 1;
}

// Searches from the bottom up, so the split found is the lowest one and l + 1 .. m has no
// negligible element. An element is negligible at eps times its neighbours, or when it and they
// are all below tol: beside neighbours of 1, 1E-17 counts as zero.
void FindBidiagonalSplit(int32_t m, const double* d, const double* e, bool& zero, int32_t& l) {
    const double tol = kGlmTiny / kGlmEps;
    zero = false;
    auto negligible = [tol](double x, double reference) {
        return kGlmEps * reference >= x || MaxOfTwoDoubles(reference, x) < tol;
    };
    // Kept apart because the tests below read e[m - 1], which does not exist for m = 1.
    if (m == 1) {
        zero = std::fabs(d[1]) < tol;
        l = zero ? 1 : 0;
        return;
    }
    const double t = MaxOfTwoDoubles(std::fabs(d[m]), std::fabs(e[m - 1]));
    if (kGlmEps * t >= std::fabs(d[m]) || t < tol) {
        zero = true;
        l = m;
        return;
    }
    for (int32_t i = m - 1; i >= 2; --i) {
        const double a = MaxOfTwoDoubles(std::fabs(d[i]), std::fabs(d[i + 1]));
        if (negligible(std::fabs(e[i]), a)) {
            l = i;
            return;
        }
        const double b = MaxOfTwoDoubles(std::fabs(e[i]), std::fabs(e[i - 1]));
        if (negligible(std::fabs(d[i]), b)) {
            zero = true;
            l = i;
            return;
        }
    }
    // Index 1 stands outside the loop because d[1] has no superdiagonal element above it, so it is
    // compared with e[1] alone.
    if (negligible(std::fabs(e[1]), MaxOfTwoDoubles(std::fabs(d[1]), std::fabs(d[2])))) {
        l = 1;
        return;
    }
    if (negligible(std::fabs(d[1]), std::fabs(e[1]))) {
        zero = true;
        l = 1;
        return;
    }
    l = 0;
}

// Each rotation of columns j and m removes the element in column m but creates a new one a row
// higher, until row 1 is passed. d[m] itself is left unchanged, being negligible.
void ChaseLastSuperdiagonal(int32_t m, double* d, double* e, bool wantV, double* rc, double* rs) {
    if (m < 2) {
        return;
    }
    double f = e[m - 1];
    e[m - 1] = 0;
    double c = 1;
    double sn = 0;
    GeneratePlaneRotation(d[m - 1], f, c, sn);
    if (wantV) {
        rc[m - 1] = c;
        rs[m - 1] = sn;
    }
    for (int32_t j = m - 2; j >= 1; --j) {
        f = -sn * e[j];
        e[j] = c * e[j];
        GeneratePlaneRotation(d[j], f, c, sn);
        if (wantV) {
            rc[j] = c;
            rs[j] = sn;
        }
    }
}

// Forms the first column of B'B less the shifted eigenvalue, divided by dl, and takes the rotation
// that annihilates its second element.
void ShiftedFirstRotation(double dl, double el, double dm1, double dm, double em1, double& c,
                          double& sn) {
    const double q = std::pow(dm * em1, 2);
    double shift = 0;
    if (q != 0) {
        // The root takes the sign of b so that the sum does not cancel. For dm1 = 2, dm = 1, em1 =
        // 1: q = 1, b = 2, h = 4.236 and shift = 0.236, so the eigenvalue used is dm^2 - shift =
        // 0.764. When q = 0 the division is skipped, as h could be 0.
        const double b = (std::pow(em1, 2) + (dm1 - dm) * (dm1 + dm)) / 2;
        const double h = TransferSign(1.0, b) * std::sqrt(std::pow(b, 2) + q) + b;
        bool overflow = false;
        shift = SafeDivide(q, h, overflow);
    }
    double f = 1;
    double g = 0;
    // A zero dl cannot be divided by; f = 1 and g = 0 then give the identity rotation.
    if (dl != 0) {
        f = (1 - dm / dl) * (dl + dm) + shift / dl;
        g = el;
    }
    GeneratePlaneRotation(f, g, c, sn);
}

// Requires l < m. The starting rotation puts an element below the diagonal, and alternating left
// and right rotations push it down and out at the bottom. Both sets are recorded at l .. m - 1,
// the starting rotation being the first right one.
void BidiagonalQrSweep(int32_t l, int32_t m, double* d, double* e, double c0, double sn0,
                       bool wantY, double* lc, double* ls, bool wantV, double* rc, double* rs) {
    if (wantV) {
        rc[l] = c0;
        rs[l] = sn0;
    }
    double f = c0 * d[l] + sn0 * e[l];
    e[l] = c0 * e[l] - sn0 * d[l];
    d[l] = f;
    double g = sn0 * d[l + 1];
    d[l + 1] = c0 * d[l + 1];
    double c = 1;
    double sn = 0;
    for (int32_t i = l; i <= m - 2; ++i) {
        GeneratePlaneRotation(d[i], g, c, sn);
        if (wantY) {
            lc[i] = c;
            ls[i] = sn;
        }
        f = c * e[i] + sn * d[i + 1];
        d[i + 1] = c * d[i + 1] - sn * e[i];
        e[i] = f;
        // The left rotation has moved the bulge to row i, column i + 2; the next right rotation
        // removes it against e[i] and creates another below the diagonal.
        g = sn * e[i + 1];
        e[i + 1] = c * e[i + 1];
        GeneratePlaneRotation(e[i], g, c, sn);
        if (wantV) {
            rc[i + 1] = c;
            rs[i + 1] = sn;
        }
        f = c * d[i + 1] + sn * e[i + 1];
        e[i + 1] = c * e[i + 1] - sn * d[i + 1];
        d[i + 1] = f;
        g = sn * d[i + 2];
        d[i + 2] = c * d[i + 2];
    }
    // The last left rotation meets no further superdiagonal element, so no new bulge arises. For m
    // = l + 1 it is the only left rotation.
    GeneratePlaneRotation(d[m - 1], g, c, sn);
    if (wantY) {
        lc[m - 1] = c;
        ls[m - 1] = sn;
    }
    f = c * e[m - 1] + sn * d[m];
    d[m] = c * d[m] - sn * e[m - 1];
    e[m - 1] = f;
}

void DiagonalizeBidiagonal(int32_t k, double* d, double* e, int32_t transform, double* y,
                           int32_t ncv, ColumnMajorView v, int32_t& info) {
    const bool wantY = transform > 0;
    const bool wantV = ncv > 0;
    const auto size = static_cast<size_t>(k + 1);
    std::vector<double> lc(size, 0.0), ls(size, 0.0), rc(size, 0.0), rs(size, 0.0);

    double anorm = std::fabs(d[1]);
    for (int32_t i = 2; i <= k; ++i) {
        anorm = MaxOfThreeDoubles(anorm, std::fabs(d[i]), std::fabs(e[i - 1]));
    }
    // Elements are at most about 1 in size after this, which keeps the squares in the shift from
    // overflowing. A zero bidiagonal has nothing to scale and would divide by zero.
    if (anorm > 0) {
        ScaleVector(k, 1 / anorm, d);
        ScaleVector(k - 1, 1 / anorm, e);
    }
    int32_t m = k;
    int32_t sweeps = 1;
    // Only sweeps count towards the limit, not deflations: k = 3 allows 150 sweeps.
    while (m > 1 && sweeps <= 50 * k) {
        bool zero = false;
        int32_t l = 0;
        FindBidiagonalSplit(m, d, e, zero, l);
        const int32_t l1 = l + 1;
        if (zero && l == m) {
            ChaseLastSuperdiagonal(m, d, e, wantV, rc.data(), rs.data());
            if (wantV) {
                // The same column rotations act on rows j and m of V', in the descending order in
                // which they were generated.
                for (int32_t j = m - 1; j >= 1; --j) {
                    const double c = rc[j];
                    const double sn = rs[j];
                    if (IsIdentity(c, sn)) {
                        continue;
                    }
                    for (int32_t i = 1; i <= ncv; ++i) {
                        const double x = v(j, i);
                        v(j, i) = c * x + sn * v(m, i);
                        v(m, i) = c * v(m, i) - sn * x;
                    }
                }
            }
        }
        if (zero && l > 0 && l < m) {
            // With d[l] negligible, e[l] is rotated into d[l + 1]; the element this creates in row
            // l moves one column right at each step until it leaves the block.
            double f = e[l];
            e[l] = 0;
            double c = 1;
            double sn = 0;
            GeneratePlaneRotation(d[l + 1], f, c, sn);
            if (wantY) {
                lc[l] = c;
                // The sine is negated because here the lower row is the one that keeps the value,
                // so y can be updated below in the same form as after a sweep.
                ls[l] = -sn;
            }
            for (int32_t i = l + 1; i <= m - 1; ++i) {
                f = -sn * e[i];
                e[i] = c * e[i];
                GeneratePlaneRotation(d[i + 1], f, c, sn);
                if (wantY) {
                    lc[i] = c;
                    ls[i] = -sn;
                }
            }
            if (wantY) {
                for (int32_t i = l + 1; i <= m; ++i) {
                    const double cc = lc[i - 1];
                    const double t = ls[i - 1];
                    if (IsIdentity(cc, t)) {
                        continue;
                    }
                    const double x = y[i];
                    y[i] = cc * x - t * y[l];
                    y[l] = t * x + cc * y[l];
                }
            }
        }
        // After a chase e[l] is zero, so the block l1 .. m is already separate and can be swept in
        // the same pass.
        if (l1 < m) {
            double c0 = 1;
            double sn0 = 0;
            ShiftedFirstRotation(d[l1], e[l1], d[m - 1], d[m], e[m - 1], c0, sn0);
            BidiagonalQrSweep(l1, m, d, e, c0, sn0, wantY, lc.data(), ls.data(), wantV, rc.data(),
                              rs.data());
            if (wantY) {
                for (int32_t i = l1; i <= m - 1; ++i) {
                    const double c = lc[i];
                    const double sn = ls[i];
                    if (IsIdentity(c, sn)) {
                        continue;
                    }
                    const double x = y[i + 1];
                    y[i + 1] = c * x - sn * y[i];
                    y[i] = sn * x + c * y[i];
                }
            }
            if (wantV) {
                for (int32_t i = l1; i <= m - 1; ++i) {
                    const double c = rc[i];
                    const double sn = rs[i];
                    if (IsIdentity(c, sn)) {
                        continue;
                    }
                    for (int32_t j = 1; j <= ncv; ++j) {
                        const double x = v(i + 1, j);
                        v(i + 1, j) = c * x - sn * v(i, j);
                        v(i, j) = sn * x + c * v(i, j);
                    }
                }
            }
            ++sweeps;
        } else {
            // Reached when l is m - 1 or m: e[m - 1] is negligible or cleared, so d[m] is final
            // and the block shrinks by one.
            m = m - 1;
        }
    }
    if (anorm > 0) {
        ScaleVector(k, anorm, d);
        ScaleVector(k - 1, anorm, e);
    }
    // Only m .. k have converged; after a failure the values above them keep their sign and place.
    // The sign change goes to y, the U' side, and leaves V' alone.
    for (int32_t i = m; i <= k; ++i) {
        if (d[i] < 0) {
            d[i] = -d[i];
            if (wantY) {
                y[i] = -y[i];
            }
        }
    }
    // Selection into decreasing order; the first of equal largest values wins.
    std::vector<int32_t> target(size, 0);
    for (int32_t j = 1; j <= k; ++j) {
        target[j] = j;
    }
    for (int32_t j = m; j <= k; ++j) {
        int32_t p = j;
        for (int32_t i = j + 1; i <= k; ++i) {
            if (d[i] > d[p]) {
                p = i;
            }
        }
        // Records the swap partner of step j, not a final position: (1, 3, 2) gives target 2, then
        // 3, ending as (3, 2, 1).
        target[j] = p;
        if (p > j) {
            std::swap(d[j], d[p]);
        }
    }
    // Replays the same swaps in ascending order; another order would pair y and the rows of V'
    // with the wrong singular values.
    for (int32_t i = 1; i <= k; ++i) {
        if (target[i] != i) {
            if (wantY) {
                std::swap(y[i], y[target[i]]);
            }
            if (wantV) {
                for (int32_t j = 1; j <= ncv; ++j) {
                    std::swap(v(i, j), v(target[i], j));
                }
            }
        }
    }
    info = m == 1 ? 0 : m;
}

// The stages depend on their order: stage 1 leaves the rotation records in a, stage 2 turns them
// into V1' there, and stage 3 multiplies its right rotations onto those rows, with a passed as v.
void ComputeTriangularSvd(int32_t k, ColumnMajorView a, int32_t transform, double* y, double* s,
                          int32_t& failure) {
    // Only e(1..k) is ever used, so the vector is sized by k, not by the design's rows.
    std::vector<double> e(static_cast<size_t>(2 * k + 1), 0.0);
    BidiagonalizeTriangular(k, a, s, e.data(), transform, y);
    AccumulateRightRotations(k, a);
    int32_t info = 0;
    DiagonalizeBidiagonal(k, s, e.data(), transform, y, k, a, info);
    failure = info;
}

}  // namespace korvane::analyses::glm
