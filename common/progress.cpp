/*
 * Redraws a status line on standard error from a helper thread for as long as the object lives.
 * The thread waits on a condition variable and draws at each timeout; the destructor raises the
 * stop flag, wakes and joins the thread, and only then erases the line. The counts travel through
 * atomics, so `set` never waits for a redraw.
 */
#include "common/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace common {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

void writeAll(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(STDERR_FILENO, p, n);
        if (put <= 0) return;  // a progress line is not worth an error
        p += put;
        n -= static_cast<size_t>(put);
    }
}
}  // namespace

bool Progress::enabled() {
    static const bool tty = ::isatty(STDERR_FILENO) == 1;
    return tty;
}

Progress::Progress(std::string what)
    : what_(std::move(what)), start_(std::chrono::steady_clock::now()) {
    if (!enabled()) return;
    thread_ = std::thread([this] { run(); });
}

Progress::~Progress() {
    if (!thread_.joinable()) return;
    {
        // Without the mutex the flag could change between the thread's test of it and its wait;
        // the wake-up would be lost and the join delayed by up to 200 ms.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (drawn_) writeAll("\r\033[K", 4);
}

void Progress::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kRedrawEvery, [this] { return stop_; })) draw();
}

void Progress::draw() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long long done = done_.load(std::memory_order_relaxed);
    const long long total = total_.load(std::memory_order_relaxed);
    char line[256];
    int len;
    if (done >= 0 && total >= 0)
        len = std::snprintf(line, sizeof line, "\r%s %lld/%lld %.1f s\033[K", what_.c_str(), done,
                            total, seconds);
    else if (done >= 0)
        len = std::snprintf(line, sizeof line, "\r%s %lld %.1f s\033[K", what_.c_str(), done,
                            seconds);
    else
        len = std::snprintf(line, sizeof line, "\r%s %.1f s\033[K", what_.c_str(), seconds);
    std::fflush(stderr);
    drawn_ = true;
    // snprintf returns the untruncated length: for a 300-byte text `len` is 300, but only 255
    // bytes are in `line`.
    if (len > 0) writeAll(line, std::min(static_cast<size_t>(len), sizeof line - 1));
}

}  // namespace common
