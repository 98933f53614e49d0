#!/usr/bin/env bash
# Builds the Debian package build/verlino_VERSION_ARCH.deb (CPack over the install rules,
# without the sanitizers) and prints its path as the last line. Installs what is missing
# first, as the build does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build
VERLINO_SANITIZE=OFF "$top/scripts/build.sh" "$dir"
log=$(cpack --config "$dir/CPackConfig.cmake" -B "$dir")
echo "$log"
# CPack's line "CPack: - package: PATH generated."
package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log" | tail -n 1)
if [ -z "$package" ] || [ ! -f "$package" ]; then
  echo "package.sh: CPack made no package" >&2
  exit 1
fi
echo "$package"
