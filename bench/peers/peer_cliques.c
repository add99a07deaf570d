/* igraph peer: all maximal cliques, stored (igraph_maximal_cliques with no size bounds).
 * Results: cliques (count, isolated nodes count as one-node cliques), largest. */
#include "peer.h"

int main(int argc, char **argv) {
    const char *peer = "peer_cliques";
    igraph_t graph;
    peer_load(peer, argc, argv, &graph);
    igraph_vector_int_list_t cliques;
    peer_check(peer, igraph_vector_int_list_init(&cliques, 0), "igraph_vector_int_list_init");
    double start = peer_now();
    peer_check(peer, igraph_maximal_cliques(&graph, &cliques, 0, 0), "igraph_maximal_cliques");
    double elapsed = peer_now() - start;
    igraph_integer_t count = igraph_vector_int_list_size(&cliques), largest = 0;
    for (igraph_integer_t i = 0; i < count; ++i) {
        igraph_integer_t size = igraph_vector_int_size(igraph_vector_int_list_get_ptr(&cliques, i));
        if (size > largest) largest = size;
    }
    printf("task_s %.6f\ncliques %" IGRAPH_PRId "\nlargest %" IGRAPH_PRId "\n", elapsed, count,
           largest);
    igraph_vector_int_list_destroy(&cliques);
    igraph_destroy(&graph);
    return 0;
}
