#!/usr/bin/env bash
# Builds everything into build/ (build/bin: smidquib, smidquib.exe,
# quibstub.exe) and turns examples/demo.qsc into examples/demo.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
(cd examples && ../build/bin/smidquib demo.qsc)
