#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
#include <map>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/fault_switch.h"
#include "common/process_start.h"

namespace common {

namespace {

// Temporaries created and not yet renamed or removed are listed for removal
// at exit and on SIGINT and SIGTERM (common/process_start.h): a signal, or
// an exit that skips the destructors, would otherwise leave them behind.
void track(const std::string& tmp) { trackTemporary(tmp); }

void untrack(const std::string& tmp) { untrackTemporary(tmp); }

// The directory part of `path` ("." when there is none), with its separator.
std::string directoryOf(const std::string& path) {
    // "a/b.txt" gives "a/" and "b.txt" gives "./".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr size_t kTagDigits = 16;
constexpr size_t kMaxPidDigits = 7;
constexpr long kPidLimit = 1L << 22;  // no pid on Linux exceeds it

// When `name` is "<base>.tmp.<pid>.<16 lower-case hex digits>", the form
// every writer here creates, sets `base` and `pid` and returns true.
bool parseTemporary(const std::string& name, std::string& base, long& pid) {
    if (name.size() < kTagDigits + 1) return false;
    const size_t tag = name.size() - kTagDigits;
    for (size_t i = tag; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f'))
            return false;
    if (name[tag - 1] != '.') return false;
    size_t digits = tag - 1;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const size_t pidLen = tag - 1 - digits;
    static constexpr std::string_view kMark = ".tmp.";
    if (pidLen == 0 || pidLen > kMaxPidDigits || digits <= kMark.size() ||
        name.compare(digits - kMark.size(), kMark.size(), kMark) != 0)
        return false;
    base = name.substr(0, digits - kMark.size());
    pid = std::strtol(name.c_str() + digits, nullptr, 10);
    return pid > 0 && pid <= kPidLimit;
}

// Removes the temporary `file` of pid `pid` when its writer is gone for certain:
// the pid runs no process in this PID namespace (a live pid keeps its files even
// when it was reused by another program), the file is a regular file of this
// user, and no process holds its lock (a live writer in another PID namespace
// does). The lock is held while the name is removed, so a writer that has just
// created the file and waits for the lock sees it unlinked and starts afresh.
void removeIfWriterGone(const std::string& file, long pid) {
    if (pid == ::getpid()) return;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(file.c_str());
    ::close(fd);
}

// The temporaries found in each directory, by the base name they belong to. A
// directory is read once per process, at its first AtomicFile; each file's
// temporaries are examined when that file is first written.
using Found = std::multimap<std::string, std::pair<std::string, long>>;

void removeDeadTemporaries(const std::string& path) {
    static std::map<std::string, Found> found;
    const std::string dir = directoryOf(path);
    auto [at, fresh] = found.try_emplace(dir);
    if (fresh) {
        if (DIR* d = ::opendir(dir.c_str())) {
            std::string base;
            long pid;
            while (dirent* e = ::readdir(d))
                if (parseTemporary(e->d_name, base, pid))
                    at->second.emplace(base, std::make_pair(std::string(e->d_name), pid));
            ::closedir(d);
        }
    }
    auto [first, last] = at->second.equal_range(baseNameOf(path));
    for (auto it = first; it != last; ++it)
        removeIfWriterGone(dir + it->second.first, it->second.second);
    at->second.erase(first, last);
}

std::string randomTag() {
    unsigned long long r = 0;
    if (::getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        r = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
            static_cast<unsigned long long>(ts.tv_sec) ^ reinterpret_cast<unsigned long long>(&r);
    }
    char buf[kTagDigits + 1];
    std::snprintf(buf, sizeof buf, "%016llx", r);
    return buf;
}

// A fresh temporary name for `path`.
std::string temporaryName(const std::string& path) {
    return path + ".tmp." + std::to_string(::getpid()) + "." + randomTag();
}

// Takes the writer's lock on the file open at `fd` and returns a duplicate
// descriptor that holds it (-1 when the file system has no flock, or, without
// `wait`, when another process holds a lock on the file: the pid check alone
// then guards it). Sets `gone` when the name was removed before the lock was
// won, by a sweep that found the file unlocked. Only a sweep can hold the lock
// of a file just created, and only for a moment, so waiting for it is safe.
int holdLock(int fd, bool wait, bool& gone) {
    gone = false;
    if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        gone = true;
        return -1;
    }
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Durability durability)
    : path_(std::move(path)), sync_(durability == kSynced) {
    removeDeadTemporaries(path_);
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp_ = temporaryName(path_);
        // Listed before it exists: a signal between the creation and the
        // listing would leave it behind.
        track(tmp_);
        fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int e = errno;
            untrack(tmp_);
            errno = e;
            if (e != EEXIST) break;
            continue;
        }
        bool gone;
        lock_ = holdLock(fd, true, gone);
        if (gone) {
            ::close(fd);
            fd = -1;
            untrack(tmp_);
            errno = ENOENT;
        }
    }
    if (fd < 0) fatal("cannot create %s: %s", path_.c_str(), errnoText().c_str());
    fp_ = ::fdopen(fd, "wb");
    if (!fp_) {
        std::string reason = errnoText();
        ::close(fd);
        std::remove(tmp_.c_str());
        untrack(tmp_);
        releaseLock();
        fatal("cannot create %s: %s", path_.c_str(), reason.c_str());
    }
}

AtomicFile::~AtomicFile() {
    if (fp_) std::fclose(fp_);
    if (fp_ || finished_) {
        std::remove(tmp_.c_str());
        untrack(tmp_);
    }
    releaseLock();
}

void AtomicFile::releaseLock() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void AtomicFile::fail(const char* what) {
    std::string reason = errnoText();
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    std::remove(tmp_.c_str());
    untrack(tmp_);
    releaseLock();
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
    // The first vsnprintf uses up `ap`, so a second pass needs its own copy.
    va_copy(again, ap);
    int len = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (len < 0) {
        va_end(again);
        fail("write");
    }
    // A length of 255 still fits with its terminator; 256 takes the heap buffer of 257 bytes.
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
    // EINVAL and EROFS mean the target does not support syncing, which is not a write failure.
    if (sync_ && ::fsync(::fileno(fp_)) != 0 && errno != EINVAL && errno != EROFS) fail("write");
    FILE* fp = fp_;
    // Cleared before fclose, so that fail() does not close the stream a second time.
    fp_ = nullptr;
    finished_ = true;
    if (std::fclose(fp) != 0) fail("write");
}

// The file being replaced hands its permission bits on, so that a file made
// read-only, or readable by a group, stays so.
void AtomicFile::keepPermissions() {
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const mode_t mode = st.st_mode & 07777;
    const int rc = lock_ >= 0 ? ::fchmod(lock_, mode) : ::chmod(tmp_.c_str(), mode);
    if (rc != 0) fail("keep the permission bits of");
}

void AtomicFile::commit() {
    finish();
    keepPermissions();
    faultPoint("rename", path_);
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) fail("rename into");
    finished_ = false;
    untrack(tmp_);
    releaseLock();
    faultPoint("renamed", path_);
    if (sync_) syncParentDirectory(path_);
}

namespace {

// An old member of a set, kept under a temporary name of its own while the
// set is replaced, so that a failed replacement can put it back.
struct Kept {
    bool existed = false;  // the final name held a file before
    std::string name;      // where the old file is kept; empty when it could not be
    int lock = -1;

    // Keeps the file at `path` under a new temporary name: moved there (`move`),
    // or linked there, which leaves it in place too. Returns false only when a
    // move failed (errno set); a link that fails keeps nothing.
    bool keep(const std::string& path, bool move) {
        struct stat st;
        existed = ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
        if (!existed) return true;
        if (move && S_ISDIR(st.st_mode)) {  // a rename over it would fail: keep it in place
            errno = EISDIR;
            return false;
        }
        const std::string to = temporaryName(path);
        faultPoint(move ? "rename" : "link", path);
        if (move ? std::rename(path.c_str(), to.c_str()) != 0
                 : ::link(path.c_str(), to.c_str()) != 0)
            return !move;
        name = to;
        track(name);
        // The old file may be locked by a reader of its own: never wait for that.
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            bool gone;
            lock = holdLock(fd, false, gone);
            ::close(fd);
        }
        return true;
    }
    // Puts the old file back at `path` (removes `path` when there was none).
    bool putBack(const std::string& path) {
        if (!existed) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
        if (name.empty()) return false;
        faultPoint("rename", path);
        if (std::rename(name.c_str(), path.c_str()) != 0) return false;
        untrack(name);
        name.clear();
        return true;
    }
    void drop() {
        if (!name.empty()) {
            ::unlink(name.c_str());
            untrack(name);
        }
        if (lock >= 0) ::close(lock);
        lock = -1;
    }
};

}  // namespace

void AtomicFile::commitTogether(std::initializer_list<AtomicFile*> files) {
    const std::vector<AtomicFile*> set(files);
    for (AtomicFile* f : set) {
        f->finish();
        f->keepPermissions();
    }
    std::vector<Kept> kept(set.size());
    const size_t guard = set.size() - 1;
    for (size_t i = 0; i < guard; ++i) kept[i].keep(set[i]->path_, false);
    // The old members are put back, and the guard only when all of them are,
    // before the process ends with the message of the failed step.
    auto failAt = [&](size_t replaced, const std::string& failed, const char* what) {
        const std::string reason = errnoText();
        bool whole = true;
        for (size_t j = 0; j < replaced; ++j) whole = kept[j].putBack(set[j]->path_) && whole;
        whole = whole && kept[guard].putBack(set[guard]->path_);
        for (Kept& k : kept) k.drop();
        for (AtomicFile* f : set) f->releaseLock();
        if (whole)
            fatal("cannot %s %s: %s; the old files are kept", what, failed.c_str(), reason.c_str());
        fatal("cannot %s %s: %s; %s stays missing until the run is repeated", what, failed.c_str(),
              reason.c_str(), set[guard]->path_.c_str());
    };
    if (!kept[guard].keep(set[guard]->path_, true)) {
        const std::string reason = errnoText();
        for (Kept& k : kept) k.drop();
        for (AtomicFile* f : set) f->releaseLock();
        fatal("cannot move aside the old %s: %s; the old files are kept", set[guard]->path_.c_str(),
              reason.c_str());
    }
    for (size_t i = 0; i < set.size(); ++i) {
        AtomicFile* f = set[i];
        faultPoint("rename", f->path_);
        if (std::rename(f->tmp_.c_str(), f->path_.c_str()) != 0) failAt(i, f->path_, "rename into");
        f->finished_ = false;
        untrack(f->tmp_);
    }
    for (Kept& k : kept) k.drop();
    for (AtomicFile* f : set) f->releaseLock();
    faultPoint("renamed", set[guard]->path_);
    if (set[guard]->sync_) syncParentDirectory(set[guard]->path_);
}

// Syncing the directory makes the rename itself durable; this is best effort, and errors are
// ignored.
void syncParentDirectory(const std::string& path) {
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace common
