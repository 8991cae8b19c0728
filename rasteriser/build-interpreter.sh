#!/usr/bin/env bash
# Builds liborvoGhostscript: Debian's Ghostscript 10.0.0 source package with
# our patch set (rasteriser/patches, applied in name order) and our output
# devices (rasteriser/devices, plus rasteriser/screening when present).
#
# The result is installed into a prefix keyed by a hash of every input, under
# ${VARNIX_CACHE_DIR:-$HOME/.cache/varnixrip}, and the prefix is printed as
# the last line of standard output:
#   <prefix>/lib/liborvoGhostscript.so*   the library
#   <prefix>/include/                     iapi.h, ierrors.h, gserrors.h and
#                                         gdevorvomark.h (the marker sink)
#   <prefix>/bin/orvogs                   the interpreter's command line
#   <prefix>/share/examples/              Ghostscript's own example jobs (the
#                                         tests compare our separations with
#                                         the stock interpreter's on them)
#
# A persistent build tree of the source (built with ccache) makes a change of
# our own files rebuild in seconds; configure runs again only when its
# options or the set of our devices change. Runs are serialised by a lock.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache="${VARNIX_CACHE_DIR:-$HOME/.cache/varnixrip}"
jobs="${VARNIX_BUILD_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"
package=ghostscript
upstream=10.0.0

log() { echo "build-interpreter: $*" >&2; }
die() { log "$*"; exit 1; }

drivers="tiffsep1,tiffsep1g,tiffsep1k"
configure_args=(
  --without-pcl --without-xps --without-gpdl --without-x --disable-cups
  --disable-gtk --disable-dbus --without-ijs --without-libpaper
  --disable-fontconfig --disable-contrib --without-tesseract
  --with-drivers="$drivers"
)
make_args=(so XCFLAGS=-DCHECK_INTERRUPTS GS_SO_BASE=orvoGhostscript)

mkdir -p "$cache"/{src,dl,build,prefix}
exec 9>"$cache/lock"
flock 9

# ---- The source package ----------------------------------------------------

# Versions of the source package for our upstream release, newest first.
source_versions() {
  apt-cache showsrc "$package" 2>/dev/null |
    awk -v up="$upstream" '$1 == "Version:" && index($2, up) == 1 { print $2 }' |
    sort -u -V -r
}

# Unpacks one version (Debian's own patches and security fixes applied).
fetch_source() {
  local version="$1" dl="$cache/dl/$1" dest="$cache/src/$package-$1"
  rm -rf "$dl" "$dest"
  mkdir -p "$dl"
  if ! (cd "$dl" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1); then
    rm -rf "$dl"
    return 1
  fi
  dpkg-source --no-check -x "$dl"/*.dsc "$dest" >/dev/null
  rm -rf "$dl"
  touch "$dest/.complete"
}

# A version missing from the archive (the security archive may lag behind
# the package lists) is tried again a day later.
recently_unavailable() {
  local mark="$cache/src/unavailable-$1"
  [ -f "$mark" ] && [ -n "$(find "$mark" -mmin -1440)" ]
}

choose_source() {
  local version
  for version in $(source_versions); do
    if [ -f "$cache/src/$package-$version/.complete" ]; then
      echo "$version"; return 0
    fi
    recently_unavailable "$version" && continue
    log "fetching $package $version source"
    if fetch_source "$version"; then
      echo "$version"; return 0
    fi
    touch "$cache/src/unavailable-$version"
    log "$package $version source is not available; trying an older one"
  done
  # No package lists (or no network): fall back to a source already here.
  version="$(ls -d "$cache/src/$package-$upstream"* 2>/dev/null | sort -V -r | head -n 1)"
  if [ -n "$version" ] && [ -f "$version/.complete" ]; then
    basename "$version" | sed "s/^$package-//"; return 0
  fi
  die "no $package $upstream source package found: enable deb-src entries and run apt-get update (scripts/install-packages.sh does both)"
}

version="$(choose_source)"
pristine="$cache/src/$package-$version"

# ---- Our inputs and the prefix they key --------------------------------------

overlay_dirs=("$here/devices")
[ -d "$here/screening" ] && overlay_dirs+=("$here/screening")
overlay_files() {
  find "${overlay_dirs[@]}" -maxdepth 1 -type f \( -name '*.c' -o -name '*.h' -o -name '*.mak' \) | sort
}
patches=("$here"/patches/*.patch)

key="$({
  echo "$version"
  echo "${configure_args[*]}"
  echo "${make_args[*]}"
  gcc --version | head -n 1
  sha256sum "$0" "${patches[@]}" $(overlay_files) | sed "s|$here/||"
} | sha256sum | cut -c1-16)"
prefix="$cache/prefix/$key"

if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.complete"
  echo "$prefix"
  exit 0
fi

# ---- The build tree ----------------------------------------------------------

tree="$cache/build/$package-$version"
if [ ! -f "$tree/.orvo-tree" ]; then
  log "copying the source into $tree"
  rm -rf "$tree"
  cp -a "$pristine" "$tree"
  touch "$tree/.orvo-tree"
fi

# Our files as they must be in the tree: patched copies of stock files and
# our device sources, staged apart and copied in only where they differ, so
# that unchanged files keep their times and make rebuilds only what changed.
stage="$(mktemp -d "$cache/build/stage.XXXXXX")"
trap 'rm -rf "$stage" "$stage.list"' EXIT
for p in "${patches[@]}"; do
  sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "$p"
done | sort -u | while read -r f; do
  mkdir -p "$stage/$(dirname "$f")"
  cp -p "$pristine/$f" "$stage/$f"
done
for p in "${patches[@]}"; do
  patch -s -p1 -d "$stage" --no-backup-if-mismatch < "$p" ||
    die "patch $(basename "$p") does not apply to $package $version"
done
mkdir -p "$stage/devices"
for f in $(overlay_files); do
  cp "$f" "$stage/devices/"
done

manifest="$tree/.orvo-files"
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) > "$stage.list"
{ cat "$stage.list"; cat "$manifest" 2>/dev/null || true; } | sort -u | while read -r f; do
  if [ -f "$stage/$f" ]; then
    cmp -s "$stage/$f" "$tree/$f" || { mkdir -p "$tree/$(dirname "$f")"; cp "$stage/$f" "$tree/$f"; }
  elif [ -f "$pristine/$f" ]; then
    cmp -s "$pristine/$f" "$tree/$f" || cp "$pristine/$f" "$tree/$f"
  else
    rm -f "$tree/$f"
  fi
done
mv "$stage.list" "$manifest"

# configure keeps only the drivers that some makefile defines, so the set of
# our .dev rules belongs to its stamp.
configure_stamp="$({
  echo "${configure_args[*]}"
  grep -h '^\$(DD)[A-Za-z0-9_]*\.dev' "$tree/devices/orvo.mak" || true
} | sha256sum | cut -c1-16)"
if [ ! -f "$tree/Makefile" ] || [ "$(cat "$tree/.orvo-configured" 2>/dev/null)" != "$configure_stamp" ]; then
  log "configuring $package $version"
  rm -f "$tree/.orvo-configured"
  (cd "$tree" && CC="ccache gcc" ./configure -q "${configure_args[@]}" >"$tree/.orvo-configure.log" 2>&1) ||
    die "configure failed; see $tree/.orvo-configure.log"
  echo "$configure_stamp" > "$tree/.orvo-configured"
fi

log "building liborvoGhostscript with $jobs jobs"
(cd "$tree" && make -j"$jobs" "${make_args[@]}" >"$tree/.orvo-make.log" 2>&1) || {
  grep -E ': error|\*\*\*' "$tree/.orvo-make.log" | head -n 20 >&2
  die "make failed; see $tree/.orvo-make.log"
}

# ---- Install into the keyed prefix ------------------------------------------

lib="$(cd "$tree/sobin" && ls liborvoGhostscript.so.*.* | head -n 1)"
[ -n "$lib" ] || die "the build made no liborvoGhostscript"
soname="$(objdump -p "$tree/sobin/$lib" | awk '$1 == "SONAME" { print $2 }')"

staging="$prefix.tmp.$$"
rm -rf "$staging"
mkdir -p "$staging"/{lib,include,bin,share}
cp -r "$tree/examples" "$staging/share/examples"
cp "$tree/sobin/$lib" "$staging/lib/"
ln -s "$lib" "$staging/lib/$soname"
ln -s "$soname" "$staging/lib/liborvoGhostscript.so"
cp "$tree/psi/iapi.h" "$tree/psi/ierrors.h" "$tree/base/gserrors.h" "$tree/devices/gdevorvomark.h" \
   "$staging/include/"
# The command line of the library (Ghostscript's own dxmainc), linked so
# that it finds the library beside it.
gcc -o "$staging/bin/orvogs" "$tree/soobj/dxmainc.o" \
    -L"$staging/lib" -lorvoGhostscript -Wl,-rpath,'$ORIGIN/../lib'
devices="$("$staging/bin/orvogs" -h 2>&1 || true)"
grep -qw tiffsep1 <<<"$devices" || die "the built interpreter has no tiffsep1 device"

rm -rf "$prefix"
mv "$staging" "$prefix"
touch "$prefix/.complete"
log "installed into $prefix"

# Drop prefixes unused for a week (each use touches .complete); build
# folders of other work trees may still point at recent ones.
find "$cache/prefix" -mindepth 2 -maxdepth 2 -name .complete -mtime +7 -printf '%h\n' |
  while read -r old; do rm -rf "$old"; done

echo "$prefix"
