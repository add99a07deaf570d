// Mode "-i" of coresearch: builds the core index "core_index.txt".
//
// Takes the data folder's lock, checks that dir + "core_index.txt" is absent
// or a regular file and creates its replacement's temporary before anything
// else, loads dir + "graph.txt", runs the core decomposition and adds one line
// "<id> <core number>\n" per id 0..n, in id order, after the lines already in
// the file. Prints "Graph loading...", "Building Core Index...", the
// decomposition's summary line and "Index Time (ms): <processor ms of the
// decomposition>".
//
// The old lines and the new block are written to a temporary that is renamed
// over the index, so the file is at every moment either as before or with the
// whole new block, even when the run is killed; `-s` (which takes the same
// lock) never sees a part of a block. An old file found ending inside a line
// is cut back to its last line end, with a note. Returns the exit status (0;
// failures end the process with status 1).
#pragma once

#include <string>

namespace coresearch {

int buildCoreIndex(const std::string& dir);

}  // namespace coresearch
