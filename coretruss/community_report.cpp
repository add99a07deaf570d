#include "coretruss/community_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>

#include "common/error.h"

namespace coretruss {

namespace {

// An append-mode stdio file that reports its own open, write and close
// failures. A failed append is cut back to the length the file had when
// opened, so a report never ends inside a line.
class AppendFile {
public:
    explicit AppendFile(const std::string& path) : path_(path) {
        fp_ = std::fopen(path.c_str(), "ab");
        if (!fp_) {
            report();
        } else if (std::fseek(fp_, 0, SEEK_END) == 0) {
            start_ = std::ftell(fp_);
        }
    }
    ~AppendFile() {
        if (fp_) std::fclose(fp_);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    FILE* get() { return fp_; }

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
void writeListings(FILE* fp, const State& s) {
    constexpr size_t kBlock = 1 << 16;
    char buf[kBlock + 32];
    size_t used = 0;
    auto flushIfFull = [&] {
        if (used >= kBlock) {
            std::fwrite(buf, 1, used, fp);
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
    std::fwrite(buf, 1, used, fp);
}

bool printCommunities(State& s, const std::string& csvPath, const std::string& folder, int id,
                      int k, double ms) {
    bool ok = true;
    {
        AppendFile csv(csvPath);
        if (csv.get()) std::fprintf(csv.get(), "%d,%d,%zu,%g\n", id, k, s.comm.size(), ms);
        ok = csv.close() && ok;
    }
    {
        AppendFile out(folder + std::to_string(id) + ".txt");
        if (FILE* fp = out.get()) writeListings(fp, s);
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
    AppendFile csv(csvPath);
    if (csv.get()) std::fprintf(csv.get(), "%s\n", kCsvHeader);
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
