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

pkgtool="$build/tools/pkgtool"
machine="$build/tools/machine"
generator="$build/bench/make_package_tree"
for program in "$pkgtool" "$machine" "$generator"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: cmake --build $build --target pkgtool machine make_package_tree" >&2
        exit 1
    fi
done
command -v bzip2 >/dev/null || { echo "bzip2 is not installed" >&2; exit 1; }
if [[ $instructions -eq 1 ]] && ! command -v valgrind >/dev/null; then
    echo "--instructions needs valgrind (Debian package valgrind)" >&2
    exit 1
fi

# A work folder given by the caller is left in place; our own is removed.
if [[ -z $work ]]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/package-bench.XXXXXX")
else
    keep=1
fi
mkdir -p "$work"
cleanup() { [[ $keep -eq 1 ]] || rm -rf "$work"; }
trap cleanup EXIT

# The folders the installer passes by default: the program folder, the
# examples folder name on the all-users desktop, a private temporary folder.
install_folder='C:\Program Files (x86)\Quillon\Carpentix 7'
sample_folder='Carpentix Examples'
temporary_folder='C:\Windows\Temp\quillon_{bench}'

shipped_package_size=13871046

now_ns() { date +%s%N; }

# Milliseconds as a decimal text from two nanosecond stamps.
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# make_package NAME SIZE: a generated tree and its package; prints the path.
make_package() {
    local name=$1 size=$2
    local tree="$work/$name-tree" package="$work/$name.package"
    "$generator" "$tree" --size "$size" >/dev/null
    "$pkgtool" build "$tree/package.manifest" "$package" >/dev/null
    rm -rf "$tree"
    echo "$package"
}

# A machine of its own for one extraction, created before any clock runs.
fresh_machine() {
    local directory="$work/machine"
    rm -rf "$directory"
    INSTALLER_MACHINE="$directory" "$machine" init >/dev/null
    echo "$directory"
}

# run_extract PACKAGE MACHINE LOG: pkgtool extract as the installer calls
# the reader (verification first, then extraction).
run_extract() {
    INSTALLER_MACHINE="$2" "$pkgtool" extract "$1" "$install_folder" "$sample_folder" "$temporary_folder" >"$3"
}

check_extract_log() {
    if [[ $(tail -n 1 "$1") != "finish "* ]]; then
        echo "extraction failed: $(tail -n 1 "$1")" >&2
        exit 1
    fi
}

# best_of COMMAND...: the shortest wall time of $runs runs, in ms.
best_of() {
    local best="" start end
    for ((run = 0; run < runs; run++)); do
        start=$(now_ns)
        "$@"
        end=$(now_ns)
        best=$(min "$best" "$(elapsed_ms "$start" "$end")")
    done
    echo "$best"
}

bzip2_to_null() { bzip2 -dc "$1" >/dev/null; }

verify() { "$pkgtool" verify "$1" >/dev/null; }

extract_best_of() {
    local package=$1 best="" start end directory
    for ((run = 0; run < runs; run++)); do
        directory=$(fresh_machine)
        sync
        start=$(now_ns)
        run_extract "$package" "$directory" "$work/extract.log"
        end=$(now_ns)
        check_extract_log "$work/extract.log"
        best=$(min "$best" "$(elapsed_ms "$start" "$end")")
    done
    rm -rf "$directory"
    echo "$best"
}

# peak_memory PACKAGE: runs one extraction and prints "RSSANON_KB HWM_KB
# MAXRSS_KB": the largest anonymous resident size seen while sampling
# /proc every few milliseconds, the high-water mark of the resident size at
# the last sample, and the maximum resident size that time(1) reports.
peak_memory() {
    local package=$1 directory timer pid anon=0 hwm=0 value
    directory=$(fresh_machine)
    INSTALLER_MACHINE="$directory" /usr/bin/time -f '%M' -o "$work/time.out" \
        "$pkgtool" extract "$package" "$install_folder" "$sample_folder" "$temporary_folder" \
        >"$work/extract.log" &
    timer=$!
    pid=""
    while [[ -z $pid ]] && kill -0 "$timer" 2>/dev/null; do
        pid=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null | awk '{ print $1 }')
    done
    while [[ -n $pid && -r /proc/$pid/status ]]; do
        value=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [[ -n $value && $value -gt $anon ]] && anon=$value
        value=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [[ -n $value && $value -gt $hwm ]] && hwm=$value
        sleep 0.005
    done
    wait "$timer"
    check_extract_log "$work/extract.log"
    rm -rf "$directory"
    echo "$anon $hwm $(tail -n 1 "$work/time.out")"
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
verify_ms=$(best_of verify "$shipped")
extract_ms=$(extract_best_of "$shipped")
printf '%-42s %10s\n' "bzip2 -dc > /dev/null" "$bzip2_ms"
printf '%-42s %10s\n' "pkgtool verify" "$verify_ms"
printf '%-42s %10s\n' "pkgtool extract (verify + extract)" "$extract_ms"
printf '%-42s %10s   (target: within 1.1)\n' "verify / bzip2" "$(ratio "$verify_ms" "$bzip2_ms")"
printf '%-42s %10s   (target: within 2.3)\n' "extract (with verify) / bzip2" "$(ratio "$extract_ms" "$bzip2_ms")"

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
    read -r small_anon small_hwm small_rss < <(peak_memory "$small")
    rm -f "$small"
    large=$(make_package large 500000000)
    read -r large_anon large_hwm large_rss < <(peak_memory "$large")
    rm -f "$large"
    printf '%-10s %14s %14s %14s\n' package "RssAnon peak" "VmHWM" "time max RSS"
    printf '%-10s %14s %14s %14s\n' "10 MB" "$small_anon" "$small_hwm" "$small_rss"
    printf '%-10s %14s %14s %14s\n' "500 MB" "$large_anon" "$large_hwm" "$large_rss"
    printf '%-10s %14s %14s %14s   (target: below 4096)\n' difference \
        "$((large_anon - small_anon))" "$((large_hwm - small_hwm))" "$((large_rss - small_rss))"
fi
