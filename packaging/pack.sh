#!/usr/bin/env bash
# Packs a finished build into OUT_DIR: smidquib_<version>_amd64.deb, the
# Linux maker, and smidquib-<version>-win32.zip, the Windows maker, each
# with the documentation and the demo example. Every date in them is
# SOURCE_DATE_EPOCH, by default the time of the sources' last commit, so
# two builds of the same sources give the same packages.
#   pack.sh BUILD_DIR OUT_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
out_dir=$2
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$(dirname "$0")" log -1 --format=%ct) || {
    echo "pack.sh: no git history here; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
# CPack gives the files that it writes itself (the .deb's members among
# them) the permissions that the umask leaves.
umask 022
rm -rf "$out_dir"
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir" >"$log" 2>&1 || {
  cat "$log" >&2
  exit 1
}
rm -rf "$out_dir/_CPack_Packages"
ls "$out_dir"/*.deb "$out_dir"/*.zip
