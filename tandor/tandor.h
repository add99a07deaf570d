// The driver of `tandor`: one operation per mode, acting on one object.
//
// Modes and the operations they run:
//   "t"  buildOAT then loadOAT           (index build and reload)
//   "o"  runOAT                          (index-based query)
//   "i"  runOATIndex                     (naive index query)
//   "b"  runBaseline                     (clique-graph baseline; also the run without arguments)
//   "b2" runBaseline2                    (clique-adjacency baseline)
//   "g"  generateQuery, loadQuery, printQueryNodeSet
// Every file name is the data-directory argument followed by a fixed name,
// with no separator inserted.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tandor {

// An ordered set of distinct node ids, walked in ascending order.
using QueryNodeSet = std::set<int>;
// A list of query node sets.
using QueryGroup = std::vector<QueryNodeSet>;

class Tandor {
   public:
    // The queries of the run; filled only by loadQuery, which leaves exactly one group.
    std::vector<QueryGroup> queryNodeSets;

    // Path of the file the clique-graph baseline writes the current query's result to.
    static std::string output_name;

    void runOAT(std::string dir);
    void runOATIndex(std::string dir);
    void runBaseline(std::string dir);
    void runBaseline2(std::string dir);
    void generateQuery(std::string dir);
    void loadQuery(std::string dir);
    void printQueryNodeSet();
    void buildOAT(std::string dir);
    void loadOAT(std::string dir);
};

// The run without arguments: a baseline run on `dir` with a fresh Tandor object.
void run_baseline(std::string dir);

// Dispatches one command line as `main` receives it; returns the exit status.
int tandorMain(int argc, char** argv);

}  // namespace tandor
