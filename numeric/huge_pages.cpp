// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace korvane::numeric {

void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    if (data == nullptr || bytes < kHugePageAdviceBytes) return;
    // The whole small pages the array lies on: a huge page is laid only where its 2 MB all lie
    // in advised memory, and the allocator's own header sits in the array's first page.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace korvane::numeric
