/* Shared helpers of the igraph peer programs.
 *
 * Every peer takes one argument, an edge list ("u v" per line, 0-based ids), reads it with
 * igraph_read_graph_edgelist as an undirected graph (n = largest id + 1), runs one task and
 * prints on standard output, one "key value" pair per line:
 *   load_s  <wall seconds of the read>
 *   task_s  <wall seconds of the task>
 *   <result keys of the task>
 * Errors go to standard error as "<peer>: <message>" with exit status 1. */
#ifndef BENCH_PEER_H
#define BENCH_PEER_H

#include <errno.h>
#include <igraph.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static inline double peer_now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static inline void peer_fail(const char *peer, const char *what) {
    fprintf(stderr, "%s: %s\n", peer, what);
    exit(1);
}

static inline void peer_check(const char *peer, igraph_error_t rc, const char *what) {
    if (rc != IGRAPH_SUCCESS) {
        fprintf(stderr, "%s: %s failed: %s\n", peer, what, igraph_strerror(rc));
        exit(1);
    }
}

/* Reads argv[1] into `graph` and prints load_s. */
static inline void peer_load(const char *peer, int argc, char **argv, igraph_t *graph) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s EDGE_LIST\n", peer);
        exit(1);
    }
    igraph_set_error_handler(igraph_error_handler_printignore);
    double start = peer_now();
    FILE *in = fopen(argv[1], "r");
    if (!in) {
        fprintf(stderr, "%s: cannot open %s: %s\n", peer, argv[1], strerror(errno));
        exit(1);
    }
    peer_check(peer, igraph_read_graph_edgelist(graph, in, 0, IGRAPH_UNDIRECTED),
               "igraph_read_graph_edgelist");
    fclose(in);
    printf("load_s %.6f\n", peer_now() - start);
    printf("nodes %" IGRAPH_PRId "\nedges %" IGRAPH_PRId "\n", igraph_vcount(graph),
           igraph_ecount(graph));
    fflush(stdout);
}

#endif
