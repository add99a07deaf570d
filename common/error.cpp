/*
 * Formats the suite's messages behind one shared program name; `warn` and an exiting `fatal` print
 * through `vreport`, while a throwing `fatal` builds the same line as a string.
 */
#include "common/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {
const char* g_program = "suite";
bool g_fatal_throws = false;

void vreport(const char* fmt, va_list ap) {
    // Earlier output goes out first, so both streams keep their order in a shared terminal or log.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: ", g_program);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

// Only the pointer is kept, so the name must outlive every later message.
void setProgramName(const char* name) { g_program = name; }

void setFatalThrows(bool on) { g_fatal_throws = on; }

const char* programName() { return g_program; }

void warn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (g_fatal_throws) {
        // The measuring pass uses up its argument list, so it gets a copy and `ap` stays fresh for
        // the real formatting.
        va_list len_ap;
        va_copy(len_ap, ap);
        int n = std::vsnprintf(nullptr, 0, fmt, len_ap);
        va_end(len_ap);
        std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        std::vsnprintf(text.data(), text.size() + 1, fmt, ap);
        va_end(ap);
        throw FatalError(std::string(g_program) + ": " + text);
    }
    vreport(fmt, ap);
    va_end(ap);
    std::exit(1);
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace common
