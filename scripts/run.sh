#!/usr/bin/env bash
# Installs what the build needs, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
BUILD_DIR="${BUILD_DIR:-build}"
bash scripts/configure.sh "$BUILD_DIR" run
cmake --build "$BUILD_DIR" --parallel --target Tavelo
exec "$BUILD_DIR/bin/Tavelo" "$@"
