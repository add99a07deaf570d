// Whole-file reading for the text and binary readers of the suite.
//
// Readers load a file in one block and scan it by hand, which is far faster
// than stream or scanf loops and lets them report exact line numbers. Only
// regular files are read: a folder, a device (/dev/zero would never end), a
// FIFO or a socket (which would block) is refused before any byte is read.
#pragma once

#include <string>

namespace common {

// Reads the whole file at `path` into `data`. Returns false when the file
// cannot be opened or read or is not a regular file; `readFailureText` then
// gives the reason.
bool readFile(const std::string& path, std::string& data);

// The reason the last failed `readFile` gave: the errno text, or "not a
// regular file" (naming the kind) for a device, FIFO or socket.
std::string readFailureText();

// Reads the whole file or ends the process with
// "<program>: cannot open <path>: <reason>".
std::string readFileOrDie(const std::string& path);

// Opens `path` for reading without blocking on a FIFO and checks that it is a
// regular file. Returns the descriptor (blocking reads), or -1 with the reason
// kept for `readFailureText`.
int openRegularFile(const std::string& path);

}  // namespace common
