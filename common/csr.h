// Rows of values stored back to back (compressed sparse rows): row i is
// values[offsets[i] .. offsets[i + 1]), with offsets[0] = 0 and one offset
// more than there are rows.
//
// `Csr<T>` is append-only: once stored, a row is never changed; `x[i]`
// returns it as a read-only span, valid until the container is appended to,
// assigned or cleared. Rows are added in order with `appendRow` (amortised
// O(row length), no allocation per row: the two arrays grow by doubling) or
// built all at once by a `CsrBuilder`, which counts the length of every row
// first and then fills the rows in place, in any order: two passes over the
// input, one allocation per array and no growth. Memory: one offset per row
// plus one value per entry, and the unused capacity of the two arrays when
// rows were appended (`shrink` gives it back).
//
// `Offset` is the type of the row starts (size_t by default); a narrower one
// such as uint32_t halves their memory, and the caller then keeps the total
// entry count within its range. `Alloc` allocates the values: the default
// zero-fills them as the builder sizes the array, `UnsetOnGrow` leaves them
// unset for builders whose fill writes every one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace common {

// Allocator whose elements are left unset when a vector grows by resize: for
// arrays whose every element is written before it is read, so that zeroing
// them first would be a wasted pass over fresh memory.
template <class T>
struct UnsetOnGrow : std::allocator<T> {
    using value_type = T;
    UnsetOnGrow() = default;
    template <class U>
    UnsetOnGrow(const UnsetOnGrow<U>&) noexcept {}
    template <class U>
    struct rebind {
        using other = UnsetOnGrow<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T, class Offset = size_t, class Alloc = std::allocator<T>>
class Csr {
   public:
    Csr() = default;
    // Rows given inline, mainly for tests and small fixed lists.
    Csr(std::initializer_list<std::initializer_list<T>> rows) {
        for (const auto& row : rows) appendRow(std::span<const T>(row.begin(), row.size()));
    }

    size_t size() const { return offsets_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::span<const T> operator[](size_t i) const {
        return {values_.data() + offsets_[i], values_.data() + offsets_[i + 1]};
    }
    size_t rowSize(size_t i) const { return offsets_[i + 1] - offsets_[i]; }

    // All rows' values back to back, and the size() + 1 row starts.
    std::span<const T> values() const { return values_; }
    std::span<const Offset> offsets() const { return offsets_; }

    void appendRow(std::span<const T> row) {
        values_.insert(values_.end(), row.begin(), row.end());
        offsets_.push_back(static_cast<Offset>(values_.size()));
    }
    // Room for `rows` more rows holding `entries` more values in all.
    void reserve(size_t rows, size_t entries) {
        offsets_.reserve(offsets_.size() + rows);
        values_.reserve(values_.size() + entries);
    }
    // Gives back the capacity beyond what the rows hold.
    void shrink() {
        offsets_.shrink_to_fit();
        values_.shrink_to_fit();
    }
    // No rows, and no memory beyond one offset.
    void clear() {
        std::vector<Offset>{0}.swap(offsets_);
        std::vector<T, Alloc>{}.swap(values_);
    }
    // Bytes of heap the two arrays hold, unused capacity included.
    size_t heapBytes() const {
        return offsets_.capacity() * sizeof(Offset) + values_.capacity() * sizeof(T);
    }

    friend bool operator==(const Csr& a, const Csr& b) {
        return a.offsets_ == b.offsets_ && a.values_ == b.values_;
    }

   private:
    template <class, class, class>
    friend class CsrBuilder;
    std::vector<Offset> offsets_{0};
    std::vector<T, Alloc> values_;
};

// Count-and-fill construction of a Csr with a fixed number of rows: first
// `count` every entry (or `countMany`), then `startFill`, then `fill` every
// entry counted (rows in any order; a row keeps its fill order), then
// `finish`. Filling more entries into a row than were counted for it is
// outside the contract. Time O(rows + entries); memory: exactly the finished
// container's arrays. `finishSortedUnique` finishes with every row sorted and
// free of repeats instead, for rows filled as an unordered multiset.
// Between the last fill and `finish`, `keepFirstPerKey` may drop repeats in
// place and `values` may rewrite the filled values.
//
// The `prefetch*` calls are hints for loops that count or fill rows in random
// order: they request the memory that a later `count` or `fill` of that row
// will touch, and change nothing.
template <class T, class Offset = size_t, class Alloc = std::allocator<T>>
class CsrBuilder {
   public:
    explicit CsrBuilder(size_t rows) { rows_.offsets_.assign(rows + 1, 0); }

    void count(size_t row) { ++rows_.offsets_[row + 1]; }
    void countMany(size_t row, size_t n) { rows_.offsets_[row + 1] += static_cast<Offset>(n); }
    void prefetchCount(size_t row) const { __builtin_prefetch(&rows_.offsets_[row + 1], 1); }

    // Turns the counts into row starts: offsets_[r + 1] holds the next free
    // place of row r while rows are filled, and its end once it is full.
    void startFill() {
        size_t start = 0;
        for (size_t r = 1; r < rows_.offsets_.size(); ++r) {
            const size_t n = rows_.offsets_[r];
            rows_.offsets_[r] = static_cast<Offset>(start);
            start += n;
        }
        rows_.values_.resize(start);
    }

    void fill(size_t row, T value) { rows_.values_[rows_.offsets_[row + 1]++] = value; }
    // The next free place of `row` (read by `prefetchSlot`).
    void prefetchFill(size_t row) const { __builtin_prefetch(&rows_.offsets_[row + 1]); }
    // The value slot that the next `fill` of `row` writes.
    void prefetchSlot(size_t row) const {
        __builtin_prefetch(rows_.values_.data() + rows_.offsets_[row + 1], 1);
    }

    // Once every row is full: keeps in each row only the first value of each
    // key, in fill order, packing the rows down in place. `keyOf(value)` is a
    // key in 0 .. keys - 1; `onKept(row, value)` sees every kept value. When
    // a tenth or more of the values were dropped, their memory is given back.
    // Returns the number of values kept. Time O(rows + entries); memory: one
    // int per key while it runs.
    template <class KeyOf, class OnKept>
    size_t keepFirstPerKey(size_t keys, KeyOf&& keyOf, OnKept&& onKept) {
        constexpr size_t kAhead = 16;  // the key marks are read at random: request them early
        std::vector<Offset>& offsets = rows_.offsets_;
        std::vector<T, Alloc>& values = rows_.values_;
        const size_t rows = offsets.size() - 1;
        const size_t total = offsets[rows];
        std::vector<int> lastRow(keys, -1);
        size_t write = 0;
        size_t begin = offsets[0];
        for (size_t r = 0; r < rows; ++r) {
            const size_t end = offsets[r + 1];
            offsets[r] = static_cast<Offset>(write);
            const int row = static_cast<int>(r);
            for (size_t i = begin; i < end; ++i) {
                if (i + kAhead < total) __builtin_prefetch(&lastRow[keyOf(values[i + kAhead])]);
                const T value = values[i];
                const size_t key = keyOf(value);
                if (lastRow[key] == row) continue;
                lastRow[key] = row;
                values[write++] = value;
                onKept(r, value);
            }
            begin = end;
        }
        offsets[rows] = static_cast<Offset>(write);
        values.resize(write);
        if (values.size() < values.capacity() / 10 * 9) values.shrink_to_fit();
        return write;
    }

    // The filled values, to be rewritten in place; the rows stay as they are.
    std::span<T> values() { return rows_.values_; }

    // The container; every row must be full.
    Csr<T, Offset, Alloc> finish() { return std::move(rows_); }

    // The container with every row sorted ascending and each value kept once
    // per row; every row must be full. Rows are sorted and packed down in
    // place, so the values array keeps the capacity of all filled entries.
    // Time O(entries log(longest row)), no extra memory.
    Csr<T, Offset, Alloc> finishSortedUnique() {
        std::vector<Offset>& offsets = rows_.offsets_;
        std::vector<T, Alloc>& values = rows_.values_;
        size_t write = 0;
        size_t begin = 0;
        for (size_t r = 1; r < offsets.size(); ++r) {
            const size_t end = offsets[r];
            std::sort(values.begin() + begin, values.begin() + end);
            for (size_t i = begin; i < end; ++i)
                if (i == begin || values[i] != values[i - 1]) values[write++] = values[i];
            offsets[r] = static_cast<Offset>(write);
            begin = end;
        }
        values.resize(write);
        return std::move(rows_);
    }

   private:
    Csr<T, Offset, Alloc> rows_;
};

}  // namespace common
