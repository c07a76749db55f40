#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing,
# and enables the source entries of the configured Debian archive: the
# Windows build compiles libbz2 and a part of Boost from Debian's sources
# (tools/windows-sources.sh).
set -e

packages="cmake ninja-build g++ pkg-config libgtest-dev libsqlite3-dev libbz2-dev bzip2
libboost-dev libboost-iostreams-dev libboost-system-dev binutils-mingw-w64-i686 attr
qt6-base-dev qt6-base-dev-tools libgl-dev xvfb
g++-mingw-w64-i686 dpkg-dev"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Source entries beside every binary entry of the archive, in either format.
sources_enabled() { apt-cache showsrc bzip2 2>/dev/null | grep -q '^Package: bzip2'; }
update_needed=0
if ! sources_enabled; then
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$file"
    done
    if [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src ' /etc/apt/sources.list; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | $sudo tee -a /etc/apt/sources.list >/dev/null
    fi
    update_needed=1
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && [ $update_needed -eq 0 ] && exit 0

$sudo apt-get update -qq
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
