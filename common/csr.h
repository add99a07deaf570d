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
// input, one allocation per array and no growth. Memory: one offset
// (size_t) per row plus one value per entry, and the unused capacity of the
// two arrays when rows were appended (`shrink` gives it back).
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace common {

template <class T>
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
    std::span<const size_t> offsets() const { return offsets_; }

    void appendRow(std::span<const T> row) {
        values_.insert(values_.end(), row.begin(), row.end());
        offsets_.push_back(values_.size());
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
        std::vector<size_t>{0}.swap(offsets_);
        std::vector<T>{}.swap(values_);
    }
    // Bytes of heap the two arrays hold, unused capacity included.
    size_t heapBytes() const {
        return offsets_.capacity() * sizeof(size_t) + values_.capacity() * sizeof(T);
    }

    friend bool operator==(const Csr& a, const Csr& b) {
        return a.offsets_ == b.offsets_ && a.values_ == b.values_;
    }

   private:
    template <class>
    friend class CsrBuilder;
    std::vector<size_t> offsets_{0};
    std::vector<T> values_;
};

// Count-and-fill construction of a Csr with a fixed number of rows: first
// `count` every entry (or `countMany`), then `startFill`, then `fill` every
// entry counted (rows in any order; a row keeps its fill order), then
// `finish`. Filling more entries into a row than were counted for it is
// outside the contract. Time O(rows + entries); memory: exactly the finished
// container's arrays. `finishSortedUnique` finishes with every row sorted and
// free of repeats instead, for rows filled as an unordered multiset.
template <class T>
class CsrBuilder {
   public:
    explicit CsrBuilder(size_t rows) { rows_.offsets_.assign(rows + 1, 0); }

    void count(size_t row) { ++rows_.offsets_[row + 1]; }
    void countMany(size_t row, size_t n) { rows_.offsets_[row + 1] += n; }

    // Turns the counts into row starts: offsets_[r + 1] holds the next free
    // place of row r while rows are filled, and its end once it is full.
    void startFill() {
        size_t start = 0;
        for (size_t r = 1; r < rows_.offsets_.size(); ++r) {
            const size_t n = rows_.offsets_[r];
            rows_.offsets_[r] = start;
            start += n;
        }
        rows_.values_.resize(start);
    }

    void fill(size_t row, T value) { rows_.values_[rows_.offsets_[row + 1]++] = value; }

    // The container; every row must be full.
    Csr<T> finish() { return std::move(rows_); }

    // The container with every row sorted ascending and each value kept once
    // per row; every row must be full. Rows are sorted and packed down in
    // place, so the values array keeps the capacity of all filled entries.
    // Time O(entries log(longest row)), no extra memory.
    Csr<T> finishSortedUnique() {
        std::vector<size_t>& offsets = rows_.offsets_;
        std::vector<T>& values = rows_.values_;
        size_t write = 0;
        size_t begin = 0;
        for (size_t r = 1; r < offsets.size(); ++r) {
            const size_t end = offsets[r];
            std::sort(values.begin() + begin, values.begin() + end);
            for (size_t i = begin; i < end; ++i)
                if (i == begin || values[i] != values[i - 1]) values[write++] = values[i];
            offsets[r] = write;
            begin = end;
        }
        values.resize(write);
        return std::move(rows_);
    }

   private:
    Csr<T> rows_;
};

}  // namespace common
