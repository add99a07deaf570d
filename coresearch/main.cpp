// coresearch DIR/ -i   builds the core index DIR/core_index.txt
// coresearch DIR/ -s   answers the k-core queries of DIR/core_querynodes.txt
// DIR is a plain prefix of every file name, so it normally ends with "/".
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "common/command_line.h"
#include "common/error.h"
#include "common/process_start.h"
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

// Starts the C library's allocator where it settles on its own once a mapped
// block of 32 MB has been given back: blocks below 32 MB come from the heap,
// and freed heap (up to 64 MB) stays with the process instead of going back
// to the system at each free. A run on a small graph then touches each fresh page once: the
// loader's read buffer and pair array, once freed, hold the lists and the
// decomposition's arrays, without a map, an unmap and a page fault per 4 KB
// for each of them. Blocks of 32 MB and more are mapped and unmapped as before,
// so the large graphs keep their memory use. Contents and results are unchanged.
void keepSmallBlocksOnTheHeap() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    common::startProgram("coresearch");
    keepSmallBlocksOnTheHeap();
    return common::runProgram([&] {
        if (common::handleHelpAndVersion(argc, argv, kUsage)) return 0;
        if (argc < 3) {
            std::fprintf(stderr, "usage: coresearch DIR/ -i|-s\n");
            return 1;
        }
        const std::string dir = common::dataDirArgument(argv[1], "graph.txt");
        if (std::strcmp(argv[2], "-i") == 0) return coresearch::buildCoreIndex(dir);
        if (std::strcmp(argv[2], "-s") == 0) return coresearch::searchCoreIndex(dir);
        std::printf("input error!\n");
        return 1;
    });
}
