// Transparent huge pages for the large arrays of the loader and the peeling.
//
// `adviseHugePages` asks the kernel to back the whole 2 MiB pages inside
// [p, p + bytes) with huge pages. Called before the memory is first touched,
// it cuts the page faults of filling a large array by up to 512 times and the
// TLB misses of walking it at random. A hint only: results never depend on it,
// and where the system has no such pages nothing changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace coretruss {

inline void adviseHugePages(const void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace coretruss
