#!/usr/bin/env bash
# Builds everything (tools/build.sh) and runs every test: the Linux tests, and the Windows
# tests under Wine in the build's own prefix and display, which this run
# starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
bash tools/build.sh
wine_run="$PWD/build/win32/wine-run"
trap '"$wine_run" --shutdown' EXIT
cd build
ctest -j "$(nproc)" --timeout 300 --output-on-failure </dev/null
