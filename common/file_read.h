// Whole-file reading for the text and binary readers of the suite.
//
// Readers load a file in one block and scan it by hand, which is far faster
// than stream or scanf loops and lets them report exact line numbers.
#pragma once

#include <string>

namespace common {

// Reads the whole file at `path` into `data`. Returns false, with errno set,
// when the file cannot be opened or read (a directory counts as unreadable).
bool readFile(const std::string& path, std::string& data);

// Reads the whole file or ends the process with
// "<program>: cannot open <path>: <reason>".
std::string readFileOrDie(const std::string& path);

}  // namespace common
