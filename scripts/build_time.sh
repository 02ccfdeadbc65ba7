#!/usr/bin/env bash
# Measures a cold build as CI sees it: configure, build and test run in a new
# build folder with ccache off, pinned to CORES cores. Prints the wall time of
# each phase and the ten slowest compile steps (from .ninja_log).
#   scripts/build_time.sh [CORES] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
CORES="${1:-2}"
BUILD_DIR="${2:-$(mktemp -d /tmp/tavelo-cold-XXXXXX)}"
bash scripts/bootstrap.sh

# The first CORES processors this process may use.
cpus=$(python3 - "$CORES" <<'PY'
import os, sys
n = int(sys.argv[1])
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:n]))
PY
)
pin=(taskset -c "$cpus")
export CCACHE_DISABLE=1

now() { date +%s.%N; }
phase() { printf '%-10s %7.1f s\n' "$1" "$(echo "$3 - $2" | bc)"; }

rm -rf "$BUILD_DIR"
t0=$(now)
"${pin[@]}" bash scripts/configure.sh "$BUILD_DIR" test >/dev/null
t1=$(now)
"${pin[@]}" cmake --build "$BUILD_DIR" --parallel "$CORES" >"$BUILD_DIR/build.log" 2>&1 || { tail -40 "$BUILD_DIR/build.log"; exit 1; }
t2=$(now)
( cd "$BUILD_DIR" && "${pin[@]}" ctest --parallel "$CORES" >"$BUILD_DIR/test.log" 2>&1 ) || { tail -40 "$BUILD_DIR/test.log"; exit 1; }
t3=$(now)

echo "cold build on $CORES core(s) [$cpus], ccache off, build folder $BUILD_DIR"
phase configure "$t0" "$t1"
phase build "$t1" "$t2"
phase test "$t2" "$t3"
phase total "$t0" "$t3"
tail -3 "$BUILD_DIR/test.log"
echo "slowest steps (seconds, output):"
awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$BUILD_DIR/.ninja_log" | sort -rn | head -10
