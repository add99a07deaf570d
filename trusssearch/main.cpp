// trusssearch DIR: answers the (node, k) k-truss community queries of
// DIR + "truss_querynodes.txt" over the graph DIR + "graph.txt".
#include <cstdio>
#include <new>

#include "common/error.h"
#include "trusssearch/truss_batch.h"

int main(int argc, char** argv) {
    common::setProgramName("trusssearch");
    if (argc < 2) {
        std::fprintf(stderr, "usage: trusssearch <data directory>/\n");
        return 1;
    }
    try {
        return trusssearch::runTrussSearch(argv[1]);
    } catch (const std::bad_alloc&) {
        common::fatal("out of memory");
    }
}
