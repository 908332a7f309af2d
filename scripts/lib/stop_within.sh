# stop_within PID SECONDS NAME
#
# Asks a child process of this shell to end (TERM) and waits at most
# SECONDS for it. Returns its exit status when it ended in time. When it did
# not, it is killed, the reason goes to stderr, and the status is 124: a
# program that ignores a request to close is a failure, never a pass, and a
# script that waits on it must not hang.
stop_within() {
  local pid=$1 seconds=$2 name=${3:-process} status=0 state
  kill -TERM "$pid" 2>/dev/null || true
  local deadline=$((SECONDS + seconds))
  while :; do
    # A child that has ended stays a zombie (Z) until it is waited for.
    state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
    [[ -z $state || $state == Z* ]] && break
    if ((SECONDS >= deadline)); then
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo "error: $name did not end within ${seconds}s of being asked to close (TERM); it was killed" >&2
      return 124
    fi
    sleep 0.1
  done
  wait "$pid" || status=$?
  return "$status"
}
