// The two graph files of a data directory, read and checked record by record.
//
// Graph files: "graph.meta" starts with n and m (unsigned decimals, any white
// space between, the rest ignored); "graph.e" is a sequence of records of two
// signed decimal integers u v: each number is white space of any kind, an
// optional sign and at least one digit (19 digits or more read as out of
// range); reading stops silently at the first record of which fewer than two
// numbers can be read. Each record is the
// undirected edge {u, v}. Records naming a node outside 0..n-1 and self loops
// are rejected with the record number, and so are missing files, a meta file
// that does not start with two numbers, a node count too large to hold and an
// edge count other than the number of records; edges listed twice (in either
// orientation) are rejected on the adjacency (loadGraph, cliques.h).
//
// The edge file is mapped from the page cache when it can be; O(size of the
// files) time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tandor {

// The edge records of "graph.e" in file order, ids in range and no self loops
// (repeated edges are found later, on the adjacency).
struct GraphFile {
    size_t n = 0;           // node count from "graph.meta"
    size_t m = 0;           // edge count from "graph.meta" (informational only)
    std::vector<int> ends;  // u0 v0 u1 v1 ...: one pair per accepted record
};

// Reads the two graph files of `dir`; ends the process with a message naming
// the file and record on a missing file, a bad meta file, an id out of range
// or a self loop.
GraphFile readGraphFile(const std::string& dir);

}  // namespace tandor
