// huge_pages_test.cpp: large working arrays carry the huge-page advice to the kernel, and the
// helpers fill and keep values as the vector calls they stand for.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace korvane::numeric;

// The VmFlags of the mapping that holds address, from /proc/self/smaps; empty when none does.
std::string FlagsOfMappingHolding(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' &&
            line.find(' ') > line.find('-')) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool SystemLaysHugePagesOnAdvice() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.find("[madvise]") != std::string::npos ||
           text.find("[always]") != std::string::npos;
}

TEST(HugePages, LargeArraysAreAdvisedAndSmallOnesLeftAlone) {
    if (!SystemLaysHugePagesOnAdvice()) GTEST_SKIP() << "no transparent huge pages here";
    // 16 MB: the middle of the array lies in its advised mapping.
    std::vector<double> large = OnHugePages(size_t{2} << 20, 0.5);
    ASSERT_EQ(large.size(), size_t{2} << 20);
    EXPECT_EQ(large[12345], 0.5);
    EXPECT_NE(FlagsOfMappingHolding(&large[large.size() / 2]).find(" hg"), std::string::npos)
        << FlagsOfMappingHolding(&large[large.size() / 2]);
    // Below the threshold nothing is advised, so the small allocations' heap keeps its pages.
    std::vector<double> small = OnHugePages(size_t{1000}, 2.0);
    EXPECT_EQ(FlagsOfMappingHolding(small.data()).find(" hg"), std::string::npos);
}

TEST(HugePages, HelpersKeepWhatTheVectorCallsKeep) {
    // Room already there is reused, not advised afresh, and the old values go.
    std::vector<int32_t> v(5000, 7);
    v.reserve(2'000'000);
    const int32_t* room = v.data();
    AssignOnHugePages(v, 1'500'000, int32_t{-1});
    EXPECT_EQ(v.data(), room);
    EXPECT_EQ(v.size(), 1'500'000u);
    EXPECT_EQ(v.front(), -1);
    EXPECT_EQ(v.back(), -1);
    // Reserving keeps the values held, whether the room grows or not.
    std::vector<double> w{1, 2, 3};
    ReserveOnHugePages(w, 3'000'000);
    EXPECT_GE(w.capacity(), 3'000'000u);
    EXPECT_EQ(w, (std::vector<double>{1, 2, 3}));
    ReserveOnHugePages(w, 10);
    EXPECT_EQ(w, (std::vector<double>{1, 2, 3}));
}

}  // namespace
