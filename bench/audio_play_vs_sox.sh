#!/usr/bin/env bash
# tunewell-play --null against `sox FILE -t raw /dev/null` on the same 10-minute 44.1 kHz
# stereo 16-bit WAV (made here with sox, once, in the build folder): wall and CPU seconds
# and peak memory of each, the fastest of three runs, and the ratio of the wall times.
# With the equalizer on as well, for its cost in the real graph.
set -euo pipefail
build=${1:-build}
play="$build/tools/tunewell-play"
if [ ! -x "$play" ]; then
  echo "audio_play_vs_sox: $play is not built" >&2
  exit 1
fi
data="$build/bench-data"
mkdir -p "$data"
wav="$data/ten_minutes.wav"
if [ ! -f "$wav" ]; then
  sox -n -r 44100 -c 2 -b 16 "$wav" synth 600 pinknoise synth 600 sine mix 80 vol 0.4
fi

# Prints "wall cpu peak_kb" of the fastest of three runs of the command.
measure() {
  local best_wall="" best_line=""
  for _ in 1 2 3; do
    local start end wall
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S %M" -o "$data/time.txt" "$@" > /dev/null 2> "$data/stderr.txt"
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    read -r user sys peak < "$data/time.txt"
    if [ -z "$best_wall" ] || awk -v w="$wall" -v b="$best_wall" 'BEGIN { exit !(w < b) }'; then
      best_wall=$wall
      best_line="$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $peak"
    fi
  done
  echo "$best_line"
}

report() {
  local name=$1 wall=$2 cpu=$3 peak=$4
  printf "%-34s wall %7.3f s  CPU %6.2f s  peak memory %6.1f MB\n" "$name" "$wall" "$cpu" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

read -r sox_wall sox_cpu sox_peak <<< "$(measure sox "$wav" -t raw /dev/null)"
read -r play_wall play_cpu play_peak <<< "$(measure "$play" --null "$wav")"
read -r eq_wall eq_cpu eq_peak <<< "$(measure "$play" --null --eq "$wav")"
report "sox FILE -t raw /dev/null" "$sox_wall" "$sox_cpu" "$sox_peak"
report "tunewell-play --null FILE" "$play_wall" "$play_cpu" "$play_peak"
report "tunewell-play --null --eq FILE" "$eq_wall" "$eq_cpu" "$eq_peak"
# On a shared machine wall time includes waiting for a core; CPU time does not.
awk -v p="$play_wall" -v e="$eq_wall" -v s="$sox_wall" -v pc="$play_cpu" -v ec="$eq_cpu" -v sc="$sox_cpu" \
  'BEGIN { printf "tunewell-play / sox (below 1: faster than sox): wall %.2f, CPU %.2f; with --eq: wall %.2f, CPU %.2f\n",
           p / s, (sc > 0 ? pc / sc : 0), e / s, (sc > 0 ? ec / sc : 0) }'
