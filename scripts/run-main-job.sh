#!/usr/bin/env bash
# Runs the main job: sets everything up (packages, interpreter, build), then
# rasterises our sample PostScript job with the interpreter's command line
# through the separation device tiffsep1 into a job folder, the way the
# application does it, and says where the separations are.
#
#   scripts/run-main-job.sh [job.ps|job.pdf]
#
# The job folder is "<jobs folder>/<job file name>[Default]", the jobs folder
# $VARNIX_JOBS_DIR or ~/VarnixJobs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_BUILD_DIR:-$top/build}"
job="$(realpath "${1:-$top/rasteriser/samples/sample-job.ps}")"
jobs_dir="${VARNIX_JOBS_DIR:-$HOME/VarnixJobs}"

"$top/scripts/bootstrap.sh" >&2

orvogs="$(sed -n 's/^ORVOGS_COMMAND:INTERNAL=//p' "$build/CMakeCache.txt")"
[ -x "$orvogs" ] || { echo "run-main-job: no interpreter command in $build" >&2; exit 1; }

job_folder="$jobs_dir/$(basename "$job")[Default]"
mkdir -p "$jobs_dir"
cd "$jobs_dir"   # the interpreter opens its nominal output file here

# What the front-end asks of every job: the queue's separation rules (the
# process inks always, any other colour only when it carries ink), positive
# output, and write access to the job folder alone.
prologue="<< /.IgnoreNumCopies true >> setpagedevice \
<</OverrideScreening true /SeparationsOutput [(Cyan) (1) (Magenta) (1) (Yellow) (1) (Black) (1) (Other colors in job) (2)] >> setpagedevice \
<</NegativePrint false>> setpagedevice"

echo "Rasterising $job at 1200 dpi ..."
"$orvogs" -q -dSAFER -dBATCH -dNOPAUSE -dMaxBitmap=50000000 \
  --permit-file-write="$job_folder/*" \
  -sDEVICE=tiffsep1 -r1200x1200 -sOutputFile=lll \
  -sOutputFolder="$job_folder" \
  -c "$prologue" -f "$job" 2> >(grep -v '^%%TWORVOOUTLINE' >&2)

echo
echo "Separations of $(basename "$job") are in: $job_folder"
(cd "$job_folder" && find . -name '*.tif' | sed 's|^\./|  |' | sort)
