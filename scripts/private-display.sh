#!/usr/bin/env bash
# Runs a program on an X server of its own. The server picks a display that
# no other server holds (Xvfb -displayfd) and says which once it takes
# connections, so that programs started side by side (the tests, run in
# parallel) never meet on one display or wait on a guess; it listens on no
# network port and lets in only holders of its own cookie (unless an option
# such as -ac says otherwise). The server goes when the program ends, and
# with this script if that is killed.
#
#   private-display.sh [Xvfb option ...] -- program [argument ...]
#
# Options without a -screen get a 1280x1024x24 screen. Exit status: the
# program's; 1, with the server's own words, when no server could start.
set -uo pipefail

options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: private-display.sh [Xvfb option ...] -- program [argument ...]" >&2
  exit 2
fi
shift
case " ${options[*]-} " in
  *" -screen "*) ;;
  *) options+=(-screen 0 1280x1024x24) ;;
esac

for tool in Xvfb xauth mcookie setpriv; do
  command -v "$tool" >/dev/null || { echo "private-display: $tool is not installed" >&2; exit 1; }
done

folder="$(mktemp -d "${TMPDIR:-/tmp}/varnix-display-XXXXXX")" || exit 1
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
  fi
  rm -rf "$folder"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server reads the cookie at start whatever display the entry names;
# the programs find it under the display the server took.
cookie="$(mcookie)"
xauth -q -f "$folder/auth" add :0 . "$cookie" 2>"$folder/xauth.log" ||
  { echo "private-display: no cookie: $(cat "$folder/xauth.log")" >&2; exit 1; }
mkfifo "$folder/ready"
# Should this script be killed outright, the server ends with it. Without
# -noreset the server starts afresh when its last client leaves, and it
# clears a signal to end that comes meanwhile: the server the program had
# just left would then never end, nor this script with it.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$folder/auth" "${options[@]}" \
  3>"$folder/ready" </dev/null >"$folder/server.log" 2>&1 &
server=$!
display=""
read -r display <"$folder/ready"
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  wait "$server" 2>/dev/null
  status=$?
  server=""
  echo "private-display: Xvfb gave no display (exit status $status):" >&2
  cat "$folder/server.log" >&2
  exit 1
fi
xauth -q -f "$folder/auth" add ":$display" . "$cookie" 2>"$folder/xauth.log" ||
  { echo "private-display: no cookie for :$display: $(cat "$folder/xauth.log")" >&2; exit 1; }

export DISPLAY=":$display" XAUTHORITY="$folder/auth"
"$@"
status=$?
if ! kill -0 "$server" 2>/dev/null; then
  echo "private-display: the X server of $DISPLAY ended before the program did:" >&2
  cat "$folder/server.log" >&2
fi
exit "$status"
