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
# While the application cannot yet rasterise submitted jobs itself, the
# sample is rasterised with the interpreter's command line the way the
# application will, so the main job still yields its separations.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_BUILD_DIR:-$top/build}"
job="$(realpath "${1:-$top/rasteriser/samples/sample-job.ps}")"

# Inside the private X session started below, only the application runs.
in_session="${VARNIX_MAIN_JOB_SESSION:-}"
[ -n "$in_session" ] || "$top/scripts/bootstrap.sh" >&2

app="$build/app/gui/VarnixRIP"
[ -x "$app" ] || { echo "run-main-job: no VarnixRIP in $build" >&2; exit 1; }
export VARNIXRIP_SUPPORT_DIR="${VARNIXRIP_SUPPORT_DIR:-$build/support/}"
jobs_dir="$(sed -n 's/^TempPath=//p' "$HOME/.VarnixRIP" 2>/dev/null | head -n 1 || true)"
jobs_dir="${jobs_dir:-$HOME/VarnixJobs/}"
job_folder="${jobs_dir%/}/$(basename "$job")[Default]"

separations() { { find "$job_folder" -name '*.tif' 2>/dev/null || true; } | wc -l; }

# The sample's folder from an earlier run would be taken for new output.
[ -n "$in_session" ] || rm -rf -- "$job_folder"

# Runs inside the X session: starts the application, waits for the job, and
# quits it through its own Exit command (Alt-F4), as a user would.
run_application() {
  "$app" "$job" Default &
  local pid=$! window=""
  for _ in $(seq 1 100); do
    window="$(xdotool search --name '^Varnix RIP$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "run-main-job: the window did not appear" >&2; kill "$pid"; return 1; }
  echo "VarnixRIP is running; job submitted: $job -> Default"

  # A submitted job gets its folder at once; its separations follow.
  local waited=0 last=-1 stable=0
  while [ "$waited" -lt 600 ]; do
    sleep 1; waited=$((waited + 1))
    if [ ! -d "$job_folder" ] && [ "$waited" -ge 10 ]; then break; fi
    local count; count="$(separations)"
    if [ "$count" -gt 0 ] && [ "$count" -eq "$last" ]; then
      stable=$((stable + 1)); [ "$stable" -ge 5 ] && break
    else
      stable=0
    fi
    last="$count"
  done

  xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4 || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run-main-job: VarnixRIP did not quit; stopping it" >&2
    kill "$pid"
  fi
  wait "$pid" || true
  echo "VarnixRIP has quit."
}

rasterise_directly() {
  local orvogs
  orvogs="$(sed -n 's/^ORVOGS_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")"
  [ -x "$orvogs" ] || { echo "run-main-job: no interpreter command in $build" >&2; exit 1; }
  mkdir -p "$jobs_dir"
  # What the front-end asks of every job: the queue's separation rules (the
  # process inks always, any other colour only when it carries ink), positive
  # output, and write access to the job folder alone.
  local prologue="<< /.IgnoreNumCopies true >> setpagedevice \
<</OverrideScreening true /SeparationsOutput [(Cyan) (1) (Magenta) (1) (Yellow) (1) (Black) (1) (Other colors in job) (2)] >> setpagedevice \
<</NegativePrint false>> setpagedevice"
  echo "Rasterising $job at 1200 dpi with the interpreter's command line ..."
  (cd "$jobs_dir" && "$orvogs" -q -dSAFER -dBATCH -dNOPAUSE -dMaxBitmap=50000000 \
    --permit-file-write="$job_folder/*" \
    -sDEVICE=tiffsep1 -r1200x1200 -sOutputFile=lll \
    -sOutputFolder="$job_folder" \
    -c "$prologue" -f "$job" 2> >(grep -v '^%%TWORVOOUTLINE' >&2))
}

if [ -n "$in_session" ]; then
  run_application
  exit
elif [ -n "${DISPLAY:-}" ]; then
  run_application
else
  VARNIX_MAIN_JOB_SESSION=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$job"
fi

if [ "$(separations)" -eq 0 ]; then
  echo "The application produced no separations (it does not rasterise submitted jobs yet)."
  rasterise_directly
fi
echo
echo "Separations of $(basename "$job") are in: $job_folder"
(cd "$job_folder" && find . -name '*.tif' | sed 's|^\./|  |' | sort)
