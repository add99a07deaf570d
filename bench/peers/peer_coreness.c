/* igraph peer: core number of every node (igraph_coreness, all neighbours).
 * Results: max_core. */
#include "peer.h"

int main(int argc, char **argv) {
    const char *peer = "peer_coreness";
    igraph_t graph;
    peer_load(peer, argc, argv, &graph);
    igraph_vector_int_t cores;
    peer_check(peer, igraph_vector_int_init(&cores, 0), "igraph_vector_int_init");
    double start = peer_now();
    peer_check(peer, igraph_coreness(&graph, &cores, IGRAPH_ALL), "igraph_coreness");
    double elapsed = peer_now() - start;
    igraph_integer_t max_core = igraph_vector_int_size(&cores) ? igraph_vector_int_max(&cores) : 0;
    printf("task_s %.6f\nmax_core %" IGRAPH_PRId "\n", elapsed, max_core);
    igraph_vector_int_destroy(&cores);
    igraph_destroy(&graph);
    return 0;
}
