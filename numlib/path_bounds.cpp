// path_bounds.cpp: shortest and longest path bounds of the network algorithm for r x c
// tables.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: for a subtable with given row and column totals, the smallest sum of ln x! over
//           its cells (the most probable completion: ShortPath) and the largest (the least
//           probable: LongPath); Shortie gives the table that spreads each column evenly.
// Method:   Mehta & Patel, ACM TOMS 12 (1986) 154-161 (Algorithm 643) and H. Joe, "Extreme
//           probabilities for contingency tables under row and column independence with
//           application to Fisher's exact test", Comm. Statist. Theory Methods 17 (1988)
//           3677-3685: a line-by-line dynamic programme over candidate cell values in windows
//           around the proportional value, merging equal remaining slot vectors; a depth-first
//           search over greedy vertex fillings for the longest path. The even spread is
//           optimal whenever it fits the row totals (each column's sum of ln x! is then at its
//           own minimum), which the Gale-Ryser test in Shortie decides.
// Accuracy: sums of log-factorials from the caller's table; exact integer search otherwise.
// Special cases: one row or one column has a single completion; a 2 x 2 subtable uses the
//           hypergeometric mode. Candidate cell values outside a slot's range are skipped.
#include "numlib/path_bounds.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "numlib/exact_hook.h"
#include "numlib/sort.h"

namespace korvane::numlib::network {
namespace {

std::size_t HashVector(const int32_t* key, int32_t width) {
    uint64_t h = 0x84222325cbf29ce4ull;
    for (int32_t i = 0; i < width; ++i) h = (h ^ static_cast<uint32_t>(key[i])) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Sorts x[1..n] ascending: one exchange for two, direct comparison for three, IQSORT beyond.
void SortSmall(int32_t n, int32_t* x) {
    if (n == 2) {
        if (x[1] > x[2]) std::swap(x[1], x[2]);
    } else if (n == 3) {
        if (x[1] > x[2]) std::swap(x[1], x[2]);
        if (x[2] > x[3]) std::swap(x[2], x[3]);
        if (x[1] > x[2]) std::swap(x[1], x[2]);
    } else if (n > 3) {
        IQSORT(&n, x + 1, x + 1);
    }
}

}  // namespace

PathBoundsWork::PathBoundsWork() : max_entries(int64_t{1} << 24) {}

void PathBoundsWork::VectorTable::Reset(int32_t w) {
    width = w;
    keys.clear();
    values.clear();
    if (!slots.empty()) std::fill(slots.begin(), slots.end(), -1);
}

bool PathBoundsWork::VectorTable::Merge(const int32_t* key, double value, int64_t limit) {
    try {
        if (2 * (values.size() + 1) > slots.size()) {
            const std::size_t capacity = slots.empty() ? 512 : 2 * slots.size();
            slots.assign(capacity, -1);
            const std::size_t mask = capacity - 1;
            for (int32_t e = 0; e < count(); ++e) {
                std::size_t at =
                    HashVector(&keys[static_cast<std::size_t>(e) * width], width) & mask;
                while (slots[at] >= 0) at = (at + 1) & mask;
                slots[at] = e;
            }
        }
        const std::size_t mask = slots.size() - 1;
        std::size_t at = HashVector(key, width) & mask;
        while (slots[at] >= 0) {
            const int32_t e = slots[at];
            if (std::equal(key, key + width, &keys[static_cast<std::size_t>(e) * width])) {
                values[e] = std::min(values[e], value);
                return true;
            }
            at = (at + 1) & mask;
        }
        if (count() >= limit) return false;
        slots[at] = count();
        keys.insert(keys.end(), key, key + width);
        values.push_back(value);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Shortie(int32_t n, const int32_t* a, int32_t m, const int32_t* b, const double* f,
             double* value, PathBoundsWork& work) {
    const int32_t* a1 = a - 1;
    const int32_t* b1 = b - 1;
    std::vector<int32_t>& e = work.ints;
    e.assign(static_cast<std::size_t>(n) + 1, 0);
    int64_t z = 0;
    for (int32_t j = 1; j <= m; ++j) {
        const int32_t s = b1[j] % n;
        if (s != 0) ++e[s];
        z += b1[j] / n;
    }
    // e(i) becomes the number of columns whose remainder is at least i.
    for (int32_t i = n - 2; i >= 1; --i) e[i] += e[i + 1];
    // Gale-Ryser: the remainders can be placed so the rows reach their totals.
    int64_t x = 0;
    for (int32_t i = n; i >= 2; --i) {
        x += z + e[n + 1 - i] - a1[i];
        if (x < 0) return false;
    }
    double sum = 0.0;
    for (int32_t j = 1; j <= m; ++j) {
        const int32_t q = b1[j] / n;
        const int32_t s = b1[j] % n;
        sum += s * f[q + 1] + (n - s) * f[q];
    }
    *value += sum;
    return true;
}

bool ShortPath(int32_t nr, const int32_t* a, int32_t nc, const int32_t* b, int32_t t,
               const double* f, double tol, double* value, PathBoundsWork& work,
               ExactProgress* progress, double fraction) {
    const int32_t* a1 = a - 1;
    const int32_t* b1 = b - 1;
    if (nr <= 1) {
        if (nr == 1)
            for (int32_t j = 1; j <= nc; ++j) *value -= f[b1[j]];
        return true;
    }
    if (nc <= 1) {
        for (int32_t i = 1; i <= nr; ++i) *value -= f[a1[i]];
        return true;
    }
    if (nr * nc == 4) {
        // The hypergeometric mode is the most probable 2 x 2 completion.
        const int32_t x11 = static_cast<int32_t>((static_cast<int64_t>(a1[1]) + 1) * (b1[1] + 1) /
                                                 (static_cast<int64_t>(t) + 2));
        *value -= f[x11] + f[a1[1] - x11] + f[b1[1] - x11] + f[b1[2] - a1[1] + x11];
        return true;
    }
    {
        double sv = 0.0;
        bool found = false;
        if (a1[nr] <= a1[1] + nc) found = Shortie(nr, a, nc, b, f, &sv, work);
        if (!found && b1[nc] <= b1[1] + nr) found = Shortie(nc, b, nr, a, f, &sv, work);
        if (found) {
            *value -= sv;
            return true;
        }
    }

    // The programme runs over the larger dimension (lines) and spreads each line over the
    // smaller one (slots).
    const bool rows_are_lines = nr >= nc;
    const int32_t* lines = rows_are_lines ? a1 : b1;  // 1-based, the whole list
    int32_t nl = rows_are_lines ? nr : nc;
    const int32_t ns = rows_are_lines ? nc : nr;
    const int32_t* slots0 = rows_are_lines ? b1 : a1;
    std::vector<int32_t> buffer(6 * (static_cast<std::size_t>(ns) + 1));
    int32_t* slot = buffer.data();      // B(1..ns)
    int32_t* remain = slot + (ns + 1);  // T(1..ns)
    int32_t* low = remain + (ns + 1);
    int32_t* tries = low + (ns + 1);
    int32_t* rest = tries + (ns + 1);
    int32_t* node = rest + (ns + 1);  // sorted remaining slot totals
    std::vector<double> sum(static_cast<std::size_t>(ns) + 1, 0.0);
    for (int32_t i = 1; i <= ns; ++i) slot[i] = slots0[i];
    int32_t tr = t;
    auto recompute_remainders = [&] {
        remain[1] = tr - slot[1];
        for (int32_t i = 2; i <= ns; ++i) remain[i] = remain[i - 1] - slot[i];
    };
    recompute_remainders();
    double best = 1e10;
    int32_t l = 1;
    int fill = 0;
    work.half[0].Reset(ns);
    work.half[1].Reset(ns);
    int32_t take = 0;
    double v0 = 0.0;
    int32_t level = 1;
    int32_t u = 0;
    int32_t w = 0;

new_node : {
    level = 1;
    u = nl - 1;
    w = ns - 1;
    const double x = lines[l];
    const double y = slot[1];
    low[1] =
        static_cast<int32_t>((x + 1) * (y + 1) / (tr + static_cast<double>(u) * w + 1) - tol) - 1;
    tries[1] =
        static_cast<int32_t>((x + w) * (y + u) / (static_cast<double>(tr) + u + w)) - low[1] + 1;
    rest[1] = lines[l] - low[1];
}
next_candidate:
    if (progress != nullptr && progress->Poll(fraction)) return false;
    if (--tries[level] <= 0) {
        if (level == 1) goto take_node;
        --level;
        goto next_candidate;
    }
    ++low[level];
    --rest[level];
    {
        // A value outside the slot's range or beyond the line's remainder is no table.
        if (low[level] < 0 || low[level] > slot[level] || rest[level] < 0) goto next_candidate;
        sum[level] = sum[level - 1] + f[low[level]];
        while (level < w) {
            const double t1 = remain[level];
            const double x = rest[level];
            ++level;
            const int32_t g = ns - level;
            const double y = slot[level];
            low[level] = static_cast<int32_t>(
                (x + 1) * (y + 1) / (t1 + static_cast<double>(u) * g + 1) - tol);
            tries[level] = static_cast<int32_t>((x + g) * (y + u) / (t1 + u + g) - low[level] + 1);
            rest[level] = rest[level - 1] - low[level];
            if (low[level] > slot[level] || rest[level] < 0) goto next_candidate;
            sum[level] = sum[level - 1] + f[low[level]];
        }
        low[ns] = rest[level];
        if (low[ns] < 0 || low[ns] > slot[ns]) goto next_candidate;
        double v = v0 + sum[level] + f[low[ns]];
        if (nl == 2) {
            // The last line takes what is left in every slot.
            for (int32_t i = 1; i <= ns; ++i) v += f[slot[i] - low[i]];
            best = std::min(best, v);
        } else if (nl == 3 && ns == 2) {
            // Two lines and two slots left: the hypergeometric mode completes it.
            const int64_t n = static_cast<int64_t>(tr) - lines[l] + 2;
            const int32_t c1 = slot[1] - low[1];
            const int32_t c2 = slot[2] - low[2];
            const int32_t x11 =
                static_cast<int32_t>((static_cast<int64_t>(lines[l + 1]) + 1) * (c1 + 1) / n);
            const int32_t x12 = lines[l + 1] - x11;
            v += f[x11] + f[x12] + f[c1 - x11] + f[c2 - x12];
            best = std::min(best, v);
        } else {
            for (int32_t i = 1; i <= ns; ++i) node[i] = slot[i] - low[i];
            SortSmall(ns, node);
            if (!work.half[fill].Merge(node + 1, v, work.max_entries)) return false;
        }
        goto next_candidate;
    }

take_node:
    if (take > 0) {
        const PathBoundsWork::VectorTable& reading = work.half[1 - fill];
        --take;
        v0 = reading.values[take];
        for (int32_t i = 1; i <= ns; ++i)
            slot[i] = reading.keys[static_cast<std::size_t>(take) * ns + (i - 1)];
        recompute_remainders();
        double sv = v0;
        bool found = false;
        // lines[nl] is counted from the start of the whole list, as the test was published;
        // it only decides whether the even spread is tried, and that is exact when it fits.
        if (lines[nl] <= lines[l] + ns) found = Shortie(nl, lines + l, ns, slot + 1, f, &sv, work);
        if (!found && slot[ns] <= slot[1] + nl)
            found = Shortie(ns, slot + 1, nl, lines + l, f, &sv, work);
        if (found) {
            best = std::min(best, sv);
            goto take_node;
        }
        goto new_node;
    }
    if (nl < 3 || work.half[fill].count() == 0) {
        *value -= best;
        return true;
    }
    take = work.half[fill].count();
    fill = 1 - fill;
    work.half[fill].Reset(ns);
    tr -= lines[l];
    ++l;
    --nl;
    goto take_node;
}

void LongPath(int32_t nr, const int32_t* a, int32_t nc, const int32_t* b, const double* f,
              double tol, double* value, PathBoundsWork& /*work*/, ExactProgress* progress,
              double fraction) {
    const int32_t* a1 = a - 1;
    const int32_t* b1 = b - 1;
    double d = *value;
    if (nr == 1) {
        for (int32_t j = 1; j <= nc; ++j) d -= f[b1[j]];
        *value = d;
        return;
    }
    if (nc == 1) {
        for (int32_t i = 1; i <= nr; ++i) d -= f[a1[i]];
        *value = d;
        return;
    }
    if (nr * nc == 4) {
        // The larger of the smaller margins goes where the larger row and column meet.
        if (a1[2] <= b1[2])
            d -= f[a1[2]] + f[b1[1]] + f[b1[2] - a1[2]];
        else
            d -= f[b1[2]] + f[a1[1]] + f[a1[2] - b1[2]];
        *value = d;
        return;
    }

    // One level per filled cell; each keeps its lists (non-increasing), lengths, the sum of
    // ln x! so far and its branch state.
    const int32_t depth = nr + nc + 1;
    const std::size_t rstride = static_cast<std::size_t>(nr) + 1;
    const std::size_t cstride = static_cast<std::size_t>(nc) + 1;
    std::vector<int32_t> rows(rstride * (depth + 1)), cols(cstride * (depth + 1));
    std::vector<int32_t> hr(depth + 1), hc(depth + 1), at(depth + 1), limit(depth + 1);
    std::vector<char> over_rows(depth + 1);
    std::vector<double> y(depth + 1);
    auto row_list = [&](int32_t lev) { return rows.data() + rstride * lev; };
    auto col_list = [&](int32_t lev) { return cols.data() + cstride * lev; };
    for (int32_t i = 1; i <= nr; ++i) row_list(0)[i] = a1[nr + 1 - i];
    for (int32_t j = 1; j <= nc; ++j) col_list(0)[j] = b1[nc + 1 - j];
    hr[0] = nr;
    hc[0] = nc;
    y[0] = 0.0;
    double best = 0.0;
    int32_t lev = 0;

    auto branch_rule = [&](int32_t k) {
        const int32_t p1 = row_list(k)[1];
        const int32_t q1 = col_list(k)[1];
        if (p1 > q1) {
            if (hr[k] >= hc[k]) {
                over_rows[k] = 0;
                limit[k] = hc[k] - 1;
            } else {
                over_rows[k] = 1;
                limit[k] = hr[k];
            }
        } else if (p1 < q1) {
            if (hr[k] <= hc[k]) {
                over_rows[k] = 1;
                limit[k] = hr[k] - 1;
            } else {
                over_rows[k] = 0;
                limit[k] = hc[k];
            }
        } else if (hr[k] <= hc[k]) {
            over_rows[k] = 1;
            limit[k] = hr[k] - 1;
        } else {
            over_rows[k] = 0;
            limit[k] = hc[k] - 1;
        }
        at[k] = 1;
    };
    // Removes list[pos] from list[1..len] and, when reduced > 0, puts it back in order,
    // in front of equal totals.
    auto replace = [](int32_t* list, int32_t len, int32_t pos, int32_t reduced) {
        for (int32_t i = pos; i < len; ++i) list[i] = list[i + 1];
        if (reduced <= 0) return len - 1;
        int32_t i = len - 1;
        while (i >= 1 && list[i] <= reduced) {
            list[i + 1] = list[i];
            --i;
        }
        // i + 1 is the first position whose total is <= reduced
        list[i + 1] = reduced;
        return len;
    };

    branch_rule(0);
    for (;;) {
        if (progress != nullptr && progress->Poll(fraction)) return;
        // Step: fill one cell of level lev at its branch index with min(row, column).
        const int32_t* pr = row_list(lev);
        const int32_t* pc = col_list(lev);
        int32_t* nrw = row_list(lev + 1);
        int32_t* ncl = col_list(lev + 1);
        std::copy(pr, pr + hr[lev] + 1, nrw);
        std::copy(pc, pc + hc[lev] + 1, ncl);
        const int32_t ri = over_rows[lev] ? at[lev] : 1;
        const int32_t ci = over_rows[lev] ? 1 : at[lev];
        const int32_t p = pr[ri];
        const int32_t q = pc[ci];
        double yn = y[lev] + f[std::min(p, q)];
        const int32_t nh_r = replace(nrw, hr[lev], ri, p - q);
        const int32_t nh_c = replace(ncl, hc[lev], ci, q - p);
        bool leaf = false;
        if (nh_r == 1) {
            for (int32_t j = 1; j <= nh_c; ++j) yn += f[ncl[j]];
            leaf = true;
        } else if (nh_c == 1) {
            for (int32_t i = 1; i <= nh_r; ++i) yn += f[nrw[i]];
            leaf = true;
        }
        if (!leaf) {
            ++lev;
            hr[lev] = nh_r;
            hc[lev] = nh_c;
            y[lev] = yn;
            branch_rule(lev);
            continue;
        }
        if (yn > best) {
            if (d - yn <= tol) {
                *value = 0.0;  // a completion reaches the bound: the longest path is D
                return;
            }
            best = yn;
        }
        // Backtrack to the next distinct candidate of the nearest level with one left.
        for (;;) {
            int32_t k = at[lev] + 1;
            const int32_t* list = over_rows[lev] ? row_list(lev) : col_list(lev);
            while (k <= limit[lev] && !(list[k] < list[k - 1])) ++k;
            if (k <= limit[lev]) {
                at[lev] = k;
                break;
            }
            if (lev == 0) {
                *value = (d - 2.0 * best <= tol) ? 0.0 : d - best;
                return;
            }
            --lev;
        }
    }
}

}  // namespace korvane::numlib::network
