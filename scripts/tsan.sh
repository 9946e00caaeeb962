#!/usr/bin/env bash
# Builds the threading tests with ThreadSanitizer (clang, every target instrumented, JUCE
# included) and runs them: the processor driven from an audio thread, the message thread and
# a host thread at once, the host state saved on another thread while the window writes its
# preferences, and the host-state and automation-following tests. Called by scripts/test.sh
# after the other sanitizer build; runs alone as well:
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tsan_dir="${SONVEL_TSAN_BUILD_DIR:-build/tsan}"
source scripts/clang-configure.sh
configure_clang_build "$tsan_dir" -DSONVEL_SANITIZE=thread

flock /tmp/sonvel-build.lock cmake --build "$tsan_dir" -j"$(nproc)" --target engine_tests curve_truth_tests

# The other suites are not built here: under ThreadSanitizer the signal-processing tests
# take many minutes and have no second thread to check.
(cd "$tsan_dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure -R '^tsan_')
