// The driver of `tandor`: one operation per mode, acting on one object.
//
// Modes and the operations they run:
//   "t"  buildOAT then loadOAT           (index build and reload)
//   "o"  runOAT                          (index-based query)
//   "i"  runOATIndex                     (naive index query)
//   "b"  runBaseline                     (clique-graph baseline; also the run without arguments)
//   "b2" runBaseline2                    (clique-adjacency baseline)
//   "g"  generateQuery, loadQuery, printQueryNodeSet
//   "q"  runCommunityQuery               (communities of the queries of a file)
// Every file name is the data-directory argument followed by a fixed name,
// with no separator inserted.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tandor/baseline.h"
#include "tandor/density_graph.h"
#include "tandor/oat_build.h"
#include "tandor/oat_index.h"

namespace tandor {

// An ordered set of distinct node ids, walked in ascending order.
using QueryNodeSet = std::set<int>;
// A list of query node sets.
using QueryGroup = std::vector<QueryNodeSet>;

class Tandor {
   public:
    // The queries of the run; filled only by loadQuery, which leaves exactly one group.
    std::vector<QueryGroup> queryNodeSets;

    // Path of the file the clique-graph baseline writes the current query's
    // result to; keeps the last name assigned.
    std::string output_name;

    // The working data of the baselines (modes b and b2).
    BaselineState baselines;

    void runOAT(std::string dir);
    void runOATIndex(std::string dir);
    // Mode q: the communities of every query of `queryFile` on the index of
    // `dir`, one line per community on standard output, a summary line on
    // standard error and the per-query report dir + "cpm_query.csv".
    void runCommunityQuery(std::string dir, std::string queryFile);
    void runBaseline(std::string dir);
    void runBaseline2(std::string dir);
    void generateQuery(std::string dir);
    void loadQuery(std::string dir);
    void printQueryNodeSet();
    void buildOAT(std::string dir);
    void loadOAT(std::string dir);
};

// The lines of mode t's density graph, spanning forest and tree steps:
// stdout "building graph", "maxCliqueSize: ..", "<v>, <v / cliques>" every
// 100000 cliques, "cag processing time, .. us", "graph size: .. MB" (12 bytes
// per edge), "finshing building ", then stderr "Building max spanning tree",
// stdout "processing  time, .. us", stderr "finish buiding"; then stdout
// "Building OAT Tree", stderr "finish building", stdout "oat processing time,
// .. us" and "memory size: .. M". Each line is flushed.
class BuildLines final : public DensityGraphReport {
   public:
    void buildingGraph(uint64_t maxCliqueSize);
    void scanned(int cliquesDone, int cliques) override;
    void graphBuilt(long long micros, uint64_t edgeTotal);
    void buildingForest();
    void forestBuilt(long long micros);
    void building();
    void built();
    void timed(long long micros, uint64_t bytes);
};

// Mode t's density phase: the density graph of `cliques` (timed from the
// start of its scan to its end) and its maximum spanning forest (timed on
// its own), with their lines; `path` forces the scan's level (tests).
ForestLists densityForest(uint64_t maxCliqueSize, const CliqueList& cliques,
                          const NodeCliqueLists& node2clique, BuildLines& lines,
                          common::CodePath path = common::fastestCodePath());

// Mode t's tree step: the OAT tree of `cliques` from the forest `mst`, timed
// with its "finish building" line inside, then its time and bytes.
BuiltTree buildTree(const ForestLists& mst, const CliqueList& cliques,
                    const NodeCliqueLists& node2clique, BuildLines& lines);

// Mode b's report of one answer: "output to <outputName>", the result file
// ("<count>\n" then "<node> " per node of the community; "0\n" for none), then
// "K=..,Number of Communities=..".
void reportBaselineAnswer(const BaselineAnswer& answer, const std::string& outputName);

// Mode b2's run: lists the cliques of `dir` into `state` once, builds the
// clique adjacency, then times every query node set of group 0 of `queries`
// and prints "avg: .., var: ..", with its progress lines on standard error.
// Returns the threshold found per timed query (0 when none passes).
std::vector<int> baseline2(BaselineState& state, std::vector<QueryGroup>& queries, std::string dir);

// The index of `dir` (see loadIndex), with its loading shown as progress.
OatIndex loadShownIndex(const std::string& dir);

// A progress message: `text` and a newline on standard error, flushed.
void progressLine(const char* text);

// The run without arguments: a baseline run on `dir` with a fresh Tandor object.
void run_baseline(std::string dir);

// Dispatches one command line as `main` receives it; returns the exit status.
int tandorMain(int argc, char** argv);

}  // namespace tandor
