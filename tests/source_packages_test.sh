#!/usr/bin/env bash
# fetch_source of tools/source_packages.sh, with an apt-get on PATH that
# serves a small tarball as the archive would: a first fetch, a tree that
# is complete, a half-unpacked tree, a damaged download, a tarball that
# differs from the pin, and the archive address taken from the apt sources.
#   source_packages_test.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1 work=$2
rm -rf "$work" && mkdir -p "$work/archive" "$work/bin" "$work/tree/pkg-1.0/sub"
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "first file" >tree/pkg-1.0/a.txt
echo "second file" >tree/pkg-1.0/sub/b.txt
tar -czf archive/pkg_1.0.orig.tar.gz -C tree pkg-1.0
sha256=$(sha256sum archive/pkg_1.0.orig.tar.gz | cut -d' ' -f1)
cat >bin/apt-get <<'FAKE'
#!/bin/sh
# Logs its command; "source" copies the archive's tarball here.
echo "$*" >>"$FAKE_LOG"
case " $* " in
  *" indextargets "*) echo "http://mirror.example/debian" ;;
  *" source "*) cp "$FAKE_ARCHIVE/pkg_1.0.orig.tar.gz" . ;;
esac
FAKE
chmod +x bin/apt-get
export PATH="$work/bin:$PATH" FAKE_LOG="$work/apt.log" FAKE_ARCHIVE="$work/archive"

# Each run in a shell of its own, as tools/setup.sh runs it; its exit code.
run() {
  : >"$FAKE_LOG"
  (
    . "$source_dir/tools/source_packages.sh"
    fetch_source pkg 1.0-1 pkg_1.0.orig.tar.gz "$sha256" .deps/pkg
  ) >"$work/out" 2>&1
}
expect_tree() {
  [ "$(cat .deps/pkg/a.txt 2>/dev/null)" = "first file" ] &&
    [ "$(cat .deps/pkg/sub/b.txt 2>/dev/null)" = "second file" ] &&
    [ "$(ls -A .deps/pkg | sort | tr '\n' ' ')" = ".orig-sha256 a.txt sub " ] &&
    [ ! -e .deps/pkg.tmp ] || fail "$1: .deps/pkg is not the unpacked tarball: $(find .deps/pkg* | sort | tr "\n" " ")"
}
fetched() { grep -q " source .*pkg=1.0-1" "$FAKE_LOG"; }

run || fail "first fetch: exit code $?: $(cat out)"
fetched || fail "first fetch: apt-get source was not run"
expect_tree "first fetch"
grep -q "^URIs: http://mirror.example/debian$" .deps/apt/sources.list.d/debian-src.sources ||
  fail "the deb-src entry does not name the archive of the apt sources"

touch .deps/pkg/kept
run || fail "complete tree: exit code $?"
[ -s "$FAKE_LOG" ] && fail "complete tree: apt-get was run: $(cat "$FAKE_LOG")"
[ -e .deps/pkg/kept ] || fail "complete tree: it was unpacked again"
rm .deps/pkg/kept

# Cut short before its stamp, as an interrupted unpacking leaves it, with
# a stale copy of itself inside.
rm .deps/pkg/.orig-sha256 .deps/pkg/sub/b.txt
mkdir .deps/pkg/pkg.tmp && cp .deps/pkg/a.txt .deps/pkg/pkg.tmp/
run || fail "half-unpacked tree: exit code $?: $(cat out)"
fetched && fail "half-unpacked tree: fetched again although the tarball was there"
expect_tree "half-unpacked tree"

rm .deps/pkg/.orig-sha256
echo "damage" >>.deps/apt/download/pkg_1.0.orig.tar.gz
run || fail "damaged download: exit code $?: $(cat out)"
fetched || fail "damaged download: not fetched again"
expect_tree "damaged download"

# The archive now serves other bytes under the pinned name.
rm .deps/pkg/.orig-sha256 .deps/apt/download/pkg_1.0.orig.tar.gz
echo "changed" >tree/pkg-1.0/a.txt
tar -czf archive/pkg_1.0.orig.tar.gz -C tree pkg-1.0
if run; then
  fail "changed tarball: accepted"
else
  grep -q "has not the checksum $sha256" out || fail "changed tarball: no message: $(cat out)"
fi
[ "$(cat .deps/pkg/a.txt)" = "first file" ] || fail "changed tarball: the old tree was replaced"

[ $failures = 0 ] && echo "all cases passed"
exit $((failures != 0))
