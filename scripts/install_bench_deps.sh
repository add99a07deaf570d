#!/usr/bin/env bash
# Installs the Debian packages that the benchmarks need (run as root):
#   libigraph-dev   igraph 0.10, the peer library of bench/peers/
#   pkg-config      finds igraph's compile and link flags
#   g++, cmake      build the generator, the peers and the suite in Release
#   libbenchmark-dev  Google Benchmark, for the kernel benchmarks (-DSUITE_BENCH=ON)
#   python3         runs bench/compare
#   python3-networkx  the networkx peer of mode q (bench/peers/nx_cpm_query.py)
#   time, util-linux  GNU time (peak RSS of each run) and prlimit (memory limit)
# Idempotent: apt-get skips packages that are already installed.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
  libigraph-dev pkg-config g++ cmake make libbenchmark-dev python3 python3-networkx time \
  util-linux
