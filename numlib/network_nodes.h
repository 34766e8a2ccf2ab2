// network_nodes.h: node store and daughter generation of the network algorithm for r x c
// tables (PUSHNODE, POPNODE, SIBLING).
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_NETWORK_NODES_H
#define KORVANE_NUMLIB_NETWORK_NODES_H

#include <cstdint>
#include <vector>

namespace korvane::numlib::network {

// The nodes of one stage of the network with their past path values. A node is a key (the
// mixed-radix code of its sorted remaining row totals); each node keeps its distinct past
// path values, values within `tol` of each other merged with their path counts added. The
// records of a node are chained in the order of a binary search tree by value grown by
// insertion alone (a new value follows its tree parent). Per node, a hash by value band finds
// the merge partner and a sorted array finds a new value's parent. Seal() ends the stage and
// lays each
// node's records out in chain order for the next stage's sweep. The store grows on demand up
// to fixed limits; Push() reports a full store as false.
class StageStore {
public:
    StageStore(int64_t max_nodes, int64_t max_records);

    void Clear();
    // Stores one past path value with its path count under `key`. With `new_daughter` the key
    // is found or created and its node returned in `node`; without, `node` of the previous
    // call is used. False when the node table or the value records cannot grow.
    bool Push(double value, double tol, int64_t key, double frequency, bool new_daughter,
              int32_t* node);

    // Ends the stage: path counts become readable and the records of node n are laid out in
    // chain order at positions begin(n) .. end(n) - 1.
    bool Seal();

    int32_t node_count() const { return static_cast<int32_t>(node_key_.size()); }
    int64_t key(int32_t node) const { return node_key_[node]; }
    int32_t head(int32_t node) const { return node_head_[node]; }
    int32_t record_count() const { return static_cast<int32_t>(value_.size()); }
    double value(int32_t record) const { return value_[record]; }
    // After Seal().
    double frequency(int32_t record) const { return frequency_[record]; }
    // Next record of the same node in chain order, -1 at the end.
    int32_t next(int32_t record) const { return chain_[record]; }
    // The chain-ordered layout of Seal().
    int32_t begin(int32_t node) const { return node_begin_[node]; }
    int32_t end(int32_t node) const { return node_begin_[node + 1]; }
    double laid_value(int32_t at) const { return laid_value_[at]; }
    double laid_frequency(int32_t at) const { return laid_frequency_[at]; }

private:
    bool FindOrAddNode(int64_t key, int32_t* node, bool* created);
    bool Rehash(std::size_t capacity);
    bool AddRecord(double value, int32_t chain);

    struct Sorted {
        double value;
        int32_t record;
    };
    // A record in its node's hash; the path count lives here until Seal(). Kept to 16 bytes:
    // nearly every push costs one cache miss on its slot.
    struct Slot {
        double value;  // NaN: empty
        double frequency;
    };
    struct NodeIndex {
        std::vector<Sorted> sorted;    // by ascending value
        std::vector<Slot> slots;       // open addressing by band, at most half full
        std::vector<int32_t> records;  // the record of each slot
        std::size_t used = 0;
    };
    static bool IsEmpty(const Slot& slot);
    static std::size_t LowerBound(const Sorted* sorted, std::size_t n, double low);
    int64_t BandOf(double value) const;
    static std::size_t SlotOf(int64_t band, std::size_t mask);
    bool Index(NodeIndex& index, double value, double frequency, int32_t record);

    int64_t max_nodes_;
    int64_t max_records_;
    std::vector<int64_t> slot_key_;  // open addressing by key; -1 empty
    std::vector<int32_t> slot_node_;
    std::vector<int64_t> node_key_;
    std::vector<int32_t> node_head_;
    std::vector<double> value_;
    std::vector<double> frequency_;
    std::vector<int32_t> chain_;
    // per node; the arrays keep their room across stages
    std::vector<NodeIndex> index_;
    double band_scale_ = 0.0;  // 1 / band width, fixed by the first Push() after Clear()
    std::vector<int32_t> node_begin_;
    std::vector<double> laid_value_;
    std::vector<double> laid_frequency_;
};

// Decodes a node key into its row totals v(1..r) (0-based array of r), with the key
// multipliers m of the network (m[0] = 1).
void DecodeKey(int64_t key, int32_t r, const int64_t* multipliers, int32_t* v);

// Steps the allocation d(1..kmax) of one column's total over rows with limits v(1..kmax)
// (every 0 <= d(i) <= v(i) with the same total once). `k` and `s` carry the walk's state:
// start with k = the lowest row the first allocation reached and s = 0. Returns false when
// there is no further allocation. Arrays are 1-based views (element 0 unused).
bool Sibling(int32_t kmax, const int32_t* v, int32_t* d, int32_t* k, int32_t* s);

}  // namespace korvane::numlib::network

#endif  // KORVANE_NUMLIB_NETWORK_NODES_H
