#!/usr/bin/env bash
# Installs what building and testing QUIB needs on a Debian 12 machine, as root.
# Does nothing when everything is already there, so every entry point may call it.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make googletest zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32:i386 xvfb imagemagick python3 clang libclang-rt-14-dev
  osslsigncode openssl dpkg-dev lintian unzip"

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

# The installer stub builds zlib's inflate from Debian's own zlib source
# package, compiled for size. apt fetches it with a configuration of its own
# under .deps/apt, so the machine's apt set-up stays as it is; the Sources
# index is checked against Debian's archive keyring as usual.
zlib_dir=.deps/zlib
if [ ! -f "$zlib_dir/inflate.c" ]; then
  apt_dir="$PWD/.deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
    "$apt_dir/download"
  : >"$apt_dir/sources.list"
  cat >"$apt_dir/sources.list.d/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root")
  echo "setup: fetching Debian's zlib source package" >&2
  apt-get "${apt_opts[@]}" update -qq </dev/null
  (cd "$apt_dir/download" && apt-get "${apt_opts[@]}" source --download-only -qq zlib </dev/null)
  rm -rf "$zlib_dir.tmp" && mkdir -p "$zlib_dir.tmp"
  tar -xf "$apt_dir"/download/zlib_*.orig.tar.* -C "$zlib_dir.tmp" --strip-components=1
  mv "$zlib_dir.tmp" "$zlib_dir"
fi
