#!/usr/bin/env bash
# Builds the plug-in, installs it with its user manual into ~/.clap and renders a signal through the installed
# plug-in.
#   bash tools/run.sh [IN.wav]
# Without IN.wav a five-second test signal is generated. The result goes to out/filtered.wav (and a picture of
# the editor with the same settings to out/editor.png), rendered in the
# "band pass wide" shape at 800 Hz with resonance 0.6 and the limiter on.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target QuorvexFilter qf-clap-host qf_manual qf-editor-render

install_dir="${HOME}/.clap"
mkdir -p "$install_dir"
install -m 0755 build/plugin/QuorvexFilter.clap "$install_dir/QuorvexFilter.clap"
# The editor's manual button looks for the manual beside the plug-in.
install -m 0644 build/resources/QuorvexFilter_manual.pdf "$install_dir/QuorvexFilter_manual.pdf"
echo "Installed $install_dir/QuorvexFilter.clap and $install_dir/QuorvexFilter_manual.pdf"

host=build/tools/clap-host/qf-clap-host
out_dir="$top/out"
mkdir -p "$out_dir"

input="${1:-}"
if [ -z "$input" ]; then
  input="$out_dir/input.wav"
  "$host" generate --out "$input" --seconds 5 --rate 48000
fi

"$host" list "$install_dir/QuorvexFilter.clap"
"$host" render --plugin "$install_dir/QuorvexFilter.clap" --in "$input" --out "$out_dir/filtered.wav" \
  --param "filter shape=band pass wide" --param "cutoff frequency=800" --param "resonance=0.6" \
  --param "brickwall limit=on"
echo "Filtered audio written to $out_dir/filtered.wav"
build/tools/editor-render/qf-editor-render --out "$out_dir/editor.png" --param "filter shape=band pass wide" \
  --param "cutoff frequency=800" --param "resonance=0.6" --param "brickwall limit=on"
echo "A picture of the editor with these settings written to $out_dir/editor.png"
