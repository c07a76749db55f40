#!/usr/bin/env bash
# Package benchmark: how long the installer's reader takes to verify and to
# extract a package of the shipped shape, measured against plain bzip2 on the
# same file, and how much memory extraction needs as the package grows.
#
#   bench/package_bench.sh [--build DIR] [--work DIR] [--runs N] [--no-memory]
#                          [--instructions] [--keep]
#
# --build  the CMake build folder holding tools/pkgtool, tools/machine and
#          bench/make_package_tree (default: build-bench beside this folder)
# --work   where the trees, packages and throw-away machines go (default: a
#          new temporary folder, removed at the end unless --keep; a folder
#          given here is kept)
# --runs   repetitions of each timing; the best is reported (default 3)
# --no-memory  skip the 10 MB / 500 MB peak-memory comparison
# --instructions  also count the instructions of each run under valgrind's
#          callgrind: slow (minutes), but unaffected by other load on the
#          machine, unlike the wall times
#
# It prints figures and never judges them: the exit status says only whether
# the measurements could be made.

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$here/../build-bench"
work=""
runs=3
memory=1
instructions=0
keep=0

while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --no-memory) memory=0; shift ;;
        --instructions) instructions=1; shift ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--build DIR] [--work DIR] [--runs N] [--no-memory] [--instructions] [--keep]" >&2
           exit 2 ;;
    esac
done

# shellcheck source=bench/bench_lib.sh
source "$here/bench_lib.sh"

pkgtool="$build/tools/pkgtool"
bench_require_programs "$pkgtool" "$build/tools/machine" "$build/bench/make_package_tree"
if [[ $instructions -eq 1 ]] && ! command -v valgrind >/dev/null; then
    echo "--instructions needs valgrind (Debian package valgrind)" >&2
    exit 1
fi

bench_work_folder package-bench

# The folders the installer passes by default: the program folder, the
# examples folder name on the all-users desktop, a private temporary folder.
install_folder='C:\Program Files (x86)\Quillon\Carpentix 7'
sample_folder='Carpentix Examples'
temporary_folder='C:\Windows\Temp\quillon_{bench}'

shipped_package_size=13871046

# run_extract PACKAGE MACHINE LOG: pkgtool extract as the installer calls
# the reader (verification first, then extraction), on as many threads as
# the machine has processors unless CARPENTIX_DECODE_THREADS names a number.
run_extract() {
    INSTALLER_MACHINE="$2" "$pkgtool" extract "$1" "$install_folder" "$sample_folder" "$temporary_folder" >"$3"
}
run_extract_one_thread() { CARPENTIX_DECODE_THREADS=1 run_extract "$@"; }

check_extract_log() {
    if [[ $(tail -n 1 "$1") != "finish "* ]]; then
        echo "extraction failed: $(tail -n 1 "$1")" >&2
        exit 1
    fi
}

# The verification decodes the package's blocks on as many threads as the
# machine has processors unless CARPENTIX_DECODE_THREADS names a number.
verify() { env -u CARPENTIX_DECODE_THREADS "$pkgtool" verify "$1" >/dev/null; }
verify_one_thread() { CARPENTIX_DECODE_THREADS=1 "$pkgtool" verify "$1" >/dev/null; }
default_threads=$(getconf _NPROCESSORS_ONLN)

extract_check() { check_extract_log "$work/extract.log"; }

extract_best_of() { best_of_fresh extract_check "$1" "$2" "$work/machine" "$work/extract.log"; }

# peak_memory PACKAGE: the peak_memory_of figures of one extraction.
peak_memory() {
    local directory figures
    directory=$(fresh_machine)
    figures=$(INSTALLER_MACHINE="$directory" peak_memory_of "$work/extract.log" \
        "$pkgtool" extract "$1" "$install_folder" "$sample_folder" "$temporary_folder")
    check_extract_log "$work/extract.log"
    rm -rf "$directory"
    echo "$figures"
}

# instructions_of COMMAND...: the number of instructions the command
# executes, counted by callgrind; the command's output is dropped.
instructions_of() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        awk '/Collected :/ { count = $NF } END { print count }'
}

echo "== package of the shipped shape"
shipped=$(make_package shipped 43710064)
shipped_size=$(stat -c %s "$shipped")
"$pkgtool" list "$shipped" >"$work/list.txt"
head -n 2 "$work/list.txt"
echo "compressed $shipped_size bytes (shipped package $shipped_package_size, ratio $(ratio "$shipped_size" "$shipped_package_size"))"

echo "== times, best of $runs (ms)"
bzip2_ms=$(best_of bzip2_to_null "$shipped")
verify_one_ms=$(best_of verify_one_thread "$shipped")
verify_ms=$(best_of verify "$shipped")
extract_one_ms=$(extract_best_of run_extract_one_thread "$shipped")
extract_ms=$(extract_best_of run_extract "$shipped")
printf '%-42s %10s\n' "bzip2 -dc > /dev/null" "$bzip2_ms"
printf '%-42s %10s\n' "pkgtool verify, 1 thread" "$verify_one_ms"
printf '%-42s %10s\n' "pkgtool verify, $default_threads threads (default)" "$verify_ms"
printf '%-42s %10s\n' "pkgtool extract (verify + extract), 1 thread" "$extract_one_ms"
printf '%-42s %10s\n' "pkgtool extract, $default_threads threads (default)" "$extract_ms"
printf '%-42s %10s\n' "verify 1 thread / bzip2" "$(ratio "$verify_one_ms" "$bzip2_ms")"
printf '%-42s %10s   (target: within 0.6)\n' "verify / bzip2" "$(ratio "$verify_ms" "$bzip2_ms")"
printf '%-42s %10s\n' "extract 1 thread / bzip2" "$(ratio "$extract_one_ms" "$bzip2_ms")"
printf '%-42s %10s   (target: within 1.3)\n' "extract (with verify) / bzip2" "$(ratio "$extract_ms" "$bzip2_ms")"

if [[ $instructions -eq 1 ]]; then
    echo "== instructions executed (callgrind)"
    bzip2_ir=$(instructions_of bzip2 -dc "$shipped")
    verify_ir=$(instructions_of "$pkgtool" verify "$shipped")
    directory=$(fresh_machine)
    extract_ir=$(INSTALLER_MACHINE="$directory" instructions_of "$pkgtool" extract "$shipped" \
        "$install_folder" "$sample_folder" "$temporary_folder")
    rm -rf "$directory"
    printf '%-42s %16s\n' "bzip2 -dc > /dev/null" "$bzip2_ir"
    printf '%-42s %16s\n' "pkgtool verify" "$verify_ir"
    printf '%-42s %16s\n' "pkgtool extract (verify + extract)" "$extract_ir"
    printf '%-42s %16s\n' "verify / bzip2" "$(ratio "$verify_ir" "$bzip2_ir")"
    printf '%-42s %16s\n' "extract (with verify) / bzip2" "$(ratio "$extract_ir" "$bzip2_ir")"
fi

if [[ $memory -eq 1 ]]; then
    echo "== peak memory of pkgtool extract (KiB)"
    small=$(make_package small 10000000)
    small_figures=$(peak_memory "$small")
    rm -f "$small"
    large=$(make_package large 500000000)
    large_figures=$(peak_memory "$large")
    rm -f "$large"
    print_memory_table "$small_figures" "$large_figures"
fi
