// What every program of the suite does before its first file is opened, and
// the temporaries it must not leave behind however it ends.
//
// `startProgram` (first thing in `main`):
//   - opens /dev/null on any of the descriptors 0, 1 and 2 that is closed, so
//     that no file the program opens later takes one of them and receives its
//     messages or its output;
//   - ignores SIGXFSZ, so that a file size limit makes a write fail (EFBIG),
//     which the writers report, instead of killing the process mid-record;
//   - has SIGINT and SIGTERM (unless the parent left them ignored) remove the
//     temporaries listed below and then end the process by the same signal
//     with its default action, so the parent sees the usual status. The
//     signals are blocked in every thread and taken by one waiting thread, so
//     the removal runs outside a signal handler and under the list's lock;
//   - checks, when the process exits, that everything written to standard
//     output and standard error reached them: otherwise the message
//     "<program>: cannot write standard output: <reason>" (where standard
//     error still takes it) and exit status 1.
//
// The temporaries list: writers register each temporary file from its
// creation until it is renamed into place or removed. The list is emptied
// (its files removed) on SIGINT or SIGTERM and at exit, so that neither a
// signal nor an exit that runs no destructors leaves one behind (an error
// unwinding to the program's entry removes them through the destructors). Unit tests use the list
// without `startProgram`.
#pragma once

#include <string>

namespace common {

// Sets the program's name for messages and prepares the process as above.
// Call once, before anything is read or written.
void startProgram(const char* name);

// Adds `path` to the temporaries removed at exit or on SIGINT and SIGTERM.
void trackTemporary(const std::string& path);
// Removes `path` from the list (after it was renamed or removed).
void untrackTemporary(const std::string& path);

}  // namespace common
