// Population count of a 64-bit word that is always inlined: the compiler's
// builtin becomes a library call on targets built without a population-count
// instruction, which costs more than the count itself in the tight loops of the
// loader and the density graph. Constant time.
#pragma once

#include <cstdint>

namespace common {

inline int portableBitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

}  // namespace common
