#!/usr/bin/env bash
# Sets everything up as scripts/run-tests.sh does, builds our code with the
# address and undefined-behaviour sanitizers in ./build-sanitize and runs the
# whole test suite on it. The interpreter library stays the prebuilt one.
#
# Every sanitized program the tests start (the application, the queue
# tools, the filter under the tests' private cupsd, the removal programs...)
# writes its address and leak reports into one folder instead of its
# standard error, so that a report of a program whose end no test looks at
# still fails the run; they are printed at the end. A program stops at its
# first undefined behaviour with the report on its standard error (the
# runtime writes those nowhere else).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_SANITIZE_BUILD_DIR:-$top/build-sanitize}"

VARNIX_BUILD_DIR="$build" "$top/scripts/bootstrap.sh" -DVARNIX_SANITIZE=ON

# Programs run as lp (the filter) and as the tests' other users must read the
# suppressions and write their reports: the build tree may lie in a home
# folder they cannot enter.
shared="$(mktemp -d /tmp/varnix-sanitizers-XXXXXX)"
trap 'rm -rf -- "$shared"' EXIT
cp "$top"/scripts/sanitizers/*.supp "$shared/"
chmod 0644 "$shared"/*.supp
mkdir "$shared/reports"
chmod 0755 "$shared"
chmod 1777 "$shared/reports"
report="$shared/reports/report"

# Full stacks for every allocation (the toolkit's libraries have no frame
# pointers), so that a leak is told by every library it passed through;
# a failed malloc returns null, as our code expects it to.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:fast_unwind_on_malloc=0:log_path=$report"
export LSAN_OPTIONS="suppressions=$shared/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@") || status=$?

reports=("$shared"/reports/report.*)
if [ -e "${reports[0]}" ]; then
  for file in "${reports[@]}"; do
    echo "==== sanitizer report of process ${file##*.}"
    cat "$file"
  done
  echo "run-sanitized-tests: ${#reports[@]} sanitizer report(s), printed above" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
