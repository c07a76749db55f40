#!/bin/sh
# Builds the Windows test programs (the system layer's contract tests and the
# core's unit tests) and runs each under Wine, in a fresh prefix of its own
# (tools/wine-tests.sh), printing one line per program and the time taken.
#   sh tools/wine-unit-tests.sh [BUILD-FOLDER]
# BUILD-FOLDER is a configured Windows build (default build-win64: only the
# 64-bit Wine runs here). GTEST_FILTER narrows the tests, as for any test
# program; each program's whole output is kept beside it (NAME.wine.log).
# Exits non-zero when a program fails to build, a test fails or a program
# ends without its report.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win64}
case $build in
    /*) ;;
    *) build=$(pwd)/$build ;;
esac
list=$build/tests/windows_tests.list
if [ ! -f "$list" ]; then
    echo "$0: $build is no configured Windows build (no tests/windows_tests.list)" >&2
    exit 2
fi
# A program that hangs is stopped after this many seconds.
limit=${CARPENTIX_WINE_TEST_TIMEOUT:-900}

started=$(date +%s)
status=0
for program in $(cat "$list"); do
    begun=$(date +%s)
    log=$build/tests/$program.wine.log
    if ! flock /tmp/carpentix-build.lock cmake --build "$build" -j2 --target "$program" >"$log" 2>&1; then
        echo "$program: does not build (see $log)"
        status=1
        continue
    fi
    code=0
    # Tests that look for built files find them through Wine's Z: drive.
    CARPENTIX_BUILD_DIR="Z:$build" timeout "$limit" sh "$root/tools/wine-tests.sh" \
        "$build/tests/$program.exe" --gtest_color=no >"$log" 2>&1 || code=$?
    # GoogleTest's closing report: "[  PASSED  ] 12 tests.", and the
    # skipped and failed counts when there are any.
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -n 1)
    failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log" | tail -n 1)
    seconds=$(($(date +%s) - begun))
    if [ -z "$passed" ]; then
        if [ "$code" -eq 124 ]; then
            why="stopped after ${limit} s"
        else
            why="exit code $code"
        fi
        echo "$program: ended without its report, $why (${seconds} s; see $log)"
        status=1
        continue
    fi
    echo "$program: ${passed} passed, ${failed:-0} failed, ${skipped:-0} skipped (${seconds} s)"
    if [ "${failed:-0}" -ne 0 ] || [ "$code" -ne 0 ]; then
        status=1
    fi
done
echo "all programs: $(($(date +%s) - started)) s"
exit $status
