#include "coresearch/core_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "common/error.h"
#include "coretruss/core_decomposition.h"
#include "coretruss/graph.h"

namespace coresearch {

namespace {

// An index file opened for appending whose new lines land all or nothing.
class AppendedIndex {
public:
    explicit AppendedIndex(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            common::fatal("cannot open %s: %s", path_.c_str(), common::errnoText().c_str());
        oldSize_ = st.st_size;
        regular_ = S_ISREG(st.st_mode);
    }
    ~AppendedIndex() {
        if (fd_ >= 0) ::close(fd_);
    }
    AppendedIndex(const AppendedIndex&) = delete;
    AppendedIndex& operator=(const AppendedIndex&) = delete;

    // Appends `text` and closes; on failure restores the old length and ends the process.
    void appendAndClose(const std::string& text) {
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t put = ::write(fd_, p, left);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) fail();
            p += put;
            left -= static_cast<size_t>(put);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            common::fatal("cannot write %s: %s", path_.c_str(), common::errnoText().c_str());
        }
    }

private:
    [[noreturn]] void fail() {
        const std::string reason = common::errnoText();
        if (regular_ && ::ftruncate(fd_, oldSize_) != 0)
            common::warn("cannot cut %s back to its old length: %s", path_.c_str(),
                         common::errnoText().c_str());
        common::fatal("cannot write %s: %s", path_.c_str(), reason.c_str());
    }

    std::string path_;
    int fd_ = -1;
    off_t oldSize_ = 0;
    bool regular_ = false;  // only a regular file can be cut back
};

std::string formatIndex(const std::vector<int>& coreness) {
    std::string text;
    text.reserve(coreness.size() * 12);
    char buf[48];  // two decimal ints, a blank and a line end always fit
    for (size_t i = 0; i < coreness.size(); ++i) {
        char* p = std::to_chars(buf, buf + 20, i).ptr;
        *p++ = ' ';
        p = std::to_chars(p, p + 20, coreness[i]).ptr;
        *p++ = '\n';
        text.append(buf, p);
    }
    return text;
}

}  // namespace

int buildcoreIndex(const std::string& dir) {
    AppendedIndex index(dir + "core_index.txt");
    coretruss::State s;
    std::printf("Graph loading...\n");
    coretruss::Readin_Graph(s, dir + "graph.txt", coretruss::GraphParts::neighbours);
    std::printf("Building Core Index...\n");
    const std::clock_t start = std::clock();
    coretruss::core_decompostion(s);
    const std::clock_t stop = std::clock();
    const double ms = static_cast<double>(stop - start) / 1000000.0 * 1000.0;
    std::printf("Index Time (ms): %g\n", ms);
    std::fflush(stdout);
    index.appendAndClose(formatIndex(s.coreness));
    return 0;
}

}  // namespace coresearch
