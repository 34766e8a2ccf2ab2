// cox_fit_computation.cpp: the proportional-hazards engine.
//
// Computes:  the coefficients maximising the stratified Cox partial log-likelihood with
//            Breslow's rule for tied event times, their covariance, standard errors and z
//            values, and per observation the Breslow cumulative baseline hazard at its time,
//            the survival exp(-H), the Cox-Snell value r H, the risk scores and the leverage
//            of each event.
// Method:    Newton-Raphson with step halving (outer-product information until the relative
//            change falls below 0.1, the observed information after); one pass per
//            evaluation over the observations ordered by stratum and descending time, with
//            cumulative risk-set sums (Kalbfleisch and Prentice 2002, ch. 4); the information
//            is factorised by a Cholesky decomposition with rank detection, covariates
//            constant within every stratum or aliased get a zero step. The fit works on the
//            covariates centred on their (two-pass) means and scaled by powers of two near
//            their spreads, and returns the figures in the covariates' own units.
// Accuracy:  the relative change of the log-likelihood below the tolerance (default 1E-4),
//            then Newton steps until no coefficient moves by more than 1E-10 of itself (or
//            of 1); the covariance is taken at the coefficients returned.
// Special cases: risk exponents are clamped to [-30, 30]; observations with a missing time,
//            weight, code, stratum or covariate, a weight of 0 or a code of 2 or 3 are left
//            out of the fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_fit_computation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <utility>

#include "numeric/huge_pages.h"
#include "numeric/shifted_sums.h"

namespace korvane::analyses::cox {

namespace {

constexpr double kClamp = 30;
// How many positions ahead a walk in processing order fetches what it reads or writes by
// observation number: enough to overlap the cache misses of a million rows.
constexpr int32_t kAhead = 16;
// A Newton step this small relative to its coefficient (or to 1) leaves it settled: the
// remaining error is of the order of its square.
constexpr double kSettledStep = 1e-10;

double Clamp(double v) { return std::clamp(v, -kClamp, kClamp); }

// Overflow-safe norm of the first k elements of column c of the row-major n x n matrix u.
double ScaledColumnNorm(int32_t k, const std::vector<double>& u, int32_t n, int32_t c) {
    if (k < 1) return 0;
    double scale = 0, q = 1;
    for (int32_t i = 0; i < k; ++i) {
        const double a = std::fabs(u[size_t(i * n + c)]);
        if (a == 0) continue;
        if (a <= scale) {
            q += (a / scale) * (a / scale);
        } else {
            q = 1 + q * (scale / a) * (scale / a);
            scale = a;
        }
    }
    return scale * std::sqrt(q);
}

void ClearRowAndColumn(std::vector<double>& a, int32_t m, int32_t i) {
    for (int32_t k = 0; k < m; ++k) {
        a[size_t(i * m + k)] = 0;
        a[size_t(k * m + i)] = 0;
    }
}

// R'y = s by forward substitution, zero where the diagonal is zero.
void SolveTransposed(const std::vector<double>& r, int32_t m, std::vector<double>& s) {
    for (int32_t i = 0; i < m; ++i) {
        const double d = r[size_t(i * m + i)];
        if (d == 0) {
            s[size_t(i)] = 0;
            continue;
        }
        double t = s[size_t(i)];
        for (int32_t k = 0; k < i; ++k) t -= r[size_t(k * m + i)] * s[size_t(k)];
        s[size_t(i)] = t / d;
    }
}

// R x = y by back substitution, zero where the diagonal is zero.
void SolveUpper(const std::vector<double>& r, int32_t m, std::vector<double>& y) {
    for (int32_t i = m - 1; i >= 0; --i) {
        const double d = r[size_t(i * m + i)];
        if (d == 0) {
            y[size_t(i)] = 0;
            continue;
        }
        double t = y[size_t(i)];
        for (int32_t k = i + 1; k < m; ++k) t -= r[size_t(i * m + k)] * y[size_t(k)];
        y[size_t(i)] = t / d;
    }
}

// (R'R) inverse, with zero rows and columns where the diagonal of R is zero.
std::vector<double> InverseFromFactor(const std::vector<double>& r, int32_t m) {
    std::vector<double> inv(size_t(m * m), 0.0);
    std::vector<double> e(static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j) {
        if (r[size_t(j * m + j)] == 0) continue;
        std::fill(e.begin(), e.end(), 0.0);
        e[size_t(j)] = 1;
        SolveTransposed(r, m, e);
        SolveUpper(r, m, e);
        for (int32_t i = 0; i < m; ++i) inv[size_t(i * m + j)] = e[size_t(i)];
    }
    return inv;
}

int32_t RoundedCode(double v) { return int32_t(std::nearbyint(v)); }

// Observation checks: -1 marks a dropped observation. Returns the fault of the last error.
int32_t CheckObservations(const CoxFitData& in, int32_t n, std::vector<int32_t>& stratum) {
    int32_t errors = 0;
    int32_t fault = 0;
    for (int32_t i = 0; i < n && errors <= 10; ++i) {
        stratum[size_t(i)] = 0;
        if (in.weight != nullptr) {
            const double w = in.weight[size_t(i)];
            if (w == MissingValue) {
                stratum[size_t(i)] = -1;
            } else if (w < 0) {
                fault = int32_t(CoxFault::NegativeWeight);
                errors += 2;
            } else if (w == 0) {
                stratum[size_t(i)] = -1;
            }
        }
        if (in.censoring != nullptr) {
            const double c = in.censoring[size_t(i)];
            if (c == MissingValue) {
                stratum[size_t(i)] = -1;
            } else {
                const int32_t code = std::fabs(c) > 1e9 ? -1 : RoundedCode(c);
                if (code < 0 || code > 3) {
                    fault = int32_t(CoxFault::BadCensoringCode);
                    ++errors;
                } else if (code >= 2) {
                    stratum[size_t(i)] = -1;
                }
            }
        }
        if (in.time[size_t(i)] == MissingValue) stratum[size_t(i)] = -1;
        // A stratum that is not known takes the observation out rather than pooling the
        // unknowns into a stratum of their own.
        if (in.stratum != nullptr && in.stratum[size_t(i)] == MissingValue) stratum[size_t(i)] = -1;
    }
    return fault;
}

}  // namespace

double SafeDivide(double a, double b) {
    if (a == MissingValue || b == MissingValue) return MissingValue;
    constexpr double kTiny = 2.2250738585072E-308, kHuge = 1.79769313486231E+308;
    if (std::fabs(b) > 1) return kTiny * std::fabs(b) > std::fabs(a) ? 0 : a / b;
    if (kHuge * std::fabs(b) > std::fabs(a)) return a / b;
    if (a == 0) return MissingValue;
    const bool negative = (a < 0) != (b < 0);
    return negative ? -kHuge : kHuge;
}

int32_t CholeskyFactor(int32_t n, const std::vector<double>& a, std::vector<double>& u, double eta,
                       int32_t& rank) {
    if (eta < 0 || eta > 1) return 1;
    u.assign(size_t(n * n), 0.0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i; j < n; ++j) u[size_t(i * n + j)] = a[size_t(i * n + j)];
    rank = 0;
    int32_t failing = -1;
    for (int32_t j = 0; j < n; ++j) {
        double s = 0;
        const double x = eta * std::sqrt(std::fabs(u[size_t(j * n + j)]));
        for (int32_t k = 0; k < j; ++k) {
            double t = u[size_t(k * n + j)];
            for (int32_t i = 0; i < k; ++i) t -= u[size_t(i * n + k)] * u[size_t(i * n + j)];
            const double ukk = u[size_t(k * n + k)];
            if (ukk == 0) {
                if (failing < 0 && std::fabs(t) > x * ScaledColumnNorm(k, u, n, k)) failing = j;
                u[size_t(k * n + j)] = 0;
            } else {
                u[size_t(k * n + j)] = t / ukk;
                s += u[size_t(k * n + j)] * u[size_t(k * n + j)];
            }
        }
        const double ujj = u[size_t(j * n + j)];
        double d = ujj - s;
        if (std::fabs(d) <= eta * std::fabs(ujj)) {
            d = 0;
        } else if (d >= 0) {
            ++rank;
        } else {
            d = 0;
            if (failing < 0) failing = j;
        }
        u[size_t(j * n + j)] = std::sqrt(d);
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < i; ++j) u[size_t(i * n + j)] = 0;
    return failing >= 0 ? 2 : 0;
}

namespace {

void LayOut(CoxFitState& st) {
    const int32_t n = st.n;
    const size_t M = size_t(st.m);
    std::vector<int32_t>& obs = st.laidObservation;
    obs.clear();
    for (int32_t pos = 0; pos < n; ++pos) {
        const int32_t k = st.order[size_t(pos)];
        if (st.stratum[size_t(k)] >= 0) obs.push_back(k);
    }
    const size_t used = obs.size();
    // One array at a time: each gather then reads one array out of sequence, not all at once.
    // Appended, not cleared first: each value is written once.
    auto gather = [&](auto& to, const auto& from) {
        to.clear();
        numeric::ReserveOnHugePages(to, used);
        for (size_t p = 0; p < used; ++p) to.push_back(from[size_t(obs[p])]);
    };
    gather(st.laidCode, st.code);
    gather(st.laidStratum, st.stratum);
    gather(st.laidTies, st.ties);
    if (st.weight.empty())
        numeric::AssignOnHugePages(st.laidWeight, used, 1.0);
    else
        gather(st.laidWeight, st.weight);
    if (st.splitScore.empty())
        st.laidSplitScore.clear();
    else
        gather(st.laidSplitScore, st.splitScore);
    st.laidX.clear();
    st.laidCentred.clear();
    numeric::ReserveOnHugePages(st.laidX, used * M);
    numeric::ReserveOnHugePages(st.laidCentred, used * M);
    for (size_t p = 0; p < used; ++p) {
        const double* x = &st.x[size_t(obs[p]) * M];
        for (size_t j = 0; j < M; ++j) {
            st.laidX.push_back(x[j]);
            st.laidCentred.push_back(x[j] - st.means[j]);
        }
    }
    st.laidOut = true;
    st.unsplitRatio = std::numeric_limits<double>::quiet_NaN();
}

// Whether the splitting rule divides some stratum, read from the layout: between two
// neighbouring events of a stratum the later one's score and all after it exceed the ratio
// times every score so far.
bool SplitCandidate(CoxFitState& st, double ratio) {
    // Equal scores divide nothing.
    if (st.laidSplitScore.empty()) return false;
    const size_t used = st.laidObservation.size();
    numeric::ReserveOnHugePages(st.runningMax, static_cast<size_t>(st.n));
    numeric::ReserveOnHugePages(st.eventMin, static_cast<size_t>(st.n));
    st.runningMax.resize(static_cast<size_t>(st.n));
    st.eventMin.resize(static_cast<size_t>(st.n));
    // The rule's own arrays serve by position here; it fills them again when it splits.
    std::vector<double>& runningMax = st.runningMax;
    std::vector<double>& eventMin = st.eventMin;
    std::fill(eventMin.begin(), eventMin.begin() + std::ptrdiff_t(used), 1e30);
    auto score = [&](size_t p) { return st.laidSplitScore[p]; };
    double mx = -1e30;
    for (size_t p = 0; p < used; ++p) {
        if (p == 0 || st.laidStratum[p] != st.laidStratum[p - 1]) mx = -1e30;
        mx = std::max(mx, score(p));
        runningMax[p] = mx;
    }
    double mn = 1e30;
    int32_t cur = 0;
    for (size_t p = used; p-- > 0;) {
        if (st.laidCode[p] != 0) continue;
        if (st.laidStratum[p] != cur) {
            cur = st.laidStratum[p];
            mn = 1e30;
        }
        mn = std::min(mn, score(p));
        eventMin[p] = mn;
    }
    size_t last = used;
    for (size_t p = 0; p < used; ++p) {
        if (st.laidCode[p] != 0) continue;
        if (last < used && st.laidStratum[last] == st.laidStratum[p] &&
            ratio * runningMax[last] < eventMin[p])
            return true;
        last = p;
    }
    return false;
}

// m doubles, or with kM terms fixed at compile time kM of them on the stack, where the
// compiler keeps them in registers.
template <size_t kM, size_t kSize = kM>
using Sums = std::conditional_t<kM == 0, std::vector<double>, std::array<double, kSize>>;

template <class Storage>
Storage Zeros(size_t size) {
    if constexpr (std::is_same_v<Storage, std::vector<double>>) {
        return Storage(size, 0.0);
    } else {
        Storage a;
        a.fill(0.0);
        return a;
    }
}

// The evaluator's pass over the layout at beta: the log-likelihood, returned, the score and
// the information (upper triangle). kM is the number of terms when it is small, 0 otherwise:
// the running risk-set sums, which every observation updates, then live in registers instead
// of memory.
template <size_t kM>
double LikelihoodPass(CoxFitState& st, const std::vector<double>& beta, bool fullInformation,
                      bool perObservation, CoxEvaluation& ev, std::vector<double>& scoreOut,
                      std::vector<double>& infoOut) {
    const size_t M = kM != 0 ? kM : size_t(st.m);
    const int32_t used = int32_t(st.laidObservation.size());
    auto score = Zeros<Sums<kM>>(M), s1 = Zeros<Sums<kM>>(M), g = Zeros<Sums<kM>>(M),
         mean = Zeros<Sums<kM>>(M), b = Zeros<Sums<kM>>(M);
    auto info = Zeros<Sums<kM, kM * kM>>(M * M), s2 = Zeros<Sums<kM, kM * kM>>(M * M);
    std::copy(beta.begin(), beta.begin() + std::ptrdiff_t(M), b.begin());
    // Any evaluation with the observed information may be the fit's last: its risks are kept
    // for the final estimates.
    const bool keepRisks = fullInformation || perObservation;
    if (keepRisks) {
        numeric::ReserveOnHugePages(st.laidRisk, size_t(used));
        st.laidRisk.resize(size_t(used));
        st.riskBeta = beta;
    }
    double ll = 0;
    int32_t current = 0;
    double s0 = 0;
    for (int32_t pos = 0; pos < used; ++pos) {
        const size_t p = size_t(pos);
        if (st.laidStratum[p] != current) {
            s0 = 0;
            std::fill(s1.begin(), s1.end(), 0.0);
            std::fill(s2.begin(), s2.end(), 0.0);
            current = st.laidStratum[p];
        }
        const double w = st.laidWeight[p];
        const double* c = &st.laidCentred[p * M];
        double eta = 0;
        for (size_t j = 0; j < M; ++j) eta += b[j] * c[j];
        if (st.laidCode[p] == 0) {
            for (size_t j = 0; j < M; ++j) score[j] += w * c[j];
            ll += w * std::min(eta, kClamp);
        }
        const double r = std::exp(Clamp(eta));
        if (keepRisks) st.laidRisk[p] = r;
        if (perObservation) {
            const double* x = &st.laidX[p * M];
            double raw = 0;
            for (size_t j = 0; j < M; ++j) raw += b[j] * x[j];
            const size_t k = size_t(st.laidObservation[p]);
            ev.risk[k] = r;
            ev.hazardRatio[k] = std::exp(Clamp(raw));
        }
        const double wr = w * r;
        s0 += wr;
        for (size_t j = 0; j < M; ++j) s1[j] += wr * c[j];
        if (fullInformation)
            for (size_t j = 0; j < M; ++j)
                for (size_t i = 0; i <= j; ++i) s2[i * M + j] += wr * c[j] * c[i];
        const int32_t d = st.laidTies[p];
        if (d < 1) continue;
        // Breslow: every event of the group sees the same risk-set sums, so the group's
        // weight enters them once.
        const int32_t first = std::max(pos - d + 1, 0);
        double dw = 0;
        for (int32_t q = first; q <= pos; ++q) dw += st.laidWeight[size_t(q)];
        ll -= dw * std::log(s0);
        const double a = dw / s0;
        for (size_t j = 0; j < M; ++j) score[j] -= a * s1[j];
        if (fullInformation) {
            for (size_t j = 0; j < M; ++j)
                for (size_t i = 0; i <= j; ++i)
                    info[i * M + j] += a * s2[i * M + j] - a / s0 * s1[j] * s1[i];
        } else {
            // The outer products need each event's own deviation from the risk-set mean.
            for (size_t j = 0; j < M; ++j) mean[j] = s1[j] / s0;
            for (int32_t q = first; q <= pos; ++q) {
                const double we = st.laidWeight[size_t(q)];
                const double* ce = &st.laidCentred[size_t(q) * M];
                for (size_t j = 0; j < M; ++j) g[j] = ce[j] - mean[j];
                for (size_t j = 0; j < M; ++j)
                    for (size_t i = 0; i <= j; ++i) info[i * M + j] += we * g[j] * g[i];
            }
        }
    }
    std::copy(score.begin(), score.end(), scoreOut.begin());
    std::copy(info.begin(), info.end(), infoOut.begin());
    return ll;
}

}  // namespace

CoxEvaluation EvaluateCoxLikelihood(CoxFitState& st, const std::vector<double>& beta,
                                    bool fullInformation, double splittingRatio,
                                    bool perObservation) {
    const int32_t n = st.n, m = st.m;
    CoxEvaluation ev;
    if (perObservation) {
        numeric::AssignOnHugePages(ev.risk, size_t(n), 0.0);
        numeric::AssignOnHugePages(ev.hazardRatio, size_t(n), 0.0);
    }
    std::vector<double> score(static_cast<size_t>(m)), info(static_cast<size_t>(m * m));
    for (;;) {
        if (!st.laidOut) LayOut(st);
        ev.logLikelihood =
            m == 1   ? LikelihoodPass<1>(st, beta, fullInformation, perObservation, ev, score, info)
            : m == 2 ? LikelihoodPass<2>(st, beta, fullInformation, perObservation, ev, score, info)
            : m == 3 ? LikelihoodPass<3>(st, beta, fullInformation, perObservation, ev, score, info)
            : m == 4
                ? LikelihoodPass<4>(st, beta, fullInformation, perObservation, ev, score, info)
                : LikelihoodPass<0>(st, beta, fullInformation, perObservation, ev, score, info);
        if (splittingRatio == -1) break;
        if (st.unsplitRatio == splittingRatio) break;
        if (!SplitCandidate(st, splittingRatio)) {
            st.unsplitRatio = splittingRatio;
            break;
        }
        // The splitting rule, over positions.
        bool splitHere = false;
        {
            int32_t cur = 0;
            double mx = -1e30;
            for (int32_t pos = 0; pos < n; ++pos) {
                const int32_t k = st.order[size_t(pos)];
                if (st.stratum[size_t(k)] < 0) continue;
                if (st.stratum[size_t(k)] != cur) {
                    cur = st.stratum[size_t(k)];
                    mx = -1e30;
                }
                mx = std::max(mx, st.splitScore[size_t(k)]);
                st.runningMax[size_t(k)] = mx;
            }
            cur = 0;
            double mn = 1e30;
            for (int32_t pos = n - 1; pos >= 0; --pos) {
                const int32_t k = st.order[size_t(pos)];
                if (st.stratum[size_t(k)] < 0 || st.code[size_t(k)] != 0) continue;
                if (st.stratum[size_t(k)] != cur) {
                    cur = st.stratum[size_t(k)];
                    mn = 1e30;
                }
                mn = std::min(mn, st.splitScore[size_t(k)]);
                st.eventMin[size_t(k)] = mn;
            }
        }
        for (int32_t pos = 0; pos < n - 1; ++pos) {
            const int32_t k = st.order[size_t(pos)];
            if (st.stratum[size_t(k)] < 0 || st.code[size_t(k)] != 0) continue;
            int32_t next = pos + 1;
            while (next < n && (st.stratum[size_t(st.order[size_t(next)])] < 0 ||
                                st.code[size_t(st.order[size_t(next)])] != 0))
                ++next;
            if (next >= n) continue;
            const int32_t kn = st.order[size_t(next)];
            const int32_t s = st.stratum[size_t(k)];
            if (st.stratum[size_t(kn)] != s) continue;
            const double limit = splittingRatio * st.runningMax[size_t(k)];
            if (!(limit < st.eventMin[size_t(kn)])) continue;
            const int32_t fresh = *std::max_element(st.stratum.begin(), st.stratum.end()) + 1;
            splitHere = true;
            ev.split = true;
            int32_t insertAt = pos + 1;
            for (int32_t j = pos + 1; j < n; ++j) {
                const int32_t kj = st.order[size_t(j)];
                if (st.stratum[size_t(kj)] != s) continue;
                if (st.code[size_t(kj)] == 0 || st.splitScore[size_t(kj)] >= limit) {
                    st.stratum[size_t(kj)] = fresh;
                } else {
                    // Stays behind: moved up to just after the split point.
                    std::rotate(st.order.begin() + insertAt, st.order.begin() + j,
                                st.order.begin() + j + 1);
                    ++insertAt;
                }
            }
        }
        if (!splitHere) break;
        st.laidOut = false;
    }
    for (int32_t i = 0; i < m; ++i)
        if (!st.varies[size_t(i)]) {
            score[size_t(i)] = 0;
            ClearRowAndColumn(info, m, i);
        }
    int32_t rank = 0;
    if (CholeskyFactor(m, info, ev.factor, 1e-12, rank) != 0) {
        ev.fault = int32_t(CoxFault::Singular);
        for (int32_t i = 0; i < m; ++i) {
            double sum = 0;
            for (int32_t j = 0; j < m; ++j) sum += ev.factor[size_t(i * m + j)];
            if (std::fabs(sum) < 1e-12) {
                ev.fault = int32_t(CoxFault::Singular) + i + 1;
                break;
            }
        }
        return ev;
    }
    for (int32_t i = 0; i < m; ++i)
        if (st.varies[size_t(i)] && ev.factor[size_t(i * m + i)] == 0) {
            score[size_t(i)] = 0;
            ClearRowAndColumn(ev.factor, m, i);
        }
    SolveTransposed(ev.factor, m, score);
    SolveUpper(ev.factor, m, score);
    ev.step = std::move(score);
    return ev;
}

namespace {

// R'y = s by forward substitution for s of m values of any storage, as SolveTransposed.
template <class Values>
void SolveTransposedIn(const std::vector<double>& r, size_t m, Values& s) {
    for (size_t i = 0; i < m; ++i) {
        const double d = r[i * m + i];
        if (d == 0) {
            s[i] = 0;
            continue;
        }
        double t = s[i];
        for (size_t k = 0; k < i; ++k) t -= r[k * m + i] * s[k];
        s[i] = t / d;
    }
}

// The final figures of a used observation by its position in the layout, side by side: the
// rows read them out of sequence, one cache line each.
struct alignas(32) PositionFigures {
    double hazard = MissingValue;    // H, the cumulative baseline hazard at its time
    double leverage = MissingValue;  // events only
    double risk = MissingValue;      // r
    double coxSnell = MissingValue;  // r H
};

// The risks at the fitted coefficients beta: the evaluator's, unless it last stood elsewhere.
void RisksAt(CoxFitState& st, const std::vector<double>& beta) {
    const size_t M = size_t(st.m), used = st.laidObservation.size();
    if (st.riskBeta == beta && st.laidRisk.size() == used) return;
    numeric::ReserveOnHugePages(st.laidRisk, used);
    st.laidRisk.resize(used);
    st.riskBeta = beta;
    for (size_t p = 0; p < used; ++p) {
        const double* c = &st.laidCentred[p * M];
        double eta = 0;
        for (size_t j = 0; j < M; ++j) eta += beta[j] * c[j];
        st.laidRisk[p] = std::exp(Clamp(eta));
    }
}

// The hazards, leverages, risks and Cox-Snell values in layout order, from the factor r of the
// information at the fitted coefficients, in a backward walk over the layout, which visits
// every position. As in LikelihoodPass, kM is the
// number of terms when it is small, 0 otherwise.
template <size_t kM>
void HazardsAndLeverages(const CoxFitState& st, const std::vector<double>& r,
                         std::vector<PositionFigures>& figures) {
    const size_t M = kM != 0 ? kM : size_t(st.m);
    const int32_t used = int32_t(st.laidObservation.size());
    numeric::AssignOnHugePages(figures, size_t(used), PositionFigures{});
    auto s1 = Zeros<Sums<kM>>(M), v = Zeros<Sums<kM>>(M), s = Zeros<Sums<kM>>(M),
         mean = Zeros<Sums<kM>>(M);
    double s0 = 0, h = 0;
    int32_t current = 0;
    auto centred = [&](int32_t p, size_t j) { return st.laidCentred[size_t(p) * M + j]; };
    for (int32_t pos = used - 1; pos >= 0; --pos) {
        const size_t p = size_t(pos);
        if (st.laidStratum[p] != current) {
            current = st.laidStratum[p];
            s0 = 0;
            std::fill(s1.begin(), s1.end(), 0.0);
            for (int32_t q = pos; q >= 0 && st.laidStratum[size_t(q)] == current; --q) {
                const double wr = st.laidWeight[size_t(q)] * st.laidRisk[size_t(q)];
                s0 += wr;
                for (size_t j = 0; j < M; ++j) s1[j] += wr * centred(q, j);
            }
            h = 0;
        }
        const double w = st.laidWeight[p], rk = st.laidRisk[p];
        if (st.laidCode[p] != 0) {
            s0 -= w * rk;
            for (size_t j = 0; j < M; ++j) s1[j] -= w * rk * centred(pos, j);
            figures[p].hazard = h;
            figures[p].risk = rk;
            figures[p].coxSnell = h * rk;
            continue;
        }
        const int32_t d = st.laidTies[p];
        if (d < 1) continue;
        // The group: this event and the used observations before it in processing order.
        const int32_t last = std::max(pos - d + 1, 0);
        double dw = 0, e = 0;
        for (int32_t q = pos; q >= last; --q) {
            dw += st.laidWeight[size_t(q)];
            e += st.laidWeight[size_t(q)] * st.laidRisk[size_t(q)];
        }
        h += dw / s0;
        for (size_t j = 0; j < M; ++j) mean[j] = s1[j] / s0;
        std::fill(v.begin(), v.end(), 0.0);
        for (int32_t q = pos; q >= last; --q) {
            const double rg = st.laidRisk[size_t(q)], wg = st.laidWeight[size_t(q)];
            figures[size_t(q)].hazard = h;
            figures[size_t(q)].risk = rg;
            figures[size_t(q)].coxSnell = h * rg;
            for (size_t j = 0; j < M; ++j) {
                const double cj = centred(q, j);
                v[j] += wg * rg * cj;
                s[j] = r[j * M + j] == 0 ? 0 : cj - mean[j];
            }
            SolveTransposedIn(r, M, s);
            double lev = 0;
            for (size_t j = 0; j < M; ++j) lev += s[j] * s[j];
            figures[size_t(q)].leverage = lev;
        }
        s0 -= e;
        for (size_t j = 0; j < M; ++j) s1[j] -= v[j];
        // Skip the rest of the group in this backward walk.
        pos = last;
    }
}

// The figures by position of the final evaluation, and the covariance, standard errors and z
// values at the fitted coefficients res.b, from the factor r of the information there.
void FinalEstimates(CoxFitState& st, const std::vector<double>& r, CoxFitResult& res,
                    std::vector<PositionFigures>& figures) {
    const int32_t m = st.m;
    RisksAt(st, res.b);
    switch (m) {
        case 1:
            HazardsAndLeverages<1>(st, r, figures);
            break;
        case 2:
            HazardsAndLeverages<2>(st, r, figures);
            break;
        case 3:
            HazardsAndLeverages<3>(st, r, figures);
            break;
        case 4:
            HazardsAndLeverages<4>(st, r, figures);
            break;
        default:
            HazardsAndLeverages<0>(st, r, figures);
            break;
    }
    res.covariance = InverseFromFactor(r, m);
    res.se.assign(size_t(m), 0.0);
    res.z.assign(size_t(m), 0.0);
    res.estimated.assign(size_t(m), false);
    res.estimatedTerms = 0;
    for (int32_t j = 0; j < m; ++j) {
        res.se[size_t(j)] = std::sqrt(res.covariance[size_t(j * m + j)]);
        res.z[size_t(j)] = SafeDivide(res.b[size_t(j)], res.se[size_t(j)]);
        res.estimated[size_t(j)] = r[size_t(j * m + j)] != 0;
        if (res.estimated[size_t(j)]) ++res.estimatedTerms;
    }
}

// exp(b'x) of observation k, the terms read where they lie.
double HazardRatioOf(const CoxFitData& in, const std::vector<double>& beta, size_t k) {
    double raw = 0;
    for (size_t j = 0; j < beta.size(); ++j) raw += beta[j] * in.terms[j][k];
    return std::exp(Clamp(raw));
}

// The per-observation results of CoxFitResult, in input order, and its strata.
void StoreResults(const CoxFitData& in, const CoxFitState& st,
                  const std::vector<PositionFigures>& figures, CoxFitResult& res) {
    const size_t used = st.laidObservation.size();
    numeric::AssignOnHugePages(res.observations, size_t(st.n), CoxObservationResult{});
    // The hazard steps at event times only: runs of positions share it, and its exponential.
    double runHazard = MissingValue, runSurvival = MissingValue;
    for (size_t p = 0; p < used; ++p) {
        const size_t k = size_t(st.laidObservation[p]);
        const double hp = figures[p].hazard;
        if (hp != runHazard) {
            runHazard = hp;
            runSurvival = hp == MissingValue ? MissingValue : std::exp(-hp);
        }
        res.observations[k] = {runSurvival, figures[p].leverage, figures[p].coxSnell,
                               hp,          figures[p].risk,     HazardRatioOf(in, res.b, k)};
    }
    res.strata = st.stratum;
}

// The rows of the Cox window, in input order: each is written once, in sequence, its figures
// read from their positions in the layout.
void StoreRows(const CoxFitData& in, const CoxFitState& st,
               const std::vector<PositionFigures>& figures, const std::vector<int32_t>& position,
               const std::vector<double>& beta, std::vector<CoxObservationRow>& rows) {
    const size_t n = size_t(st.n);
    rows.clear();
    numeric::ReserveOnHugePages(rows, n);
    for (size_t k = 0; k < n; ++k) {
        if (k + size_t(kAhead) < n && position[k + size_t(kAhead)] >= 0)
            __builtin_prefetch(&figures[size_t(position[k + size_t(kAhead)])]);
        CoxObservationRow row;
        row.time = in.time[k];
        row.event = in.censoring == nullptr || in.censoring[k] == 0 ? 1 : 0;
        row.stratum = st.stratum[k];
        if (position[k] >= 0) {
            const PositionFigures& f = figures[size_t(position[k])];
            row.leverage = f.leverage;
            row.coxSnell = f.coxSnell;
            row.risk = f.risk;
            row.hazardRatio = HazardRatioOf(in, beta, k);
        }
        rows.push_back(row);
    }
}

}  // namespace

namespace {

// An observation's sort keys.
struct Key {
    double stratum, time;
    int32_t code, observation;
};

// The bits of v as an unsigned number that orders as v does (0 and -0 alike).
uint64_t OrderedBits(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v == 0 ? 0.0 : v);
    return (u >> 63) != 0 ? ~u : u | (uint64_t(1) << 63);
}

// Strata ascending, time descending, code descending, and the given order among equal keys:
// a least-significant-digit radix sort by bytes, code first and stratum last, which at a
// million rows takes a fraction of a comparison sort's time. A byte that all keys share costs
// no pass.
void RadixSortKeys(std::vector<Key>& keys) {
    const size_t n = keys.size();
    // Digit 0 is the code, 1 to 8 the bytes of the time, 9 to 16 those of the stratum.
    constexpr int kDigits = 17;
    auto timeBits = [](const Key& k) { return ~OrderedBits(k.time); };
    auto digit = [&](const Key& k, int d) -> size_t {
        if (d == 0) return size_t(3 - k.code) & 255;
        if (d <= 8) return size_t(timeBits(k) >> (8 * (d - 1))) & 255;
        return size_t(OrderedBits(k.stratum) >> (8 * (d - 9))) & 255;
    };
    std::vector<std::array<uint32_t, 256>> count(kDigits);
    for (auto& c : count) c.fill(0);
    for (const Key& k : keys) {
        ++count[0][digit(k, 0)];
        const uint64_t t = timeBits(k), s = OrderedBits(k.stratum);
        for (int b = 0; b < 8; ++b) {
            ++count[size_t(1 + b)][size_t(t >> (8 * b)) & 255];
            ++count[size_t(9 + b)][size_t(s >> (8 * b)) & 255];
        }
    }
    std::vector<Key> buffer;
    numeric::ReserveOnHugePages(buffer, n);
    buffer.resize(n);
    std::array<size_t, 256> offset;
    for (int d = 0; d < kDigits; ++d) {
        const auto& c = count[size_t(d)];
        if (std::any_of(c.begin(), c.end(), [n](uint32_t v) { return v == n; })) continue;
        size_t sum = 0;
        for (size_t b = 0; b < 256; ++b) {
            offset[b] = sum;
            sum += c[b];
        }
        for (const Key& k : keys) buffer[offset[digit(k, d)]++] = k;
        keys.swap(buffer);
    }
}

// Numbers the distinct values of value(i), i < count and kept(i), from 0 in order of
// appearance (0 and -0 alike); false when there are more than cap of them. number[i] of an i
// not kept is left as it is.
template <class Value, class Kept>
bool NumberDistinct(size_t count, Value value, Kept kept, size_t cap, std::vector<uint32_t>& number,
                    std::vector<double>& distinct) {
    numeric::ReserveOnHugePages(number, count);
    number.resize(count);
    distinct.clear();
    // Open addressing on the bits, at most half full; the slot is the top bits of the bits
    // times 2^64 over the golden ratio, which spreads values that differ in any bits.
    struct Slot {
        uint64_t bits;
        uint32_t number;
    };
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<Slot> table(1024, Slot{0, kEmpty});
    size_t mask = table.size() - 1;
    int shift = 64 - 10;
    auto find = [&](uint64_t bits) {
        size_t h = size_t((bits * 0x9E3779B97F4A7C15ull) >> shift);
        while (table[h].number != kEmpty && table[h].bits != bits) h = (h + 1) & mask;
        return h;
    };
    // Neighbours often share their value: the last one found is tried first.
    uint64_t lastBits = 0;
    uint32_t lastNumber = kEmpty;
    for (size_t i = 0; i < count; ++i) {
        if (!kept(i)) continue;
        const double v = value(i);
        const uint64_t bits = std::bit_cast<uint64_t>(v == 0 ? 0.0 : v);
        if (lastNumber != kEmpty && bits == lastBits) {
            number[i] = lastNumber;
            continue;
        }
        size_t h = find(bits);
        if (table[h].number == kEmpty) {
            if (distinct.size() == cap) return false;
            if (2 * (distinct.size() + 1) > table.size()) {
                table.assign(2 * table.size(), Slot{0, kEmpty});
                mask = table.size() - 1;
                --shift;
                for (size_t d = 0; d < distinct.size(); ++d) {
                    const uint64_t b = std::bit_cast<uint64_t>(distinct[d]);
                    table[find(b)] = {b, uint32_t(d)};
                }
                h = find(bits);
            }
            table[h] = {bits, uint32_t(distinct.size())};
            distinct.push_back(std::bit_cast<double>(bits));
        }
        number[i] = lastNumber = table[h].number;
        lastBits = bits;
    }
    return true;
}

// The distinct values in order, ascending or descending, and the rank of each.
std::vector<uint32_t> Ranks(std::vector<double>& distinct, bool descending) {
    std::vector<uint32_t> byValue(distinct.size()), rank(distinct.size());
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) {
        return descending ? distinct[a] > distinct[b] : distinct[a] < distinct[b];
    });
    std::vector<double> sorted;
    sorted.reserve(distinct.size());
    for (size_t r = 0; r < byValue.size(); ++r) {
        rank[byValue[r]] = uint32_t(r);
        sorted.push_back(distinct[byValue[r]]);
    }
    distinct.swap(sorted);
    return rank;
}

// The kept observations in processing order: their keys, or with few distinct times and strata
// their combined ranks and the distinct values, from which each key is read back.
struct ProcessingOrder {
    struct Ranked {
        uint32_t rank;
        int32_t observation;
    };
    bool byRank = false;
    std::vector<Key> keys;  // without ranks
    std::vector<Ranked> ranked;
    std::vector<double> times, strata;  // ascending strata, descending times
    int timeBits = 0;

    size_t size() const { return byRank ? ranked.size() : keys.size(); }
    int32_t Observation(size_t p) const {
        return byRank ? ranked[p].observation : keys[p].observation;
    }
    Key At(size_t p) const {
        if (!byRank) return keys[p];
        const uint32_t rank = ranked[p].rank;
        const uint32_t timeMask = (uint32_t(1) << timeBits) - 1;
        return {strata[rank >> (timeBits + 2)], times[(rank >> 2) & timeMask],
                int32_t(3 - (rank & 3)), ranked[p].observation};
    }
};

// The observations with kept(i) of in in processing order, with code(i) their codes: sorted by
// RadixSortKeys, or as it sorts them. Survival times tie heavily, as a rule: with few distinct
// times and strata the keys are replaced by their combined rank, which takes a byte or two where
// the full keys take seventeen, and formed from the observations with no keys between.
template <class Kept, class Code>
ProcessingOrder SortedObservations(const CoxFitData& in, Kept kept, Code code) {
    const size_t n = size_t(in.n);
    ProcessingOrder order;
    auto keysSorted = [&]() {
        numeric::ReserveOnHugePages(order.keys, n);
        for (size_t i = 0; i < n; ++i)
            if (kept(i))
                order.keys.push_back(
                    {in.stratum != nullptr ? in.stratum[i] : 0.0, in.time[i], code(i), int32_t(i)});
        RadixSortKeys(order.keys);
        return std::move(order);
    };
    constexpr size_t kDistinct = 1 << 16;
    std::vector<uint32_t> timeNumber, stratumNumber;
    std::vector<double>& times = order.times;
    std::vector<double>& strata = order.strata;
    if (!NumberDistinct(
            n, [&](size_t i) { return in.time[i]; }, kept, kDistinct, timeNumber, times))
        return keysSorted();
    // One stratum numbers as one value would.
    if (in.stratum == nullptr) {
        strata = {0.0};
    } else {
        numeric::ReserveOnHugePages(stratumNumber, n);
        stratumNumber.resize(n);
        if (!NumberDistinct(
                n, [&](size_t i) { return in.stratum[i]; }, kept, kDistinct, stratumNumber, strata))
            return keysSorted();
    }
    // The combined rank: stratum, time and code in bit fields, so that shifts take it apart.
    const int timeBits = std::bit_width(times.size() - 1);
    if (std::bit_width(strata.size() - 1) + timeBits + 2 > 32) return keysSorted();
    const std::vector<uint32_t> timeRank = Ranks(times, true), stratumRank = Ranks(strata, false);
    using Ranked = ProcessingOrder::Ranked;
    std::vector<Ranked>& ranked = order.ranked;
    numeric::ReserveOnHugePages(ranked, n);
    const int digits = (timeBits + 2 + int(std::bit_width(strata.size() - 1)) + 7) / 8;
    // The digits' counts are taken as the ranks are formed.
    std::array<std::array<size_t, 256>, 4> count{};
    for (size_t i = 0; i < n; ++i) {
        if (!kept(i)) continue;
        const uint32_t s = in.stratum != nullptr ? stratumRank[stratumNumber[i]] : 0;
        const uint32_t rank =
            ((s << timeBits | timeRank[timeNumber[i]]) << 2) | uint32_t(3 - code(i));
        ranked.push_back({rank, int32_t(i)});
        for (int d = 0; d < digits; ++d) ++count[size_t(d)][(rank >> (8 * d)) & 255];
    }
    std::vector<Ranked> buffer;
    numeric::ReserveOnHugePages(buffer, ranked.size());
    buffer.resize(ranked.size());
    for (int d = 0; d < digits; ++d) {
        std::array<size_t, 256>& offset = count[size_t(d)];
        size_t sum = 0;
        for (size_t& o : offset) sum += std::exchange(o, sum);
        const int shift = 8 * d;
        for (const Ranked& r : ranked) buffer[offset[(r.rank >> shift) & 255]++] = r;
        ranked.swap(buffer);
    }
    order.byRank = true;
    order.timeBits = timeBits;
    return order;
}

}  // namespace

namespace {

// The layout's covariates (used rows of m values) centred on the weighted means of the
// observations used, the one-pass means in st.means corrected by a second pass, and scaled by
// the power of two that brings each term's weighted standard deviation into [0.5, 1); returns
// the factors (1 for a term that does not vary). The fit then works in units of about a
// standard deviation: its step sizes and the settling of its coefficients mean the same for a
// term in years as in seconds. Powers of two scale exactly, so the Newton steps, the
// likelihood and the risks are those of the terms as given to the last bit.
std::vector<double> CentreAndScale(CoxFitState& st, std::vector<double>& laid, size_t used,
                                   double totalWeight) {
    const size_t M = size_t(st.m);
    std::vector<double> correction(M, 0.0), squares(M, 0.0), factor(M, 1.0);
    for (size_t p = 0; p < used; ++p) {
        const double w = st.laidWeight[p];
        for (size_t j = 0; j < M; ++j) {
            const double d = laid[p * M + j] - st.means[j];
            correction[j] += w * d;
            squares[j] += w * d * d;
        }
    }
    for (size_t j = 0; j < M; ++j) {
        const double shift = correction[j] / totalWeight;
        st.means[j] += shift;
        factor[j] = numeric::PowerOfTwoScale(
            std::sqrt(std::max(squares[j] / totalWeight - shift * shift, 0.0)));
    }
    for (size_t p = 0; p < used; ++p)
        for (size_t j = 0; j < M; ++j)
            laid[p * M + j] = (laid[p * M + j] - st.means[j]) * factor[j];
    return factor;
}

// The coefficients, standard errors and covariance of the scaled terms in the terms' own units:
// b = f a, se = f se_a, cov(i, j) = f_i f_j cov_a(i, j); z is the same in both.
void ToGivenUnits(const std::vector<double>& factor, CoxFitResult& res) {
    const size_t m = factor.size();
    for (size_t j = 0; j < m && j < res.b.size(); ++j) res.b[j] *= factor[j];
    for (size_t j = 0; j < m && j < res.se.size(); ++j) res.se[j] *= factor[j];
    if (res.covariance.size() == m * m)
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j) res.covariance[i * m + j] *= factor[i] * factor[j];
}

// The fit; store(st, figures, position, res) writes the per-observation results from the final
// layout, the figures by position and each observation's position (-1 left out).
template <class Store>
CoxFitResult Fit(const CoxFitData& in, Store store) {
    CoxFitResult res;
    const int32_t n = in.n;
    double tolerance = in.tolerance;
    int32_t fault = 0;
    if (tolerance < 0) fault = int32_t(CoxFault::BadTolerance);
    if (tolerance == 0) tolerance = 1e-4;
    if (!(in.splittingRatio >= 0 || in.splittingRatio == -1))
        fault = int32_t(CoxFault::BadSplittingRatio);
    res.fault = fault;
    if (fault) return res;

    CoxFitState st;
    st.n = n;
    st.m = int32_t(in.terms.size());
    const int32_t m = st.m;
    numeric::AssignOnHugePages(st.stratum, size_t(n), 0);
    res.fault = CheckObservations(in, n, st.stratum);
    if (res.fault) return res;
    res.m = m;
    if (m <= 0) {
        res.fault = int32_t(CoxFault::NoTerms);
        return res;
    }

    // A fit lays out the observations once, below, and divides no stratum (its splitting
    // scores are all 0): it needs neither the observations' weights, codes, tie groups and
    // processing order, nor their covariates, kept by observation or raw in the layout; they
    // stay empty.
    const bool strata = in.stratum != nullptr;
    auto kept = [&](size_t i) { return st.stratum[i] >= 0; };
    auto codeOf = [&](size_t i) {
        return in.censoring != nullptr ? RoundedCode(in.censoring[i]) : 0;
    };

    // The observations the checks kept, in processing order: strata ascending, time
    // descending, censored before events.
    ProcessingOrder order;
    if (in.presorted) {
        numeric::ReserveOnHugePages(order.keys, static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            if (kept(size_t(i)))
                order.keys.push_back({strata ? in.stratum[size_t(i)] : 0.0, in.time[size_t(i)],
                                      codeOf(size_t(i)), i});
        bool started = false;
        double runStratum = 0, lastTime = 0;
        if (strata && n > 0) {
            runStratum = in.stratum[0];
            lastTime = in.time[0];
            started = true;
        }
        for (const Key& key : order.keys) {
            if (!started || key.stratum != runStratum) {
                started = true;
                runStratum = key.stratum;
            } else if (key.time > lastTime) {
                res.fault = int32_t(CoxFault::PresortedOutOfOrder);
                return res;
            }
            lastTime = key.time;
        }
    } else {
        order = SortedObservations(in, kept, codeOf);
    }
    const size_t sorted = order.size();
    // One pass in processing order numbers the strata, drops missing covariates, sums the
    // means, finds the tie groups of events (counted in records) and lays out the used
    // observations for the evaluator. The covariates and weights are placed first, read in
    // sequence by observation and written to their positions: one row written out of sequence
    // costs less than one read out of sequence from each term. The pass then reads them in
    // sequence. They are placed where the centred covariates go, and centred there once the
    // means are known.
    st.means.assign(size_t(m), 0.0);
    st.laidObservation.clear();
    st.laidCode.clear();
    st.laidStratum.clear();
    st.laidTies.clear();
    st.laidWeight.clear();
    st.laidX.clear();
    st.laidCentred.clear();
    for (auto* v : {&st.laidObservation, &st.laidCode, &st.laidStratum, &st.laidTies})
        numeric::ReserveOnHugePages(*v, sorted);
    const size_t M = size_t(m);
    std::vector<double>& laid = st.laidCentred;
    numeric::ReserveOnHugePages(laid, sorted * M);
    numeric::ReserveOnHugePages(st.laidWeight, sorted);
    laid.resize(sorted * M);
    st.laidWeight.resize(sorted);
    // Each observation's position in the layout, -1 for one left out.
    std::vector<int32_t> position = numeric::OnHugePages<int32_t>(static_cast<size_t>(n), -1);
    for (size_t p = 0; p < sorted; ++p) position[size_t(order.Observation(p))] = int32_t(p);
    {
        const std::vector<const double*>& term = in.terms;
        for (int32_t k = 0; k < n; ++k) {
            if (k + kAhead < n && position[size_t(k + kAhead)] >= 0) {
                const size_t ahead = size_t(position[size_t(k + kAhead)]);
                __builtin_prefetch(&laid[ahead * M], 1);
                __builtin_prefetch(&st.laidWeight[ahead], 1);
            }
            if (position[size_t(k)] < 0) continue;
            const size_t p = size_t(position[size_t(k)]);
            for (size_t j = 0; j < M; ++j) laid[p * M + j] = term[j][k];
            st.laidWeight[p] = in.weight == nullptr ? 1.0 : in.weight[size_t(k)];
        }
    }
    double totalWeight = 0;
    int32_t used = 0, counter = strata ? 0 : 1;
    bool first = true;
    double previous = 0;
    // The last used observation's key and position, and the size of its tie group.
    Key last{};
    bool anyUsed = false;
    int32_t lastPos = -1, size = 0;
    auto closeGroup = [&]() {
        if (!anyUsed || last.code != 0) return;
        st.laidTies[size_t(lastPos)] = size;
    };
    // Rows of observations with a missing covariate are dropped by moving the later rows up.
    for (size_t i = 0; i < sorted; ++i) {
        const Key key = order.At(i);
        const int32_t k = key.observation;
        if (i + size_t(kAhead) < sorted)
            __builtin_prefetch(&st.stratum[size_t(order.Observation(i + size_t(kAhead)))], 1);
        if (strata && (first || key.stratum != previous)) {
            ++counter;
            previous = key.stratum;
        }
        first = false;
        const double* x = &laid[i * M];
        bool missing = false;
        for (size_t j = 0; j < M; ++j) missing = missing || x[j] == MissingValue;
        if (missing) {
            st.stratum[size_t(k)] = -1;
            position[size_t(k)] = -1;
            ++res.missingCovariateCount;
            continue;
        }
        const double w = st.laidWeight[i];
        if (size_t(used) != i) {
            std::copy(x, x + M, &laid[size_t(used) * M]);
            x = &laid[size_t(used) * M];
            st.laidWeight[size_t(used)] = w;
            position[size_t(k)] = used;
        }
        for (int32_t j = 0; j < m; ++j) st.means[size_t(j)] += w * x[j];
        totalWeight += w;
        st.stratum[size_t(k)] = counter;
        if (!in.presorted && anyUsed && counter == st.laidStratum[size_t(lastPos)] &&
            key.time == last.time && key.code == last.code) {
            ++size;
        } else {
            if (!in.presorted) closeGroup();
            size = 1;
        }
        st.laidObservation.push_back(k);
        st.laidCode.push_back(key.code);
        st.laidStratum.push_back(counter);
        // Presorted events are groups of one.
        st.laidTies.push_back(in.presorted && key.code == 0 ? 1 : 0);
        last = key;
        anyUsed = true;
        lastPos = used;
        ++used;
    }
    if (!in.presorted) closeGroup();
    order = ProcessingOrder{};
    laid.resize(size_t(used) * M);
    st.laidWeight.resize(size_t(used));
    if (totalWeight == 0) {
        res.fault = int32_t(CoxFault::ZeroTotalWeight);
        return res;
    }
    if (used <= 1) {
        res.fault = int32_t(CoxFault::TooFewObservations);
        return res;
    }
    for (double& v : st.means) v /= totalWeight;

    // Which covariates vary within some stratum, read from the raw values.
    st.varies.assign(size_t(m), 0);
    {
        int32_t marked = 0, current = 0;
        size_t ref = 0;
        for (size_t p = 0; p < size_t(used) && marked < m; ++p) {
            if (st.laidStratum[p] != current) {
                current = st.laidStratum[p];
                ref = p;
                continue;
            }
            for (size_t j = 0; j < M; ++j)
                if (!st.varies[j] && laid[p * M + j] != laid[ref * M + j]) {
                    st.varies[j] = 1;
                    ++marked;
                }
        }
    }
    const std::vector<double> factor = CentreAndScale(st, laid, size_t(used), totalWeight);
    // A fit's splitting scores are all 0: splitScore and laidSplitScore stay empty.
    st.laidOut = true;
    st.unsplitRatio = std::numeric_limits<double>::quiet_NaN();

    std::vector<double> beta(size_t(m), 0.0), trial(static_cast<size_t>(m)),
        step(static_cast<size_t>(m));
    CoxEvaluation ev = EvaluateCoxLikelihood(st, beta, false, in.splittingRatio, false);
    if (ev.fault) {
        res.fault = ev.fault;
        return res;
    }
    double previousLl = ev.logLikelihood;
    res.nullLogLikelihood = ev.logLikelihood;
    bool full = false, evaluatedFull = false, splitSeen = false, converged = false;
    int32_t iteration = 1;
    double ll = previousLl;
    fault = 0;
    const int32_t limit = in.iterationLimit;
    for (; iteration <= limit; ++iteration) {
        step = ev.step;
        double factor = 1;
        bool accepted = false;
        for (;;) {
            for (int32_t j = 0; j < m; ++j)
                trial[size_t(j)] = beta[size_t(j)] + factor * step[size_t(j)];
            evaluatedFull = full;
            ev = EvaluateCoxLikelihood(st, trial, full, in.splittingRatio, false);
            if (ev.fault) {
                res.fault = ev.fault;
                return res;
            }
            if (ev.split) splitSeen = true;
            ll = ev.logLikelihood;
            const double change = ll - previousLl;
            const double relative = (change != 0 && std::fabs(previousLl) * 1e20 > change)
                                        ? change / std::fabs(ll)
                                        : change;
            if (relative >= -tolerance) {
                if (relative < 0.1) full = true;
                beta = trial;
                previousLl = ll;
                accepted = true;
                converged = std::fabs(relative) <= tolerance;
                break;
            }
            factor /= 2;
            if (factor <= 0.001) break;
        }
        if (!accepted) {
            fault = int32_t(CoxFault::NotConverged);
            ll = previousLl;
            break;
        }
        if (converged) break;
    }
    res.iterations = std::min(iteration, limit);
    // Converging in the last allowed iteration is a success; running out of iterations, or of
    // step halvings in the last one, is not.
    if (!converged && (fault == 0 || iteration >= limit)) fault = int32_t(CoxFault::IterationLimit);
    // The log-likelihood settles long before the coefficients do: Newton steps on the observed
    // information go on until the coefficients stop moving, so that the estimates and every
    // figure taken at them are those of the maximum, whatever the tolerance. at is the
    // evaluation at the returned coefficients with the observed information.
    CoxEvaluation at;
    if (converged && !splitSeen) {
        // The accepted step's evaluation already stands at beta when it used the observed
        // information.
        at = evaluatedFull ? std::move(ev)
                           : EvaluateCoxLikelihood(st, beta, true, in.splittingRatio, false);
        for (int32_t extra = 0; extra < limit && !at.fault && !at.split; ++extra) {
            bool moving = false;
            for (int32_t j = 0; j < m; ++j) {
                trial[size_t(j)] = beta[size_t(j)] + at.step[size_t(j)];
                moving = moving || std::fabs(at.step[size_t(j)]) >
                                       kSettledStep * std::max(1.0, std::fabs(beta[size_t(j)]));
            }
            if (!moving) break;
            CoxEvaluation next = EvaluateCoxLikelihood(st, trial, true, in.splittingRatio, false);
            if (next.split) splitSeen = true;
            if (next.fault || next.split ||
                next.logLikelihood < at.logLikelihood - kSettledStep * std::fabs(at.logLikelihood))
                break;
            beta = trial;
            ll = next.logLikelihood;
            at = std::move(next);
        }
        if (at.split) splitSeen = true;
    } else if (!splitSeen) {
        at = EvaluateCoxLikelihood(st, beta, true, in.splittingRatio, false);
    }
    if (splitSeen) {
        res.fault = int32_t(CoxFault::SplitInIterations);
        return res;
    }
    res.b = beta;
    res.means = st.means;
    res.logLikelihood = at.fault ? ll : at.logLikelihood;
    if (at.fault) fault = at.fault;
    res.fault = fault;
    if (fault) {
        res.strata = st.stratum;
        ToGivenUnits(factor, res);
        return res;
    }
    std::vector<PositionFigures> figures;
    FinalEstimates(st, at.factor, res, figures);
    ToGivenUnits(factor, res);
    store(st, figures, position, res);
    return res;
}

}  // namespace

CoxFitResult FitCoxModel(const CoxFitData& in, std::vector<CoxObservationRow>& rows) {
    return Fit(in, [&](const CoxFitState& st, const std::vector<PositionFigures>& figures,
                       const std::vector<int32_t>& position, const CoxFitResult& res) {
        StoreRows(in, st, figures, position, res.b, rows);
    });
}

CoxFitResult FitCoxModel(const CoxFitInput& input) {
    CoxFitData in;
    in.n = int32_t(input.time.size());
    in.time = input.time.data();
    auto given = [](const std::vector<double>& v) { return v.empty() ? nullptr : v.data(); };
    in.censoring = given(input.censoring);
    in.weight = given(input.weight);
    in.stratum = given(input.stratum);
    for (const std::vector<double>& t : input.terms) in.terms.push_back(t.data());
    in.iterationLimit = input.iterationLimit;
    in.tolerance = input.tolerance;
    in.splittingRatio = input.splittingRatio;
    in.presorted = input.presorted;
    return Fit(in, [&](const CoxFitState& st, const std::vector<PositionFigures>& figures,
                       const std::vector<int32_t>&,
                       CoxFitResult& res) { StoreResults(in, st, figures, res); });
}

}  // namespace korvane::analyses::cox
