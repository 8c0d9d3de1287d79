# What the end-to-end shell tests share (POSIX sh), sourced by each:
#
#   . "$root/testing/e2e.sh"
#
# `fail TEXT` counts a failed check; $sandbox is a throw-away folder that
# goes at exit (`remove_sandbox`, read-only folders in it too); and
# `finish TEXT` ends the test: exit 1 after the count when anything failed,
# TEXT otherwise.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

sandbox=$(mktemp -d) || exit 1
remove_sandbox() {
  chmod -R u+w "$sandbox"
  rm -rf "$sandbox"
}
trap remove_sandbox EXIT

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
  fi
  echo "$1"
}
