#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent and non-interactive; run as root (or with sudo available).
set -euo pipefail

# The window draws its text with the system's fonts; the tests measure and picture that text.
# The host tests check the LV2 build with lilv's lv2info and compare the exported equaliser
# text with LSP's parametric equaliser (an LV2 plug-in).
# Ardour (Debian's ardour package, 7.3) runs the plug-ins in a real DAW, headless: its Lua
# session tool and its exporter (tests/ardour).
# PipeWire 0.3.65 with WirePlumber and dbus-run-session plays the PipeWire export headless,
# and EasyEffects 7.0.0 (with gsettings and gdbus) loads the exported preset (tests/pipewire).
# clang and its runtime libraries build the sanitizer suite and link the fuzz targets with
# libFuzzer (scripts/test.sh); clang-format checks the sources' formatting (a test).
# patch applies the build's fixes to a copy of JUCE's sources (cmake/JucePatches.cmake); it
# comes with build-essential, and is named so that it stays.
# openbox is the window manager that editor_window_tests_under_window_manager runs the
# dialogs under (scripts/with-window-manager.sh).
packages=(
    build-essential cmake pkg-config patch
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox
    fontconfig fonts-dejavu-core
    ccache
    lsp-plugins-lv2 lilv-utils
    ardour
    pipewire pipewire-bin wireplumber dbus-daemon
    easyeffects libglib2.0-bin
    clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all system packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
