# The tally of a script of checks, sourced by it: check NAME CONDITION runs the
# condition in the script's own shell, so that it may look at $? and the
# files the step before it left; checks_end says how it went and fails if one
# failed.
passed=0
failed=0
check() {
  if eval "$2"; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1"
  fi
}
checks_end() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
