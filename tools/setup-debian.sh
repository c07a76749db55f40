#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
set -e

packages="cmake ninja-build g++ pkg-config libgtest-dev libsqlite3-dev libbz2-dev bzip2
libboost-dev libboost-iostreams-dev libboost-system-dev binutils-mingw-w64-i686 attr
qt6-base-dev qt6-base-dev-tools libgl-dev xvfb"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
