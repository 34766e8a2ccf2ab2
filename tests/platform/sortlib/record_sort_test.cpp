// record_sort_test.cpp: the multi-key record sort: key order and direction, stability, and the
// stretch it is given.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sortlib/record_sort.h"

#include <gtest/gtest.h>

#include <functional>

namespace sl = korvane::platform::sortlib;

namespace {

struct Rec {
    double Time = 0;
    int32_t Group = 0;
    int32_t Tag = 0;  // the position before sorting, to see stability
};

std::vector<int32_t> Tags(const std::vector<Rec>& r) {
    std::vector<int32_t> t;
    for (const Rec& x : r) t.push_back(x.Tag);
    return t;
}

TEST(RecordSort, KeysDirectionsAndTies) {
    const std::vector<Rec> data = {{3, 2, 0}, {1, 1, 1}, {3, 1, 2}, {1, 2, 3},
                                   {3, 2, 4}, {2, 1, 5}, {1, 1, 6}};
    struct Case {
        const char* name;
        std::function<void(std::vector<Rec>&)> sort;
        std::vector<int32_t> tags;
    };
    const Case cases[] = {
        // Equal times keep their order: a stable sort.
        {"time alone",
         [](std::vector<Rec>& r) { sl::DxSortArrayMulti(r, 0, 6, sl::Ascending(&Rec::Time)); },
         {1, 3, 6, 5, 0, 2, 4}},
        {"time then group",
         [](std::vector<Rec>& r) {
             sl::DxSortArrayMulti(r, 0, 6, sl::Ascending(&Rec::Time), sl::Ascending(&Rec::Group));
         },
         {1, 6, 3, 5, 2, 0, 4}},
        {"group then time",
         [](std::vector<Rec>& r) {
             sl::DxSortArrayMulti(r, 0, 6, sl::Ascending(&Rec::Group), sl::Ascending(&Rec::Time));
         },
         {1, 6, 5, 2, 3, 0, 4}},
        {"group then time descending",
         [](std::vector<Rec>& r) {
             sl::DxSortArrayMulti(r, 0, 6, sl::Ascending(&Rec::Group), sl::Descending(&Rec::Time));
         },
         {2, 5, 1, 6, 0, 4, 3}},
        // Index 0 left alone, as 1-based callers need; the overrun is clamped.
        {"stretch from 1, overrunning",
         [](std::vector<Rec>& r) { sl::DxSortArrayMulti(r, 1, 99, sl::Ascending(&Rec::Time)); },
         {0, 1, 3, 6, 5, 2, 4}},
        {"reversed stretch",
         [](std::vector<Rec>& r) { sl::DxSortArrayMulti(r, 4, 2, sl::Ascending(&Rec::Time)); },
         {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rec> r = data;
        c.sort(r);
        EXPECT_EQ(Tags(r), c.tags);
    }
    std::vector<Rec> none;
    EXPECT_EQ(sl::DxSortArrayMulti(none, 0, -1, sl::Ascending(&Rec::Time)), 0);
}

}  // namespace
