/*
 * Turns a path prefix into its folder, opens that folder and holds a flock on the descriptor until
 * destruction.
 */
#include "common/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"

namespace common {

FolderLock::FolderLock(const std::string& dir, Mode mode, Missing missing) {
    std::string folder = dir;
    // "d/graph" gives "d/", while "graph" and an empty prefix give ".".
    if (folder.empty() || folder.back() != '/') {
        size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    }
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        if (missing == kUnlocked) return;
        fatal("cannot open the data folder %s: %s", folder.c_str(), errnoText().c_str());
    }
    const int how = mode == kShared ? LOCK_SH : LOCK_EX;
    // Trying without blocking first means the warning appears only when the lock is really held
    // elsewhere; the blocking call then restarts whenever a signal interrupts it.
    if (::flock(fd_, how | LOCK_NB) == 0) return;
    if (errno == EWOULDBLOCK) {
        warn("waiting for another run that uses the files of %s", folder.c_str());
        int r;
        while ((r = ::flock(fd_, how)) != 0 && errno == EINTR) {
        }
        if (r == 0) return;
    }
    fatal("cannot lock the data folder %s: %s", folder.c_str(), errnoText().c_str());
}

FolderLock::~FolderLock() {
    // The descriptor is -1 when kUnlocked met a folder that could not be opened.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace common
