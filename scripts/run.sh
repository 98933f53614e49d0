#!/usr/bin/env bash
# Installs what is missing, builds, installs the programs into a staging folder
# (build/stage, as the package lays them out under /usr) and starts that verlino on this
# terminal, in a working folder of its own (run/ beside the sources, or $VERLINO_RUN_DIR)
# that holds the print job files. Only the staged bin/ joins PATH: the four programs are
# reachable there, the command interpreter and the manual are found from them, exactly
# as a user of the package meets them. Where no printer is reachable, a private print
# server with a printer that writes PDF files into the working folder serves this run and
# is stopped afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$top/build/stage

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
rm -rf "$stage"
cmake --install "$top/build" --prefix "$stage" >/dev/null

run_dir=${VERLINO_RUN_DIR:-$top/run}
mkdir -p "$run_dir"
export PATH="$stage/bin:$PATH"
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
    notice="Kein Drucker erreichbar: zanprint legt Gedrucktes als PDF in $run_dir/ ab"
  fi
  echo "$notice"
fi
# The PDFs that this run prints (the private printer's and zanprint's own beside the job),
# listed at the end: everything there before stays, nothing is replaced.
pdfs() { find "$run_dir" -maxdepth 2 -type f -name '*.pdf' 2>/dev/null | LC_ALL=C sort; }
pdfs_before=$(pdfs)
status=0
verlino || status=$?
if [ -n "$notice" ]; then echo "$notice"; fi
new_pdfs=$(LC_ALL=C comm -13 <(printf '%s\n' "$pdfs_before") <(pdfs))
if [ -n "$new_pdfs" ]; then
  echo "Gedruckt in diesem Lauf:"
  while IFS= read -r pdf; do echo "  $pdf"; done <<<"$new_pdfs"
fi
exit $status
