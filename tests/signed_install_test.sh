#!/usr/bin/env bash
# A QUIBfile that the recipe (by default docs/build-and-sign.sh) built with
# MAKER and signed with a throw-away certificate keeps its package data
# byte for byte behind the stub, carries a signature that covers that data,
# and still installs under Wine.
# LAYOUT is MAKER's build's tests/package_layout, which tells where the
# package's fields lie.
#   signed_install_test.sh SOURCE_DIR MAKER WINE_RUN LAYOUT [RECIPE]
set -euo pipefail
maker=$2 wine_run=$3 layout=$4 recipe=${5:-$1/docs/build-and-sign.sh}
offset=$("$layout" package)
name_offset=$("$layout" name)
work=$(mktemp -d "${TMPDIR:-/tmp}/quib-signed.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"

# The throw-away signer: a self-signed code-signing certificate and its key
# in a PKCS#12 file, as a CI system would keep them.
printf 'throw-away\n' >pass.txt
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=QUIB throw-away signer" -addext extendedKeyUsage=codeSigning 2>/dev/null
openssl pkcs12 -export -inkey key.pem -in cert.pem -out signer.pfx -passout file:pass.txt

# A silent package that installs two files into a scratch directory, which
# Wine reaches through drive Z:.
mkdir -p pkg/files/sub inst
printf 'first file\r\n' >pkg/files/a.txt
head -c 20000 /dev/urandom >pkg/files/sub/b.bin
cat >pkg/signed.qsc <<SCRIPT
Name Signed package
Text A package signed after it was made.
OutFile signed.exe
DefaultDir Z:$(printf '%s' "$work/inst" | tr / '\\')
Silent
AddFile files\\a.txt
SetOutPath sub
AddFile files\\sub\\b.bin
SCRIPT
(cd pkg && "$maker" signed.qsc >/dev/null) || fail "the maker refused the script"
cp pkg/signed.exe unsigned.exe

PATH="$(dirname "$maker"):$PATH" SIGN_PFX="$work/signer.pfx" SIGN_PASS_FILE="$work/pass.txt" \
  SIGN_CA="$work/cert.pem" SIGN_NAME="Signed package" \
  sh "$recipe" pkg/signed.qsc signed.exe >recipe.log 2>&1 ||
  { cat recipe.log >&2; fail "the recipe failed"; }
signed=pkg/signed.exe

# The signature goes behind the command list; the package data between the
# stub and it are untouched.
unsigned_size=$(stat -c %s unsigned.exe)
signed_size=$(stat -c %s "$signed")
[ "$signed_size" -gt "$unsigned_size" ] || fail "the signed file is not longer than the unsigned one"
cmp -s <(tail -c +$((offset + 1)) unsigned.exe) \
  <(head -c "$unsigned_size" "$signed" | tail -c +$((offset + 1))) ||
  fail "signing changed the package data"

# The signature covers the package data: one changed byte of Name breaks it.
cp "$signed" tampered.exe
printf 's' | dd of=tampered.exe bs=1 seek=$name_offset conv=notrunc status=none
if osslsigncode verify -CAfile cert.pem -in tampered.exe >verify.log 2>&1; then
  fail "a changed package byte still verifies"
fi

# The signed file installs: silent, so no window is waited for.
timeout 120 "$wine_run" "$work/$signed" </dev/null >/dev/null 2>&1 ||
  fail "the signed installer did not end in time"
cmp pkg/files/a.txt inst/a.txt || fail "a.txt was not installed"
cmp pkg/files/sub/b.bin inst/sub/b.bin || fail "sub\\b.bin was not installed"
echo "signed QUIBfile: $unsigned_size bytes unsigned, $signed_size signed; installed under Wine"
