#!/bin/sh
# The Windows programs under Wine, as CI runs them: builds the 64-bit
# programs and the system layer's contract tests (tools/build-windows.sh
# x86_64), runs the contract tests in a fresh prefix (tools/wine-tests.sh),
# then installs and uninstalls the stand-in product end to end
# (tools/wine-e2e.sh). Prints the time each part took.
set -e
cd "$(dirname "$0")/.."
start=$(date +%s)
sh tools/build-windows.sh x86_64 platform_tests
built=$(date +%s)
sh tools/wine-tests.sh build-win64/tests/platform_tests.exe --gtest_brief=1
tested=$(date +%s)
bash tools/wine-e2e.sh build-win64 build
echo "Wine: set-up and 64-bit build $((built - start)) s, contract tests $((tested - built)) s," \
    "end to end $(($(date +%s) - tested)) s"
