# Sourced by the scripts that install packages. apt_get runs apt-get (through sudo when not root) and, while
# another package manager holds one of its locks (on a new machine, the unattended upgrades of its first
# minutes), waits for it up to QF_APT_LOCK_WAIT seconds (default 300), saying so once, instead of failing at
# once. apt-get's own output goes to standard output; what it says of the wait goes to standard error.

apt_get() {
  local wait_seconds="${QF_APT_LOCK_WAIT:-300}"
  local deadline=$((SECONDS + wait_seconds))
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local log said rc status left
  log="$(mktemp)"
  said="$(mktemp)"
  rc="$(mktemp)"
  while :; do
    left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || left=0
    # apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout) and reports each try of it; the package
    # lists' lock (apt-get update) it does not wait for, so that one is tried again below.
    { $sudo apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 && echo 0 >"$rc" || echo "$?" >"$rc"; } |
      tee "$log" |
      while IFS= read -r line; do
        case "$line" in
        "Waiting for cache lock"*)
          [ -s "$said" ] || apt_say_waiting "$wait_seconds" "${line#Waiting for cache lock: }" | tee "$said" >&2
          ;;
        *) printf '%s\n' "$line" ;;
        esac
      done
    status="$(cat "$rc")"
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock\|Unable to lock' "$log" || [ "$SECONDS" -ge "$deadline" ]
    then
      break
    fi
    [ -s "$said" ] || apt_say_waiting "$wait_seconds" "$(grep -m1 'Could not get lock' "$log")" | tee "$said" >&2
    sleep 2
  done
  rm -f "$log" "$said" "$rc"
  return "$status"
}

apt_say_waiting() {
  echo "Another package manager is at work; waiting for it (up to $1 s): ${2#E: }"
}
