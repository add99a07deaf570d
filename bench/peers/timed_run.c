/* Runs one command and reports its whole-process wall time and peak resident memory.
 *
 *     timed_run REPORT AS_LIMIT_BYTES COMMAND [ARG...]
 *
 * Sets the address-space limit (0: none), forks, execs COMMAND with the same standard
 * streams and waits for it. Then writes to REPORT one line "<wall seconds> <peak RSS KiB>
 * <status>", the wall time taken from just before the fork to just after the wait (a
 * nanosecond clock, unlike GNU time's hundredths) and status being the exit code, or minus
 * the signal number. Exits with the command's exit code (128 + signal when killed).
 * Unlike timing from a Python parent, the peak counts the command's pages only. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: timed_run REPORT AS_LIMIT_BYTES COMMAND [ARG...]\n");
        return 2;
    }
    unsigned long long limit = strtoull(argv[2], NULL, 10);
    if (limit > 0) {
        struct rlimit rl = {(rlim_t)limit, (rlim_t)limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) {
            fprintf(stderr, "timed_run: setrlimit: %s\n", strerror(errno));
            return 2;
        }
    }
    double start = now();
    pid_t pid = fork();
    if (pid < 0) {
        fprintf(stderr, "timed_run: fork: %s\n", strerror(errno));
        return 2;
    }
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        fprintf(stderr, "timed_run: cannot run %s: %s\n", argv[3], strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            fprintf(stderr, "timed_run: wait4: %s\n", strerror(errno));
            return 2;
        }
    }
    double wall = now() - start;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    FILE *out = fopen(argv[1], "w");
    if (!out) {
        fprintf(stderr, "timed_run: cannot open %s: %s\n", argv[1], strerror(errno));
        return 2;
    }
    fprintf(out, "%.6f %ld %d\n", wall, usage.ru_maxrss, code);
    fclose(out);
    return code >= 0 ? code : 128 - code;
}
