// Helpers for the coretruss unit tests: inline edge lists written to a
// scratch folder and loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"
#include "tests/support/scratch_dir.h"

namespace coretruss::testing {

// Loads `text` as graph.txt (stdout of the loader is not captured).
inline std::unique_ptr<Graph> load(const std::string& text, GraphParts parts = GraphParts::all) {
    testsupport::ScratchDir dir;
    dir.write("graph.txt", text);
    return std::make_unique<Graph>(readGraph(dir.file("graph.txt"), parts));
}

using Entries = std::vector<std::pair<int, int>>;  // (neighbour, edge id)

inline Entries listOf(const Graph& s, int x) {
    Entries out;
    for (const ListEntry& en : s.adjacency[x]) out.emplace_back(en.u, en.eid);
    return out;
}

// The neighbours of x as the adjacency lists hold them, in list order.
inline std::vector<int> neighboursOf(const Graph& s, int x) {
    std::vector<int> out;
    for (const ListEntry& en : s.adjacency[x]) out.push_back(en.u);
    return out;
}

}  // namespace coretruss::testing
