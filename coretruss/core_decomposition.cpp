#include "coretruss/core_decomposition.h"

#include <algorithm>
#include <cstdio>

namespace coretruss {

void core_decompostion(State& s) {
    const int count = s.n + 1;
    std::vector<int> deg(static_cast<size_t>(count));
    int maxDegree = 0;
    for (int v = 0; v < count; ++v) {
        deg[v] = s.g.degree(v);
        maxDegree = std::max(maxDegree, deg[v]);
    }
    // binStart[d]: first position of degree-d nodes in `order`; pos[v]: v's position.
    std::vector<int> binStart(static_cast<size_t>(maxDegree) + 2, 0);
    for (int v = 0; v < count; ++v) ++binStart[deg[v] + 1];
    for (int d = 1; d <= maxDegree + 1; ++d) binStart[d] += binStart[d - 1];
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int> pos(static_cast<size_t>(count));
    {
        std::vector<int> next(binStart.begin(), binStart.end() - 1);
        for (int v = 0; v < count; ++v) {
            pos[v] = next[deg[v]]++;
            order[pos[v]] = v;
        }
    }

    int maxCore = 0;
    for (int i = 0; i < count; ++i) {
        const int v = order[i];
        const int dv = deg[v];
        maxCore = std::max(maxCore, dv);
        for (const endpoint& en : s.g[v]) {
            const int u = en.u;
            const int du = deg[u];
            if (du <= dv) continue;
            // Move u to the front of its bin, then shrink the bin by one from the left.
            const int front = binStart[du];
            const int w = order[front];
            if (w != u) {
                order[pos[u]] = w;
                pos[w] = pos[u];
                order[front] = u;
                pos[u] = front;
            }
            ++binStart[du];
            deg[u] = du - 1;
        }
    }
    s.coreness = std::move(deg);
    std::printf("maxdegree=%d, maxcore=%d \n", maxDegree, maxCore);
}

}  // namespace coretruss
