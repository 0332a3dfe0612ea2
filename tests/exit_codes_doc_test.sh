#!/usr/bin/env bash
# The exit codes of docs/windows.md as a POSIX shell sees them: the table
# lists every exit code of the stub (stub/exit_codes.h) with its low 8 bits,
# and the transcript below the table, run as it stands under Wine on a
# QUIBfile that cannot place its file, prints what the page shows.
#   exit_codes_doc_test.sh SOURCE_DIR MAKER WINE_RUN
set -euo pipefail
source_dir=$1 maker=$2 wine_run=$3
doc=$source_dir/docs/windows.md
work=$(mktemp -d "${TMPDIR:-/tmp}/quib-exit-codes.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The table's rows, below its header line.
rows=$(awk '/^\| code \| in a POSIX shell \|/ {on = 1; next}
  on && /^\|---/ {next} on && /^\|/ {print; next} on {exit}' "$doc")
[ -n "$rows" ] || fail "docs/windows.md has no exit-code table with a POSIX shell's column"
table_codes=()
while IFS='|' read -r _ code shell _; do
  code=${code// /} shell=${shell// /}
  [[ $code =~ ^[0-9]+$ ]] || fail "the exit-code table has a row for \"$code\""
  [ "$shell" = "$((code % 256))" ] ||
    fail "the exit-code table gives $shell for $code; a POSIX shell sees $((code % 256))"
  table_codes+=("$code")
done <<<"$rows"
stub_codes=$(sed -n 's/^const unsigned kExit[A-Za-z]* = \([0-9]*\);.*/\1/p' \
  "$source_dir/stub/exit_codes.h" | sort -n | tr '\n' ' ')
[ -n "$stub_codes" ] || fail "no exit codes in stub/exit_codes.h"
listed=$(printf '%s\n' "${table_codes[@]}" | sort -n | tr '\n' ' ')
[ "$listed" = "$stub_codes" ] || fail "the table lists the codes $listed; the stub has $stub_codes"

# The transcript: the fenced block whose first line runs wine. A line that
# starts with "$ " is a command, the lines after it what it prints.
transcript=$work/transcript
awk '/^```/ {if (on) exit; fence = 1; next}
  fence && /^\$ wine / {on = 1} fence && !on {fence = 0} on {print}' "$doc" >"$transcript"
[ -s "$transcript" ] || fail "docs/windows.md has no transcript that runs wine"

# The QUIBfile that it names: one file, and an install directory under a
# plain file, which no directory can be made in.
mkdir -p "$work/pkg" "$work/run"
printf 'read me\r\n' >"$work/pkg/readme.txt"
: >"$work/blocked"
cat >"$work/pkg/demovis.qsc" <<SCRIPT
Name Demo Visualizer
OutFile demovis-setup.exe
DefaultDir Z:$(printf '%s' "$work/blocked/Demo" | tr / '\\')
AddFile readme.txt
SCRIPT
(cd "$work/pkg" && "$maker" demovis.qsc >/dev/null) || fail "the maker refused the script"
mv "$work/pkg/demovis-setup.exe" "$work/run/"

# Runs the command $1 in the run directory, its wine this build's in its
# own prefix, and checks that it printed $2, line ends of Windows made
# those of a POSIX shell.
check_command() {
  local printed
  printed=$(cd "$work/run" && WINE_RUN=$wine_run sh -c 'wine() { "$WINE_RUN" "$@"; }; '"$1" \
    </dev/null 2>"$work/stderr" | tr -d '\r') || true
  [ "$printed" = "$2" ] || {
    cat "$work/stderr" >&2
    fail "docs/windows.md shows \`$1\` printing \"$2\"; it printed \"$printed\""
  }
  echo "ran: $1 -> $(printf '%s' "$printed" | tr '\n' ' ')"
}
command="" expected="" count=0
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    [ -z "$command" ] || check_command "$command" "$expected"
    command=${line#'$ '} expected=""
    count=$((count + 1))
  else
    expected=${expected:+$expected$'\n'}$line
  fi
done <"$transcript"
[ -z "$command" ] || check_command "$command" "$expected"
[ "$count" -ge 2 ] || fail "the transcript runs $count commands"
