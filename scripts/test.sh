#!/usr/bin/env bash
# Checks the format of every C++ source and the table of layers (cmake/layers.txt), then
# builds with warnings as errors and runs every test: once as built for use, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; builds the Debian package; then runs each
# fuzz target for a few seconds (a clang build of the fuzz targets alone in build-fuzz/).
# Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# The guardrails first: the format, the table of layers; then builds in which a warning fails.
status=0
"$top/scripts/check-format.sh" || status=1
"$top/scripts/check-layers.sh" || status=1
[[ $status == 0 ]] || exit 1
export VERLINO_WERROR=ON
"$top/scripts/build.sh" "$top/build"
VERLINO_SANITIZE=ON "$top/scripts/build.sh" "$top/build-sanitize"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DVERLINO_FUZZ=ON -DVERLINO_WERROR=ON >/dev/null
cmake --build "$top/build-fuzz" --target fuzz_targets

# The package script ends with the package's path (its contents are checked by a test).
echo "== the Debian package"
package=$("$top/scripts/package.sh" | tail -n 1) || package=""
if [[ -f $package && $package == "$top/build/verlino_"*.deb ]]; then
  echo "$package"
else
  echo "package.sh did not end with the path of build/verlino_*.deb: '$package'"
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for dir in build build-sanitize; do
  echo "== tests in $dir"
  ctest --test-dir "$top/$dir" --output-on-failure -j "$jobs" --timeout 300 || status=1
done
echo "== fuzz targets in build-fuzz"
ctest --test-dir "$top/build-fuzz" --output-on-failure -j "$jobs" --timeout 120 -L fuzz || status=1
exit $status
