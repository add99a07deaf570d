// Mode "-s" of coresearch: answers the k-core queries of "core_querynodes.txt".
//
// First reads and checks dir + "graph.txt", "core_index.txt" (later lines
// override earlier ones; ids it leaves out keep core number 0) and every
// (node, k) pair of "core_querynodes.txt": a malformed or missing file, an id
// outside 0..n, a negative core number or k ends the process with status 1
// before any file is created or changed. Then, in order: creates the result
// folder dir + "corecom/" (printing "Output folder created!" or "Failed to
// create output folder."), appends the CSV header to dir +
// "core_query_index.csv", prints "Graph loading..." and loads the graph,
// prints "Core Index Loading...". Each query prints "community search: id= <id>, k=<k>", is timed
// in processor milliseconds (the search alone) and written by
// coretruss::reportCoreCommunities. Returns the exit status: 1 when any result file could
// not be opened or written (each is reported on standard error), else 0.
#pragma once

#include <string>

namespace coresearch {

int searchCoreIndex(const std::string& dir);

}  // namespace coresearch
