#!/usr/bin/env bash
# Debian source packages for the build, unpacked under .deps/ of the
# current directory: fetch_source, below. Sourced by tools/setup.sh.
#
# apt fetches them with a configuration of its own under .deps/apt, so the
# machine's apt set-up stays as it is; the Sources index is checked against
# Debian's archive keyring as usual, from the archive that the machine's own
# apt sources name for its release, so that a mirror serves them too.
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
