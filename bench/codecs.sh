#!/usr/bin/env bash
# Codec benchmarks, on 10-minute files made once (and kept under the build) from one
# synthesised 44.1 kHz stereo source: MP3 128 kbit/s (lame), Ogg Vorbis (oggenc -q 4),
# Musepack (mpcenc, standard quality), Microsoft ADPCM (sox) and GSM 06.10 (sox; GSM in WAV
# is 8 kHz mono only, so that one is the same source resampled and mixed down).
#
# 1. What our pipeline adds over a bare loop of the codec library: the play chain pulled
#    as the player pulls, against a loop that only calls libmad, Tremor, libmpcdec or
#    libgsm (bench_codecs_decode_loop). CPU seconds, best of five runs. Goal: < 5 %.
# 2. tunewell-play --null against the tools users would use instead (madplay, oggdec,
#    mpcdec, sox): user + system CPU seconds and peak resident memory (/usr/bin/time),
#    best of five. Ratio = ours / theirs; goals: MP3 <= 1.0, ADPCM <= 0.5.
#
# Usage: bench/codecs.sh BUILD_DIR
set -uo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
loop="$build/bench/bench_codecs_decode_loop"
play="$build/tools/tunewell-play"
for tool in "$loop" "$play"; do
  [ -x "$tool" ] || { echo "codecs.sh: $tool is not built"; exit 1; }
done
for tool in sox lame oggenc mpcenc madplay oggdec mpcdec /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "codecs.sh: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

data="$build/bench-codecs"
mkdir -p "$data"
cd "$data"
if [ ! -f source.wav ]; then
  echo "making the 10-minute files (once) in $data"
  sox -R -n -r 44100 -c 2 -b 16 source.wav synth 600 sine 100-6000 sine 440 synth 600 pinknoise mix \
    tremolo 3 40 gain -n -9
fi
[ -f bench.mp3 ] || lame --quiet -b 128 source.wav bench.mp3
[ -f bench.ogg ] || oggenc --quiet -q 4 -o bench.ogg source.wav
[ -f bench.mpc ] || mpcenc --silent --overwrite --standard source.wav bench.mpc
[ -f bench_adpcm.wav ] || sox source.wav -e ms-adpcm bench_adpcm.wav
[ -f bench_gsm.wav ] || sox source.wav -r 8000 -c 1 -e gsm-full-rate bench_gsm.wav

# The machine's speed drifts (a shared virtual machine), so the two sides of a comparison
# run alternately, five times each, and each keeps its best (lowest) CPU time.
runs=5

# One run of a command printing "frames N cpu S": prints S.
loop_cpu() { "$@" | awk '{print $4}'; }

# One run under /usr/bin/time: prints "cpu_seconds peak_kb".
timed_cpu() {
  /usr/bin/time -o "$data/time.txt" -f "TIME %U %S %M" "$@" > /dev/null 2>&1
  grep '^TIME' "$data/time.txt" | tail -1 | awk '{printf "%.3f %d\n", $2 + $3, $4}'
}

lower() { awk -v a="$1" -v b="$2" 'BEGIN{ print (b == "" || a + 0 < b + 0) ? a : b }'; }
higher() { awk -v a="$1" -v b="$2" 'BEGIN{ print (b == "" || a + 0 > b + 0) ? a : b }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%+.1f %%", (a / b - 1) * 100; else print "n/a" }'; }

echo "pipeline overhead over the bare library loop (CPU s, best of 5, alternating)"
printf "  %-7s %9s %9s %9s\n" format bare chain overhead
for pair in mp3:bench.mp3 vorbis:bench.ogg mpc:bench.mpc gsm:bench_gsm.wav; do
  format=${pair%%:*}
  file=${pair#*:}
  bare="" chain=""
  for _ in $(seq $runs); do
    bare=$(lower "$(loop_cpu "$loop" bare "$format" "$file")" "$bare")
    chain=$(lower "$(loop_cpu "$loop" chain "$file")" "$chain")
  done
  printf "  %-7s %9s %9s %9s\n" "$format" "$bare" "$chain" "$(percent "$chain" "$bare")"
done

echo "tunewell-play --null against the usual tools (user+sys CPU s, best of 5, alternating; peak RSS)"
printf "  %-7s %9s %9s %6s %11s %11s\n" format ours theirs ratio "ours MB" "theirs MB"
compare() {
  local format=$1 file=$2 ours="" theirs="" ours_kb="" theirs_kb="" cpu kb
  shift 2
  for _ in $(seq $runs); do
    read -r cpu kb < <(timed_cpu "$play" --null "$file")
    ours=$(lower "$cpu" "$ours")
    ours_kb=$(higher "$kb" "$ours_kb")
    read -r cpu kb < <(timed_cpu "$@")
    theirs=$(lower "$cpu" "$theirs")
    theirs_kb=$(higher "$kb" "$theirs_kb")
  done
  printf "  %-7s %9s %9s %6s %11.1f %11.1f   (%s)\n" "$format" "$ours" "$theirs" "$(ratio "$ours" "$theirs")" \
    "$(awk -v k="$ours_kb" 'BEGIN{print k/1024}')" "$(awk -v k="$theirs_kb" 'BEGIN{print k/1024}')" "$1"
}
compare mp3 bench.mp3 madplay -Q -o null:/dev/null bench.mp3
compare vorbis bench.ogg oggdec -Q -o /dev/null bench.ogg
compare mpc bench.mpc mpcdec bench.mpc /dev/null
compare adpcm bench_adpcm.wav sox bench_adpcm.wav -t raw /dev/null
compare gsm bench_gsm.wav sox bench_gsm.wav -t raw /dev/null
