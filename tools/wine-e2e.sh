#!/bin/bash
# The Windows installer end to end under Wine, in a fresh prefix of its own:
# scripts and transcripts the installer must refuse to use; a quick
# installation through the script view, checked file by file, in the
# registry, through its shortcuts and its uninstall log; the product's
# registration run; then the product's uninstaller, after which the prefix
# must be as it was before the installation.
#   bash tools/wine-e2e.sh [WINDOWS_BUILD [HOST_BUILD]]
# WINDOWS_BUILD (default build-win64) holds the Windows programs, HOST_BUILD
# (default build) the machine tool, whose readers check the shortcuts and the
# log. The 64-bit Wine (wine64) runs x86_64 programs; WINE names another
# loader. Prints one line per check and exits 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."

win=${1:-build-win64}
host=${2:-build}
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
machine=$host/tools/machine
installer=$win/InstallCarpentix7.10p.exe
for needed in "$installer" "$machine" "$wine"; do
    if [ ! -x "$needed" ] && [ ! -f "$needed" ]; then
        echo "$0: no $needed (build it first)" >&2
        exit 2
    fi
done
win=$(cd "$win" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/carpentix-wine-e2e.XXXXXX")
cleanup() {
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX=$work/prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries or file associations on the host's desktop.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
# Wine links the user's Desktop, Documents... into the home folder: an empty
# one of the run's own keeps the person's out of it.
mkdir "$work/home"
export HOME=$work/home
# The machine tool only reads, through Z:, the host's root.
export INSTALLER_MACHINE=$work/machine
start=$(date +%s)

failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok    $what"
    else
        echo "FAIL  $what"
        failures=$((failures + 1))
    fi
}

# A host path as Wine names it: through Z:, the host's root.
host_to_wine() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
# A C: path of the prefix as the machine tool reaches it (through Z:).
c_to_tool() { local path=$1; printf '%s%s' "$(host_to_wine "$WINEPREFIX/drive_c")" "${path:2}"; }
# A C: path of the prefix as a host path, each name in its stored case.
c_to_host() { "$machine" path "$(c_to_tool "$1")"; }
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

# What the uninstaller must give back: every file (by content) and folder of
# the prefix outside Wine's own C:\windows, and the registry's Software keys
# but the graphics runtime's, which stays installed (it is shared).
snapshot() {
    local into=$1
    mkdir -p "$into"
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort |
        while IFS= read -r entry; do
            if [ -f "$entry" ]; then echo "$(sha256sum <"$entry" | cut -c1-16) $entry"; else echo "folder $entry"; fi
        done) >"$into/files"
    for key in HKLM HKCU; do
        "$wine" reg export "$key\\Software" "$(host_to_wine "$into/$key.reg")" /y >/dev/null
        iconv -f UTF-16LE -t UTF-8 "$into/$key.reg" | tr -d '\r' |
            awk '/^\[/ { shared = ($0 ~ /\\Microsoft\\DirectX\]$/) } !shared' >"$into/$key.txt"
    done
}

# ---- a fresh prefix

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# A 64-bit Windows has the uninstall key and the graphics runtime's version
# in the 32-bit view; a fresh 64-bit Wine prefix has them only in the 64-bit
# one (listed among Wine's deviations).
"$wine" reg add 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
"$wine" reg add 'HKLM\Software\Wow6432Node\Microsoft\DirectX' /v Version /t REG_SZ /d 4.09.00.0904 /f >/dev/null
"$machine" init >/dev/null
snapshot "$work/before"

# ---- a script or transcript the environment names is used only where no standard user can change it

# Wine keeps no owner or list of its own: every file and folder belongs to
# the prefix's user (S-1-5-21-0-0-0-1000, a member of Administrators but not
# the group itself) and has a list made from its Unix permission bits, and
# what SetFileSecurityW sets is not kept. So no file passes the rule here;
# the installation below takes its script on standard input instead.
printf 'press next\npress next\npress next\npress next\npress exit\n' >"$work/quick.script"
mkdir "$work/everyones"
chmod 777 "$work/everyones"
cp "$work/quick.script" "$work/everyones/quick.script"
chmod 666 "$work/everyones/quick.script"
# Refused at once, with the reason on standard error, before the wizard.
refused() {
    local what=$1 script=$2 transcript=$3 reason=$4
    local status=0
    INSTALLER_SCRIPT=$script INSTALLER_TRANSCRIPT=$transcript "$wine" "$installer" <"$work/quick.script" \
        >"$work/refused.out" 2>"$work/refused.err" || status=$?
    check "$what is refused (exit code $status)" \
        test "$status" -eq 4 -a ! -s "$work/refused.out"
    check "  saying: $reason" grep -q "^script-error: .*$reason" "$work/refused.err"
}
refused "a script in a folder everyone can write" "$(host_to_wine "$work/everyones/quick.script")" "" \
    "is not protected from other users"
cp "$work/quick.script" "$WINEPREFIX/drive_c/users/Public/quick.script"
refused "a script the prefix's user wrote on C:" 'C:\users\Public\quick.script' "" "is not protected from other users"
rm "$WINEPREFIX/drive_c/users/Public/quick.script"
refused "a transcript in a folder everyone can write" - "$(host_to_wine "$work/everyones/transcript")" \
    "would be in a folder other users can change"
check "  and is not made" test ! -e "$work/everyones/transcript"

# ---- the installation, quick mode, through the script view: script on
# standard input, transcript on standard output

status=0
INSTALLER_SCRIPT=- "$wine" "$installer" <"$work/quick.script" >"$work/transcript" || status=$?
transcript=$(tr -d '\r' <"$work/transcript")
check "the installer ends with exit code 0 (was $status)" test "$status" -eq 0
check "the wizard ends on its last page" grep -qx 'frame-end: 1' <<<"$transcript"
check "every step of the log says OK" test -z "$(grep -A1 '^append page4.1015: .*\.\.\.$' <<<"$transcript" |
    grep '^append page4.1015: ' | grep -v '\.\.\.$' | grep -vx 'append page4.1015: OK')"

# ---- the registry

uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Carpentix 7'
main_program=$(reg_value 'HKLM\Software\Wow6432Node\Quillon' 'Carpentix 7 Path')
folder=${main_program%\\*}
check "the program location value names the main program ($main_program)" test -n "$main_program"
check "the uninstall key names the uninstaller" \
    test "$(reg_value "$uninstall_key" UninstallString)" = "\"$folder\\Uninstall.exe\""
check "the uninstall key's display name" test "$(reg_value "$uninstall_key" DisplayName)" = 'Carpentix 7.10p'

# ---- the uninstall log, read as the uninstaller reads it, and every file it lists

log=$("$machine" ulog "$(c_to_tool "$folder\\Uninstall.ulog")") || true
check "the uninstall log reads to its end" test -n "$log" -a -z "$(grep '^stopped-at-line' <<<"$log")"
check "the log names the installation" grep -qx 'install: Carpentix 7.10p' <<<"$log"
check "the log records the graphics runtime's setup" grep -q '^runtime-setup' <<<"$log"
files=0
while IFS= read -r path; do
    files=$((files + 1))
    name=${path##*\\}
    # The manifest names each file's source beside it, relative to its folder.
    source=$(awk -F'\t' -v name="$name" '!/^#/ && NF == 3 { n = split($3, part, "\\"); if (part[n] == name) print $3 }' \
        "$win/product/package.manifest" | head -1 | tr '\\' /)
    source=$win/product/$source
    check "$path holds the package's bytes" cmp -s "$(c_to_host "$path")" "$source"
done < <(sed -n 's/^file: //p' <<<"$log")
package_files=$(grep -cvE '^(#|$|TemporaryFile)' "$win/product/package.manifest")
check "the log lists every file of the package ($files of $package_files)" test "$files" -eq "$package_files"

# ---- the shortcuts, read with our own reader

shortcuts=0
while IFS=': ' read -r kind path; do
    shortcuts=$((shortcuts + 1))
    target=$("$machine" lnk "$(c_to_tool "$path")" | sed -n 's/^target: //p') || true
    expected=$main_program
    [ "$kind" = uninstall-shortcut ] && expected="$folder\\Uninstall.exe"
    check "$kind $path leads to $expected" test "$target" = "$expected"
done < <(grep -E '^[a-z]+-shortcut: ' <<<"$log")
check "three shortcuts" test "$shortcuts" -eq 3

# ---- the graphics runtime's setup, run once from the work folder

check "the runtime setup ran once" \
    test "$(reg_value 'HKLM\Software\Wow6432Node\Microsoft\DirectX' 'Setup runs')" = 0x1

# ---- the product's registration run: -10, which the shell sees as 246

status=0
"$wine" "$main_program" /Register /Background || status=$?
check "the registration run ends with -10 (was $status)" test "$status" -eq 246

# ---- the uninstaller, then a restart for what it could only schedule

status=0
"$wine" "$folder\\Uninstall.exe" /RemoveUserData >"$work/uninstall.out" 2>&1 || status=$?
check "the uninstaller ends with exit code 0 (was $status)" test "$status" -eq 0
[ "$status" -eq 0 ] || sed 's/^/      /' "$work/uninstall.out"
"$wine" wineboot -r >/dev/null 2>&1
"$wineserver" -w
snapshot "$work/after"
for part in files HKLM.txt HKCU.txt; do
    if ! diff "$work/before/$part" "$work/after/$part" >"$work/diff" 2>&1; then
        check "the prefix's ${part%.txt} are as before" false
        sed 's/^/      /' "$work/diff" | head -40
    else
        check "the prefix's ${part%.txt} are as before" true
    fi
done

echo "Wine end to end: $failures failed, $(($(date +%s) - start)) s"
[ "$failures" -eq 0 ]
