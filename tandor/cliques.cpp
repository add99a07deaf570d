#include "tandor/cliques.h"

#include "common/error.h"

int Cliques::getMaxCliques(std::string, CliqueList&, uint64_t&) {
    common::fatal("clique enumeration is not built yet");
}
