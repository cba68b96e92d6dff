#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds, each with its own corpus
# folder under the build, and prints a summary line per target.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
# Undefined behaviour is a finding too: stop at the first report, so the input is kept.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/findings/$name"
  seeds="$(dirname "$0")/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  log="$build/findings/$name/log.txt"
  "$target" -max_total_time="$seconds" -artifact_prefix="$build/findings/$name/" -print_final_stats=1 \
    "${args[@]}" > "$log" 2>&1
  rc=$?
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
  if [ $rc -eq 0 ]; then
    echo "$name: $runs executions in ${seconds}s, no findings"
  else
    echo "$name: FINDING after $runs executions (exit $rc); see $log and $build/findings/$name/"
    status=1
  fi
done
exit $status
