#!/usr/bin/env bash
# Holds every C++ source of the project to the table of layers in cmake/layers.txt: a file
# includes only the folders that its layer may include. Names each file and include that
# breaks it, and fails then.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

declare -A allowed=() system_code=()
while read -r folder rest; do
  [[ -z $folder || $folder == \#* ]] && continue
  if [[ $folder == *\* ]]; then
    folder=${folder%\*}
    system_code[$folder]=1
  fi
  allowed[$folder]=" $rest "
done <cmake/layers.txt

# The row of a path, in `row`: the deepest folder of the table that holds it; found once a folder.
declare -A row_of_folder=()
find_row() {
  local dir=${1%/*} best=""
  [[ $1 == */* ]] || dir=.
  if [[ -z ${row_of_folder[$dir]+set} ]]; then
    for folder in "${!allowed[@]}"; do
      if [[ $1 == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
    done
    row_of_folder[$dir]=$best
  fi
  row=${row_of_folder[$dir]}
}

# In `part`: "tests", "fuzz" or "detail" when the path lies in that part of its row, "" otherwise.
find_part() {
  local rest=${1#"$2"/}
  part=""
  case $rest in tests/* | fuzz/* | detail/*) part=${rest%%/*} ;; esac
}

failures=0
fail() {
  echo "layers: $1" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  find_row "$file"
  if [[ -z $row ]]; then
    fail "$file: its folder has no row in cmake/layers.txt"
    continue
  fi
  find_part "$file" "$row"
  own_row=$row own_part=$part
  is_test=0
  [[ $part == tests || $part == fuzz ]] && is_test=1
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      # The system's own code: standard C++ headers have neither a suffix nor a folder.
      if [[ -n ${system_code[$row]:-} && $is_test == 0 && ($header == */* || $header == *.*) ]]; then
        fail "$file:$number: <$header> is no standard C++ header; $row is the system's own code"
      fi
      continue
    fi
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    if [[ ! -f $header ]]; then
      fail "$file:$number: \"$header\" names no file from the project's top"
      continue
    fi
    find_row "$header"
    to=$row
    find_part "$header" "$to"
    to_part=$part
    row=$own_row part=$own_part
    if [[ -z $to ]]; then
      fail "$file:$number: \"$header\" lies in a folder that has no row in cmake/layers.txt"
      continue
    fi
    # Test helpers serve the tests of their layer and of the layers above it, never its code.
    if [[ ($to_part == tests || $to_part == fuzz) && $is_test == 0 ]]; then
      fail "$file:$number: \"$header\" is of $to/$to_part, which only tests include"
      continue
    fi
    if [[ $to == "$row" ]]; then
      continue # its own layer, its tests and its inside
    fi
    if [[ $to_part == detail ]]; then
      fail "$file:$number: \"$header\" is the inside of $to"
      continue
    fi
    ok=0
    [[ ${allowed[$row]} == *" $to "* ]] && ok=1
    if [[ $is_test == 1 && ($to == tests/support || $to == tests/pty) ]]; then ok=1; fi
    if [[ $ok == 0 ]]; then
      fail "$file:$number: \"$header\" is of $to${to_part:+/$to_part}, which $row${part:+/$part} may not include"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)

# The README's code map: a row for every folder of the table, whose "May use" cell is that
# folder's row, and no file named that does not exist; so the map cannot drift from the tree.
declare -A mapped=()
in_map=0
number=0
while IFS= read -r line; do
  number=$((number + 1))
  if [[ $line == "## "* ]]; then
    in_map=0
    [[ $line == "## Code map" ]] && in_map=1
    continue
  fi
  [[ $in_map == 1 ]] || continue
  if [[ $line =~ ^\|\ \`([^\`]+)/\`\ \|([^|]*)\| ]]; then
    folder=${BASH_REMATCH[1]}
    uses=$(grep -o '`[^`]*`' <<<"${BASH_REMATCH[2]}" | tr -d '`' | sort | tr '\n' ' ' || true)
    if [[ -z ${allowed[$folder]+set} ]]; then
      fail "README.md:$number: the code map names $folder/, which has no row in cmake/layers.txt"
      continue
    fi
    mapped[$folder]=1
    row_uses=$(tr ' ' '\n' <<<"${allowed[$folder]}" | grep -v '^$' | sort | tr '\n' ' ' || true)
    if [[ $uses != "$row_uses" ]]; then
      fail "README.md:$number: the code map says $folder/ may use '${uses% }', cmake/layers.txt '${row_uses% }'"
    fi
  fi
  for name in $(grep -o '`[^` ]*/[^` ]*\.[a-z]*`' <<<"$line" | tr -d '`' || true); do
    [[ -e $name ]] || fail "README.md:$number: the code map names $name, which does not exist"
  done
done <README.md
for folder in "${!allowed[@]}"; do
  [[ -n ${mapped[$folder]:-} ]] || fail "README.md: the code map has no row for $folder/ of cmake/layers.txt"
done

if [[ $failures -gt 0 ]]; then
  echo "layers: $failures fault(s) against cmake/layers.txt" >&2
  exit 1
fi
echo "layers: every include keeps to cmake/layers.txt, and the README's code map to both"
