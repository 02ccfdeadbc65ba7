#!/usr/bin/env bash
# Configures a build folder: scripts/configure.sh BUILD_DIR run|test
#   run:  the optimised program the run command starts;
#   test: the build the test command and CI use, with AddressSanitizer and
#         UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$1"
MODE="${2:-run}"
case "$MODE" in
  run)  exec cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELO_SANITIZE=OFF -DTAVELO_BENCH=ON ;;
  test) exec cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Test -DTAVELO_SANITIZE=ON -DTAVELO_BENCH=OFF ;;
  *) echo "usage: $0 BUILD_DIR run|test" >&2; exit 2 ;;
esac
