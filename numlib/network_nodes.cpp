// network_nodes.cpp: node store and daughter generation of the network algorithm for r x c
// tables.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: the store of one stage's nodes and their merged past path values; the decoding of
//           node keys; the walk over all allocations of a column total to the rows of a node.
// Method:   C. R. Mehta and N. R. Patel, "A network algorithm for performing Fisher's exact
//           test in r x c contingency tables", JASA 78 (1983) 427-434, and "Algorithm 643:
//           FEXACT", ACM TOMS 12 (1986) 154-161: nodes by open addressing on their key, past
//           path values per node in a search tree with merging within a tolerance. The key
//           table doubles when half full and the records grow geometrically, so the store is
//           sized by the table in hand, not fixed in advance. The tree, grown without
//           rebalancing, gets deep, and nearly every value pushed merges into a stored one, so
//           the walk is replaced by lookups that give its outcome: in a tree grown by insertion
//           alone the oldest key of any range of keys is an ancestor of the others, so the walk
//           merges into the oldest stored value within tol (found in a hash of value bands 64
//           tol wide, mostly one probe); with none there, a new value's parent is the younger
//           of its neighbours in value order (found by bisection in the node's sorted values).
//           Values, path counts and chain order are those of the tree walk.
// Accuracy: exact bookkeeping; path counts are doubles (exact to 2^53, then relative 1e-16),
//           since the number of paths into a node passes 2^31 on ordinary tables.
// Special cases: Push() fails (the caller's IFAULT 1) only when a stage passes the store's
//           limits or memory cannot be had.
#include "numlib/network_nodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace korvane::numlib::network {
namespace {

const double kEmpty = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kNone = ~std::size_t{0};

}  // namespace

bool StageStore::IsEmpty(const Slot& slot) { return slot.value != slot.value; }

StageStore::StageStore(int64_t max_nodes, int64_t max_records)
    : max_nodes_(max_nodes), max_records_(max_records) {}

void StageStore::Clear() {
    if (!node_key_.empty()) std::fill(slot_key_.begin(), slot_key_.end(), int64_t{-1});
    node_key_.clear();
    node_head_.clear();
    value_.clear();
    frequency_.clear();
    chain_.clear();
    node_begin_.clear();
    laid_value_.clear();
    laid_frequency_.clear();
    for (NodeIndex& index : index_) {
        index.sorted.clear();
        if (index.used > 0)
            for (Slot& slot : index.slots) slot.value = kEmpty;
        index.used = 0;
    }
    band_scale_ = 0.0;
}

bool StageStore::Rehash(std::size_t capacity) {
    try {
        std::vector<int64_t> keys(capacity, -1);
        std::vector<int32_t> nodes(capacity, -1);
        const std::size_t mask = capacity - 1;
        for (std::size_t n = 0; n < node_key_.size(); ++n) {
            std::size_t at = static_cast<std::size_t>(node_key_[n]) & mask;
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

bool StageStore::FindOrAddNode(int64_t key, int32_t* node, bool* created) {
    // Keep the key table at most half full so probes stay short.
    if (2 * (node_key_.size() + 1) > slot_key_.size()) {
        if (!Rehash(slot_key_.empty() ? 1024 : 2 * slot_key_.size())) return false;
    }
    // Multiplicative hashing: keys of neighbouring nodes differ in low digits only.
    const std::size_t mask = slot_key_.size() - 1;
    std::size_t at =
        static_cast<std::size_t>(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull >> 32) & mask;
    while (slot_key_[at] >= 0) {
        if (slot_key_[at] == key) {
            *node = slot_node_[at];
            *created = false;
            return true;
        }
        at = (at + 1) & mask;
    }
    if (static_cast<int64_t>(node_key_.size()) >= max_nodes_) return false;
    try {
        node_key_.push_back(key);
        node_head_.push_back(-1);
        if (index_.size() < node_key_.size()) index_.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    slot_key_[at] = key;
    slot_node_[at] = static_cast<int32_t>(node_key_.size() - 1);
    *node = slot_node_[at];
    *created = true;
    return true;
}

bool StageStore::AddRecord(double value, int32_t chain) {
    if (static_cast<int64_t>(value_.size()) >= max_records_) return false;
    try {
        value_.push_back(value);
        chain_.push_back(chain);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The first of n ascending values not below `low`. Branch-free: the searches of successive
// pushes go different ways, so a branching search mispredicts about every other step.
std::size_t StageStore::LowerBound(const Sorted* sorted, std::size_t n, double low) {
    std::size_t base = 0;
    while (n > 1) {
        const std::size_t half = n / 2;
        base += static_cast<std::size_t>(sorted[base + half - 1].value < low) * half;
        n -= half;
    }
    return base + (n == 1 ? static_cast<std::size_t>(sorted[base].value < low) : 0);
}

bool StageStore::Seal() {
    try {
        frequency_.resize(value_.size());
        for (std::size_t n = 0; n < node_key_.size(); ++n)
            for (std::size_t at = 0; at < index_[n].slots.size(); ++at)
                if (!IsEmpty(index_[n].slots[at]))
                    frequency_[index_[n].records[at]] = index_[n].slots[at].frequency;
        node_begin_.resize(node_key_.size() + 1);
        laid_value_.resize(value_.size());
        laid_frequency_.resize(value_.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t at = 0;
    for (std::size_t n = 0; n < node_key_.size(); ++n) {
        node_begin_[n] = at;
        for (int32_t rec = node_head_[n]; rec >= 0; rec = chain_[rec]) {
            laid_value_[at] = value_[rec];
            laid_frequency_[at] = frequency_[rec];
            ++at;
        }
    }
    node_begin_[node_key_.size()] = at;
    return true;
}

int64_t StageStore::BandOf(double value) const {
    const double band = std::floor(value * band_scale_);
    // Clamping keeps the map monotone, which is all the lookup needs.
    constexpr double kLimit = 4e18;
    if (!(band > -kLimit)) return static_cast<int64_t>(-kLimit);
    if (band > kLimit) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(band);
}

std::size_t StageStore::SlotOf(int64_t band, std::size_t mask) {
    const uint64_t h = static_cast<uint64_t>(band) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

bool StageStore::Index(NodeIndex& index, double value, double frequency, int32_t record) {
    if (2 * (index.used + 1) > index.slots.size()) {
        try {
            const std::size_t capacity = index.slots.empty() ? 16 : 2 * index.slots.size();
            std::vector<Slot> slots(capacity, Slot{kEmpty, 0.0});
            std::vector<int32_t> records(capacity, -1);
            slots.swap(index.slots);
            records.swap(index.records);
            for (std::size_t from = 0; from < slots.size(); ++from) {
                if (IsEmpty(slots[from])) continue;
                std::size_t at = SlotOf(BandOf(slots[from].value), capacity - 1);
                while (!IsEmpty(index.slots[at])) at = (at + 1) & (capacity - 1);
                index.slots[at] = slots[from];
                index.records[at] = records[from];
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    const std::size_t mask = index.slots.size() - 1;
    std::size_t at = SlotOf(BandOf(value), mask);
    while (!IsEmpty(index.slots[at])) at = (at + 1) & mask;
    index.slots[at] = Slot{value, frequency};
    index.records[at] = record;
    ++index.used;
    return true;
}

bool StageStore::Push(double value, double tol, int64_t key, double frequency, bool new_daughter,
                      int32_t* node) {
    if (band_scale_ == 0.0) band_scale_ = tol > 0.0 ? 1.0 / (64.0 * tol) : 1e6;
    if (new_daughter) {
        bool created = false;
        if (!FindOrAddNode(key, node, &created)) return false;
        if (created) {
            if (!AddRecord(value, -1)) return false;
            const int32_t added = record_count() - 1;
            node_head_[*node] = added;
            NodeIndex& index = index_[*node];
            try {
                index.sorted.push_back(Sorted{value, added});
            } catch (const std::bad_alloc&) {
                return false;
            }
            return Index(index, value, frequency, added);
        }
    }
    // the tree walk's own tests: below low goes to larger values, above high to smaller ones,
    // anything else is the same value
    const double low = value - tol;
    const double high = value + tol;
    NodeIndex& index = index_[*node];
    std::size_t oldest = kNone;
    const std::size_t mask = index.slots.size() - 1;
    const int64_t last = BandOf(high);
    for (int64_t band = BandOf(low); band <= last; ++band) {
        // a band's records all lie in the run of filled slots from its home slot
        for (std::size_t at = SlotOf(band, mask); !IsEmpty(index.slots[at]); at = (at + 1) & mask) {
            const double v = index.slots[at].value;
            if (!(v < low) && !(v > high) &&
                (oldest == kNone || index.records[at] < index.records[oldest]))
                oldest = at;
        }
    }
    if (oldest != kNone) {
        index.slots[oldest].frequency += frequency;  // the same value within tol: one more path
        return true;
    }
    // Of the neighbours in value order one descends from the other; the new value hangs
    // below the younger and follows it in the chain.
    std::vector<Sorted>& sorted = index.sorted;
    const auto first = sorted.begin() + LowerBound(sorted.data(), sorted.size(), low);
    const int32_t below = first == sorted.begin() ? -1 : (first - 1)->record;
    const int32_t above = first == sorted.end() ? -1 : first->record;
    const int32_t parent = std::max(below, above);
    if (!AddRecord(value, chain_[parent])) return false;
    const int32_t added = record_count() - 1;
    chain_[parent] = added;
    try {
        sorted.insert(first, Sorted{value, added});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Index(index, value, frequency, added);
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
