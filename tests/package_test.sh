#!/usr/bin/env bash
# The packages that packaging/pack.sh makes of this build:
# - the Debian package's maker, and the zip's smidquib.exe under Wine, each
#   run on the demo example that its package carries, write the same
#   QUIBfile as the build's maker;
# - `cmake --install` installs what the .deb holds;
# - the .deb's maker and smidquib-build-and-sign build and sign a QUIBfile
#   that installs, and pass the test-certificate recipe of docs/ci.md;
# - the job of docs/ci.md, copied as it stands, with and without root,
#   builds and signs the example of the packages' README;
# - the packages carry the README for package authors, not the one of the
#   sources;
# - both packages carry the CMake project version in their names, the .deb
#   in its metadata too; lintian finds no error in the .deb;
# - packing again, later and elsewhere, gives the same bytes, dated
#   SOURCE_DATE_EPOCH.
# LAYOUT is the build's package_layout, for the signed QUIBfile's test.
#   package_test.sh SOURCE_DIR BUILD_DIR MAKER WINE_RUN LAYOUT
set -euo pipefail
source_dir=$1 build_dir=$2 maker=$3 wine_run=$4 layout=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/quib-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
version=$(sed -n 's/^project(quib VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
deb_name=smidquib_${version}_amd64.deb
zip_name=smidquib-${version}-win32.zip

# 2026-01-01 00:00:00 UTC, which no file of the build has.
export SOURCE_DATE_EPOCH=1767225600
bash "$source_dir/packaging/pack.sh" "$build_dir" "$work/first" >/dev/null
deb=$work/first/$deb_name
zip=$work/first/$zip_name
[ -f "$deb" ] || fail "no $deb_name: $(ls "$work/first")"
[ -f "$zip" ] || fail "no $zip_name: $(ls "$work/first")"
echo "packages: $deb_name $(stat -c %s "$deb") bytes, $zip_name $(stat -c %s "$zip") bytes"

[ "$(dpkg-deb -f "$deb" Package)" = smidquib ] || fail "the .deb is not named smidquib"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb's Version is not $version"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

# What build/bin/smidquib makes of the demo example in the sources.
cp -r "$source_dir/examples" "$work/reference"
rm -f "$work/reference/"*.exe
(cd "$work/reference" && "$maker" demo.qsc >/dev/null) ||
  fail "the build's maker refused the demo"
reference=$work/reference/demo.exe

# The Debian package, unpacked.
dpkg-deb -x "$deb" "$work/deb"
doc=$work/deb/usr/share/doc/smidquib

# `cmake --install` installs what the .deb holds under /usr, less what
# Debian adds: its changelog and the compressed manual pages.
cmake --install "$build_dir" --prefix "$work/install" >/dev/null
[ -x "$work/install/bin/smidquib" ] || fail "cmake --install put no bin/smidquib"
diff <(cd "$work/install" && find . -type f | sed 's|^\./share/man/man1/.*\.1$|&.gz|' | sort) \
  <(cd "$work/deb/usr" && find . -type f | grep -v -e '/changelog\.gz$' | sort) ||
  fail "cmake --install and the .deb install other files"

# Fails unless every relative link of the documents under $1 leads to a
# file there.
check_links() {
  for md in "$1"/README.md "$1"/docs/*.md; do
    for link in $(grep -oE '\]\([^)]+\)' "$md" | sed 's/^](//; s/)$//; s/#.*$//'); do
      case $link in '' | *:*) continue ;; esac
      [ -e "$(dirname "$md")/$link" ] || fail "${md#"$1"/} links to $link, which $2 lacks"
    done
  done
}

# The .deb's demo and documentation, and its maker run on that demo.
diff -r "$work/reference/demo" "$doc/examples/demo" || fail "the .deb's demo differs"
cmp "$work/reference/demo.qsc" "$doc/examples/demo.qsc" || fail "the .deb's demo.qsc differs"
for f in README.md copyright docs/windows.md docs/quibscript.md docs/ci.md; do
  [ -f "$doc/$f" ] || fail "the .deb lacks share/doc/smidquib/$f"
done
cmp "$source_dir/packaging/README.md" "$doc/README.md" || fail "the .deb's README is not the authors'"
[ -x "$work/deb/usr/bin/smidquib-build-and-sign" ] || fail "the .deb lacks bin/smidquib-build-and-sign"
check_links "$doc" "the .deb"
(cd "$doc/examples" && "$work/deb/usr/bin/smidquib" demo.qsc >"$work/deb.out") ||
  { cat "$work/deb.out" >&2; fail "the .deb's maker failed on the demo"; }
cmp "$reference" "$doc/examples/demo.exe" || fail "the .deb's maker wrote another QUIBfile"

# The build pipeline's recipe of docs/ci.md, as the package installs it,
# with the package's maker.
bash "$source_dir/tests/signed_install_test.sh" "$source_dir" "$work/deb/usr/bin/smidquib" \
  "$wine_run" "$layout" "$work/deb/usr/bin/smidquib-build-and-sign" || fail "the .deb's recipe failed"
bash "$source_dir/tests/signing_recipe_test.sh" "$source_dir" "$work/deb/usr/bin/smidquib" \
  "$work/deb/usr/bin/smidquib-build-and-sign" >/dev/null ||
  fail "the .deb's smidquib-build-and-sign failed the test-certificate recipe"

# The README for package authors tells how to use the packages, not how to
# build them.
if grep -n -e 'tools/' -e 'cmake' -e 'Build and test' "$doc/README.md"; then
  fail "the packages' README holds the developers' build steps"
fi

# The job of docs/ci.md, copied as it stands, in a job directory that holds
# the package and the README's example, saved as the README says.
# Fenced block number $1 (counted from 1) of the Markdown file $2 whose
# opening fence is $3.
fenced_block() {
  awk -v n="$1" -v fence="$3" '$0 == fence && !on {k++; on = 1; take = k == n; next}
    /^```$/ && on {on = 0; next} on && take' "$2"
}
job_script=$work/ci-job.sh
fenced_block 1 "$doc/docs/ci.md" '```sh' >"$job_script"
grep -q 'smidquib-build-and-sign skinpack.qsc$' "$job_script" ||
  fail "docs/ci.md's job does not build and sign skinpack.qsc"
grep -q '/usr/share/doc' "$job_script" && fail "docs/ci.md's job runs something from /usr/share/doc"
grep -q 'Save this as `skinpack.qsc`\|save this as `skinpack.qsc`' "$doc/README.md" ||
  fail "the README does not name its example skinpack.qsc"
signer=$work/ci-signer
mkdir -p "$signer"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$signer/key.pem" -out "$signer/cert.pem" \
  -days 2 -subj "/CN=QUIB throw-away signer" -addext extendedKeyUsage=codeSigning 2>/dev/null
openssl pkcs12 -export -inkey "$signer/key.pem" -in "$signer/cert.pem" -out "$signer/signer.pfx" \
  -passout pass:throw-away
# apt-get's stand-in: installs the .deb files it is given into
# $QUIB_TEST_ROOT, whose usr/bin is on PATH, and finds the other packages'
# programs installed already.
mkdir -p "$work/fake-apt"
cat >"$work/fake-apt/apt-get" <<'FAKE'
#!/bin/sh
set -eu
case $1 in update) exit 0 ;; install) shift ;; *) exit 100 ;; esac
for arg; do
  case $arg in
    -*) ;;
    *.deb) dpkg-deb -x "$arg" "$QUIB_TEST_ROOT" ;;
    *) command -v "$arg" >/dev/null || { echo "apt-get stand-in: no $arg here" >&2; exit 100; } ;;
  esac
done
FAKE
chmod +x "$work/fake-apt/apt-get"
# Runs the job script $1 in a fresh job directory $2 as a CI system would,
# and checks the signed QUIBfile that it leaves.
run_ci_job() {
  mkdir -p "$2/files" "$2/home"
  cp "$deb" "$2/"
  fenced_block 1 "$doc/README.md" '```' >"$2/skinpack.qsc"
  printf 'neon' >"$2/files/neon.skn"
  printf 'amber' >"$2/files/amber.skn"
  (cd "$2" && env PATH="$work/fake-apt:$2/root/usr/bin:$PATH" HOME="$2/home" \
    QUIB_TEST_ROOT="$2/root" SIGNING_PFX_BASE64="$(base64 -w0 "$signer/signer.pfx")" \
    SIGNING_PASSWORD=throw-away SIGNING_TIMESTAMP_URL= SIGN_CA="$signer/cert.pem" \
    sh "$1") >"$2.log" 2>&1 || { cat "$2.log" >&2; fail "docs/ci.md's job failed in $2"; }
  osslsigncode verify -CAfile "$signer/cert.pem" -in "$2/skinpack-setup.exe" >/dev/null ||
    fail "docs/ci.md's job left no signed skinpack-setup.exe in $2"
  grep -q 'Added file 2: "neon.skn"' "$2.log" || fail "docs/ci.md's job added other files in $2"
}
run_ci_job "$job_script" "$work/ci-root"
# Without root: the two lines of the second block in place of the apt-get
# lines.
fenced_block 2 "$doc/docs/ci.md" '```sh' >"$work/ci-unpack.sh"
grep -q '^dpkg-deb -x smidquib_\*_amd64.deb' "$work/ci-unpack.sh" ||
  fail "docs/ci.md's second block does not unpack the package"
awk -v unpack="$work/ci-unpack.sh" '/^apt-get / {if (!done) {while ((getline l < unpack) > 0) print l; done = 1}; next} {print}' \
  "$job_script" >"$work/ci-job-no-root.sh"
run_ci_job "$work/ci-job-no-root.sh" "$work/ci-no-root"
[ -x "$work/ci-no-root/home/quib/usr/bin/smidquib" ] || fail "the job without root unpacked nothing"
[ ! -e "$work/ci-no-root/root" ] || fail "the job without root ran apt-get"

# The zip: unpacked, its smidquib.exe run under Wine on its own demo.
unzip -q "$zip" -d "$work/zip"
top=$work/zip/smidquib-$version-win32
[ -f "$top/smidquib.exe" ] || fail "the zip lacks smidquib-$version-win32/smidquib.exe"
diff -r "$work/reference/demo" "$top/examples/demo" || fail "the zip's demo differs"
for f in README.md copyright.txt docs/windows.md docs/quibscript.md docs/ci.md; do
  [ -f "$top/$f" ] || fail "the zip lacks $f"
done
cmp "$source_dir/packaging/README.md" "$top/README.md" || fail "the zip's README is not the authors'"
check_links "$top" "the zip"
(cd "$top/examples" && "$wine_run" ../smidquib.exe demo.qsc </dev/null >"$work/zip.out" 2>&1) ||
  { cat "$work/zip.out" >&2; fail "the zip's smidquib.exe failed on the demo"; }
cmp "$reference" "$top/examples/demo.exe" || fail "the zip's smidquib.exe wrote another QUIBfile"

# lintian: no errors (warnings are shown).
lintian --fail-on error "$deb" >"$work/lintian.out" 2>&1 || {
  cat "$work/lintian.out" >&2
  fail "lintian reports errors"
}
grep -v 'running with root privileges' "$work/lintian.out" || true

# Every date in both packages is SOURCE_DATE_EPOCH.
dates=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{print $4, $5}' | sort -u)
[ "$dates" = "2026-01-01 00:00:00" ] || fail "the .deb's files are dated $dates"
dates=$(TZ=UTC zipinfo -T "$zip" | awk '/^-/ {print $7}' | sort -u)
[ "$dates" = "20260101.000000" ] || fail "the zip's files are dated $dates"

# Packed again, later and into another directory: the same bytes.
sleep 1
bash "$source_dir/packaging/pack.sh" "$build_dir" "$work/second/elsewhere" >/dev/null
cmp "$deb" "$work/second/elsewhere/$deb_name" || fail "the .deb differs when packed again"
cmp "$zip" "$work/second/elsewhere/$zip_name" || fail "the zip differs when packed again"
