#!/usr/bin/env bash
# The package installs of tools/install-deps.sh and tools/fetch-qtractor-scanner.sh wait while another package
# manager holds apt's locks. A stand-in apt-get (first on PATH) answers as apt-get 2.6 does: the dpkg lock it
# waits for itself when given DPkg::Lock::Timeout, reporting each try; the package lists' lock of an update it
# refuses at once. It is held for the first LOCKED_TRIES calls of a case.
#
#   apt_lock_wait_test.sh TOOLS_DIR
set -uo pipefail
tools="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"

cat >"$tmp/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
calls=$(($(cat "$STUB_DIR/calls" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$STUB_DIR/calls"
echo "$*" >>"$STUB_DIR/args"
timeout=0
for a in "$@"; do
  case "$a" in DPkg::Lock::Timeout=*) timeout="${a#DPkg::Lock::Timeout=}" ;; esac
done
case " $* " in
*" update "*) verb=update ;;
*" download "*)
  # A package that holds the scanner as the real one does (a program whose libraries are all there).
  if [ "$calls" -le "${DOWNLOAD_FAILS:-0}" ]; then exit 100; fi
  mkdir -p pkg/DEBIAN pkg/usr/lib/x86_64-linux-gnu/qtractor
  printf 'Package: qtractor\nVersion: 1\nArchitecture: amd64\nMaintainer: none\nDescription: stand-in\n' \
    >pkg/DEBIAN/control
  cp /bin/true pkg/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
  dpkg-deb --build pkg qtractor_1_amd64.deb >/dev/null && rm -rf pkg
  exit
  ;;
*) verb=install ;;
esac
if [ "$calls" -le "${LOCKED_TRIES:-0}" ]; then
  if [ "$verb" = update ]; then
    echo "Reading package lists..."
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)"
    echo "E: Unable to lock directory /var/lib/apt/lists/"
    exit 100
  fi
  if [ "$timeout" -gt 0 ]; then
    for _ in 1 2 3; do
      echo "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)..."
    done
  else
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)"
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
    exit 100
  fi
fi
if [ -n "${OTHER_FAILURE:-}" ]; then
  echo "E: Unable to locate package $OTHER_FAILURE"
  exit 100
fi
echo "$verb done"
STUB
# Every package counts as missing; sudo (for a run that is not root's) passes the command on.
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin/"*

failures=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  failures=$((failures + 1))
}

# Runs one case: NAME EXPECTED_STATUS EXPECTED_CALLS (a number, or "again": more than one) SAYS_IT_WAITS
# COMMAND...
run_case() {
  case_name="$1"
  local expected_status="$2" expected_calls="$3" says_waiting="$4"
  shift 4
  rm -f "$tmp/calls" "$tmp/args"
  failures_before=$failures
  PATH="$tmp/bin:$PATH" STUB_DIR="$tmp" "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status, expected $expected_status"
  local calls
  calls="$(cat "$tmp/calls" 2>/dev/null || echo 0)"
  if [ "$expected_calls" = again ]; then
    [ "$calls" -ge 2 ] || fail "apt-get was not tried again"
  else
    [ "$calls" -eq "$expected_calls" ] || fail "$calls calls of apt-get, expected $expected_calls"
  fi
  local said
  said="$(grep -c 'waiting for it' "$tmp/err")"
  if [ "$says_waiting" = yes ]; then
    [ "$said" -eq 1 ] || fail "said $said times that it waits, expected once"
  else
    [ "$said" -eq 0 ] || fail "said that it waits, though nothing held a lock"
  fi
  if grep -q '^Waiting for cache lock' "$tmp/out"; then fail "apt-get's reports of each try reached the output"; fi
  if ! grep -v '^download' "$tmp/args" 2>/dev/null | head -n1 | grep -q 'DPkg::Lock::Timeout=[1-9]'; then
    fail "apt-get was called without a lock timeout"
  fi
  if [ "$failures" -gt "$failures_before" ]; then
    echo "--- output" >&2
    cat "$tmp/out" "$tmp/err" >&2
  fi
}

apt() { bash -c 'set -euo pipefail; source "$1/apt-wait.sh"; shift; apt_get "$@"' apt "$tools" "$@"; }

# The whole install script: the update meets the lists' lock twice, the install waits inside apt-get.
LOCKED_TRIES=2 run_case "install-deps.sh, lists locked for two updates" 0 4 yes bash "$tools/install-deps.sh"
# The scanner's fetch: the package lists are updated after a failed download, while another update runs.
DOWNLOAD_FAILS=1 LOCKED_TRIES=2 run_case "fetch-qtractor-scanner.sh, lists locked for the update" 0 4 yes \
  bash "$tools/fetch-qtractor-scanner.sh" "$tmp/scanner"
[ -x "$tmp/scanner/qtractor_plugin_scan" ] || fail "no scanner after the fetch"
LOCKED_TRIES=1 run_case "update, lists locked once" 0 2 yes apt update
LOCKED_TRIES=1 run_case "install, dpkg lock held" 0 1 yes apt install -y cowsay
LOCKED_TRIES=0 run_case "install, nothing held" 0 1 no apt install -y cowsay
# A lock that stays held fails once the wait is over; another failure fails at once.
LOCKED_TRIES=1000 QF_APT_LOCK_WAIT=3 run_case "update, lists held past the wait" 100 again yes apt update
OTHER_FAILURE=cowsay run_case "install of an unknown package" 100 1 no apt install -y cowsay

[ "$failures" -eq 0 ] || exit 1
echo "the package installs wait for apt's locks"
