#!/usr/bin/env bash
# The benchmark runner of scripts/bench.sh on stand-in benchmark programs:
# each one runs, from bin/ and from program/, with the arguments given, and
# one that fails fails the run without stopping the others.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/run_benchmarks.sh"

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/bin" "$build/program"
stand_in() {  # stand_in PATH EXIT_CODE
  printf '#!/usr/bin/env bash\necho "$(basename "$0") $*"\nexit %s\n' "$2" >"$1"
  chmod +x "$1"
}
stand_in "$build/bin/a_bench" 0
stand_in "$build/bin/b_bench" 0
stand_in "$build/program/card_change_bench" 0
stand_in "$build/program/velmor" 0  # not a benchmark

failures=0
output=$(run_benchmarks "$build" --benchmark_repetitions=3 --benchmark_filter=x)
status=$?
expected="== a_bench
a_bench --benchmark_repetitions=3 --benchmark_filter=x
== b_bench
b_bench --benchmark_repetitions=3 --benchmark_filter=x
== card_change_bench
card_change_bench --benchmark_repetitions=3 --benchmark_filter=x"
if [[ $status != 0 || $output != "$expected" ]]; then
  echo "FAIL: every benchmark with the arguments: status $status, output:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi

stand_in "$build/bin/a_bench" 1
output=$(run_benchmarks "$build")
status=$?
if [[ $status == 0 || $output != *"card_change_bench"* ]]; then
  echo "FAIL: a failing benchmark: status $status, output:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi
# Google Benchmark ends with 0 even when a case stopped with an error; the
# run must not. Both of its formats name the error.
errors=(
  "BM_CardChange/iterations:1 ERROR OCCURRED: 'a click did not change the card and show it'"
  '"error_occurred": true,'
)
for report in "${errors[@]}"; do
  stand_in "$build/bin/a_bench" 0
  printf '#!/usr/bin/env bash\nprintf "%%s\\n" %q\nexit 0\n' "$report" >"$build/bin/b_bench"
  output=$(run_benchmarks "$build")
  status=$?
  if [[ $status == 0 || $output != *"$report"* || $output != *"card_change_bench"* ]]; then
    echo "FAIL: a benchmark that reports an error ($report): status $status, output:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
done

# A benchmark that plays the game writes into a data folder of the run's
# own, which is gone afterwards: the player's stays untouched.
player_data=$(mktemp -d)
trap 'rm -rf "$build" "$player_data"' EXIT
stand_in "$build/bin/b_bench" 0
printf '#!/usr/bin/env bash\nmkdir -p "$XDG_DATA_HOME/velmor" && echo "$XDG_DATA_HOME"\n' >"$build/bin/a_bench"
output=$(XDG_DATA_HOME=$player_data run_benchmarks "$build")
used=$(sed -n 2p <<<"$output")
if [[ -z $used || $used == "$player_data" || -e $used || -n $(ls -A "$player_data") ]]; then
  echo "FAIL: the benchmarks' data folder: used '$used', the player's holds: $(ls -A "$player_data")" >&2
  failures=$((failures + 1))
fi

# Every benchmark runs without a screen, as chosen, whatever display the
# session names: the game would not start without one otherwise.
stand_in "$build/bin/b_bench" 0
printf '#!/usr/bin/env bash\necho "$VELMOR_HEADLESS $SDL_VIDEODRIVER $SDL_AUDIODRIVER"\n' >"$build/bin/a_bench"
output=$(
  export DISPLAY= WAYLAND_DISPLAY= VELMOR_HEADLESS=0 SDL_VIDEODRIVER=x11
  run_benchmarks "$build"
)
chosen=$(sed -n 2p <<<"$output")
if [[ $chosen != "1 dummy dummy" ]]; then
  echo "FAIL: the benchmarks run with VELMOR_HEADLESS, SDL_VIDEODRIVER, SDL_AUDIODRIVER: '$chosen'" >&2
  failures=$((failures + 1))
fi
exit "$failures"
