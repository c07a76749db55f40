#!/bin/bash
# Screenshots of the native wizard: the 64-bit Windows installer under Wine,
# on a virtual X display (Xvfb), inside a Wine desktop window so that Wine
# draws the captions itself. A user's keys and clicks walk quick mode and
# custom mode, in English and in German (the user's language 0x0407), each
# in a fresh prefix; one picture per page, box and chooser lands in
# docs/screenshots/ beside the Qt ones, named wine-LANG-MODE-NN-STATE.png.
#   bash tools/wine-screenshots.sh [WINDOWS_BUILD]
# Needs Xvfb, xdotool and ImageMagick (convert, import).
set -euo pipefail
cd "$(dirname "$0")/.."

win=${1:-build-win64}
installer=$(cd "$win" && pwd)/InstallCarpentix7.10p.exe
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
out=docs/screenshots
for tool in Xvfb xdotool convert import; do
    command -v "$tool" >/dev/null || { echo "$0: needs $tool" >&2; exit 2; }
done
[ -f "$installer" ] || { echo "$0: no $installer (build it first)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/carpentix-wine-shots.XXXXXX")
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${WINEPREFIX:-}" ] && "$wineserver" -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export DISPLAY=$display
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
# Wine links the user's Desktop, Documents... into the home folder: an empty
# one of the run's own keeps the person's out of it.
mkdir "$work/home"
export HOME=$work/home
sleep 1

# The Wine desktop: its top-left 800x600 of the screen.
desktop() { import -window root -crop 800x600+0+0 +repage "$1"; }
# Left and top of what is shown on the desktop, found by trimming its colour.
origin() {
    desktop "$work/now.png"
    convert "$work/now.png" -trim -format '%X %Y' info: | tr -d '+'
}
shot() {
    local name=$1
    sleep "${2:-1.5}"
    desktop "$work/now.png"
    convert "$work/now.png" -trim +repage "$out/wine-$run-$(printf '%02d' "$count")-$name.png"
    count=$((count + 1))
}
key() { xdotool key --clearmodifiers "$@"; }
# A click at a point of the wizard's frame, from its top-left corner.
click() {
    read -r left top < <(echo "$frame")
    xdotool mousemove $((left + $1)) $((top + $2)) click 1
}
# Waits until the installation ended: the uninstall log is written last.
wait_installed() {
    for _ in $(seq 1 120); do
        [ -n "$(find "$WINEPREFIX/drive_c" -name Uninstall.ulog 2>/dev/null)" ] && return 0
        sleep 0.5
    done
    echo "$0: the installation did not end" >&2
    return 1
}

# Wine under the run's locale: it takes the user's locale from LC_ALL even
# where the host has no such locale installed (a LANG of it, it ignores).
w() { LC_ALL=$locale "$wine" "$@"; }

start_installer() {
    export WINEPREFIX=$work/prefix-$run
    w wineboot -i >/dev/null 2>&1
    "$wineserver" -w
    w reg add 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
    w reg add 'HKLM\Software\Wow6432Node\Microsoft\DirectX' /v Version /t REG_SZ /d 4.09.00.0904 /f >/dev/null
    w explorer /desktop=carpentix,800x600 "$installer" >/dev/null 2>&1 &
    for _ in $(seq 1 60); do
        sleep 0.5
        desktop "$work/now.png"
        [ "$(convert "$work/now.png" -trim -format '%w' info: 2>/dev/null)" -gt 300 ] && break
    done
    sleep 1
    frame=$(origin)
    count=1
    # Keys go to the desktop's X window, and there to the frame, once it is
    # active: a click on its caption makes it so.
    xdotool windowfocus --sync "$(xdotool search --name '^carpentix - Wine desktop$' | head -1)"
    click 200 8
    sleep 0.5
}
finish() {
    "$wineserver" -w
    unset WINEPREFIX
}

# From the page before the installation to the end of the wizard.
install_to_end() {
    shot install
    key Return
    wait_installed
    shot installed 2
    key Return
    shot end
    key Return
    finish
}

quick() {
    start_installer
    shot start
    # The About entry of the system menu.
    key alt+space
    shot system-menu 1
    key Up Return
    shot about
    key Return
    key Return
    shot mode-quick
    key Return
    install_to_end
}

custom() {
    start_installer
    # The close box asks whether to leave.
    key Escape
    shot exit-question
    key n
    key Return
    click 150 87
    shot mode-custom
    key Return
    shot folder
    key Return
    shot shortcuts
    # The folder chooser of the Start-menu folder.
    click 518 94
    shot chooser 2
    key Escape
    sleep 1
    key Return
    install_to_end
}

for language in en de; do
    locale=en_US.UTF-8
    if [ "$language" = de ]; then locale=de_DE.UTF-8; fi
    run=$language-quick
    quick
    run=$language-custom
    custom
done
echo "screenshots in $out/wine-*.png"
