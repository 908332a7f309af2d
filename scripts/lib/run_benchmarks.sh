# run_benchmarks BUILD_DIR [BENCHMARK_ARGUMENTS...]
#
# Runs every benchmark program of a build, each with the arguments given
# (--benchmark_repetitions=N, --benchmark_filter=..., ...): those in bin/,
# and those that stand in program/ beside the sample world they load. A
# benchmark that fails makes the whole run fail, after the others ran; so
# does one that reports an error for a case, which Google Benchmark prints
# but still ends with 0. The benchmarks that play the game write what the
# program writes into its folder into a data folder of the run's own, not
# the player's, and run without a screen (VELMOR_HEADLESS=1 and SDL's dummy
# drivers), whether a display is named or not: the game does not start
# without a display unless running without one is chosen.
run_benchmarks() {
  local build=$1 status=0 benchmark output data
  shift
  output=$(mktemp)
  data=$(mktemp -d)
  for benchmark in "$build"/bin/*_bench "$build"/program/*_bench; do
    [[ -x $benchmark ]] || continue
    echo "== $(basename "$benchmark")"
    XDG_DATA_HOME=$data VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$benchmark" "$@" 2>&1 |
      tee "$output"
    [[ ${PIPESTATUS[0]} == 0 ]] || status=1
    if grep -qE 'ERROR OCCURRED|"error_occurred": true' "$output"; then
      echo "== $(basename "$benchmark"): a case reported an error" >&2
      status=1
    fi
  done
  rm -rf "$output" "$data"
  return "$status"
}
