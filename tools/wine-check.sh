#!/bin/sh
# The Windows programs under Wine, as CI runs them: builds the 64-bit
# programs, the system layer's contract tests and the planting helpers
# (tools/build-windows.sh x86_64), runs the contract tests in a fresh prefix
# (tools/wine-tests.sh), installs and uninstalls the stand-in product end to
# end (tools/wine-e2e.sh), then shows that libraries planted beside the
# installer do not load into it (tools/wine-planting.sh). Prints the time
# each part took.
set -e
cd "$(dirname "$0")/.."
start=$(date +%s)
sh tools/build-windows.sh x86_64 platform_tests wine_helpers
built=$(date +%s)
sh tools/wine-tests.sh build-win64/tests/platform_tests.exe --gtest_brief=1
tested=$(date +%s)
bash tools/wine-e2e.sh build-win64 build
ended=$(date +%s)
bash tools/wine-planting.sh build-win64
echo "Wine: set-up and 64-bit build $((built - start)) s, contract tests $((tested - built)) s," \
    "end to end $((ended - tested)) s, planting $(($(date +%s) - ended)) s"
