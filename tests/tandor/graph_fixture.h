// Data folders of the tandor unit tests: a scratch folder that also writes a
// graph in tandor's input format.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "tests/support/rows.h"
#include "tests/support/scratch_dir.h"

using EdgeList = std::vector<std::pair<int, int>>;
using testsupport::csrOf;
using testsupport::Rows;
using testsupport::rowsOf;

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
