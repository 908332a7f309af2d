#!/usr/bin/env bash
# The bounded stop of scripts/lib/stop_within.sh: a process that ends on
# TERM gives its own status at once; one that ignores TERM is killed after
# the bound and reported as a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/stop_within.sh"

failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
errfile=$scratch/errors
ready=$scratch/ready
check() {  # check WHAT EXPECTED ACTUAL
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1: expected $2, got $3" >&2
    failures=$((failures + 1))
  fi
}

# Waits, up to a generous deadline, until the child has set up what the
# case is about: its TERM trap ("ready" written after it) or its end (gone,
# its status kept by this shell, or a zombie until this shell waits for it).
await_child() {  # await_child PID CONDITION
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    case $2 in
      ready) [[ -e $ready ]] && return 0 ;;
      ended)
        local state
        state=$(ps -o stat= -p "$1" 2>/dev/null)
        [[ -z $state || $state == Z* ]] && return 0
        ;;
    esac
    sleep 0.02
  done
  return 1
}

# name | child's command | what to await | bound | expected status | expected on stderr
cases=(
  "ends with 0|trap 'exit 0' TERM; : >\"\$0\"; while :; do sleep 0.05; done|ready|5|0|"
  "ends with its own code|trap 'exit 3' TERM; : >\"\$0\"; while :; do sleep 0.05; done|ready|5|3|"
  "ignores TERM|trap '' TERM; : >\"\$0\"; while :; do sleep 0.05; done|ready|1|124|was killed"
  "already gone|exit 7|ended|5|7|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what command awaited bound expected message <<<"$entry"
  rm -f "$ready"
  bash -c "$command" "$ready" &
  pid=$!
  if ! await_child "$pid" "$awaited"; then
    check "$what: child $awaited in time" yes no
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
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
