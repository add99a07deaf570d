#!/usr/bin/env bash
# Installs the Debian packages that the tests use beyond the build (run as root):
#   strace      holds a rename back while the signal tests send SIGTERM and SIGINT
#               (tests/faults/process_test.py; those cases skip without it)
#   util-linux  setpriv (runs a case as the user nobody) and prlimit
# Idempotent: apt-get skips packages that are already installed.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends strace util-linux
