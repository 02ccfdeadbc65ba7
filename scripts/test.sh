#!/usr/bin/env bash
# Installs what the build needs, builds everything with the sanitizers and
# runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
BUILD_DIR="${BUILD_DIR:-build-test}"
bash scripts/configure.sh "$BUILD_DIR" test
cmake --build "$BUILD_DIR" --parallel
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)"
