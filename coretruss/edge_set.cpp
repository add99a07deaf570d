#include "coretruss/edge_set.h"

#include <utility>

#include "coretruss/graph.h"

namespace coretruss {

namespace {
constexpr uint64_t kEmpty = ~uint64_t{0};
constexpr int kPrefetchAhead = 16;
}  // namespace

uint64_t EdgeSet::hashOf(uint32_t lo, uint32_t hi) {
    uint64_t x = (static_cast<uint64_t>(hi) << 32) | lo;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

uint64_t EdgeSet::home(uint64_t h) const {
    return (static_cast<uint64_t>(static_cast<uint32_t>(h)) * slots_.size()) >> 32;
}

void EdgeSet::build(const edgepair* eg, int count) {
    eg_ = eg;
    count_ = count;
    slots_.assign(static_cast<size_t>(count) * 2 + 1, kEmpty);
    const uint64_t capacity = slots_.size();
    for (int e = 0; e < count; ++e) {
        if (e + kPrefetchAhead < count) {
            const edgepair& ahead = eg[e + kPrefetchAhead];
            __builtin_prefetch(&slots_[home(hashOf(ahead.u, ahead.v))], 1);
        }
        const uint64_t h = hashOf(eg[e].u, eg[e].v);
        uint64_t i = home(h);
        while (slots_[i] != kEmpty) i = (i + 1 == capacity) ? 0 : i + 1;
        slots_[i] = (h & 0xffffffff00000000ULL) | static_cast<uint32_t>(e);
    }
}

void EdgeSet::prefetch(int a, int b) const {
    if (count_ == 0) return;
    if (a > b) std::swap(a, b);
    __builtin_prefetch(&slots_[home(hashOf(static_cast<uint32_t>(a), static_cast<uint32_t>(b)))]);
}

int EdgeSet::find(int a, int b) const {
    if (count_ == 0) return -1;
    if (a > b) std::swap(a, b);
    const uint64_t h = hashOf(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    const uint64_t tag = h & 0xffffffff00000000ULL;
    const uint64_t capacity = slots_.size();
    for (uint64_t i = home(h);; i = (i + 1 == capacity) ? 0 : i + 1) {
        const uint64_t slot = slots_[i];
        if (slot == kEmpty) return -1;
        if ((slot & 0xffffffff00000000ULL) == tag) {
            const int e = static_cast<int>(static_cast<uint32_t>(slot));
            if (eg_[e].u == a && eg_[e].v == b) return e;
        }
    }
}

}  // namespace coretruss
