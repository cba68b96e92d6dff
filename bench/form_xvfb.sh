#!/usr/bin/env bash
# The form benchmarks that need a window: bench_form_xvfb_bench under an Xvfb of its own.
set -euo pipefail
build=${1:-build}
bench="$build/bench/bench_form_xvfb_bench"
[ -x "$bench" ] || { echo "form_xvfb: $bench is not built"; exit 0; }
command -v xvfb-run >/dev/null || { echo "form_xvfb: xvfb-run is missing (scripts/install-deps.sh)"; exit 1; }
xvfb-run -a -s "-screen 0 640x720x24" "$bench" "${@:2}"
