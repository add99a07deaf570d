// A live progress line on standard error for phases that can last seconds.
//
// A `Progress` object shows one line "<what> [<done>/<total>] <seconds> s"
// while it lives, drawn first after 200 ms (phases shorter than that show
// nothing) and redrawn every 200 ms by a helper thread, and erases it
// (carriage return, clear to end of line) when it is destroyed. All of this
// happens only when standard error is a terminal; otherwise the object writes
// nothing and starts no thread, so redirected output stays byte for byte the
// same. The helper thread only formats and writes the line: it touches no
// data of the phase, and the phase's own timings are untouched.
//
// Callers update the counts with `set` (a relaxed atomic store, cheap enough
// for a per-query loop); counts below 0 are not shown.
//
// Lines that other code writes to the same terminal while the progress line
// shows (a program's own progress messages, or standard output when it is
// the same terminal) start after the progress text on that row; the next
// redraw continues on the following row. Processor-time figures of the
// process include the helper thread's few microseconds per redraw, and a
// phase that is timed as a whole includes starting and joining the thread
// (tens of microseconds), both only when standard error is a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace common {

class Progress {
   public:
    explicit Progress(std::string what);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows "<done>/<total>" after the phase name (or "<done>" when total < 0).
    void set(long long done, long long total = -1) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
    }

    // Whether progress lines are shown at all (standard error is a terminal).
    static bool enabled();

   private:
    void draw();
    void run();

    std::string what_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<long long> done_{-1};
    std::atomic<long long> total_{-1};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool drawn_ = false;  // written by the helper thread only, read after joining it
    std::thread thread_;
};

}  // namespace common
