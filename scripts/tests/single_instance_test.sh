#!/usr/bin/env bash
# One velmor a desktop. A second velmor started while one runs hands over to
# it: it finds the running program's frame window, asks it to come to the
# front, says so on stderr and ends with 0 at once; the first goes on
# running until asked to close. Two started at the same moment end the
# same way: one runs, the other hands over to it, although neither had a
# window when the other looked. A program that cannot make itself known to
# later copies says so.
# Usage: single_instance_test.sh PATH_TO_VELMOR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/stop_within.sh"
velmor=$1

# A runtime folder of its own: programs of other runs on this machine stay
# out of it. The data folder too: what the program writes into its own
# folder (the movie controller's renames at start and exit among it) lands
# there, not in the player's, where another build would find this build's
# files. The runtime folder lies deep, as a user's may: the paths of the
# programs' sockets are longer than a socket's address holds, and the
# programs still find each other.
scratch=$(mktemp -d)
runtime=$scratch/$(printf 'r%.0s' {1..100})
mkdir -m 700 "$runtime"
running=()
cleanup() {
  for pid in "${running[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data VELMOR_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# What a program that hands over says on stderr.
handed_over() { grep -qi "already running" "$1"; }

# Stops a program that ran a game and checks that it ended well and took
# its socket with it.
stop_game() {
  local pid=$1 what=$2 status=0
  stop_within "$pid" 30 "$what" || status=$?
  [[ $status == 0 ]] || fail "$what ended with $status"
  [[ -e $runtime/velmor-windows-$(id -u)/headless/$pid ]] && fail "$what left its socket behind"
  return 0
}

# ---- A second program started while the first runs -----------------------
"$velmor" 2>"$runtime/first.err" &
first=$!
running+=("$first")
socket=$runtime/velmor-windows-$(id -u)/headless/$first
for _ in $(seq 600); do
  [[ -S $socket ]] && break
  kill -0 "$first" 2>/dev/null || fail "the first program ended early"
  sleep 0.1
done
[[ -S $socket ]] || fail "the first program never offered its window"

# The first program may be busy for a moment before it answers (loading its
# first scene): the second waits for it a few seconds at most, as it knows
# the first is there, and hands over (or, when the first does not answer in
# time, says so and ends all the same). A second program that started a
# game of its own instead runs until the timeout.
start=$SECONDS
timeout 90 "$velmor" 2>"$runtime/second.err"
second=$?
[[ $second == 0 ]] || fail "the second program ended with $second"
((SECONDS - start <= 20)) || fail "the second program took $((SECONDS - start))s to hand over"
handed_over "$runtime/second.err" || fail "the second program did not say that it handed over: $(cat "$runtime/second.err")"
kill -0 "$first" 2>/dev/null || fail "the first program did not survive the hand-over"
handed_over "$runtime/first.err" && fail "the first program said it handed over"
stop_game "$first" "the first velmor"

# ---- Two programs started at the same moment -----------------------------
"$velmor" 2>"$runtime/a.err" &
a=$!
"$velmor" 2>"$runtime/b.err" &
b=$!
running+=("$a" "$b")
# The later one waits until the earlier shows its window, a few seconds at
# most, then hands over.
ended=
for _ in $(seq 900); do
  if ! kill -0 "$a" 2>/dev/null; then ended=$a stays=$b err=$runtime/a.err; break; fi
  if ! kill -0 "$b" 2>/dev/null; then ended=$b stays=$a err=$runtime/b.err; break; fi
  sleep 0.1
done
[[ -n $ended ]] || fail "both programs started at once ran a game of their own"
status=0
wait "$ended" || status=$?
[[ $status == 0 ]] || fail "the program that gave way ended with $status: $(cat "$err")"
handed_over "$err" || fail "the program that gave way did not say that it handed over: $(cat "$err")"
kill -0 "$stays" 2>/dev/null || fail "neither program runs after the hand-over"
stop_game "$stays" "the velmor that stayed"

# ---- A program that cannot make itself known -------------------------------
# The folder of its desktops is open to others: the program does not offer
# its window there, and says that a later copy will not find it.
# It is stopped once its window shows (the desktop's trace says so).
chmod 755 "$runtime/velmor-windows-$(id -u)"
VELMOR_TRACE=desktop "$velmor" 2>"$runtime/unknown.err" &
unknown=$!
running+=("$unknown")
for _ in $(seq 600); do
  grep -q "show " "$runtime/unknown.err" && break
  kill -0 "$unknown" 2>/dev/null || fail "the program that cannot make itself known ended early: $(cat "$runtime/unknown.err")"
  sleep 0.1
done
grep -q "will not find this one" "$runtime/unknown.err" ||
  fail "the program that cannot make itself known did not say so: $(cat "$runtime/unknown.err")"
stop_game "$unknown" "the velmor that cannot make itself known"
exit 0
