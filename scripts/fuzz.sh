#!/usr/bin/env bash
# Builds the fuzz targets with clang-19, libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer (in build-fuzz/) and runs each for SECONDS (default 10), one after another.
#   scripts/fuzz.sh                   every target, 10 s each (what CI runs)
#   scripts/fuzz.sh 3600 scene keys   the named targets, an hour each
#   FUZZ_PARALLEL=1 scripts/fuzz.sh 600   every target for 10 minutes, all at once
# The corpus grows in build-fuzz/corpus/NAME, seeded from fuzz/corpus/NAME and the game's own
# files. A crash stops the run: its input is in build-fuzz/artifacts/NAME/; copy it into
# fuzz/regressions/NAME/ once it is fixed, where ctest replays it (docs/reliability.md).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene scenario keys prefs)
scripts/install-deps.sh --fuzz

CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFARMCART_SANITIZE=ON -DFARMCART_FUZZ=ON -DFARMCART_WERROR=ON -DFARMCART_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/farmcart-fuzz-}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# One target: its corpus, seeds and report; 1 when it found a crash.
fuzz_one() {
  local name=$1
  local seeds=(fuzz/corpus/"$name")
  case "$name" in
    scene) seeds+=(scenes tests/scenes) ;;
    scenario) seeds+=(tests/scenarios) ;;
  esac
  local corpus=build-fuzz/corpus/$name artifacts=build-fuzz/artifacts/$name
  local log=build-fuzz/fuzz-$name.log
  mkdir -p "$corpus" "$artifacts"
  if [[ -d fuzz/regressions/$name ]]; then seeds+=(fuzz/regressions/"$name"); fi
  if ! build-fuzz/fuzz/farmcart-fuzz-"$name" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 2>"$log"; then
    tail -n 60 "$log"
    echo "fuzz: $name FAILED; the input is in $artifacts/"
    return 1
  fi
  # libFuzzer's closing statistics: runs (executed units), corpus growth, peak memory.
  echo "fuzz: $name, ${seconds} s: $(grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | tr -s ' ' | tr '\n' ' ')"
}

# FUZZ_PARALLEL=1 runs the targets at once (a long run on a machine with cores to spare).
failed=0
if [[ "${FUZZ_PARALLEL:-0}" == 1 ]]; then
  pids=()
  for name in "${targets[@]}"; do
    fuzz_one "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
else
  for name in "${targets[@]}"; do
    echo "fuzz: $name for ${seconds} s"
    fuzz_one "$name" || { failed=1; break; }
  done
fi
((failed == 0)) || exit 1
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no crash"
