#!/usr/bin/env bash
# tools/install-deps.sh [build|test|deb]: installs the Debian packages Korvel 3D needs.
#   build  what building and running the saver needs (make, make run)
#   test   that and what the tests and benchmarks need (make test, make bench)
#   deb    the build set and Debian's packaging tools and checker (make deb)
# Only missing packages are installed; nothing happens when all are present.
set -euo pipefail

set_name=${1:-build}
# Building and running: the compiler, GL, the X11 and Wayland clients, GTK, fonts.
# packaging/debian/control's Build-Depends are these (make deb checks that they agree).
build_packages=(
  build-essential cmake pkg-config
  libgl-dev libegl-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  libx11-dev libx11-xcb-dev libxrandr-dev libxext-dev libglib2.0-dev libgtk-3-dev
  libwayland-dev wayland-protocols libxkbcommon-dev
  libpng-dev libfreetype-dev libfontconfig-dev
  x11-utils
  fonts-vlgothic fonts-dejavu-core
)
# The tests' own X servers and Wayland compositors (weston: one without the layer shell),
# their screenshots and input, the man page's checker, the desktop files' validators,
# XScreenSaver with its GL visual helper for the test that runs the saver under its daemon,
# glxgears, the benchmarks' floor beside XScreenSaver's glmatrix, and a window manager and
# a compositing manager for the X11 tests of covered windows, a private D-Bus with UPower
# and power-profiles-daemon mocked for the battery's cap, and fontconfig's fc-match, whose
# answers the font tests compare the saver's with.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-xserver-utils xdotool groff-base
  appstream desktop-file-utils
  xscreensaver xscreensaver-gl mesa-utils
  sway grim wtype weston
  openbox xcompmgr
  dbus libglib2.0-bin python3-dbusmock
  fontconfig
)
# The package build (debhelper's CMake build through dpkg-buildpackage) and lintian.
deb_packages=(
  debhelper dpkg-dev lintian
)
case "$set_name" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  deb) packages=("${build_packages[@]}" "${deb_packages[@]}") ;;
  *) echo "usage: $0 [build|test|deb]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "korvel3d: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "korvel3d: these Debian packages are missing: ${missing[*]}" >&2
  echo "korvel3d: run 'make' as root, or install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
