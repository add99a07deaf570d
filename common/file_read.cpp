#include "common/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"

namespace common {

namespace {

thread_local const char* nonRegularKind = nullptr;  // set when the last failure was the file kind

const char* kindOf(mode_t mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

int openRegularFile(const std::string& path) {
    // Cleared on every attempt, or an earlier refusal would hide the errno of a later failure.
    nonRegularKind = nullptr;
    // O_NONBLOCK: opening a FIFO without a writer would block forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is saved across it.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // The check is made on the open descriptor, so the file examined is the one read even if the
    // path is replaced meanwhile.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
        } else {
            nonRegularKind = kindOf(st.st_mode);
            errno = EINVAL;
        }
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string readFailureText() {
    if (nonRegularKind) return std::string("not a regular file (") + nonRegularKind + ")";
    return errnoText();
}

namespace {

// Reads the file whole, or (`text`) up to the end of the first 64 KiB block
// that holds a NUL byte.
bool readBlocks(const std::string& path, std::string& data, bool text) {
    data.clear();
    int fd = openRegularFile(path);
    if (fd < 0) return false;
    struct stat st;
    const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
    // A text file is sized for only once its first block shows no NUL byte:
    // a huge binary file then costs one block, not an allocation of its size.
    if (sized && !text) data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        if (got == 0) break;
        data.append(buf, static_cast<size_t>(got));
        if (text) {
            if (std::memchr(buf, '\0', static_cast<size_t>(got))) break;
            if (sized && data.size() == static_cast<size_t>(got))
                data.reserve(static_cast<size_t>(st.st_size));
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

bool readFile(const std::string& path, std::string& data) { return readBlocks(path, data, false); }

bool readTextFile(const std::string& path, std::string& data) {
    return readBlocks(path, data, true);
}

std::string readFileOrDie(const std::string& path) {
    std::string data;
    if (!readTextFile(path, data))
        fatal("cannot open %s: %s", path.c_str(), readFailureText().c_str());
    return data;
}

}  // namespace common
