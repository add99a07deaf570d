// The index files (see index_files.h). Reading first checks every file
// against the manifest, then every count against the bytes left in the file
// before sizing anything, and that the four files agree.
#include "tandor/index_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_read.h"
#include "common/memory_budget.h"
#include "common/text_sink.h"
#include "tandor/index_manifest.h"

namespace tandor {

namespace {

static_assert(sizeof(int) == 4, "index files hold 32-bit integers");

// An AtomicFile that checksums the 32-bit words written to it for the
// manifest. It is handed whole words only: its Sink below writes nothing but
// binary numbers, and flushes a buffer of a whole number of words.
class SummedFile {
   public:
    explicit SummedFile(const std::string& path) : file_(path) {}

    void write(const char* data, size_t n) {
        sum_.add(reinterpret_cast<const int*>(data), n / sizeof(int));
        file_.write(data, n);
    }
    void finish() { file_.finish(); }
    void commit() { file_.commit(); }
    indexsum::Entry entry() const { return {sum_.bytes(), sum_.value()}; }

   private:
    common::AtomicFile file_;
    indexsum::Checksum sum_;
};

// Buffered writer of 32-bit integers into a SummedFile; the buffer is
// checksummed while it is still in cache, just before it is written.
class IntWriter {
   public:
    explicit IntWriter(const std::string& path) : file_(path), out_(file_) {}

    void put(int x) { out_.binary(x); }
    void putList(std::span<const int> xs) {
        out_.binary(static_cast<int>(xs.size()));
        out_.binary(xs);
    }
    // Writes what is buffered and syncs the file to disk; the file keeps its
    // temporary name until commit.
    void finish() {
        out_.flush();
        file_.finish();
    }
    void commit() { file_.commit(); }
    indexsum::Entry entry() const { return file_.entry(); }

   private:
    SummedFile file_;
    common::Sink<SummedFile, size_t{1} << 18> out_;
};

void writeLists(IntWriter& out, const common::Csr<int>& lists) {
    out.put(static_cast<int>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i) out.putList(lists[i]);
    out.finish();
}

// The descriptor of an open index file, closed when its reader goes, also when
// the reader's constructor stops at a rejected file (where fatal errors are
// exceptions, as in the tests and fuzz targets, nothing may leak).
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

// Sequential reader of one whole index file; every failure names the file.
// The file is read in chunks, or straight into the caller's arrays for long
// runs, and checksummed as it goes, so that no copy of it is held beside what
// is loaded from it. The file counts as checked against its manifest entry
// once `finish` has been reached; a failure found before that is reported as
// a mismatch with the manifest when the rest of the file does not match it,
// so that the messages are those of a check made before reading.
class IntReader {
   public:
    IntReader(const std::string& dir, size_t i, const indexsum::Entry& entry)
        : dir_(dir), file_(i), entry_(entry), path_(dir + indexsum::kFiles[i]) {
        fd_.fd = common::openRegularFile(path_);
        struct stat st;
        if (fd_.fd < 0 || ::fstat(fd_.fd, &st) != 0)
            common::fatal("cannot open %s: %s", path_.c_str(), common::readFailureText().c_str());
        const uint64_t bytes = static_cast<uint64_t>(st.st_size);
        if (bytes % 4 != 0) failFile(path_, "its size is not a multiple of 4 bytes");
        if (bytes != entry.size) indexsum::mismatch(dir_, file_);
        unread_ = bytes / 4;
    }
    IntReader(const IntReader&) = delete;
    IntReader& operator=(const IntReader&) = delete;

    size_t left() const { return (chunk_.size() - at_) + unread_; }

    int next(const char* what) {
        if (at_ == chunk_.size()) {
            if (unread_ == 0) fail(std::string("truncated before ") + what);
            refill();
        }
        return chunk_[at_++];
    }

    // A count of items of `width` integers each, checked against what is left.
    size_t count(const char* what, size_t width) {
        int c = next(what);
        if (c < 0) fail(std::string("negative ") + what);
        if (static_cast<size_t>(c) > left() / width)
            fail(std::string(what) + " " + std::to_string(c) + " exceeds the file size");
        return static_cast<size_t>(c);
    }

    // Reads `ints` integers (no more than left()) into dst.
    void read(void* dst, size_t ints) {
        int* out = static_cast<int*>(dst);
        const size_t buffered = std::min(ints, chunk_.size() - at_);
        if (buffered > 0) std::memcpy(out, chunk_.data() + at_, buffered * 4);
        at_ += buffered;
        out += buffered;
        ints -= buffered;
        if (ints >= kChunk) {
            readRaw(out, ints);
            return;
        }
        if (ints > 0) {
            refill();
            std::memcpy(out, chunk_.data(), ints * 4);
            at_ = ints;
        }
    }

    void finish() {
        if (left() != 0) fail("trailing bytes after the last item");
        if (sum_.value() != entry_.sum) indexsum::mismatch(dir_, file_);
    }

    [[noreturn]] void fail(const std::string& why) {
        while (unread_ > 0) refill();
        if (sum_.value() != entry_.sum) indexsum::mismatch(dir_, file_);
        failFile(path_, why);
    }
    [[noreturn]] static void failFile(const std::string& path, const std::string& why) {
        common::fatal("bad index file %s: %s", path.c_str(), why.c_str());
    }

   private:
    static constexpr size_t kChunk = 1 << 16;  // integers per buffered read

    // Replaces the buffer with the next chunk of the file.
    void refill() {
        chunk_.resize(std::min<uint64_t>(kChunk, unread_));
        at_ = 0;
        readRaw(chunk_.data(), chunk_.size());
    }

    // Reads the next `ints` integers of the file into dst and adds them to the checksum.
    void readRaw(int* dst, size_t ints) {
        char* p = reinterpret_cast<char*>(dst);
        size_t want = ints * 4;
        while (want > 0) {
            const ssize_t got = ::read(fd_.fd, p, std::min<size_t>(want, size_t{1} << 30));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) common::fatal("cannot read %s: %s", path_.c_str(), std::strerror(errno));
            if (got == 0) indexsum::mismatch(dir_, file_);  // shorter than when it was opened
            p += got;
            want -= static_cast<size_t>(got);
        }
        sum_.add(dst, ints);
        unread_ -= ints;
    }

    std::string dir_;
    size_t file_;
    indexsum::Entry entry_;
    std::string path_;
    OwnedFd fd_;
    uint64_t unread_ = 0;     // integers of the file not yet read
    std::vector<int> chunk_;  // the integers read last, consumed up to at_
    size_t at_ = 0;
    indexsum::Checksum sum_;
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
// per membership instead of a search, and every list must end up walked to
// its end. Any other content is judged (and named) by the search above.
void checkMemberships(const std::string& path, const common::Csr<int>& cliques,
                      const common::Csr<int>& lists) {
    const std::span<const size_t> start = lists.offsets();
    const std::span<const int> entries = lists.values();
    std::vector<size_t> next(start.begin(), start.end() - 1);
    // The cursors of the nodes of a clique lie anywhere: they are requested
    // 16 cliques ahead, and the list entries they point at 8 cliques ahead.
    constexpr size_t kAhead = 8;
    const size_t c1 = cliques.size();
    for (size_t c = 0; c < c1; ++c) {
        if (c + 2 * kAhead < c1)
            for (int v : cliques[c + 2 * kAhead]) __builtin_prefetch(&next[static_cast<size_t>(v)]);
        if (c + kAhead < c1)
            for (int v : cliques[c + kAhead])
                __builtin_prefetch(entries.data() + next[static_cast<size_t>(v)]);
        for (int v : cliques[c]) {
            const size_t at = next[static_cast<size_t>(v)]++;
            if (at >= entries.size() || entries[at] != static_cast<int>(c))
                return checkMembershipsBySearch(path, cliques, lists);
        }
    }
    for (size_t v = 0; v < next.size(); ++v)
        if (next[v] != start[v + 1]) return checkMembershipsBySearch(path, cliques, lists);
}

// The four files from `records`, a call of put(record) per tree record in id
// order, then the manifest, then the renames.
template <class Records>
void writeIndexFiles(const std::string& dir, size_t recordCount, Records records, int num,
                     int index, const CliqueList& cliques, const NodeCliqueLists& node2clique) {
    IntWriter tree(dir + "index.bin");
    tree.put(static_cast<int>(recordCount));
    records([&](const OATNode& x) {
        for (int field : {x.parent, x.weight, x.depth, x.lChild, x.rChild}) tree.put(field);
    });
    tree.finish();
    IntWriter meta(dir + "meta.bin");
    meta.put(num);
    meta.put(index);
    meta.finish();
    IntWriter mc(dir + "mc.bin");
    writeLists(mc, cliques);
    IntWriter imci(dir + "imci.bin");
    writeLists(imci, node2clique);
    common::AtomicFile manifest(dir + indexsum::kManifest);
    manifest.write(indexsum::format({tree.entry(), meta.entry(), mc.entry(), imci.entry()}));
    manifest.commit();
    for (IntWriter* out : {&tree, &meta, &mc, &imci}) out->commit();
}

}  // namespace

void writeIndex(const std::string& dir, const BuiltTree& tree, const CliqueList& cliques,
                const NodeCliqueLists& node2clique) {
    writeIndexFiles(
        dir, tree.recordCount(), [&](auto put) { tree.forEachRecord(cliques, put); }, tree.num,
        tree.index, cliques, node2clique);
}

void writeIndex(const std::string& dir, const OatIndex& index) {
    writeIndexFiles(
        dir, index.nodes.size(),
        [&](auto put) {
            for (const OATNode& x : index.nodes) put(x);
        },
        index.num, index.index, index.cliques, index.node2clique);
}

// Ends the process, before anything is read, when the index the files
// describe would not fit in the memory left. The loaded index takes what the
// files hold and 4 bytes more per list (its row starts are 8 bytes, the
// files' lengths 4), and the queries 16 or so bytes per tree node beside it:
// twice the files bound both.
void requireIndexMemory(const std::string& path, const indexsum::Manifest& sums) {
    uint64_t files = 0;
    for (const indexsum::Entry& e : sums) files += e.size;
    const uint64_t need = 2 * files;
    const uint64_t available = common::availableMemory();
    if (need > available)
        common::fatal("%s: the index needs %s in memory, but only %s is available", path.c_str(),
                      common::gigabytes(need).c_str(), common::gigabytes(available).c_str());
}

OatIndex loadIndex(const std::string& path) {
    const indexsum::Manifest sums = indexsum::read(path);
    requireIndexMemory(path, sums);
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
    OatIndex index;
    index.path = path;
    index.num = loadedNum;
    index.index = loadedIndex;
    index.nodes = std::move(loaded);
    index.cliques = std::move(loadedCliques);
    index.node2clique = std::move(loadedLists);
    return index;
}

}  // namespace tandor
