// network_nodes.cpp: node store and daughter generation of the network algorithm for r x c
// tables.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the store of one stage's nodes and their merged past path values; the decoding of
//           node keys; the walk over all allocations of a column total to the rows of a node.
// Method:   C. R. Mehta and N. R. Patel, "A network algorithm for performing Fisher's exact
//           test in r x c contingency tables", JASA 78 (1983) 427-434, and "Algorithm 643:
//           FEXACT", ACM TOMS 12 (1986) 154-161: nodes by open addressing on their key, past
//           path values per node merged within a tolerance. The key table doubles when half
//           full and the values grow geometrically, so the store is sized by the table in
//           hand, not fixed in advance. FEXACT keeps each node's values in a search tree; here
//           they are a sorted array: nearly every value pushed merges into a stored one, and a
//           daughter's values arrive in ascending runs (a parent's sorted values plus one arc
//           length), so a run is merged with the node's values in one forward walk over
//           adjacent memory (counted eight values at a time, without a branch per value),
//           its new values set aside and merged in, in place, when it ends. Which of two
//           stored values within tol takes a merge (FEXACT: the one met first on the tree
//           walk; here the lower) changes P only where two distinct path lengths lie within
//           2 tol, at the tolerance's own scale.
// Accuracy: exact bookkeeping; path counts are doubles (exact to 2^53, then relative 1e-16),
//           since the number of paths into a node passes 2^31 on ordinary tables.
// Special cases: Push() fails (the caller's IFAULT 1) only when a stage passes the store's
//           limits or memory cannot be had.
#include "numlib/network_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane::numlib::network {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How many of the kPad values from v on are below `low`.
std::size_t CountBelow(const double* v, double low) {
#if defined(__SSE2__)
    const __m128d l = _mm_set1_pd(low);
    int bits = 0;
    for (std::size_t k = 0; k < StageStore::kPad; k += 2) {
        const int m = _mm_movemask_pd(_mm_cmplt_pd(_mm_loadu_pd(v + k), l));
        bits += (m & 1) + (m >> 1);
    }
    return static_cast<std::size_t>(bits);
#else
    std::size_t below = 0;
    for (std::size_t k = 0; k < StageStore::kPad; ++k) below += v[k] < low ? 1 : 0;
    return below;
#endif
}

// A key's first slot, before the mask: multiplicative hashing, as keys of neighbouring nodes
// differ in low digits only. The lookup and the rehash must place a key alike, or a rehash
// loses the stage's nodes and their keys come back as new nodes that split their values.
inline std::size_t SlotOfKey(int64_t key) {
    return static_cast<std::size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 32);
}

}  // namespace

StageStore::StageStore(int64_t max_nodes, int64_t max_records)
    : max_nodes_(max_nodes), max_records_(max_records) {}

void StageStore::Clear() {
    if (!node_key_.empty()) std::fill(slot_key_.begin(), slot_key_.end(), int64_t{-1});
    node_key_.clear();
    records_ = 0;
    run_node_ = -1;
    added_value_.clear();
    added_frequency_.clear();
    node_begin_.clear();
    laid_value_.clear();
    laid_frequency_.clear();
}

bool StageStore::Rehash(std::size_t capacity) {
    try {
        std::vector<int64_t> keys(capacity, -1);
        std::vector<int32_t> nodes(capacity, -1);
        const std::size_t mask = capacity - 1;
        for (std::size_t n = 0; n < node_key_.size(); ++n) {
            std::size_t at = SlotOfKey(node_key_[n]) & mask;
            while (keys[at] >= 0) at = (at + 1) & mask;
            keys[at] = node_key_[n];
            nodes[at] = static_cast<int32_t>(n);
        }
        slot_key_.swap(keys);
        slot_node_.swap(nodes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool StageStore::FindOrAddNode(int64_t key, int32_t* node) {
    // Keep the key table at most half full so probes stay short.
    if (2 * (node_key_.size() + 1) > slot_key_.size()) {
        if (!Rehash(slot_key_.empty() ? 1024 : 2 * slot_key_.size())) return false;
    }
    const std::size_t mask = slot_key_.size() - 1;
    std::size_t at = SlotOfKey(key) & mask;
    while (slot_key_[at] >= 0) {
        if (slot_key_[at] == key) {
            *node = slot_node_[at];
            return true;
        }
        at = (at + 1) & mask;
    }
    if (static_cast<int64_t>(node_key_.size()) >= max_nodes_) return false;
    try {
        node_key_.push_back(key);
        if (values_.size() < node_key_.size()) values_.emplace_back();
        Values& v = values_[node_key_.size() - 1];
        v.value.assign(kPad, kInfinity);
        v.frequency.clear();
    } catch (const std::bad_alloc&) {
        return false;
    }
    slot_key_[at] = key;
    slot_node_[at] = static_cast<int32_t>(node_key_.size() - 1);
    *node = slot_node_[at];
    return true;
}

bool StageStore::CloseRun() {
    if (run_node_ < 0 || added_value_.empty()) return true;
    Values& v = values_[run_node_];
    const std::size_t n = v.size();
    const std::size_t m = added_value_.size();
    try {
        v.value.resize(n + m + kPad, kInfinity);
        v.frequency.resize(n + m);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Merge from the back, in place: no value is moved before it is read.
    std::size_t i = n, j = m, k = n + m;
    while (j > 0) {
        if (i > 0 && v.value[i - 1] > added_value_[j - 1]) {
            --i;
            v.value[--k] = v.value[i];
            v.frequency[k] = v.frequency[i];
        } else {
            --j;
            v.value[--k] = added_value_[j];
            v.frequency[k] = added_frequency_[j];
        }
    }
    std::fill(v.value.begin() + static_cast<std::ptrdiff_t>(n + m), v.value.end(), kInfinity);
    added_value_.clear();
    added_frequency_.clear();
    return true;
}

bool StageStore::Add(double value, double frequency, double tol) {
    Values& v = values_[run_node_];
    const double* stored = v.value.data();
    const double low = value - tol;
    std::size_t at = cursor_;
    // Counted a window at a time (the values ascend, so the count is the distance), without a
    // branch on each value; the padding stops the walk.
    for (;;) {
        const std::size_t below = CountBelow(stored + at, low);
        at += below;
        if (below < kPad) break;
    }
    cursor_ = at;
    // The run's added values lie more than tol apart and not above this value: only the last
    // can be within tol. Of it and the stored value, the lower takes the path count.
    const bool in_stored = !(stored[at] > value + tol);
    if (!added_value_.empty() && !(added_value_.back() < low) &&
        (!in_stored || added_value_.back() < stored[at])) {
        added_frequency_.back() += frequency;
        return true;
    }
    if (in_stored) {
        v.frequency[at] += frequency;  // the same value within tol: one more path
        return true;
    }
    if (records_ >= max_records_) return false;
    try {
        added_value_.push_back(value);
        added_frequency_.push_back(frequency);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++records_;
    return true;
}

bool StageStore::Push(double value, double tol, int64_t key, double frequency, bool new_daughter,
                      int32_t* node) {
    if (new_daughter || value < run_last_) {
        // A new run; a value below the last restarts the walk from the node's lowest value.
        if (!CloseRun()) return false;
        if (new_daughter && !FindOrAddNode(key, node)) return false;
        run_node_ = *node;
        cursor_ = 0;
    }
    run_last_ = value;
    return Add(value, frequency, tol);
}

bool StageStore::PushRun(int64_t key, const double* values, const double* frequencies,
                         int32_t count, double shift, double tol, double scale) {
    int32_t node = 0;
    if (!CloseRun() || !FindOrAddNode(key, &node)) return false;
    run_node_ = node;
    // Add() with the run's state in locals: the node's values do not move while the run is
    // open (its new values are set aside), and the set-aside values start empty.
    Values& v = values_[node];
    const double* stored = v.value.data();
    double* stored_frequency = v.frequency.data();
    std::size_t at = 0;
    double added_last = -kInfinity;
    for (int32_t i = 0; i < count; ++i) {
        const double value = values[i] + shift;
        const double frequency = scale * frequencies[i];
        const double low = value - tol;
        for (;;) {
            const std::size_t below = CountBelow(stored + at, low);
            at += below;
            if (below < kPad) break;
        }
        const bool in_stored = !(stored[at] > value + tol);
        if (!(added_last < low) && (!in_stored || added_last < stored[at])) {
            added_frequency_.back() += frequency;
            continue;
        }
        if (in_stored) {
            stored_frequency[at] += frequency;
            continue;
        }
        if (records_ >= max_records_) return false;
        try {
            added_value_.push_back(value);
            added_frequency_.push_back(frequency);
        } catch (const std::bad_alloc&) {
            return false;
        }
        added_last = value;
        ++records_;
    }
    cursor_ = at;
    if (count > 0) run_last_ = values[count - 1] + shift;
    return true;
}

bool StageStore::Seal() {
    if (!CloseRun()) return false;
    run_node_ = -1;
    try {
        node_begin_.resize(node_key_.size() + 1);
        laid_value_.resize(records_);
        laid_frequency_.resize(records_);
        laid_sum_.resize(records_);
        node_top_.resize(node_key_.size());
        node_sums_usable_.resize(node_key_.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // e^-700 is still a normal double with full precision
    constexpr double kLowestTerm = -700.0;
    int32_t at = 0;
    for (std::size_t n = 0; n < node_key_.size(); ++n) {
        node_begin_[n] = at;
        const Values& v = values_[n];
        const std::size_t count = v.size();
        const double top = count == 0 ? 0.0 : v.value[count - 1];
        node_top_[n] = top;
        node_sums_usable_[n] = count == 0 || v.value[0] - top >= kLowestTerm;
        double sum = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            laid_value_[at] = v.value[i];
            laid_frequency_[at] = v.frequency[i];
            sum += v.frequency[i] * std::exp(v.value[i] - top);
            laid_sum_[at] = sum;
            ++at;
        }
    }
    node_begin_[node_key_.size()] = at;
    return true;
}

void DecodeKey(int64_t key, int32_t r, const int64_t* multipliers, int32_t* v) {
    for (int32_t i = r - 1; i >= 1; --i) {
        v[i] = static_cast<int32_t>(key / multipliers[i]);
        key -= static_cast<int64_t>(v[i]) * multipliers[i];
    }
    v[0] = static_cast<int32_t>(key);
}

bool Sibling(int32_t kmax, const int32_t* v, int32_t* d, int32_t* k, int32_t* s) {
    if (*s == 0) {
        *s = 1;
        while (*s <= kmax && d[*s] == v[*s]) ++*s;
    }
    if (d[*k] > 0 && *k > *s) {
        // Move one unit from row k to the nearest lower row that has room.
        --d[*k];
        do --*k;
        while (*k > 1 && v[*k] == 0);
        int32_t m = *k;
        while (m > 1 && d[m] >= v[m]) --m;
        ++d[m];
        if (m == *s && d[m] == v[m]) *s = *k;
        return true;
    }
    for (;;) {
        int32_t kk = *k + 1;
        while (kk <= kmax && d[kk] == 0) ++kk;
        if (kk > kmax) return false;
        int32_t rem = 1;
        for (int32_t i = 1; i <= *k; ++i) {
            rem += d[i];
            d[i] = 0;
        }
        *k = kk;
        // Refill the rows below kk from the top down with one more unit than they held.
        do {
            --*k;
            const int32_t t = rem < v[*k] ? rem : v[*k];
            d[*k] = t;
            rem -= t;
        } while (rem != 0 && *k != 1);
        if (rem > 0) {
            if (kk != kmax) {
                // Not placeable below kk: restore and try the next row up.
                *k = kk;
                continue;
            }
            return false;
        }
        --d[kk];
        *s = 1;
        while (*s <= *k && d[*s] >= v[*s]) ++*s;
        return true;
    }
}

}  // namespace korvane::numlib::network
