#include "graphprep/command_line.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/error.h"
#include "graphprep/graph.h"

namespace {

// A count argument: decimal digits only, at most INT_MAX.
int parseCount(const char* text, const char* command) {
    long long value = 0;
    bool ok = *text != '\0';
    for (const char* p = text; ok && *p; ++p) {
        ok = *p >= '0' && *p <= '9';
        value = value * 10 + (*p - '0');
        ok = ok && value <= 2147483647;
    }
    if (!ok) common::fatal("%s: the count \"%s\" is not a non-negative number", command, text);
    return static_cast<int>(value);
}

struct Command {
    const char* name;
    int extraArgs;  // arguments after the command name
    const char* usage;
    void (*run)(char** args);
};

// In the order in which names are compared.
constexpr Command kCommands[] = {
    {"graph-ecc", 1, "graph-ecc DIR/", [](char** a) { Graph::create_graph_ecc(a[0]); }},
    {"query-ecc", 2, "query-ecc DIR/ COUNT",
     [](char** a) { Graph::create_query_ecc(a[0], parseCount(a[1], "query-ecc")); }},
    {"graph-cp", 1, "graph-cp DIR/", [](char** a) { Graph::create_graph_clip(a[0]); }},
    {"query-cp", 2, "query-cp DIR/ COUNT",
     [](char** a) { Graph::create_query_clip(a[0], parseCount(a[1], "query-cp")); }},
    {"gen-graph", 3, "gen-graph DIR/ PREFIX COUNT",
     [](char** a) { Graph::gen_graph(a[0], a[1], parseCount(a[2], "gen-graph")); }},
};

void dispatch(int argc, char** argv) {
    if (argc < 2) {
        test_gen_graph();
        return;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        if (argc - 2 < c.extraArgs)
            common::fatal("%s: missing arguments; usage: graphprep %s", c.name, c.usage);
        c.run(argv + 2);
        return;
    }
}

}  // namespace

std::string defaultDataDir() { return GRAPHPREP_DEFAULT_DIR; }

void test_gen_graph() { Graph::gen_graph(defaultDataDir(), "output_ecc_", 100); }

int graphprepMain(int argc, char** argv) {
    common::setProgramName("graphprep");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::printf("argc=%d\n", argc);
    for (int i = 0; i < argc; ++i) std::printf("argv[%d]=%s\n", i, argv[i]);
    try {
        dispatch(argc, argv);
    } catch (const std::bad_alloc&) {
        common::fatal("out of memory");
    }
    return 0;
}
