#!/usr/bin/env bash
# Installation benchmark: the real installer, driven by the script view in
# quick mode, installing a package of the shipped shape onto a fresh machine;
# its wall time next to one plain bzip2 -dc of the same package, and its peak
# memory as the package grows.
#
#   bench/install_bench.sh [--build DIR] [--work DIR] [--runs N] [--no-memory]
#                          [--keep]
#
# --build  the CMake build folder holding InstallCarpentix7.10p, product/,
#          tools/resstamp, tools/pkgtool, tools/machine and
#          bench/make_package_tree (default: build-bench beside this folder)
# --work   where the trees, packages, installers and throw-away machines go
#          (default: a new temporary folder, removed at the end unless
#          --keep; a folder given here is kept)
# --runs   repetitions of each timing; the best is reported (default 3)
# --no-memory  skip the 10 MB / 500 MB peak-memory comparison
#
# It prints figures and never judges them: the exit status says only whether
# the measurements could be made (an installation that does not end its
# wizard normally is such a failure).

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$here/../build-bench"
work=""
runs=3
memory=1
keep=0

while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --no-memory) memory=0; shift ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--build DIR] [--work DIR] [--runs N] [--no-memory] [--keep]" >&2
           exit 2 ;;
    esac
done

# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"

installer_program="$build/InstallCarpentix7.10p"
bench_require_programs "$installer_program" "$build/tools/resstamp" "$build/tools/pkgtool" \
    "$build/tools/machine" "$build/bench/make_package_tree"
for program in Carpentix.exe Uninstall.exe; do
    if [[ ! -f $build/product/$program ]]; then
        echo "missing $build/product/$program: cmake --build $build --target InstallCarpentix7.10p" >&2
        exit 1
    fi
done

bench_work_folder install-bench

shipped_package_size=13871046

# Where the installer keeps the package: resource type 260, name 134.
package_resource_type=260
package_resource_name=134

# Quick mode: start page, mode page, Install, then the end page and Exit.
printf 'press next\npress next\npress next\npress next\npress exit\n' >"$work/install.script"
transcript="$work/install.transcript"

# make_installer NAME PACKAGE: a copy of the built installer carrying the
# package; prints its path.
make_installer() {
    local copy="$work/$1-installer"
    cp "$installer_program" "$copy"
    "$build/tools/resstamp" replace "$copy" "$package_resource_type" "$package_resource_name" "$2"
    echo "$copy"
}

# run_install INSTALLER: one installation onto the machine at $work/machine,
# as a user starting the installer; its own output goes to install.out.
run_install() {
    rm -f "$transcript"
    env -u CARPENTIX_DECODE_THREADS INSTALLER_MACHINE="$work/machine" INSTALLER_SCRIPT="$work/install.script" \
        INSTALLER_TRANSCRIPT="$transcript" "$1" >"$work/install.out" 2>&1 || true
}

# The same with the package verified and extracted on one thread.
run_install_one_thread() {
    rm -f "$transcript"
    CARPENTIX_DECODE_THREADS=1 INSTALLER_MACHINE="$work/machine" INSTALLER_SCRIPT="$work/install.script" \
        INSTALLER_TRANSCRIPT="$transcript" "$1" >"$work/install.out" 2>&1 || true
}
default_threads=$(getconf _NPROCESSORS_ONLN)

# The wizard ends with code 1 after the Exit of a completed installation.
check_install() {
    if [[ ! -f $transcript || $(tail -n 1 "$transcript") != "frame-end: 1" ]]; then
        echo "installation failed; the transcript ends:" >&2
        [[ -f $transcript ]] && tail -n 15 "$transcript" | sed 's/^/    /' >&2
        echo "installer output:" >&2
        tail -n 5 "$work/install.out" | sed 's/^/    /' >&2
        exit 1
    fi
}

# The on-screen log of the last run: every step with its result, the copied
# files counted instead of listed.
print_install_log() {
    awk -v prefix='append page4.1015: ' '
        index($0, prefix) == 1 {
            text = substr($0, length(prefix) + 1)
            if (pending != "") {
                if (pending ~ /^Copying File/) { files++; if (text == "OK") copied++ }
                else printf "  %-40s %s\n", pending, text
                pending = ""
            } else if (text ~ /\.\.\.$/) {
                pending = text
            }
        }
        END { printf "  %-40s %d of %d OK\n", "Copying File (each)", copied, files }
    ' "$transcript"
}

# peak_memory INSTALLER: the peak_memory_of figures of one installation.
peak_memory() {
    local figures
    fresh_machine >/dev/null
    rm -f "$transcript"
    figures=$(INSTALLER_MACHINE="$work/machine" INSTALLER_SCRIPT="$work/install.script" \
        INSTALLER_TRANSCRIPT="$transcript" peak_memory_of "$work/install.out" "$1")
    check_install
    rm -rf "$work/machine"
    echo "$figures"
}

# memory_of NAME SIZE: builds a package of that expanded size and its
# installer, measures one installation, and removes them again.
memory_of() {
    local package installer figures
    # Command substitutions do not stop on errors of their own: say so.
    package=$(make_package "$1" "$2" "$build/product") || exit 1
    installer=$(make_installer "$1" "$package") || exit 1
    rm -f "$package"
    figures=$(peak_memory "$installer") || exit 1
    rm -f "$installer"
    echo "$figures"
}

echo "== package of the shipped shape, with the stand-in's programs"
shipped=$(make_package shipped 43710064 "$build/product")
shipped_size=$(stat -c %s "$shipped")
echo "compressed $shipped_size bytes (shipped package $shipped_package_size, ratio $(ratio "$shipped_size" "$shipped_package_size"))"
installer=$(make_installer shipped "$shipped")
echo "installer $(stat -c %s "$installer") bytes"

echo "== times, best of $runs (ms)"
bzip2_ms=$(best_of bzip2_to_null "$shipped")
install_one_ms=$(best_of_fresh check_install run_install_one_thread "$installer")
install_ms=$(best_of_fresh check_install run_install "$installer")
printf '%-42s %10s\n' "bzip2 -dc > /dev/null" "$bzip2_ms"
printf '%-42s %10s\n' "installation, 1 thread" "$install_one_ms"
printf '%-42s %10s\n' "installation, $default_threads threads (default)" "$install_ms"
printf '%-42s %10s\n' "installation 1 thread / bzip2" "$(ratio "$install_one_ms" "$bzip2_ms")"
printf '%-42s %10s   (target: within 1.5)\n' "installation / bzip2" "$(ratio "$install_ms" "$bzip2_ms")"

echo "== the installation's log (last run)"
print_install_log
# The tree's runtime setup library is generated data, not a library the
# layer can load, so the installer passes over the graphics runtime step.
echo "  (no graphics runtime step: the package's DSetup.dll is generated data)"

if [[ $memory -eq 1 ]]; then
    echo "== peak memory of the installer (KiB)"
    small_figures=$(memory_of small 10000000)
    large_figures=$(memory_of large 500000000)
    print_memory_table "$small_figures" "$large_figures"
fi
