#include "coretruss/community_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/error.h"
#include "common/fault_switch.h"

namespace coretruss {

namespace {

// What a file's last whole record ends with: a line end for the CSV reports,
// the "-1" line that closes a community for the community files.
enum class Record { Line, Community };

// The length of the longest prefix of the file (`size` bytes) that ends with a
// whole record: `size` itself in the common case, found from the last bytes.
// Reads backwards in blocks that start at 4 KiB and double.
long wholeRecordsLength(int fd, long size, Record kind) {
    std::vector<char> buf;
    long block = 4096;
    for (long end = size; end > 0; block = std::min(2 * block, 1L << 20)) {
        const long begin = std::max(0L, end - block);
        buf.resize(static_cast<size_t>(end - begin));
        if (::pread(fd, buf.data(), buf.size(), begin) != end - begin) return size;  // leave it
        // The byte at `pos`; bytes before the block (at most three) are read one by one.
        auto at = [&](long pos) -> int {
            if (pos >= begin) return buf[static_cast<size_t>(pos - begin)];
            char c;
            return ::pread(fd, &c, 1, pos) == 1 ? c : -1;
        };
        for (long i = end - 1; i >= begin; --i) {
            if (buf[static_cast<size_t>(i - begin)] != '\n') continue;
            if (kind == Record::Line) return i + 1;
            if (i >= 2 && at(i - 1) == '1' && at(i - 2) == '-' && (i == 2 || at(i - 3) == '\n'))
                return i + 1;
        }
        end = begin;
    }
    return 0;
}

// An append-mode stdio file that reports its own open, write and close
// failures. A file found ending inside a record (left by a killed run) is cut
// back to its last whole record, with a note, before anything is appended; a
// failed append is cut back to the length the file had when opened, so a
// report never ends inside a record.
class AppendFile {
public:
    AppendFile(const std::string& path, Record kind) : path_(path) {
        // Read access lets the tail be checked; a file that may only be written is appended to as it is.
        fp_ = std::fopen(path.c_str(), "a+b");
        if (!fp_ && errno == EACCES) fp_ = std::fopen(path.c_str(), "ab");
        if (!fp_) {
            report();
            return;
        }
        struct stat st;
        if (::fstat(::fileno(fp_), &st) != 0 || !S_ISREG(st.st_mode)) return;
        const long size = static_cast<long>(st.st_size);
        const long whole = wholeRecordsLength(::fileno(fp_), size, kind);
        if (whole != size) {
            if (::ftruncate(::fileno(fp_), whole) == 0)
                common::warn("%s ended inside a record (left by a run that was stopped); cut "
                             "back from %ld to %ld bytes",
                             path_.c_str(), size, whole);
            else
                common::warn("cannot cut %s back to its last whole record: %s", path_.c_str(),
                             common::errnoText().c_str());
        }
        if (std::fseek(fp_, 0, SEEK_END) == 0) start_ = std::ftell(fp_);
    }
    ~AppendFile() {
        if (fp_) std::fclose(fp_);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    FILE* get() { return fp_; }

    // Appends `n` bytes (a kill point of the crash tests).
    void write(const char* data, size_t n) {
        common::faultWrite(path_, n, [&](size_t prefix) {
            std::fwrite(data, 1, prefix, fp_);
            std::fflush(fp_);
        });
        std::fwrite(data, 1, n, fp_);
    }

    // Closes the file; true when it opened and every write and the close succeeded.
    bool close() {
        if (!fp_) return false;
        const bool ok = !std::ferror(fp_);
        const bool closed = std::fclose(fp_) == 0;
        fp_ = nullptr;
        if (!ok || !closed) {
            const std::string reason = common::errnoText();
            if (start_ >= 0) ::truncate(path_.c_str(), start_);
            common::warn("cannot write %s: %s", path_.c_str(), reason.c_str());
            return false;
        }
        return true;
    }

private:
    void report() {
        common::warn("cannot open %s: %s", path_.c_str(), common::errnoText().c_str());
    }

    std::string path_;
    FILE* fp_ = nullptr;
    long start_ = -1;  // length at open; -1 when unknown
};

// Writes every community of s.comm as "<u> <v>" lines and a "-1" line, formatted in blocks.
void writeListings(AppendFile& out, const State& s) {
    constexpr size_t kBlock = 1 << 16;
    char buf[kBlock + 32];
    size_t used = 0;
    auto flushIfFull = [&] {
        if (used >= kBlock) {
            out.write(buf, used);
            used = 0;
        }
    };
    for (const std::vector<int>& community : s.comm) {
        for (int e : community) {
            char* p = std::to_chars(buf + used, buf + used + 11, s.eg[e].u).ptr;
            *p++ = ' ';
            p = std::to_chars(p, p + 11, s.eg[e].v).ptr;
            *p++ = '\n';
            used = static_cast<size_t>(p - buf);
            flushIfFull();
        }
        std::memcpy(buf + used, "-1\n", 3);
        used += 3;
        flushIfFull();
    }
    out.write(buf, used);
}

bool printCommunities(State& s, const std::string& csvPath, const std::string& folder, int id,
                      int k, double ms) {
    bool ok = true;
    {
        AppendFile csv(csvPath, Record::Line);
        if (csv.get()) {
            char row[96];
            const int len = std::snprintf(row, sizeof row, "%d,%d,%zu,%g\n", id, k, s.comm.size(), ms);
            csv.write(row, static_cast<size_t>(len));
        }
        ok = csv.close() && ok;
    }
    {
        AppendFile out(folder + std::to_string(id) + ".txt", Record::Community);
        if (out.get()) writeListings(out, s);
        ok = out.close() && ok;
    }
    s.comm.clear();
    return ok;
}

}  // namespace

bool createResultFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0) {
        std::printf("Output folder created!\n");
        return true;
    }
    const int err = errno;
    std::printf("Failed to create output folder.\n");
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = err;
    common::warn("cannot create result folder %s: %s", folder.c_str(),
                 common::errnoText().c_str());
    return false;
}

bool writeCsvHeader(const std::string& csvPath) {
    AppendFile csv(csvPath, Record::Line);
    if (csv.get()) {
        const std::string line = std::string(kCsvHeader) + "\n";
        csv.write(line.data(), line.size());
    }
    return csv.close();
}

bool Print_kcoreCommunty(State& s, const std::string& dir, const std::string& folder, int id,
                         int k, double ms) {
    return printCommunities(s, dir + "core_query_index.csv", folder, id, k, ms);
}

bool Print_ktrussCommunty(State& s, const std::string& dir, const std::string& folder, int id,
                          int k, double ms) {
    return printCommunities(s, dir + "truss_query.csv", folder, id, k, ms);
}

}  // namespace coretruss
