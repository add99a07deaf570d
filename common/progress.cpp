#include "common/progress.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
constexpr char kErase[] = "\r\033[K";

// Writes all of [p, p + n) to fd, waiting while a non-blocking terminal is
// full; stops at the first other failure (the terminal is gone).
void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put > 0) {
            p += put;
            n -= static_cast<size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, -1);
        } else if (!(put < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The longest prefix of `text` that fits in `columns` columns, counting one
// column per character (UTF-8 continuation bytes take none).
size_t fittingPrefix(const std::string& text, size_t columns) {
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && used++ == columns) return i;
    }
    return text.size();
}

// The one relay of the process: while any Progress lives, descriptors 2 (and
// 1 when it is the same terminal) write into a pipe whose bytes a helper
// thread passes on to the terminal around the progress line. Created on first
// use and never destroyed, so the exit handler can always reach it.
class Relay {
   public:
    static Relay& instance() {
        static Relay* relay = new Relay;
        return *relay;
    }

    void attach(const Progress* line) {
        std::lock_guard<std::mutex> life(lifecycle_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        if (!active_) start();
    }

    void detach(const Progress* line) {
        std::lock_guard<std::mutex> life(lifecycle_);
        bool last;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.erase(std::remove(lines_.begin(), lines_.end(), line), lines_.end());
            last = lines_.empty();
        }
        if (last && active_) stop();
    }

    // Exit handler: the objects still alive are never destroyed, so the
    // relay ends here, before the C library flushes its streams.
    void stopAtExit() {
        std::lock_guard<std::mutex> life(lifecycle_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.clear();
        }
        if (active_) stop();
    }

   private:
    // Points 2 (and 1) at a new pipe and starts the helper; without a pipe
    // nothing is redirected and no line is shown.
    void start() {
        struct stat err;
        if (::fstat(STDERR_FILENO, &err) != 0 || !S_ISCHR(err.st_mode)) return;
        struct stat out;
        const bool relayOut =
            ::fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(out.st_mode) && out.st_rdev == err.st_rdev;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        terminal_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        savedOut_ = relayOut ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        if (terminal_ < 0 || (relayOut && savedOut_ < 0)) {
            closeAll(ends);
            return;
        }
        if (relayOut) {
            // The C library picks a stream's buffering at its first write, from
            // what the descriptor is then: a stream that has not chosen yet gets
            // the line buffering of the terminal; one that has (a program's own
            // setvbuf, or a write already) keeps its choice.
            std::fflush(stdout);
            if (__fbufsize(stdout) == 0) std::setvbuf(stdout, nullptr, _IOLBF, 0);
        }
        if (::dup2(ends[1], STDERR_FILENO) < 0 ||
            (relayOut && ::dup2(ends[1], STDOUT_FILENO) < 0)) {
            restore();
            closeAll(ends);
            return;
        }
        ::close(ends[1]);
        readEnd_ = ends[0];
        drawn_ = false;
        atLineStart_ = true;
        if (!exitHandler_) exitHandler_ = std::atexit([] { instance().stopAtExit(); }) == 0;
        thread_ = std::thread([this] { run(); });
        active_ = true;
    }

    // Gives 2 (and 1) back to the terminal; the pipe then has no writer, so
    // the helper passes on what is left, erases the line and ends.
    void stop() {
        restore();
        thread_.join();
        ::close(readEnd_);
        readEnd_ = -1;
        active_ = false;
    }

    void restore() {
        if (savedOut_ >= 0) {
            std::fflush(stdout);  // what the stream holds goes through the relay, in order
            ::dup2(savedOut_, STDOUT_FILENO);
            ::close(savedOut_);
            savedOut_ = -1;
        }
        ::dup2(terminal_, STDERR_FILENO);
    }

    void closeAll(const int ends[2]) {
        ::close(ends[0]);
        ::close(ends[1]);
        for (int* fd : {&terminal_, &savedOut_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }

    void run() {
        std::vector<char> buffer(1 << 16);
        auto nextTick = std::chrono::steady_clock::now() + kRedrawEvery;
        bool redrawNow = false;  // the line was erased for output that is complete
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const int wait =
                redrawNow
                    ? 0
                    : static_cast<int>(std::max<long long>(
                          0, std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now)
                                 .count()));
            pollfd in{readEnd_, POLLIN, 0};
            const int ready = ::poll(&in, 1, wait);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) {
                if (redrawNow || std::chrono::steady_clock::now() >= nextTick) {
                    draw();
                    redrawNow = false;
                    nextTick = std::chrono::steady_clock::now() + kRedrawEvery;
                }
                continue;
            }
            const ssize_t got = ::read(readEnd_, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) break;  // every writer is gone
            if (drawn_) {
                writeAll(terminal_, kErase, sizeof kErase - 1);
                drawn_ = false;
                redrawNow = true;
            }
            writeAll(terminal_, buffer.data(), static_cast<size_t>(got));
            atLineStart_ = buffer[static_cast<size_t>(got) - 1] == '\n';
            redrawNow = redrawNow && atLineStart_;
        }
        if (drawn_) writeAll(terminal_, kErase, sizeof kErase - 1);
        drawn_ = false;
        ::close(terminal_);
        terminal_ = -1;
    }

    // Draws the newest line once it is 200 ms old, only at the start of a row.
    void draw() {
        if (!atLineStart_) return;
        std::string text;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!lines_.empty() &&
                std::chrono::steady_clock::now() - lines_.back()->start() >= kRedrawEvery)
                text = lines_.back()->text();
        }
        if (text.empty()) {
            if (drawn_) writeAll(terminal_, kErase, sizeof kErase - 1);
            drawn_ = false;
            return;
        }
        winsize size{};
        if (::ioctl(terminal_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
            text.resize(fittingPrefix(text, size.ws_col - 1u));
        const std::string line = "\r" + text + "\033[K";
        writeAll(terminal_, line.data(), line.size());
        drawn_ = true;
    }

    std::mutex lifecycle_;  // attach, detach and the exit handler one at a time
    std::mutex mutex_;      // guards lines_ between the callers and the helper
    std::vector<const Progress*> lines_;
    bool active_ = false;
    bool exitHandler_ = false;
    std::thread thread_;
    int terminal_ = -1;  // the original standard error; the helper writes here
    int savedOut_ = -1;  // the original standard output while it is relayed
    int readEnd_ = -1;
    bool drawn_ = false;       // helper thread only: the line shows now
    bool atLineStart_ = true;  // helper thread only: the last byte passed on was '\n'
};
}  // namespace

bool Progress::enabled() {
    static const bool tty = ::isatty(STDERR_FILENO) == 1;
    return tty;
}

Progress::Progress(std::string what)
    : what_(std::move(what)), start_(std::chrono::steady_clock::now()) {
    if (enabled()) Relay::instance().attach(this);
}

Progress::~Progress() {
    if (enabled()) Relay::instance().detach(this);
}

std::string Progress::text() const {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long long done = done_.load(std::memory_order_relaxed);
    const long long total = total_.load(std::memory_order_relaxed);
    char tail[96];
    if (done >= 0 && total >= 0)
        std::snprintf(tail, sizeof tail, " %lld/%lld %.1f s", done, total, seconds);
    else if (done >= 0)
        std::snprintf(tail, sizeof tail, " %lld %.1f s", done, seconds);
    else
        std::snprintf(tail, sizeof tail, " %.1f s", seconds);
    return what_ + tail;
}

}  // namespace common
