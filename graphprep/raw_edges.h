// The first half of every graphprep job: "graph.txt" read leniently (rules in
// graph.h) into an edge list, with a count of everything the rules dropped.
//
// `readRawEdges` reads a gzip, bzip2, xz or zstd file as its text
// (input_stream.h) and rejects, once met, a text holding a NUL byte (a binary
// file, never an edge list): the process ends with a message naming the
// file, status 1, before any job writes a file. It prints the loader's
// standard-output lines ("Loading text, num_cnt=..", "<count> lines
// finished") and, while it reads, a progress line on a terminal. O(file size)
// time; memory 8 bytes per accepted line.
//
// `reportLoad` writes the one summary line of a load on standard error:
//   graphprep: D/graph.txt: L lines read, E edges kept; skipped: A not starting
//   with a digit, B not of C columns, D without a number in column 2, S self
//   loops, R repeats
// "Lines" are the pieces of graph.h (a line longer than 1023 bytes counts as
// several); repeats are accepted lines whose edge an earlier line already gave.
// A file that has lines but gives no edge then ends the process, status 1,
// with "D/graph.txt gives no edge: <why>" (no line starts with a digit, every
// edge line is a self loop, or no line has the file's column count); an
// empty file gives the empty graph.
#pragma once

#include <string>

#include "graphprep/adjacency_build.h"

namespace graphprep {

struct LoadCounts {
    long long lines = 0;     // lines of the file
    long long notDigit = 0;  // pieces that do not start with a digit
    long long columns = 0;   // pieces of another column count than num_cnt
    long long noNumber = 0;  // pieces of the right shape whose second token starts with "."
    long long loops = 0;     // accepted pieces whose two ends are equal
    long long accepted = 0;  // pieces that gave an edge (repeats included)
};

struct RawEdges {
    std::string path;
    int numCnt = 0;
    int n = 0;  // one more than the largest id of an accepted edge
    EdgeList edges;
    LoadCounts counts;
};

RawEdges readRawEdges(const std::string& dir);

// `distinctEdges` is the number of distinct undirected edges kept.
void reportLoad(const RawEdges& raw, long long distinctEdges);

}  // namespace graphprep
