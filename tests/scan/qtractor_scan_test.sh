#!/usr/bin/env bash
# Scans the built bundle with Debian's stand-alone CLAP scanner, a host built on the real CLAP headers, and
# checks what it read: name, audio and MIDI ports, parameter count.
set -euo pipefail
scanner="$1"
bundle="$2"

if [ ! -x "$scanner" ]; then
  echo "no scanner at $scanner; run tools/fetch-qtractor-scanner.sh" >&2
  exit 1
fi

line="$(printf 'CLAP:%s\n' "$bundle" | "$scanner" 2>&1 | grep '^CLAP|' || true)"
echo "scanner: ${line:-<nothing>}"
IFS='|' read -r kind name audio midi params flags path index id <<<"$line"

fail=0
check() { if [ "$2" != "$3" ]; then echo "$1: expected '$3', got '$2'" >&2; fail=1; fi; }
check "name" "${name:-}" "Quorvex Filter"
check "audio ins:outs" "${audio:-}" "2:2"
check "MIDI ins:outs" "${midi:-}" "1:1"
check "parameters in:out" "${params:-}" "5:0"
check "path" "${path:-}" "$bundle"
check "index" "${index:-}" "0"
exit $fail
