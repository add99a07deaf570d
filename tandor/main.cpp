#include <new>

#include "common/error.h"
#include "tandor/tandor.h"

int main(int argc, char** argv) {
    try {
        return tandor::tandorMain(argc, argv);
    } catch (const std::bad_alloc&) {
        common::fatal("out of memory");
    }
}
