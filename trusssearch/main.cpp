// trusssearch DIR: answers the (node, k) k-truss community queries of
// DIR + "truss_querynodes.txt" over the graph DIR + "graph.txt".
#include <cstdio>

#include "common/command_line.h"
#include "common/error.h"
#include "common/process_start.h"
#include "trusssearch/truss_batch.h"

namespace {

constexpr const char* kUsage =
    "usage: trusssearch DIR/   (DIR/ holds graph.txt; it ends with \"/\")\n"
    "  trusssearch DIR/   (node, k) queries of truss_querynodes.txt -> trusscom/ID.txt,\n"
    "                     truss_query.csv (appended)\n"
    "  trusssearch -h | --help | --version\n"
    "example:\n"
    "  echo \"205 10\" > net/truss_querynodes.txt && trusssearch net/\n";

}  // namespace

int main(int argc, char** argv) {
    common::startProgram("trusssearch");
    // Argument handling and the batch both run inside this callback, so an error raised in either
    // is reported by runProgram.
    return common::runProgram([&] {
        // Tested before argv[1] is used as a directory, so "trusssearch --help" ends with status 0
        // instead of looking for graph.txt under "--help".
        if (common::handleHelpAndVersion(argc, argv, kUsage)) return 0;
        if (argc < 2) {
            std::fprintf(stderr, "usage: trusssearch <data directory>/\n");
            return 1;
        }
        // Status 1 from here means a failed batch, the same value a missing argument gives above.
        return trusssearch::runTrussSearch(common::dataDirArgument(argv[1], "graph.txt"));
    });
}
