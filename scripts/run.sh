#!/usr/bin/env bash
# `make run`: starts the player, BUILD_DIR/app/tunewell, on the demo music folder: the
# folder opens in the browser and plays (in random order, one tune after another, until
# you stop it). The demo folder, short tunes in every format Tunewell reads, is made the
# first time by scripts/make-demo-music.sh in BUILD_DIR/demo-music.
#
#   scripts/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
program="$build/app/tunewell"
[ -x "$program" ] || { echo "run: $program is missing; build it first (make)" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display to show the player on (neither DISPLAY nor WAYLAND_DISPLAY is set);" >&2
  echo "     on a machine without one, 'xvfb-run make run' runs it on a virtual screen" >&2
  exit 1
fi
bash "$(dirname "$0")/make-demo-music.sh" "$build"
cat <<EOF
Starting $program $build/demo-music
  F1 plays, pauses and resumes; F2 opens the menu (Exit is its last entry); the arrows
  and Return walk the folders, Escape goes up; closing the window or Ctrl-C here ends it
  too. Without a sound device it plays silently to the null output (a warning says so);
  TUNEWELL_AUDIO=wav:out.wav writes what would be heard to out.wav instead. The settings
  are kept in ~/.config/Tarvik/Settings.xml; build/app/tunewell --help tells more.
EOF
exec "$program" "$build/demo-music"
