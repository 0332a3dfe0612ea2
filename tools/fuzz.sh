#!/usr/bin/env bash
# Builds everything (tools/build.sh) with clang for the fuzz targets, and
# runs each target longer than the test command does, from its seed corpus:
#   tools/fuzz.sh [LIBFUZZER_OPTION...]     (by default -runs=1000000)
# New inputs and a crashing input land in build/fuzz/long_TARGET; the exit
# code is 0 when no target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh fuzz
bash tools/build.sh
[ $# -gt 0 ] || set -- -runs=1000000
for target in script_reader package_parser package_parser_i686 quibfile_commands \
  inflate_libdeflate inflate_zlib path_variables command_start; do
  corpus=$target
  case $target in
    inflate_*) corpus=inflate ;;
    quibfile_commands | package_parser_i686) corpus=package_parser ;;
  esac
  fuzz/run.sh "build/fuzz/${target}_fuzzer" "fuzz/corpus/$corpus" "build/fuzz/long_$target" "$@"
done
