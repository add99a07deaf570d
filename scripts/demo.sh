#!/usr/bin/env bash
# Runs the pipeline on the bundled sample network in a scratch data directory
# under the build folder (never inside the tracked tree).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp "$root/data/netscience/graph.txt" "$demo/graph.txt"
echo "demo data directory: $demo/"
