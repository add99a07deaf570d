#include "common/append_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/fault_switch.h"
#include "common/file_read.h"

namespace common {

namespace {

// The length of the longest prefix of a file of `size` bytes that ends with a
// whole record: `size` itself in the common case, found from the last bytes.
// `readAt(buffer, count, offset)` reads bytes of the file and returns false on
// failure, which leaves the file as it is. Reads backwards in blocks that
// start at 4 KiB and double.
template <class ReadAt>
long wholeRecordsLength(long size, const char* closingLine, ReadAt readAt) {
    const long closing = closingLine ? static_cast<long>(std::strlen(closingLine)) : 0;
    std::vector<char> buf;
    long block = 4096;
    for (long end = size; end > 0; block = std::min(2 * block, 1L << 20)) {
        const long begin = std::max(0L, end - block);
        buf.resize(static_cast<size_t>(end - begin));
        if (!readAt(buf.data(), buf.size(), begin)) return size;
        // The byte at `pos`; bytes before the block (at most the closing line's) are read one by
        // one.
        auto at = [&](long pos) -> int {
            if (pos >= begin) return buf[static_cast<size_t>(pos - begin)];
            char c;
            return readAt(&c, 1, pos) ? c : -1;
        };
        for (long i = end - 1; i >= begin; --i) {
            if (buf[static_cast<size_t>(i - begin)] != '\n') continue;
            if (!closingLine) return i + 1;
            const long lineStart = i - closing;
            if (lineStart < 0 || (lineStart > 0 && at(lineStart - 1) != '\n')) continue;
            bool same = true;
            for (long j = 0; j < closing && same; ++j) same = at(lineStart + j) == closingLine[j];
            if (same) return i + 1;
        }
        end = begin;
    }
    return 0;
}

void noteCutBack(const std::string& path, const char* noun, long size, long whole) {
    warn("%s ended inside a %s (left by a run that was stopped); cut back from %ld to %ld bytes",
         path.c_str(), noun, size, whole);
}

// The file an index-style append replaces: a link is followed to its target,
// so that the rename replaces the file the link names and the link stays.
std::string replacedFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return path;
        fatal("cannot open %s: %s", path.c_str(), errnoText().c_str());
    }
    if (S_ISDIR(st.st_mode)) fatal("cannot open %s: %s", path.c_str(), std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) fatal("cannot write %s: not a regular file", path.c_str());
    char resolved[PATH_MAX];
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) &&
        ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

}  // namespace

AppendFile::AppendFile(std::string path, Records records, OnFailure policy)
    : path_(std::move(path)), records_(records), policy_(policy) {
    if (policy_ == OnFailure::kExit) {
        path_ = replacedFile(path_);
        staged_ = std::make_unique<AtomicFile>(path_);
        return;
    }
    // Read access lets the tail be checked; a file that may only be written is appended to as it
    // is.
    fp_ = std::fopen(path_.c_str(), "a+b");
    if (!fp_ && errno == EACCES) fp_ = std::fopen(path_.c_str(), "ab");
    if (!fp_) {
        warn("cannot open %s: %s", path_.c_str(), errnoText().c_str());
        return;
    }
    const int fd = ::fileno(fp_);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const long size = static_cast<long>(st.st_size);
    const long whole =
        wholeRecordsLength(size, records_.closingLine, [fd](char* b, size_t n, long at) {
            return ::pread(fd, b, n, at) == static_cast<ssize_t>(n);
        });
    if (whole != size) {
        if (::ftruncate(fd, whole) == 0)
            noteCutBack(path_, records_.noun, size, whole);
        else
            warn("cannot cut %s back to its last whole record: %s", path_.c_str(),
                 errnoText().c_str());
    }
    if (std::fseek(fp_, 0, SEEK_END) == 0) start_ = std::ftell(fp_);
}

AppendFile::~AppendFile() {
    if (fp_) std::fclose(fp_);
}

bool AppendFile::isOpen() const { return fp_ || staged_; }

void AppendFile::copyOldRecords() {
    copied_ = true;
    std::string text;
    if (!readFile(path_, text)) {
        if (errno != ENOENT) fatal("cannot open %s: %s", path_.c_str(), readFailureText().c_str());
        text.clear();
    }
    const long size = static_cast<long>(text.size());
    const long whole =
        wholeRecordsLength(size, records_.closingLine, [&](char* b, size_t n, long at) {
            std::memcpy(b, text.data() + at, n);
            return true;
        });
    if (whole != size) {
        noteCutBack(path_, records_.noun, size, whole);
        text.resize(static_cast<size_t>(whole));
    }
    staged_->write(text);
}

void AppendFile::write(const char* data, size_t n) {
    if (staged_) {
        if (!copied_) copyOldRecords();
        staged_->write(data, n);
        return;
    }
    if (!fp_) return;
    faultWrite(path_, n, [&](size_t prefix) {
        std::fwrite(data, 1, prefix, fp_);
        std::fflush(fp_);
    });
    std::fwrite(data, 1, n, fp_);
}

bool AppendFile::close() {
    if (staged_) {
        if (!copied_) copyOldRecords();
        staged_->commit();
        staged_.reset();
        return true;
    }
    if (!fp_) return false;
    const bool ok = !std::ferror(fp_);
    const bool closed = std::fclose(fp_) == 0;
    fp_ = nullptr;
    if (!ok || !closed) {
        const std::string reason = errnoText();
        if (start_ >= 0) ::truncate(path_.c_str(), start_);
        warn("cannot write %s: %s", path_.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool AppendFile::undo() { return start_ < 0 || ::truncate(path_.c_str(), start_) == 0; }

}  // namespace common
