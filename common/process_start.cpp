#include "common/process_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/error.h"

namespace common {

namespace {

struct Temporaries {
    std::mutex mutex;
    std::vector<std::string> paths;
};

Temporaries& temporaries() {
    static auto* live = new Temporaries;  // outlives every exit handler and the signal thread
    return *live;
}

void removeAll(Temporaries& t) {
    for (const std::string& path : t.paths) ::unlink(path.c_str());
    t.paths.clear();
}

void removeTemporariesAtExit() {
    Temporaries& t = temporaries();
    std::lock_guard<std::mutex> lock(t.mutex);
    removeAll(t);
}

void removeTemporariesAtExitOnce() {
    static const bool registered = std::atexit(removeTemporariesAtExit) == 0;
    (void)registered;
}

// Descriptors 0 to 2 that are closed get /dev/null (open takes the lowest free
// descriptor, so the three are filled in order).
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got == fd) continue;
        if (got >= 0) ::close(got);
        // Not even /dev/null: no descriptor can be trusted with a message.
        ::_exit(1);
    }
}

// Exit handler: whatever standard output and standard error did not take is
// a failed run. The reason is known when the last flush is the one that fails;
// an earlier failure (the stream's error flag) leaves only the fact.
void checkStandardStreams() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = flushed ? 0 : errno;
    const bool outFailed = !flushed || std::ferror(stdout);
    if (outFailed) {
        if (reason != 0)
            std::fprintf(stderr, "%s: cannot write standard output: %s\n", programName(),
                         std::strerror(reason));
        else
            std::fprintf(stderr, "%s: cannot write standard output\n", programName());
    }
    const bool errFailed = std::fflush(stderr) != 0 || std::ferror(stderr);
    if (outFailed || errFailed) ::_exit(1);
}

// Takes SIGINT and SIGTERM (those in `signals`, blocked in every thread) one
// at a time; the first removes the temporaries and ends the process by itself.
void* waitForSignals(void* arg) {
    const sigset_t signals = *static_cast<const sigset_t*>(arg);
    int sig = 0;
    while (::sigwait(&signals, &sig) != 0) {
    }
    Temporaries& t = temporaries();
    t.mutex.lock();  // kept: no writer registers another temporary before the end
    removeAll(t);
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);  // not reached: the default action ends the process
}

void takeStopSignals() {
    static sigset_t signals;  // read by the waiting thread for the whole run
    sigemptyset(&signals);
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction old;
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaddset(&signals, sig);
    }
    if (sigisemptyset(&signals)) return;
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &signals, &before);
    // A small stack: under an address-space limit the thread should cost
    // next to nothing of what the run may map.
    pthread_attr_t attr;
    pthread_t thread;
    bool started = ::pthread_attr_init(&attr) == 0;
    if (started) {
        ::pthread_attr_setstacksize(&attr, size_t{256} << 10);
        ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        started = ::pthread_create(&thread, &attr, waitForSignals, &signals) == 0;
        ::pthread_attr_destroy(&attr);
    }
    // No thread to take them: the signals keep their default action.
    if (!started) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void startProgram(const char* name) {
    setProgramName(name);
    openClosedStandardDescriptors();
    ::signal(SIGXFSZ, SIG_IGN);
    // Exit handlers run last registered first: the temporaries go before the
    // stream check, which may end the process at once.
    std::atexit(checkStandardStreams);
    removeTemporariesAtExitOnce();
    takeStopSignals();
}

void trackTemporary(const std::string& path) {
    removeTemporariesAtExitOnce();
    Temporaries& t = temporaries();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.paths.push_back(path);
}

void untrackTemporary(const std::string& path) {
    Temporaries& t = temporaries();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = std::find(t.paths.begin(), t.paths.end(), path);
    if (it != t.paths.end()) t.paths.erase(it);
}

}  // namespace common
