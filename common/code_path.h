// The instruction-set levels a hot loop is built for, which of them this
// processor runs, and how a source built once per level marks its code.
//
// A source listed in suite_code_path_sources (common/code_paths.cmake) is
// compiled once per level with SUITE_PATH_LEVEL set to the level's number.
// In that source, kBuildPath names the level of the build and
// SUITE_PATH_TARGET marks each function of the per-level code with the
// level's instructions; everything else (the standard library, the headers
// the builds share) is compiled for the baseline, so no function the builds
// share carries an instruction the processor may lack, and the linker can
// keep any one copy of it. Code marked for a level runs only where
// processorRuns(level) holds; callers choose the level at run time, and may
// force a lower one (tests run every level the processor has).
// Cost: a load and a test or two per query.
#pragma once

namespace common {

enum class CodePath {
    kPortable,  // baseline instructions only
    kPopcnt,    // and the population-count instruction
    kAvx2,      // and the 256-bit vector instructions
};

inline constexpr CodePath kCodePaths[] = {CodePath::kPortable, CodePath::kPopcnt, CodePath::kAvx2};

// Whether this processor runs code built for `path` (always for kPortable).
bool processorRuns(CodePath path);

// The widest level this processor runs.
CodePath fastestCodePath();

// The level's name as the tests print it: "portable", "popcnt", "avx2".
const char* codePathName(CodePath path);

}  // namespace common

#if defined(SUITE_PATH_LEVEL)
namespace common {
inline constexpr CodePath kBuildPath = static_cast<CodePath>(SUITE_PATH_LEVEL);
}
#if SUITE_PATH_LEVEL == 0
#define SUITE_PATH_TARGET
#elif SUITE_PATH_LEVEL == 1
#define SUITE_PATH_TARGET [[gnu::target("popcnt")]]
#elif SUITE_PATH_LEVEL == 2
#define SUITE_PATH_TARGET [[gnu::target("avx2,popcnt")]]
#else
#error "SUITE_PATH_LEVEL names no level of common::CodePath"
#endif
#endif
