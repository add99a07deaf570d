/*
 * Reads the command line, picks one mode and runs it on a Tandor object while a lock on the data
 * folder is held. The index build is worked out here: it lists the maximal cliques, inverts them
 * into node-to-clique lists, derives a density graph and its maximum spanning forest, turns the
 * forest into a tree and writes the index files. Each step consumes what the earlier ones
 * produced, so their order is fixed. BuildLines prints the report of the timed steps, partly on
 * standard output and partly on standard error.
 */
#include "tandor/tandor.h"

#include <sys/time.h>

#include <climits>
#include <cstdio>

#include "common/command_line.h"
#include "common/error.h"
#include "common/folder_lock.h"
#include "common/memory_budget.h"
#include "common/progress.h"
#include "tandor/cliques.h"
#include "tandor/density_graph.h"
#include "tandor/index_files.h"
#include "tandor/oat_build.h"
#include "tandor/timing.h"

namespace tandor {

namespace {

constexpr const char* kUsage =
    "usage: tandor DIR/ MODE [IGNORED]   (DIR/ holds the graph files; it ends with \"/\")\n"
    "  tandor DIR/ t    build the OAT index (index.bin, meta.bin, mc.bin, imci.bin)\n"
    "                   from graph.meta and graph.e, then reload it\n"
    "  tandor DIR/ o    answer the queries of query1.txt from the index (avg, var)\n"
    "  tandor DIR/ i    answer them with the naive index query (average)\n"
    "  tandor DIR/ b    clique-graph baseline per query -> output_clique_J.txt\n"
    "  tandor DIR/ b2   clique-adjacency baseline\n"
    "  tandor DIR/ g    write query_100_S.txt for S = 2, 5, 10, 20, 30; print query1.txt\n"
    "  tandor DIR/ q FILE\n"
    "                   the communities of each query of FILE (a line of node ids,\n"
    "                   optionally led by k=K) from the index -> standard output,\n"
    "                   one line each: query, k, node count, nodes; cpm_query.csv\n"
    "  tandor           mode b on the installed sample (share/communitysearch/tandor/)\n"
    "  tandor -h | --help | --version\n"
    "example:\n"
    "  graphprep graph-cp net/ && graphprep query-cp net/ 10 && tandor net/ t && tandor net/ o\n";

// The first file a mode reads, which decides how a directory argument
// without its trailing "/" is read.
std::string firstInput(const std::string& option) {
    if (option == "t") return "graph.meta";
    if (option == "g" || option == "q") return "index.bin";
    // Modes o, i, b and b2 end here, and so does an unknown mode, which tandorMain refuses only
    // after the folder has been resolved and locked.
    return "query1.txt";
}

// The modes that write files of the data folder hold its lock alone; every
// other mode only reads and shares it, so it waits for a writer in progress
// (an index build) instead of meeting its files half replaced.
common::FolderLock::Mode folderLockOf(const std::string& option) {
    return option == "t" || option == "b" || option == "g" ? common::FolderLock::kExclusive
                                                           : common::FolderLock::kShared;
}

}  // namespace

int tandorMain(int argc, char** argv) {
    common::setProgramName("tandor");
    if (common::handleHelpAndVersion(argc, argv, kUsage)) return 0;
    if (argc == 1) {
        const std::string dir = common::defaultDataDir("tandor");
        // Exclusive because this run is mode b, which writes its result files into the folder. The
        // lock is a local, so it lasts until run_baseline has returned.
        common::FolderLock lock(dir, common::FolderLock::kExclusive, common::FolderLock::kUnlocked);
        run_baseline(dir);
        return 0;
    }
    // The fourth argument is the query file of mode q; the other modes accept one and ignore it.
    // From here on argv[1] and argv[2] exist.
    if (argc != 3 && argc != 4) {
        std::printf(
            "tandor dir  o(opt) or i(index-based) or b(baseline) or g(generate query) or "
            "t(building tree) or b2(baseline2)\n");
        return -1;
    }
    std::string option = argv[2];
    std::string dir = common::dataDirArgument(argv[1], firstInput(option));
    // Declared before the Tandor object and held to the end of the function, so a mode made of
    // several calls, such as t with its build and reload, runs under one lock.
    common::FolderLock lock(dir, folderLockOf(option), common::FolderLock::kUnlocked);
    Tandor tandor;
    if (option == "o") {
        tandor.runOAT(dir);
    } else if (option == "i") {
        tandor.runOATIndex(dir);
    } else if (option == "b") {
        tandor.runBaseline(dir);
    } else if (option == "g") {
        tandor.generateQuery(dir);
        // loadQuery fills queryNodeSets, which printQueryNodeSet then prints, so these two calls
        // cannot trade places.
        tandor.loadQuery(dir);
        tandor.printQueryNodeSet();
    } else if (option == "t") {
        tandor.buildOAT(dir);
        tandor.loadOAT(dir);
    } else if (option == "b2") {
        tandor.runBaseline2(dir);
    } else if (option == "q") {
        if (argc != 4) common::fatal("mode q needs a query file: tandor DIR/ q FILE");
        tandor.runCommunityQuery(dir, argv[3]);
    } else {
        std::printf("cannot recognize the option\n");
        return -1;
    }
    return 0;
}

// Progress goes to standard error, which leaves standard output to the results and timings.
void progressLine(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

namespace {

// Ends the process, before they are allocated, when the node-to-clique lists
// (4 bytes per membership and an 8-byte row start per node) would not fit in
// the memory left.
void requireNode2CliqueMemory(const CliqueList& cliques, int n, const std::string& dir) {
    const uint64_t memberships = cliques.values().size();
    // One int per membership plus n + 1 row starts: 1000 memberships on 100 nodes need 4000 + 808
    // = 4808 bytes. Widening n before adding 1 keeps the sum out of int range limits.
    const uint64_t need = memberships * sizeof(int) + (static_cast<uint64_t>(n) + 1) * 8;
    const uint64_t available = common::availableMemory();
    if (need > available)
        common::fatal(
            "%sgraph.e: the node-to-clique lists of the %zu maximal cliques need %s, "
            "but only %s is available",
            dir.c_str(), cliques.size(), common::gigabytes(need).c_str(),
            common::gigabytes(available).c_str());
}

}  // namespace

ForestLists densityForest(uint64_t maxCliqueSize, const CliqueList& cliques,
                          const NodeCliqueLists& node2clique, BuildLines& lines,
                          common::CodePath path) {
    // `lines` doubles as the graph's report object: its override of scanned prints the scan's
    // progress, while the other lines are printed from this function.
    DensityGraph graph(maxCliqueSize, cliques, node2clique, lines, path);
    lines.buildingGraph(maxCliqueSize);
    timeval start, end;
    gettimeofday(&start, nullptr);
    graph.buildGraph();
    gettimeofday(&end, nullptr);
    lines.graphBuilt(elapsedMicros(start, end), graph.edgeTotal);
    lines.buildingForest();
    // Restarting the clock leaves the graph's time, and the printing of its lines, out of the
    // forest's time.
    gettimeofday(&start, nullptr);
    ForestLists mst = graph.maxSpanningTree();
    gettimeofday(&end, nullptr);
    lines.forestBuilt(elapsedMicros(start, end));
    return mst;
}

BuiltTree buildTree(const ForestLists& mst, const CliqueList& cliques,
                    const NodeCliqueLists& node2clique, BuildLines& lines) {
    lines.building();
    timeval start, end;
    gettimeofday(&start, nullptr);
    BuiltTree tree = buildOATTree(mst, cliques);
    lines.built();
    gettimeofday(&end, nullptr);
    // indexBytes runs after the end stamp was taken, so measuring the size does not count as tree
    // time.
    lines.timed(elapsedMicros(start, end), indexBytes(tree, cliques, node2clique));
    return tree;
}

void BuildLines::buildingGraph(uint64_t maxCliqueSize) {
    std::printf("building graph\n");
    // Flushed line by line because the report alternates between two streams; buffered standard
    // output would otherwise show up after later lines of standard error when both go to one
    // place.
    std::fflush(stdout);
    std::printf("maxCliqueSize: %llu\n", static_cast<unsigned long long>(maxCliqueSize));
    std::fflush(stdout);
}

void BuildLines::scanned(int cliquesDone, int cliques) {
    // The second figure is the share done: 100000 of 400000 cliques prints "100000, 0.25". The
    // casts prevent an integer division, which would give 0 until the end.
    std::printf("%d, %g\n", cliquesDone,
                static_cast<double>(cliquesDone) / static_cast<double>(cliques));
    std::fflush(stdout);
}

void BuildLines::graphBuilt(long long micros, uint64_t edgeTotal) {
    std::printf("cag processing time, %lld us\n", micros);
    // Decimal megabytes: 2000000 edges at 12 bytes print as 24 MB.
    std::printf("graph size: %g MB\n", static_cast<double>(12 * edgeTotal) / 1000000);
    std::fflush(stdout);
    std::printf("finshing building \n");
    std::fflush(stdout);
}

void BuildLines::buildingForest() { progressLine("Building max spanning tree"); }

void BuildLines::forestBuilt(long long micros) {
    std::printf("processing  time, %lld us\n", micros);
    std::fflush(stdout);
    progressLine("finish buiding");
}

void BuildLines::building() {
    std::printf("Building OAT Tree\n");
    std::fflush(stdout);
}

void BuildLines::built() { progressLine("finish building"); }

void BuildLines::timed(long long micros, uint64_t bytes) {
    std::printf("oat processing time, %lld us\n", micros);
    std::printf("memory size: %g M\n", static_cast<double>(bytes) / 1000000);
    std::fflush(stdout);
}

// Builds the index in memory and writes it to `dir`. The inner blocks limit how long each progress
// display lives, and the last one also frees the tree before the closing lines; results needed by
// later steps are therefore declared outside their block.
void Tandor::buildOAT(std::string dir) {
    timeval start;
    gettimeofday(&start, nullptr);
    progressLine("start computing cliques......");
    MaximalCliques found;
    {
        common::Progress shown("tandor: reading the graph and listing maximal cliques");
        found = maximalCliques(dir);
    }
    CliqueList& cliques = found.cliques;
    // The size and node count are copied out, but `cliques` is a reference into `found`, which
    // must stay alive until the index is written.
    const uint64_t maxCliqueSize = found.largest;
    const int n = found.nodes;
    progressLine("finish computing cliques......");
    // Tree node ids run up to twice the clique count and are 32-bit in the index files.
    if (cliques.size() > static_cast<size_t>(INT_MAX / 2))
        common::fatal("%sgraph.e: %zu maximal cliques are more than the index can number (%d)",
                      dir.c_str(), cliques.size(), INT_MAX / 2);
    std::fprintf(stderr, "clique size: %zu\n", cliques.size());
    std::fflush(stderr);
    progressLine("node2cliques......");
    // Must come before cliquesOfNodes, the call that allocates what is checked here.
    requireNode2CliqueMemory(cliques, n, dir);
    NodeCliqueLists node2clique;
    {
        common::Progress shown("tandor: node-to-clique lists of " + std::to_string(cliques.size()) +
                               " cliques");
        // Shrunk before the inverse lists are built, since those hold one entry per membership, as
        // many as the clique lists themselves.
        cliques.shrink();
        node2clique = cliquesOfNodes(cliques, n);
    }
    ForestLists mst;
    BuildLines lines;
    {
        common::Progress shown("tandor: density graph and maximum spanning forest");
        mst = densityForest(maxCliqueSize, cliques, node2clique, lines);
    }
    {
        common::Progress shown("tandor: OAT tree and index files");
        const BuiltTree tree = buildTree(mst, cliques, node2clique, lines);
        // Takes the clique and node lists as well as the tree, so neither may be released after
        // the tree step.
        writeIndex(dir, tree, cliques, node2clique);
    }
    progressLine("sorting");
    timeval t2;
    gettimeofday(&t2, nullptr);
    // Wall-clock time since entry, from listing the cliques to writing the files, including the
    // progress output between them.
    std::printf("processing  time, %lld us\n", elapsedMicros(start, t2));
    timeval t3;
    gettimeofday(&t3, nullptr);
    std::printf("processing  time, %lld us\n", elapsedMicros(t2, t3));
    std::fflush(stdout);
}

// Reads back the files that buildOAT wrote, so it has to run after it. Nothing loaded is stored in
// the Tandor object.
void Tandor::loadOAT(std::string dir) {
    common::Progress shown("tandor: reloading the index");
    loadIndex(dir);
}

}  // namespace tandor
