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
