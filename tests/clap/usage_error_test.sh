#!/usr/bin/env bash
# Runs the project's host with a command line it must refuse and checks the refusal: exit status 2, nothing on
# standard output, and on standard error the reason followed by the usage text that --help prints.
#
#   usage_error_test.sh HOST REASON ARGUMENTS...
set -uo pipefail
host="$1"
reason="$2"
shift 2

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$host" "$@" >"$tmp/out" 2>"$tmp/err"
status=$?
{ printf 'qf-clap-host: %s\n' "$reason"; "$host" --help; } >"$tmp/expected"

fail=0
if [ "$status" -ne 2 ]; then
  echo "exit status $status, expected 2" >&2
  fail=1
fi
if [ -s "$tmp/out" ]; then
  echo "unexpected standard output:" >&2
  cat "$tmp/out" >&2
  fail=1
fi
if [ "$(sed -n 2p "$tmp/expected")" != "usage:" ]; then
  echo "--help printed no usage text" >&2
  fail=1
fi
if ! diff "$tmp/expected" "$tmp/err" >&2; then
  echo "standard error differs from the reason and the usage text (< expected, > got)" >&2
  fail=1
fi
exit "$fail"
