#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus, for the test command or for a
# longer run:
#   fuzz/run.sh FUZZER SEED_DIR WORK_DIR LIBFUZZER_OPTION...
# WORK_DIR is emptied first; new inputs go to WORK_DIR/corpus and a crashing
# input to WORK_DIR/artifacts, so the seed corpus is only read. The exit
# code is libFuzzer's: 0 when nothing was found.
set -euo pipefail
# Full paths: a target may change its directory before it reads them.
absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}
fuzzer=$(absolute "$1") seeds=$(absolute "$2") work=$(absolute "$3")
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -artifact_prefix="$work/artifacts/" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" "$work/corpus" "$seeds"
