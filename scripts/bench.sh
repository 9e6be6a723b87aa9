#!/usr/bin/env bash
# Builds the benchmarks in a Release build with default options (build-perf/) and runs every
# one that docs/performance.md quotes, each repeated (10 times unless REPETITIONS says), printing
# per benchmark the median, mean, standard deviation and cv (standard deviation / mean) of the
# repetitions. The whole result, every repetition included, goes to build-perf/bench.json.
# Extra arguments go to farmcart-bench (a --benchmark_filter=REGEX narrows the set).
#   scripts/bench.sh
#   REPETITIONS=3 scripts/bench.sh --benchmark_filter=BroadPhase
#   scripts/bench.sh --check   then says which figure of docs/performance.md's goals table
#                              moved more than its spread (exit 1 when any did)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-perf -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# g++ 12 at -O3 prints false positives (see CMakeLists.txt): the build's output goes to a file.
if ! cmake --build build-perf -j "$(nproc)" --target farmcart-bench >build-perf/build.log 2>&1; then
  tail -n 40 build-perf/build.log
  exit 1
fi
check=false
if [[ "${1:-}" == "--check" ]]; then
  check=true
  shift
fi
# The windowed player's benchmarks need SDL's renderer; docs/player.md quotes those.
build-perf/bench/farmcart-bench \
  --benchmark_filter=-Player \
  --benchmark_repetitions="${REPETITIONS:-10}" \
  --benchmark_display_aggregates_only=true \
  --benchmark_out=build-perf/bench.json --benchmark_out_format=json \
  "$@"
if $check; then
  python3 scripts/lib/bench_check.py docs/performance.md build-perf/bench.json
fi
