#!/usr/bin/env bash
# The event loop's figures with an SDL window installed: bench_event_loop_bench's sdl path
# under an Xvfb of its own (the queue path runs without one, from run.sh).
set -euo pipefail
build=${1:-build}
bench="$build/bench/bench_event_loop_bench"
[ -x "$bench" ] || { echo "event_loop_xvfb: $bench is not built"; exit 0; }
command -v xvfb-run >/dev/null || { echo "event_loop_xvfb: xvfb-run is missing (scripts/install-deps.sh)"; exit 1; }
xvfb-run -a -s "-screen 0 640x480x24" "$bench" --path sdl "${@:2}"
