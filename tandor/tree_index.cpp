// The four index files. Every number is a 32-bit signed little-endian integer,
// with no header or padding:
//   "index.bin": N, then N records of parent, weight, depth, lChild, rChild;
//   "meta.bin":  num, index;
//   "mc.bin":    C, then per clique its length L and L node ids;
//   "imci.bin":  V, then per node its list length L and L clique ids.
// Writing goes through temporary files renamed into place after the manifest
// "index.sum" (index_manifest.h); reading first checks every file against the
// manifest, then every count against the bytes left in the file before sizing
// anything, and that the four files agree (N = index + 1, C = num, ids in range).
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_read.h"
#include "tandor/index_manifest.h"
#include "tandor/tree.h"

namespace {

static_assert(sizeof(int) == 4, "index files hold 32-bit integers");

// Buffered writer of 32-bit integers into an AtomicFile.
class IntWriter {
   public:
    explicit IntWriter(const std::string& path) : file_(path) { buf_.reserve(kChunk); }

    void put(int x) {
        buf_.push_back(x);
        if (buf_.size() == kChunk) flush();
    }
    void put(const int* xs, size_t n) {
        for (size_t i = 0; i < n; ++i) put(xs[i]);
    }
    void putList(std::span<const int> xs) {
        put(static_cast<int>(xs.size()));
        put(xs.data(), xs.size());
    }
    // Writes what is buffered and syncs the file to disk; the file keeps its
    // temporary name until commit.
    void finish() {
        flush();
        file_.finish();
    }
    void commit() { file_.commit(); }
    indexsum::Entry entry() const { return {sum_.bytes(), sum_.value()}; }

   private:
    static constexpr size_t kChunk = 1 << 16;
    void flush() {
        sum_.add(buf_.data(), buf_.size());
        file_.write(buf_.data(), buf_.size() * sizeof(int));
        buf_.clear();
    }
    common::AtomicFile file_;
    std::vector<int> buf_;
    indexsum::Checksum sum_;
};

void writeLists(IntWriter& out, const common::Csr<int>& lists) {
    out.put(static_cast<int>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i) out.putList(lists[i]);
    out.finish();
}

// Sequential reader of one whole index file; every failure names the file.
class IntReader {
   public:
    // Reads file `i` of the index in `dir` and checks it against its manifest entry.
    IntReader(const std::string& dir, size_t i, const indexsum::Entry& entry)
        : path_(dir + indexsum::kFiles[i]) {
        if (!common::readFile(path_, data_))
            common::fatal("cannot open %s: %s", path_.c_str(), common::readFailureText().c_str());
        if (data_.size() % 4 != 0) fail("its size is not a multiple of 4 bytes");
        indexsum::check(dir, i, entry, data_);
    }

    size_t left() const { return (data_.size() - pos_) / 4; }

    int next(const char* what) {
        if (left() == 0) fail(std::string("truncated before ") + what);
        int x;
        std::memcpy(&x, data_.data() + pos_, 4);
        pos_ += 4;
        return x;
    }

    // A count of items of `width` integers each, checked against what is left.
    size_t count(const char* what, size_t width) {
        int c = next(what);
        if (c < 0) fail(std::string("negative ") + what);
        if (static_cast<size_t>(c) > left() / width)
            fail(std::string(what) + " " + std::to_string(c) + " exceeds the file size");
        return static_cast<size_t>(c);
    }

    void read(void* dst, size_t ints) {
        if (ints == 0) return;  // an empty list's data() may be null, which memcpy must not get
        std::memcpy(dst, data_.data() + pos_, ints * 4);
        pos_ += ints * 4;
    }

    void finish() {
        if (left() != 0) fail("trailing bytes after the last item");
    }

    [[noreturn]] void fail(const std::string& why) const { failFile(path_, why); }
    [[noreturn]] static void failFile(const std::string& path, const std::string& why) {
        common::fatal("bad index file %s: %s", path.c_str(), why.c_str());
    }

   private:
    std::string path_;
    std::string data_;
    size_t pos_ = 0;
};

// Reads "mc.bin" or "imci.bin": a count of lists, then each list; entries must lie below `bound`.
void readLists(IntReader& in, common::Csr<int>& lists, const char* what, long long bound) {
    size_t n = in.count(what, 1);
    lists.clear();
    // Every list takes its length word: the entries are what the file holds beyond them.
    lists.reserve(n, in.left() - n);
    std::vector<int> row;
    for (size_t i = 0; i < n; ++i) {
        size_t len = in.count("list length", 1);
        row.resize(len);
        in.read(row.data(), len);
        for (int x : row)
            if (x < 0 || x >= bound)
                in.fail("entry " + std::to_string(x) + " of list " + std::to_string(i) +
                        " out of range");
        lists.appendRow(row);
    }
    lists.shrink();
    in.finish();
}

// The two files must describe the same memberships: every node of a clique
// lists the clique, and the lists hold no membership beyond those. A list
// length that lies in mc.bin can otherwise realign into a file that loads.
void checkMembershipsBySearch(const std::string& path, const common::Csr<int>& cliques,
                              const common::Csr<int>& lists) {
    size_t memberships = 0;
    for (size_t c = 0; c < cliques.size(); ++c) {
        for (int v : cliques[c]) {
            const std::span<const int> list = lists[static_cast<size_t>(v)];
            if (!std::binary_search(list.begin(), list.end(), static_cast<int>(c)))
                IntReader::failFile(path + "imci.bin", "the list of node " + std::to_string(v) +
                                                           " lacks its clique " +
                                                           std::to_string(c));
            ++memberships;
        }
    }
    const size_t listed = lists.values().size();
    if (listed != memberships)
        IntReader::failFile(
            path + "imci.bin",
            std::to_string(listed) + " memberships, mc.bin has " + std::to_string(memberships));
}

// The lists a build writes are the memberships in clique order, so walking
// the cliques in ascending order meets each list's entries in turn: one step
// per membership instead of a search. Any other content is judged (and named)
// by the search above.
void checkMemberships(const std::string& path, const common::Csr<int>& cliques,
                      const common::Csr<int>& lists) {
    const std::span<const size_t> start = lists.offsets();
    const std::span<const int> entries = lists.values();
    std::vector<size_t> next(start.begin(), start.end() - 1);
    constexpr size_t kAhead = 8;  // cliques whose cursors are requested ahead
    for (size_t c = 0; c < cliques.size(); ++c) {
        if (c + kAhead < cliques.size())
            for (int v : cliques[c + kAhead]) __builtin_prefetch(&next[static_cast<size_t>(v)]);
        for (int v : cliques[c]) {
            const size_t at = next[static_cast<size_t>(v)]++;
            if (at >= start[static_cast<size_t>(v) + 1] || entries[at] != static_cast<int>(c))
                return checkMembershipsBySearch(path, cliques, lists);
        }
    }
    if (entries.size() != cliques.values().size()) checkMembershipsBySearch(path, cliques, lists);
}

}  // namespace

// All four files are written and synced under temporary names first; the
// manifest naming their sizes and checksums is renamed into place before
// them, so a failed or killed build leaves either the previous index whole or
// a set that the loader refuses.
void OATTreeArray::output_index() {
    IntWriter tree(path + "index.bin");
    tree.put(static_cast<int>(nodes.size()));
    tree.put(reinterpret_cast<const int*>(nodes.data()), nodes.size() * 5);
    tree.finish();
    IntWriter meta(path + "meta.bin");
    meta.put(num);
    meta.put(index);
    meta.finish();
    IntWriter mc(path + "mc.bin");
    writeLists(mc, *cliques);
    IntWriter imci(path + "imci.bin");
    writeLists(imci, *node2clique);
    common::AtomicFile manifest(path + indexsum::kManifest);
    manifest.write(indexsum::format({tree.entry(), meta.entry(), mc.entry(), imci.entry()}));
    manifest.commit();
    for (IntWriter* out : {&tree, &meta, &mc, &imci}) out->commit();
}

void OATTreeArray::load_index() {
    const indexsum::Manifest sums = indexsum::read(path);
    std::vector<OATNode> loaded;
    {
        IntReader in(path, 0, sums[0]);
        size_t n = in.count("node count", 5);
        loaded.resize(n);
        in.read(loaded.data(), n * 5);
        in.finish();
        long long bound = static_cast<long long>(n);
        for (size_t k = 0; k < n; ++k) {
            const OATNode& x = loaded[k];
            for (int link : {x.parent, x.lChild, x.rChild})
                if (link < -1 || link >= bound)
                    in.fail("node " + std::to_string(k) + " links to " + std::to_string(link));
        }
    }
    int loadedNum;
    int loadedIndex;
    {
        IntReader in(path, 1, sums[1]);
        loadedNum = in.next("num");
        loadedIndex = in.next("index");
        in.finish();
        if (loadedNum < 0 || loadedIndex < loadedNum ||
            static_cast<size_t>(loadedIndex) + 1 != loaded.size())
            in.fail("counts " + std::to_string(loadedNum) + ", " + std::to_string(loadedIndex) +
                    " do not fit the " + std::to_string(loaded.size()) + " nodes of index.bin");
    }
    common::Csr<int> loadedCliques;
    {
        IntReader in(path, 2, sums[2]);
        readLists(in, loadedCliques, "clique count", 1LL << 31);
        if (loadedCliques.size() != static_cast<size_t>(loadedNum))
            in.fail(std::to_string(loadedCliques.size()) + " cliques, meta.bin says " +
                    std::to_string(loadedNum));
    }
    common::Csr<int> loadedLists;
    {
        IntReader in(path, 3, sums[3]);
        readLists(in, loadedLists, "node count", loadedNum);
    }
    for (size_t c = 0; c < loadedCliques.size(); ++c)
        for (int v : loadedCliques[c])
            if (static_cast<size_t>(v) >= loadedLists.size())
                IntReader::failFile(path + "mc.bin", "node " + std::to_string(v) + " of clique " +
                                                         std::to_string(c) +
                                                         " has no node-to-clique list");
    checkMemberships(path, loadedCliques, loadedLists);
    nodes = std::move(loaded);
    num = loadedNum;
    index = loadedIndex;
    *cliques = std::move(loadedCliques);
    *node2clique = std::move(loadedLists);
}
