// writeEccQueries and writeCpQueries: random query nodes.
//
// A query node is drawn as r = rand() mod n, repeated until r has at least
// four distinct neighbours. rand() is never seeded, so a run draws the same
// nodes every time on the same C library. With a seed, r is the next value
// of a 64-bit Mersenne Twister (std::mt19937_64, a sequence the C++ standard
// fixes) started from the seed, mod n: the same seed draws the same nodes on
// every platform, other seeds other nodes. Draws are independent, so a node
// may come more than once. A graph without any such node ends the run with a
// message before any file is created (the draw would never end).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "common/error.h"
#include "common/text_sink.h"
#include "graphprep/graph.h"

namespace graphprep {

namespace {

constexpr size_t kMinQueryDegree = 4;

void requireQueryNode(const Adjacency& g, const std::string& dir, int q) {
    if (q == 0) return;
    for (int u = 0; u < g.n; ++u)
        if (g.neighbours.rowSize(u) >= kMinQueryDegree) return;
    common::fatal("%sgraph.txt: no node has four or more neighbours, so no query node can be drawn",
                  dir.c_str());
}

// The query nodes of one run: unseeded rand() without a seed, the Mersenne
// Twister started from it with one.
class QueryDraw {
   public:
    explicit QueryDraw(std::optional<uint64_t> seed) {
        if (seed) twister_.emplace(*seed);
    }
    int next(const Adjacency& g) {
        int r;
        do
            r = twister_ ? static_cast<int>((*twister_)() % static_cast<uint64_t>(g.n))
                         : std::rand() % g.n;
        while (g.neighbours.rowSize(r) < kMinQueryDegree);
        return r;
    }

   private:
    std::optional<std::mt19937_64> twister_;
};

Adjacency loadForQueries(const std::string& dir, int q) {
    Adjacency g = loadGraph(dir);
    std::printf("creating query: n=%d n_query=%d\n", g.n, q);
    requireQueryNode(g, dir, q);
    return g;
}

}  // namespace

void writeEccQueries(const std::string& dir, int q, std::optional<uint64_t> seed) {
    Adjacency g = loadForQueries(dir, q);
    QueryDraw draw(seed);
    common::FileSink out(dir + "query_ecc.txt");
    out.number(q).put('\n');
    for (int i = 0; i < q; ++i) out.put('1').put(' ').number(draw.next(g)).put('\n');
    out.finish();
}

void writeCpQueries(const std::string& dir, int q, std::optional<uint64_t> seed) {
    Adjacency g = loadForQueries(dir, q);
    QueryDraw draw(seed);
    common::FileSink out(dir + "query1.txt");
    for (int i = 0; i < q; ++i) out.number(draw.next(g)).put('\n');
    out.finish();
}

}  // namespace graphprep
