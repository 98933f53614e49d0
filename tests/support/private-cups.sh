#!/bin/bash
# A private CUPS server in a temporary folder, for tests and the demo: it listens only on a
# unix socket inside the folder, shares nothing and touches no system path.
#
#   eval "$(private-cups.sh start)"        starts one and exports CUPS_DIR, CUPS_SERVER, HOME and
#                                          CUPS_SERVERROOT for its clients (LPDEST and PRINTER unset)
#   private-cups.sh add-printer NAME [--default] [--description TEXT]
#                                          a PDF queue; each job rewrites $CUPS_DIR/out/NAME.pdf
#   private-cups.sh add-folder-printer NAME FOLDER [--default] [--description TEXT]
#                                          a PDF queue that keeps every job as FOLDER/job-ID.pdf
#   private-cups.sh stop                   stops the server of $CUPS_DIR and removes the folder
set -euo pipefail

die() {
  echo "private-cups.sh: $*" >&2
  exit 1
}

# Shell-quotes one word for the lines that `start` prints.
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

need_dir() {
  [[ -n "${CUPS_DIR:-}" && -f "$CUPS_DIR/cupsd.pid" ]] || die "no private server: CUPS_DIR is not set or not ours"
  # The clients of this script talk to that server, whatever the caller's environment says.
  export CUPS_SERVER="$CUPS_DIR/cups.sock" HOME="$CUPS_DIR/home" CUPS_SERVERROOT="$CUPS_DIR/client"
  unset LPDEST PRINTER
}

# Whether the process lives; a zombie that nobody reaps counts as ended.
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ "$state" != Z ]]
}

write_ppd() {
  cat >"$1" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Generic"
*Product: "(PDF File)"
*ModelName: "PDF File"
*ShortNickName: "PDF File"
*NickName: "PDF File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*% The job's PDF passes through unchanged.
*cupsFilter2: "application/pdf application/pdf 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
EOF
}

# The backend of folder queues: keeps each job as its own file in the folder that the device
# URI names (folder:/path, percent-encoded). It runs with the server's own rights, because it
# is mode 0700, so that it may write where the one who started the server may.
write_folder_backend() {
  cat >"$1" <<'EOF'
#!/bin/bash
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo 'direct folder "Unknown" "A folder that keeps every job as a PDF file"'
  exit 0
fi
uri=${DEVICE_URI#folder:}
uri=${uri//+/%2B}
folder=$(printf '%b' "${uri//%/\\x}")
[[ -d "$folder" ]] || { echo "ERROR: no folder $folder" >&2; exit 1; }
job=$1
umask 022
tmp="$folder/.job-$job.part"
if [[ $# -ge 6 ]]; then cat -- "$6" >"$tmp"; else cat >"$tmp"; fi
# Renamed when complete, so that nobody sees half a file.
mv -f -- "$tmp" "$folder/job-$job.pdf"
EOF
  chmod 0700 "$1"
}

# Percent-encodes a path for a device URI.
uri_path() {
  local s=$1 out='' c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case "$c" in
      [A-Za-z0-9/._~-]) out+=$c ;;
      *) out+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  printf '%s' "$out"
}

start() {
  local dir
  dir=$(mktemp -d /tmp/cups.XXXXXX)
  chmod 755 "$dir"  # filters run as lp and must pass through
  mkdir -p "$dir"/{etc,spool,tmp,cache,state,ssl,log,home,client,out,bin/backend}
  chmod 1777 "$dir/tmp"
  # A server-bin of our own: the system's programs plus the folder backend.
  local entry
  for entry in /usr/lib/cups/*; do
    [[ "$(basename "$entry")" == backend ]] || ln -s "$entry" "$dir/bin/"
  done
  for entry in /usr/lib/cups/backend/*; do ln -s "$entry" "$dir/bin/backend/"; done
  write_folder_backend "$dir/bin/backend/folder"
  write_ppd "$dir/pdf-file.ppd"
  : >"$dir/printcap"
  cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/ssl
Printcap $dir/printcap
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup $(id -gn)
EOF
  cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
ErrorPolicy abort-job
<Location />
  Allow localhost
</Location>
EOF
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >>"$dir/log/cupsd.log" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/cupsd.pid"

  local i
  for ((i = 0; i < 1000; i++)); do
    if [[ "$(CUPS_SERVER="$dir/cups.sock" HOME="$dir/home" CUPS_SERVERROOT="$dir/client" LC_ALL=C lpstat -r 2>/dev/null)" == "scheduler is running" ]]; then
      printf 'export CUPS_DIR=%s\n' "$(quote "$dir")"
      printf 'export CUPS_SERVER=%s\n' "$(quote "$dir/cups.sock")"
      printf 'export HOME=%s\n' "$(quote "$dir/home")"
      printf 'export CUPS_SERVERROOT=%s\n' "$(quote "$dir/client")"
      printf 'unset LPDEST PRINTER\n'
      return 0
    fi
    alive "$pid" || break
    sleep 0.01
  done
  kill -TERM "$pid" 2>/dev/null || true
  cat "$dir/log/cupsd.log" "$dir/log/error_log" >&2 2>/dev/null || true
  rm -rf "$dir"
  die "the CUPS server did not start"
}

# lpadmin, without its warning that PPD files are going out of fashion.
admin() {
  local errors status=0
  errors=$(lpadmin "$@" 2>&1) || status=$?
  errors=$(grep -v 'Printer drivers are deprecated' <<<"$errors" || true)
  [[ -z "$errors" ]] || echo "$errors" >&2
  return $status
}

# NAME URI [--default] [--description TEXT]
add_queue() {
  local name=$1 uri=$2 make_default=0 description=''
  shift 2
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --default) make_default=1 ;;
      --description)
        [[ $# -ge 2 ]] || die "--description needs a text"
        description=$2
        shift
        ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  local args=(-p "$name" -E -v "$uri" -P "$CUPS_DIR/pdf-file.ppd")
  [[ -n "$description" ]] && args+=(-D "$description")
  admin "${args[@]}"
  if [[ $make_default -eq 1 ]]; then admin -d "$name"; fi
}

add_printer() {
  [[ $# -ge 1 ]] || die "usage: add-printer NAME [--default] [--description TEXT]"
  need_dir
  local name=$1
  [[ "$name" != */* ]] || die "a printer name has no slash: $name"
  shift
  add_queue "$name" "file://$CUPS_DIR/out/$name.pdf" "$@"
}

add_folder_printer() {
  [[ $# -ge 2 ]] || die "usage: add-folder-printer NAME FOLDER [--default] [--description TEXT]"
  need_dir
  local name=$1 folder=$2
  shift 2
  mkdir -p -- "$folder"
  folder=$(cd -- "$folder" && pwd -P)
  add_queue "$name" "folder:$(uri_path "$folder")" "$@"
}

stop() {
  need_dir
  local pid i
  pid=$(<"$CUPS_DIR/cupsd.pid")
  if kill -TERM "$pid" 2>/dev/null; then
    for ((i = 0; i < 1000; i++)); do
      alive "$pid" || break
      sleep 0.01
    done
    if alive "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
      sleep 0.05
    fi
  fi
  rm -rf -- "$CUPS_DIR"
}

command=${1:-}
[[ $# -gt 0 ]] && shift
case "$command" in
  start) start ;;
  add-printer) add_printer "$@" ;;
  add-folder-printer) add_folder_printer "$@" ;;
  stop) stop ;;
  *) die "usage: $0 start | add-printer NAME [--default] [--description TEXT] | add-folder-printer NAME FOLDER [--default] | stop" ;;
esac
