/*
 * Scans the whole graph text once through scanIntPairs, whose callback checks both ids of a pair,
 * then the running pair count, and carries forward only the largest id.
 */
#include "coretruss/graph_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/error.h"
#include "common/file_read.h"
#include "coretruss/int_pairs.h"

namespace coretruss {

int checkGraphFile(const std::string& path) {
    constexpr int64_t kMaxNodeId = INT_MAX - 2;  // so that n + 1 fits a 32-bit int
    const std::string text = common::readFileOrDie(path);
    int64_t largest = 0;
    uint64_t pairs = 0;
    scanIntPairs(path, text, [&](int64_t a, int64_t b, int64_t line) {
        for (int64_t id : {a, b}) {
            if (id < 0)
                common::fatal("%s line %lld: negative node id %lld", path.c_str(),
                              static_cast<long long>(line), static_cast<long long>(id));
            if (id > kMaxNodeId)
                common::fatal("%s line %lld: node id %lld is too large (at most %lld)",
                              path.c_str(), static_cast<long long>(line),
                              static_cast<long long>(id), static_cast<long long>(kMaxNodeId));
        }
        // Tested before counting, so exactly 2147483647 pairs pass and the next one ends the
        // process.
        if (pairs >= UINT32_MAX / 2)
            common::fatal("%s line %lld: too many pairs (at most %u)", path.c_str(),
                          static_cast<long long>(line), UINT32_MAX / 2);
        ++pairs;
        largest = std::max({largest, a, b});
    });
    // The highest accepted id, 2147483645, gives 2147483646, so the cast cannot overflow.
    return static_cast<int>(largest + 1);
}

}  // namespace coretruss
