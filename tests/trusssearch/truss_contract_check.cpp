// Checks the bounded truss decomposition of one graph against reference
// trussness values, for every k from -1 to the largest trussness + 1.
//
//   truss_contract_check <graph.txt> <reference>
//
// The reference file holds one line "u v t" per edge of the graph, t being
// the edge's trussness as an outside library computes it. For every k the
// decomposition must give truss[e] == t with peeled[e] set when t <= k, and
// truss[e] == k with peeled[e] clear otherwise (so truss[e] >= k exactly on the
// k-truss). Prints one line per mismatch (at most 20) and exits with status 1
// if there is any, 0 otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/error.h"
#include "coretruss/graph.h"
#include "coretruss/truss_decomposition.h"

namespace {

std::vector<int> readReference(const coretruss::Graph& s, const char* path) {
    FILE* fp = std::fopen(path, "r");
    if (!fp) {
        std::perror(path);
        std::exit(2);
    }
    std::vector<int> t(s.edges.size(), 0);
    size_t lines = 0;
    int u, v, tr;
    while (std::fscanf(fp, "%d %d %d", &u, &v, &tr) == 3) {
        const int e = s.edgeMap.find(u, v);
        if (e < 0 || t[e] != 0) {
            std::fprintf(stderr, "reference edge %d %d is not an edge or repeated\n", u, v);
            std::exit(2);
        }
        t[e] = tr;
        ++lines;
    }
    std::fclose(fp);
    if (lines != s.edges.size()) {
        std::fprintf(stderr, "reference holds %zu edges, graph %zu\n", lines, s.edges.size());
        std::exit(2);
    }
    return t;
}

}  // namespace

int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: truss_contract_check <graph.txt> <reference>\n");
        return 2;
    }
    coretruss::Graph s = coretruss::readGraph(argv[1]);
    coretruss::TrussDecomposition decomposition(s.edgeMap);
    const std::vector<int> ref = readReference(s, argv[2]);
    const int top = ref.empty() ? 2 : *std::max_element(ref.begin(), ref.end());
    int mismatches = 0;
    for (int k = -1; k <= top + 1; ++k) {
        const coretruss::TrussUpTo got = decomposition.upTo(k);
        for (size_t e = 0; e < ref.size(); ++e) {
            const bool peeled = ref[e] <= k;
            const int want = peeled ? ref[e] : k;
            if (got.truss[e] == want && (got.peeled[e] != 0) == peeled) continue;
            if (++mismatches <= 20)
                std::printf("k=%d edge %d %d: truss %d peeled %d, want truss %d peeled %d\n", k,
                            s.edges[e].u, s.edges[e].v, got.truss[e], got.peeled[e], want,
                            peeled ? 1 : 0);
        }
    }
    std::printf("%zu edges, k from -1 to %d: %d mismatches\n", ref.size(), top + 1, mismatches);
    return mismatches == 0 ? 0 : 1;
}

// An error raised by a reader or writer is reported once, here.
int main(int argc, char** argv) {
    return common::runProgram([&] { return run(argc, argv); });
}
