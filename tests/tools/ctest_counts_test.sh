#!/usr/bin/env bash
# The closing count of tools/test.sh against what CTest itself runs: scratch projects whose tests pass, fail,
# are skipped or disabled, or cannot start, run by ctest as the script runs it; the count must give each
# kind apart, with passed as CTest's passed.
#
#   ctest_counts_test.sh TOOLS_DIR
set -uo pipefail
tools="$1"
source "$tools/ctest-counts.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0

# project NAME KIND...: a CTest project with one test of each kind given (pass, fail, skip, disabled, missing).
project() {
  local dir="$tmp/$1" i=0 kind
  shift
  mkdir -p "$dir"
  {
    echo 'cmake_minimum_required(VERSION 3.20)'
    echo 'project(scratch NONE)'
    echo 'enable_testing()'
    for kind in "$@"; do
      i=$((i + 1))
      case "$kind" in
      pass) echo "add_test(NAME t$i COMMAND true)" ;;
      fail) echo "add_test(NAME t$i COMMAND false)" ;;
      skip)
        echo "add_test(NAME t$i COMMAND sh -c \"exit 77\")"
        echo "set_tests_properties(t$i PROPERTIES SKIP_RETURN_CODE 77)"
        ;;
      disabled)
        echo "add_test(NAME t$i COMMAND true)"
        echo "set_tests_properties(t$i PROPERTIES DISABLED TRUE)"
        ;;
      missing) echo "add_test(NAME t$i COMMAND $tmp/no-such-program)" ;;
      esac
    done
  } >"$dir/CMakeLists.txt"
  cmake -S "$dir" -B "$dir/build" >/dev/null || return 1
  ctest --test-dir "$dir/build" --output-on-failure -j 4 >"$dir/log" 2>&1
  return 0
}

# name | kinds | expected "passed failed skipped disabled"
while IFS='|' read -r name kinds expected; do
  # shellcheck disable=SC2086
  project "$name" $kinds || { echo "FAIL $name: cmake failed"; status=1; continue; }
  got="$(ctest_counts "$tmp/$name/log")" || got="no count"
  if [ "$got" = "$expected" ]; then
    echo "ok   $name: $got"
  else
    echo "FAIL $name: expected $expected, got $got"
    sed 's/^/     /' "$tmp/$name/log"
    status=1
  fi
done <<'CASES'
every kind|pass fail fail skip disabled pass fail skip|2 3 2 1
all pass|pass pass pass|3 0 0 0
only disabled and skipped|skip disabled disabled|0 0 1 2
a program that cannot start fails|pass missing disabled|1 1 0 1
CASES

# A log without CTest's total gives no count.
echo "No tests were found!!!" >"$tmp/empty.log"
if ctest_counts "$tmp/empty.log" >/dev/null; then
  echo "FAIL a log without a total gave a count"
  status=1
else
  echo "ok   a log without a total gives no count"
fi
exit "$status"
