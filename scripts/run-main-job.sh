#!/usr/bin/env bash
# Runs the main job: sets everything up (packages, interpreter, build), then
# starts the application VarnixRIP on our sample job under the "Default"
# queue (on a private X server when there is no display), waits for the
# job's separations and quits the application with its Exit command.
#
#   scripts/run-main-job.sh [job.ps|job.pdf]
#
# The job folder is "<jobs folder>/<job file name>[Default]", the jobs folder
# the application's ("/Settings/TempPath", by default ~/VarnixJobs). The
# support folder is $VARNIXRIP_SUPPORT_DIR, else the one staged in the build.
#
# The application runs in Hold mode for this job (automatic printing would
# need a connected printer); the user's Run/Hold setting is put back after.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_BUILD_DIR:-$top/build}"
job="$(realpath "${1:-$top/rasteriser/samples/sample-job.ps}")"

# Inside the private X session started below, only the application runs.
in_session="${VARNIX_MAIN_JOB_SESSION:-}"
[ -n "$in_session" ] || "$top/scripts/bootstrap.sh" >&2

app="${VARNIX_APP:-$build/app/gui/VarnixRIP}"
[ -x "$app" ] || { echo "run-main-job: no VarnixRIP in $build" >&2; exit 1; }
export VARNIXRIP_SUPPORT_DIR="${VARNIXRIP_SUPPORT_DIR:-$build/support/}"
settings="$HOME/.VarnixRIP"
setting() { sed -n "s/^$1=//p" "$settings" 2>/dev/null | head -n 1 || true; }
jobs_dir="$(setting TempPath)"
jobs_dir="${jobs_dir:-$HOME/VarnixJobs/}"
job_folder="${jobs_dir%/}/$(basename "$job")[Default]"
log_file="$(setting LogFilename)"
log_file="${log_file:-$HOME/Varnix.log}"

separations() { { find "$job_folder" -name '*.tif' 2>/dev/null || true; } | wc -l; }

# The sample's folder from an earlier run would be taken for new output.
[ -n "$in_session" ] || rm -rf -- "$job_folder"

# The application's own log lines, without their time: "<time>: <words>"
# ("<time>: Error: <words>" for errors). A print job's own lines stand
# after a mark ("<time>:   job: <words>") and every line end they print is
# escaped, so no line a job prints is taken for the application's.
own_lines() {
  sed -n 's/^[0-9][0-9:.]*\( [AP]M\)\{0,1\}: \(Error: \)\{0,1\}\([^ ]\)/\3/p' "$log_file" 2>/dev/null || true
}
# The application logs "Sending file <job> to queue <Default>!" when it
# takes the job (a backslash in a name doubled): the run's lines are those
# from the last such line on.
marker="Sending file <${job//\\/\\\\}> to queue <Default>!"
markers() { { own_lines | grep -cxF -- "$marker" || true; } | head -n 1; }
run_log() {
  # From the environment: awk would read escapes in a -v value.
  own_lines | marker="$marker" awk '$0 == ENVIRON["marker"] { text = ""; found = 1 }
                                    found { text = text $0 "\n" } END { printf "%s", text }'
}

# Sets "/Main/ModeAutoPrinting" in the settings file (only when it is there).
set_auto_printing() {
  [ -f "$settings" ] || return 0
  awk -v mode="$1" '
    /^\[/ { section = $0 }
    section == "[Main]" && /^ModeAutoPrinting=/ { $0 = "ModeAutoPrinting=" mode }
    { print }' "$settings" > "$settings.run-main-job" && mv "$settings.run-main-job" "$settings"
}

# Runs inside the X session: starts the application, waits until its log
# tells how the job ended, and quits it through its own Exit command
# (Alt-F4), as a user would.
run_application() {
  local mode; mode="$(setting ModeAutoPrinting)"
  set_auto_printing 0
  local before; before="$(markers)"
  "$app" "$job" Default &
  local pid=$! window=""
  for _ in $(seq 1 100); do
    window="$(xdotool search --name '^Varnix RIP$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "run-main-job: the window did not appear" >&2; kill "$pid"; return 1; }
  echo "VarnixRIP is running; job submitted: $job -> Default"

  # The rasterising thread logs how the job ended.
  local ended='^(Ripping done!|Ripping error|Ripping aborted!|Queue <Default> not found!)'
  local waited=0
  while [ "$waited" -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
    [ "$(markers)" -gt "${before:-0}" ] && run_log | grep -Eq "$ended" && break
    sleep 0.5; waited=$((waited + 1))
  done
  run_log | grep -E "$ended|^Start of Page|^Unable to|rror" || true

  xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4 || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run-main-job: VarnixRIP did not quit; stopping it" >&2
    kill "$pid"
  fi
  wait "$pid" || true
  [ -z "$mode" ] || set_auto_printing "$mode"
  echo "VarnixRIP has quit."
}

if [ -n "$in_session" ]; then
  run_application
  exit
elif [ -n "${DISPLAY:-}" ]; then
  run_application
else
  VARNIX_MAIN_JOB_SESSION=1 "$top/scripts/private-display.sh" -- "$0" "$job"
fi

echo
if [ "$(separations)" -eq 0 ]; then
  echo "The application wrote no separations for $(basename "$job"); see its log: $log_file" >&2
  exit 1
fi
echo "Separations of $(basename "$job") are in: $job_folder"
(cd "$job_folder" && find . -name '*.tif' | sed 's|^\./|  |' | sort)
