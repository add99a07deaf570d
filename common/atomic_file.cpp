#include "common/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "common/error.h"

namespace common {

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    tmp_ = path_ + ".tmp." + std::to_string(::getpid());
    fp_ = std::fopen(tmp_.c_str(), "wb");
    if (!fp_) fatal("cannot create %s: %s", path_.c_str(), errnoText().c_str());
}

AtomicFile::~AtomicFile() {
    if (fp_) {
        std::fclose(fp_);
        std::remove(tmp_.c_str());
    }
}

void AtomicFile::fail(const char* what) {
    std::string reason = errnoText();
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    std::remove(tmp_.c_str());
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
        fatal("cannot write %s: %s", path_.c_str(), reason.c_str());
    }
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
        std::string reason = errnoText();
        std::remove(tmp_.c_str());
        fatal("cannot rename into %s: %s", path_.c_str(), reason.c_str());
    }
}

}  // namespace common
