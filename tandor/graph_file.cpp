#include "tandor/graph_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/error.h"
#include "common/file_read.h"
#include "common/int_scan.h"

namespace tandor {

namespace {

// A count of "graph.meta": an optional '+', then decimal digits (leading zeros
// allowed) with a value that fits in size_t; any byte may follow the digits.
// Values past int are refused by the caller, which names them, so the whole
// size_t range is read here.
constexpr common::IntRules kCountRules{common::IntRules::Sign::kPlus, common::IntRules::kNoLimit,
                                       common::IntRules::Overflow::kReject,
                                       common::IntRules::Ending::kAnyByte};
static_assert(sizeof(size_t) == sizeof(uint64_t), "counts are read in 64 bits");

// A number of "graph.e": an optional sign, then at least one digit, any byte
// after them. 19 digits or more, even with leading zeros, read as the largest
// long long (negated after '-'): out of range as a node id, like any value
// outside int.
constexpr common::IntRules kEndRules{common::IntRules::Sign::kPlusMinus, common::IntRules::kNoLimit,
                                     common::IntRules::Overflow::kClamp,
                                     common::IntRules::Ending::kAnyByte, 18};

// The next count after white space; false on no digits or a larger value.
bool scanSize(const char*& p, const char* end, size_t& out) {
    while (p < end && common::isSpace(*p)) ++p;
    uint64_t v;
    if (common::scanUnsigned(p, end, kCountRules, v) != common::IntStatus::kOk) return false;
    out = v;
    return true;
}

// The next number of NUL-terminated text after white space; false when none
// starts there. The terminating NUL is neither space nor digit, so no end
// check is needed.
inline __attribute__((always_inline)) bool scanEnd(const char*& p, long long& out) {
    while (common::isSpace(*p)) ++p;
    int64_t v;
    if (common::scanTerminatedInt(p, kEndRules, v) != common::IntStatus::kOk) return false;
    out = v;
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
        if (!scanEnd(p, u) || !scanEnd(p, v)) break;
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

}  // namespace tandor
