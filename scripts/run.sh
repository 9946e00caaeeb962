#!/usr/bin/env bash
# Sets up the machine, builds the Release plug-in, installs Sonvel.vst3 into the per-user
# VST3 folder (~/.vst3) and Sonvel.lv2 into the per-user LV2 folder (~/.lv2), and starts the
# Standalone app. Without a display it installs, says so and exits successfully.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir="${SONVEL_BUILD_DIR:-build/release}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSONVEL_ENABLE_LTO=ON
flock /tmp/sonvel-build.lock cmake --build "$build_dir" -j"$(nproc)" --target Sonvel_VST3 Sonvel_LV2 Sonvel_Standalone

artefacts="$build_dir/Sonvel_artefacts/Release"
# Each bundle is copied beside the installed one and then swapped in, so a host scanning
# meanwhile never sees half a bundle.
install_bundle() {
    local bundle="$1" folder="$2"
    local name
    name="$(basename "$bundle")"
    mkdir -p "$folder"
    rm -rf "$folder/$name.new"
    cp -R "$bundle" "$folder/$name.new"
    rm -rf "${folder:?}/$name"
    mv "$folder/$name.new" "$folder/$name"
    echo "Installed $folder/$name"
}

install_bundle "$artefacts/VST3/Sonvel.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Sonvel.lv2" "$HOME/.lv2"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so the Standalone app was not started."
    echo "Start it later with: $artefacts/Standalone/Sonvel"
    exit 0
fi

echo "Starting $artefacts/Standalone/Sonvel"
exec "$artefacts/Standalone/Sonvel"
