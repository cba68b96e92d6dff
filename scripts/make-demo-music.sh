#!/usr/bin/env bash
# Makes, the first time, a folder of short demo tunes in the build tree, BUILD_DIR/demo-music,
# in every format Tunewell plays: WAV with PCM, Microsoft ADPCM and GSM 06.10, MP3 with
# ID3v1 titles, Ogg Vorbis and Musepack, with one subfolder. The tunes are plucked notes
# made with sox, encoded with lame, oggenc and mpcenc. A folder that exists is left alone.
#
#   scripts/make-demo-music.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
out="$1/demo-music"
[ -d "$out" ] && exit 0

for tool in sox lame oggenc mpcenc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make-demo-music: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

mkdir -p "$1"
# Made aside and moved into place whole, so that an interrupted run leaves nothing half made.
work=$(mktemp -d "$1/demo-music.XXXXXX")
trap 'rm -rf "$work"' EXIT

# tune FILE SECONDS_PER_NOTE NOTE...: plucked notes one after the other, each NOTE in
# semitones from A4 (0 is 440 Hz, -9 middle C), with an echo of the tune an octave below.
tune() {
  local file=$1 length=$2
  shift 2
  local melody=() bass=()
  for note in "$@"; do
    melody+=(synth "$length" pluck "%$note" :)
    bass+=(synth "$length" pluck "%$((note - 12))" :)
  done
  unset 'melody[-1]' 'bass[-1]'
  sox -R -n -r 44100 -c 1 -b 16 "$work/melody.wav" "${melody[@]}"
  sox -R -n -r 44100 -c 1 -b 16 "$work/bass.wav" "${bass[@]}"
  # The melody a little to the left, the low voice to the right, then a short fade.
  sox -R -M "$work/melody.wav" "$work/bass.wav" "$file" remix 1v0.7,2v0.3 1v0.3,2v0.6 \
    reverb 30 gain -n -3 fade 0 -0 0.6
}

tune "$work/morning.wav" 0.28 -9 -5 -2 3 -2 -5 -7 -4 0 3 0 -4 -9 -5 -2 3 7 3
tune "$work/steps.wav" 0.22 0 2 4 5 7 5 4 2 0 -1 0 2 4 7 12 7 4 0
tune "$work/drops.wav" 0.34 12 7 9 4 5 0 2 -3 5 9 7 4 0
tune "$work/echoes.wav" 0.3 -2 1 5 8 5 1 -2 1 5 10 8 5 1
tune "$work/night.wav" 0.4 -5 -2 2 -2 -7 -3 0 3 -5

mkdir -p "$work/music/Old radio"
# WAV with PCM, 44,100 Hz stereo 16-bit.
cp "$work/morning.wav" "$work/music/Morning.wav"
# MP3 with ID3v1 titles (the player shows the title instead of the file name).
lame --quiet -b 128 --id3v1-only --tt "Steps in the rain" --ta "Tunewell" --tl "Demo" \
  "$work/steps.wav" "$work/music/Steps.mp3"
# Ogg Vorbis and Musepack.
oggenc --quiet -q 4 -t "Drops" -a "Tunewell" -o "$work/music/Drops.ogg" "$work/drops.wav"
mpcenc --silent --overwrite --quality 5 "$work/echoes.wav" "$work/music/Echoes.mpc"
# The subfolder: the low-rate formats of old devices.
sox "$work/drops.wav" -r 22050 -e ms-adpcm "$work/music/Old radio/Tin radio.wav"
sox "$work/morning.wav" -r 8000 -c 1 -e gsm-full-rate "$work/music/Old radio/Phone line.wav"
sox "$work/night.wav" -c 1 "$work/mono.wav"
lame --quiet -b 32 -m m --resample 22.05 --id3v1-only --tt "Night train" --ta "Tunewell" \
  "$work/mono.wav" "$work/music/Old radio/Night train.mp3"

mv "$work/music" "$out"
echo "make-demo-music: made $out"
