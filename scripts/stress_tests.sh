#!/usr/bin/env bash
# Runs the test suite N times on two cores while every other core is kept
# busy, the way a loaded CI machine runs it: a test that waits for time
# instead of for its event fails here.
#   scripts/stress_tests.sh N [BUILD_DIR] [-- extra ctest arguments]
# BUILD_DIR defaults to build-test (configured with scripts/configure.sh
# BUILD_DIR test, already built). Each run prints its wall time and result;
# the first failing run stops the series and names the failed tests.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 N [BUILD_DIR] [-- extra ctest arguments]" >&2; exit 2; }
[[ $# -ge 1 && "$1" =~ ^[1-9][0-9]*$ ]] || usage
RUNS="$1"
shift
BUILD_DIR=build-test
if [[ $# -gt 0 && "$1" != "--" ]]; then
    BUILD_DIR="$1"
    shift
fi
EXTRA=()
if [[ $# -gt 0 ]]; then
    [[ "$1" == "--" ]] || usage
    shift
    EXTRA=("$@")
fi
[[ -f "$BUILD_DIR/CTestTestfile.cmake" ]] || { echo "no test build in $BUILD_DIR" >&2; exit 2; }
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"

# The two cores the tests run on, and the others this process may use.
mapfile -t cpus < <(python3 -c 'import os; print("\n".join(str(c) for c in sorted(os.sched_getaffinity(0))))')
[[ ${#cpus[@]} -ge 2 ]] || { echo "needs at least two cores" >&2; exit 2; }
TEST_CPUS="${cpus[0]},${cpus[1]}"
BUSY_CPUS=("${cpus[@]:2}")

# The busy load: one spinning shell per other core, each ended by `timeout`
# even if this script is killed without its trap running.
BUSY_LIMIT_S=$((RUNS * 45 * 60))
busy_pids=()
stop_busy() {
    local pid
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${busy_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    busy_pids=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for cpu in "${BUSY_CPUS[@]}"; do
    taskset -c "$cpu" timeout "$BUSY_LIMIT_S" bash -c 'while :; do :; done' &
    busy_pids+=("$!")
done

LOG_DIR="$(mktemp -d /tmp/tavelo-stress-XXXXXX)"
echo "suite of $BUILD_DIR on cores $TEST_CPUS, ${#BUSY_CPUS[@]} other core(s) kept busy, logs in $LOG_DIR"

total_start=$(date +%s)
for ((run = 1; run <= RUNS; run++)); do
    log="$LOG_DIR/run-$run.log"
    start=$(date +%s.%N)
    status=0
    ( cd "$BUILD_DIR" && taskset -c "$TEST_CPUS" ctest --parallel 2 --output-on-failure "${EXTRA[@]}" ) >"$log" 2>&1 || status=$?
    seconds=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.0f}')" "$start" "$(date +%s.%N)")
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1 || true)
    if [[ $status -eq 0 ]]; then
        printf 'run %d/%d: passed in %s s (%s)\n' "$run" "$RUNS" "$seconds" "$summary"
        continue
    fi
    printf 'run %d/%d: FAILED in %s s (%s)\n' "$run" "$RUNS" "$seconds" "${summary:-no summary}"
    echo "failed test executables:"
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || echo "  (none named; see $log)"
    echo "failed test functions:"
    grep -E '^(FAIL!|XPASS) ' "$log" | sed 's/^/  /' || true
    grep -E 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error:|Segmentation|Test timeout|Received signal' "$log" \
        | sed 's/^/  /' | head -20 || true
    echo "log: $log"
    exit 1
done
echo "all $RUNS run(s) passed in $(( $(date +%s) - total_start )) s"
