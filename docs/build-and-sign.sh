#!/bin/sh
# Builds a QUIBfile from a QUIBscript and signs it: the recipe of docs/ci.md
# for a Linux build job, which the Debian package installs as the program
# smidquib-build-and-sign.
#
#   smidquib-build-and-sign SCRIPT.qsc QUIBFILE
#
# Runs smidquib in the script's directory, so that the script's AddFile
# lines find their files, and then signs QUIBFILE (the name that the
# script's OutFile line gives, relative to the script's directory) in place
# with osslsigncode, and verifies the signature.
#
# Needs smidquib and osslsigncode on PATH, and in the environment:
#   SIGN_PFX        the code-signing certificate with its key, a PKCS#12 file
#   SIGN_PASS_FILE  a file that holds the PKCS#12 file's password
# and optionally:
#   SIGN_NAME       the description that Windows shows for the signature
#                   (default: QUIBFILE's name)
#   SIGN_URL        a web address shown with it
#   TIMESTAMP_URL   an RFC 3161 time-stamping server; without one the
#                   signature stops being valid when the certificate expires
#   SIGN_CA         the CA certificates to verify the signature against
#                   (default: osslsigncode's, the system's CA bundle)
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $(basename "$0") SCRIPT.qsc QUIBFILE" >&2
  exit 2
fi
: "${SIGN_PFX:?SIGN_PFX must name the PKCS#12 file}"
: "${SIGN_PASS_FILE:?SIGN_PASS_FILE must name the file with its password}"

cd "$(dirname "$1")"
script=$(basename "$1")
out=$2

smidquib "$script"

set -- -pkcs12 "$SIGN_PFX" -readpass "$SIGN_PASS_FILE" -h sha256 -n "${SIGN_NAME:-$(basename "$out")}"
if [ -n "${SIGN_URL:-}" ]; then set -- "$@" -i "$SIGN_URL"; fi
if [ -n "${TIMESTAMP_URL:-}" ]; then set -- "$@" -ts "$TIMESTAMP_URL"; fi
rm -f "$out.signed"
osslsigncode sign "$@" -in "$out" -out "$out.signed"
mv "$out.signed" "$out"

if [ -n "${SIGN_CA:-}" ]; then
  osslsigncode verify -CAfile "$SIGN_CA" -in "$out"
else
  osslsigncode verify -in "$out"
fi
