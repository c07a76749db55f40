#!/bin/sh
# Builds the Windows programs: InstallCarpentix7.10p.exe (carrying the
# package of the Windows stand-in product), the product's programs, the
# runtime setup library and pkgtool.exe. The tools that run during the build
# (escaping the .rc sources, packing the product, making its data files)
# come from the host build in build/.
#   sh tools/build-windows.sh                 32-bit, into build-win/
#   sh tools/build-windows.sh x86_64 [TARGET...]
#                                             64-bit, into build-win64/, for Wine
set -e
cd "$(dirname "$0")/.."
arch=${1:-i686}
[ $# -gt 0 ] && shift
case $arch in
    i686) folder=build-win; sh tools/setup-debian.sh ;;
    x86_64) folder=build-win64; sh tools/setup-wine.sh ;;
    *) echo "usage: $0 [i686|x86_64 [TARGET...]]" >&2; exit 2 ;;
esac
cmake -S . -B build -G Ninja
cmake --build build -j2 --target rcescape pkgtool make_product_files
# Without debug information: the installer ships stripped, so it would only
# slow the build.
cmake -S . -B "$folder" -G Ninja --toolchain "cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cmake --build "$folder" -j2
for target in "$@"; do
    cmake --build "$folder" -j2 --target "$target"
done
