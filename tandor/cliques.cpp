#include "tandor/cliques.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_set>

#include "common/error.h"
#include "common/file_read.h"
#include "common/memory_budget.h"

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// scanf-style unsigned decimal ("%zu" without the wrap-around of a sign):
// skips white space, then needs at least one digit. False on no digits or overflow.
bool scanSize(const char*& p, const char* end, size_t& out) {
    while (p < end && isSpace(*p)) ++p;
    if (p < end && *p == '+') ++p;
    if (p == end || *p < '0' || *p > '9') return false;
    size_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        size_t d = static_cast<size_t>(*p - '0');
        if (v > (SIZE_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// scanf-style "%d" over NUL-terminated text: skips white space, optional sign,
// at least one digit. The terminating NUL is neither space nor digit, so no
// end check is needed. A value outside int comes back clamped (it is out of
// range as a node id anyway).
inline __attribute__((always_inline)) bool scanInt(const char*& p, long long& out) {
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* first = p;
    unsigned long long v = 0;
    for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) v = v * 10 + d;
    if (p == first) return false;
    // Up to 18 digits cannot wrap; longer numbers are clamped.
    const long long value = p - first > 18 ? LLONG_MAX : static_cast<long long>(v);
    out = negative ? -value : value;
    return true;
}

// The text of a file, NUL-terminated: mapped from the page cache when the
// bytes past its end on the last page (zeros) can serve as the terminator,
// copied otherwise.
class FileText {
   public:
    explicit FileText(const std::string& path) {
        int fd = common::openRegularFile(path);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
            st.st_size % ::sysconf(_SC_PAGE_SIZE) != 0) {
            void* m = ::mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                map_ = static_cast<const char*>(m);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        if (fd >= 0) ::close(fd);
        if (!map_) copy_ = common::readFileOrDie(path);
    }
    ~FileText() {
        if (map_) ::munmap(const_cast<char*>(map_), size_);
    }
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    const char* c_str() const { return map_ ? map_ : copy_.c_str(); }
    size_t size() const { return map_ ? size_ : copy_.size(); }

   private:
    const char* map_ = nullptr;
    size_t size_ = 0;
    std::string copy_;
};

// The first record that repeats an earlier edge, 1-based.
size_t firstRepeatedRecord(const std::vector<int>& ends) {
    std::unordered_set<unsigned long long> seen;
    for (size_t r = 0; r < ends.size() / 2; ++r) {
        unsigned a = static_cast<unsigned>(std::min(ends[2 * r], ends[2 * r + 1]));
        unsigned b = static_cast<unsigned>(std::max(ends[2 * r], ends[2 * r + 1]));
        if (!seen.insert((static_cast<unsigned long long>(a) << 32) | b).second) return r + 1;
    }
    return 0;
}

void rejectRepeatedEdges(const GraphFile& graph, const AdjacencyArrays& adj,
                         const std::string& edgePath) {
    std::vector<int> stamp(graph.n, -1);
    for (int u = 0; u < adj.n; ++u) {
        for (size_t i = adj.offset[u]; i < adj.offset[u + 1]; ++i) {
            int w = adj.adj[i];
            if (stamp[w] == u) {
                size_t r = firstRepeatedRecord(graph.ends);
                common::fatal(
                    "%s: record %zu repeats an earlier edge (%d, %d); graphprep graph-cp "
                    "writes each edge once",
                    edgePath.c_str(), r, graph.ends[2 * (r - 1)], graph.ends[2 * (r - 1) + 1]);
            }
            stamp[w] = u;
        }
    }
}

// graphprep writes graph.meta after graph.e, from the same graph; an edge
// count that differs from the records read means the two files come from
// different runs (or one of them was cut).
void checkEdgeCount(const GraphFile& graph, const std::string& metaPath,
                    const std::string& edgePath) {
    const size_t records = graph.ends.size() / 2;
    if (graph.m != records)
        common::fatal(
            "%s gives %zu edges but %s holds %zu records; the two files do not "
            "belong together (run graphprep graph-cp again)",
            metaPath.c_str(), graph.m, edgePath.c_str(), records);
}

}  // namespace

GraphFile readGraphFile(const std::string& dir) {
    std::string metaPath = dir + "graph.meta";
    std::string edgePath = dir + "graph.e";
    std::string meta = common::readFileOrDie(metaPath);
    GraphFile graph;
    const char* p = meta.data();
    const char* end = p + meta.size();
    if (!scanSize(p, end, graph.n) || !scanSize(p, end, graph.m))
        common::fatal("%s: does not start with two numbers (node count, edge count)",
                      metaPath.c_str());
    if (graph.n > static_cast<size_t>(INT_MAX))
        common::fatal("%s: node count %zu is too large (at most %d)", metaPath.c_str(), graph.n,
                      INT_MAX);
    // Every node costs some 64 bytes of arrays before any edge is stored; a
    // count that cannot fit in memory is refused before anything is sized by it.
    const unsigned long long memory = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) *
                                      static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE));
    if (graph.n * 64ULL > memory)
        common::fatal("%s: node count %zu is too large to allocate (%llu MB of memory)",
                      metaPath.c_str(), graph.n, memory >> 20);
    FileText text(edgePath);
    p = text.c_str();
    // The meta file's edge count is only a hint for the first allocation; the
    // records are written through a raw cursor and the array grows when full.
    graph.ends.resize(2 * std::min(graph.m, text.size() / 4 + 1) + 2);
    size_t used = 0;
    long long n = static_cast<long long>(graph.n);
    const unsigned long long un = graph.n;
    for (size_t record = 1;; ++record) {
        long long u;
        long long v;
        if (!scanInt(p, u) || !scanInt(p, v)) break;
        if (static_cast<unsigned long long>(u) >= un || static_cast<unsigned long long>(v) >= un)
            common::fatal("%s: record %zu: edge (%lld, %lld) names a node outside 0..%lld",
                          edgePath.c_str(), record, u, v, n - 1);
        if (u == v)
            common::fatal(
                "%s: record %zu: self loop on node %lld; graphprep graph-cp removes "
                "self loops",
                edgePath.c_str(), record, u);
        if (used + 2 > graph.ends.size()) graph.ends.resize(2 * graph.ends.size());
        graph.ends[used] = static_cast<int>(u);
        graph.ends[used + 1] = static_cast<int>(v);
        used += 2;
    }
    graph.ends.resize(used);
    checkEdgeCount(graph, metaPath, edgePath);
    return graph;
}

AdjacencyArrays buildAdjacency(const GraphFile& graph) {
    AdjacencyArrays adj;
    adj.n = static_cast<int>(graph.n);
    adj.offset.assign(graph.n + 1, 0);
    for (int x : graph.ends) ++adj.offset[x + 1];
    for (size_t i = 0; i < graph.n; ++i) adj.offset[i + 1] += adj.offset[i];
    adj.adj.resize(graph.ends.size());
    std::vector<size_t> fill(adj.offset.begin(), adj.offset.end() - 1);
    for (size_t r = 0; r + 1 < graph.ends.size(); r += 2) {
        int u = graph.ends[r];
        int v = graph.ends[r + 1];
        adj.adj[fill[u]++] = v;
        adj.adj[fill[v]++] = u;
    }
    return adj;
}

AdjacencyArrays loadGraph(const std::string& dir) {
    try {
        GraphFile graph = readGraphFile(dir);
        AdjacencyArrays adj = buildAdjacency(graph);
        rejectRepeatedEdges(graph, adj, dir + "graph.e");
        return adj;
    } catch (const std::bad_alloc&) {
        common::fatal("%sgraph.meta: not enough memory for the graph", dir.c_str());
    }
}

void checkCliqueMemory(const CliqueList& cliques) {
    const uint64_t held = cliques.heapBytes();
    const uint64_t available = common::availableMemory();
    if (available < held)
        common::fatal(
            "the maximal cliques do not fit in memory: stopped after listing %zu "
            "cliques, which hold %s, with %s left",
            cliques.size(), common::gigabytes(held).c_str(), common::gigabytes(available).c_str());
}

LinkedList** readInGraphAdjList(size_t& n, size_t& m, std::string dir) {
    GraphFile graph = readGraphFile(dir);
    rejectRepeatedEdges(graph, buildAdjacency(graph), dir + "graph.e");
    n = graph.n;
    m = graph.m;
    LinkedList** lists = new LinkedList*[n]();
    for (size_t i = 0; i < n; ++i) lists[i] = createLinkedList();
    for (size_t r = 0; r + 1 < graph.ends.size(); r += 2) {
        addLast(lists[graph.ends[r]], graph.ends[r + 1]);
        addLast(lists[graph.ends[r + 1]], graph.ends[r]);
    }
    return lists;
}

DegeneracyOrder Cliques::computeDegeneracyOrderArray(const AdjacencyArrays& graph) {
    const int n = graph.n;
    DegeneracyOrder order;
    order.entries.resize(n);
    order.storage.resize(graph.adj.size());
    // Buckets by remaining degree as intrusive doubly linked lists over node
    // ids (-1 ends a list); insertion at the front, as the order requires.
    std::vector<int> degree(n);
    std::vector<int> head(n > 0 ? n : 1, -1);
    std::vector<int> next(n, -1);
    std::vector<int> prev(n, -1);
    auto insertFront = [&](int x) {
        int d = degree[x];
        prev[x] = -1;
        next[x] = head[d];
        if (head[d] != -1) prev[head[d]] = x;
        head[d] = x;
    };
    auto unlink = [&](int x) {
        if (prev[x] != -1) {
            next[prev[x]] = next[x];
        } else {
            head[degree[x]] = next[x];
        }
        if (next[x] != -1) prev[next[x]] = prev[x];
    };
    for (int x = 0; x < n; ++x) {
        degree[x] = static_cast<int>(graph.offset[x + 1] - graph.offset[x]);
        insertFront(x);
    }
    // The lowest non-empty bucket drops by at most one per removal, so the
    // scan from bucket 0 can start one below the previous minimum.
    int low = 0;
    for (int j = 0; j < n; ++j) {
        while (head[low] == -1) ++low;
        int v = head[low];
        unlink(v);
        NodeOrderEntry& e = order.entries[v];
        e.node = v;
        e.orderIndex = j;
        degree[v] = -1;
        const size_t begin = graph.offset[v];
        const size_t end = graph.offset[v + 1];
        int preceding = 0;
        for (size_t i = begin; i < end; ++i) preceding += degree[graph.adj[i]] < 0;
        int* pre = order.storage.data() + begin;
        int* fol = pre + preceding;
        e.precedingNeighbors = pre;
        e.precedingCount = preceding;
        e.followingNeighbors = fol;
        e.followingCount = static_cast<int>(end - begin) - preceding;
        for (size_t i = begin; i < end; ++i) {
            int w = graph.adj[i];
            if (degree[w] < 0) {
                *pre++ = w;
            } else {
                unlink(w);
                *fol++ = w;
                --degree[w];
                insertFront(w);
            }
        }
        low = low > 0 ? low - 1 : 0;
    }
    return order;
}

NodeCliqueLists cliquesOfNodes(const CliqueList& cliques, int n) {
    common::CsrBuilder<int> lists(static_cast<size_t>(n));
    for (int v : cliques.values()) lists.count(static_cast<size_t>(v));
    lists.startFill();
    for (size_t c = 0; c < cliques.size(); ++c)
        for (int v : cliques[c]) lists.fill(static_cast<size_t>(v), static_cast<int>(c));
    return lists.finish();
}
