#!/usr/bin/env bash
# Installs what one command of QUIB needs on a Debian 12 machine:
#   tools/setup.sh build|test|fuzz|bench|package
# build: the compilers, the libraries and Debian's zlib source; the others
# add what they run: Wine and Xvfb for the Windows programs, clang for the
# fuzz targets, the signing tools for the signed QUIBfile, dpkg-dev for the
# Debian package, lintian and unzip for its test. Installing needs
# root; on a machine that has it all, the set-up does nothing and needs no
# root, so every entry point may call it.
set -eu
cd "$(dirname "$0")/.."

build_packages="cmake g++ make googletest zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev
  python3"
windows_packages="wine wine32:i386 xvfb"
fuzz_packages="clang libclang-rt-14-dev"
case "${1:-}" in
  build) packages=$build_packages ;;
  test)
    packages="$build_packages $windows_packages $fuzz_packages osslsigncode openssl
      dpkg-dev lintian unzip"
    ;;
  fuzz) packages="$build_packages $fuzz_packages" ;;
  bench) packages="$build_packages $windows_packages" ;;
  package) packages="$build_packages dpkg-dev" ;;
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

# The installer stub compiles code from Debian's own source packages, for
# size. apt fetches them with a configuration of its own under .deps/apt,
# so the machine's apt set-up stays as it is; the Sources index is checked
# against Debian's archive keyring as usual, from the archive that the
# machine's own apt sources name, so that a mirror serves them too.
apt_dir="$PWD/.deps/apt"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root")
apt_ready=0
prepare_apt() {
  [ "$apt_ready" = 1 ] && return 0
  local codename archive
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  archive=$(apt-get indextargets --format '$(SITE)' "RELEASE: $codename" "COMPONENT: main" |
    head -n 1)
  if [ -z "$archive" ]; then
    echo "setup: the apt sources name no archive for $codename main" >&2
    exit 1
  fi
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
    "$apt_dir/download"
  : >"$apt_dir/sources.list"
  cat >"$apt_dir/sources.list.d/debian-src.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get "${apt_opts[@]}" update -qq </dev/null
  apt_ready=1
}

# fetch_source NAME VERSION ORIG SHA256 DIR: DIR holds the upstream tarball
# ORIG of Debian's source package NAME at VERSION, unpacked, once ORIG has
# the checksum SHA256, whatever the index says. The stamp DIR/.orig-sha256
# is written last, so that a half-done unpacking is done again and a new
# pin fetches anew; a tarball already fetched is not fetched again.
fetch_source() {
  local name=$1 version=$2 orig=$3 sha256=$4 dir=$5
  [ "$(cat "$dir/.orig-sha256" 2>/dev/null)" = "$sha256" ] && return 0
  local tarball="$apt_dir/download/$orig"
  if ! echo "$sha256  $tarball" | sha256sum -c --status - 2>/dev/null; then
    prepare_apt
    echo "setup: fetching Debian's $name $version source package" >&2
    rm -f "$apt_dir/download/${name}_"*
    (cd "$apt_dir/download" &&
      apt-get "${apt_opts[@]}" source --download-only -qq "$name=$version" </dev/null)
    if ! echo "$sha256  $tarball" | sha256sum -c --status - 2>/dev/null; then
      echo "setup: $orig is missing or has not the checksum $sha256" >&2
      exit 1
    fi
  fi
  rm -rf "$dir.tmp"
  mkdir -p "$dir.tmp"
  tar -xf "$tarball" -C "$dir.tmp" --strip-components=1
  echo "$sha256" >"$dir.tmp/.orig-sha256"
  rm -rf "$dir"
  mv "$dir.tmp" "$dir"
}

# zlib's inflate, for the stub: this version exactly.
fetch_source zlib 1:1.2.13.dfsg-1 zlib_1.2.13.dfsg.orig.tar.bz2 \
  71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1 .deps/zlib
