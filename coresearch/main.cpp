// coresearch DIR/ -i   builds the core index DIR/core_index.txt
// coresearch DIR/ -s   answers the k-core queries of DIR/core_querynodes.txt
// DIR is a plain prefix of every file name, so it normally ends with "/".
#include <cstdio>
#include <cstring>
#include <new>

#include "common/error.h"
#include "coresearch/core_index.h"
#include "coresearch/index_search.h"

int main(int argc, char** argv) {
    common::setProgramName("coresearch");
    if (argc < 3) {
        std::fprintf(stderr, "usage: coresearch DIR/ -i|-s\n");
        return 1;
    }
    try {
        if (std::strcmp(argv[2], "-i") == 0) return coresearch::buildcoreIndex(argv[1]);
        if (std::strcmp(argv[2], "-s") == 0) return coresearch::indexinputSearch(argv[1]);
    } catch (const std::bad_alloc&) {
        common::fatal("out of memory");
    }
    std::printf("input error!\n");
    return 0;
}
