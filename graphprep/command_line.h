// The command line of `graphprep`.
//
//   graphprep graph-ecc DIR/                   edges.txt
//   graphprep query-ecc DIR/ COUNT [SEED]      query_ecc.txt
//   graphprep graph-cp  DIR/                   graph.meta and graph.e
//   graphprep query-cp  DIR/ COUNT [SEED]      query1.txt
//   graphprep gen-graph DIR/ PREFIX N          PREFIX edge_i.txt for i = 1..N
//   graphprep graph-compact [--labels] IN/ OUT/   OUT/graph.txt (ids 0..n-1), OUT/node_ids.txt
//   graphprep to-original NET/ FILE [--layout L]    FILE, ids mapped, on standard output
//   graphprep from-original NET/ FILE [--layout L]  the reverse
//   graphprep                                  gen-graph on the default data (runWithoutArguments)
//   graphprep -h | --help | --version          the usage or the version, status 0
//
// The arguments are echoed first ("argc=..", "argv[i]=.."; not for help and
// version, nor for to-original and from-original, whose standard output is
// the file); standard output and standard error are unbuffered. An unknown
// command runs nothing and ends with a message and status 1. A known command
// with missing arguments, an option it does not take, a count that is not a
// non-negative decimal number, or a seed that is not one below 2^63, ends
// with a message and status 1; arguments after the last one a command reads
// are ignored. Options may stand anywhere after the command's name. A
// directory argument without its trailing "/" that names a directory holding
// no prefixed "graph.txt" ("node_ids.txt" for NET/) is read as that directory.
#pragma once

#include <string>

namespace graphprep {

// The data directory of the run without arguments (common::defaultDataDir).
std::string defaultDataDir();

// `writeInducedEdgeFiles` on the default data directory, prefix "output_ecc_", 100 files.
void runWithoutArguments();

// Runs one command line as `main` receives it; returns the exit status.
int graphprepMain(int argc, char** argv);

}  // namespace graphprep
