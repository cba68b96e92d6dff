#!/usr/bin/env bash
# tunewell-play --null against sox on the same 10-minute 44.1 kHz stereo 16-bit WAV (made
# here with sox, once, in the build folder): wall and CPU seconds and peak memory of each,
# the fastest of three runs, and the ratio of the wall times. With the equalizer on as
# well, for its cost in the real graph.
#
# Both sides read the WAV and deliver 16-bit PCM: sox writes it raw to /dev/null, ours
# passes it through the player's buffers to the null output. Every run must succeed and
# deliver the whole file (ours says how many frames it played; sox is checked once by
# counting the bytes it writes). A run that fails or stops short is not timed: the script
# says why and ends with status 1.
#
# Usage: bench/audio_play_vs_sox.sh BUILD_DIR
set -uo pipefail
build=${1:-build}
play="$build/tools/tunewell-play"
if [ ! -x "$play" ]; then
  echo "audio_play_vs_sox: $play is not built" >&2
  exit 1
fi
data="$build/bench-data"
mkdir -p "$data"
wav="$data/ten_minutes.wav"
frames=$((600 * 44100))
if [ ! -f "$wav" ]; then
  sox -n -r 44100 -c 2 -b 16 "$wav" synth 600 pinknoise synth 600 sine mix 80 vol 0.4 || exit 1
fi

fail() {
  echo "audio_play_vs_sox: $*" >&2
  exit 1
}

is_count() { [[ $1 =~ ^[0-9]+$ ]]; }

# One run of the command under /usr/bin/time: prints "wall cpu peak_kb"; its stdout is
# kept in stdout.txt. Ends the script when the command fails.
run_once() {
  local start end status user sys peak
  start=$(date +%s.%N)
  /usr/bin/time -f "TIME %U %S %M" -o "$data/time.txt" "$@" > "$data/stdout.txt" 2> "$data/stderr.txt"
  status=$?
  end=$(date +%s.%N)
  read -r _ user sys peak < <(grep '^TIME' "$data/time.txt" | tail -1)
  if [ "$status" -ne 0 ] || ! is_count "${peak:-}"; then
    fail "$* failed (exit status $status): $(head -c 300 "$data/stderr.txt")"
  fi
  awk -v a="$start" -v b="$end" -v u="$user" -v s="$sys" -v p="$peak" 'BEGIN { printf "%.3f %.2f %d\n", b - a, u + s, p }'
}

# Prints "wall cpu peak_kb" of the fastest of three runs of the command. With --frames
# first, each run must report at least that many frames played.
measure() {
  local want="" best_wall="" best_line="" line wall played
  if [ "$1" = --frames ]; then
    want=$2
    shift 2
  fi
  for _ in 1 2 3; do
    line=$(run_once "$@") || exit 1
    if [ -n "$want" ]; then
      played=$(sed -n 's/^frames played \([0-9]*\) .*/\1/p' "$data/stdout.txt")
      if ! is_count "$played" || [ "$played" -lt "$want" ]; then
        fail "$* played ${played:-no} frames of $want"
      fi
    fi
    read -r wall _ <<< "$line"
    if [ -z "$best_wall" ] || awk -v w="$wall" -v b="$best_wall" 'BEGIN { exit !(w < b) }'; then
      best_wall=$wall
      best_line=$line
    fi
  done
  echo "$best_line"
}

report() {
  local name=$1 wall=$2 cpu=$3 peak=$4
  printf "%-42s wall %7.3f s  CPU %6.2f s  peak memory %6.1f MB\n" "$name" "$wall" "$cpu" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

sox_bytes=$(sox "$wav" -t raw -e signed -b 16 - 2> "$data/stderr.txt" | wc -c)
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || [ "$sox_bytes" -lt $((frames * 4)) ]; then
  fail "sox failed (exit status $status, $sox_bytes bytes of $((frames * 4))): $(head -c 300 "$data/stderr.txt")"
fi

sox_line=$(measure sox "$wav" -t raw -e signed -b 16 /dev/null) || exit 1
play_line=$(measure --frames "$frames" "$play" --null "$wav") || exit 1
eq_line=$(measure --frames "$frames" "$play" --null --eq "$wav") || exit 1
read -r sox_wall sox_cpu sox_peak <<< "$sox_line"
read -r play_wall play_cpu play_peak <<< "$play_line"
read -r eq_wall eq_cpu eq_peak <<< "$eq_line"
echo "sox: reads the WAV, writes 16-bit raw PCM to /dev/null; tunewell-play: reads the WAV,"
echo "passes 16-bit PCM through the player's buffers to the null output (--eq: and the equalizer)"
report "sox FILE -t raw -e signed -b 16 /dev/null" "$sox_wall" "$sox_cpu" "$sox_peak"
report "tunewell-play --null FILE" "$play_wall" "$play_cpu" "$play_peak"
report "tunewell-play --null --eq FILE" "$eq_wall" "$eq_cpu" "$eq_peak"
# On a shared machine wall time includes waiting for a core; CPU time does not.
awk -v p="$play_wall" -v e="$eq_wall" -v s="$sox_wall" -v pc="$play_cpu" -v ec="$eq_cpu" -v sc="$sox_cpu" \
  'BEGIN { printf "tunewell-play / sox (below 1: faster than sox): wall %.2f, CPU %s; with --eq: wall %.2f, CPU %s\n",
           p / s, (sc > 0 ? sprintf("%.2f", pc / sc) : "n/a"), e / s, (sc > 0 ? sprintf("%.2f", ec / sc) : "n/a") }'
