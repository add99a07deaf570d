#!/usr/bin/env bash
# Installs the Debian packages that the build and `make test` use, when apt-get
# is there and we are root; otherwise names the missing ones and goes on (the
# build works without the compression libraries: graphprep then refuses that
# format's files with a message naming the package).
#   g++, cmake, make, python3   the build and the test scripts
#   libgtest-dev                the unit tests
#   zlib1g-dev, libbz2-dev, liblzma-dev, libzstd-dev
#                               graphprep reads gzip, bzip2, xz and zstd graph.txt
# Idempotent: only missing packages are installed.
set -euo pipefail
packages=(g++ cmake make python3 libgtest-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} == 0 )); then
  exit 0
fi
if command -v apt-get > /dev/null && [[ "$(id -u)" == 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update > /dev/null
  apt-get install -y --no-install-recommends "${missing[@]}" > /dev/null
else
  echo "install_build_deps: missing ${missing[*]} (apt-get install ${missing[*]})" >&2
fi
