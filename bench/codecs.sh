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
#    best of five. Both sides decode to 16-bit PCM: ours hands it to the player, which
#    passes it through its buffers to the null output; theirs write it raw to /dev/null.
#    (madplay's own null output would skip its 16-bit conversion, so it is not used.)
#    Ratio = ours / theirs; goals: MP3 <= 1.0, ADPCM <= 0.5.
#
# Every run must succeed and deliver at least the frames the file holds (600 s at its
# rate; for ADPCM the whole blocks of them, as a last partial block is not played); the
# other tools are checked once by counting the bytes they write. A run that
# fails or stops short is not timed: the row says FAILED, the reason goes to stderr and
# the script ends with status 1.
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
seconds=600
failed=0

# Microsoft ADPCM is played in whole blocks: the frames in the whole blocks that the
# `fact` chunk of FILE counts (sox's layout: samples per block at byte 38, "fact" at 70).
adpcm_whole_block_frames() {
  local spb fact
  [ "$(dd if="$1" bs=1 skip=70 count=4 2> /dev/null)" = fact ] || return 1
  spb=$(od -An -tu2 -j38 -N2 "$1" | tr -d ' ')
  fact=$(od -An -tu4 -j78 -N4 "$1" | tr -d ' ')
  is_count "$spb" && is_count "$fact" && [ "$spb" -gt 0 ] || return 1
  echo $((fact / spb * spb))
}

# The frames the file holds: 600 s at its rate (the last, partial ADPCM block aside).
frames_of() {
  case $1 in
    gsm) echo $((seconds * 8000)) ;;
    adpcm) adpcm_whole_block_frames bench_adpcm.wav || echo "codecs.sh: bench_adpcm.wav: unexpected layout" >&2 ;;
    *) echo $((seconds * 44100)) ;;
  esac
}
# Bytes of 16-bit PCM per frame.
frame_bytes() { case $1 in gsm) echo 2 ;; *) echo 4 ;; esac; }

is_count() { [[ $1 =~ ^[0-9]+$ ]]; }

# One run of the decode loop (which prints "frames N cpu S"), wanting at least WANT
# frames: prints S, or says why on stderr and fails.
loop_cpu() {
  local want=$1 out status frames cpu
  shift
  out=$("$@" 2>&1)
  status=$?
  read -r _ frames _ cpu <<< "$out"
  is_count "${frames:-}" || frames=no
  if [ "$status" -ne 0 ] || [ "$frames" = no ] || [ "$frames" -lt "$want" ] || [ -z "${cpu:-}" ]; then
    echo "codecs.sh: $* failed (exit status $status, $frames frames of $want): ${out:0:300}" >&2
    return 1
  fi
  echo "$cpu"
}

# One run under /usr/bin/time, its output in stdout.txt: prints "cpu_seconds peak_kb", or
# says why on stderr and fails.
timed_cpu() {
  /usr/bin/time -o "$data/time.txt" -f "TIME %U %S %M" "$@" > "$data/stdout.txt" 2> "$data/stderr.txt"
  local status=$? line
  line=$(grep '^TIME' "$data/time.txt" | tail -1)
  if [ "$status" -ne 0 ] || [ -z "$line" ]; then
    echo "codecs.sh: $* failed (exit status $status): $(head -c 300 "$data/stderr.txt")" >&2
    return 1
  fi
  awk '{printf "%.3f %d\n", $2 + $3, $4}' <<< "$line"
}

# One timed run of tunewell-play --null on FILE wanting WANT frames: prints as timed_cpu.
ours_cpu() {
  local file=$1 want=$2 result frames
  result=$(timed_cpu "$play" --null "$file") || return 1
  frames=$(sed -n 's/^frames played \([0-9]*\) .*/\1/p' "$data/stdout.txt")
  if ! is_count "$frames" || [ "$frames" -lt "$want" ]; then
    echo "codecs.sh: tunewell-play --null $file played ${frames:-no} frames of $want" >&2
    return 1
  fi
  echo "$result"
}

# The other tool's command for FORMAT writing 16-bit raw PCM to OUT, in the array `theirs`,
# and what it does in `theirs_label`.
their_command() {
  local out=$2
  case $1 in
    mp3)
      theirs=(madplay -Q -b 16 -o "raw:$out" bench.mp3)
      theirs_label="madplay: libmad, dithered to 16-bit raw PCM, to /dev/null" ;;
    vorbis)
      theirs=(oggdec -Q -R -b 16 -o "$out" bench.ogg)
      theirs_label="oggdec: libvorbis (floating point), 16-bit raw PCM to /dev/null" ;;
    mpc)
      theirs=(mpcdec -r bench.mpc "$out")
      theirs_label="mpcdec: libmpcdec, 16-bit raw PCM to /dev/null" ;;
    adpcm)
      theirs=(sox bench_adpcm.wav -t raw -e signed -b 16 "$out")
      theirs_label="sox: 16-bit raw PCM to /dev/null" ;;
    gsm)
      theirs=(sox bench_gsm.wav -t raw -e signed -b 16 "$out")
      theirs_label="sox: libgsm, 16-bit raw PCM to /dev/null" ;;
  esac
}

# Runs the other tool once into a pipe and checks that it succeeds and writes the whole file.
their_check() {
  local format=$1 bytes want status
  want=$(( $(frames_of "$format") * $(frame_bytes "$format") ))
  their_command "$format" -
  bytes=$("${theirs[@]}" 2> "$data/stderr.txt" | wc -c)
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ] || [ "$bytes" -lt "$want" ]; then
    echo "codecs.sh: ${theirs[*]} failed (exit status $status, $bytes bytes of $want): $(head -c 300 "$data/stderr.txt")" >&2
    return 1
  fi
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
  want=$(frames_of "$format")
  bare="" chain="" ok=1
  for _ in $(seq $runs); do
    cpu=$(loop_cpu "$want" "$loop" bare "$format" "$file") || { ok=0; break; }
    bare=$(lower "$cpu" "$bare")
    cpu=$(loop_cpu "$want" "$loop" chain "$file") || { ok=0; break; }
    chain=$(lower "$cpu" "$chain")
  done
  if [ $ok -eq 1 ]; then
    printf "  %-7s %9s %9s %9s\n" "$format" "$bare" "$chain" "$(percent "$chain" "$bare")"
  else
    printf "  %-7s FAILED\n" "$format"
    failed=1
  fi
done

echo "tunewell-play --null against the usual tools (user+sys CPU s, best of 5, alternating; peak RSS)"
echo "  ours: tunewell-play --null: reader and decoder to 16-bit PCM, through the player's buffers, no output"
printf "  %-7s %9s %9s %6s %11s %11s   %s\n" format ours theirs ratio "ours MB" "theirs MB" theirs
compare() {
  local format=$1 file=$2 want ours="" theirs_cpu="" ours_kb="" theirs_kb="" cpu kb result
  want=$(frames_of "$format")
  if ! is_count "$want" || ! their_check "$format"; then
    printf "  %-7s FAILED\n" "$format"
    failed=1
    return
  fi
  their_command "$format" /dev/null
  for _ in $(seq $runs); do
    if ! result=$(ours_cpu "$file" "$want") || ! read -r cpu kb <<< "$result"; then
      printf "  %-7s FAILED\n" "$format"
      failed=1
      return
    fi
    ours=$(lower "$cpu" "$ours")
    ours_kb=$(higher "$kb" "$ours_kb")
    if ! result=$(timed_cpu "${theirs[@]}") || ! read -r cpu kb <<< "$result"; then
      printf "  %-7s FAILED\n" "$format"
      failed=1
      return
    fi
    theirs_cpu=$(lower "$cpu" "$theirs_cpu")
    theirs_kb=$(higher "$kb" "$theirs_kb")
  done
  printf "  %-7s %9s %9s %6s %11.1f %11.1f   %s\n" "$format" "$ours" "$theirs_cpu" "$(ratio "$ours" "$theirs_cpu")" \
    "$(awk -v k="$ours_kb" 'BEGIN{print k/1024}')" "$(awk -v k="$theirs_kb" 'BEGIN{print k/1024}')" "$theirs_label"
}
compare mp3 bench.mp3
compare vorbis bench.ogg
compare mpc bench.mpc
compare adpcm bench_adpcm.wav
compare gsm bench_gsm.wav

if [ $failed -ne 0 ]; then
  echo "codecs.sh: a run failed or stopped short; its figures are not given" >&2
  exit 1
fi
