#!/bin/sh
# Builds a QUIBfile from a QUIBscript and signs it: the recipe of docs/ci.md
# for a Linux build job, which the Debian package installs as the program
# smidquib-build-and-sign.
#
#   smidquib-build-and-sign SCRIPT.qsc [QUIBFILE]
#
# Runs smidquib in the script's directory, so that the script's AddFile
# lines find their files, signs the QUIBfile that it wrote with osslsigncode
# into a file beside it, verifies that signature, and only then puts the
# signed file in place of the unsigned one: a signature that does not
# verify leaves the QUIBfile as smidquib wrote it. The QUIBfile is the one
# that the script's OutFile line names (quib.exe without one), relative to
# the script's directory; QUIBFILE, when given, must name that file.
#
# Needs smidquib and osslsigncode on PATH, and in the environment:
#   SIGN_PFX        the code-signing certificate with its key, a PKCS#12 file
#   SIGN_PASS_FILE  a file that holds the PKCS#12 file's password
# and optionally:
#   SIGN_NAME       the description that Windows shows for the signature
#                   (default: the QUIBfile's name)
#   SIGN_URL        a web address shown with it
#   TIMESTAMP_URL   an RFC 3161 time-stamping server; without one the
#                   signature stops being valid when the certificate expires
#   SIGN_CA         the CA certificates to verify the signature against
#                   (default: osslsigncode's, the system's CA bundle)
# The files are named relative to the directory this is started in.
#
# Exit status: 0 when the QUIBfile was made, signed and verified; 2 for a
# wrong command line; otherwise that of the step that failed.
set -eu
me=$(basename "$0")

# Tells what went wrong, on standard error.
say() {
  printf '%s: %s\n' "$me" "$*" >&2
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $me SCRIPT.qsc [QUIBFILE]" >&2
  exit 2
fi
: "${SIGN_PFX:?SIGN_PFX must name the PKCS#12 file}"
: "${SIGN_PASS_FILE:?SIGN_PASS_FILE must name the file with its password}"
if ! command -v osslsigncode >/dev/null 2>&1; then
  say "osslsigncode is not on PATH (Debian's package osslsigncode)"
  exit 127
fi

# The path $1 from the current directory.
absolute() {
  case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac
}
# The files of the environment, before anything is built, from the
# directory this was started in; SIGN_CA as given, for the messages.
for variable in SIGN_PFX SIGN_PASS_FILE SIGN_CA; do
  eval "value=\${$variable:-}"
  if [ -n "$value" ] && [ ! -r "$value" ]; then
    say "$variable names no file that can be read: $value"
    exit 1
  fi
done
sign_ca_given=${SIGN_CA:-}
SIGN_PFX=$(absolute "$SIGN_PFX")
SIGN_PASS_FILE=$(absolute "$SIGN_PASS_FILE")
if [ -n "${SIGN_CA:-}" ]; then SIGN_CA=$(absolute "$SIGN_CA"); fi

# What the last OutFile line of the script $1 names, read as the maker
# reads it: lines end at LF, CR LF or a lone CR, and the text at a Ctrl-Z; a
# UTF-8 byte-order mark before the first line is no part of it; blanks
# before the keyword are passed over, and so are empty lines and comments
# ("#" or ";"); the keyword is matched without regard to case and ends at
# the first blank, its argument starts after the blanks that follow it.
# Printed behind "=", or "-quib.exe" when no line names a file.
out_file_of() {
  LC_ALL=C tr '\r' '\n' <"$1" | LC_ALL=C awk '
    NR == 1 { sub(/^\357\273\277/, "") }
    {
      z = index($0, "\032")
      if (z > 0) { $0 = substr($0, 1, z - 1); ended = 1 }
      line = $0
      sub(/^ +/, "", line)
      blank = index(line, " ")
      if (blank > 0 && toupper(substr(line, 1, blank - 1)) == "OUTFILE") {
        name = substr(line, blank + 1)
        sub(/^ +/, "", name)
        named = 1
      }
      if (ended) exit
    }
    END { print named ? "=" name : "-quib.exe" }'
}

# The Windows name $1 (either slash a separator) as Windows resolves it
# before a file system sees it, with "/" between the components: "."
# components go, ".." takes the one before it, a component other than the
# last loses one trailing period, the last all its trailing blanks and
# periods; a name that ends in a separator keeps one.
windows_name() {
  printf '%s\n' "$1" | LC_ALL=C awk '{
    path = $0
    gsub(/\\/, "/", path)
    rooted = substr(path, 1, 1) == "/"
    n = split(path, parts, "/")
    depth = 0
    directory = 0
    for (i = 1; i <= n; ++i) {
      p = parts[i]
      if (p == "" || p == ".") continue
      if (p == "..") {
        if (depth > 0 && kept[depth] != "..") --depth
        else if (!rooted) kept[++depth] = ".."
        continue
      }
      if (i == n) {
        sub(/[ .]+$/, "", p)
        if (p == "") { directory = 1; break }
      } else if (p ~ /[^.]\.$/) {
        p = substr(p, 1, length(p) - 1)
      }
      kept[++depth] = p
    }
    out = rooted ? "/" : ""
    for (i = 1; i <= depth; ++i) out = out (i > 1 ? "/" : "") kept[i]
    if (out == "") out = "."
    if (directory || substr(path, length(path)) == "/") out = out "/"
    print out
  }'
}

# The file that the maker opens for the resolved name $1: each component
# that does not exist as written is the entry of its directory that equals
# it apart from the case of ASCII letters, the first in byte order when
# several do; a symbolic link at the end leads to the file it names.
file_of() {
  mapped=
  case $1 in /*) mapped=/ ;; esac
  saved_ifs=$IFS
  IFS=/
  set -f
  for part in $1; do
    [ -n "$part" ] || continue
    if [ ! -e "$mapped$part" ] && [ ! -L "$mapped$part" ]; then
      found=$(ls -a "${mapped:-./}" 2>/dev/null |
        LC_ALL=C awk -v want="$part" 'toupper($0) == toupper(want)' | LC_ALL=C sort | head -n 1)
      if [ -n "$found" ]; then part=$found; fi
    fi
    mapped=$mapped$part/
  done
  set +f
  IFS=$saved_ifs
  mapped=${mapped%/}
  if [ -L "$mapped" ] && [ -e "$mapped" ]; then mapped=$(readlink -f "$mapped"); fi
  printf '%s\n' "$mapped"
}

# The script, in its directory: as named, or else with ".qsc" appended, as
# the maker takes it.
cd "$(dirname "$1")"
script=$(basename "$1")
script_file=$(file_of "$(windows_name "$script")")
if [ ! -f "$script_file" ]; then script_file=$(file_of "$(windows_name "$script.qsc")"); fi
if [ ! -f "$script_file" ]; then
  # The maker says why.
  smidquib "$script" || exit $?
  say "cannot read the script $1"
  exit 1
fi
named=$(out_file_of "$script_file")
out_name=${named#?}
out=$(windows_name "$out_name")
if [ $# -eq 2 ]; then
  # The same file by Windows's rules: the same path apart from letter case.
  upper_path() {
    windows_name "$(absolute "$1")" | LC_ALL=C tr '[:lower:]' '[:upper:]'
  }
  if [ "$(upper_path "$out")" != "$(upper_path "$2")" ]; then
    case $named in
      =*) how="its OutFile line, from the script's directory" ;;
      *) how="it has no OutFile line" ;;
    esac
    say "$1 writes \"$(file_of "$out")\" ($how), not \"$2\""
    say "give that name, or leave the second argument out"
    exit 2
  fi
fi

smidquib "$script"

out=$(file_of "$out")
if [ ! -f "$out" ]; then
  say "smidquib succeeded, but \"$out\" is no file to sign"
  exit 1
fi

# Signed into a directory of its own beside the QUIBfile, so that the
# signed file takes the QUIBfile's place in one rename.
work=$(mktemp -d "$(dirname "$out")/.smidquib-sign.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
signed=$work/$(basename "$out")
set -- -pkcs12 "$SIGN_PFX" -readpass "$SIGN_PASS_FILE" -h sha256 -n "${SIGN_NAME:-$(basename "$out")}"
if [ -n "${SIGN_URL:-}" ]; then set -- "$@" -i "$SIGN_URL"; fi
if [ -n "${TIMESTAMP_URL:-}" ]; then set -- "$@" -ts "$TIMESTAMP_URL"; fi
status=0
osslsigncode sign "$@" -in "$out" -out "$signed" || status=$?
if [ $status -ne 0 ]; then
  say "osslsigncode could not sign \"$out\"; it stays as smidquib wrote it, unsigned"
  exit $status
fi

if [ -n "${SIGN_CA:-}" ]; then set -- -CAfile "$SIGN_CA"; else set --; fi
osslsigncode verify "$@" -in "$signed" >"$work/verify.log" 2>&1 || status=$?
cat "$work/verify.log"
if [ $status -ne 0 ]; then
  reason=$(sed -n 's/^[[:space:]]*Error: //p' "$work/verify.log" | head -n 1)
  say "the signature of \"$out\" does not verify${reason:+: $reason}"
  if [ -n "${SIGN_CA:-}" ]; then
    say "\"$out\" stays as smidquib wrote it, unsigned; SIGN_CA ($sign_ca_given) must hold the CA that issued the certificate in SIGN_PFX"
  else
    say "\"$out\" stays as smidquib wrote it, unsigned; without SIGN_CA the certificate must come from a CA of the system's bundle (for a test certificate, name its CA in SIGN_CA)"
  fi
  exit $status
fi
chmod --reference="$out" "$signed"
mv -f "$signed" "$out"
