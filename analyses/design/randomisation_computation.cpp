// randomisation_computation.cpp: the randomisation schemes.
//
// Method: every scheme first reseeds the stream (INITMTRND), refused or not, and takes its
// uniforms u in (0, 1) from MTRND in a fixed order, so a seed and the inputs give the same
// schedule in every version:
// the series is three exchange passes over x..y; balanced pairs are three exchange passes
// over alternating flags, unbalanced pairs one draw per pair; two groups are one exchange
// pass over 1..n; blocks draw a block's size (random sizes) before its keys, and the keys
// from the block's last entry back to its first, then a stable sort by key orders each block
// within itself.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/randomisation_computation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/numlib_routines.h"

namespace korvane::analyses::design {

namespace {

void Reseed(int32_t seed) { numeric::lib::INITMTRND(&seed); }
double Draw() { return numeric::lib::MTRND(); }

int64_t Whole(double x) { return static_cast<int64_t>(std::floor(x)); }

}  // namespace

SeriesResult RandomiseSeries(int32_t seed, int32_t x, int32_t y) {
    SeriesResult r;
    Reseed(seed);
    const bool exchanged = y < x;
    if (exchanged) std::swap(x, y);
    r.x = x;
    r.y = y;
    if (x < 0 || y < 1 || int64_t(y) - int64_t(x) + 1 > kMostRandomised) {
        r.fault = kRandomInvalidInput;
        // The box that holds the limit at fault; none when the span is too long.
        if (x < 0)
            r.box = exchanged ? 1 : 0;
        else if (y < 1)
            r.box = exchanged ? 0 : 1;
        return r;
    }
    const int64_t count = int64_t(y) - x + 1;
    r.order.resize(count);
    for (int64_t i = 0; i < count; ++i) r.order[i] = int32_t(x + i);
    for (int pass = 0; pass < 3; ++pass)
        for (int64_t i = 0; i < count; ++i) {
            const int64_t k = Whole(double(count) * Draw() + x) - x;
            std::swap(r.order[i], r.order[std::clamp<int64_t>(k, 0, count - 1)]);
        }
    return r;
}

bool PairsOfferBalance(int32_t n) { return n >= 2 && n % 2 == 0; }

PairsResult RandomisePairs(int32_t seed, int32_t n, bool balanced) {
    PairsResult r;
    Reseed(seed);
    r.balanced = balanced && PairsOfferBalance(n);
    if (n < 1 || n > kMostRandomised) {
        r.fault = kRandomInvalidInput;
        r.box = 0;
        return r;
    }
    r.controlFirst.resize(n);
    if (r.balanced) {
        for (int32_t i = 0; i < n; ++i) r.controlFirst[i] = i % 2 == 0;
        for (int pass = 0; pass < 3; ++pass)
            for (int32_t i = 0; i < n; ++i) {
                const int64_t k = std::clamp<int64_t>(Whole(n * Draw()), 0, n - 1);
                const bool f = r.controlFirst[i];
                r.controlFirst[i] = r.controlFirst[k];
                r.controlFirst[k] = f;
            }
    } else {
        for (int32_t i = 0; i < n; ++i) r.controlFirst[i] = Draw() > 0.5;
    }
    return r;
}

TwoGroupsResult RandomiseTwoGroups(int32_t seed, int32_t n) {
    TwoGroupsResult r;
    Reseed(seed);
    if (n % 2 != 0 || n < 2 || n > kMostRandomised) {
        r.fault = kRandomInvalidInput;
        r.box = 0;
        return r;
    }
    std::vector<int32_t> s(n);
    for (int32_t i = 0; i < n; ++i) s[i] = i + 1;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t k = std::clamp<int64_t>(Whole(n * Draw() + 1) - 1, 0, n - 1);
        std::swap(s[i], s[k]);
    }
    const int32_t h = n / 2;
    r.cases.assign(s.begin(), s.begin() + h);
    r.controls.assign(s.begin() + h, s.end());
    std::sort(r.cases.begin(), r.cases.end());
    std::sort(r.controls.begin(), r.controls.end());
    return r;
}

int32_t FewestInBlocks(int32_t b, int32_t t) {
    t = std::max(t, 2);
    if (b <= 0) return 2 * t;
    return b == 1 ? 2 : b;
}

BlocksResult RandomiseBlocks(int32_t seed, int32_t n, int32_t b, int32_t t) {
    BlocksResult r;
    Reseed(seed);
    r.typedTotal = n;
    r.randomSizes = b <= 0;
    if (!r.randomSizes && b == 1) b = 2;
    if (t < 2) t = 2;
    r.b = r.randomSizes ? 0 : b;
    r.t = t;
    if (t > kMostTreatments) {
        r.fault = kRandomInvalidInput;
        r.box = 2;
        return r;
    }
    if (int64_t(b) > kMostRandomised) {
        r.fault = kRandomInvalidInput;
        r.box = 1;
        return r;
    }
    // A schedule holds one block at the least: a fixed block, or the smallest drawn size.
    const int32_t fewest = FewestInBlocks(b, t);
    if (n < fewest) {
        n = fewest;
        r.totalRaised = true;
    }
    r.n = n;
    if (n > kMostRandomised) {
        r.fault = kRandomInvalidInput;
        r.box = 0;
        return r;
    }
    if (n % t != 0) {
        r.fault = kRandomNotDivisibleByTreatments;
        return r;
    }
    if (!r.randomSizes) {
        if (n % b != 0) r.finalBlock = n % b;
        if (b % t != 0) {
            r.fault = kRandomBlockNotDivisible;
            return r;
        }
    }
    struct Entry {
        int64_t key;
        int32_t treatment;
    };
    std::vector<Entry> entries;
    entries.reserve(n);
    int32_t filled = 0;
    while (filled < n) {
        int32_t h = 0;
        if (!r.randomSizes)
            h = n - filled >= b ? b : n - filled;
        else if (n - filled < 4 * t)
            h = n - filled;
        else
            h = t * int32_t(Whole(3 * Draw() + 2));
        h = std::min(h, n - filled);
        r.blockSizes.push_back(h);
        const int32_t first = filled + 1;
        const int32_t last = filled + h;
        for (int32_t e = 0; e < h; ++e) entries.push_back({0, e % t + 1});
        for (int32_t e = last; e >= first; --e)
            entries[e - 1].key = std::clamp<int64_t>(Whole(h * Draw() + first), first, last);
        filled = last;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& c) { return a.key < c.key; });
    r.treatments.reserve(n);
    for (const Entry& e : entries) r.treatments.push_back(e.treatment);
    return r;
}

char TreatmentLetter(int32_t k) { return char(64 + k); }

}  // namespace korvane::analyses::design
