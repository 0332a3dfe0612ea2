#!/usr/bin/env bash
# The script reader's fuzz target leaves no scratch directory behind: not
# after a normal end, and not after it was killed outright.
#   fuzz_scratch_test.sh FUZZER SEED_DIR
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quib-scratch.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir "$work/tmp" "$work/corpus"

# A normal end: gone by the time the process has ended.
TMPDIR="$work/tmp" "$fuzzer" -runs=200 "$work/corpus" "$seeds" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "the fuzz target failed"; }
[ -z "$(ls -A "$work/tmp")" ] || fail "a normal end left $(ls "$work/tmp")"

# Killed: gone soon after.
TMPDIR="$work/tmp" "$fuzzer" -max_total_time=60 "$work/corpus" "$seeds" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -z "$(ls -A "$work/tmp")" ] || break
  sleep 0.1
done
[ -n "$(ls -A "$work/tmp")" ] || fail "the fuzz target made no scratch directory"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
for _ in $(seq 50); do
  [ -n "$(ls -A "$work/tmp")" ] || break
  sleep 0.1
done
[ -z "$(ls -A "$work/tmp")" ] || fail "a killed run left $(ls "$work/tmp")"
echo "script reader's fuzz target: no scratch directory left after a normal end or a kill"
