#!/usr/bin/env bash
# Builds the fuzz targets with clang-19, libFuzzer, AddressSanitizer and UndefinedBehavior-
# Sanitizer (in build-fuzz/) and runs each for SECONDS (default 10), one after another.
#   scripts/fuzz.sh                   every target, 10 s each (what CI runs)
#   scripts/fuzz.sh 3600 scene keys   the named targets, an hour each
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
for name in "${targets[@]}"; do
  seeds=(fuzz/corpus/"$name")
  case "$name" in
    scene) seeds+=(scenes tests/scenes) ;;
    scenario) seeds+=(tests/scenarios) ;;
  esac
  corpus=build-fuzz/corpus/$name
  artifacts=build-fuzz/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  [[ -d fuzz/regressions/$name ]] && seeds+=(fuzz/regressions/"$name")
  echo "fuzz: $name for ${seconds} s"
  # The last lines of libFuzzer's report give runs (execs), coverage and corpus size.
  build-fuzz/fuzz/farmcart-fuzz-"$name" "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 \
    2>build-fuzz/fuzz-"$name".log || {
      tail -n 60 build-fuzz/fuzz-"$name".log
      echo "fuzz: $name FAILED; the input is in $artifacts/"
      exit 1
    }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)|^#[0-9]+ *DONE' \
    build-fuzz/fuzz-"$name".log | tr '\n' ' '
  echo
done
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no crash"
