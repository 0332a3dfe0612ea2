#!/usr/bin/env bash
# smidquib-build-and-sign (by default docs/build-and-sign.sh) with MAKER:
# - the test-certificate recipe of docs/ci.md, run as it stands on the
#   README's example, makes a test CA and signs skinpack-setup.exe so that
#   it verifies against that CA;
# - a check against another CA, or without SIGN_CA, and a wrong password
#   fail with the reason, and leave the QUIBfile byte for byte as the maker
#   wrote it, unsigned; the failure against another CA prints what
#   docs/ci.md shows;
# - the QUIBfile signed is the one that the script's OutFile line names, in
#   every form that the maker reads, from the script's directory; a second
#   argument that names another file is refused before anything is built.
#   signing_recipe_test.sh SOURCE_DIR MAKER [RECIPE]
set -euo pipefail
source_dir=$1 maker=$2 recipe=${3:-$1/docs/build-and-sign.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/quib-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The programs by the names that the Debian package gives them.
mkdir -p "$work/bin"
ln -s "$(realpath "$maker")" "$work/bin/smidquib"
ln -s "$(realpath "$recipe")" "$work/bin/smidquib-build-and-sign"
export PATH="$work/bin:$PATH"
unset SIGN_PFX SIGN_PASS_FILE SIGN_CA SIGN_NAME SIGN_URL TIMESTAMP_URL
# One package code page, whatever the locale, for the names above ASCII.
export QUIB_CODEPAGE=1252

# Fenced block number $1 (counted from 1) among those of the Markdown file
# $2 below the heading $4 whose opening fence is $3.
fenced_block() {
  awk -v n="$1" -v fence="$3" -v heading="$4" '$0 == heading {below = 1; next}
    !on && /^```/ {on = 1; take = below && $0 == fence && ++k == n; next}
    on && /^```$/ {on = 0; next} on && take' "$2"
}
# Fails unless $1 is signed so that it verifies against the CA $2.
verifies() {
  osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "$1 does not verify against $2"; }
}
# Fails unless $1 holds the bytes of $2 and no signature.
unsigned_as() {
  cmp "$1" "$2" || fail "$1 is not as the maker wrote it"
  if osslsigncode verify -in "$1" >/dev/null 2>&1; then fail "$1 holds a signature"; fi
  for left in "$(dirname "$1")"/.smidquib-sign.*; do
    [ ! -e "$left" ] || fail "a signing directory was left beside $1"
  done
}

# The recipe, in a job directory with the README's example.
job=$work/job
mkdir -p "$job/files"
fenced_block 1 "$source_dir/packaging/README.md" '```' '## Your first package' >"$job/skinpack.qsc"
grep -q '^OutFile skinpack-setup.exe$' "$job/skinpack.qsc" ||
  fail "the README's example does not write skinpack-setup.exe"
printf 'neon' >"$job/files/neon.skn"
printf 'amber' >"$job/files/amber.skn"
fenced_block 1 "$source_dir/docs/ci.md" '```sh' '## A test certificate' >"$work/recipe.sh"
grep -q 'smidquib-build-and-sign skinpack.qsc$' "$work/recipe.sh" ||
  fail "docs/ci.md's test-certificate recipe does not sign skinpack.qsc"
(cd "$job" && sh "$work/recipe.sh") >"$work/recipe.log" 2>&1 ||
  { cat "$work/recipe.log" >&2; fail "docs/ci.md's test-certificate recipe failed"; }
ca=$job/test-cert/test-ca.pem
verifies "$job/skinpack-setup.exe" "$ca"
grep -q 'Added file 2: "neon.skn"' "$work/recipe.log" || fail "the recipe added other files"
echo "the test-certificate recipe of docs/ci.md signed skinpack-setup.exe"

# What the maker writes, unsigned, for the failures.
cp -r "$job" "$work/reference"
rm "$work/reference/skinpack-setup.exe"
(cd "$work/reference" && smidquib skinpack.qsc >/dev/null) || fail "the maker failed"
reference=$work/reference/skinpack-setup.exe
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$job/old-ca.key" -out "$job/old-ca.pem" \
  -days 2 -subj "/CN=Another test CA" 2>/dev/null
printf 'not the password\n' >"$job/wrong-pass.txt"
signer=(SIGN_PFX=test-cert/signer.pfx SIGN_PASS_FILE=test-cert/pass.txt)
cases=(
  "another CA|SIGN_CA=old-ca.pem|does not verify: unable to get local issuer certificate"
  "no SIGN_CA|SIGN_CA=|for a test certificate, name its CA in SIGN_CA"
  "a wrong password|SIGN_PASS_FILE=wrong-pass.txt|could not sign \"skinpack-setup.exe\"; it stays"
  "a SIGN_PFX that names no file|SIGN_PFX=signer.pfx|SIGN_PFX names no file that can be read: signer.pfx"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what setting says <<<"$c"
  status=0
  (cd "$job" && env "${signer[@]}" SIGN_CA=test-cert/test-ca.pem "$setting" \
    smidquib-build-and-sign skinpack.qsc) >"$work/out.log" 2>"$work/err.log" || status=$?
  [ "$status" -ne 0 ] || fail "$what: the recipe ended with 0"
  grep -qF "$says" "$work/err.log" || { cat "$work/err.log" >&2; fail "$what: no \"$says\""; }
  unsigned_as "$job/skinpack-setup.exe" "$reference"
  if [ "$what" = "another CA" ]; then
    diff <(fenced_block 1 "$source_dir/docs/ci.md" '```' '## A test certificate') "$work/err.log" ||
      fail "docs/ci.md shows other messages for a check against another CA"
  fi
  echo "$what: ended with $status, the QUIBfile left unsigned"
done

# The OutFile line as the maker reads it: each script lies in pkg/ and is
# named from its parent directory, and the file expected is named from
# pkg/. "\r" is a carriage return, "\z" a Ctrl-Z, "\b" the byte-order mark.
pkg=$work/pkg
mkdir -p "$pkg/dist"
printf 'read me\r\n' >"$pkg/readme.txt"
: >"$pkg/mapped.exe"
outfile_cases=(
  "no OutFile line|Name Default\n|quib.exe"
  "keyword in another case|oUTfILE lower.exe\n|lower.exe"
  "comments and blank lines|# OutFile not-this.exe\n\n; OutFile nor-this.exe\nOutFile comment.exe\n|comment.exe"
  "the last of two|OutFile first.exe\nOutFile second.exe\n|second.exe"
  "CR LF and a byte-order mark|\bOutFile bom.exe\r\nName BOM\r\n|bom.exe"
  "lone CRs|Name CR\rOutFile cr.exe\r|cr.exe"
  "blanks around, periods after|   OutFile   trailing.exe. .  \n|trailing.exe"
  "backslashes|OutFile dist\\\\setup.exe\n|dist/setup.exe"
  "up from the script's directory|OutFile ..\\\\up.exe\n|../up.exe"
  "a file there in another case|OutFile MAPPED.Exe\n|mapped.exe"
  "UTF-8|OutFile sk\303\257n.exe\n|sk\303\257n.exe"
  "text after a Ctrl-Z|OutFile before.exe\n\zOutFile after.exe\n|before.exe"
)
i=0
for c in "${outfile_cases[@]}"; do
  IFS='|' read -r what text expected <<<"$c"
  i=$((i + 1))
  text=${text//\\b/\\357\\273\\277}
  text=${text//\\z/\\032}
  # shellcheck disable=SC2059 # the case's text holds printf's escapes
  printf "${text}AddFile readme.txt\n" >"$pkg/case$i.qsc"
  expected=$(printf "$expected")
  (cd "$work" && env "${signer[@]/=/=job/}" SIGN_CA=job/test-cert/test-ca.pem \
    smidquib-build-and-sign "pkg/case$i.qsc") >"$work/out.log" 2>&1 ||
    { cat "$work/out.log" >&2; fail "$what: the recipe failed"; }
  verifies "$pkg/$expected" "$ca"
  echo "$what: signed $expected"
done

# A second argument: the same file by Windows's rules, or refused.
printf 'OutFile dist\\setup.exe\n' >"$pkg/named.qsc"
printf 'Name None\n' >"$pkg/unnamed.qsc"
run_named() {
  (cd "$work" && env "${signer[@]/=/=job/}" SIGN_CA=job/test-cert/test-ca.pem \
    smidquib-build-and-sign "$@") >"$work/out.log" 2>"$work/err.log"
}
for same in dist/setup.exe 'dist\setup.exe' ./dist/SETUP.EXE "$pkg/dist/setup.exe" dist/setup.exe.; do
  rm -f "$pkg/dist/setup.exe"
  run_named pkg/named.qsc "$same" || { cat "$work/err.log" >&2; fail "\"$same\" was refused"; }
  verifies "$pkg/dist/setup.exe" "$ca"
done
refusals=(
  "pkg/named.qsc|setup.exe|pkg/named.qsc writes \"dist/setup.exe\" (its OutFile line, from the script's directory), not \"setup.exe\""
  "pkg/named.qsc|pkg/dist/setup.exe|pkg/named.qsc writes \"dist/setup.exe\" (its OutFile line, from the script's directory), not \"pkg/dist/setup.exe\""
  "pkg/unnamed|other.exe|pkg/unnamed writes \"quib.exe\" (it has no OutFile line), not \"other.exe\""
)
for c in "${refusals[@]}"; do
  IFS='|' read -r script given says <<<"$c"
  rm -f "$pkg/dist/setup.exe" "$pkg/quib.exe"
  status=0
  run_named "$script" "$given" || status=$?
  [ "$status" -eq 2 ] || fail "$script $given: ended with $status, not 2"
  printf 'smidquib-build-and-sign: %s\nsmidquib-build-and-sign: %s\n' "$says" \
    "give that name, or leave the second argument out" | diff - "$work/err.log" ||
    fail "$script $given: other messages"
  [ ! -s "$work/out.log" ] || fail "$script $given: the maker ran"
  [ ! -e "$pkg/dist/setup.exe" ] && [ ! -e "$pkg/quib.exe" ] || fail "$script $given: a file was built"
  echo "refused: $script $given"
done

status=0
smidquib-build-and-sign >"$work/out.log" 2>"$work/err.log" || status=$?
[ "$status" -eq 2 ] || fail "without arguments: ended with $status, not 2"
echo "usage: smidquib-build-and-sign SCRIPT.qsc [QUIBFILE]" | diff - "$work/err.log" ||
  fail "without arguments: other messages"
