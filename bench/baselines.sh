#!/usr/bin/env bash
# Per-query means of the index-free baselines (tandor modes b and b2) next to
# the index query (mode o), with ratios, on astro-ph and the planted-clique graph.
#
#   bench/baselines.sh [BUILD_DIR] [WORK_DIR] [SHARED_DATA]
#
# BUILD_DIR (default build) is configured in Release and built; WORK_DIR
# (default /tmp/tandor-baselines-bench) receives the data directories; astro-ph
# is read from SHARED_DATA/astro-ph/graph.txt (default ../shared/data beside the project root) and
# skipped when absent. The planted graph is `gen planted 200000 20000 8 1`.
# Every mode reads the ten queries of the directory's query1.txt (written by
# `gen ... --tandor`); mode o needs the index, so mode t runs first.
# Mode b re-lists the cliques per query: about 1.5 s on astro-ph, 80 s on planted.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
work="${2:-/tmp/tandor-baselines-bench}"
shared="${3:-$root/../shared/data}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 4 --target tandor >/dev/null
"$root/bench/build_gen.sh" "$work/gen"
tandor="$build/tandor/tandor"
gen="$work/gen"

graphs=()
if [ -f "$shared/astro-ph/graph.txt" ]; then
    mkdir -p "$work/astro-ph"
    cp "$shared/astro-ph/graph.txt" "$work/astro-ph/graph.txt"
    "$gen" tandor "$work/astro-ph/" >/dev/null 2>&1
    graphs+=(astro-ph)
else
    echo "$shared/astro-ph/graph.txt is absent: astro-ph skipped" >&2
fi
mkdir -p "$work/planted"
"$gen" planted 200000 20000 8 1 "$work/planted/" --tandor >/dev/null 2>&1
graphs+=(planted)

# The mean printed by one mode: the first number after "avg: " or "agv: ".
mean() { grep -E '^(avg|agv): ' | tail -1 | sed -E 's/^(avg|agv): ([0-9-]+).*/\2/'; }

printf '%-10s %12s %12s %12s %10s %10s\n' graph "o (us)" "b (us)" "b2 (us)" "b/o" "b2/o"
for g in "${graphs[@]}"; do
    dir="$work/$g/"
    "$tandor" "$dir" t >/dev/null 2>&1
    o=$("$tandor" "$dir" o 2>/dev/null | mean)
    b=$("$tandor" "$dir" b 2>/dev/null | mean)
    b2=$("$tandor" "$dir" b2 2>/dev/null | mean)
    # Mode o prints whole microseconds: a mean of 0 means under 1 us, so the
    # ratio is only bounded from below.
    ratio() { awk -v x="$1" -v y="$2" 'BEGIN { if (y > 0) printf "%.1f", x / y; else printf ">%d", x }'; }
    printf '%-10s %12s %12s %12s %10s %10s\n' "$g" "$o" "$b" "$b2" "$(ratio "$b" "$o")" \
        "$(ratio "$b2" "$o")"
done
