#!/bin/sh
# Checks what the Windows build made of the installer:
#   a PE32 program for the Windows GUI subsystem,
#   whose manifest asks for administrator rights,
#   that imports only libraries of the system,
#   and carries the package of the Windows stand-in product.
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

system_dlls="advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
oleaut32.dll shell32.dll user32.dll version.dll"
for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case " $(echo $system_dlls) " in
        *" $dll "*) ;;
        *) fail "imports $dll, which is not a system library" ;;
    esac
done

perl -e 'local $/; open my $e, "<:raw", $ARGV[0] or die; open my $p, "<:raw", $ARGV[1] or die;
         my $exe = <$e>; my $pkg = <$p>; exit(length($pkg) > 0 && index($exe, $pkg) >= 0 ? 0 : 1)' \
    "$installer" "$package" || fail "the installer does not carry $package"

if [ $failed -eq 0 ]; then
    echo "ok: $installer: PE32 GUI, requires administrator, system imports only, carries the stand-in package"
fi
exit $failed
