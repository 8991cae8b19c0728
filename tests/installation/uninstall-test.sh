#!/usr/bin/env bash
# Installs the built system into a temporary folder (DESTDIR, so that not
# a byte reaches the machine's own folders) that already holds files of
# other software where ours go, runs the installed uninstaller on a private
# X server as its user does (the dialog opens with "Remove application and
# libraries" ticked; the other three are ticked too: OK, then OK on the
# closing message), and checks that the folder is as it was before the
# install, to the last file and mode, and that the user's jobs folder, IPC
# folder and settings have gone. What the RIP and the tools leave behind
# is there before: an emptied printer list with its lock file, a job folder
# and the interpreter's nominal output file "lll", the IPC socket.
#
#   uninstall-test.sh <build folder>
#
# Needs root: otherwise the uninstaller would ask pkexec. Exit status 77
# (skipped) without it.
set -euo pipefail

# Inside the private X session: drive the program, wait for its end.
if [ "${1:-}" = "--session" ]; then
  program="$2"
  "$program" &
  pid=$!
  visible() { timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
  dialog="$(visible '^Uninstall$')"
  [ -n "$dialog" ] || { echo "uninstall-test: no dialog" >&2; kill "$pid"; exit 1; }
  # The first check box has the focus: tick the other three, then OK.
  xdotool windowfocus --sync "$dialog" key Tab space Tab space Tab space Tab space
  # The closing message, captioned "uninstall" too (the search knows no case).
  message=""
  for _ in $(seq 300); do
    message="$(xdotool search --onlyvisible --name '^uninstall$' 2>/dev/null | grep -vx "$dialog" | head -n 1 || true)"
    [ -n "$message" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$message" ] || { echo "uninstall-test: no closing message" >&2; kill "$pid" 2>/dev/null; exit 1; }
  xdotool windowfocus --sync "$message" key Return
  wait "$pid"
  exit $?
fi

build="$1"
top="$(cd "$(dirname "$0")/../.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "uninstall-test: needs root"; exit 77; }
stage="$(mktemp -d "${TMPDIR:-/tmp}/varnix-uninstall-XXXXXX")"
home="$(mktemp -d "${TMPDIR:-/tmp}/varnix-uninstall-home-XXXXXX")"
# A failed run keeps its folders for a look at what it left.
finish() {
  local folder
  for folder in "$stage" "$home"; do
    if [ "$1" -eq 0 ]; then rm -rf "$folder"; else echo "kept for a look at the failure: $folder" >&2; fi
  done
}
trap 'finish $?' EXIT

fail() { echo "uninstall-test: $*" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
snapshot() { (cd "$stage" && find . -printf '%p %y %m %u %g %s\n' | LC_ALL=C sort); }

prefix="$stage$(setting CMAKE_INSTALL_PREFIX)"
support="$stage$(setting VARNIXRIP_SUPPORT_DIR)"
support="${support%/}"
filter_dir="$stage$(setting VARNIX_CUPS_FILTER_DIR)"
policy_dir="$stage$(setting VARNIX_POLKIT_ACTIONS_DIR)"

# Other software where ours goes: it and its folders must stay.
mkdir -p "$prefix/bin" "$prefix/share/applications" "$filter_dir" "$policy_dir"
echo "other" >"$prefix/bin/other-tool"
echo "other" >"$prefix/share/applications/other.desktop"
echo "other" >"$filter_dir/rastertopdf"
echo "other" >"$policy_dir/org.other.policy"
before="$(snapshot)"

DESTDIR="$stage" cmake --install "$build" >/dev/null
uninstaller="$prefix/bin/varnixrip-uninstaller"
[ -x "$uninstaller" ] || fail "no uninstaller at $uninstaller"
[ "$(snapshot)" != "$before" ] || fail "the install wrote nothing"

# What the tools leave once their last printer has gone, and what the RIP
# leaves in the user's home folder.
: >"$support/printerdesc"
: >"$support/printerdesc.lock"
chmod 644 "$support/printerdesc" "$support/printerdesc.lock"
mkdir -p "$home/VarnixJobs/sample.ps[Default]/Page_0001"
echo "tiff" >"$home/VarnixJobs/sample.ps[Default]/Page_0001/01-Black.tif"
: >"$home/VarnixJobs/lll"
mkdir -m 700 "$home/.VarnixRIP-ipc"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$home/.VarnixRIP-ipc/vRIP_Spool_Client"
printf '[Settings]\nLastPath=0\n' >"$home/.VarnixRIP"

HOME="$home" VARNIXRIP_SUPPORT_DIR="$support/" \
  "$top/scripts/private-display.sh" -- "$0" --session "$uninstaller" >"$home/run.log" 2>&1 ||
  { cat "$home/run.log"; fail "the uninstaller did not end with status 0"; }

for gone in VarnixJobs .VarnixRIP-ipc .VarnixRIP; do
  [ ! -e "$home/$gone" ] || { ls -laR "$home/$gone"; fail "$home/$gone is still there"; }
done
after="$(snapshot)"
if [ "$after" != "$before" ]; then
  diff <(echo "$before") <(echo "$after") || true
  fail "the folder is not as it was before the install"
fi
echo "uninstall-test: the uninstaller left the folder as it was before the install"
