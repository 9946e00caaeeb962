#!/usr/bin/env bash
# Explores one fuzz target for longer than the test suite does, with a random seed:
#   scripts/fuzz.sh TARGET [MINUTES]      e.g. scripts/fuzz.sh state_chunk 30
# TARGET is one of: curve_file settings_file state_chunk saved_exports apo_import.
#
# Builds the target in the sanitizer build (build/sanitize, AddressSanitizer and
# UndefinedBehaviorSanitizer, as scripts/test.sh configures it) if needed, then fuzzes for
# MINUTES (default 10) from the checked-in seeds and regressions plus a working corpus that
# grows from run to run (build/fuzz/corpus-TARGET). An input that crashes, times out or fails
# a check is written to build/fuzz/findings-TARGET/; once fixed, copy it into
# tests/fuzz/regressions/TARGET/ under a name that says what it is, and every build replays it.
#
# Everything the run writes besides the corpus and the findings (its HOME, the target's
# workspace, the single-instance lock of the targets that build a processor) is in a fresh
# temporary folder, so it runs beside the test suite, another checkout's or a Sonvel playing.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(curve_file settings_file state_chunk saved_exports apo_import)
target="${1:-}"
minutes="${2:-10}"

if [[ ! " ${targets[*]} " == *" ${target} "* ]]; then
    echo "usage: scripts/fuzz.sh TARGET [MINUTES]; TARGET is one of: ${targets[*]}" >&2
    exit 2
fi

if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
    echo "fuzz.sh: MINUTES must be a whole number of minutes" >&2
    exit 2
fi

bash scripts/setup.sh

sanitize_dir="${SONVEL_SANITIZE_BUILD_DIR:-build/sanitize}"
source scripts/clang-configure.sh

if [ ! -f "$sanitize_dir/CMakeCache.txt" ]; then
    configure_clang_build "$sanitize_dir" -DSONVEL_SANITIZE=address,undefined -DSONVEL_BUILD_FUZZERS=ON
fi

flock /tmp/sonvel-build.lock cmake --build "$sanitize_dir" --target "fuzz_$target" -j"$(nproc)"

work="build/fuzz/corpus-$target"
findings="build/fuzz/findings-$target"
mkdir -p "$work" "$findings"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# The same sanitizer settings as the test suite's runs (tests/sanitizers), and a private HOME
# so nothing the target writes lands in the real user's folders.
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
mkdir -p "$home/work" "$home/locks"
export SONVEL_FUZZ_WORK_FOLDER="$home/work" SONVEL_TEST_LOCK_FOLDER="$home/locks"
supp="tests/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/$supp/ubsan.supp"

echo "fuzz.sh: $target for $minutes minutes, random seed; findings go to $findings/"
status=0
"$sanitize_dir/tests/fuzz/fuzz_$target" -seed=0 -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "tests/fuzz/corpus/$target" "tests/fuzz/regressions/$target" || status=$?

if [ -n "$(ls -A "$findings")" ]; then
    echo "fuzz.sh: findings in $findings/:"
    ls -l "$findings"
fi

exit "$status"
