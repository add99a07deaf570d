// `graphprep`: turns a raw edge list "graph.txt" into the input files of
// `tandor` and of outside tools, and writes random query files.
//
// Every job loads dir + "graph.txt" with the lenient line parser below and
// writes its files into the same directory; file names are the directory
// argument followed by a fixed name, with no separator inserted.
//
// Loading rules (one line piece at a time, as fgets with a 1024-byte buffer
// cuts lines: at most 1023 bytes, ending after the first line feed):
//  - a piece counts only when its first byte is a decimal digit and it starts
//    its line: the pieces after the first 1023 bytes of a long line (the rest
//    of a long comment, say) are never edge lines;
//  - a token is a maximal run of digits and periods; every other byte
//    separates tokens, and a NUL byte ends the piece's text;
//  - `num_cnt` is the smallest token count (at least 2) among the first ten
//    counted pieces, 100 when there is none; a piece with any other token
//    count holds no edge;
//  - the first two tokens are the edge's ends, read as decimal integers up to
//    the first non-digit (12.5 reads as 12); a second token that starts with
//    "." holds no number, so its piece holds no edge;
//  - self loops are dropped, repeated edges merged, ids kept as they are:
//    n is one more than the largest id of an accepted edge.
// A node id above `kMaxNodeId` ends the run with a message naming the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/csr.h"

namespace graphprep {

// The largest node id accepted: n = id + 1 must still fit a 32-bit signed int.
constexpr int kMaxNodeId = 2147483646;

// The loaded graph as sorted, duplicate-free adjacency rows: row u of
// `neighbours` lists the neighbours of u, strictly ascending, never u itself;
// the relation is symmetric. n rows in all; m is the total of their lengths.
struct Adjacency {
    int n = 0;
    long long m = 0;  // total length of all rows: twice the number of edges
    common::Csr<int> neighbours;
};

// The column count of dir + "graph.txt" (see the loading rules).
int columnCount(const std::string& dir);

// Loads dir + "graph.txt" as sorted, duplicate-free rows, printing the
// loader's progress lines on standard output; what every job uses.
// Time O(file size + m); memory 8 bytes per accepted line for the edge
// list plus 8 per accepted line for the lists, and 8 bytes per node.
Adjacency loadGraph(const std::string& dir);

// graph-ecc, "edges.txt": the header "n E" and every edge once as "u v",
// u < v, ordered by u and then v.
void writeEccGraph(const std::string& dir);
// graph-cp, "graph.meta" (the header line) and "graph.e" (the edge lines),
// the graph files of `tandor`, replaced together, graph.meta last.
void writeCpGraph(const std::string& dir);
// query-ecc, "query_ecc.txt": the line "q", then q lines "1 r". Without a
// seed the nodes are drawn with the unseeded rand(); with one, from a
// generator started from it (query_files.cpp).
void writeEccQueries(const std::string& dir, int q, std::optional<uint64_t> seed = std::nullopt);
// query-cp, "query1.txt": q lines "r"; nodes drawn as for writeEccQueries.
void writeCpQueries(const std::string& dir, int q, std::optional<uint64_t> seed = std::nullopt);
// gen-graph: for i = 1 .. count, reads the node set dir + prefix + i + ".txt"
// and writes the edges it induces into dir + prefix + "edge_" + i + ".txt".
void writeInducedEdgeFiles(const std::string& dir, const std::string& prefix, int count);
// graph-compact: loads in + "graph.txt" and writes out + "graph.txt" in the
// strict form of coresearch and trusssearch: the ids that end an edge
// renumbered 0 to n-1 in ascending order of the original ids, every edge once
// as "u v", u < v, ordered by u and then v; and out + "node_ids.txt", whose
// line i is the original id of node i. The output folder is created when
// `out` ends with "/" and does not exist; `out` must not lead to in's
// graph.txt. The two files are replaced together, node_ids.txt last: a run
// stopped meanwhile leaves node_ids.txt missing, never one of another run.
// With `labels`, in + "graph.txt" is read as an edge list of names
// (label_edges.h): nodes are numbered in order of first appearance and line i
// of node_ids.txt is the name of node i.
void compactGraph(const std::string& in, const std::string& out, bool labels = false);

}  // namespace graphprep
