#!/usr/bin/env bash
# The screenshots of the program in this folder, taken from build/app/tunewell in an Xvfb
# of its own with the demo music folder (scripts/make-demo-music.sh), by
# bench_app_screenshot:
#   tunewell-480x640-*.png, tunewell-176x220-*.png   the main form idle and playing
#   screens/WxH[-smartphone]-{idle,playing,about}.png
#                                                    the main form idle and playing and the
#                                                    About form on every screen the shipped
#                                                    skins are drawn for
# Run it after a change to what the forms show:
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
  xvfb-run -a -s "-screen 0 800x800x24" "$shot" "$file" --program "$build/app/tunewell" --music "$music" "$@"
}
run "$out/tunewell-480x640-idle.png" --screen 480x640 --device pocketpc
run "$out/tunewell-480x640-playing.png" --screen 480x640 --device pocketpc --wait-ms 2500 -- "$music/Steps.mp3"
run "$out/tunewell-176x220-idle.png" --screen 176x220 --device smartphone
run "$out/tunewell-176x220-playing.png" --screen 176x220 --device smartphone --wait-ms 2500 -- "$music/Steps.mp3"

# Every screen: the About form is opened from the end of the main menu (the right soft key,
# F2; on a Smartphone its last entries are Help, About, Exit as on a Pocket PC).
mkdir -p "$out/screens"
for case in 240x320:pocketpc 480x640:pocketpc 320x240:pocketpc 640x480:pocketpc 240x240:pocketpc \
            480x480:pocketpc 720x720:pocketpc 176x220:smartphone 240x320:smartphone; do
  screen=${case%%:*}
  device=${case##*:}
  name=$screen
  [ "$device" = smartphone ] && name="$screen-smartphone"
  run "$out/screens/$name-idle.png" --screen "$screen" --device "$device"
  run "$out/screens/$name-playing.png" --screen "$screen" --device "$device" --wait-ms 2500 -- "$music/Steps.mp3"
  run "$out/screens/$name-about.png" --screen "$screen" --device "$device" --keys "F2 End Up Return"
done
echo "screenshots: wrote $out/tunewell-*.png and $out/screens/*.png"
