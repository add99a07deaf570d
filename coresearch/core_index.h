// Mode "-i" of coresearch: builds the core index "core_index.txt".
//
// Prints "Graph loading..." and loads dir + "graph.txt" (a rejected graph
// ends the run before any file is created), opens dir + "core_index.txt" for
// appending (creating it), runs the core decomposition and appends one
// line "<id> <core number>\n" per id 0..n, in id order. Prints
// "Building Core Index...", the decomposition's summary line and
// "Index Time (ms): <processor ms of the decomposition>". The lines are
// appended all or nothing: on a failed write the file is cut back to its old
// length. Returns the exit status (0; failures end the process with status 1).
#pragma once

#include <string>

namespace coresearch {

int buildcoreIndex(const std::string& dir);

}  // namespace coresearch
