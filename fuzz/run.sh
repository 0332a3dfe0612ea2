#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus, for the test command or for a
# longer run:
#   fuzz/run.sh FUZZER SEED_DIR WORK_DIR LIBFUZZER_OPTION...
# WORK_DIR is emptied first; new inputs go to WORK_DIR/corpus and a crashing
# input to WORK_DIR/artifacts, so the seed corpus is only read. The exit
# code is libFuzzer's: 0 when nothing was found.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -artifact_prefix="$work/artifacts/" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" "$work/corpus" "$seeds"
