#!/usr/bin/env bash
# The benchmarks that need a window, each under an Xvfb of its own (run.sh runs them
# directly too, where they skip themselves without a display):
#   bench_form_xvfb_bench     forms painted and shown through the SDL display
#   bench_event_loop_bench    the event loop's SDL path (its queue path runs from run.sh)
#   bench_app_xvfb_bench      the program itself: start, playing, idle
set -uo pipefail
build=${1:-build}
command -v xvfb-run >/dev/null || { echo "xvfb: xvfb-run is missing (scripts/install-deps.sh)"; exit 1; }
status=0
under_xvfb() {
  local screen=$1 bench="$build/bench/$2"
  shift 2
  [ -x "$bench" ] || { echo "xvfb: $bench is not built"; return; }
  echo "-- $(basename "$bench") $*"
  xvfb-run -a -s "-screen 0 ${screen}x24" "$bench" "$@" || status=1
}
under_xvfb 640x720 bench_form_xvfb_bench
under_xvfb 640x480 bench_event_loop_bench --path sdl
under_xvfb 640x720 bench_app_xvfb_bench
exit $status
