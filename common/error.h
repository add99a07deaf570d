// Error reporting shared by the programs of the suite.
//
// Every message of our own goes to standard error and starts with the
// program's name ("tandor: cannot open d/graph.meta: No such file or
// directory"). Readers and writers raise an `Error` where they find the
// fault (`fatal` formats and throws one); each program catches it once, at
// its entry (`runProgram`), which prints the message and returns status 1.
// No library code ends the process.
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

// A fault that ends the program. `what()` is the message without the
// program's prefix; `file` and `line` name where in an input it was found
// when the raiser knows (empty and 0 otherwise; the message names them too).
// An error `onStandardOutput` is printed as it is, without the prefix, on
// standard output instead.
class Error : public std::runtime_error {
   public:
    explicit Error(const std::string& message, std::string file = {}, long line = 0);
    static Error onStandardOutput(const std::string& text);

    const std::string& file() const { return file_; }
    long line() const { return line_; }
    bool toStandardOutput() const { return stdout_; }

   private:
    std::string file_;
    long line_ = 0;
    bool stdout_ = false;
};

// Throws an `Error` whose message is the printf-style formatted text.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Throws an `Error` found at line `line` of `file`, whose message is
// "<file> line <line>: <formatted text>".
[[noreturn]] void fatalAt(const std::string& file, long long line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Prints `e` as the program ends on it: standard output is flushed first,
// then "<program>: <message>\n" on standard error (or the message and a
// newline on standard output, see `Error::onStandardOutput`).
void report(const Error& e);

// Prints "<program>: out of memory\n" as `report` does, allocating nothing.
void reportOutOfMemory();

// The text of the current errno, as strerror gives it.
std::string errnoText();

// Runs a program's body and returns its exit status. An `Error` raised
// inside is reported (see `report`) and gives status 1; so does an
// allocation failing anywhere inside ("out of memory").
template <class Body>
int runProgram(Body body) {
    try {
        return body();
    } catch (const Error& e) {
        report(e);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
    return 1;
}

}  // namespace common
