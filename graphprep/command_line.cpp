#include "graphprep/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/command_line.h"
#include "common/error.h"
#include "common/folder_lock.h"
#include "common/int_scan.h"
#include "graphprep/graph.h"

namespace graphprep {

namespace {

// A count argument: decimal digits only, at most INT_MAX.
int parseCount(const char* text, const char* command) {
    constexpr common::IntRules kCountRules{common::IntRules::Sign::kNone, 2147483647,
                                           common::IntRules::Overflow::kReject,
                                           common::IntRules::Ending::kAnyByte};
    int64_t value;
    if (!common::parseInt(text, kCountRules, value))
        common::fatal("%s: the count \"%s\" is not a non-negative number", command, text);
    return static_cast<int>(value);
}

// A data-directory argument; one without its trailing "/" that names a
// directory holding no prefixed graph.txt is read as that directory.
std::string dirArg(const char* text) { return common::dataDirArgument(text, "graph.txt"); }

struct Command {
    const char* name;
    int extraArgs;  // arguments after the command name
    int folderArg;  // the argument naming the folder the job writes
    const char* usage;
    void (*run)(char** args);
};

// In the order in which names are compared.
constexpr Command kCommands[] = {
    {"graph-ecc", 1, 0, "graph-ecc DIR/", [](char** a) { Graph::create_graph_ecc(dirArg(a[0])); }},
    {"query-ecc", 2, 0, "query-ecc DIR/ COUNT",
     [](char** a) { Graph::create_query_ecc(dirArg(a[0]), parseCount(a[1], "query-ecc")); }},
    {"graph-cp", 1, 0, "graph-cp DIR/", [](char** a) { Graph::create_graph_clip(dirArg(a[0])); }},
    {"query-cp", 2, 0, "query-cp DIR/ COUNT",
     [](char** a) { Graph::create_query_clip(dirArg(a[0]), parseCount(a[1], "query-cp")); }},
    {"gen-graph", 3, 0, "gen-graph DIR/ PREFIX COUNT",
     [](char** a) { Graph::gen_graph(dirArg(a[0]), a[1], parseCount(a[2], "gen-graph")); }},
    {"graph-compact", 2, 1, "graph-compact IN/ OUT/",
     [](char** a) { Graph::graph_compact(dirArg(a[0]), dirArg(a[1])); }},
};

constexpr const char* kUsage =
    "usage: graphprep JOB ARGUMENTS   (DIR/ holds graph.txt; it ends with \"/\")\n"
    "  graphprep graph-cp DIR/             graph.txt -> graph.meta, graph.e (tandor's input)\n"
    "  graphprep graph-ecc DIR/            graph.txt -> edges.txt (header \"n E\", then \"u v\")\n"
    "  graphprep query-cp DIR/ COUNT       COUNT random nodes of degree >= 4 -> query1.txt\n"
    "  graphprep query-ecc DIR/ COUNT      COUNT random one-node queries -> query_ecc.txt\n"
    "  graphprep gen-graph DIR/ PREFIX N   PREFIX1.txt .. PREFIXN.txt node sets ->\n"
    "                                      PREFIXedge_1.txt .. PREFIXedge_N.txt induced edges\n"
    "  graphprep graph-compact IN/ OUT/    IN/graph.txt -> OUT/graph.txt with ids 0..n-1\n"
    "                                      (for coresearch and trusssearch), OUT/node_ids.txt\n"
    "  graphprep                           gen-graph on the installed sample\n"
    "                                      (share/communitysearch/graphprep/), output_ecc_, 100\n"
    "  graphprep -h | --help | --version\n"
    "example:\n"
    "  graphprep graph-compact raw/ net/ && graphprep graph-cp net/ && graphprep query-cp net/ "
    "10\n";

// Returns the exit status.
int dispatch(int argc, char** argv) {
    if (argc < 2) {
        common::FolderLock lock(defaultDataDir(), common::FolderLock::kExclusive,
                                common::FolderLock::kUnlocked);
        test_gen_graph();
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        if (argc - 2 < c.extraArgs)
            common::fatal("%s: missing arguments; usage: graphprep %s", c.name, c.usage);
        // Every job writes files of one data folder: it holds the folder's lock, so
        // that a tandor or coresearch run on the folder waits for the new files.
        common::FolderLock lock(dirArg(argv[2 + c.folderArg]), common::FolderLock::kExclusive,
                                common::FolderLock::kUnlocked);
        c.run(argv + 2);
        return 0;
    }
    common::warn("unknown job \"%s\"; graphprep --help lists the jobs", argv[1]);
    return 1;
}

}  // namespace

std::string defaultDataDir() { return common::defaultDataDir("graphprep"); }

void test_gen_graph() { Graph::gen_graph(defaultDataDir(), "output_ecc_", 100); }

int graphprepMain(int argc, char** argv) {
    common::setProgramName("graphprep");
    common::handleHelpAndVersion(argc, argv, kUsage);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::printf("argc=%d\n", argc);
    for (int i = 0; i < argc; ++i) std::printf("argv[%d]=%s\n", i, argv[i]);
    return common::exitOnOutOfMemory([&] { return dispatch(argc, argv); });
}

}  // namespace graphprep
