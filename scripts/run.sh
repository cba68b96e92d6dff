#!/usr/bin/env bash
# `make run`: starts the most complete program the project has so far.
set -euo pipefail
build=${1:-build}
echo "Tunewell's player is not built yet; this is tunewell-info, which shows where"
echo "Tunewell looks for its files and settings on this machine."
echo
exec "$build/tools/tunewell-info"
