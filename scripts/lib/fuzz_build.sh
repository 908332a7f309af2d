# build_fuzz_targets BUILD_DIR JOBS [BUILD_TYPE]
#
# Configures BUILD_DIR for the libFuzzer targets with clang, AddressSanitizer
# and UBSan (no tests, no benchmarks) and builds the fuzz targets and what
# they link, nothing else. Warnings are errors under clang too.
#
# Without BUILD_TYPE the build only proves that the targets still compile and
# link (the test command's use): unoptimised and without debug information,
# which takes a third less time and reports the same errors (clang's
# warnings do not depend on optimisation). The fuzz command asks for
# RelWithDebInfo, fuzzers that run at speed.
build_fuzz_targets() {
  local build=$1 jobs=$2 type=${3:-}
  # No build type: no optimisation and no debug information.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DVELMOR_FUZZ=ON -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=OFF -DVELMOR_BENCH=OFF
  cmake --build "$build" -j "$jobs" --target fuzz_targets
}

# start_fuzz_targets BUILD_DIR
#
# Starts each fuzz target of BUILD_DIR on one empty input, without a screen
# as they run in the fuzz command. A build that links can still fail before
# a target's first input (code the loader runs while it relocates a library
# runs before the sanitizers and the coverage counters are set up): the
# test command finds that here rather than the fuzz command later. Fails,
# with the target's output, at the first that does not end well.
start_fuzz_targets() {
  local build=$1 fuzzer output status
  for fuzzer in "$build"/bin/*_fuzz; do
    status=0
    output=$(VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$fuzzer" -runs=1 2>&1) || status=$?
    if ((status != 0)); then
      printf '%s\n' "$output"
      echo "$(basename "$fuzzer") did not start (exit status $status)" >&2
      return 1
    fi
  done
}
