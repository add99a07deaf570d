/*
 * Maps each level to the processor features it needs, asked through processorHas, and finds the
 * fastest level by trying them from the widest down.
 */
#include "common/code_path.h"

#include "common/cpu_features.h"

namespace common {

bool processorRuns(CodePath path) {
    switch (path) {
        case CodePath::kPortable:
            return true;
        case CodePath::kPopcnt:
            return processorHas(Isa::kPopcnt);
        case CodePath::kAvx2:
            // Code for this level is built with both avx2 and popcnt enabled, so either feature
            // alone is not enough.
            return processorHas(Isa::kPopcnt) && processorHas(Isa::kAvx2);
    }
    return false;
}

CodePath fastestCodePath() {
    if (processorRuns(CodePath::kAvx2)) return CodePath::kAvx2;
    if (processorRuns(CodePath::kPopcnt)) return CodePath::kPopcnt;
    return CodePath::kPortable;
}

const char* codePathName(CodePath path) {
    switch (path) {
        case CodePath::kPortable:
            return "portable";
        case CodePath::kPopcnt:
            return "popcnt";
        case CodePath::kAvx2:
            return "avx2";
    }
    return "unknown";
}

}  // namespace common
