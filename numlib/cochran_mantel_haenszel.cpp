// cochran_mantel_haenszel.cpp: generalised Cochran-Mantel-Haenszel statistics over strata of
// r x c tables (GENCMH and its engine).
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: for ISTAT 1 general association, 2 row mean scores differ, 3 nonzero correlation:
//           each stratum's statistic, degrees of freedom and upper-tail P, and the pooled
//           statistic Q = G' V^- G with its rank as degrees of freedom.
// Method:   Landis, Heyman & Koch, "Average partial association in three-way contingency
//           tables", Int. Statist. Rev. 46 (1978) 237-254: differences of observed and expected
//           counts with their covariance under the hypothesis given the margins, summed over
//           strata; the quadratic form through a Cholesky factor of the pooled covariance
//           whose dependent directions are dropped (MXFAC, MXINV).
// Accuracy: sums of products of counts; the quadratic form is as accurate as the factor.
// Special cases: strata with total below sqrt(eps) give MissingValue rows and no pooling;
//           strata of total 1 are reported but not pooled; a singular pooled covariance gives
//           its rank as degrees of freedom (rank 0: MissingValue P). Supplied scores that are
//           all equal carry no information: IFAULT 10 (columns) or 12 (rows), nothing
//           computed. NaN or MissingValue counts: IFAULT 13 and MissingValue results.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "numlib/chi_square_distribution.h"
#include "numlib/korvane.h"
#include "numlib/numlib_internal.h"

namespace korvane::numlib {
namespace {

constexpr double kTol = 1.4901161193847656e-08;  // sqrt(DPMACH(5))
constexpr double kTol2 = 2.220446049250313e-14;  // 100 * DPMACH(5), pivots of MXFAC

struct Engine {
    int32_t ndim = 0;
    const int32_t* dims = nullptr;
    const double* table = nullptr;
    int32_t irow = 0, icol = 0, istat = 0, icscr = 0, irscr = 0;
    double* cscore = nullptr;
    double* rscore = nullptr;
    double* result = nullptr;
    int32_t ldr = 0;
    int32_t nr = 0, nc = 0, nstrat = 0;
    int64_t ntot = 0;
    std::vector<int64_t> bases;  // first cell of each stratum, in walk order
    int64_t rstride = 0, cstride = 0;
};

double& Res(Engine& e, int32_t s, int32_t col) {
    return e.result[static_cast<std::size_t>(col) * e.ldr + s];
}

void SetRow(Engine& e, int32_t s, double stat, double df, double p) {
    Res(e, s, 0) = stat;
    Res(e, s, 1) = df;
    Res(e, s, 2) = p;
}

void SetMissing(Engine& e, int32_t s) { SetRow(e, s, kMissingValue, kMissingValue, kMissingValue); }

double ChiP(double x, double df) { return CHIVALP(x, df); }

// Scores of type 2..5 from n marginal totals; g is the grand total of the cells.
void DeriveScores(int32_t type, int32_t n, const double* totals, double g, double* scores) {
    if (type == 5) {
        scores[0] = 1.0 - totals[0] / g;
        double rem = g;
        for (int32_t k = 1; k < n; ++k) {
            rem -= totals[k - 1];
            scores[k] = rem == 0.0 ? kMissingValue : scores[k - 1] - totals[k] / rem;
        }
        return;
    }
    double before = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const double midrank = before + (totals[k] + 1.0) * 0.5;
        scores[k] = type == 3 ? midrank : midrank / g;
        before += totals[k];
    }
}

void StratumTable(const Engine& e, int32_t s, std::vector<double>& wtab) {
    for (int32_t j = 0; j < e.nc; ++j)
        for (int32_t i = 0; i < e.nr; ++i)
            wtab[static_cast<std::size_t>(j) * e.nr + i] =
                e.table[e.bases[s] + i * e.rstride + j * e.cstride];
}

// Quadratic form D' A^- D for symmetric non-negative definite A (n x n, leading dimension
// lda): the pooled statistic and its rank.
void QuadraticForm(int32_t n, const double* a, int32_t lda, const double* dvec, double* stat,
                   int32_t* rank, int32_t* ifault) {
    std::vector<double> r(static_cast<std::size_t>(n) * n, 0.0), rinv(r.size(), 0.0), y(n, 0.0);
    std::vector<double> d(dvec, dvec + n);
    const int32_t ldn = n, one = 1, mode = 2;
    MXFAC(&n, a, &lda, &kTol2, rank, r.data(), &ldn, ifault);
    MXINV(&n, r.data(), &ldn, &one, d.data(), &ldn, &mode, rank, y.data(), &ldn, rinv.data(), &ldn,
          ifault);
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) sum += y[k] * y[k];
    *stat = sum;
}

// Column totals of one stratum's table into col; returns the stratum total.
double ColumnTotals(const std::vector<double>& wtab, int32_t nr, int32_t nc,
                    std::vector<double>& col) {
    double n = 0.0;
    for (int32_t j = 0; j < nc; ++j) {
        col[j] = 0.0;
        for (int32_t i = 0; i < nr; ++i) col[j] += wtab[j * nr + i];
        n += col[j];
    }
    return n;
}

// Row totals of one stratum's table into row.
void RowTotals(const std::vector<double>& wtab, int32_t nr, int32_t nc, std::vector<double>& row) {
    for (int32_t i = 0; i < nr; ++i) {
        row[i] = 0.0;
        for (int32_t j = 0; j < nc; ++j) row[i] += wtab[j * nr + i];
    }
}

// Totals below the tolerance are empty lines and become exact zeros; returns the lines left.
int32_t DropEmpty(std::vector<double>& totals) {
    int32_t left = static_cast<int32_t>(totals.size());
    for (double& t : totals)
        if (t < kTol) {
            t = 0.0;
            --left;
        }
    return left;
}

// Mean and variance of scores over the lines of a stratum, weighted by their totals. They are
// taken about the first scored line's score, the mean corrected in a second pass (Chan, Golub
// and LeVeque, Am. Stat. 37 (1983) 242-247), so that a score's deviation, Deviation(score),
// is exact for scores beside a common offset such as calendar years.
struct ScoreMoments {
    double shift = 0.0, centred = 0.0, var = 0.0;
    double Deviation(double score) const { return (score - shift) - centred; }

    ScoreMoments(const double* scores, const std::vector<double>& totals, double n) {
        const auto lines = static_cast<int32_t>(totals.size());
        bool any = false;
        for (int32_t k = 0; k < lines && !any; ++k)
            if (totals[k] != 0.0) {
                shift = scores[k];
                any = true;
            }
        for (int32_t k = 0; k < lines; ++k)
            if (totals[k] != 0.0)
                centred += (scores[k] - shift) * totals[k] / n;  // zero totals add nothing
        double correction = 0.0;
        for (int32_t k = 0; k < lines; ++k)
            if (totals[k] != 0.0) correction += Deviation(scores[k]) * totals[k] / n;
        centred += correction;
        for (int32_t k = 0; k < lines; ++k)
            if (totals[k] != 0.0)
                var += Deviation(scores[k]) * Deviation(scores[k]) * totals[k] / n;
    }
};

// The pooled row from the summed differences d and their covariance v (m x m).
void PoolQuadraticForm(Engine& e, int32_t m, const double* v, const double* d, int32_t* ifault) {
    double stat = 0.0;
    int32_t rank = 0;
    QuadraticForm(m, v, m, d, &stat, &rank, ifault);
    SetRow(e, e.nstrat, stat, rank, rank > 0 ? ChiP(stat, rank) : kMissingValue);
}

// Runs body(s, n) on each stratum whose total n is not negligible, with its table in wtab and
// its column totals in col; the others get MissingValue rows. Returns how many strata ran.
template <typename Body>
int32_t ForEachStratum(Engine& e, std::vector<double>& wtab, std::vector<double>& col, Body body) {
    int32_t valid = 0;
    for (int32_t s = 0; s < e.nstrat; ++s) {
        StratumTable(e, s, wtab);
        const double n = ColumnTotals(wtab, e.nr, e.nc, col);
        if (n < kTol) {
            SetMissing(e, s);
            continue;
        }
        ++valid;
        body(s, n);
    }
    return valid;
}

void GeneralAssociation(Engine& e, int32_t* ifault) {
    const int32_t nr = e.nr, nc = e.nc, m = (nr - 1) * (nc - 1);
    std::vector<double> wtab(static_cast<std::size_t>(nr) * nc), col(nc), row(nr);
    std::vector<double> g(m, 0.0), gsum(m, 0.0), v(static_cast<std::size_t>(m) * m, 0.0);
    std::vector<double> vsum(v.size(), 0.0), rw(static_cast<std::size_t>(nr) * nr),
        cw(static_cast<std::size_t>(nc) * nc);
    const int32_t valid = ForEachStratum(e, wtab, col, [&](int32_t s, double n) {
        const int32_t c = DropEmpty(col);
        RowTotals(wtab, nr, nc, row);
        const int32_t r = DropEmpty(row);
        double x2 = 0.0;
        for (int32_t i = 0; i < nr; ++i)
            for (int32_t j = 0; j < nc; ++j)
                if (row[i] > kTol && col[j] > kTol) {
                    const double ex = row[i] * col[j] / n;
                    const double dlt = wtab[j * nr + i] - ex;
                    x2 += dlt * dlt / ex;
                }
        const double stat = (n - 1.0) / n * x2, df = static_cast<double>(c - 1) * (r - 1);
        SetRow(e, s, stat, df, df >= kTol ? ChiP(stat, df) : kMissingValue);
        if (n == 1.0) return;  // no variance to pool
        // Covariance pattern: Kronecker product of the row and column multinomial parts.
        for (int32_t i = 0; i < nr - 1; ++i)
            for (int32_t k = 0; k < nr - 1; ++k)
                rw[k * (nr - 1) + i] = row[i] / n * (i == k ? 1.0 : 0.0) - row[i] / n * row[k] / n;
        for (int32_t j = 0; j < nc - 1; ++j)
            for (int32_t l = 0; l < nc - 1; ++l)
                cw[l * (nc - 1) + j] = col[j] / n * (j == l ? 1.0 : 0.0) - col[j] / n * col[l] / n;
        const double scale = n * n / (n - 1.0);
        for (int32_t i = 0; i < nr - 1; ++i)
            for (int32_t j = 0; j < nc - 1; ++j) {
                const int32_t u = i * (nc - 1) + j;
                g[u] = wtab[j * nr + i] - row[i] * col[j] / n;
                gsum[u] += g[u];
                for (int32_t k = 0; k < nr - 1; ++k)
                    for (int32_t l = 0; l < nc - 1; ++l) {
                        const int32_t w = k * (nc - 1) + l;
                        vsum[static_cast<std::size_t>(w) * m + u] +=
                            scale * rw[k * (nr - 1) + i] * cw[l * (nc - 1) + j];
                    }
            }
    });
    if (valid == 0) {
        SetMissing(e, e.nstrat);
        return;
    }
    PoolQuadraticForm(e, m, vsum.data(), gsum.data(), ifault);
}

void RowMeanScores(Engine& e, int32_t* ifault) {
    const int32_t nr = e.nr, nc = e.nc;
    std::vector<double> wtab(static_cast<std::size_t>(nr) * nc), col(nc), row(nr), f(nr);
    std::vector<double> dsum(nr, 0.0), vsum(static_cast<std::size_t>(nr) * nr, 0.0);
    const int32_t valid = ForEachStratum(e, wtab, col, [&](int32_t s, double n) {
        RowTotals(wtab, nr, nc, row);
        const int32_t r = DropEmpty(row);
        if (e.icscr >= 3) DeriveScores(e.icscr, nc, col.data(), n, e.cscore);
        const double* a = e.cscore;
        const ScoreMoments moments(a, col, n);
        const double var = moments.var;
        // f holds each row's mean score as a deviation from the stratum's mean.
        double between = 0.0;
        for (int32_t i = 0; i < nr; ++i) {
            f[i] = 0.0;
            if (row[i] >= kTol) {
                for (int32_t j = 0; j < nc; ++j)
                    if (wtab[j * nr + i] != 0.0) f[i] += moments.Deviation(a[j]) * wtab[j * nr + i];
                f[i] /= row[i];
            }
            between += f[i] * f[i] * row[i] / n;
        }
        if (var > kTol) {
            const double stat = (n - 1.0) * between / var;
            SetRow(e, s, stat, r - 1, r - 1 > kTol ? ChiP(stat, r - 1) : kMissingValue);
        } else {
            SetRow(e, s, 0.0, 0.0, kMissingValue);
        }
        if (n == 1.0) return;
        const double scale = var * n * n / (n - 1.0);
        for (int32_t i = 0; i < nr; ++i) {
            for (int32_t k = 0; k < nr; ++k)
                vsum[static_cast<std::size_t>(k) * nr + i] +=
                    scale * (row[i] / n * (i == k ? 1.0 : 0.0) - row[i] * row[k] / (n * n));
            dsum[i] += f[i] * row[i];
        }
    });
    if (valid == 0) {
        SetMissing(e, e.nstrat);
        return;
    }
    // Contrasts with the last row remove the one linear dependence of the row differences.
    const int32_t m = nr - 1;
    std::vector<double> d(m), v(static_cast<std::size_t>(m) * m);
    auto at = [&](int32_t i, int32_t k) { return vsum[static_cast<std::size_t>(k) * nr + i]; };
    for (int32_t i = 0; i < m; ++i) {
        d[i] = dsum[i] - dsum[nr - 1];
        for (int32_t k = 0; k < m; ++k)
            v[static_cast<std::size_t>(k) * m + i] =
                at(i, k) - at(nr - 1, k) - at(i, nr - 1) + at(nr - 1, nr - 1);
    }
    PoolQuadraticForm(e, m, v.data(), d.data(), ifault);
}

void Correlation(Engine& e) {
    const int32_t nr = e.nr, nc = e.nc;
    std::vector<double> wtab(static_cast<std::size_t>(nr) * nc), col(nc), row(nr);
    double ssum = 0.0, vsum = 0.0;
    ForEachStratum(e, wtab, col, [&](int32_t s, double n) {
        RowTotals(wtab, nr, nc, row);
        if (e.irscr >= 3) DeriveScores(e.irscr, nr, row.data(), n, e.rscore);
        if (e.icscr >= 3) DeriveScores(e.icscr, nc, col.data(), n, e.cscore);
        const double* a = e.cscore;
        const double* b = e.rscore;
        const ScoreMoments ma(a, col, n), mb(b, row, n);
        const double va = ma.var, vb = mb.var;
        double cov = 0.0;
        for (int32_t i = 0; i < nr; ++i)
            for (int32_t j = 0; j < nc; ++j)
                if (wtab[j * nr + i] != 0.0)
                    cov += mb.Deviation(b[i]) * ma.Deviation(a[j]) * wtab[j * nr + i] / n;
        if (va > kTol && vb > kTol) {
            const double stat = (n - 1.0) * cov * cov / (va * vb);
            SetRow(e, s, stat, 1.0, ChiP(stat, 1.0));
        } else {
            SetRow(e, s, 0.0, 0.0, kMissingValue);
        }
        if (n == 1.0) return;
        ssum += n * cov;
        vsum += n * n * va * vb / (n - 1.0);
    });
    if (vsum > kTol) {
        SetRow(e, e.nstrat, ssum * ssum / vsum, 1.0, ChiP(ssum * ssum / vsum, 1.0));
    } else {
        SetMissing(e, e.nstrat);
    }
}

bool AllEqual(const double* x, int32_t n) {
    for (int32_t k = 1; k < n; ++k)
        if (x[k] != x[0]) return false;
    return true;
}

}  // namespace

// The engine's entry: any two dimensions of an NDIM-way table as rows and columns, the rest as
// strata. RESULT (LDR x 3) receives each stratum's row and the pooled row NSTRAT + 1.
void CmhExec(int32_t ndim, const int32_t* dims, const double* table, int32_t irow, int32_t icol,
             int32_t istat, int32_t icscr, int32_t irscr, double* cscore, double* rscore,
             double* result, int32_t ldr, int32_t* ifault) {
    *ifault = 0;
    if (ndim <= 1) {
        *ifault = 1;
        return;
    }
    if (irow < 1 || irow > ndim) {
        *ifault = 2;
        return;
    }
    if (icol < 1 || icol > ndim) {
        *ifault = 3;
        return;
    }
    if (istat < 1 || istat > 3) {
        *ifault = 4;
        return;
    }
    for (int32_t d = 0; d < ndim; ++d)
        if (dims[d] < 1) {
            *ifault = 5;
            return;
        }
    Engine e{};
    e.ndim = ndim;
    e.dims = dims;
    e.table = table;
    e.irow = irow;
    e.icol = icol;
    e.istat = istat;
    e.icscr = icscr;
    e.irscr = irscr;
    e.cscore = cscore;
    e.rscore = rscore;
    e.result = result;
    e.ldr = ldr;
    e.nr = dims[irow - 1];
    e.nc = dims[icol - 1];
    if (e.nr <= 1) {
        *ifault = 6;
        return;
    }
    if (e.nc <= 1) {
        *ifault = 7;
        return;
    }
    e.ntot = 1;
    for (int32_t d = 0; d < ndim; ++d) e.ntot *= dims[d];
    e.nstrat = static_cast<int32_t>(e.ntot / (static_cast<int64_t>(e.nr) * e.nc));
    if (ldr <= e.nstrat) {
        *ifault = 8;
        return;
    }
    if (icscr < 0 || icscr > 5) {
        *ifault = 9;
        return;
    }
    if ((istat == 2 || istat == 3) && icscr == 0 && AllEqual(cscore, e.nc)) {
        *ifault = 10;
        return;
    }
    if (irscr < 0 || irscr > 5) {
        *ifault = 11;
        return;
    }
    if (istat == 3 && irscr == 0 && AllEqual(rscore, e.nr)) {
        *ifault = 12;
        return;
    }
    for (int64_t k = 0; k < e.ntot; ++k)
        if (!(table[k] >= 0.0) || table[k] == kMissingValue) {
            *ifault = 13;
            return;
        }
    std::vector<int64_t> stride(ndim);
    stride[ndim - 1] = 1;
    for (int32_t d = ndim - 2; d >= 0; --d) stride[d] = stride[d + 1] * dims[d + 1];
    e.rstride = stride[irow - 1];
    e.cstride = stride[icol - 1];
    try {
        // Strata in walk order: the last stratum dimension changes fastest.
        std::vector<int32_t> idx(ndim, 1);
        e.bases.reserve(e.nstrat);
        for (int32_t s = 0; s < e.nstrat; ++s) {
            if (s > 0) {
                for (int32_t d = ndim - 1; d >= 0; --d) {
                    if (d == irow - 1 || d == icol - 1 || idx[d] >= dims[d]) continue;
                    for (int32_t q = d + 1; q < ndim; ++q) idx[q] = 1;
                    ++idx[d];
                    break;
                }
            }
            int64_t base = 0;
            for (int32_t d = 0; d < ndim; ++d)
                if (d != irow - 1 && d != icol - 1) base += (idx[d] - 1) * stride[d];
            e.bases.push_back(base);
        }
        if (istat == 1) {
            GeneralAssociation(e, ifault);
            return;
        }
        // Pooled scores, derived once before the statistic.
        auto pooled_scores = [&](int32_t type, int32_t n, int64_t step, double* scores) {
            if (type == 1)
                for (int32_t k = 0; k < n; ++k) scores[k] = k + 1;
            if (type != 2) return;
            std::vector<double> totals(n, 0.0);
            double g = 0.0;
            for (int64_t k = 0; k < e.ntot; ++k) {
                totals[(k / step) % n] += table[k];
                g += table[k];
            }
            DeriveScores(2, n, totals.data(), g, scores);
        };
        pooled_scores(icscr, e.nc, e.cstride, cscore);
        if (istat == 2) {
            RowMeanScores(e, ifault);
            return;
        }
        pooled_scores(irscr, e.nr, e.rstride, rscore);
        Correlation(e);
    } catch (const std::bad_alloc&) {
        *ifault = istat == 1 ? 9 : (istat == 2 ? 10 : 14);
    }
}

}  // namespace korvane::numlib

extern "C" void GENCMH(const int32_t* nstrat, const int32_t* nrow, const int32_t* ncol,
                       const double* table, const double* cscore, const double* rscore,
                       const int32_t* istat, double* stat, double* df, double* p, int32_t* ifault) {
    using korvane::numlib::kMissingValue;
    *stat = *df = *p = kMissingValue;  // carried out when nothing is computed
    if (*nstrat < 1) {
        *ifault = 5;  // a dimension size below 1
        return;
    }
    const int32_t dims[3] = {*ncol, *nstrat, *nrow};
    const int32_t ldr = *nstrat + 1;
    std::vector<double> cs, rs, result;
    try {
        cs.assign(cscore, cscore + std::max(*ncol, 0));
        rs.assign(rscore, rscore + std::max(*nrow, 0));
        result.assign(static_cast<std::size_t>(ldr) * 3, kMissingValue);
    } catch (const std::bad_alloc&) {
        *ifault = 9;
        return;
    }
    korvane::numlib::CmhExec(3, dims, table, 3, 1, *istat, 0, 0, cs.data(), rs.data(),
                             result.data(), ldr, ifault);
    if (*ifault != 0 && result[*nstrat] == kMissingValue) return;
    *stat = result[*nstrat];
    *df = result[ldr + *nstrat];
    *p = result[2 * ldr + *nstrat];
}
