// Helpers for the coresearch unit tests: inline edge lists written to a
// scratch folder and loaded into a fresh State.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"
#include "tests/support/scratch_dir.h"

namespace coretruss::testing {

// Loads `text` as graph.txt into a fresh State (stdout of the loader is not captured).
inline std::unique_ptr<State> load(const std::string& text, GraphParts parts = GraphParts::all) {
    testsupport::ScratchDir dir;
    dir.write("graph.txt", text);
    auto s = std::make_unique<State>();
    Readin_Graph(*s, dir.file("graph.txt"), parts);
    return s;
}

using Entries = std::vector<std::pair<int, int>>;  // (neighbour, edge id)

inline Entries listOf(const State& s, int x) {
    Entries out;
    for (const endpoint& en : s.g[x]) out.emplace_back(en.u, en.eid);
    return out;
}

// The neighbours of x as the lists of g hold them, in list order.
inline std::vector<int> neighboursOf(const State& s, int x) {
    std::vector<int> out;
    for (const endpoint& en : s.g[x]) out.push_back(en.u);
    return out;
}

}  // namespace coretruss::testing
