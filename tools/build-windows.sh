#!/bin/sh
# Builds the Windows programs into build-win/: InstallCarpentix7.10p.exe
# (carrying the package of the Windows stand-in product), the product's
# programs, the runtime setup library and pkgtool.exe. The tools that run
# during the build (escaping the .rc sources, packing the product, making
# its data files) come from the host build in build/.
set -e
cd "$(dirname "$0")/.."
sh tools/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build -j2 --target rcescape pkgtool make_product_files
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-i686.cmake
cmake --build build-win -j2
