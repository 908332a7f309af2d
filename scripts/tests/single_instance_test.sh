#!/usr/bin/env bash
# A second velmor started while one runs hands over to it: it finds the
# running program's frame window, asks it to come to the front and ends
# with 0 at once; the first goes on running until asked to close.
# Usage: single_instance_test.sh PATH_TO_VELMOR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/stop_within.sh"
velmor=$1

# A runtime folder of its own: programs of other runs on this machine stay
# out of it.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() {
  echo "FAIL: $*" >&2
  [[ -n ${first:-} ]] && kill -KILL "$first" 2>/dev/null
  exit 1
}

"$velmor" &
first=$!
socket=$runtime/velmor-windows-$(id -u)/$first
for _ in $(seq 600); do
  [[ -S $socket ]] && break
  kill -0 "$first" 2>/dev/null || fail "the first program ended early"
  sleep 0.1
done
[[ -S $socket ]] || fail "the first program never offered its window"

# The first program may be busy for seconds before it answers (loading its
# first scene on a loaded machine): the second waits for it, as it knows the
# first is there. A second program that started a game of its own instead
# runs until the timeout.
start=$SECONDS
timeout 45 "$velmor"
second=$?
[[ $second == 0 ]] || fail "the second program ended with $second"
((SECONDS - start <= 30)) || fail "the second program took $((SECONDS - start))s to hand over"
kill -0 "$first" 2>/dev/null || fail "the first program did not survive the hand-over"

status=0
stop_within "$first" 30 "the first velmor" || status=$?
[[ $status == 0 ]] || fail "the first program ended with $status"
[[ -e $socket ]] && fail "the first program left its socket behind"
exit 0
