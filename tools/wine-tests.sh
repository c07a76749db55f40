#!/bin/sh
# Runs a Windows test program under Wine in a prefix of its own, made fresh
# and removed afterwards, so no run sees what another left behind.
#   sh tools/wine-tests.sh build-win64/tests/platform_tests.exe [gtest arguments...]
# The 64-bit Wine (wine64) runs x86_64 programs; WINE names another loader.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [gtest arguments...]" >&2
    exit 2
fi
program=$1
shift
if [ ! -f "$program" ]; then
    echo "$0: no program $program" >&2
    exit 2
fi
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}

work=$(mktemp -d "${TMPDIR:-/tmp}/carpentix-wine.XXXXXX")
prefix=$work/prefix
cleanup() {
    # The prefix's server must end before its folder goes.
    WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX="$prefix"
# Wine links the user's Desktop, Documents... to folders of the home folder:
# an empty one of the run's own keeps the tests out of the person's.
mkdir "$work/home"
export HOME="$work/home"
export WINEDEBUG="${WINEDEBUG:--all}"
# No menu entries or file associations on the host's desktop.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w 2>/dev/null || true

# Run from the program's folder: relative names given to it (--gtest_output)
# land beside it.
cd "$(dirname "$program")"
status=0
"$wine" "./$(basename "$program")" "$@" || status=$?
exit $status
