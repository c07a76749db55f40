#!/bin/sh
# What running the Windows programs under Wine needs beyond
# tools/setup-debian.sh: Debian's 64-bit Wine and the x86_64 cross compiler
# for the 64-bit build of the same programs, which it runs. (The machines
# this project is built on cannot run 32-bit code, so Debian's 32-bit Wine
# could not start there.)
set -e
cd "$(dirname "$0")/.."
sh tools/setup-debian.sh

packages="wine64 g++-mingw-w64-x86-64-posix"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
# The package lists may predate these packages when tools/setup-debian.sh had
# nothing to install.
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
