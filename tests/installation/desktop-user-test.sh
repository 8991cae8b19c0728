#!/usr/bin/env bash
# The road of a print shop after `cmake --install`, as its administrator and
# its users walk it: the system installed into a temporary folder (DESTDIR),
# a private cupsd that runs the installed filter, a device print queue added
# by root from a plain root shell, and the installed RIP run by a desktop
# user of the shared group (varnixdesk) and by a local user outside it
# (varnixother).
#
# - The spool folder is lp's and the shared group's (2770), whoever is root.
# - The desktop user's RIP makes the "Default" queue group-writable, takes a
#   job with a 250-character title from the spool folder and rasterises it
#   into a job folder whose name fits 255 bytes; the spool folder is left
#   with nothing but the RIP's own folder.
# - The other user's RIP says in its log that it cannot write the queue
#   folder, which group gives access, and why it cannot use the spool folder.
# - Neither prints the toolkit's warnings on standard error.
#
#   desktop-user-test.sh <build folder> <source folder>
#
# Needs root (other users, a cupsd that runs filters as lp): exit status 77
# (skipped) without it.
set -euo pipefail

timeout_seconds=180

# Inside the private X session: both users' runs.
if [ "${1:-}" = "--session" ]; then
  . "$2"
  # Waits until the command succeeds; fails with the message after the
  # timeout.
  wait_for() {
    local what="$1"; shift
    local deadline=$((SECONDS + timeout_seconds))
    until "$@"; do
      [ "$SECONDS" -lt "$deadline" ] || { echo "desktop-user-test: no $what" >&2; return 1; }
      sleep 0.2
    done
  }
  # Starts the installed RIP as the user with that home folder, in the
  # background; its pid in $rip.
  start_rip() {
    setpriv --reuid="$1" --regid="$(id -g "$1")" --init-groups --reset-env \
      env PATH=/usr/bin:/bin HOME="$2" DISPLAY="$DISPLAY" VARNIXRIP_SUPPORT_DIR="$support/" \
      "$program" >"$2/stdout.txt" 2>"$2/stderr.txt" &
    rip=$!
  }
  stop_rip() {
    kill "$rip" 2>/dev/null || true
    wait "$rip" 2>/dev/null || true
  }
  logged() { grep -qF -- "$2" "$1/Varnix.log" 2>/dev/null; }
  separations() { [ "$(find "$desk_home/VarnixJobs" -name '*.tif' 2>/dev/null | wc -l)" -gt 0 ]; }
  spool_emptied() { [ "$(ls -A "$spool")" = ".ripping" ]; }

  start_rip varnixdesk "$desk_home"
  wait_for "Default queue" logged "$desk_home" "Default queue was created" || { stop_rip; exit 1; }
  title="$(printf 'T%.0s' $(seq 250))"
  lp -d Press1 -t "$title" "$job" >/dev/null
  wait_for "separations of the printed job" separations || { stop_rip; cat "$desk_home/Varnix.log"; exit 1; }
  # Told to end mid-job, the RIP would take the job's output away again.
  wait_for "end of the printed job" logged "$desk_home" "Ripping done!" || { stop_rip; cat "$desk_home/Varnix.log"; exit 1; }
  wait_for "empty spool folder" spool_emptied || { stop_rip; ls -la "$spool"; exit 1; }
  stop_rip

  start_rip varnixother "$other_home"
  wait_for "word about the spool folder" logged "$other_home" \
    "The spool folder <$spool/> of the printer <Press1> cannot be used: the user varnixother may not read and write in it" ||
    { stop_rip; cat "$other_home/Varnix.log"; exit 1; }
  stop_rip
  exit 0
fi

build="$1"
top="$2"
[ "$(id -u)" -eq 0 ] || { echo "desktop-user-test: needs root"; exit 77; }
for program in /usr/sbin/cupsd lp setpriv useradd flock Xvfb; do
  command -v "$program" >/dev/null || { echo "desktop-user-test: no $program"; exit 77; }
done

fail() { echo "desktop-user-test: $*" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
group="$(setting VARNIX_SHARED_GROUP)"

# The accounts of the tests (tests/support/TestUsers), made as they make
# them: one process at a time, under their lock on /etc.
exec {accounts}</etc
flock "$accounts"
for user in varnixdesk varnixother; do
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
    id "$user" >/dev/null 2>&1 || fail "no user $user"
done
id -nG varnixdesk | tr ' ' '\n' | grep -qx "$group" || usermod -aG "$group" varnixdesk
exec {accounts}<&-
! id -nG varnixother | tr ' ' '\n' | grep -qx "$group" || fail "varnixother is in the group $group"

# Below the system's temporary folder, open to the users and lp.
work="$(mktemp -d /tmp/varnix-desktop-XXXXXX)"
cupsd_pid=""
# The private cupsd ends in any case; a failed run keeps the folder for a
# look at what it left.
cleanup() {
  [ -z "$cupsd_pid" ] || { kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null || true; }
  if [ "$1" -eq 0 ]; then rm -rf "$work"; else echo "kept for a look at the failure: $work" >&2; fi
}
trap 'cleanup $?' EXIT
chmod 755 "$work"
stage="$work/stage"
mkdir "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
support="$stage$(setting VARNIXRIP_SUPPORT_DIR)"
support="${support%/}"
program="$stage$(setting CMAKE_INSTALL_PREFIX)/bin/VarnixRIP"

# A private cupsd whose filter folder holds the machine's filters and the
# installed one. A filter of ours installed on the machine gets no link:
# the copy would go through it into the machine's filter folder.
cups="$work/cups"
mkdir -p "$cups"/etc/ppd "$cups"/etc/ssl "$cups"/spool/tmp "$cups"/cache "$cups"/state "$cups"/log "$cups"/run
serverbin="$work/serverbin"
mkdir -p "$serverbin/filter"
for entry in /usr/lib/cups/*; do [ "${entry##*/}" = filter ] || ln -s "$entry" "$serverbin/"; done
for entry in /usr/lib/cups/filter/*; do [ "${entry##*/}" = orvostarter ] || ln -s "$entry" "$serverbin/filter/"; done
cp --no-clobber "$stage$(setting VARNIX_CUPS_FILTER_DIR)/orvostarter" "$serverbin/filter/orvostarter"
[ -f "$serverbin/filter/orvostarter" ] && [ ! -L "$serverbin/filter/orvostarter" ] || fail "the private filter folder holds no filter of its own"
chmod 755 "$serverbin" "$serverbin/filter" "$serverbin/filter/orvostarter"
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin $serverbin
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
FileDevice No
User lp
Group lp
SystemGroup root
SetEnv VARNIXRIP_SUPPORT_DIR $support/
EOF
{
  printf 'Listen %s\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\nLogLevel debug\n' "$cups/run/cups.sock"
  sed -n '/^<Location/,$p' /etc/cups/cupsd.conf
} >"$cups/etc/cupsd.conf"
/usr/sbin/cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="$cups/run/cups.sock"
deadline=$((SECONDS + 30))
# lpstat -r exits 0 whether the scheduler runs or not: read what it says.
until [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "cupsd did not answer: $(cat "$cups/log/error_log" 2>/dev/null)"
  sleep 0.05
done

# Root adds the printer from a plain root shell.
spool="$work/spool/Press1"
(cd / && env -u SUDO_UID -u PKEXEC_UID VARNIXRIP_SUPPORT_DIR="$support/" \
   "$support/orvoprnaddc" Press1 0 Default "$spool/") || fail "orvoprnaddc failed"
[ "$(stat -c '%a %U %G' "$spool")" = "2770 lp $group" ] || fail "spool folder: $(stat -c '%a %U %G' "$spool")"
[ "$(stat -c '%a %U' "$work/spool")" = "755 root" ] || fail "its parent: $(stat -c '%a %U' "$work/spool")"

job="$work/job.ps"
install -m 644 "$top/rasteriser/samples/sample-job.ps" "$job"
desk_home="$work/desk"
other_home="$work/other"
install -d -m 700 -o varnixdesk "$desk_home"
install -d -m 700 -o varnixother "$other_home"
cat >"$work/session.env" <<EOF
support="$support"
program="$program"
spool="$spool"
job="$job"
desk_home="$desk_home"
other_home="$other_home"
timeout_seconds=$timeout_seconds
EOF

# -ac: the users' programs reach root's X server without its cookie.
"$top/scripts/private-display.sh" -ac -- "$0" --session "$work/session.env" >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "the session failed"; }

# What the desktop user made and saved stays the group's.
default_queue="$support/Queues/Default.ini"
[ "$(stat -c '%a %U %G' "$default_queue")" = "664 varnixdesk $group" ] ||
  fail "Default.ini: $(stat -c '%a %U %G' "$default_queue")"
# The job folder of the long title within the name limit.
folder="$(cd "$desk_home/VarnixJobs" && ls)"
[ "$(wc -l <<<"$folder")" -eq 1 ] || fail "job folders: $folder"
[ "$(printf '%s' "$folder" | wc -c)" -le 255 ] || fail "the job folder's name is too long: $folder"
[[ "$folder" == TTTT*.ps\[Default\] ]] || fail "job folder: $folder"

# The other user is told what to do about the queue folder.
grep -qF "The shared queue folder <$support/Queues/> cannot be written (Permission denied)" "$other_home/Varnix.log" ||
  fail "no word about the queue folder: $(cat "$other_home/Varnix.log")"
grep -qF "\"usermod -aG $group USER\"" "$other_home/Varnix.log" || fail "no group named: $(cat "$other_home/Varnix.log")"

for home in "$desk_home" "$other_home"; do
  if grep -E 'Gtk-CRITICAL|Gtk-WARNING|GLib-GObject-CRITICAL|GLib-CRITICAL' "$home/stderr.txt"; then
    fail "the RIP of $(stat -c '%U' "$home") printed the toolkit's warnings"
  fi
done
echo "desktop-user-test: the desktop user's RIP took the job from the spool folder root made"
