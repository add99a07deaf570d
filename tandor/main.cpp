/*
 * Runs tandorMain through the out-of-memory wrapper and returns the wrapper's result.
 */
#include "common/error.h"
#include "tandor/tandor.h"

int main(int argc, char** argv) {
    return common::exitOnOutOfMemory([&] { return tandor::tandorMain(argc, argv); });
}
