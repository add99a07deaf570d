// Error reporting shared by the programs of the suite.
//
// Every message of our own goes to standard error and starts with the
// program's name ("tandor: cannot open d/graph.meta: No such file or
// directory"). `fatal` reports once and ends the process with status 1;
// errors are raised where they are found and reported near `main`.
#pragma once

#include <string>

namespace common {

// Sets the name that prefixes every message (the program's base name).
void setProgramName(const char* name);
const char* programName();

// Writes "<program>: <formatted message>\n" to standard error.
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes the message as `warn` does, flushes standard output, and exits with status 1.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The text of the current errno, as strerror gives it.
std::string errnoText();

}  // namespace common
