#!/usr/bin/env bash
# Builds the programs twice from copies of the source in two folders of
# different names and depths, one after the other, and requires the same
# quibstub.exe, smidquib.exe, smidquib and examples/demo.exe byte for byte,
# with no time stamp in the Windows programs. Then links the second copy's
# Windows programs again with SOURCE_DATE_EPOCH set and requires that time
# in their PE headers.
#   reproducible_build.sh SOURCE_DIR WORK_DIR JOBS
set -euo pipefail
source_dir=$1 work=$2 jobs=$3
products="build/bin/quibstub.exe build/bin/smidquib.exe build/bin/smidquib examples/demo.exe"
epoch=1700000000

rm -rf "$work"
copies=("$work/a/src" "$work/a-folder-with-a-longer-name/deeper/quib")

# The source as a clean clone holds it, with zlib's source, which the stub
# compiles: no build tree, no generated demo package, no fetched archives.
copy_source() {
  mkdir -p "$1"
  tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=./.deps/apt \
    --exclude='./examples/*.exe' -cf - . | tar -C "$1" -xf -
}

build() {
  cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=Release -DQUIB_PRODUCTS_ONLY=ON >/dev/null
  cmake --build "$1/build" -j "$jobs" >"$1/build.log" 2>&1 || {
    tail -40 "$1/build.log"
    exit 1
  }
  (cd "$1/examples" && ../build/bin/smidquib demo.qsc >/dev/null)
}

# The PE header's time stamp, as a decimal number, as llvm-readobj reads it
# (READOBJ, by default llvm-readobj-16).
pe_time_stamp() {
  local hex
  hex=$("${READOBJ:-llvm-readobj-16}" --file-headers "$1" |
    sed -n 's/^  TimeDateStamp: .*(0x\([0-9A-Fa-f]*\))$/\1/p')
  [ -n "$hex" ] || {
    echo "no PE time stamp in $1" >&2
    return 1
  }
  echo $((16#$hex))
}

for copy in "${copies[@]}"; do
  copy_source "$copy"
  unset SOURCE_DATE_EPOCH
  build "$copy"
done

failed=0
for product in $products; do
  if ! cmp -s "${copies[0]}/$product" "${copies[1]}/$product"; then
    echo "differs between the two folders: $product"
    cmp -l "${copies[0]}/$product" "${copies[1]}/$product" | head -5 || true
    failed=1
  fi
done
for exe in build/bin/quibstub.exe build/bin/smidquib.exe; do
  stamp=$(pe_time_stamp "${copies[0]}/$exe")
  if [ "$stamp" != 0 ]; then
    echo "$exe has the time stamp $stamp, not 0"
    failed=1
  fi
done

# Only the Windows programs carry a time; removing them relinks them, and
# the makers that embed the stub with them.
rm -f "${copies[1]}/build/bin/quibstub.exe" "${copies[1]}/build/bin/smidquib.exe"
SOURCE_DATE_EPOCH=$epoch build "${copies[1]}"
for exe in build/bin/quibstub.exe build/bin/smidquib.exe; do
  stamp=$(pe_time_stamp "${copies[1]}/$exe")
  if [ "$stamp" != "$epoch" ]; then
    echo "$exe built with SOURCE_DATE_EPOCH=$epoch has the time stamp $stamp"
    failed=1
  fi
done

if [ "$failed" = 0 ]; then
  echo "the same programs from both folders; time stamps 0, or SOURCE_DATE_EPOCH when set"
  rm -rf "$work"
fi
exit "$failed"
