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
//           sized by the table in hand, not fixed in advance.
// Accuracy: exact bookkeeping; path counts are doubles (exact to 2^53, then relative 1e-16),
//           since the number of paths into a node passes 2^31 on ordinary tables.
// Special cases: Push() fails (the caller's IFAULT 1) only when a stage passes the store's
//           limits or memory cannot be had.
#include "numlib/network_nodes.h"

#include <new>

namespace korvane::numlib::network {

StageStore::StageStore(int64_t max_nodes, int64_t max_records)
    : max_nodes_(max_nodes), max_records_(max_records) {}

void StageStore::Clear() {
    if (!node_key_.empty()) std::fill(slot_key_.begin(), slot_key_.end(), int64_t{-1});
    node_key_.clear();
    node_head_.clear();
    value_.clear();
    frequency_.clear();
    chain_.clear();
    smaller_.clear();
    larger_.clear();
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
    } catch (const std::bad_alloc&) {
        return false;
    }
    slot_key_[at] = key;
    slot_node_[at] = static_cast<int32_t>(node_key_.size() - 1);
    *node = slot_node_[at];
    *created = true;
    return true;
}

bool StageStore::AddRecord(double value, double frequency, int32_t chain) {
    if (static_cast<int64_t>(value_.size()) >= max_records_) return false;
    try {
        value_.push_back(value);
        frequency_.push_back(frequency);
        chain_.push_back(chain);
        smaller_.push_back(-1);
        larger_.push_back(-1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool StageStore::Push(double value, double tol, int64_t key, double frequency, bool new_daughter,
                      int32_t* node) {
    if (new_daughter) {
        bool created = false;
        if (!FindOrAddNode(key, node, &created)) return false;
        if (created) {
            if (!AddRecord(value, frequency, -1)) return false;
            node_head_[*node] = record_count() - 1;
            return true;
        }
    }
    int32_t at = node_head_[*node];
    int32_t parent = -1;
    bool toward_larger = false;
    while (at >= 0) {
        if (value_[at] < value - tol) {
            parent = at;
            toward_larger = true;
            at = larger_[at];
        } else if (value_[at] > value + tol) {
            parent = at;
            toward_larger = false;
            at = smaller_[at];
        } else {
            frequency_[at] += frequency;  // the same value within tol: one more path
            return true;
        }
    }
    // The new value follows its tree parent in the node's chain.
    if (!AddRecord(value, frequency, chain_[parent])) return false;
    const int32_t added = record_count() - 1;
    chain_[parent] = added;
    (toward_larger ? larger_ : smaller_)[parent] = added;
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
