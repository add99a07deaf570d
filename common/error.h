// Error reporting shared by the programs of the suite.
//
// Every message of our own goes to standard error and starts with the
// program's name ("tandor: cannot open d/graph.meta: No such file or
// directory"). `fatal` reports once and ends the process with status 1;
// errors are raised where they are found and reported near `main`.
//
// Unit tests and fuzz targets call readers that end through `fatal`; they
// switch `fatal` to throwing a `FatalError` instead (`setFatalThrows`), so a
// rejected input ends the call, not the test process. The programs never do.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace common {

// Sets the name that prefixes every message (the program's base name).
void setProgramName(const char* name);
const char* programName();

// Writes "<program>: <formatted message>\n" to standard error.
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Thrown by `fatal` while throwing is switched on; `what()` is the full
// message line "<program>: <formatted message>" without the newline.
class FatalError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

// Switches `fatal` between exiting (the default) and throwing `FatalError`
// without writing anything. For tests and fuzz targets only.
void setFatalThrows(bool on);

// Writes the message as `warn` does, flushes standard output, and exits with
// status 1 (or throws `FatalError`, see `setFatalThrows`).
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The text of the current errno, as strerror gives it.
std::string errnoText();

// Runs a program's body and returns its exit status; an allocation failing
// anywhere inside ends the process through `fatal("out of memory")`.
template <class Body>
int exitOnOutOfMemory(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        fatal("out of memory");
    }
}

}  // namespace common
