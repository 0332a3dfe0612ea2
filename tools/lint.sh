#!/usr/bin/env bash
# The checks that keep the sources as they are meant to be, run by the test
# command as lint.* tests and by hand before a commit:
#   tools/lint.sh format      our C and C++ sources follow .clang-format
#   tools/lint.sh shell       every shell script passes shellcheck at warning level
#   tools/lint.sh             both
# Only the project's own files count: what tools/setup.sh fetches into .deps/
# and what the build generates into build/ are not ours.
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints the files of the source tree, one a line: those git tracks, or, in
# a tree without its history, those below it but for .deps/ and build*/.
source_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files
  else
    find . -path ./.deps -prune -o -path './build*' -prune -o -path ./.git -prune \
      -o -type f -print | sed 's|^\./||' | sort
  fi
}

check_format() {
  local files=()
  while IFS= read -r f; do
    files+=("$f")
  done < <(source_files | grep -E '\.(c|cpp|h)$')
  clang-format --dry-run -Werror "${files[@]}"
  echo "lint: ${#files[@]} C and C++ files follow .clang-format"
}

check_shell() {
  local files=() f
  while IFS= read -r f; do
    case $f in
      *.sh) files+=("$f") ;;
      *)
        # Scripts without the extension, such as .ci/run and cmake/wine-run.in.
        if head -n 1 "$f" 2>/dev/null | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh'; then
          files+=("$f")
        fi
        ;;
    esac
  done < <(source_files)
  shellcheck -S warning "${files[@]}"
  echo "lint: ${#files[@]} shell scripts pass shellcheck"
}

case "${1:-all}" in
  format) check_format ;;
  shell) check_shell ;;
  all)
    check_format
    check_shell
    ;;
  *)
    echo "usage: tools/lint.sh [format|shell]" >&2
    exit 2
    ;;
esac
