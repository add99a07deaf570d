// Which optional instruction sets this processor runs, for loops built for
// them with a target attribute and chosen at run time.
//
// `processorHas(isa)` reads the C library's record of the processor, which it
// fills at start-up anyway (and which counts an extension only when the
// system also saves its registers). The compiler's __builtin_cpu_supports
// would link a second start-up routine that asks the processor again: a dozen
// cpuid instructions, each a trap to the hypervisor on a virtual machine,
// about 70 us per process there, more than the whole load of a small graph.
// Where the record is missing (another C library, another processor family)
// every answer is false and callers keep their portable loops.
// Cost: a load and a test per call.
#pragma once

namespace common {

enum class Isa {
    kPopcnt,
    kAvx2,
    kAvx512f,
    kAvx512vl,
    kAvx512bw,
    kAvx512vbmi,
    kAvx512vbmi2,
    kAvx512vpopcntdq,
};

bool processorHas(Isa isa);

}  // namespace common
