/*
 * Turns a graphprep command line into one call of a job function, driven by a table of jobs.
 * graphprepMain answers help and version, unbuffers the output and echoes the arguments unless the
 * job's row turns that off. dispatch then finds the row, separates options from plain arguments,
 * checks that enough are present and takes the folder lock if the row names a folder. The row's
 * function runs last and indexes the plain arguments directly, relying on that check. Counts and
 * seeds are parsed inside that function, so with the lock already held.
 */
#include "graphprep/command_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/error.h"
#include "common/folder_lock.h"
#include "common/int_scan.h"
#include "graphprep/graph.h"
#include "graphprep/original_ids.h"

namespace graphprep {

namespace {

// A count argument: decimal digits only, at most INT_MAX.
int parseCount(const char* text, const char* command) {
    // The upper limit equals the largest int, which is what makes the narrowing cast at the end
    // lossless.
    constexpr common::IntRules kCountRules{common::IntRules::Sign::kNone, 2147483647,
                                           common::IntRules::Overflow::kReject,
                                           common::IntRules::Ending::kAnyByte};
    int64_t value;
    if (!common::parseInt(text, kCountRules, value))
        common::fatal("%s: the count \"%s\" is not a non-negative number", command, text);
    return static_cast<int>(value);
}

// A seed argument: decimal digits only, below 2^63.
uint64_t parseSeed(const char* text, const char* command) {
    // The value is parsed as a signed 64-bit integer, hence the limit of INT64_MAX although the
    // seed is returned unsigned. With no sign accepted, the cast to uint64_t keeps the number as
    // it is.
    constexpr common::IntRules kSeedRules{common::IntRules::Sign::kNone, INT64_MAX,
                                          common::IntRules::Overflow::kReject,
                                          common::IntRules::Ending::kAnyByte};
    int64_t value;
    if (!common::parseInt(text, kSeedRules, value))
        common::fatal("%s: the seed \"%s\" is not a number from 0 to %lld", command, text,
                      static_cast<long long>(INT64_MAX));
    return static_cast<uint64_t>(value);
}

// A data-directory argument; one without its trailing "/" that names a
// directory holding no prefixed graph.txt is read as that directory.
std::string dirArg(const char* text) { return common::dataDirArgument(text, "graph.txt"); }

// The network folder of to-original and from-original, whose input is node_ids.txt.
std::string netArg(const char* text) { return common::dataDirArgument(text, "node_ids.txt"); }

// The arguments after the job's name: options ("--labels", "--layout NAME")
// wherever they stand, the rest in order.
struct Arguments {
    // Pointers into argv, not copies; argv outlives the job, so they stay valid while it runs.
    std::vector<const char*> plain;
    bool labels = false;
    // Empty when no --layout was given; the mapping jobs pass it on in that state.
    std::optional<Layout> layout;

    // Reads plain argument i as the optional seed. For "query-cp net/ 10" plain holds two entries,
    // so seed(2) gives nullopt; for "query-cp net/ 10 7" it gives 7.
    std::optional<uint64_t> seed(size_t i, const char* command) const {
        if (plain.size() <= i) return std::nullopt;
        return parseSeed(plain[i], command);
    }
};

// One row of the job table. The rows are written as positional initializers, so a change in the
// order of these fields must be made in every row too.
struct Command {
    const char* name;
    size_t minArgs;      // plain arguments after the command name; more are ignored
    // Must be below minArgs: dispatch indexes the plain arguments with it after checking only that
    // minArgs of them exist. graph-compact uses 1, because it writes its second folder and only
    // reads the first.
    int folderArg;       // the plain argument naming the folder the job writes; -1 for none
    const char* option;  // the option it takes, "" for none
    bool echo;           // whether the arguments are echoed first
    const char* usage;
    void (*run)(const Arguments& a);
};

// In the order in which names are compared.
constexpr Command kCommands[] = {
    {"graph-ecc", 1, 0, "", true, "graph-ecc DIR/",
     [](const Arguments& a) { writeEccGraph(dirArg(a.plain[0])); }},
    {"query-ecc", 2, 0, "", true, "query-ecc DIR/ COUNT [SEED]",
     [](const Arguments& a) {
         writeEccQueries(dirArg(a.plain[0]), parseCount(a.plain[1], "query-ecc"),
                         a.seed(2, "query-ecc"));
     }},
    {"graph-cp", 1, 0, "", true, "graph-cp DIR/",
     [](const Arguments& a) { writeCpGraph(dirArg(a.plain[0])); }},
    {"query-cp", 2, 0, "", true, "query-cp DIR/ COUNT [SEED]",
     [](const Arguments& a) {
         writeCpQueries(dirArg(a.plain[0]), parseCount(a.plain[1], "query-cp"),
                        a.seed(2, "query-cp"));
     }},
    {"gen-graph", 3, 0, "", true, "gen-graph DIR/ PREFIX COUNT",
     [](const Arguments& a) {
         // PREFIX is handed on as typed; only the folder goes through dirArg.
         writeInducedEdgeFiles(dirArg(a.plain[0]), a.plain[1], parseCount(a.plain[2], "gen-graph"));
     }},
    {"graph-compact", 2, 1, "--labels", true, "graph-compact [--labels] IN/ OUT/",
     [](const Arguments& a) { compactGraph(dirArg(a.plain[0]), dirArg(a.plain[1]), a.labels); }},
    {"to-original", 2, -1, "--layout", false, "to-original NET/ FILE [--layout LAYOUT]",
     [](const Arguments& a) {
         // The last argument gives the direction: true maps compact ids to original ones, false
         // the reverse.
         mapOriginalIds("to-original", netArg(a.plain[0]), a.plain[1], a.layout, true);
     }},
    {"from-original", 2, -1, "--layout", false, "from-original NET/ FILE [--layout LAYOUT]",
     [](const Arguments& a) {
         mapOriginalIds("from-original", netArg(a.plain[0]), a.plain[1], a.layout, false);
     }},
};

// This text is separate from the usage strings in kCommands, which appear in the messages for bad
// options and missing arguments. A new or changed job needs both edited.
constexpr const char* kUsage =
    "usage: graphprep JOB ARGUMENTS   (DIR/ holds graph.txt; it ends with \"/\")\n"
    "  graphprep graph-cp DIR/             graph.txt -> graph.meta, graph.e (tandor's input)\n"
    "  graphprep graph-ecc DIR/            graph.txt -> edges.txt (header \"n E\", then \"u v\")\n"
    "  graphprep query-cp DIR/ COUNT [SEED]   COUNT random nodes of degree >= 4 -> query1.txt\n"
    "  graphprep query-ecc DIR/ COUNT [SEED]  COUNT random one-node queries -> query_ecc.txt\n"
    "                                      (the same SEED draws the same nodes; without one,\n"
    "                                      every run draws the same nodes)\n"
    "  graphprep gen-graph DIR/ PREFIX N   PREFIX1.txt .. PREFIXN.txt node sets ->\n"
    "                                      PREFIXedge_1.txt .. PREFIXedge_N.txt induced edges\n"
    "  graphprep graph-compact IN/ OUT/    IN/graph.txt -> OUT/graph.txt with ids 0..n-1\n"
    "                                      (for coresearch and trusssearch), OUT/node_ids.txt\n"
    "                                      (line i: the original id of node i)\n"
    "  graphprep graph-compact --labels IN/ OUT/\n"
    "                                      the same for a graph.txt of node names (the first\n"
    "                                      two fields of each line not starting with # or %),\n"
    "                                      numbered in order of first appearance\n"
    "  graphprep to-original NET/ FILE     FILE on standard output with the compact ids of\n"
    "                                      NET/ replaced by the lines of NET/node_ids.txt\n"
    "  graphprep from-original NET/ FILE   the reverse: original ids or names -> compact ids\n"
    "                                      FILE is known by its name (query1.txt,\n"
    "                                      query_100_S.txt, output_clique_J.txt, corecom/ID.txt,\n"
    "                                      trusscom/ID.txt, core_querynodes.txt,\n"
    "                                      truss_querynodes.txt, core_query_index.csv,\n"
    "                                      truss_query.csv, cpm_query.csv, core_index.txt,\n"
    "                                      graph.txt, graph.e, edges.txt); for another name\n"
    "                                      add --layout LAYOUT:\n"
    "                                      nodes, counted, header, node-k, community, csv,\n"
    "                                      queries (tandor q's query files), answers (tandor\n"
    "                                      q's output), none\n"
    "  graphprep                           gen-graph on the installed sample\n"
    "                                      (share/communitysearch/graphprep/), output_ecc_, 100\n"
    "  graphprep -h | --help | --version\n"
    "Compressed graph.txt (gzip, bzip2, xz, zstd) is read as it is.\n"
    "example:\n"
    "  graphprep graph-compact raw/ net/ && graphprep graph-cp net/ && graphprep query-cp net/ "
    "10\n";

// Splits the arguments after the command's name; ends the process on an
// option the command does not take.
Arguments splitArguments(const Command& c, int count, char** args) {
    Arguments a;
    for (int i = 0; i < count; ++i) {
        const std::string_view arg = args[i];
        // Two dashes make an option. An argument such as "-5" stays plain and is then refused as a
        // count, since the count rules accept no sign.
        if (arg.substr(0, 2) != "--") {
            a.plain.push_back(args[i]);
            continue;
        }
        // A job with no option has "" here, which no argument starting with "--" can equal, so
        // every option is refused for it.
        if (arg != c.option)
            common::fatal("%s: unknown option \"%s\"; usage: graphprep %s", c.name, args[i],
                          c.usage);
        if (arg == "--labels") {
            a.labels = true;
            continue;
        }
        // Past the check above, the only option left is --layout, whose value is the next
        // argument; this test keeps the read of args[++i] inside the array.
        if (i + 1 == count)
            common::fatal("%s: --layout needs a layout name (%s)", c.name, layoutNames());
        // The increment consumes the value, so it does not also land in plain. With "net/
        // query1.txt --layout csv", i goes from 2 to 3 and plain keeps two entries. A repeated
        // --layout replaces the earlier one.
        a.layout = layoutNamed(args[++i]);
        if (!a.layout)
            common::fatal("%s: unknown layout \"%s\"; the layouts: %s", c.name, args[i],
                          layoutNames());
    }
    return a;
}

// Returns a pointer into the constant table, valid for the whole run, or nullptr for an unknown
// name.
const Command* findCommand(const char* name) {
    for (const Command& c : kCommands)
        if (std::strcmp(name, c.name) == 0) return &c;
    return nullptr;
}

// Returns the exit status.
int dispatch(int argc, char** argv) {
    if (argc < 2) {
        // Held until this block returns, so it covers the whole default job.
        common::FolderLock lock(defaultDataDir(), common::FolderLock::kExclusive,
                                common::FolderLock::kUnlocked);
        runWithoutArguments();
        return 0;
    }
    const Command* c = findCommand(argv[1]);
    if (!c) {
        common::warn("unknown job \"%s\"; graphprep --help lists the jobs", argv[1]);
        return 1;
    }
    // Skips the program name and the job name; argc is at least 2 here, so the count cannot be
    // negative.
    const Arguments a = splitArguments(*c, argc - 2, argv + 2);
    if (a.plain.size() < c->minArgs)
        common::fatal("%s: missing arguments; usage: graphprep %s", c->name, c->usage);
    // A job that writes files of a data folder holds the folder's lock, so
    // that a tandor or coresearch run on the folder waits for the new files.
    std::optional<common::FolderLock> lock;
    // The lock is declared outside this test so that it lives until dispatch returns, after the
    // job has finished. The path goes through dirArg just as in the job, so both name the same
    // folder.
    if (c->folderArg >= 0)
        lock.emplace(dirArg(a.plain[static_cast<size_t>(c->folderArg)]),
                     common::FolderLock::kExclusive, common::FolderLock::kUnlocked);
    c->run(a);
    return 0;
}

}  // namespace

std::string defaultDataDir() { return common::defaultDataDir("graphprep"); }

void runWithoutArguments() { writeInducedEdgeFiles(defaultDataDir(), "output_ecc_", 100); }

int graphprepMain(int argc, char** argv) {
    common::setProgramName("graphprep");
    if (common::handleHelpAndVersion(argc, argv, kUsage)) return 0;
    // Buffering has to be set before anything else is done with the stream, so this stands ahead
    // of the echo.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // The jobs that write a file to standard output echo nothing.
    const Command* c = argc < 2 ? nullptr : findCommand(argv[1]);
    // A missing or unknown job is echoed as well. For "graphprep query-cp net/ 10" this prints
    // argc=4 and then argv[0] to argv[3].
    if (!c || c->echo) {
        std::printf("argc=%d\n", argc);
        for (int i = 0; i < argc; ++i) std::printf("argv[%d]=%s\n", i, argv[i]);
    }
    return dispatch(argc, argv);
}

}  // namespace graphprep
