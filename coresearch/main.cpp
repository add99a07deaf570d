// coresearch DIR/ -i   builds the core index DIR/core_index.txt
// coresearch DIR/ -s   answers the k-core queries of DIR/core_querynodes.txt
// DIR is a plain prefix of every file name, so it normally ends with "/".
#include <cstdio>
#include <cstring>

#include "common/command_line.h"
#include "common/error.h"
#include "coresearch/core_index.h"
#include "coresearch/index_search.h"

namespace {

constexpr const char* kUsage =
    "usage: coresearch DIR/ -i|-s   (DIR/ holds graph.txt; it ends with \"/\")\n"
    "  coresearch DIR/ -i   core number of every node -> core_index.txt (appended)\n"
    "  coresearch DIR/ -s   (node, k) queries of core_querynodes.txt -> corecom/ID.txt,\n"
    "                       core_query_index.csv (appended)\n"
    "  coresearch -h | --help | --version\n"
    "example:\n"
    "  echo \"205 10\" > net/core_querynodes.txt && coresearch net/ -i && coresearch net/ -s\n";

}  // namespace

int main(int argc, char** argv) {
    common::setProgramName("coresearch");
    common::handleHelpAndVersion(argc, argv, kUsage);
    if (argc < 3) {
        std::fprintf(stderr, "usage: coresearch DIR/ -i|-s\n");
        return 1;
    }
    const std::string dir = common::dataDirArgument(argv[1], "graph.txt");
    return common::exitOnOutOfMemory([&] {
        if (std::strcmp(argv[2], "-i") == 0) return coresearch::buildcoreIndex(dir);
        if (std::strcmp(argv[2], "-s") == 0) return coresearch::indexinputSearch(dir);
        std::printf("input error!\n");
        return 1;
    });
}
