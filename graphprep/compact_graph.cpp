// compactGraph: an edge list with arbitrary ids rewritten in the
// strict form of coresearch and trusssearch, with ids 0 to n-1.
//
// The ids that end an accepted edge (self loops dropped) are marked in a
// bitmap over 0..largest id; a rank table of one 32-bit count per 64 ids turns
// an original id into its rank among the marked ids in O(1). Every edge is
// renumbered in place, then sorted and deduplicated by the loader's
// adjacency builder. Time O(file size + E log d); memory that of the load
// plus 1.5 bits per id up to the largest (a 64-bit word and a 32-bit count per
// 64 ids). With labels, the names are numbered as they are read
// (label_edges.h) and node_ids.txt lists them by number.
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/error.h"
#include "common/progress.h"
#include "common/text_sink.h"
#include "graphprep/adjacency_build.h"
#include "graphprep/graph.h"
#include "graphprep/label_edges.h"
#include "graphprep/raw_edges.h"

namespace graphprep {

namespace {

class IdRanks {
   public:
    explicit IdRanks(int n) : bits_(static_cast<size_t>(n) / 64 + 1, 0) {}
    void mark(int id) { bits_[id >> 6] |= uint64_t{1} << (id & 63); }
    // Call once after every mark; returns the number of marked ids.
    int finish() {
        before_.resize(bits_.size());
        uint32_t count = 0;
        for (size_t w = 0; w < bits_.size(); ++w) {
            before_[w] = count;
            count += static_cast<uint32_t>(std::popcount(bits_[w]));
        }
        return static_cast<int>(count);
    }
    int rank(int id) const {
        const uint64_t below = bits_[id >> 6] & ((uint64_t{1} << (id & 63)) - 1);
        return static_cast<int>(before_[id >> 6] + static_cast<uint32_t>(std::popcount(below)));
    }
    // The marked ids in ascending order.
    template <class F>
    void forEachMarked(F&& f) const {
        for (size_t w = 0; w < bits_.size(); ++w)
            for (uint64_t b = bits_[w]; b != 0; b &= b - 1)
                f(static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(b))));
    }

   private:
    std::vector<uint64_t> bits_;
    std::vector<uint32_t> before_;
};

// Creates the output folder `out` (ending with "/") when it does not exist yet.
void makeOutputFolder(const std::string& out) {
    if (out.empty() || out.back() != '/') return;
    if (::mkdir(out.c_str(), 0777) != 0 && errno != EEXIST)
        common::fatal("cannot create %s: %s", out.c_str(), common::errnoText().c_str());
}

// Ends the process when both names lead to one existing file: the compact
// graph would replace the only copy of the original ids.
void rejectSameFile(const std::string& in, const std::string& out) {
    struct stat a, b;
    if (::stat(in.c_str(), &a) == 0 && ::stat(out.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        common::fatal(
            "graph-compact: %s would be overwritten by its own compact form; "
            "give another output folder",
            in.c_str());
}

}  // namespace

void compactGraph(const std::string& in, const std::string& out, bool labels) {
    rejectSameFile(in + "graph.txt", out + "graph.txt");
    Adjacency g;
    IdRanks ranks(0);
    LabelledEdges named;
    if (labels) {
        named = readLabelledEdges(in);
        std::printf("Deduplicating...\n");
        {
            common::Progress shown("graphprep: sorting the edges");
            g = buildAdjacency(std::move(named.edges), named.names.size());
        }
        std::printf("Graph compacted: n=%d, m=%lld\n", g.n, g.m);
        reportLabelledLoad(named, g.m / 2);
    } else {
        RawEdges raw = readRawEdges(in);
        std::printf("Deduplicating...\n");
        ranks = IdRanks(raw.n);
        {
            common::Progress shown("graphprep: renumbering and sorting the edges");
            raw.edges.forEach([&](EdgeList::Edge& e) {
                ranks.mark(e.u);
                ranks.mark(e.v);
            });
            const int nodes = ranks.finish();
            raw.edges.forEach([&](EdgeList::Edge& e) {
                e.u = ranks.rank(e.u);
                e.v = ranks.rank(e.v);
            });
            g = buildAdjacency(std::move(raw.edges), nodes);
        }
        std::printf("Graph compacted: n=%d, m=%lld\n", g.n, g.m);
        reportLoad(raw, g.m / 2);
    }

    makeOutputFolder(out);
    common::Progress shown("graphprep: writing " + out + "graph.txt and " + out + "node_ids.txt");
    common::FileSink edges(out + "graph.txt");
    for (int u = 0; u < g.n; ++u)
        for (int v : g.neighbours[u])
            if (u < v) edges.pairLine(u, v);
    common::FileSink ids(out + "node_ids.txt");
    if (labels)
        for (int u = 0; u < g.n; ++u) ids.text(named.names.name(u)).put('\n');
    else
        ranks.forEachMarked([&](int id) { ids.number(id).put('\n'); });
    // node_ids.txt is the guard: while the two files change, it is missing.
    common::AtomicFile::commitTogether({&edges.written(), &ids.written()});
}

}  // namespace graphprep
