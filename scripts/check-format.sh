#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says; names each file that is
# not (clang-format -i FILE mends it) and fails then.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
unformatted=$(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  xargs -0 -r -n 16 -P "$(nproc)" sh -c \
    'for f; do [ ! -f "$f" ] || clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ |
  sort -u)
if [[ -n $unformatted ]]; then
  while IFS= read -r file; do echo "format: $file is not formatted (clang-format -i $file)" >&2; done <<<"$unformatted"
  exit 1
fi
echo "format: every C++ source is formatted"
