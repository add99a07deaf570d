/* igraph peer: triangles on every node (igraph_adjacent_triangles over all nodes).
 * Results: triangles, the number of triangles of the graph (the node counts summed, over 3). */
#include "peer.h"

int main(int argc, char **argv) {
    const char *peer = "peer_triangles";
    igraph_t graph;
    peer_load(peer, argc, argv, &graph);
    igraph_vector_t counts;
    peer_check(peer, igraph_vector_init(&counts, 0), "igraph_vector_init");
    double start = peer_now();
    peer_check(peer, igraph_adjacent_triangles(&graph, &counts, igraph_vss_all()),
               "igraph_adjacent_triangles");
    double elapsed = peer_now() - start;
    double sum = igraph_vector_sum(&counts);
    printf("task_s %.6f\ntriangles %.0f\n", elapsed, sum / 3.0);
    igraph_vector_destroy(&counts);
    igraph_destroy(&graph);
    return 0;
}
