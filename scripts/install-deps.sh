#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, if anything is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format libgtest-dev libgmock-dev libbenchmark-dev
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
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
