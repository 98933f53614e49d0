#!/usr/bin/env bash
# Builds everything into build/ (or the folder given), installing what is missing first.
# VERLINO_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# VERLINO_WERROR=ON fails on any warning, VERLINO_BENCHMARKS=ON builds the benchmarks too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$dir" -G Ninja -DVERLINO_SANITIZE="${VERLINO_SANITIZE:-OFF}" \
  -DVERLINO_WERROR="${VERLINO_WERROR:-OFF}" -DVERLINO_BENCHMARKS="${VERLINO_BENCHMARKS:-OFF}" >/dev/null
cmake --build "$dir"
