#!/usr/bin/env bash
# Installs every Debian package Tunewell needs to build, run, test, benchmark and fuzz.
# Idempotent: packages already installed are skipped, and when nothing is missing the
# package lists are not even refreshed. Runs as root (or through sudo when available).
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ make pkg-config clang libclang-rt-14-dev
  # runtime libraries and their headers
  libmad0-dev libvorbisidec-dev libmpcdec-dev libgsm1-dev
  libsdl2-dev libsdl2-image-dev libfreetype-dev libfontconfig-dev libpugixml-dev libsystemd-dev
  fonts-dejavu-core fonts-droid-fallback xdg-utils
  # text in every script: shaping, bidi, line breaking, and faces for CJK and Hangul,
  # Indic and Thai scripts, and emoji (outline glyphs)
  libharfbuzz-dev libfribidi-dev libicu-dev fonts-wqy-microhei fonts-freefont-ttf fonts-symbola
  # tests and benchmarks; xdotool drives the program in its X server, and xfonts-base
  # gives that server the fonts a message box is drawn with
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev
  librsvg2-bin xvfb xauth libx11-dev xdotool xfonts-base
  # private buses and mock services for the D-Bus tests (python3-dbusmock brings python3-dbus)
  dbus-daemon python3-dbusmock playerctl
  # the installation test checks the desktop entry
  desktop-file-utils
  sox libsox-fmt-all lame vorbis-tools musepack-tools ffmpeg madplay time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "install-deps: need root to install: ${missing[*]}" >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
