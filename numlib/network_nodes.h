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
// path values in ascending order, a value within `tol` of a stored one merged into the lowest
// such with the path counts added. The pushes of one daughter are a run, best in ascending
// order (a parent's values plus one arc length): each lookup then starts where the last one
// ended. Seal() ends the stage and lays the nodes' values out one after another. The store
// grows on demand up to fixed limits; Push() reports a full store as false.
class StageStore {
public:
    // +infinity after each node's values: walks need no bound check and read kPad at a time.
    static constexpr std::size_t kPad = 8;

    StageStore(int64_t max_nodes, int64_t max_records);

    void Clear();
    // Stores one past path value with its path count under `key`. With `new_daughter` the key
    // is found or created and its node returned in `node`; without, `node` of the previous
    // call is used. False when the node table or the value records cannot grow.
    bool Push(double value, double tol, int64_t key, double frequency, bool new_daughter,
              int32_t* node);

    // Pushes values[i] + shift with path counts scale * frequencies[i], i < count, under `key`
    // as a run of its own, as Push() would one by one; the values must ascend. False as
    // Push().
    bool PushRun(int64_t key, const double* values, const double* frequencies, int32_t count,
                 double shift, double tol, double scale = 1.0);

    // Ends the stage: the values of node n, ascending, with their path counts and running
    // sums, are laid out at positions begin(n) .. end(n) - 1.
    bool Seal();

    int32_t node_count() const { return static_cast<int32_t>(node_key_.size()); }
    int64_t key(int32_t node) const { return node_key_[node]; }
    int64_t record_count() const { return records_; }
    // After Seal().
    int32_t begin(int32_t node) const { return node_begin_[node]; }
    int32_t end(int32_t node) const { return node_begin_[node + 1]; }
    double laid_value(int32_t at) const { return laid_value_[at]; }
    double laid_frequency(int32_t at) const { return laid_frequency_[at]; }
    const double* laid_values() const { return laid_value_.data(); }
    const double* laid_frequencies() const { return laid_frequency_.data(); }
    // The path-count weighted sum of e^(value - top(n)) over the values of node n from
    // begin(n) up to and including `at`, top(n) being the node's largest value; valid where
    // sums_usable(n), that is, where no term falls below the normal range.
    double laid_sum(int32_t at) const { return laid_sum_[at]; }
    double top(int32_t node) const { return node_top_[node]; }
    bool sums_usable(int32_t node) const { return node_sums_usable_[node] != 0; }

private:
    // A node's values ascending, then kPad copies of +infinity, and their path counts.
    struct Values {
        std::vector<double> value;
        std::vector<double> frequency;
        std::size_t size() const { return frequency.size(); }
    };
    bool FindOrAddNode(int64_t key, int32_t* node);
    bool Rehash(std::size_t capacity);
    // Merges the run's new values into its node.
    bool CloseRun();
    // Merges value with path count `frequency` into the open run at or after cursor_.
    bool Add(double value, double frequency, double tol);

    int64_t max_nodes_;
    int64_t max_records_;
    int64_t records_ = 0;
    std::vector<int64_t> slot_key_;  // open addressing by key; -1 empty
    std::vector<int32_t> slot_node_;
    std::vector<int64_t> node_key_;
    // per node; the vectors keep their room across stages
    std::vector<Values> values_;
    // The open run: its node, the place in the node's values where its last lookup ended,
    // its last value, and the values it added (ascending, merged in when the run closes).
    int32_t run_node_ = -1;
    std::size_t cursor_ = 0;
    double run_last_ = 0.0;
    std::vector<double> added_value_;
    std::vector<double> added_frequency_;
    std::vector<int32_t> node_begin_;
    std::vector<double> laid_value_;
    std::vector<double> laid_frequency_;
    std::vector<double> laid_sum_;
    std::vector<double> node_top_;
    std::vector<char> node_sums_usable_;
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
