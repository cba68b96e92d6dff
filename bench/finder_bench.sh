#!/usr/bin/env bash
# The recursive finder over 20,000 files in 2,000 folders (bench_finder_bench): system
# calls per folder for one walk, counted with strace -c -f as the difference between a
# run of three walks and a run of one (so start-up does not count), and the wall time of
# one walk (median of 20).
#
# With a second source tree (another checkout of this project), the same benchmark is
# compiled against that tree's finder and file-system code and measured on the same tree
# of folders in the same run, and the ratios are printed.
#
# Usage: bench/finder_bench.sh [BUILD_DIR [OTHER_SOURCE_TREE]]
set -uo pipefail
build=${1:-build}
other=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
ours="$build/bench/bench_finder_bench"
[ -x "$ours" ] || { echo "finder_bench.sh: $ours is not built"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tunewell-finder-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
folders=2000

# The benchmark built from another tree's sources, with the flags of a release build.
build_other() {
  local src=$1 out=$2
  g++ -std=c++20 -O2 -g -DNDEBUG -I"$src" -o "$out" "$here/bench/finder_bench.cpp" \
    "$src/foundation/finder.cpp" "$src/foundation/paths.cpp" "$src/foundation/text.cpp" \
    "$src/platform/file_system/file_system.cpp" "$src/platform/system/system.cpp"
}

# System calls of one walk, per folder, and the five most frequent of them.
syscalls_per_folder() {
  local bench=$1 label=$2
  command -v strace > /dev/null || { echo "$label: strace is missing, no system call count"; return; }
  strace -f -c -o "$work/one" "$bench" --tree "$work/tree" --repeat 1 > /dev/null
  strace -f -c -o "$work/three" "$bench" --tree "$work/tree" --repeat 3 > /dev/null
  local one three
  one=$(awk '$NF == "total" {print $4}' "$work/one")
  three=$(awk '$NF == "total" {print $4}' "$work/three")
  echo "$label: $(( (three - one) / 2 )) system calls per walk, $(awk -v d=$(( (three - one) / 2 )) -v f=$folders 'BEGIN {printf "%.2f", d / f}') per folder"
  # Per call name: (three - one) / 2 / folders.
  join <(awk 'NF >= 5 && $NF != "total" && $1 ~ /^[0-9.]+$/ {print $NF, $4}' "$work/one" | sort) \
       <(awk 'NF >= 5 && $NF != "total" && $1 ~ /^[0-9.]+$/ {print $NF, $4}' "$work/three" | sort) |
    awk -v f=$folders '{d = ($3 - $2) / 2; if (d > 0) printf "    %-12s %6.2f per folder\n", $1, d / f}' | sort -k2 -nr | head -5
  echo "$(( (three - one) / 2 ))" > "$work/$label.calls"
}

walk_ms() {
  local bench=$1 label=$2
  local line
  line=$("$bench" --tree "$work/tree" --repeat 20)
  echo "$label: $line"
  echo "$line" | sed -E 's/.*walk ([0-9.]+) ms.*/\1/' > "$work/$label.ms"
}

"$ours" --make-tree "$work/tree" || exit 1
if [ -n "$other" ]; then
  build_other "$other" "$work/other" || { echo "finder_bench.sh: cannot build against $other"; exit 1; }
  syscalls_per_folder "$work/other" other
  walk_ms "$work/other" other
fi
syscalls_per_folder "$ours" this
walk_ms "$ours" this
if [ -n "$other" ] && [ -f "$work/other.calls" ] && [ -f "$work/this.calls" ]; then
  awk -v a="$(cat "$work/other.calls")" -v b="$(cat "$work/this.calls")" -v ta="$(cat "$work/other.ms")" \
      -v tb="$(cat "$work/this.ms")" \
      'BEGIN {printf "ratio other/this: system calls %.2f, wall time %.2f\n", a / b, ta / tb}'
fi
