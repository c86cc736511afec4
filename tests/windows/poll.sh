# Waiting for a state in the Windows test scripts, sourced by them: poll_until
# runs its arguments as a command every tenth of a second until it succeeds,
# and fails once ${poll_limit:-300} tries have failed; the limit only guards
# against a hang, never stands for a time that something takes.
poll_until() {
  local try
  for ((try = 0; try < ${poll_limit:-300}; try++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
