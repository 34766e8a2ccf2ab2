// rc_exact.cpp: Fisher's exact test for r x c tables by the network algorithm (RCNWA), with
// the hybrid chi-square approximation below nodes whose expected counts are large.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: PRE = the sum of the probabilities, under fixed margins, of all tables no more
//           probable than the observed one (times exp(TOL), TOL = sqrt(eps)); PRT = the
//           observed table's probability times exp(TOL).
// Method:   C. R. Mehta and N. R. Patel, "A network algorithm for performing Fisher's exact
//           test in r x c contingency tables", JASA 78 (1983) 427-434; "Algorithm 643: FEXACT",
//           ACM TOMS 12 (1986) 154-161; the hybrid rule of Mehta & Patel (1986), "A hybrid
//           algorithm for Fisher's exact test in unordered r x c contingency tables", Comm.
//           Statist. Theory Methods 15, 387-403. Columns are filled in ascending order of
//           their totals; nodes are sorted remaining row totals; nodes all or none of whose
//           completions are extreme are settled from the shortest and longest path bounds.
//           A node's past path values are kept in ascending order, so those settled from the
//           bounds are a leading and a trailing run: the leading run's probabilities come from
//           running sums laid down once per node, and the values between go on to the
//           daughter as one ascending run. Of the allocations of a column that differ only by
//           a permutation among rows of equal totals (the same daughter and arc length) one
//           goes on with its path counts times their number.
// Accuracy: agrees with R's fisher.test (same method) to about 1e-13 relative and with brute
//           force enumeration to rounding (see the tests); log-factorials are running sums,
//           so the error grows slowly with N.
// Special cases: entries are rounded half away from zero; zero rows and columns are allowed;
//           a single row or column has one table: PRT = PRE = 1. The node store, bounds table
//           and shortest-path store grow with the table in hand up to fixed limits; passing
//           those or running out of memory is a fault, never a partial P reported as IFAULT 0.
#include "numlib/rc_exact.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "numlib/chi_square_distribution.h"
#include "numlib/exact_hook.h"
#include "numlib/korvane.h"
#include "numlib/network_nodes.h"
#include "numlib/numlib_internal.h"
#include "numlib/path_bounds.h"

namespace korvane::numlib {
namespace {

using network::PathBoundsWork;
using network::StageStore;

constexpr double kTol = 1.4901161193847656e-08;  // sqrt(DPMACH(5))
constexpr double kLn2Pi = 1.8378770664093456;
constexpr int64_t kMaxNodes = int64_t{1} << 23;    // per stage
constexpr int64_t kMaxRecords = int64_t{1} << 24;  // past path values per stage
constexpr int64_t kMaxTotal = int64_t{1} << 27;    // grand total (log-factorial table)

enum Fault : int32_t {
    kBadEntry = 1,
    kStageFull = 1,
    kEmpty = 2,
    kNoWorkSpace = 3,
    kShortPathFull = 4,
    kMultiplierOverflow = 5,
    kKeyOverflow = 6,
    kBoundsFull = 7,
};

// Bounds of the distinct daughters met at one stage.
class BoundsTable {
public:
    struct Entry {
        double shortest;
        double longest;
        double chi_term;  // kMissingValue: no approximation below this daughter
    };
    void Clear() {
        if (!entries_.empty()) std::fill(slot_key_.begin(), slot_key_.end(), int64_t{-1});
        keys_.clear();
        entries_.clear();
    }
    // Finds or creates the entry of `key`; nullptr when the table cannot grow.
    Entry* Find(int64_t key, bool* created) {
        if (2 * (entries_.size() + 1) > slot_key_.size() && !Grow()) return nullptr;
        const std::size_t mask = slot_key_.size() - 1;
        std::size_t at = Hash(key) & mask;
        while (slot_key_[at] >= 0) {
            if (slot_key_[at] == key) {
                *created = false;
                return &entries_[slot_entry_[at]];
            }
            at = (at + 1) & mask;
        }
        if (static_cast<int64_t>(entries_.size()) >= kMaxNodes) return nullptr;
        try {
            keys_.push_back(key);
            entries_.push_back(Entry{1.0, 1.0, kMissingValue});  // 1.0: not yet computed
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        slot_key_[at] = key;
        slot_entry_[at] = static_cast<int32_t>(entries_.size() - 1);
        *created = true;
        return &entries_.back();
    }

private:
    static std::size_t Hash(int64_t key) {
        return static_cast<std::size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 32);
    }
    bool Grow() {
        const std::size_t capacity = slot_key_.empty() ? 1024 : 2 * slot_key_.size();
        try {
            std::vector<int64_t> keys(capacity, -1);
            std::vector<int32_t> index(capacity, -1);
            for (std::size_t e = 0; e < keys_.size(); ++e) {
                std::size_t at = Hash(keys_[e]) & (capacity - 1);
                while (keys[at] >= 0) at = (at + 1) & (capacity - 1);
                keys[at] = keys_[e];
                index[at] = static_cast<int32_t>(e);
            }
            slot_key_.swap(keys);
            slot_entry_.swap(index);
            entries_.reserve(capacity / 2);
            keys_.reserve(capacity / 2);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    std::vector<int64_t> slot_key_;
    std::vector<int32_t> slot_entry_;
    std::vector<int64_t> keys_;
    std::vector<Entry> entries_;
};

// Sorts x[0..n) ascending: one exchange for two, direct comparison for three, straight
// insertion beyond (rows are few).
void SortRows(int32_t n, int32_t* x) {
    for (int32_t i = 1; i < n; ++i) {
        const int32_t key = x[i];
        int32_t k = i - 1;
        while (k >= 0 && x[k] > key) {
            x[k + 1] = x[k];
            --k;
        }
        x[k + 1] = key;
    }
}

struct Network {
    int32_t r = 0;
    int32_t c = 0;
    std::vector<int32_t> rows;  // R(1..r) ascending, 0-based
    std::vector<int32_t> cols;  // C(1..c) ascending, 0-based
    std::vector<int64_t> mult;  // key multipliers
    std::vector<double> f;      // ln i!, i = 0..N
    double qo = 0.0;
    double qm = 0.0;
    double expect = 0.0;
    double percent = 0.0;
    double emin = 0.0;
};

double LnCount(const std::vector<double>& f, int32_t x) { return f[x] - f[x - 1]; }

// Stages of at most this many nodes report their progress daughter by daughter: a stage of one
// or a few nodes with thousands of daughters can hold most of the run (the first stage has the
// root alone), and node by node its progress would stand still for the whole of it.
constexpr int32_t kFewNodes = 64;

// The number of daughters of a node: the ways to place n in rows 1..r with 0..lim[i] in row i
// (lim 1-based), counted in floating point since only the ratio matters. ways[t] counts the
// placements of t in the rows so far; a running window sum adds a row in O(n).
double DaughterCount(const int32_t* lim, int32_t r, int32_t n, std::vector<double>& ways,
                     std::vector<double>& next) {
    ways.assign(static_cast<size_t>(n) + 1, 0.0);
    next.assign(static_cast<size_t>(n) + 1, 0.0);
    ways[0] = 1.0;
    for (int32_t i = 1; i <= r; ++i) {
        double window = 0.0;
        for (int32_t t = 0; t <= n; ++t) {
            window += ways[t];
            if (t - lim[i] - 1 >= 0) window -= ways[t - lim[i] - 1];
            next[t] = window;
        }
        ways.swap(next);
    }
    return ways[n];
}

// Chi-square term of the hybrid rule for a daughter with non-zero rows w[0..rp) and the
// remaining columns cols[0..nc), total n; kMissingValue where the rule forbids it.
double HybridTerm(const Network& net, const int32_t* w, int32_t rp, const int32_t* cols, int32_t nc,
                  int32_t n) {
    const double nd = n;
    // Smallest expected cell count at or below the minimum: no approximation.
    if (static_cast<double>(w[0]) * cols[0] / nd <= net.emin) return kMissingValue;
    int64_t large = 0;
    for (int32_t i = 0; i < rp; ++i)
        for (int32_t j = 0; j < nc; ++j)
            if (static_cast<double>(w[i]) * cols[j] >= nd * net.expect) ++large;
    if (100.0 * static_cast<double>(large) < static_cast<double>(rp) * nc * net.percent)
        return kMissingValue;
    const int32_t k = nc + 1;  // the daughter's stage
    const double df = static_cast<double>(rp - 1) * (k - 2);
    double sum_w = 0.0;
    double sum_c = 0.0;
    for (int32_t i = 0; i < rp; ++i) sum_w += LnCount(net.f, w[i]);
    for (int32_t j = 0; j < nc; ++j) sum_c += LnCount(net.f, cols[j]);
    return -2.0 * (net.qo - net.qm) - ((k - 2) * sum_w + (rp - 1) * sum_c + df * kLn2Pi -
                                       (static_cast<double>(rp) * (k - 1) - 1) * LnCount(net.f, n));
}

// Allocations that differ only by a permutation among rows of equal totals lead to the same
// daughter with the same arc length (the daughter's totals are sorted). Of each such class
// only the one whose placements do not fall along any group of equal rows goes on, its path
// counts and P terms times the size of the class; true for that one, with the size in
// *copies (per group, the multinomial count of its placements, a whole number at every step,
// so exact in a double).
bool StandsForItsClass(const int32_t* lim, const int32_t* d, int32_t r, double* copies) {
    double w = 1.0;
    for (int32_t i = 1; i <= r;) {
        int32_t j = i;
        int32_t run = 1;
        while (j < r && lim[j + 1] == lim[i]) {
            ++j;
            if (d[j] < d[j - 1]) return false;
            run = d[j] == d[j - 1] ? run + 1 : 1;
            w = w * (j - i + 1) / run;
        }
        i = j + 1;
    }
    *copies = w;
    return true;
}

int32_t RunNetwork(const Network& net, double* pre) {
    const int32_t r = net.r;
    const int32_t c = net.c;
    const std::vector<double>& f = net.f;
    StageStore stores[2] = {StageStore(kMaxNodes, kMaxRecords), StageStore(kMaxNodes, kMaxRecords)};
    BoundsTable bounds;
    PathBoundsWork work;
    std::vector<int32_t> v(r), d(r + 1), lim(r + 1), w(r);
    std::vector<int32_t> suffix_total(c + 1, 0);
    std::vector<double> suffix_lnfact(c + 1, 0.0);
    for (int32_t j = c - 1; j >= 0; --j) {
        suffix_total[j] = suffix_total[j + 1] + net.cols[j];
        suffix_lnfact[j] = suffix_lnfact[j + 1] + f[net.cols[j]];
    }
    ExactProgress progress(1024);
    std::vector<double> ways, waysNext;  // DaughterCount's work space
    int read = 0;
    {
        int64_t root = 0;
        for (int32_t i = 0; i < r; ++i) root += net.rows[i] * net.mult[i];
        int32_t node = 0;
        if (!stores[read].Push(0.0, kTol, root, 1.0, true, &node) || !stores[read].Seal())
            return kStageFull;
    }
    *pre = 0.0;
    for (int32_t k = c; k >= 2; --k) {
        const int32_t j = c - k;  // 0-based column being filled
        const int32_t n = net.cols[j];
        const int32_t n_after = suffix_total[j + 1];
        const double lnfact_after = suffix_lnfact[j + 1];
        const int32_t* cols_after = net.cols.data() + j + 1;
        const bool last = k - 1 == 1;
        const StageStore& cur = stores[read];
        StageStore& next = stores[1 - read];
        next.Clear();
        bounds.Clear();
        const double stage_done = static_cast<double>(c - k) / (c - 1);
        for (int32_t nodeix = 0; nodeix < cur.node_count(); ++nodeix) {
            network::DecodeKey(cur.key(nodeix), r, net.mult.data(), v.data());
            // First allocation: fill the largest rows first.
            for (int32_t i = 1; i <= r; ++i) {
                lim[i] = v[i - 1];
                d[i] = 0;
            }
            int32_t left = n;
            int32_t kpos = r;
            int32_t kmax = r;
            for (int32_t i = r; i >= 1 && left > 0; --i) {
                d[i] = std::min(left, lim[i]);
                left -= d[i];
                kpos = i;
                if (d[kmax] == 0) --kmax;
            }
            if (left > 0) continue;  // the column does not fit: no daughters
            const double daughters = progress.active() && cur.node_count() <= kFewNodes
                                         ? DaughterCount(lim.data(), r, n, ways, waysNext)
                                         : 0.0;
            bool tied = false;
            for (int32_t i = 1; i < r; ++i) tied = tied || (lim[i] > 0 && lim[i] == lim[i + 1]);
            double daughter = 0.0;
            int32_t s = 0;
            bool more = true;
            while (more) {
                // The share of the stage done: whole nodes, and of this one its daughters.
                // A count past the double range gives no share (inf / inf).
                const double within = daughters > 0.0 && std::isfinite(daughters)
                                          ? std::min(daughter / daughters, 1.0)
                                          : 0.0;
                daughter += 1.0;
                const double done = stage_done + (nodeix + within) / (cur.node_count() * (c - 1.0));
                if (progress.Poll(done)) return kCancelledFault;
                double copies = 1.0;
                if (tied && !StandsForItsClass(lim.data(), d.data(), r, &copies)) {
                    more = network::Sibling(kmax, lim.data(), d.data(), &kpos, &s);
                    continue;
                }
                int32_t rp = 0;
                double arc = f[n];
                for (int32_t i = 0; i < r; ++i) {
                    w[i] = v[i] - d[i + 1];
                    arc -= f[d[i + 1]];
                }
                double qd = f[n_after] - net.qm + arc;
                if (!last) SortRows(r, w.data());
                for (int32_t i = 0; i < r; ++i) {
                    if (w[i] > 0) {
                        ++rp;
                        qd -= f[w[i]];
                    }
                }
                double t_all = 0.0;
                double t_any = 0.0;
                const BoundsTable::Entry* entry = nullptr;
                int64_t key = 0;
                if (last) {
                    // The last column's completion is unique.
                    t_all = t_any = net.qo - qd - net.qm;
                } else {
                    for (int32_t i = 0; i < r; ++i) key += w[i] * net.mult[i];
                    bool created = false;
                    BoundsTable::Entry* e = bounds.Find(key, &created);
                    if (e == nullptr) return kBoundsFull;
                    if (e->shortest > 0.0) {
                        const int32_t* nz = w.data() + (r - rp);  // the non-zero rows
                        double shortest = 0.0;
                        if (!network::ShortPath(rp, nz, k - 1, cols_after, n_after, f.data(), kTol,
                                                &shortest, work, &progress, done))
                            return progress.cancelled() ? kCancelledFault : kShortPathFull;
                        e->shortest = std::min(0.0, shortest);
                        double longest = lnfact_after;
                        network::LongPath(rp, nz, k - 1, cols_after, f.data(), kTol, &longest, work,
                                          &progress, done);
                        if (progress.cancelled()) return kCancelledFault;
                        e->longest = std::min(0.0, longest - lnfact_after);
                        if (net.expect > 0.0)
                            e->chi_term = HybridTerm(net, nz, rp, cols_after, k - 1, n_after);
                    }
                    entry = e;
                    const double b = net.qo - lnfact_after - arc;
                    t_all = b - e->shortest;
                    t_any = b - e->longest;
                }
                const bool approx = entry != nullptr && entry->chi_term != kMissingValue;
                // The node's values ascend: those whose every completion is at least as
                // extreme as the observed table come first, those with none as extreme last.
                const int32_t begin = cur.begin(nodeix);
                const int32_t end = cur.end(nodeix);
                const double* values = cur.laid_values();
                const int32_t all_end = static_cast<int32_t>(
                    std::upper_bound(values + begin, values + end, t_all) - values);
                if (all_end > begin) {
                    const double top = cur.top(nodeix) + qd;
                    if (cur.sums_usable(nodeix) && top >= -700.0 && top <= 700.0) {
                        *pre += copies * std::exp(top) * cur.laid_sum(all_end - 1);
                    } else {
                        for (int32_t at = begin; at < all_end; ++at)
                            *pre += copies * cur.laid_frequency(at) * std::exp(values[at] + qd);
                    }
                }
                // Then those that go on to the daughter, up to the first with no completion
                // as extreme; the rest are dropped.
                const int32_t any_end = static_cast<int32_t>(
                    std::lower_bound(values + all_end, values + end, t_any) - values);
                if (!approx) {
                    if (any_end > all_end &&
                        !next.PushRun(key, values + all_end, cur.laid_frequencies() + all_end,
                                      any_end - all_end, arc, kTol, copies))
                        return kStageFull;
                } else {
                    const double df = static_cast<double>(rp - 1) * (k - 2);
                    bool first_store = true;
                    int32_t slot = 0;
                    for (int32_t at = all_end; at < any_end; ++at) {
                        const double p = values[at];
                        const double freq = copies * cur.laid_frequency(at);
                        const double x = std::max(0.0, 2.0 * (p + qd) + entry->chi_term);
                        const double tail = CHIVALP(x, df);
                        // A tail that cannot be had leaves the node to the exact search.
                        if (tail != kMissingValue) {
                            *pre += freq * std::exp(p + qd) * tail;
                            continue;
                        }
                        if (!next.Push(p + arc, kTol, key, freq, first_store, &slot))
                            return kStageFull;
                        first_store = false;
                    }
                }
                more = network::Sibling(kmax, lim.data(), d.data(), &kpos, &s);
            }
        }
        if (!next.Seal()) return kStageFull;
        read = 1 - read;
    }
    return 0;
}

}  // namespace

void RcExact(int32_t nrow, int32_t ncol, const double* table, int32_t ld, double expect,
             double percent, double emin, double* prt, double* pre, int32_t* ifault) {
    if (nrow < 1 || ncol < 1 || ld < nrow) {
        // No cells: nothing to test.
        *prt = *pre = kMissingValue;
        *ifault = kEmpty;
        return;
    }
    // NaN or MissingValue anywhere: no result.
    if (std::isnan(expect) || expect == kMissingValue) {
        *prt = *pre = kMissingValue;
        *ifault = kBadEntry;
        return;
    }
    for (int32_t j = 0; j < ncol; ++j) {
        for (int32_t i = 0; i < nrow; ++i) {
            const double x = table[static_cast<std::size_t>(j) * ld + i];
            if (!std::isfinite(x) || x == kMissingValue) {
                *prt = *pre = kMissingValue;
                *ifault = kBadEntry;
                return;
            }
        }
    }
    double running = 0.0;
    for (int32_t i = 0; i < nrow; ++i) {
        for (int32_t j = 0; j < ncol; ++j) {
            const double x = table[static_cast<std::size_t>(j) * ld + i];
            if (x < 0.0) {
                *ifault = kBadEntry;  // PRT and PRE untouched
                return;
            }
            running = std::trunc(running + x);
        }
    }
    if (running == 0.0) {
        *prt = *pre = kMissingValue;
        *ifault = kEmpty;
        return;
    }

    Network net;
    const bool transposed = nrow > ncol;
    net.r = std::min(nrow, ncol);
    net.c = std::max(nrow, ncol);
    net.expect = expect;
    net.percent = percent;
    // With the approximation off no expected count can pass the minimum.
    net.emin = expect > 0.0 ? emin : kMaxInt32;
    const int32_t r = net.r;
    const int32_t c = net.c;
    std::vector<int32_t> cells;
    try {
        cells.resize(static_cast<std::size_t>(r) * c);
        net.rows.assign(r, 0);
        net.cols.assign(c, 0);
        net.mult.assign(r, 1);
    } catch (const std::bad_alloc&) {
        *ifault = kNoWorkSpace;
        return;
    }
    int64_t total = 0;
    for (int32_t i = 0; i < r; ++i) {
        for (int32_t j = 0; j < c; ++j) {
            const double x = transposed ? table[static_cast<std::size_t>(i) * ld + j]
                                        : table[static_cast<std::size_t>(j) * ld + i];
            // Counts are the entries rounded half away from zero.
            const double rounded = std::round(x);
            if (rounded > static_cast<double>(kMaxTotal)) {
                *ifault = kNoWorkSpace;
                return;
            }
            const int32_t count = static_cast<int32_t>(rounded);
            cells[static_cast<std::size_t>(i) * c + j] = count;
            net.rows[i] += count;
            net.cols[j] += count;
            total += count;
            if (total > kMaxTotal) {
                *ifault = kNoWorkSpace;
                return;
            }
        }
    }
    if (total == 0) {
        *prt = *pre = kMissingValue;
        *ifault = kEmpty;
        return;
    }
    if (r == 1) {
        // A single row or column: the observed table is the only one.
        *prt = *pre = 1.0;
        return;
    }
    std::sort(net.rows.begin(), net.rows.end());
    std::sort(net.cols.begin(), net.cols.end());
    // Mixed-radix key multipliers; 64-bit keys hold every table of ordinary size.
    for (int32_t i = 1; i < r; ++i) {
        const __int128 m = static_cast<__int128>(net.mult[i - 1]) * (net.rows[i - 1] + 1);
        if (m > std::numeric_limits<int64_t>::max()) {
            *pre = 0.0;
            *ifault = kMultiplierOverflow;
            return;
        }
        net.mult[i] = static_cast<int64_t>(m);
    }
    if (static_cast<__int128>(net.mult[r - 1]) * (net.rows[r - 1] + 1) >
        std::numeric_limits<int64_t>::max()) {
        *pre = 0.0;
        *ifault = kKeyOverflow;
        return;
    }
    try {
        net.f.resize(static_cast<std::size_t>(total) + 1);
    } catch (const std::bad_alloc&) {
        *ifault = kNoWorkSpace;
        return;
    }
    // ln i! by running sums; even i uses ln i = ln 2 + ln(i/2) from the table itself.
    net.f[0] = 0.0;
    if (total >= 1) net.f[1] = 0.0;
    if (total >= 2) net.f[2] = 0.6931471805599453;
    for (int64_t i = 3; i <= total; ++i) {
        if (i % 2 == 1)
            net.f[i] = net.f[i - 1] + std::log(static_cast<double>(i));
        else
            net.f[i] = net.f[i - 1] + net.f[2] + net.f[i / 2] - net.f[i / 2 - 1];
    }
    double qo = kTol;
    for (int32_t j = 0; j < c; ++j) qo += net.f[net.cols[j]];
    for (const int32_t x : cells) qo -= net.f[x];
    double qm = net.f[total];
    for (int32_t i = 0; i < r; ++i) qm -= net.f[net.rows[i]];
    net.qo = qo;
    net.qm = qm;
    *prt = std::exp(qo - qm);
    double sum = 0.0;
    int32_t fault = 0;
    try {
        fault = RunNetwork(net, &sum);
    } catch (const std::bad_alloc&) {
        fault = kStageFull;
    }
    *pre = sum;
    if (fault != 0) *ifault = fault;
}

}  // namespace korvane::numlib

extern "C" void RCNWA(const int32_t* nrow, const int32_t* ncol, const double* table,
                      const double* expect, double* prt, double* pre, int32_t* ifault) {
    *ifault = 0;
    korvane::numlib::RcExact(*nrow, *ncol, table, *nrow, *expect, 80.0, 1.0, prt, pre, ifault);
}
