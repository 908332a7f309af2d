# build_fuzz_targets BUILD_DIR JOBS
#
# Configures BUILD_DIR for the libFuzzer targets with clang, AddressSanitizer
# and UBSan (no tests, no benchmarks) and builds the fuzz targets and what
# they link, nothing else. Warnings are errors under clang too.
build_fuzz_targets() {
  local build=$1 jobs=$2
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMOR_FUZZ=ON -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=OFF -DVELMOR_BENCH=OFF
  cmake --build "$build" -j "$jobs" --target fuzz_targets
}
