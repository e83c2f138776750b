#!/usr/bin/env bash
# Fetches Debian's qtractor_plugin_scan (a stand-alone plug-in scanner) without installing qtractor:
# downloads the qtractor package, unpacks it under build/qtractor and installs only the runtime
# libraries the scanner needs (Qt 6 core).
#
#   tools/fetch-qtractor-scanner.sh [DEST]        default DEST: build/qtractor in the repository
#
# The scanner reads lines "CLAP:/absolute/path.clap" on standard input and prints one line per plug-in:
#   CLAP|name|audio ins:outs|midi ins:outs|params in:out|flags|path|index|0xid
# A file it cannot load prints nothing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:-$root/build/qtractor}"
mkdir -p "$dest" && dest="$(cd "$dest" && pwd)" # the link below needs an absolute target
source "$root/tools/apt-wait.sh"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp" # apt's download user must be able to write here

download() { (cd "$tmp" && apt-get download qtractor >/dev/null 2>&1); }
if ! download; then
  echo "apt-get download failed; updating the package lists once" >&2
  apt_get update >/dev/null
  download || { echo "error: cannot download the qtractor package" >&2; exit 1; }
fi
deb="$(ls "$tmp"/qtractor_*.deb)"

inner="$(dpkg-deb -c "$deb" | awk '{print $NF}' | grep '/qtractor_plugin_scan$' | head -n1)"
if [ -z "$inner" ]; then
  echo "error: $(basename "$deb") holds no qtractor_plugin_scan" >&2
  exit 1
fi
mkdir -p "$dest"
dpkg-deb -x "$deb" "$dest"
scanner="$dest/${inner#./}"

missing() { ldd "$scanner" | awk '/not found/ {print $1}'; }
if [ -n "$(missing)" ]; then
  DEBIAN_FRONTEND=noninteractive apt_get install -y --no-install-recommends libqt6core6 >/dev/null
fi
if [ -n "$(missing)" ]; then
  echo "error: the scanner still misses these libraries:" >&2
  missing >&2
  exit 1
fi

ln -sf "$scanner" "$dest/qtractor_plugin_scan"
echo "$dest/qtractor_plugin_scan -> $scanner ($(basename "$deb"))"
