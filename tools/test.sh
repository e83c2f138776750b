#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite. Then, in build folders of their
# own: the whole suite again under AddressSanitizer with UndefinedBehaviorSanitizer, the threading tests under
# ThreadSanitizer, and each fuzz target for a bounded time (QF_FUZZ_SECONDS, default 45) from its seed corpus.
# Any failure, sanitizer report or fuzzer crash fails the run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash tools/install-deps.sh

jobs="$(nproc)"
fuzz_seconds="${QF_FUZZ_SECONDS:-45}"
passed=0
failed=0
skipped=0
disabled=0
timings=()
source tools/ctest-counts.sh

# The closing count: tests that passed, failed, were skipped and are disabled, each apart.
report() {
  echo "ci: $passed passed, $failed failed, $skipped skipped, $disabled disabled"
}

# Runs ctest with the given arguments and adds its counts to the summary. A failure ends the script here.
run_ctest() {
  local log status=0 counts
  log="$(mktemp)"
  ctest "$@" --output-on-failure -j "$jobs" | tee "$log" || status=$?
  counts="$(ctest_counts "$log")" || counts=""
  rm -f "$log"
  [ -n "$counts" ] || { echo "ctest reported no count"; report; exit 1; }
  local p f s d
  read -r p f s d <<<"$counts"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  disabled=$((disabled + d))
  [ "$status" -eq 0 ] || { report; exit 1; }
}

stage_start() {
  echo "=== $1"
  stage_name="$1"
  stage_began=$SECONDS
}

stage_end() {
  timings+=("$(printf '%-44s %4d s' "$stage_name" $((SECONDS - stage_began)))")
}

stage_start "release build and the whole suite"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
# An absolute folder: the script links the scanner by the path it is given.
[ -x build/qtractor/qtractor_plugin_scan ] || bash tools/fetch-qtractor-scanner.sh "$top/build/qtractor"
run_ctest --test-dir build
stage_end

stage_start "address and undefined-behaviour sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The sanitizer builds optimise less and keep line tables only: they build much faster, and the reports still
# name every line. GCC's mismatched-new-delete warning misfires on instrumented code of tests that replace
# operator new.
sanitizer_flags="-O1 -g1 -DNDEBUG"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" \
  -DQF_SANITIZE=address,undefined \
  -DQF_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-Wno-mismatched-new-delete
cmake --build build-asan -j "$jobs"
# The stand-alone scanner is not built with the sanitizers: it runs in the plain suite only.
run_ctest --test-dir build-asan -E scan
stage_end

stage_start "thread sanitizer on the threading tests"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" \
  -DQF_SANITIZE=thread -DQF_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Wno-mismatched-new-delete
cmake --build build-tsan -j "$jobs" --target QuorvexFilter iplug_tests reliability_class_tests \
  reliability_bundle_tests
run_ctest --test-dir build-tsan -R '^reliability\.Threading\.|^ClapTest\.MainThreadWork'
stage_end

stage_start "fuzz targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_BUILD_FUZZ=ON \
  -DQF_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DQF_BUILD_TESTS=OFF \
  -DQF_BUILD_BENCH=OFF
targets=(state_load process_events param_text display_scale)
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"
pids=()
for t in "${targets[@]}"; do
  work="build-fuzz/run/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/crashes"
  # New inputs go to the run's own folder; the committed seed corpus is only read.
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz/fuzz_"$t" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" "$work/corpus" "fuzz/corpus/$t" \
    >"$work/log" 2>&1 &
  pids+=($!)
done
fuzz_failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/run/$t/log")"
    echo "fuzz_$t: ${execs:-?} executions, no crash"
    passed=$((passed + 1))
  else
    echo "fuzz_$t FAILED; the input is in build-fuzz/run/$t/crashes (add it to fuzz/regressions/$t):"
    tail -n 60 "build-fuzz/run/$t/log"
    fuzz_failed=1
    failed=$((failed + 1))
  fi
done
[ "$fuzz_failed" -eq 0 ] || { report; exit 1; }
stage_end

echo "=== stage timings ($jobs jobs)"
printf '%s\n' "${timings[@]}"
report
