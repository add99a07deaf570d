#!/usr/bin/env bash
# Checks that every C and C++ source in the repository is formatted by the
# repository's .clang-format; lists the files that are not and exits 1.
#   scripts/check_format.sh          check
#   scripts/check_format.sh --fix    reformat in place
# The layout depends on clang-format's version: Debian 12's clang-format 14 is
# the one the tree is formatted with (installed when missing and apt is there).
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" > /dev/null; then
        formatter="$candidate"
        break
    fi
done
if [[ -z "$formatter" ]]; then
    if command -v apt-get > /dev/null && [[ "$(id -u)" == 0 ]]; then
        apt-get update > /dev/null
        apt-get install -y clang-format-14 > /dev/null
        formatter=clang-format-14
    else
        echo "check_format: clang-format 14 not found (apt-get install clang-format-14)" >&2
        exit 2
    fi
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ "${1:-}" == "--fix" ]]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi

unformatted=()
for file in "${files[@]}"; do
    if ! "$formatter" --dry-run --Werror "$file" > /dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if (( ${#unformatted[@]} > 0 )); then
    echo "check_format: not formatted by .clang-format (scripts/check_format.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
