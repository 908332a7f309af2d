#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UBSan, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/ci
jobs=$(nproc)
# The benchmarks are built (not run) too, so a change to an interface they
# use cannot leave them broken until someone next measures.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON -DVELMOR_BENCH=ON
cmake --build "$build" -j "$jobs"
# The fuzz targets build with clang as scripts/fuzz.sh builds them (their
# seed corpora run in the suite below), so that command keeps working.
source scripts/lib/fuzz_build.sh
build_fuzz_targets build/fuzz "$jobs"

# The leak check at exit now and then crashed in the sanitizer's own walk of
# dynamic thread-local storage (a block of a loaded library it no longer
# describes rightly; seen a few times in a hundred runs of a program that
# loads the movie components): it is not told of such blocks, so it does not
# walk them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
start_fuzz_targets build/fuzz
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
