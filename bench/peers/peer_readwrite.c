/* igraph peer: read an edge list and write it back (igraph_write_graph_edgelist) to the
 * file given as second argument, default "<input>.igraph.txt". The task time is the write. */
#include "peer.h"

int main(int argc, char **argv) {
    const char *peer = "peer_readwrite";
    igraph_t graph;
    char out_path[4096];
    if (argc == 3) {
        snprintf(out_path, sizeof out_path, "%s", argv[2]);
        argc = 2;
    } else if (argc == 2) {
        snprintf(out_path, sizeof out_path, "%s.igraph.txt", argv[1]);
    }
    peer_load(peer, argc, argv, &graph);
    double start = peer_now();
    FILE *out = fopen(out_path, "w");
    if (!out) {
        fprintf(stderr, "%s: cannot create %s: %s\n", peer, out_path, strerror(errno));
        return 1;
    }
    peer_check(peer, igraph_write_graph_edgelist(&graph, out), "igraph_write_graph_edgelist");
    if (fclose(out) != 0) peer_fail(peer, "cannot write the output file");
    printf("task_s %.6f\n", peer_now() - start);
    igraph_destroy(&graph);
    return 0;
}
