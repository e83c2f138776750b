#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the sanitizer and fuzz runs and the benchmarks need.
# Safe to run again; waits for another package manager that holds apt's locks (tools/apt-wait.sh).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpng-dev zlib1g-dev libfreetype-dev
  libxcb1-dev libxcb-cursor-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev libxcb-xtest0-dev
  libxcb-xfixes0-dev libxcb-damage0-dev
  fonts-roboto-unhinted poppler-utils
  xvfb tigervnc-standalone-server xauth x11-xkb-utils xkb-data openbox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/apt-wait.sh"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
