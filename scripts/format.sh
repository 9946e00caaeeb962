#!/usr/bin/env bash
# Formats every C++ file of the project with the root's .clang-format, in place. The test
# suite's source_format entry fails on any file this would change.
set -euo pipefail
cd "$(dirname "$0")/.."

find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i
