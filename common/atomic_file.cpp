#include "common/atomic_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/error.h"

namespace common {

namespace {

// Temporaries created and not yet renamed or removed. `fatal` ends the process
// through std::exit, which runs no destructor, so an exit handler removes them:
// a failure while several files are open leaves none of them behind.
std::vector<std::string>& liveTemporaries() {
    static auto* live = new std::vector<std::string>;  // outlives every exit handler
    return *live;
}

void removeLiveTemporaries() {
    for (const std::string& tmp : liveTemporaries()) std::remove(tmp.c_str());
}

void track(const std::string& tmp) {
    static const bool registered = std::atexit(removeLiveTemporaries) == 0;
    (void)registered;
    liveTemporaries().push_back(tmp);
}

void untrack(const std::string& tmp) {
    std::vector<std::string>& live = liveTemporaries();
    auto it = std::find(live.begin(), live.end(), tmp);
    if (it != live.end()) live.erase(it);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    tmp_ = path_ + ".tmp." + std::to_string(::getpid());
    fp_ = std::fopen(tmp_.c_str(), "wb");
    if (!fp_) fatal("cannot create %s: %s", path_.c_str(), errnoText().c_str());
    track(tmp_);
}

AtomicFile::~AtomicFile() {
    if (fp_) {
        std::fclose(fp_);
        std::remove(tmp_.c_str());
        untrack(tmp_);
    }
}

void AtomicFile::fail(const char* what) {
    std::string reason = errnoText();
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    std::remove(tmp_.c_str());
    untrack(tmp_);
    fatal("cannot %s %s: %s", what, path_.c_str(), reason.c_str());
}

void AtomicFile::write(const void* data, size_t n) {
    if (n != 0 && std::fwrite(data, 1, n, fp_) != n) fail("write");
}

void AtomicFile::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = std::vfprintf(fp_, fmt, ap);
    va_end(ap);
    if (r < 0) fail("write");
}

void AtomicFile::commit() {
    if (std::fflush(fp_) != 0 || std::ferror(fp_)) fail("write");
    FILE* fp = fp_;
    fp_ = nullptr;
    if (std::fclose(fp) != 0) {
        std::string reason = errnoText();
        std::remove(tmp_.c_str());
        untrack(tmp_);
        fatal("cannot write %s: %s", path_.c_str(), reason.c_str());
    }
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
        std::string reason = errnoText();
        std::remove(tmp_.c_str());
        untrack(tmp_);
        fatal("cannot rename into %s: %s", path_.c_str(), reason.c_str());
    }
    untrack(tmp_);
}

}  // namespace common
