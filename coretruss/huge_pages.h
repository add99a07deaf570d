// Large-page backing for the big arrays that the support count and the truss
// decomposition reach at random (the edge map's lists, the per-edge arrays,
// the adjacency lists).
//
// adviseHugePages(data, bytes) asks the system to back every 2 MB page lying
// wholly inside [data, data + bytes) with one large page when it is first
// touched. With 4 KB pages a random access into arrays of hundreds of
// megabytes misses the address translation cache almost every time; one large
// page covers 512 small ones. A hint only: contents, sizes and results are
// unchanged, and where the system offers no large pages nothing happens. Call
// it before the memory is first written: pages already touched stay small.
//
// OnHugePages<T> and UnsetOnHugePages<T> are allocators that give every
// allocation of at least 4 MB that advice (UnsetOnHugePages also leaves
// elements unset on resize, as common::UnsetOnGrow does).
//
// Cost: one system call per such allocation; no memory beyond the arrays
// themselves, but a large page is backed whole once any byte of it is written.
#pragma once

#include <cstddef>
#include <memory>

#include "common/csr.h"

namespace coretruss {

void adviseHugePages(void* data, size_t bytes);

// Allocations below this size are left as the system gives them.
inline constexpr size_t kHugePagesAtLeast = size_t{4} << 20;

// An allocator that is Base<T> but for allocate(), which gives the advice.
template <class T, template <class> class Base>
struct AdvisedAllocator : Base<T> {
    using value_type = T;
    AdvisedAllocator() = default;
    template <class U>
    AdvisedAllocator(const AdvisedAllocator<U, Base>&) noexcept {}
    template <class U>
    struct rebind {
        using other = AdvisedAllocator<U, Base>;
    };
    T* allocate(size_t n) {
        T* p = Base<T>::allocate(n);
        if (n * sizeof(T) >= kHugePagesAtLeast) adviseHugePages(p, n * sizeof(T));
        return p;
    }
};

template <class T>
using OnHugePages = AdvisedAllocator<T, std::allocator>;
template <class T>
using UnsetOnHugePages = AdvisedAllocator<T, common::UnsetOnGrow>;

}  // namespace coretruss
