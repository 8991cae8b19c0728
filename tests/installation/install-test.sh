#!/usr/bin/env bash
# Installs the built system into a temporary folder (DESTDIR, so that not
# a byte reaches the machine's own folders), checks what was installed and
# runs the installed program on the sample job.
#
#   install-test.sh <build folder> <source folder>
set -euo pipefail
build="$1"
top="$2"
stage="$(mktemp -d "${TMPDIR:-/tmp}/varnix-install-XXXXXX")"
# A failed run keeps its folder for a look at what it left.
finish() {
  if [ "$1" -eq 0 ]; then rm -rf "$stage"; else echo "kept for a look at the failure: $stage" >&2; fi
}
trap 'finish $?' EXIT

fail() { echo "install-test: $*" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }

DESTDIR="$stage" cmake --install "$build" >/dev/null
prefix="$stage$(setting CMAKE_INSTALL_PREFIX)"
support="$stage$(setting VARNIXRIP_SUPPORT_DIR)"
support="${support%/}"
filter_dir="$stage$(setting VARNIX_CUPS_FILTER_DIR)"
program="$prefix/bin/VarnixRIP"

# The program finds its libraries by its run path, inside the installation,
# and so does the interpreter's process beside libOrvoGS.
[ -x "$program" ] || fail "no program at $program"
libraries="$(env -u LD_LIBRARY_PATH ldd "$program")"
if grep -q 'not found' <<<"$libraries"; then fail "unresolved libraries: $libraries"; fi
for library in libOrvoGS libPlateprint; do
  grep -q "$library.* => $prefix/" <<<"$libraries" || fail "$library is not taken from $prefix: $libraries"
done
worker="$stage$(setting CMAKE_INSTALL_PREFIX)/$(setting VARNIX_INSTALL_LIBDIR)/orvogs-run"
[ -x "$worker" ] || fail "no interpreter process at $worker"
libraries="$(env -u LD_LIBRARY_PATH ldd "$worker")"
if grep -q 'not found' <<<"$libraries"; then fail "unresolved libraries of orvogs-run: $libraries"; fi
grep -q "liborvoGhostscript.* => $prefix/" <<<"$libraries" ||
  fail "liborvoGhostscript is not taken from $prefix: $libraries"

# The queue tools and their PPDs in the support folder, the filter where
# CUPS runs it (root's, not writable by others), the polkit policy naming
# the installed tools.
for tool in orvoprnaddc orvoprnremc; do [ -x "$support/$tool" ] || fail "no $tool"; done
for ppd in varnix100.ppd varnix100i.ppd varnix200.ppd; do
  grep -q '^\*cupsFilter: "application/postscript 0 orvostarter"' "$support/PPDs/$ppd" || fail "$ppd"
done
[ "$(stat -c '%a' "$filter_dir/orvostarter")" = "755" ] || fail "filter permissions"
# CUPS's own check of the PPDs, with the staged install as the root in
# which it looks for the filter they name.
for ppd in varnix100.ppd varnix100i.ppd varnix200.ppd; do
  report="$(cupstestppd -R "$stage" "$support/PPDs/$ppd" 2>&1)" || fail "cupstestppd refuses $ppd: $report"
done
policy="$stage$(setting VARNIX_POLKIT_ACTIONS_DIR)/com.tarnwell.varnixrip.policy"
# The policy is XML that polkitd reads: valid against polkit's own DTD
# where polkitd is installed, well-formed in any case, and every action
# names the program it lets pkexec start.
report="$(xmllint --noout --nonet "$policy" 2>&1)" || fail "the policy is no well-formed XML: $report"
dtd=/usr/share/polkit-1/policyconfig-1.dtd
if [ -f "$dtd" ]; then
  report="$(xmllint --noout --nonet --dtdvalid "$dtd" "$policy" 2>&1)" || fail "the policy does not follow $dtd: $report"
fi
actions="$(xmllint --xpath 'count(/policyconfig/action)' "$policy")"
paths="$(xmllint --xpath 'count(/policyconfig/action/annotate[@key="org.freedesktop.policykit.exec.path"])' "$policy")"
[ "$actions" -gt 0 ] && [ "$actions" = "$paths" ] || fail "$actions actions, $paths program paths in the policy"
grep -qF "$(setting VARNIXRIP_SUPPORT_DIR | sed 's|/*$||')/orvoprnaddc</annotate>" "$policy" || fail "policy path"
# The uninstaller's removal programs beside the libraries, named by the
# policy too.
libdir="$(setting CMAKE_INSTALL_PREFIX)/$(setting VARNIX_INSTALL_LIBDIR)"
for remover in rmprog rmqueues; do
  [ -x "$stage$libdir/$remover" ] || fail "no $remover in $libdir"
  grep -qF "$libdir/$remover</annotate>" "$policy" || fail "policy path of $remover"
done
# Only root may give the folders to the group (and keep set-group-id).
if [ "$(id -u)" -eq 0 ]; then
  [ "$(stat -c '%U' "$filter_dir/orvostarter")" = "root" ] || fail "filter owner"
  for folder in Queues Calibration Thresholds; do
    mode="$(stat -c '%a %G' "$support/$folder")"
    [ "$mode" = "2775 $(setting VARNIX_SHARED_GROUP)" ] || fail "$folder has mode and group $mode"
  done
fi
[ -f "$prefix/share/applications/varnixrip.desktop" ] || fail "no desktop entry"
# The documents the program opens and prints from the support folder.
for document in User_Guide.pdf VarnixTestPage.pdf; do
  [ "$(head -c 5 "$support/Data/$document" 2>/dev/null)" = "%PDF-" ] || fail "no $document in Data"
done
# The list of installed files, for the uninstaller: real paths, no staging.
manifest="$support/install_manifest.txt"
for path in "$(setting CMAKE_INSTALL_PREFIX)/bin/VarnixRIP" "$(setting VARNIX_CUPS_FILTER_DIR)/orvostarter" \
            "${support#"$stage"}/orvoprnremc" "${support#"$stage"}/install_manifest.txt" \
            "${support#"$stage"}/install_folders.txt"; do
  grep -qxF "$path" "$manifest" || fail "$path is not in $manifest"
done
while read -r path; do
  [ -e "$stage$path" ] || fail "$path is listed but not installed"
done <"$manifest"

# The installed program rasterises the sample job with the installed data.
export HOME="$stage/home"
mkdir -p "$HOME"
export VARNIXRIP_SUPPORT_DIR="$support/"
VARNIX_APP="$program" VARNIX_MAIN_JOB_SESSION=1 \
  "$top/scripts/private-display.sh" -- "$top/scripts/run-main-job.sh" >"$stage/run.log" 2>&1 ||
  { cat "$stage/run.log"; fail "the installed program did not run"; }
separations="$(find "$HOME/VarnixJobs" -name '*.tif' | wc -l)"
if [ "$separations" -eq 0 ]; then
  cat "$stage/run.log" "$HOME/Varnix.log" 2>/dev/null || true
  fail "the installed program wrote no separations"
fi
echo "install-test: the installed program wrote $separations separations"
