#include "common/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {
const char* g_program = "suite";

void vreport(const char* fmt, va_list ap) {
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

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vreport(fmt, ap);
    va_end(ap);
    std::exit(1);
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace common
