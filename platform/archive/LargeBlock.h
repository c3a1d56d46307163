#pragma once
// Large blocks of memory (a whole file, a whole picture) are asked to be
// backed by the system's large pages where it offers them: a block of a
// hundred megabytes then costs some fifty page faults as it is first
// written instead of tens of thousands, which on a virtual machine can
// take longer than the decoding. Nothing changes where large pages are
// not to be had; the block is used the same either way.

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

inline void AdviseLargeBlock(void* block, size_t bytes)
{
    constexpr size_t kLargePage = size_t(2) << 20;
    if (block == nullptr || bytes < 4 * kLargePage)
        return;
    // Only the whole large pages inside the block.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(kLargePage - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
