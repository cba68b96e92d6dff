#!/usr/bin/env bash
# `make run`: plays a short demo through Tunewell's audio engine (tunewell-play: play chain,
# equalizer, PCM player) on the default sound output. The demo WAV, a few seconds of
# plucked notes, is made once with sox in the build folder.
set -euo pipefail
build=${1:-build}
demo="$build/demo/tunewell-demo.wav"
if [ ! -f "$demo" ]; then
  mkdir -p "$build/demo"
  notes=()
  i=0
  for f in 261.63 329.63 392.00 523.25 392.00 329.63 261.63; do
    note="$build/demo/note$i.wav"
    sox -n -r 44100 -c 2 -b 16 "$note" synth 0.4 pluck "$f" vol 0.6 fade 0 0.4 0.15
    notes+=("$note")
    i=$((i + 1))
  done
  sox "${notes[@]}" "$demo"
  rm -f "${notes[@]}"
fi
echo "Playing $demo through tunewell-play with the equalizer on (bass boost)."
echo "Without a sound device it plays silently to the null output (a warning says so);"
echo "TUNEWELL_AUDIO=wav:out.wav writes what would be heard to out.wav instead."
echo
exec "$build/tools/tunewell-play" --eq "$demo"
