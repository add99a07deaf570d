#include "common/error.h"
#include "tandor/tandor.h"

void Tandor::loadQuery(std::string) { common::fatal("query loading is not built yet"); }

void Tandor::printQueryNodeSet() { common::fatal("query printing is not built yet"); }

void Tandor::runOAT(std::string) { common::fatal("mode o is not built yet"); }

void Tandor::runOATIndex(std::string) { common::fatal("mode i is not built yet"); }

void Tandor::generateQuery(std::string) { common::fatal("mode g is not built yet"); }
