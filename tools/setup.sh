#!/usr/bin/env bash
# Installs what building and testing QUIB needs on a Debian 12 machine, as root.
# Does nothing when everything is already there, so every entry point may call it.
set -eu

packages="cmake g++ make googletest zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32:i386 xvfb imagemagick"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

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
