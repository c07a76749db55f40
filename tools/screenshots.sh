#!/bin/bash
# Takes the README's pictures of the installer: the real installer walks
# quick and custom mode, in English and in German, each on a fresh machine,
# with its Qt windows on Qt's offscreen platform performing a script
# (INSTALLER_VIEW=windows) and saving a picture of every state it shows
# (INSTALLER_SCREENSHOTS). Of those, every page, the install page before and
# after the installation, and each box and the folder chooser are copied to
# docs/screenshots/, replacing the Qt pictures that were there (the native
# wizard's, wine-*.png, stay).
#
# Usage: bash tools/screenshots.sh [BUILD_DIR]     (BUILD_DIR: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

quick='system-command 16
answer ok
press next
press next
press next
press next
press exit
'
custom='press exit
answer no
press next
click page1.1019
press next
press next
click page3.1006
chooser ok
press next
press next
press next
press exit
'

# walk NAME LANGID SCRIPT
walk() {
    local name=$1 langid=$2 script=$3 dir=$work/$1
    mkdir -p "$dir"
    printf '%s' "$script" > "$dir/script.txt"
    export INSTALLER_MACHINE=$dir/machine
    "$build/tools/machine" init > /dev/null
    "$build/tools/machine" set user.langid "$langid"
    "$build/tools/machine" set user.lcid "$langid"
    QT_QPA_PLATFORM=offscreen INSTALLER_VIEW=windows INSTALLER_SCRIPT=$dir/script.txt \
        INSTALLER_TRANSCRIPT=$dir/transcript.txt INSTALLER_SCREENSHOTS=$dir/shots \
        "$build/InstallCarpentix7.10p" 2> "$dir/errors.txt" || {
        echo "screenshots: the $name walk failed:" >&2
        cat "$dir/transcript.txt" "$dir/errors.txt" >&2
        exit 1
    }
    pick "$name" "$dir/shots"
}

# Names a picture by what it shows.
label() {
    case $1 in
        page0*) echo start ;;
        page1*-on1019*) echo mode-custom ;;
        page1*) echo mode-quick ;;
        page2*) echo folder ;;
        page3*) echo shortcuts ;;
        page5*) echo end ;;
        message-box) echo exit-question ;;
        about-box) echo about ;;
        *) echo "$1" ;;
    esac
}

# Keeps each state but the install page's many progress states: of those
# only the first (the summary) and the last (the finished log).
pick() {
    local name=$1 shots=$2 n=0 file state first_install="" last_install=""
    for file in "$shots"/*.png; do
        state=$(basename "$file" .png)
        state=${state#*-}
        case $state in
            page4*)
                [ -z "$first_install" ] && first_install=$file
                last_install=$file
                continue ;;
        esac
        if [ -n "$last_install" ]; then
            copy "$name" $((n += 1)) "$first_install" install
            [ "$last_install" != "$first_install" ] && copy "$name" $((n += 1)) "$last_install" installed
            first_install="" last_install=""
        fi
        copy "$name" $((n += 1)) "$file" "$(label "$state")"
    done
}

copy() { cp "$3" "$out/$1-$(printf '%02d' "$2")-$4.png"; }

mkdir -p "$out"
rm -f "$out"/en-*.png "$out"/de-*.png
walk en-quick 0x0409 "$quick"
walk en-custom 0x0409 "$custom"
walk de-quick 0x0407 "$quick"
walk de-custom 0x0407 "$custom"
ls "$out"
