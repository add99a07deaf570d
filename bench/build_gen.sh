#!/usr/bin/env bash
# Builds the benchmark graph generator: bench/build_gen.sh [OUTPUT] (default build-bench/gen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-bench/gen}"
mkdir -p "$(dirname "$out")"
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/bench/gen.cpp" "$root/common/error.cpp" \
  "$root/common/atomic_file.cpp" "$root/common/file_read.cpp" -o "$out"
