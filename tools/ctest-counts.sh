# Sourced by tools/test.sh. ctest_counts LOG prints, from a log of ctest's output, how many tests passed,
# failed, were skipped and are disabled, in that order. CTest's total counts the skipped tests and leaves the
# disabled ones out, so the passed are the total less the failed and the skipped. Fails when the log holds no
# total.

ctest_counts() {
  local log="$1" counts not_run skipped disabled
  counts="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -1)"
  [ -n "$counts" ] || return 1
  not_run="$(sed -n '/^The following tests did not run:/,/^$/p' "$log")"
  skipped="$(grep -c '(Skipped)$' <<<"$not_run" || true)"
  disabled="$(grep -c '(Disabled)$' <<<"$not_run" || true)"
  echo "$((${counts#* } - ${counts% *} - skipped)) ${counts% *} $skipped $disabled"
}
