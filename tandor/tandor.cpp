#include "tandor/tandor.h"

#include <cstdio>

#include "common/error.h"

#ifndef TANDOR_DEFAULT_DIR
#define TANDOR_DEFAULT_DIR "data/"
#endif

std::string Tandor::output_name;

int tandorMain(int argc, char** argv) {
    common::setProgramName("tandor");
    if (argc == 1) {
        run_baseline(TANDOR_DEFAULT_DIR);
        return 0;
    }
    if (argc != 3 && argc != 4) {
        std::printf(
            "tandor dir  o(opt) or i(index-based) or b(baseline) or g(generate query) or "
            "t(building tree) or b2(baseline2)\n");
        return -1;
    }
    std::string dir = argv[1];
    std::string option = argv[2];
    Tandor tandor;
    if (option == "o") {
        tandor.runOAT(dir);
    } else if (option == "i") {
        tandor.runOATIndex(dir);
    } else if (option == "b") {
        tandor.runBaseline(dir);
    } else if (option == "g") {
        tandor.generateQuery(dir);
        tandor.loadQuery(dir);
        tandor.printQueryNodeSet();
    } else if (option == "t") {
        tandor.buildOAT(dir);
        tandor.loadOAT(dir);
    } else if (option == "b2") {
        tandor.runBaseline2(dir);
    } else {
        std::printf("cannot recognize the option\n");
        return -1;
    }
    return 0;
}

void Tandor::buildOAT(std::string) { common::fatal("mode t is not built yet"); }

void Tandor::loadOAT(std::string) { common::fatal("mode t is not built yet"); }
