// Flat row containers (common::Csr) as nested lists, for comparisons and
// for building test inputs, and the builder's two passes over a list of entries.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "common/csr.h"

namespace testsupport {

using Rows = std::vector<std::vector<int>>;

// (row, value) entries in the order they are given to a builder.
using Entries = std::vector<std::pair<size_t, int>>;

// The rows of a flat row container as separate lists, and back.
inline Rows rowsOf(const common::Csr<int>& flat) {
    Rows out;
    for (size_t i = 0; i < flat.size(); ++i) out.emplace_back(flat[i].begin(), flat[i].end());
    return out;
}
inline common::Csr<int> csrOf(const Rows& rows) {
    common::Csr<int> flat;
    for (const auto& row : rows) flat.appendRow(row);
    return flat;
}

// Counts every entry, then fills every entry, both in the order of `entries`:
// the builder is then ready for one of its finishing calls.
template <class Builder>
void countAndFill(Builder& builder, const Entries& entries) {
    for (auto [row, value] : entries) builder.count(row);
    builder.startFill();
    for (auto [row, value] : entries) builder.fill(row, value);
}

}  // namespace testsupport
