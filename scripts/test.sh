#!/usr/bin/env bash
# Builds every test and runs them.
#
#   ./scripts/test.sh                 Debug with AddressSanitizer and UndefinedBehaviorSanitizer
#                                     (build/test): every test binary as one whole process in a
#                                     shuffled order (two fixed seeds), then every test with ctest
#   ./scripts/test.sh -R Wallet       arguments go to ctest; the shuffled runs are left out
#   PLK_FAST=1 ./scripts/test.sh ...  the same without sanitizers (build/fast), for iteration
#   ./scripts/test.sh --fast ...      the same as PLK_FAST=1
#   PLK_JOBS=4 ./scripts/test.sh      at most 4 compile and test jobs at once (default: nproc)
#
# ctest runs each test in a process of its own. The shuffled whole-binary runs find a test that
# passes only alone: one that depends on process state another test leaves behind, whose owner
# is missing its reset (see rt::Resets). A failing seed repeats with
#   build/test/tests/<area>/test_<area> --gtest_shuffle --gtest_random_seed=<seed>
set -euo pipefail
njobs="${PLK_JOBS:-$(nproc)}"
here=$(cd "$(dirname "$0")/.." && pwd)

fast="${PLK_FAST:-0}"
if [ "${1:-}" = "--fast" ]; then
  fast=1
  shift
fi

"$here/scripts/ensure-deps.sh"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ "$fast" = "1" ]; then
  build="$here/build/fast"
  sanitize=OFF
else
  build="$here/build/test"
  sanitize=ON
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLK_SANITIZE=$sanitize -DPLK_BUILD_TESTS=ON \
  -DPLK_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$njobs"

# Every test binary as one process, shuffled, once per seed; all runs in parallel.
shuffled_runs() {
  local seeds=(1 2) bin seed log failed=0
  local logs
  logs=$(mktemp -d)
  # The binaries of today's test folders (a removed folder's old binary may linger in the build).
  local binaries=() dir area
  while IFS= read -r dir; do
    area=${dir#"$here/tests/"}
    bin="$build/tests/$area/test_${area//\//_}"
    if [ -x "$bin" ]; then binaries+=("$bin"); fi
  done < <(find "$here/tests" -name CMakeLists.txt -printf '%h\n' | sort)
  if [ ${#binaries[@]} -eq 0 ]; then
    echo "shuffled runs: no test binaries under $build/tests" >&2
    return 1
  fi
  for seed in "${seeds[@]}"; do
    for bin in "${binaries[@]}"; do
      log="$logs/$(basename "$bin").$seed"
      # In the binary's own folder, as ctest runs it; a hung binary fails after 20 minutes.
      ( cd "$(dirname "$bin")" &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
          timeout 1200 "$bin" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log.out" 2>&1
        echo $? >"$log.rc" ) &
      # At most $njobs runs at once.
      while [ "$(jobs -rp | wc -l)" -ge "$njobs" ]; do wait -n || true; done
    done
  done
  wait
  for seed in "${seeds[@]}"; do
    for bin in "${binaries[@]}"; do
      log="$logs/$(basename "$bin").$seed"
      if [ "$(cat "$log.rc" 2>/dev/null)" != "0" ]; then
        failed=1
        echo "shuffled run FAILED: ${bin#"$build"/} --gtest_shuffle --gtest_random_seed=$seed"
        grep -E '^\[  FAILED  \]|Failure$|AddressSanitizer|runtime error' "$log.out" | head -40 || tail -n 40 "$log.out"
      fi
    done
  done
  rm -rf "$logs"
  [ $failed -eq 0 ] || return 1
  echo "shuffled runs: ${#binaries[@]} test binaries as whole processes, seeds ${seeds[*]}: all passed"
}

# ctest's arguments (a filter, say) ask for part of the suite: the whole-binary runs are left out.
if [ $# -eq 0 ]; then
  shuffled_runs
fi

cd "$build"
ctest --output-on-failure -j "$njobs" --timeout 600 "$@"
