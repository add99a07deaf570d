// A live progress line on standard error for phases that can last seconds.
//
// A `Progress` object shows one line "<what> [<done>/<total>] <seconds> s"
// while it lives, drawn first after 200 ms (phases shorter than that show
// nothing) and redrawn every 200 ms, and erased (carriage return, clear to
// end of line) when it is destroyed. All of this happens only when standard
// error is a terminal; otherwise the object writes nothing, starts no thread
// and redirects nothing, so redirected output stays byte for byte the same.
//
// The line never shares a row with other output. While at least one object
// lives, standard error, and standard output when it is the same terminal,
// are pointed at one pipe that a helper thread relays to the terminal: it
// erases the line before it passes on anything else and draws it again once
// that output ends with a newline (after a partial line nothing is drawn
// until the line is complete). The bytes passed on are exactly those
// written, in the order written; standard output keeps the buffering it
// would have on the terminal. Only the newest living object's line is shown. The
// line is cut to the terminal's width so that erasing it clears all of it.
// When the last object ends, both descriptors point at the terminal again
// and the relay has passed on every byte before the destructor returns (an
// error unwinding to the program's entry passes the destructor before it is
// printed); a process that ends through `exit` with an object alive restores
// them the same way from an exit handler, before the C library flushes its
// streams.
// Output still in the pipe is lost only if the process is killed by a
// signal within the microseconds before the relay passes it on.
//
// Callers update the counts with `set` (a relaxed atomic store, cheap enough
// for a per-query loop); counts below 0 are not shown.
//
// Costs, only when standard error is a terminal: processor-time figures of
// the process include the helper thread's few microseconds per redraw and
// per relayed write, and a phase that is timed as a whole includes starting
// and joining the thread (tens of microseconds).
#pragma once

#include <atomic>
#include <chrono>
#include <string>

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

    // Whether progress lines are shown at all (standard error is a terminal,
    // as it was when first asked: the relay's pipe does not change the answer).
    static bool enabled();

    // The line as drawn now, without the control sequences.
    std::string text() const;

    std::chrono::steady_clock::time_point start() const { return start_; }

   private:
    std::string what_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<long long> done_{-1};
    std::atomic<long long> total_{-1};
};

}  // namespace common
