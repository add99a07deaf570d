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
// ReallocArray<T> is a flat array of trivially copyable values (with the same
// advice when built with onHugePages) for a length known in advance only as a
// bound: it lives in one malloc block that reserve and shrink_to_fit resize
// with realloc. For a block this large the C library
// moves or trims the mapping without copying, so reserving the bound costs
// address space only (no page is touched until written) and giving the
// unused part back touches nothing either.
//
// Cost: one system call per such allocation; no memory beyond the arrays
// themselves, but a large page is backed whole once any byte of it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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

// See the file comment. Elements past size() are unset; every operation but
// reserve and shrink_to_fit is O(1) and leaves
// data() where it was. Allocation failure throws std::bad_alloc.
template <class T>
class ReallocArray {
    static_assert(std::is_trivially_copyable_v<T>);

   public:
    ReallocArray() = default;
    // With `onHugePages`, every block of at least kHugePagesAtLeast bytes gets the advice.
    explicit ReallocArray(bool onHugePages) : onHugePages_(onHugePages) {}
    ReallocArray(ReallocArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          onHugePages_(other.onHugePages_) {}
    ReallocArray& operator=(ReallocArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(onHugePages_, other.onHugePages_);
        return *this;
    }
    ~ReallocArray() { std::free(data_); }

    // Room for n elements in all.
    void reserve(size_t n) {
        if (n > capacity_) reallocate(n);
    }
    // Takes the first n elements of the capacity (n at most capacity()) as the
    // array: those past the old size are the values written through data().
    void resizeWithinCapacity(size_t n) { size_ = n; }
    // Keeps the first n elements (n at most size()).
    void truncate(size_t n) { size_ = n; }
    // Gives back the capacity beyond size().
    void shrink_to_fit() {
        if (size_ < capacity_) reallocate(size_);
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

   private:
    void reallocate(size_t n) {
        if (n == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = std::realloc(data_, n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = n;
        if (onHugePages_ && n * sizeof(T) >= kHugePagesAtLeast)
            adviseHugePages(data_, n * sizeof(T));
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool onHugePages_ = false;
};

}  // namespace coretruss
