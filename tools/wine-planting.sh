#!/bin/bash
# Libraries a standard user plants beside the installer never load into it,
# under Wine, in a fresh prefix of its own. The planted version.dll and
# bcrypt.dll (tests/wine/) leave a marker beside themselves when loaded, and
# Wine is told to prefer such native libraries to its own for those names,
# as Windows takes a library beside the program for a name that is not a
# known system library. First a program that imports both, started from the
# planted folder, must load them: so the planting works. Then the installer,
# from the same folder, installs (random bytes for its work folders, from
# bcrypt.dll) and is started again (the installed program's version
# information, from version.dll); then the product's programs. The planted
# bcrypt.dll must never run, and the installer must load bcrypt.dll from the
# system folder alone. (version.dll cannot be told apart under Wine: its own
# user32 imports it, from beside the program; see below.)
#   bash tools/wine-planting.sh [WINDOWS_BUILD]
# WINDOWS_BUILD (default build-win64) holds the Windows programs and the
# planting helpers (`--target wine_helpers`). Prints one line per check and
# exits 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."

win=${1:-build-win64}
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
helpers=$win/tests/wine
installer=$win/InstallCarpentix7.10p.exe
for needed in "$installer" "$helpers/importing_program.exe" "$helpers/planted/version.dll" \
    "$helpers/planted/bcrypt.dll" "$wine"; do
    if [ ! -f "$needed" ]; then
        echo "$0: no $needed (build it first)" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/carpentix-wine-planting.XXXXXX")
cleanup() {
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX=$work/prefix
# No menu entries or file associations on the host's desktop; the planted
# names taken from beside a program before Wine's own.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;version,bcrypt=n,b"
mkdir "$work/home"
export HOME=$work/home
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
host_to_wine() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
# The markers the planted libraries left, in lower case (a library keeps
# the name it was asked for by).
markers() { (cd "$downloads" && ls -- *.loaded 2>/dev/null | tr 'A-Z\n' 'a-z ') || true; }
marked() { case " $(markers) " in *" $1.loaded "*) return 0 ;; *) return 1 ;; esac; }
# Where the libraries of that name came from in a run, by Wine's loader's
# own account (its trace lines double each backslash).
loaded_from() {
    sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' "$2" | sed 's/\\\\/\\/g' | grep -i "[\\]$1[.]dll$" | sort -u | tr '\n' ' ' |
        sed 's/ $//'
}

WINEDEBUG=-all "$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# The 32-bit view's keys a 64-bit Windows has (see tools/wine-e2e.sh).
WINEDEBUG=-all "$wine" reg add 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
WINEDEBUG=-all "$wine" reg add 'HKLM\Software\Wow6432Node\Microsoft\DirectX' /v Version /t REG_SZ /d 4.09.00.0904 \
    /f >/dev/null

# The user's download folder: the programs and the planted libraries.
downloads=$work/downloads
mkdir "$downloads"
cp "$installer" "$helpers/importing_program.exe" "$helpers/planted/version.dll" "$helpers/planted/bcrypt.dll" \
    "$win/product/Carpentix.exe" "$win/product/Uninstall.exe" "$downloads/"

# ---- the planting works: a program importing the names loads the planted libraries

status=0
(cd "$downloads" && WINEDEBUG=-all "$wine" ./importing_program.exe) >"$work/importing.out" 2>&1 || status=$?
check "the importing program runs (exit code $status)" test "$status" -eq 0
check "it loaded the planted version.dll and bcrypt.dll (markers: $(markers))" \
    eval 'marked version.dll && marked bcrypt.dll'
rm -f "$downloads"/*.loaded

# ---- the installer, started from that folder: a quick installation, then again

# Scripts on standard input, transcripts on standard output (Wine keeps no
# owner a script file could pass the installer's trust rule with: see
# tools/wine-e2e.sh); Wine's loader says on standard error what it loads.
printf 'press next\npress next\npress next\npress next\npress exit\n' >"$work/quick.script"
printf '# the wizard closed at once\n' >"$work/close.script"
run_installer() {
    local name=$1
    local status=0
    (cd "$downloads" && INSTALLER_SCRIPT=- WINEDEBUG=+loaddll "$wine" ./InstallCarpentix7.10p.exe) \
        <"$work/$name.script" >"$work/$name.transcript" 2>"$work/$name.loads" || status=$?
    return $status
}

status=0
run_installer quick || status=$?
check "the installer installs from the planted folder (exit code $status)" test "$status" -eq 0
check "the installation ends on the wizard's last page" grep -qx 'frame-end: 1' <(tr -d '\r' <"$work/quick.transcript")
check "it took bcrypt.dll from the system folder only: $(loaded_from bcrypt "$work/quick.loads")" \
    test "$(loaded_from bcrypt "$work/quick.loads")" = 'C:\windows\system32\bcrypt.dll'
run_installer close || true
# Wine's own user32 imports version.dll, and Wine resolves that import
# beside the program before the program's first instruction, so under Wine
# the planted version.dll is in every program that uses windows, whatever
# the program does (on Windows user32 is a known library, whose imports
# come from the system folder). Only bcrypt.dll shows what the installer
# itself loads.
echo "skip  version.dll in the installer: Wine's user32 imports it from beside the program" \
    "($(loaded_from version "$work/close.loads"))"

# ---- the product's programs, from the same folder

status=0
(cd "$downloads" && WINEDEBUG=-all "$wine" ./Carpentix.exe /Register /Background) >/dev/null 2>&1 || status=$?
check "the product's registration run ends with -10 (was $status)" test "$status" -eq 246
status=0
(cd "$downloads" && WINEDEBUG=-all "$wine" ./Uninstall.exe) >/dev/null 2>&1 || status=$?
check "the uninstaller finds no log beside it (exit code $status)" test "$status" -eq 1

check "the planted bcrypt.dll never ran (markers: $(markers))" eval '! marked bcrypt.dll'

echo "Wine planting: $failures failed, $(($(date +%s) - start)) s"
[ "$failures" -eq 0 ]
