#!/usr/bin/env bash
# The test command's start of every fuzz target, on stand-in targets: each
# starts once on an empty input without a screen, and one that crashes
# before its first input (as a crash while the loader relocates a library
# does) fails the run with its name and its output.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/fuzz_build.sh"

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/bin"
# stand_in NAME COMMAND: a target that records how it was started, then runs COMMAND.
stand_in() {
  printf '#!/usr/bin/env bash\necho "$(basename "$0") $* $VELMOR_HEADLESS $SDL_VIDEODRIVER $SDL_AUDIODRIVER" >>%q\n%s\n' \
    "$build/started" "$2" >"$build/bin/$1"
  chmod +x "$build/bin/$1"
}
failures=0

stand_in a_fuzz "exit 0"
stand_in b_fuzz "exit 0"
stand_in b_fuzz_corpus "exit 1"  # not a fuzz target
output=$(start_fuzz_targets "$build" 2>&1)
status=$?
expected="a_fuzz -runs=1 1 dummy dummy
b_fuzz -runs=1 1 dummy dummy"
if [[ $status != 0 || $(cat "$build/started") != "$expected" ]]; then
  echo "FAIL: every target started once: status $status, output: $output, started:" >&2
  cat "$build/started" >&2
  failures=$((failures + 1))
fi

# Dies of a segmentation fault, as a target did whose library's loader-run
# code crashed.
stand_in b_fuzz 'echo "before the crash"; kill -SEGV $$'
output=$(start_fuzz_targets "$build" 2>&1)
status=$?
if [[ $status == 0 || $output != *"b_fuzz did not start (exit status 139)"* || $output != *"before the crash"* ]]; then
  echo "FAIL: a target that crashes at start: status $status, output:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi
exit "$failures"
