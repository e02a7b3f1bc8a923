#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the app need. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git time bc
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6opengl6-dev
  libqt6svgwidgets6 qt6-qpa-plugins libgl-dev
  qt6-translations-l10n  # Qt's own texts (file and print dialogs, context menus) in the twelve languages
  qt6-base-private-dev  # test-only: keys queued as the window system queues them
  nlohmann-json3-dev libsqlite3-dev libmpv-dev libssl-dev libsecret-1-dev
  libharfbuzz-dev libfreetype-dev libfontconfig-dev libpugixml-dev
  libicu-dev  # the text layout's grapheme clusters, default ignorables and reading order
  lib2geom-dev libboost-dev libpolyclipping-dev libzip-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpotrace-dev  # test-only: the tracer tests and benchmark compare with it; penwick never links it
  g++-mingw-w64-x86-64
  fonts-dejavu-core fonts-open-sans
  fonts-wqy-microhei fonts-droid-fallback  # the app's fallback fonts: CJK, Hangul, full-width punctuation
  python3-fonttools
  xvfb xauth x11-utils imagemagick xdotool xcompmgr
  dbus gnome-keyring
)
# The local cloud's font catalogue serves these (OFL 1.1).
PACKAGES+=(fonts-lobster fonts-comfortaa fonts-lato fonts-cantarell)
PACKAGES+=(poppler-utils)  # test-only: the print page is checked with pdfinfo and pdftoppm
PACKAGES+=(locales)  # test-only: the locale sources a device test builds a comma-decimal locale from

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
