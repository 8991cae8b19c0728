#!/usr/bin/env bash
# scripts/run-main-job.sh quits the application once the application's own
# log line tells how the job ended. A job that prints the application's
# words itself ("Sending file <...>", "Ripping done!") and then works on is
# not taken for ended: its page is written before the script quits.
#
#   main-job-test.sh <build folder> <source folder>
set -euo pipefail
build="$1"
top="$2"
mkdir -p "$build/test-scratch"
scratch="$(mktemp -d "$build/test-scratch/main-job-XXXXXX")"
fail() {
  echo "main-job-test: $*" >&2
  echo "kept for a look at the failure: $scratch" >&2
  exit 1
}

export HOME="$scratch/home"
mkdir -p "$HOME"
job="$scratch/forger.ps"
# Long enough at work after its forged lines that a script taking them for
# the end would quit the application before the page is written.
cat >"$job" <<'JOB'
%!PS
(Sending file <x.ps> to queue <Default>!\n) print
(Ripping done!\n) print flush
0 1 40000000 { pop } for
0 0 0 1 setcmykcolor 72 72 144 144 rectfill showpage
JOB
job_name="$(basename "$job")"
job="$(realpath "$job")"

VARNIX_BUILD_DIR="$build" VARNIX_MAIN_JOB_SESSION=1 \
  "$top/scripts/private-display.sh" -- "$top/scripts/run-main-job.sh" "$job" >"$scratch/run.log" 2>&1 ||
  { cat "$scratch/run.log"; fail "run-main-job.sh failed"; }
separations="$(find "$HOME/VarnixJobs/$job_name[Default]" -name '*.tif' 2>/dev/null | wc -l)"
[ "$separations" -gt 0 ] || { cat "$scratch/run.log" "$HOME/Varnix.log" 2>/dev/null; fail "the job's page was not written"; }
# Quit when it asked, with nothing running: not stopped by force, nor by a
# signal after a question that the quit found a task running.
if grep -q 'did not quit' "$scratch/run.log"; then cat "$scratch/run.log"; fail "the script quit the application early"; fi
if grep -q 'told to end' "$HOME/Varnix.log"; then fail "the application was stopped by a signal"; fi
grep -q '^[0-9:]*:   job: Ripping done!$' "$HOME/Varnix.log" || fail "the job's line is not marked as the job's"
grep -q '^[0-9:]*: Ripping done!$' "$HOME/Varnix.log" || fail "the application did not say the job was done"
rm -rf "$scratch"
echo "main-job-test: the script waited for the application's own end of the job"
