/* igraph peer: core number of every node (igraph_coreness, all neighbours).
 * Results: max_core, and core_node, the first node of that core number. */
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
    igraph_integer_t nodes = igraph_vector_int_size(&cores), max_core = 0, node = -1;
    for (igraph_integer_t v = 0; v < nodes; ++v) {
        if (node < 0 || VECTOR(cores)[v] > max_core) {
            max_core = VECTOR(cores)[v];
            node = v;
        }
    }
    printf("task_s %.6f\nmax_core %" IGRAPH_PRId "\ncore_node %" IGRAPH_PRId "\n", elapsed,
           max_core, node);
    igraph_vector_int_destroy(&cores);
    igraph_destroy(&graph);
    return 0;
}
