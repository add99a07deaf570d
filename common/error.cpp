/*
 * Formats printf-style messages and either prints them or throws them as an Error. The fatal calls
 * build their text with vformat and throw, so nothing is printed until a catcher passes the Error
 * to report. Warnings print at once through vreport. Printed lines share the prefix in g_program,
 * except errors marked for standard output.
 */
#include "common/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace common {

namespace {
// Only the pointer is kept, so a name given to setProgramName must stay valid as long as messages
// may be printed.
const char* g_program = "suite";

void vreport(const char* fmt, va_list ap) {
    // Flushing standard output first keeps earlier results ahead of the message when both streams
    // go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: ", g_program);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

void setProgramName(const char* name) { g_program = name; }

const char* programName() { return g_program; }

void warn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
}

Error::Error(const std::string& message, std::string file, long line)
    : std::runtime_error(message), file_(std::move(file)), line_(line) {}

Error Error::onStandardOutput(const std::string& text) {
    Error e(text);
    e.stdout_ = true;
    return e;
}

namespace {
std::string vformat(const char* fmt, va_list ap) {
    // Measuring uses up a va_list, so it runs on a copy and leaves ap for the real formatting. For
    // "ab", n is 2 and the second call gets size 3, its terminator landing on the string's own.
    va_list len_ap;
    va_copy(len_ap, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, len_ap);
    va_end(len_ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
    return text;
}
}  // namespace

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    throw Error(text);
}

void fatalAt(const std::string& file, long long line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = vformat(fmt, ap);
    va_end(ap);
    throw Error(file + " line " + std::to_string(line) + ": " + text, file, line);
}

void report(const Error& e) {
    std::fflush(stdout);
    if (e.toStandardOutput()) {
        std::printf("%s\n", e.what());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", g_program, e.what());
    std::fflush(stderr);
}

void reportOutOfMemory() {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", g_program);
    std::fflush(stderr);
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace common
