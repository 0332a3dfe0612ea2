#!/usr/bin/env bash
# Builds everything (tools/build.sh), then measures the maker and the installer against
# zlib-only baselines on a generated corpus, in interleaved rounds
# (bench/run.py); the report goes to build/bench/report.md. Extra arguments
# go to bench/run.py (--pairs N, --scale S, --stub NAME=EXE@OFFSET, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh bench
bash tools/build.sh
wine_run="$PWD/build/win32/wine-run"
trap '"$wine_run" --shutdown' EXIT
# The package offset that the build was made with (cmake/bench.cmake).
python3 bench/run.py build --package-offset "$(cat build/bench/package_offset)" "$@"
