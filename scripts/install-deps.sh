#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, if anything is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format libgtest-dev libgmock-dev
  # verlino's terminal tests
  libvterm-dev
  # the fuzz targets: clang with libFuzzer and the sanitizers' run time
  clang libclang-rt-14-dev
  # the print system: PDF with cairo, CUPS, the font with every CP437 glyph
  libcairo2-dev libfreetype-dev libcups2-dev fonts-dejavu-core
  # a private CUPS server for the print tests and the demo
  cups-daemon cups-client cups-core-drivers poppler-utils qpdf
  # mutari: FLTK and its GUI tests under Xvfb
  libfltk1.3-dev xvfb x11-utils xdotool imagemagick
  # a window manager for the placement test of mutari's dialog
  openbox
  # benchmark peers (cups-filters for its texttopdf filter)
  enscript ghostscript cups-filters
  # the manual pages and their check, the Debian package (CPack: strip, file, dpkg-shlibdeps)
  man-db groff-base bsdextrautils binutils file dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

# Another package manager (automatic updates, a trigger still at work) may hold apt's locks
# for a while: wait for it, up to lock_wait seconds, and say what is waited for. apt-get
# waits for dpkg's locks itself (DPkg::Lock::Timeout), not for that of the package lists.
lock_wait=600
lists_lock=/var/lib/apt/lists/lock
dpkg_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock)

# "FILE (COMMAND, process PID)" for each of the files that a process holds a lock on.
holders() {
  lslocks -n -r -o PATH,COMMAND,PID | awk -v files=" $* " 'index(files, " " $1 " ") {
    print $1 " (" $2 ", process " $3 ")" }' | sort -u
}

say_waiting() {
  holders "$@" | while read -r held; do
    echo "Waiting up to $lock_wait s for another package manager to let go of $held"
  done
}

wait_for_lists() {
  say_waiting "$lists_lock"
  local start=$SECONDS
  while [ -n "$(holders "$lists_lock")" ]; do
    if ((SECONDS - start >= lock_wait)); then
      echo "Gave up after $lock_wait s: $(holders "$lists_lock")" >&2
      return 1
    fi
    sleep 1
  done
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
wait_for_lists
apt-get update -qq
say_waiting "${dpkg_locks[@]}"
apt-get install -y -qq -o DPkg::Lock::Timeout="$lock_wait" --no-install-recommends "${missing[@]}" >/dev/null
