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

# Installs what is missing (as root, through sudo where it is there), then builds. sudo
# asks for a password only when something is missing.
deps=$top/scripts/install-deps.sh
if [ "$(id -u)" -eq 0 ]; then
  "$deps"
elif ! "$deps" 2>/dev/null; then
  if command -v sudo >/dev/null; then sudo "$deps"; else "$deps"; fi
fi
"$top/scripts/build.sh" "$top/build"

run_dir=${VERLINO_RUN_DIR:-$top/run}
mkdir -p "$run_dir"
cp "$bin/anleit.txt" "$run_dir/anleit.txt"
export PATH="$bin:$PATH"
cd "$run_dir"

# verlino puts the terminal's modes back itself; should it be killed, this does.
tty_modes=$(stty -g)
cups="$top/tests/support/private-cups.sh"
server_started=0
finish() {
  stty "$tty_modes" 2>/dev/null || true
  if [ "$server_started" -eq 1 ]; then "$cups" stop >/dev/null 2>&1 || true; fi
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM

notice=""
# zanprint says whether the printer that it would print on is reachable.
if ! zanprint --check >/dev/null 2>&1; then
  printed=$run_dir/gedruckt
  mkdir -p "$printed"
  # The server's programs live in the administrator's folders, off an ordinary user's PATH.
  export PATH="$PATH:/usr/sbin:/sbin"
  # The server's clients get a HOME of their own; the display's key stays where it was.
  if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-}/.Xauthority" ]; then export XAUTHORITY=$HOME/.Xauthority; fi
  if server=$("$cups" start); then
    eval "$server"
    server_started=1
    "$cups" add-folder-printer Verlino-PDF "$printed" --default >/dev/null
    notice="Kein Drucker erreichbar: Gedrucktes landet für diesen Lauf als PDF in $printed/"
  else
    notice="Kein Drucker erreichbar: zanprint legt Gedrucktes als PDF neben den Druckauftrag in $run_dir/"
  fi
  echo "$notice"
fi
status=0
verlino || status=$?
if [ -n "$notice" ]; then echo "$notice"; fi
exit $status
