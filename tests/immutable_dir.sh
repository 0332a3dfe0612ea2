#!/usr/bin/env bash
# Sets up or removes the directory of the elevation tests: an empty
# directory made immutable (chattr +i, as root), in which no one may create
# anything, root and so every Wine process included: the Win32 way to get
# "access denied" for a directory, as a standard user gets it for
# C:\Program Files. The cleanup always takes the flag away first, and the
# setup does too, after a run that was stopped before its cleanup. Without
# root there is no such directory; the tests that need it then skip and say
# why.
#   immutable_dir.sh setup|cleanup DIR
set -u
action=$1 dir=$2
# Takes the flag away, if there is a directory to take it from.
release() {
  if [ -d "$dir" ]; then
    chattr -i "$dir" 2>/dev/null
    rm -rf "$dir"
  fi
}
case "$action" in
  setup)
    release
    mkdir -p "$dir"
    if [ "$(id -u)" != 0 ]; then
      echo "immutable directory: not root, so none can be made; the elevation tests will skip"
      exit 0
    fi
    chattr +i "$dir" || exit 1
    ;;
  cleanup)
    release
    ;;
esac
