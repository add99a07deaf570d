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

// Reads a text file as `readFile` does, but stops after the first block of
// 64 KiB that holds a NUL byte: the text readers end their input at a NUL
// byte or reject it, so nothing after it is ever looked at, and a binary file
// (a disk image, a file of zeros) costs one block instead of a read (and an
// allocation) of its whole size.
bool readTextFile(const std::string& path, std::string& data);

// The reason the last failed `readFile` gave: the errno text, or "not a
// regular file" (naming the kind) for a device, FIFO or socket.
std::string readFailureText();

// Reads the text file (as `readTextFile`) or ends the process with
// "<program>: cannot open <path>: <reason>".
std::string readFileOrDie(const std::string& path);

// Opens `path` for reading without blocking on a FIFO and checks that it is a
// regular file. Returns the descriptor (blocking reads), or -1 with the reason
// kept for `readFailureText`.
int openRegularFile(const std::string& path);

}  // namespace common
