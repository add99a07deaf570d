// The batch run of trusssearch over one data directory.
//
// runTrussSearch(dir) first reads and checks dir + "graph.txt" and the query
// file (below); a rejected input ends the run before any file is created or
// changed. It then creates the result folder dir + "trusscom/" (printing
// "Output folder created!" or "Failed to create output folder."), appends the
// CSV header to dir + "truss_query.csv", prints "Graph loading..." and loads
// dir + "graph.txt". It then answers every (node id, k) pair of
// dir + "truss_querynodes.txt" in file order: per query it
// prints "community search: id= <id>, k=<k>", runs the bounded truss
// decomposition and the k-truss community search, times both in processor
// milliseconds, and appends the CSV row and the community file through
// coretruss::reportTrussCommunities.
//
// The query file is read and checked in full before anything is written: a
// missing or unreadable file, a token that is not an integer, an unpaired
// number, a node id outside 0 to n or a k outside the 32-bit range ends the
// process with a message naming the file and line, status 1; files written
// earlier are only ever appended to.
//
// Returns the exit status: 0, or 1 when the result folder is unusable or a
// result file could not be written; each such failure is reported on standard
// error as it happens and the remaining queries still run.
#pragma once

#include <string>

namespace trusssearch {

int runTrussSearch(const std::string& dir);

}  // namespace trusssearch
