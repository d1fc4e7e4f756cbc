#!/usr/bin/env bash
# Runs the threaded tests of a build again and again on a machine kept busy, to shake out the
# failures that depend on timing: each round runs every test labelled "threaded" with JOBS tests at
# once while HOGS busy loops compete for the cores. Stops at the first failing round and keeps its
# log (a round that passes leaves none).
#   tools/ci/stress_tests.sh [build folder, default build/tsan]
#   ROUNDS (default 20), JOBS (default: the cores), HOGS (default: the cores), LABEL (default threaded),
#   TESTS (a ctest -R pattern of test names, default all of the label)
set -uo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build/tsan}"
rounds="${ROUNDS:-20}"
jobs="${JOBS:-$(nproc)}"
hogs="${HOGS:-$(nproc)}"
label="${LABEL:-threaded}"
select=()
[[ -n "${TESTS:-}" ]] && select=(-R "$TESTS")
[[ -f "$dir/CTestTestfile.cmake" ]] || { echo "stress_tests.sh: no tests in $dir (build it first)"; exit 2; }

hog_pids=()
stop_hogs() {
    for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait "${hog_pids[@]}" 2>/dev/null
}
trap stop_hogs EXIT
for ((i = 0; i < hogs; ++i)); do
    (while :; do :; done) &
    hog_pids+=($!)
done

logs="$dir/stress_logs"
mkdir -p "$logs"
start=$SECONDS
for ((round = 1; round <= rounds; ++round)); do
    log="$logs/round_$round.log"
    if ctest --test-dir "$dir" -L "$label" "${select[@]}" -j "$jobs" --output-on-failure >"$log" 2>&1; then
        count=$(grep -o 'out of [0-9]*' "$log" | grep -o '[0-9]*' | tail -1)
        echo "round $round of $rounds: ${count:-0} tests passed ($((SECONDS - start)) s so far)"
        rm -f "$log"
    else
        echo "round $round of $rounds: FAILED, see $log"
        grep -A3 -E "^The following tests FAILED|\*\*\*Failed|\*\*\*Timeout|Exception" "$log" | head -40
        exit 1
    fi
done
echo "stress_tests.sh: $rounds consecutive rounds passed with $hogs busy loops beside $jobs tests at a time"
