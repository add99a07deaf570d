#!/usr/bin/env bash
# One trusssearch query against igraph's trussness, side by side in one run.
#
#   bench/truss_vs_igraph.sh [WORKDIR] [SHARED_DATA]
#
# For each graph (the planted-clique graph of bench/gen, and as-22july06 from
# SHARED_DATA, default ../shared/data beside the project root, when it is there) it runs the igraph
# peer (igraph_trussness over the whole graph, wall seconds) and then
# trusssearch on two queries: k = the largest trussness, whose bounded
# decomposition peels every level, and k = 3. trusssearch's time is the
# processor time it reports in truss_query.csv (truss reset, decomposition and
# search; the graph load is not included). The last column is ours / igraph
# for the query with the largest k. Graphs under a million edges run both
# sides five times and keep the fastest. Needs libigraph-dev and pkg-config
# (scripts/install_bench_deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/build-bench/truss}"
shared="${2:-$root/../shared/data}"
out="$root/build-bench"

cmake -S "$root" -B "$out/suite" -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF >/dev/null
cmake --build "$out/suite" --target trusssearch -j 4 >/dev/null
"$root/bench/build_gen.sh" "$out/gen"
make -s -C "$root/bench/peers" OUT="$out/peers" >/dev/null

mkdir -p "$work"
graphs=()
if [ ! -f "$work/planted/graph.txt" ]; then
  mkdir -p "$work/planted"
  "$out/gen" planted 200000 20000 8 1 "$work/planted/" >/dev/null
fi
graphs+=(planted)
if [ -f "$shared/as-22july06/graph.txt" ]; then
  mkdir -p "$work/as-22july06"
  cp "$shared/as-22july06/graph.txt" "$work/as-22july06/graph.txt"
  graphs+=(as-22july06)
else
  echo "$shared/as-22july06/graph.txt absent: as-22july06 skipped"
fi

value() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
# The smallest of the task times in peer outputs $@.
min_task() { awk '$1 == "task_s" && (best == "" || $2 < best) { best = $2 } END { print best }' "$@"; }
# The smallest running time (ms) over the CSV rows whose k is $1.
min_ms() { awk -F, -v k="$1" 'NR > 1 && $2 == k && (best == "" || $4 < best) { best = $4 }
  END { print best }' "$2"; }

printf '%-12s %10s %9s %7s %11s %12s %12s %11s %7s\n' graph edges max_truss repeats \
  igraph_s ours_kmax_s ours_k3_s communities ratio
for name in "${graphs[@]}"; do
  dir="$work/$name/"
  "$out/peers/peer_trussness" "$dir/graph.txt" >"$work/$name.igraph.1"
  edges="$(value edges "$work/$name.igraph.1")"
  # Small graphs take milliseconds: repeat both sides and keep the fastest run.
  repeats=1
  [ "$edges" -lt 1000000 ] && repeats=5
  for r in $(seq 2 "$repeats"); do
    "$out/peers/peer_trussness" "$dir/graph.txt" >"$work/$name.igraph.$r"
  done
  kmax="$(value max_truss "$work/$name.igraph.1")"
  node="$(value truss_node "$work/$name.igraph.1")"
  rm -rf "$dir/trusscom" "$dir/truss_query.csv"
  for r in $(seq "$repeats"); do printf '%s %s\n%s 3\n' "$node" "$kmax" "$node"; done \
    >"$dir/truss_querynodes.txt"
  "$out/suite/trusssearch/trusssearch" "$dir" >/dev/null
  csv="$dir/truss_query.csv"
  awk -v name="$name" -v edges="$edges" -v kmax="$kmax" -v repeats="$repeats" \
    -v ig="$(min_task "$work/$name".igraph.*)" -v a="$(min_ms "$kmax" "$csv")" \
    -v b="$(min_ms 3 "$csv")" -v c="$(sed -n 2p "$csv" | awk -F, '{ print $3 }')" \
    'BEGIN { printf "%-12s %10d %9d %7d %11.3f %12.3f %12.3f %11d %7.3f\n", name, edges, kmax,
             repeats, ig, a / 1000, b / 1000, c, a / 1000 / ig }'
done
