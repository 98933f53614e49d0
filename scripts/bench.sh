#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures, each beside its goal. A benchmark whose
# goal is missed does not stop the others; the exit code says whether every goal was met.
# Not part of the tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
VERLINO_BENCHMARKS=ON "$top/scripts/build.sh" "$top/build"
missed=()
for b in pc_bench console_bench terminal_answers_bench zanprint_bench zanview_bench zanprint_follow_bench mutari_startup_bench dir_bench channels_bench; do
  echo "== $b"
  "$top/build/bin/$b" || missed+=("$b")
done
if ((${#missed[@]})); then
  echo "== goal missed, or the benchmark failed: ${missed[*]}"
  exit 1
fi
echo "== every goal met"
