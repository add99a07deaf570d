#include "common/error.h"
#include "tandor/tandor.h"

void Tandor::runBaseline(std::string) { common::fatal("mode b is not built yet"); }

void Tandor::runBaseline2(std::string) { common::fatal("mode b2 is not built yet"); }

void run_baseline(std::string dir) {
    Tandor tandor;
    tandor.runBaseline(dir);
}
