#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers, coverage for the whole
# core) into build/fuzz and runs each one for a bounded time on its seed corpus (fuzz/corpus/<target>).
# A crash, a sanitizer report or a broken invariant fails the run; the input is left in build/fuzz/crashes.
#   bash scripts/fuzz.sh                  every target for 20 s (what CI runs)
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh fuzz_par_gen    one target for ten minutes
# New inputs that reach new code are kept in build/fuzz/found/<target> (copy good ones into the corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
# libFuzzer comes with clang's runtime libraries; installed here when missing (as root), as the build's own
# packages are.
bash scripts/setup-deps.sh clang libclang-rt-dev
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_BUILD_FUZZERS=ON \
      -DKP_BUILD_TESTS=OFF -DKP_BUILD_BENCHMARKS=OFF > /dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -oE 'kp_add_fuzzer\((fuzz_[a-z_0-9]+)' fuzz/CMakeLists.txt | sed 's/.*(//')
fi
cmake --build build/fuzz --target "${targets[@]}"
mkdir -p build/fuzz/crashes
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  found=build/fuzz/found/$target
  mkdir -p "$found" "fuzz/corpus/$target"
  echo "== $target: ${seconds} s"
  if ! build/fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix=build/fuzz/crashes/"$target"- -print_final_stats=1 "$found" "fuzz/corpus/$target" \
       > "build/fuzz/$target.log" 2>&1; then
    tail -n 60 "build/fuzz/$target.log" >&2
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in build/fuzz/crashes)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"
