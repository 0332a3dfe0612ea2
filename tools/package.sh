#!/usr/bin/env bash
# Builds everything (tools/build.sh) and makes the packages into
# build/packages/: the Debian package of the Linux maker and the zip of the
# Windows maker (packaging/pack.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh package
bash tools/build.sh
bash packaging/pack.sh build build/packages
