#!/usr/bin/env bash
# Sets up the machine, builds the Release plug-in, installs Sonvel.vst3 into the per-user
# VST3 folder (~/.vst3) and starts the Standalone app. Without a display it installs, says
# so and exits successfully.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir="${SONVEL_BUILD_DIR:-build/release}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSONVEL_ENABLE_LTO=ON
flock /tmp/sonvel-build.lock cmake --build "$build_dir" -j"$(nproc)" --target Sonvel_VST3 Sonvel_Standalone

artefacts="$build_dir/Sonvel_artefacts/Release"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Sonvel.vst3.new"
cp -R "$artefacts/VST3/Sonvel.vst3" "$vst3_dir/Sonvel.vst3.new"
rm -rf "$vst3_dir/Sonvel.vst3"
mv "$vst3_dir/Sonvel.vst3.new" "$vst3_dir/Sonvel.vst3"
echo "Installed $vst3_dir/Sonvel.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the Standalone app was not started."
    echo "Start it later with: $artefacts/Standalone/Sonvel"
    exit 0
fi

echo "Starting $artefacts/Standalone/Sonvel"
exec "$artefacts/Standalone/Sonvel"
