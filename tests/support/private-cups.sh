#!/bin/bash
# A private CUPS server in a temporary folder, for tests and the demo: it listens on a unix
# socket inside the folder (and, when asked, on a free TCP port of the loopback address, as a
# print server on another machine would), and touches no system path.
#
#   eval "$(private-cups.sh start [--tcp])"
#                                          starts one and exports CUPS_DIR, CUPS_SERVER, HOME and
#                                          CUPS_SERVERROOT for its clients (LPDEST and PRINTER
#                                          unset); with --tcp also CUPS_TCP=127.0.0.1:PORT
#   private-cups.sh add-printer NAME [OPTIONS]
#                                          a PDF queue; each job rewrites $CUPS_DIR/out/NAME.pdf
#   private-cups.sh add-folder-printer NAME FOLDER [OPTIONS] [--delay SECONDS]
#                                          a PDF queue that keeps every job in FOLDER as
#                                          DATE_TIME_job-ID_TITLE.pdf, never replacing a file,
#                                          taking SECONDS for each
#   private-cups.sh add-forward-printer NAME URI [OPTIONS]
#                                          a queue that forwards each job by IPP to URI, the queue
#                                          of another server (ipp://127.0.0.1:PORT/printers/NAME)
#   private-cups.sh stop                   stops the server of $CUPS_DIR and removes the folder
#
# OPTIONS: --default (the server's default), --description TEXT, --shared (offered to other
# machines), --media KEYWORD (the default paper: A4, Letter, Legal, A5).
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
*PageSize Legal/Legal: "<</PageSize[612 1008]/ImagingBBox null>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion Legal/Legal: "<</PageSize[612 1008]/ImagingBBox null>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*ImageableArea Legal/Legal: "0 0 612 1008"
*ImageableArea A5/A5: "0 0 420 595"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*PaperDimension Legal/Legal: "612 1008"
*PaperDimension A5/A5: "420 595"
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
delay=0
if [[ "$uri" == *'?delay='* ]]; then
  delay=${uri##*\?delay=}
  uri=${uri%\?delay=*}
fi
uri=${uri//+/%2B}
folder=$(printf '%b' "${uri//%/\\x}")
[[ -d "$folder" ]] || { echo "ERROR: no folder $folder" >&2; exit 1; }
job=$1
sleep "$delay"
umask 022
tmp="$folder/.job-$job.part"
if [[ $# -ge 6 ]]; then cat -- "$6" >"$tmp"; else cat >"$tmp"; fi
# Named by the time, the job's number and its title, so that jobs of different runs of a
# server (whose numbers start at 1 again) never meet; a name that is taken all the same is
# never replaced: the file gets the next free "-N".
title=${3:-}
title=${title%.pdf}
safe=$(printf '%s' "$title" | LC_ALL=C tr -c 'A-Za-z0-9._-' '_' | cut -c1-60)
base="$folder/$(date +%Y-%m-%d_%H-%M-%S)_job-$job${safe:+_$safe}"
name="$base.pdf"
n=2
# A hard link is made whole or not at all, and never over a file that is there.
until ln -- "$tmp" "$name" 2>/dev/null; do
  [[ -e "$name" ]] || { rm -f -- "$tmp"; echo "ERROR: cannot write $name" >&2; exit 1; }
  name="$base-$n.pdf"
  n=$((n + 1))
done
rm -f -- "$tmp"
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
  local tcp=0
  [[ "${1:-}" == --tcp ]] && tcp=1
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
  local attempt port='' pid
  # A TCP port is taken as free when nothing listens on it; should another program take it
  # first, the server starts again on another.
  for ((attempt = 0; attempt < 10; attempt++)); do
    [[ $tcp -eq 1 ]] && port=$(free_port)
    {
      echo "Listen $dir/cups.sock"
      [[ -n "$port" ]] && echo "Listen 127.0.0.1:$port"
      cat <<EOF
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
ErrorPolicy abort-job
<Location />
  Allow localhost
</Location>
EOF
    } >"$dir/etc/cupsd.conf"
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >>"$dir/log/cupsd.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/cupsd.pid"
    if ready "$dir" "$pid" "$port"; then
      printf 'export CUPS_DIR=%s\n' "$(quote "$dir")"
      printf 'export CUPS_SERVER=%s\n' "$(quote "$dir/cups.sock")"
      printf 'export HOME=%s\n' "$(quote "$dir/home")"
      printf 'export CUPS_SERVERROOT=%s\n' "$(quote "$dir/client")"
      [[ -n "$port" ]] && printf 'export CUPS_TCP=%s\n' "$(quote "127.0.0.1:$port")"
      printf 'unset LPDEST PRINTER\n'
      return 0
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n "$port" ]] || break
  done
  cat "$dir/log/cupsd.log" "$dir/log/error_log" >&2 2>/dev/null || true
  rm -rf "$dir"
  die "the CUPS server did not start"
}

# A TCP port from the range that no service claims, on which nothing listens now.
free_port() {
  local used=' ' line fields port
  for table in /proc/net/tcp /proc/net/tcp6; do
    [[ -r $table ]] || continue
    while read -r line; do
      read -ra fields <<<"$line"
      # Listening sockets (state 0A): the port is the hex number after the address.
      [[ "${fields[3]}" == 0A ]] && used+="$((16#${fields[1]##*:})) "
    done < <(tail -n +2 "$table")
  done
  while :; do
    port=$((20000 + RANDOM % 30000))
    [[ "$used" == *" $port "* ]] || break
  done
  echo "$port"
}

# DIR PID [PORT]: waits until the server of DIR answers on its socket (and on PORT).
ready() {
  local dir=$1 pid=$2 port=${3:-} i
  for ((i = 0; i < 1000; i++)); do
    if [[ "$(CUPS_SERVER="$dir/cups.sock" HOME="$dir/home" CUPS_SERVERROOT="$dir/client" LC_ALL=C lpstat -r 2>/dev/null)" == "scheduler is running" ]]; then
      [[ -z "$port" ]] && return 0
      [[ "$(CUPS_SERVER="127.0.0.1:$port" HOME="$dir/home" CUPS_SERVERROOT="$dir/client" LC_ALL=C lpstat -r 2>/dev/null)" == "scheduler is running" ]]
      return
    fi
    alive "$pid" || return 1
    sleep 0.01
  done
  return 1
}

# lpadmin, without its warning that PPD files are going out of fashion.
admin() {
  local errors status=0
  errors=$(lpadmin "$@" 2>&1) || status=$?
  errors=$(grep -v 'Printer drivers are deprecated' <<<"$errors" || true)
  [[ -z "$errors" ]] || echo "$errors" >&2
  return $status
}

# NAME URI [OPTIONS]
add_queue() {
  local name=$1 uri=$2 make_default=0 args=()
  shift 2
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --default) make_default=1 ;;
      --shared) args+=(-o printer-is-shared=true) ;;
      --description | --media)
        [[ $# -ge 2 ]] || die "$1 needs a value"
        if [[ $1 == --media ]]; then args+=(-o "PageSize=$2"); else args+=(-D "$2"); fi
        shift
        ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  admin -p "$name" -E -v "$uri" -P "$CUPS_DIR/pdf-file.ppd" "${args[@]}"
  if [[ $make_default -eq 1 ]]; then admin -d "$name"; fi
}

add_printer() {
  [[ $# -ge 1 ]] || die "usage: add-printer NAME [OPTIONS]"
  need_dir
  local name=$1
  [[ "$name" != */* ]] || die "a printer name has no slash: $name"
  shift
  add_queue "$name" "file://$CUPS_DIR/out/$name.pdf" "$@"
}

add_folder_printer() {
  [[ $# -ge 2 ]] || die "usage: add-folder-printer NAME FOLDER [OPTIONS] [--delay SECONDS]"
  need_dir
  local name=$1 folder=$2 delay='' options=()
  shift 2
  while [[ $# -gt 0 ]]; do
    if [[ $1 == --delay && $# -ge 2 ]]; then
      delay="?delay=$2"
      shift 2
    else
      options+=("$1")
      shift
    fi
  done
  mkdir -p -- "$folder"
  folder=$(cd -- "$folder" && pwd -P)
  add_queue "$name" "folder:$(uri_path "$folder")$delay" "${options[@]}"
}

add_forward_printer() {
  [[ $# -ge 2 ]] || die "usage: add-forward-printer NAME URI [OPTIONS]"
  need_dir
  local name=$1 uri=$2
  shift 2
  add_queue "$name" "$uri" "$@"
}

# Ends what the server started and left running: a backend that forwards to a server that has
# gone retries for minutes, each in a process group of its own, and outlives a killed server.
# They are known by the server root that the server gives each of them.
end_leftovers() {
  local environ pid
  for environ in $(grep -lzx -- "CUPS_SERVERROOT=$CUPS_DIR/etc" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    kill -KILL "${pid%/environ}" 2>/dev/null || true
  done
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
  end_leftovers
  rm -rf -- "$CUPS_DIR"
}

command=${1:-}
[[ $# -gt 0 ]] && shift
case "$command" in
  start) start "$@" ;;
  add-printer) add_printer "$@" ;;
  add-folder-printer) add_folder_printer "$@" ;;
  add-forward-printer) add_forward_printer "$@" ;;
  stop) stop ;;
  *) die "usage: $0 start [--tcp] | add-printer NAME [OPTIONS] | add-folder-printer NAME FOLDER [OPTIONS] [--delay SECONDS] | add-forward-printer NAME URI [OPTIONS] | stop" ;;
esac
