// Wall-clock timing, the timed query loop and the per-group report statistics
// of tandor's modes.
//
// Elapsed times are (s2 - s1) * 1000000 + (u2 - u1) microseconds in signed
// 64 bits. The integer statistics are avg = sum / n and
// var = sum((t - avg)^2) / n with truncating unsigned divisions around the
// truncated avg (the population variance; 0 for one time).
#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tandor {

// long long is the 64-bit type that "%lld" prints.
inline long long elapsedMicros(const timeval& from, const timeval& to) {
    return (static_cast<long long>(to.tv_sec) - from.tv_sec) * 1000000LL +
           (to.tv_usec - from.tv_usec);
}

// The one timed query loop of every query mode: for k = 0 .. count-1, runs
// `prepare(k)` untimed, then `answer(k)` between two wall-clock readings, and
// returns the elapsed microseconds of each answer in query order. Only the
// answer is inside its interval.
template <class Prepare, class Answer>
std::vector<int64_t> timeQueries(size_t count, Prepare prepare, Answer answer) {
    std::vector<int64_t> times(count);
    for (size_t k = 0; k < count; ++k) {
        prepare(k);
        timeval before, after;
        gettimeofday(&before, nullptr);
        answer(k);
        gettimeofday(&after, nullptr);
        times[k] = elapsedMicros(before, after);
    }
    return times;
}

// `prepare` for a loop that has nothing to set up between queries.
inline void nothingToPrepare(size_t) {}

struct TimeStats {
    long long avg;
    long long var;
};

// `times` must not be empty.
inline TimeStats integerTimeStats(const std::vector<int64_t>& times) {
    int64_t sum = 0;
    for (int64_t t : times) sum += t;
    uint64_t n = times.size();
    long long avg = static_cast<long long>(uint64_t(sum) / n);
    long long squares = 0;
    for (int64_t t : times) squares += (t - avg) * (t - avg);
    return {avg, static_cast<long long>(uint64_t(squares) / n)};
}

// The floating average of mode i: the sum as a double over the count as a double.
inline double floatingAverage(const std::vector<int64_t>& times) {
    int64_t sum = 0;
    for (int64_t t : times) sum += t;
    return double(sum) / double(times.size());
}

}  // namespace tandor
