#!/usr/bin/env bash
# Installs the Debian packages that building and testing VarnixRIP needs.
# Idempotent: a second run installs nothing new and skips the network
# when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libwxgtk3.2-dev libtiff-dev libtiff-tools libusb-1.0-0-dev zlib1g-dev
  libgtk-3-dev  # window tests read what GTK shows (labels, overflowed tools and tabs)
  cups cups-client cups-bsd libcups2-dev libxml2-utils
  xvfb xauth x11-utils xdotool imagemagick libxcb1-dev
  samba-common-bin locales lsof time
  gettext zip unzip tango-icon-theme
  dpkg-dev ghostscript python3
  # what the interpreter build needs (a narrow stand-in for build-dep)
  libjpeg-dev libpng-dev libfreetype-dev liblcms2-dev libopenjp2-7-dev
  libidn-dev libpaper-dev libjbig2dec0-dev libexpat1-dev autoconf automake libtool
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The interpreter is built from Debian's own Ghostscript source package:
# make sure deb-src entries exist for the suites the machine installs from.
add_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    return 0
  fi
  if [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee -a /etc/apt/sources.list >/dev/null
    return 0
  fi
  return 1
}

need_update=0
if add_deb_src; then need_update=1; fi
if [ ${#missing[@]} -gt 0 ]; then need_update=1; fi
if ! apt-cache showsrc ghostscript 2>/dev/null | grep -q '^Version:'; then need_update=1; fi

if [ "$need_update" -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests check that numbers are written and read the same under a language
# setting with a decimal comma: provide one such locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
