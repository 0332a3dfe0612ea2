#!/usr/bin/env bash
# Installs what one command of QUIB needs on a Debian 12 machine:
#   tools/setup.sh build|test|fuzz|bench|package
# build: the compilers, the libraries and Debian's zlib and libdeflate sources; the others
# add what they run: Wine and Xvfb for the Windows programs, clang for the
# fuzz targets, the signing tools for the signed QUIBfile, dpkg-dev for the
# Debian package and strip-nondeterminism for the zip, lintian and unzip for its test, and the checkers of the
# sources, clang-format and shellcheck (tools/lint.sh). Installing needs
# root; on a machine that has it all, the set-up does nothing and needs no
# root, so every entry point may call it.
set -eu
cd "$(dirname "$0")/.."

build_packages="cmake g++ make googletest zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev
  clang-16 lld-16 llvm-16
  python3 patch"
windows_packages="wine wine32:i386 wine64 xvfb"
fuzz_packages="clang libclang-rt-14-dev libc6-dev-i386 lib32stdc++-12-dev lib32gcc-12-dev"
package_packages="dpkg-dev strip-nondeterminism"
case "${1:-}" in
  build) packages=$build_packages ;;
  test)
    packages="$build_packages $windows_packages $fuzz_packages $package_packages osslsigncode
      openssl lintian unzip clang-format shellcheck locales"
    ;;
  fuzz) packages="$build_packages $fuzz_packages" ;;
  bench) packages="$build_packages $windows_packages" ;;
  package) packages="$build_packages $package_packages" ;;
  *)
    echo "usage: tools/setup.sh build|test|fuzz|bench|package" >&2
    exit 2
    ;;
esac

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages:$missing; run this script as root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
    *" i386 "*) ;;
    *) dpkg --add-architecture i386 ;;
  esac
  echo "setup: installing$missing" >&2
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends $missing </dev/null >/dev/null
fi

# The code-page tests run both makers and the installer in these locales.
# Wine takes a program's ANSI code page from its locale's name, but reads
# the names of files in the locale's character set only when the locale
# exists.
if [ "${1:-}" = test ]; then
  for locale in pl_PL ru_RU el_GR ja_JP; do
    if ! locale -a 2>/dev/null | grep -qx "$locale.utf8"; then
      if [ "$(id -u)" != 0 ]; then
        echo "setup: missing locale $locale.UTF-8; run this script as root to generate it" >&2
        exit 1
      fi
      echo "setup: generating locale $locale.UTF-8" >&2
      localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
  done
fi

# The installer stub compiles code from Debian's own source packages.
. tools/source_packages.sh

# zlib's inflate, for the stub: this version exactly.
fetch_source zlib 1:1.2.13.dfsg-1 zlib_1.2.13.dfsg.orig.tar.bz2 \
  71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1 .deps/zlib
# libdeflate's decompressor, the stub's inflater: this version exactly.
fetch_source libdeflate 1.14-1 libdeflate_1.14.orig.tar.gz \
  89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac .deps/libdeflate
