#include "common/cpu_features.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#define SUITE_CPU_RECORD 1
// The header is C: its predicates return _Bool, which C++ spells bool (GCC
// takes _Bool in C++ as an extension, clang does not).
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace common {

bool processorHas(Isa isa) {
#if defined(SUITE_CPU_RECORD)
    switch (isa) {
        case Isa::kPopcnt:
            return CPU_FEATURE_ACTIVE(POPCNT);
        case Isa::kAvx2:
            return CPU_FEATURE_ACTIVE(AVX2);
        case Isa::kAvx512f:
            return CPU_FEATURE_ACTIVE(AVX512F);
        case Isa::kAvx512vl:
            return CPU_FEATURE_ACTIVE(AVX512VL);
        case Isa::kAvx512bw:
            return CPU_FEATURE_ACTIVE(AVX512BW);
        case Isa::kAvx512vbmi:
            return CPU_FEATURE_ACTIVE(AVX512_VBMI);
        case Isa::kAvx512vbmi2:
            return CPU_FEATURE_ACTIVE(AVX512_VBMI2);
        case Isa::kAvx512vpopcntdq:
            return CPU_FEATURE_ACTIVE(AVX512_VPOPCNTDQ);
    }
#endif
    (void)isa;
    return false;
}

}  // namespace common
