#!/usr/bin/env bash
# The built manual pages in FOLDER: each renders through man without a warning, shows its
# sections, and names the settings that its program reads (and no other program's).
set -uo pipefail
folder=$1
status=0

# page | what it must name | what it must not name
cases=(
  "verlino|COMSPEC VERLINO_DRIVE_X VERLINO_ESC_DELAY_MS VERLINO_CHARSET lib/verlino/command.com share/verlino/anleit.txt text3.tmp --help --version|ZANOPRESS_TIMEOUT MUTARI_DEBUG"
  "zanview|VERLINO_ESC_DELAY_MS VERLINO_DRIVE_X VERLINO_CHARSET share/verlino TEXT3.TMP --help --version|COMSPEC ZANOPRESS_TIMEOUT MUTARI_DEBUG"
  "zanprint|LPDEST PRINTER CUPS_SERVER ZANOPRESS_TIMEOUT VERLINO_DRIVE_X VERLINO_CHARSET text3.pdf text3-2.pdf share/verlino TEXT3.TMP --pdf --check --help --version|COMSPEC MUTARI_DEBUG VERLINO_ESC_DELAY_MS"
  "mutari|DISPLAY LPDEST PRINTER CUPS_SERVER ZANOPRESS_TIMEOUT MUTARI_DEBUG --help --version|COMSPEC VERLINO_ESC_DELAY_MS"
)
for c in "${cases[@]}"; do
  IFS='|' read -r page wanted unwanted <<<"$c"
  file=$folder/$page.1.gz
  if ! gzip -t "$file" 2>/dev/null; then
    echo "FAIL $page: $file is no gzip file"
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | col -b)
  if [ -n "$warnings" ]; then
    echo "FAIL $page: man warns:"
    echo "$warnings"
    status=1
  fi
  for section in BEZEICHNUNG ÜBERSICHT BESCHREIBUNG OPTIONEN UMGEBUNG EXIT-STATUS "SIEHE AUCH"; do
    grep -q "^$section" <<<"$text" || { echo "FAIL $page: no section $section"; status=1; }
  done
  grep -q "^ *$page - " <<<"$text" || { echo "FAIL $page: the name line does not name $page"; status=1; }
  for word in $wanted; do
    grep -qF -- "$word" <<<"$text" || { echo "FAIL $page: does not name $word"; status=1; }
  done
  for word in $unwanted; do
    if grep -qF -- "$word" <<<"$text"; then echo "FAIL $page: names $word, which $page does not read"; status=1; fi
  done
done
[ $status -eq 0 ] && echo "4 manual pages render cleanly and name their settings"
exit $status
