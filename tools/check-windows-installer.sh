#!/bin/sh
# Checks what the Windows build made of the installer:
#   a PE32 program for the Windows GUI subsystem,
#   whose manifest asks for administrator rights,
#   that imports only libraries the system never looks for beside a program,
#   and carries the package of the Windows stand-in product;
# and that the product's programs and runtime setup library, which the
# elevated installer starts and loads, import only such libraries too.
# Usage: tools/check-windows-installer.sh [BUILD-WIN]   (default build-win)
set -eu

build=${1:-build-win}
installer="$build/InstallCarpentix7.10p.exe"
package="$build/product/Carpentix.package"
objdump=i686-w64-mingw32-objdump
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ -f "$installer" ] || { echo "no $installer: build the Windows programs first (tools/build-windows.sh)"; exit 2; }

headers=$($objdump -p "$installer")
echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not a PE32 (32-bit) program"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a Windows GUI program"

grep -aq 'requestedExecutionLevel level="requireAdministrator"' "$installer" ||
    fail "the manifest does not require administrator rights"

# Known libraries (HKLM\System\CurrentControlSet\Control\Session Manager\
# KnownDLLs) are always mapped from the system folder. Any other library a
# program imports is looked for beside the program first, where a standard
# user may have put one of that name (version.dll and bcrypt.dll are such:
# our programs find their functions at run time, in the system folder).
known_dlls="advapi32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll
user32.dll"
# The common controls come from the side-by-side assembly a program's
# manifest names, never from beside the program.
common_controls_dependency='name="Microsoft.Windows.Common-Controls"'

check_imports() {
    program=$1
    allowed=$known_dlls
    grep -aq "$common_controls_dependency" "$program" && allowed="$allowed comctl32.dll"
    for dll in $($objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        case " $(echo $allowed) " in
            *" $dll "*) ;;
            *) fail "$program imports $dll, which the system may load from beside the program" ;;
        esac
    done
}

checked=""
for program in "$installer" "$build/product/Carpentix.exe" "$build/product/Uninstall.exe" \
    "$build/product/DSetup.dll"; do
    if [ -f "$program" ]; then
        check_imports "$program"
        checked="$checked ${program#"$build"/}"
    else
        fail "no $program"
    fi
done

perl -e 'local $/; open my $e, "<:raw", $ARGV[0] or die; open my $p, "<:raw", $ARGV[1] or die;
         my $exe = <$e>; my $pkg = <$p>; exit(length($pkg) > 0 && index($exe, $pkg) >= 0 ? 0 : 1)' \
    "$installer" "$package" || fail "the installer does not carry $package"

if [ $failed -eq 0 ]; then
    echo "ok: $installer: PE32 GUI, requires administrator, carries the stand-in package"
    echo "ok: known system libraries only (and the manifest's common controls) imported by:$checked"
fi
exit $failed
