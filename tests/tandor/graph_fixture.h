// Data folders of the tandor unit tests: a scratch folder that also writes a
// graph in tandor's input format.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/csr.h"
#include "tests/support/fatal_throws.h"
#include "tests/support/scratch_dir.h"

using EdgeList = std::vector<std::pair<int, int>>;
using Rows = std::vector<std::vector<int>>;
using testsupport::FatalThrows;

// The rows of a flat row container as separate lists, for comparisons, and back.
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

class ScratchDir : public testsupport::ScratchDir {
   public:
    // graph.meta "n m" and graph.e with one "u v" line per edge, in order.
    void writeGraph(int n, const EdgeList& edges) const {
        write("graph.meta", std::to_string(n) + " " + std::to_string(edges.size()) + "\n");
        std::string e;
        for (auto [u, v] : edges) e += std::to_string(u) + " " + std::to_string(v) + "\n";
        write("graph.e", e);
    }
};
