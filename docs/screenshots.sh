#!/usr/bin/env bash
# The screenshots of the program in this folder: the main form idle and playing, on a
# 480 x 640 Pocket PC and a 176 x 220 Smartphone, taken from build/app/tunewell in an Xvfb
# of its own with the demo music folder (scripts/make-demo-music.sh), by
# bench_app_screenshot. Run it after a change to what the main form shows:
#
#   docs/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
shot="$build/bench/bench_app_screenshot"
[ -x "$shot" ] || { echo "screenshots: $shot is not built"; exit 1; }
bash "$(dirname "$0")/../scripts/make-demo-music.sh" "$build"
music="$build/demo-music"
run() {
  local file=$1
  shift
  xvfb-run -a -s "-screen 0 640x720x24" "$shot" "$file" --program "$build/app/tunewell" --music "$music" "$@"
}
run "$out/tunewell-480x640-idle.png" --screen 480x640 --device pocketpc
run "$out/tunewell-480x640-playing.png" --screen 480x640 --device pocketpc --wait-ms 2500 -- "$music/Steps.mp3"
run "$out/tunewell-176x220-idle.png" --screen 176x220 --device smartphone
run "$out/tunewell-176x220-playing.png" --screen 176x220 --device smartphone --wait-ms 2500 -- "$music/Steps.mp3"
echo "screenshots: wrote $out/tunewell-*.png"
