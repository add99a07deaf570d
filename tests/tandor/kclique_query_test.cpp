// The index query against networkx's k-clique percolation communities.
//
// data/tandor/kclique_cases.txt (written by kclique_oracle.py from networkx)
// holds small random graphs and, per query, the communities the index query
// must report as (k, node set). Each graph is indexed by mode "t"; every
// reported tree node x is turned into (weight + 1, union of the cliques below x).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"

using namespace tandor;

namespace {

using Community = std::pair<int, std::vector<int>>;  // k, nodes ascending

struct QueryCase {
    std::set<int> query;
    std::vector<Community> expected;
};

struct GraphCase {
    int n = 0;
    std::vector<std::pair<int, int>> edges;
    std::vector<QueryCase> queries;
};

std::vector<GraphCase> readCases(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<GraphCase> cases;
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        row >> word;
        if (word == "graph") {
            size_t m;
            cases.emplace_back();
            row >> cases.back().n >> m;
            for (size_t e = 0; e < m && std::getline(in, line); ++e) {
                std::istringstream edge(line);
                int u, v;
                edge >> u >> v;
                cases.back().edges.emplace_back(u, v);
            }
        } else if (word == "query") {
            cases.back().queries.emplace_back();
            for (int v; row >> v;) cases.back().queries.back().query.insert(v);
        } else if (word == "community") {
            Community c;
            row >> c.first;
            for (int v; row >> v;) c.second.push_back(v);
            cases.back().queries.back().expected.push_back(c);
        }
    }
    return cases;
}

// The node set of the cliques below tree node x.
std::vector<int> nodesBelow(const OatIndex& tree, int x) {
    std::set<int> nodes;
    std::vector<int> stack{x};
    while (!stack.empty()) {
        int y = stack.back();
        stack.pop_back();
        if (y < tree.num) {
            nodes.insert(tree.cliques[y].begin(), tree.cliques[y].end());
            continue;
        }
        stack.push_back(tree.nodes[y].lChild);
        stack.push_back(tree.nodes[y].rChild);
    }
    return {nodes.begin(), nodes.end()};
}

// The cases of the file, read once per process.
const std::vector<GraphCase>& storedCases() {
    static const std::vector<GraphCase> cases =
        readCases(std::string(SUITE_TEST_DATA) + "/data/tandor/kclique_cases.txt");
    return cases;
}

class KCliqueQuery : public testing::TestWithParam<size_t> {};

TEST_P(KCliqueQuery, AgreesWithNetworkxCommunities) {
    const GraphCase& g = storedCases()[GetParam()];
    ScratchDir dir;
    dir.writeGraph(g.n, g.edges);
    testsupport::capture([&] { Tandor().buildOAT(dir.dir()); });

    const OatIndex tree = loadIndex(dir.dir());
    IndexQuery index(tree);
    for (const QueryCase& qc : g.queries) {
        std::set<int> query = qc.query;
        std::vector<Community> got;
        for (int x : index.queryProcess(query))
            got.emplace_back(tree.nodes[x].weight + 1, nodesBelow(tree, x));
        std::sort(got.begin(), got.end());
        std::string q;
        for (int v : qc.query) q += std::to_string(v) + " ";
        EXPECT_EQ(got, qc.expected) << "query " << q;
    }
}

// One case per graph of the file.
INSTANTIATE_TEST_SUITE_P(Stored, KCliqueQuery, testing::Range<size_t>(0, storedCases().size()),
                         [](const testing::TestParamInfo<size_t>& test) {
                             return "Graph" + std::to_string(test.param);
                         });

TEST(KCliqueQueryCases, FileHoldsCases) { EXPECT_FALSE(storedCases().empty()); }

}  // namespace
