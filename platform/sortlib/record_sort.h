// record_sort.h: the multi-key sort of an array of typed records, in place and stable, over a
// stretch named by its first and last index, as the survival and Cox analyses call it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korvane::platform::sortlib {

// One key: a field of the record and its direction. Make them with Ascending and Descending.
template <class Record, class Field>
struct RecordSortKey {
    Field Record::*field;
    bool descending;
};

template <class Record, class Field>
constexpr RecordSortKey<Record, Field> Ascending(Field Record::*field) {
    return {field, false};
}
template <class Record, class Field>
constexpr RecordSortKey<Record, Field> Descending(Field Record::*field) {
    return {field, true};
}

namespace detail {

// -1, 0 or 1 as a orders before, with or after b on one key.
template <class Record, class Field>
inline int CompareOnKey(const Record& a, const Record& b, const RecordSortKey<Record, Field>& k) {
    const Field& x = a.*(k.field);
    const Field& y = b.*(k.field);
    if (x < y) return k.descending ? 1 : -1;
    if (y < x) return k.descending ? -1 : 1;
    return 0;
}

}  // namespace detail

// Sorts records[first..last] (both included) in place by the keys, the first key deciding
// first; records equal on every key keep their order. An empty or reversed stretch does
// nothing and the indices are clamped to the array, as DxSortArray does. Returns 0.
template <class Record, class... Fields>
int32_t DxSortArrayMulti(std::vector<Record>& records, int32_t first, int32_t last,
                         RecordSortKey<Record, Fields>... keys) {
    const int64_t size = int64_t(records.size());
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, size - 1);
    if (from >= to) return 0;
    std::stable_sort(records.begin() + from, records.begin() + to + 1,
                     [&](const Record& a, const Record& b) {
                         int c = 0;
                         // The first key that tells the records apart decides.
                         ((c == 0 ? (c = detail::CompareOnKey(a, b, keys)) : c), ...);
                         return c < 0;
                     });
    return 0;
}

}  // namespace korvane::platform::sortlib
