// log_rank_computation.cpp: the log-rank and Wilcoxon statistics.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/log_rank_computation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>

#include "numeric/graph_routines.h"
#include "worksheet/group_order.h"

namespace korvane::analyses::survival {

namespace {

// Turns per-subject times, groups and event codes into log-rank and weighted Wilcoxon results. For
// each stratum, ComputeLogRankTests gathers the usable records, sorts them by time, tallies
// leavers and deaths per group at each distinct time, and walks those times twice, once per test,
// lowering the numbers at risk as it goes. Chi-square and trend come from the summed statistic and
// variance. Totals gathers the strata, so pooled results and hazard ratios are made only in the
// last one. OrderGroupsByValue is separate and must run on the group numbers before the tests do.
struct LogRankRecord {
    double Time = 0;
    int32_t Group = 0;
    // Only 1 counts as a death; a record with another code leaves the risk set as censored.
    int32_t Event = 0;
};

using Matrix = std::vector<std::vector<double>>;

// An unsigned key in the order of the times: the sign bit flipped for a positive time, every
// bit for a negative one, both zeros the same key.
uint64_t TimeKey(double t) {
    constexpr uint64_t sign = uint64_t(1) << 63;
    // CountAtTimes compares times with ==, which holds for -0 and 0, so both need one key to end
    // up side by side.
    if (t == 0) return sign;
    const uint64_t bits = std::bit_cast<uint64_t>(t);
    // Negative doubles have larger bit patterns the further they lie from zero, so flipping every
    // bit reverses them and also puts them below the positive ones.
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Puts the records in time order by a least-significant-digit radix sort of the times' keys,
// 11 bits a pass, leaving out the passes on which every key has the same digit. The order of
// the records of one time does not matter: they are counted together.
void SortByTime(std::vector<LogRankRecord>& records, std::vector<LogRankRecord>& buffer) {
    // Rounded up: 64 bits at 11 a pass give 6 passes, the last covering the 9 bits left.
    constexpr int bits = 11, digits = (64 + bits - 1) / bits;
    constexpr uint64_t mask = (uint64_t(1) << bits) - 1;
    const size_t n = records.size();
    if (n < 2) return;
    // One histogram per digit, all filled in a single read of the records; they stay valid through
    // the passes because moving records does not change how many share a digit.
    std::vector<std::array<uint32_t, size_t(1) << bits>> counts(digits);
    for (auto& c : counts) c.fill(0);
    for (const LogRankRecord& r : records) {
        const uint64_t key = TimeKey(r.Time);
        for (int d = 0; d < digits; ++d) ++counts[size_t(d)][(key >> (d * bits)) & mask];
    }
    buffer.resize(n);
    LogRankRecord* from = records.data();
    LogRankRecord* to = buffer.data();
    const uint64_t anyKey = TimeKey(records[0].Time);
    for (int d = 0; d < digits; ++d) {
        auto& count = counts[size_t(d)];
        // The digit of one key is enough to test: if its count is n, every key shares it and the
        // pass would move nothing.
        if (count[(anyKey >> (d * bits)) & mask] == n) continue;
        // Counts become the first output slot of each digit value: 2, 0, 3 turn into 0, 2, 2.
        uint32_t start = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = start;
            start += here;
        }
        // Reading from front to back keeps records with equal digits in their earlier order, which
        // preserves the work of the lower-digit passes.
        for (size_t i = 0; i < n; ++i)
            to[count[(TimeKey(from[i].Time) >> (d * bits)) & mask]++] = from[i];
        std::swap(from, to);
    }
    // After an odd number of passes made, the sorted data lies in buffer, so the two vectors trade
    // contents.
    if (from != records.data()) records.swap(buffer);
}

// The leavers and deaths of each group at each distinct time of sorted records, time by time:
// entry t * K + g, K the number of groups plus one.
struct TimeCounts {
    // Leavers include the deaths, as a death also ends the time at risk. Slot 0 of each time's
    // block stays 0 because groups count from 1.
    std::vector<double> leaving, deaths;
    size_t times = 0;
};

// Relies on records sorted by time, since only neighbours are grouped. With K = 3 and records
// (time 2, group 1, death), (2, group 2, censored), (5, group 1, death), leaving is 0 1 1 0 1 0,
// deaths is 0 1 0 0 1 0 and times is 2.
void CountAtTimes(const std::vector<LogRankRecord>& records, size_t K, TimeCounts& out) {
    out.leaving.clear();
    out.deaths.clear();
    out.times = 0;
    for (size_t i = 0; i < records.size();) {
        const double time = records[i].Time;
        out.leaving.resize(out.leaving.size() + K, 0.0);
        out.deaths.resize(out.deaths.size() + K, 0.0);
        // Taken only after both resizes, which may move the storage.
        double* leaving = out.leaving.data() + out.times * K;
        double* deaths = out.deaths.data() + out.times * K;
        for (; i < records.size() && records[i].Time == time; ++i) {
            const size_t g = size_t(records[i].Group);
            leaving[g] += 1;
            if (records[i].Event == 1) deaths[g] += 1;
        }
        ++out.times;
    }
}

// Squares the score-weighted sum of u and divides it by its variance s' v s, giving a chi-square
// with 1 degree of freedom. With u = -3, 1, 2 and scores 1, 2, 3 the shifted scores are 0, 1, 2
// and the sum is 1 + 4 = 5, the same as the raw -3 + 2 + 6.
double Trend(const std::vector<double>& u, const Matrix& v, const std::vector<double>& s,
             int32_t k) {
    // The scores less the first: u sums to 0 over the groups and so does every row of v, so a
    // common shift leaves the statistic as it is, and scores of calendar years then keep the
    // digits that s' v s of the raw scores loses to cancellation.
    const double shift = k >= 1 ? s[1] : 0;
    double num = 0, den = 0;
    for (int32_t g = 1; g <= k; ++g) {
        const double sg = s[size_t(g)] - shift;
        num += sg * u[size_t(g)];
        for (int32_t h = 1; h <= k; ++h)
            den += sg * v[size_t(g)][size_t(h)] * (s[size_t(h)] - shift);
    }
    // No events, or equal scores: no trend to test.
    if (den == 0 || !std::isfinite(den)) return MissingValue;
    return num * num / den;
}

// Index 0 of statistic and variance is the log-rank test, index 1 the Wilcoxon. Observed and
// expected have no such index: they are added to by the log-rank pass alone, so no stratum is
// counted twice.
struct Totals {
    std::vector<double> observed, expected;
    std::vector<double> statistic[2];
    Matrix variance[2];
};

}  // namespace

// The last group is left out because the statistics sum to 0 over the groups, which makes the full
// variance matrix singular. For two groups the result is the first statistic squared over its
// variance: 3 and 4.5 give 9 / 4.5 = 2.
double LogRankChiSquare(const std::vector<double>& statistic, const Matrix& variance, int32_t k) {
    const int32_t n = k - 1;
    if (n < 1) return MissingValue;
    const size_t nn = static_cast<size_t>(n);
    Matrix a(nn, std::vector<double>(nn));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            a[size_t(i)][size_t(j)] = variance[size_t(i) + 1][size_t(j) + 1];
    // The right-hand side is only a placeholder of zeros: what is used after the call is a, which
    // then holds the inverse.
    Matrix b(nn, std::vector<double>(1, 0.0));
    int32_t fault = 0;
    numeric::GaussJordanSolve(a, n, b, 1, fault);
    if (fault != 0) return MissingValue;
    double chi = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            chi += statistic[size_t(i) + 1] * a[size_t(i)][size_t(j)] * statistic[size_t(j) + 1];
    return std::isfinite(chi) ? chi : MissingValue;
}

// Each stratum adds two sections, log-rank first. The totals take in a stratum before its pooled
// results are built, so the last one is included.
std::vector<LogRankSection> ComputeLogRankTests(const LogRankInput& in) {
    const int32_t k = in.groupCount;
    const int32_t S = in.stratumCount;
    const size_t K = size_t(k) + 1;
    std::vector<LogRankSection> out;
    Totals tot;
    tot.observed.assign(K, 0);
    tot.expected.assign(K, 0);
    for (int t = 0; t < 2; ++t) {
        tot.statistic[t].assign(K, 0);
        tot.variance[t].assign(K, std::vector<double>(K, 0));
    }
    const bool exactWanted = k == 2 && S == 0 && in.exact;
    std::vector<LogRankRecord> records, buffer;
    records.reserve(size_t(std::max(in.rowCount, 0)));
    TimeCounts at;
    // Without strata the loop still runs once, over all rows, and the section is marked stratum 0.
    const int32_t strata = S > 0 ? S : 1;
    for (int32_t s = 1; s <= strata; ++s) {
        const bool last = s == strata;
        records.clear();
        std::vector<int32_t> groupSize(K, 0), groupEvents(K, 0);
        for (int32_t r = 1; r <= in.rowCount; ++r) {
            const size_t i = size_t(r);
            // Also drops rows whose stratum is missing, as that never equals a number from 1 to S.
            if (S > 0 && (*in.stratum)[i] != double(s)) continue;
            const double t = (*in.time)[i], e = (*in.event)[i], g = (*in.group)[i];
            if (t == MissingValue || e == MissingValue || g == MissingValue) continue;
            LogRankRecord rec{t, int32_t(std::nearbyint(g)), int32_t(std::nearbyint(e))};
            if (rec.Group < 1 || rec.Group > k) continue;
            ++groupSize[size_t(rec.Group)];
            if (rec.Event == 1) ++groupEvents[size_t(rec.Group)];
            records.push_back(rec);
        }
        SortByTime(records, buffer);
        CountAtTimes(records, K, at);
        // The stratum's starting size, kept fixed as the divisor of the Gehan-Breslow weight.
        const double m = double(records.size());
        for (int test = 0; test < 2; ++test) {
            LogRankSection sec;
            sec.stratum = S > 0 ? s : 0;
            sec.wilcoxon = test == 1;
            for (size_t g = 1; g < K; ++g) sec.events += groupEvents[g];
            sec.expected.assign(K, 0);
            sec.statistic.assign(K, 0);
            sec.variance.assign(K, std::vector<double>(K, 0));
            std::vector<double> atRisk(K);
            for (size_t g = 1; g < K; ++g) atRisk[g] = groupSize[g];
            // Running survival product for the default weight. It is updated at the end of each
            // time, so a weight sees only earlier deaths: with 10 at risk and 2 deaths at the
            // first time, the weight is 10/11 and the product then becomes 9/11.
            double modified = 1;
            std::vector<numeric::ExactStratum> exact;
            const bool collectExact = exactWanted && test == 0;
            if (collectExact) exact.reserve(at.times);
            for (size_t t = 0; t < at.times; ++t) {
                const double* leaving = at.leaving.data() + t * K;
                const double* deaths = at.deaths.data() + t * K;
                double N = 0, d = 0;
                for (size_t g = 1; g < K; ++g) {
                    N += atRisk[g];
                    d += deaths[g];
                }
                double w = 1;
                if (test == 1) {
                    switch (in.weighting) {
                        case kGehanBreslow:
                            w = N / (m + 1);
                            break;
                        case kTaroneWare:
                            w = std::sqrt(N);
                            break;
                        default:
                            w = modified * N / (N + 1);
                            break;
                    }
                }
                if (N > 0) {
                    // With one subject left the N - 1 divisor would be 0, and a single subject
                    // adds no variance. For N = 10, d = 1, w = 1 and groups of 4 and 6, vf is
                    // 0.01, the diagonal gains 0.24 and the off-diagonal loses 0.24; group 1
                    // expects 0.4 deaths.
                    const double vf = N > 1 ? w * w * d * (N - d) / (N * N * (N - 1)) : 0;
                    for (size_t g = 1; g < K; ++g) {
                        const double e = d * atRisk[g] / N;
                        sec.expected[g] += e;
                        sec.statistic[g] += w * (deaths[g] - e);
                        if (N > 1 && d > 0) {
                            for (size_t h = 1; h < K; ++h) {
                                if (h == g)
                                    sec.variance[g][g] += vf * atRisk[g] * (N - atRisk[g]);
                                else
                                    sec.variance[g][h] -= vf * atRisk[g] * atRisk[h];
                            }
                        }
                    }
                }
                if (collectExact) {
                    numeric::ExactStratum x;
                    x.Count = deaths[1];
                    x.Total = d;
                    x.SizeOne = atRisk[1];
                    x.SizeTwo = atRisk[2];
                    x.Multiplicity = 1;
                    // Set to -1 when one group has a death while the other has a survivor. A time
                    // with no deaths, or with only one group still at risk, gives 0.
                    x.Informative = ((atRisk[2] - deaths[2]) * deaths[1] != 0 ||
                                     (atRisk[1] - deaths[1]) * deaths[2] != 0)
                                        ? -1
                                        : 0;
                    exact.push_back(x);
                }
                // Done after the tallies, so subjects censored at this time still count as at risk
                // in it.
                for (size_t g = 1; g < K; ++g) atRisk[g] -= leaving[g];
                modified *= (N - d + 1) / (N + 1);
            }
            sec.chiSquare = LogRankChiSquare(sec.statistic, sec.variance, k);
            if (k >= 3) sec.trend = Trend(sec.statistic, sec.variance, in.trendScores, k);
            if (collectExact) {
                sec.exactBlock = true;
                bool logScale = false;
                int32_t code = 0;
                numeric::ComputeExactConditionalInference(
                    int32_t(exact.size()), numeric::kExactEventTime, exact, in.confidence,
                    sec.exactResults, logScale, code);
                sec.exactOk = code == 0;
            } else if (exactWanted && test == 0) {
                sec.exactBlock = true;
            }
            if (test == 0) {
                sec.groupEvents = groupEvents;
                sec.ratio.assign(K, MissingValue);
                for (size_t g = 1; g < K; ++g) {
                    if (sec.expected[g] > 0) sec.ratio[g] = groupEvents[g] / sec.expected[g];
                    tot.observed[g] += groupEvents[g];
                    tot.expected[g] += sec.expected[g];
                }
            }
            // Statistics and variances are summed over strata before a chi-square is formed; the
            // chi-squares themselves are not added.
            if (S > 0) {
                for (size_t g = 1; g < K; ++g) {
                    tot.statistic[test][g] += sec.statistic[g];
                    for (size_t h = 1; h < K; ++h) tot.variance[test][g][h] += sec.variance[g][h];
                }
            }
            if (last && S > 0) {
                sec.pooled = true;
                sec.observedTotal = tot.observed;
                sec.expectedTotal = tot.expected;
                sec.pooledRatio.assign(K, MissingValue);
                for (size_t g = 1; g < K; ++g)
                    if (tot.expected[g] > 0) sec.pooledRatio[g] = tot.observed[g] / tot.expected[g];
                sec.pooledChiSquare = LogRankChiSquare(tot.statistic[test], tot.variance[test], k);
                if (k >= 3)
                    sec.pooledTrend =
                        Trend(tot.statistic[test], tot.variance[test], in.trendScores, k);
            }
            // Uses the totals even without strata, where they equal the single section's own
            // counts.
            if (last && test == 0) {
                sec.hazards = true;
                const double z = in.z;
                for (int32_t g = 1; g < k; ++g)
                    for (int32_t h = g + 1; h <= k; ++h) {
                        HazardRatioPair p;
                        p.g = g;
                        p.h = h;
                        const double eg = tot.expected[size_t(g)], eh = tot.expected[size_t(h)];
                        const double rg = eg > 0 ? tot.observed[size_t(g)] / eg : MissingValue;
                        const double rh = eh > 0 ? tot.observed[size_t(h)] / eh : MissingValue;
                        if (rg != MissingValue && rh != MissingValue && rh != 0) {
                            // With observed over expected 6/4 and 2/4 the ratio is 3, se is
                            // sqrt(1/4 + 1/4) = 0.707, and z = 1.96 gives limits of about 0.75 and
                            // 12.
                            p.ratio = rg / rh;
                            // A ratio of 0 has no logarithm: its limits stay missing.
                            if (p.ratio > 0) {
                                const double se = std::sqrt(1 / eg + 1 / eh);
                                p.lower = std::exp(std::log(p.ratio) - z * se);
                                p.upper = std::exp(std::log(p.ratio) + z * se);
                            }
                        }
                        sec.pairs.push_back(p);
                    }
            }
            out.push_back(std::move(sec));
        }
    }
    return out;
}

// Both vectors need their unused slot 0. Nothing is written until every label has been found, so
// an early return leaves codes and groups as they were.
void OrderGroupsByValue(std::vector<double>& codes, const std::vector<QString>& labels,
                        std::vector<double>& groups) {
    const size_t k = codes.size() - 1;
    std::vector<QString> named(k + 1);
    for (size_t g = 1; g <= k; ++g) {
        const double code = codes[g];
        // A group without a label is no number: the order given stands.
        if (!(code >= 0 && size_t(code) < labels.size())) return;
        named[g] = labels[size_t(code)];
    }
    const std::vector<int32_t> order = worksheet::GroupOrderByValue(named);
    std::vector<double> sorted(k + 1, 0.0), renumber(k + 1, 0.0);
    // order gives the old number at each new place, and renumber is its inverse. Labels 10, 2, 5
    // give order 2, 3, 1, so old group 1 becomes 3, 2 becomes 1 and 3 becomes 2.
    for (size_t at = 1; at <= k; ++at) {
        sorted[at] = codes[size_t(order[at])];
        renumber[size_t(order[at])] = double(at);
    }
    codes = std::move(sorted);
    for (size_t i = 1; i < groups.size(); ++i) {
        double& g = groups[i];
        if (g != MissingValue && g >= 1 && g <= double(k)) g = renumber[size_t(g)];
    }
}

}  // namespace korvane::analyses::survival
