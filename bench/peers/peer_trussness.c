/* igraph peer: trussness of every edge (igraph_trussness; an edge in no triangle has 2).
 * Results: max_truss, and truss_node, the smaller end of the first edge of maximum
 * trussness (a node whose max_truss community is not empty). */
#include "peer.h"

int main(int argc, char **argv) {
    const char *peer = "peer_trussness";
    igraph_t graph;
    peer_load(peer, argc, argv, &graph);
    igraph_vector_int_t truss;
    peer_check(peer, igraph_vector_int_init(&truss, 0), "igraph_vector_int_init");
    double start = peer_now();
    peer_check(peer, igraph_trussness(&graph, &truss), "igraph_trussness");
    double elapsed = peer_now() - start;
    igraph_integer_t edges = igraph_vector_int_size(&truss), best = 0, node = -1;
    for (igraph_integer_t e = 0; e < edges; ++e) {
        if (VECTOR(truss)[e] > best) {
            best = VECTOR(truss)[e];
            igraph_integer_t a = IGRAPH_FROM(&graph, e), b = IGRAPH_TO(&graph, e);
            node = a < b ? a : b;
        }
    }
    printf("task_s %.6f\nmax_truss %" IGRAPH_PRId "\ntruss_node %" IGRAPH_PRId "\n", elapsed, best,
           node);
    igraph_vector_int_destroy(&truss);
    igraph_destroy(&graph);
    return 0;
}
