#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash tools/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
[ -x build/qtractor/qtractor_plugin_scan ] || bash tools/fetch-qtractor-scanner.sh build/qtractor
ctest --test-dir build --output-on-failure -j "$jobs"
