// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "numeric/parallel_for.h"

// Linux 5.14; an older kernel refuses it and the pages come at first touch, as without it.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

namespace korvane::numeric {

void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    if (data == nullptr || bytes < kPopulateBytes) return;
    // The whole small pages the array lies on: a huge page is laid only where its 2 MB all lie
    // in advised memory, and the allocator's own header sits in the array's first page.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    if (bytes >= kHugePageAdviceBytes)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // The pages laid now, in pieces side by side: the system clears each page it lays, and the
    // first touches of a large array one page after another, each a fault, were a large part
    // of a fit's time.
    const std::uintptr_t piece =
        bytes >= (std::size_t{16} << 20) ? std::uintptr_t{2} << 20 : std::uintptr_t{256} << 10;
    const auto pieces = int32_t((end - start + piece - 1) / piece);
    ParallelFor(pieces, [&](int32_t i) {
        const std::uintptr_t from = start + std::uintptr_t(i) * piece;
        const std::uintptr_t to = std::min(end, from + piece);
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#endif
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace korvane::numeric
