#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "common/error.h"
#include "common/fault_switch.h"
#include "common/process_start.h"

namespace common {

namespace {

// Temporaries created and not yet renamed or removed are listed for removal
// at exit and on SIGINT and SIGTERM (common/process_start.h): `fatal` ends
// the process through std::exit, which runs no destructor.
void track(const std::string& tmp) { trackTemporary(tmp); }

void untrack(const std::string& tmp) { untrackTemporary(tmp); }

// The directory part of `path` ("." when there is none), with its separator.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool allDigits(const char* s, size_t n) {
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i] - '0') > 9) return false;
    return true;
}

// The writer's pid when `name` is "<file>.tmp.<pid>" or "<file>.tmp.<pid>.<16 hex>"
// (the first form is what earlier versions wrote); 0 otherwise.
long temporaryOwner(const char* name) {
    const char* tag = nullptr;
    for (const char* p = std::strstr(name, ".tmp."); p; p = std::strstr(p + 1, ".tmp.")) tag = p;
    if (!tag || tag == name) return 0;
    const char* pid = tag + 5;
    const char* dot = std::strchr(pid, '.');
    size_t pidLen = dot ? static_cast<size_t>(dot - pid) : std::strlen(pid);
    if (!allDigits(pid, pidLen) || pidLen > 9) return 0;
    if (dot) {
        if (std::strlen(dot + 1) != 16) return 0;
        for (const char* h = dot + 1; *h; ++h)
            if (!std::isxdigit(static_cast<unsigned char>(*h))) return 0;
    }
    return std::strtol(pid, nullptr, 10);
}

// Removes the temporaries in `dir` whose writer no longer runs. A live pid
// keeps its files even when it was reused by another program: removing a
// file that is being written would be worse than keeping a stale one.
void removeDeadTemporaries(const std::string& dir) {
    static std::set<std::string> swept;
    if (!swept.insert(dir).second) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const long self = ::getpid();
    while (dirent* e = ::readdir(d)) {
        long pid = temporaryOwner(e->d_name);
        if (pid <= 0 || pid == self) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

std::string randomTag() {
    unsigned long long r = 0;
    if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        r = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
            static_cast<unsigned long long>(ts.tv_sec) ^ reinterpret_cast<unsigned long long>(&r);
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", r);
    return buf;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Durability durability)
    : path_(std::move(path)), sync_(durability == kSynced) {
    removeDeadTemporaries(directoryOf(path_));
    const std::string stem = path_ + ".tmp." + std::to_string(::getpid()) + ".";
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp_ = stem + randomTag();
        // Listed before it exists: a signal between the creation and the
        // listing would leave it behind.
        track(tmp_);
        fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        const int e = errno;
        untrack(tmp_);
        errno = e;
        if (e != EEXIST) break;
    }
    if (fd < 0) fatal("cannot create %s: %s", path_.c_str(), errnoText().c_str());
    fp_ = ::fdopen(fd, "wb");
    if (!fp_) {
        std::string reason = errnoText();
        ::close(fd);
        std::remove(tmp_.c_str());
        untrack(tmp_);
        fatal("cannot create %s: %s", path_.c_str(), reason.c_str());
    }
}

AtomicFile::~AtomicFile() {
    if (fp_) std::fclose(fp_);
    if (fp_ || finished_) {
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
    finished_ = false;
    fatal("cannot %s %s: %s", what, path_.c_str(), reason.c_str());
}

void AtomicFile::write(const void* data, size_t n) {
    faultWrite(tmp_, n, [&](size_t prefix) {
        std::fwrite(data, 1, prefix, fp_);
        std::fflush(fp_);
    });
    if (n != 0 && std::fwrite(data, 1, n, fp_) != n) fail("write");
}

void AtomicFile::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char small[256];
    va_list again;
    va_copy(again, ap);
    int len = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (len < 0) {
        va_end(again);
        fail("write");
    }
    if (static_cast<size_t>(len) < sizeof small) {
        va_end(again);
        write(small, static_cast<size_t>(len));
        return;
    }
    std::string big(static_cast<size_t>(len) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    write(big.data(), static_cast<size_t>(len));
}

void AtomicFile::finish() {
    if (finished_) return;
    if (std::fflush(fp_) != 0 || std::ferror(fp_)) fail("write");
    if (sync_ && ::fsync(::fileno(fp_)) != 0 && errno != EINVAL && errno != EROFS) fail("write");
    FILE* fp = fp_;
    fp_ = nullptr;
    finished_ = true;
    if (std::fclose(fp) != 0) fail("write");
}

void AtomicFile::commit() {
    finish();
    faultPoint("rename", path_);
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) fail("rename into");
    finished_ = false;
    untrack(tmp_);
    faultPoint("renamed", path_);
    if (sync_) syncParentDirectory(path_);
}

void syncParentDirectory(const std::string& path) {
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace common
