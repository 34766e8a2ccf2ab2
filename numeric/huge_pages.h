// Large working arrays on transparent huge pages, where the system lays them there on advice:
// a fresh 2 MB page costs one fault where its 4 KB pages cost 512, and on a virtual machine a
// fault takes microseconds. A fit of a million rows first touches hundreds of megabytes, whose
// faults took half its time.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

namespace korvane::numeric {

// Arrays below this size are left to the small pages: their faults cost little.
inline constexpr std::size_t kHugePageAdviceBytes = std::size_t{4} << 20;
// Arrays of this size or more have their pages laid when they are made.
inline constexpr std::size_t kPopulateBytes = std::size_t{256} << 10;

// Advice only, so a system without huge pages (or one that refuses) changes nothing; the pages
// of an array of kPopulateBytes or more are laid at once, in pieces side by side.
void AdviseHugePages(const void* data, std::size_t bytes);

// Room for n elements, advised before any of it is touched.
template <class T>
void ReserveOnHugePages(std::vector<T>& v, std::size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// v.assign(n, value), its new room advised before it is filled.
template <class T>
void AssignOnHugePages(std::vector<T>& v, std::size_t n, const T& value) {
    if (v.capacity() < n) {
        std::vector<T>().swap(v);
        ReserveOnHugePages(v, n);
    }
    v.assign(n, value);
}

template <class T>
std::vector<T> OnHugePages(std::size_t n, const T& value) {
    std::vector<T> v;
    AssignOnHugePages(v, n, value);
    return v;
}

}  // namespace korvane::numeric
