#!/usr/bin/env bash
# Remakes the README's pictures from real runs, so that they never go stale:
# - docs/verlino-menu.png: verlino's menu, run on an 80 x 25 pseudo-terminal and read back
#   cell by cell (glyphs and colours), drawn with cairo in DejaVu Sans Mono;
# - docs/printed-page.png: page 1 of the job that verlino prints for C:\usr\bin, the PDF
#   that zanprint writes when no printer is reachable, through pdftoppm.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$top/build"
bin=$top/build/bin
docs=$top/docs
mkdir -p "$docs"

work=$(mktemp -d /tmp/verlino-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT
# No print server: zanprint writes the PDF beside the job.
export CUPS_SERVER=$work/none.sock HOME=$work CUPS_SERVERROOT=$work
unset LPDEST PRINTER COMSPEC
export PATH="$bin:$PATH"
cd "$work"

# The menu as it first stands; then key 1 with the path, Enter to print, a key for
# zanprint's line, Esc to end.
"$bin/screen_picture" "$docs/verlino-menu.png" \
  'wait:(F2) - Anleitung zu Zanopress ausdrucken' shot \
  'send:1' 'wait:Gib den neuen aktuellen Pfad ein' 'send:C:\\usr\\bin\r' \
  'wait:Pfad =   C:\usr\bin' 'send:\r' 'wait:Weiter mit beliebiger Taste' 'send: ' \
  'wait:(F2) - Anleitung zu Zanopress ausdrucken' 'send:\e' 'wait:Tschüß' \
  -- "$bin/verlino"
pdftoppm -png -r 50 -f 1 -l 1 -singlefile text3.pdf "$docs/printed-page"

for picture in "$docs/verlino-menu.png" "$docs/printed-page.png"; do
  size=$(stat -c %s "$picture")
  echo "$picture: $size bytes"
  if [ "$size" -ge 102400 ]; then
    echo "pictures.sh: $picture is not under 100 KB" >&2
    exit 1
  fi
done
