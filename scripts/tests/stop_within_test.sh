#!/usr/bin/env bash
# The bounded stop of scripts/lib/stop_within.sh: a process that ends on
# TERM gives its own status at once; one that ignores TERM is killed after
# the bound and reported as a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/stop_within.sh"

failures=0
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
check() {  # check WHAT EXPECTED ACTUAL
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1: expected $2, got $3" >&2
    failures=$((failures + 1))
  fi
}

# name | child's command | bound | expected status | expected on stderr
cases=(
  "ends with 0|trap 'exit 0' TERM; while :; do sleep 0.05; done|5|0|"
  "ends with its own code|trap 'exit 3' TERM; while :; do sleep 0.05; done|5|3|"
  "ignores TERM|trap '' TERM; while :; do sleep 0.05; done|1|124|was killed"
  "already gone|exit 7|5|7|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what command bound expected message <<<"$entry"
  bash -c "$command" &
  pid=$!
  sleep 0.3
  start=$SECONDS
  # Not in a command substitution: only this shell can wait for its child.
  stop_within "$pid" "$bound" child 2>"$errfile" >/dev/null
  status=$?
  errors=$(<"$errfile")
  check "$what: status" "$expected" "$status"
  if [[ -n $message ]]; then
    check "$what: reported" 1 "$(grep -c "$message" <<<"$errors")"
  else
    check "$what: nothing reported" "" "$errors"
  fi
  check "$what: no longer running" "" "$(ps -o stat= -p "$pid" 2>/dev/null)"
  ((SECONDS - start <= bound + 2)) || check "$what: bounded" "<= $((bound + 2))s" "$((SECONDS - start))s"
done
exit $((failures != 0))
