#!/usr/bin/env bash
# Sets up or removes the full-disk fixture: a 256 KiB tmpfs at MOUNT, and the
# Wine drive Q: of the build's prefix on it. Without root there is no mount;
# the tests that need it then skip and say why.
#   full_disk.sh setup|cleanup MOUNT WINE_RUN WINEPREFIX
set -u
action=$1 mount=$2 wine_run=$3 prefix=$4
case "$action" in
  setup)
    mkdir -p "$mount"
    if [ "$(id -u)" != 0 ]; then
      echo "full disk: not root, so no tmpfs can be mounted; the full-disk tests will skip"
      exit 0
    fi
    mountpoint -q "$mount" || mount -t tmpfs -o size=256k quib-full-disk "$mount" || exit 1
    "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1  # boots the prefix if it is new
    ln -sfn "$mount" "$prefix/dosdevices/q:"
    ;;
  cleanup)
    rm -f "$prefix/dosdevices/q:"
    if mountpoint -q "$mount"; then umount "$mount"; fi
    ;;
esac
