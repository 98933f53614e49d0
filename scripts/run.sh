#!/usr/bin/env bash
# Installs what is missing, builds, and starts verlino on this terminal, in a working folder of its
# own (run/ beside the sources, or $VERLINO_RUN_DIR) that holds the manual anleit.txt and
# the print job files. The built tools are on PATH, so the menu finds them as the DOS
# system would. Where no printer is reachable, a private print server with a printer that
# writes PDF files into the working folder serves this run and is stopped afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/bin

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "verlino braucht ein Terminal (Ein- und Ausgabe)." >&2
  exit 1
fi

# Installs what is missing (as root, through sudo where it is there), then builds.
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo "$top/scripts/install-deps.sh"
else
  "$top/scripts/install-deps.sh"
fi
"$top/scripts/build.sh" "$top/build"

run_dir=${VERLINO_RUN_DIR:-$top/run}
mkdir -p "$run_dir"
cp "$bin/anleit.txt" "$run_dir/anleit.txt"
export PATH="$bin:$PATH"
cd "$run_dir"

# zanprint says whether the printer that it would print on is reachable.
if zanprint --check >/dev/null 2>&1; then
  exec verlino
fi

printed=$run_dir/gedruckt
mkdir -p "$printed"
cups="$top/tests/support/private-cups.sh"
eval "$("$cups" start)"
trap '"$cups" stop >/dev/null 2>&1 || true' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
"$cups" add-folder-printer Verlino-PDF "$printed" --default >/dev/null
notice="Kein Drucker erreichbar: Gedrucktes landet für diesen Lauf als PDF in $printed/"
echo "$notice"
status=0
verlino || status=$?
echo "$notice"
exit $status
