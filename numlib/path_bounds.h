// path_bounds.h: shortest and longest path bounds of the network algorithm for r x c tables
// (SHORTPATH, LONGPATH, SHORTIE).
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_PATH_BOUNDS_H
#define KORVANE_NUMLIB_PATH_BOUNDS_H

#include <cstdint>
#include <vector>

namespace korvane::numlib {
class ExactProgress;
}

namespace korvane::numlib::network {

// Work space of the bounds, reused from call to call within one computation; it grows to
// the largest subtable met.
class PathBoundsWork {
public:
    PathBoundsWork();
    // Candidate store of the shortest-path programme: distinct slot-total vectors of one line
    // with the smallest value reaching each; two halves (being filled, being read).
    struct VectorTable {
        int32_t width = 0;
        std::vector<int32_t> keys;  // width ints per entry, in insertion order
        std::vector<double> values;
        std::vector<int32_t> slots;  // open addressing: entry index or -1
        int32_t count() const { return static_cast<int32_t>(values.size()); }
        void Reset(int32_t w);
        // Keeps the smaller of the stored and the given value; false when it cannot grow.
        bool Merge(const int32_t* key, double value, int64_t limit);
    };
    VectorTable half[2];
    std::vector<int32_t> ints;  // scratch vectors
    std::vector<double> doubles;
    int64_t max_entries;  // per half
};

// Shortest path: subtracts from *value the smallest sum of log-factorials of the cells over
// all tables with row totals a(1..nr) and column totals b(1..nc), both ascending, total t.
// f is the log-factorial table, f[i] = ln i!. False when the candidate store cannot grow.
// progress, when given, is polled with fraction as the search goes; a cancel ends it at once
// (false, progress->cancelled() set).
bool ShortPath(int32_t nr, const int32_t* a, int32_t nc, const int32_t* b, int32_t t,
               const double* f, double tol, double* value, PathBoundsWork& work,
               ExactProgress* progress = nullptr, double fraction = 0);

// Longest path: with *value = D = the sum of ln b(j)!, replaces it by D minus the largest sum
// of log-factorials over the same tables, or by 0 when that sum comes within tol of D.
// progress as for ShortPath; after a cancel *value holds no bound.
void LongPath(int32_t nr, const int32_t* a, int32_t nc, const int32_t* b, const double* f,
              double tol, double* value, PathBoundsWork& work, ExactProgress* progress = nullptr,
              double fraction = 0);

// The table spreading every column as evenly as possible over the n rows (totals a
// ascending): when it exists, adds its sum of log-factorials to *value and returns true.
bool Shortie(int32_t n, const int32_t* a, int32_t m, const int32_t* b, const double* f,
             double* value, PathBoundsWork& work);

}  // namespace korvane::numlib::network

#endif  // KORVANE_NUMLIB_PATH_BOUNDS_H
