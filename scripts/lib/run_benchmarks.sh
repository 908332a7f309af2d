# run_benchmarks BUILD_DIR [BENCHMARK_ARGUMENTS...]
#
# Runs every benchmark program of a build, each with the arguments given
# (--benchmark_repetitions=N, --benchmark_filter=..., ...): those in bin/,
# and those that stand in program/ beside the sample world they load. A
# benchmark that fails makes the whole run fail, after the others ran.
run_benchmarks() {
  local build=$1 status=0 benchmark
  shift
  for benchmark in "$build"/bin/*_bench "$build"/program/*_bench; do
    [[ -x $benchmark ]] || continue
    echo "== $(basename "$benchmark")"
    "$benchmark" "$@" || status=1
  done
  return "$status"
}
