# Shared pieces of the benchmark scripts; sourced, never run on its own.
#
# The sourcing script sets, before calling anything here:
#   build  the CMake build folder
#   work   the work folder (see bench_work_folder)
#   runs   repetitions of each timing
#   keep   1 to leave the work folder in place at the end
# shellcheck shell=bash disable=SC2154

# bench_require_programs PATH...: every program must have been built.
bench_require_programs() {
    local program
    for program in "$@"; do
        if [[ ! -x $program ]]; then
            echo "missing $program: cmake --build $build --target $(bench_target_names "$@")" >&2
            exit 1
        fi
    done
    command -v bzip2 >/dev/null || { echo "bzip2 is not installed" >&2; exit 1; }
}

# The build targets of the programs, by their file names.
bench_target_names() {
    local program names=()
    for program in "$@"; do names+=("$(basename "$program")"); done
    echo "${names[*]}"
}

# bench_work_folder PREFIX: makes $work (a new temporary folder when none was
# given) and removes it at the end unless it was given or --keep was asked.
bench_work_folder() {
    if [[ -z $work ]]; then
        work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    else
        keep=1
    fi
    mkdir -p "$work"
    trap bench_cleanup EXIT
}

bench_cleanup() { [[ $keep -eq 1 ]] || rm -rf "$work"; }

now_ns() { date +%s%N; }

# Milliseconds as a decimal text from two nanosecond stamps.
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# bench_put_program TREE_FILE PROGRAM: replaces a generated stand-in in the
# tree by the runnable PROGRAM, keeping the generated file's size: the bytes
# the real program lacks ride along as a data resource of the copy (the
# layer finds resources through a trailer at the file's end, so plain
# padding would hide the program's own resources).
bench_put_program() {
    local target=$1 program=$2 planned actual copy="$work/program.copy"
    planned=$(stat -c %s "$target")
    actual=$(stat -c %s "$program")
    cp "$program" "$copy"
    if ((planned > actual)); then
        head -c "$((planned - actual))" "$target" >"$work/program.padding"
        "$build/tools/resstamp" replace "$copy" 10 1 "$work/program.padding"
        rm -f "$work/program.padding"
    fi
    mv -f "$copy" "$target"
}

# make_package NAME SIZE [PRODUCT_DIR]: a generated tree and its package;
# prints the path. With PRODUCT_DIR, the tree's main program and uninstaller
# are the real ones from there, so an installation can run them.
make_package() {
    local name=$1 size=$2 products=${3:-}
    local tree="$work/$name-tree" package="$work/$name.package" kind source
    "$build/bench/make_package_tree" "$tree" --size "$size" >/dev/null
    if [[ -n $products ]]; then
        while IFS=$'\t' read -r kind _ source; do
            case "$kind" in
                MainProgram) bench_put_program "$tree/$source" "$products/Carpentix.exe" ;;
                Uninstaller) bench_put_program "$tree/$source" "$products/Uninstall.exe" ;;
            esac
        done <"$tree/package.manifest"
    fi
    "$build/tools/pkgtool" build "$tree/package.manifest" "$package" >/dev/null
    rm -rf "$tree"
    echo "$package"
}

# A machine of its own for one run, always $work/machine, created before
# any clock runs; prints its folder.
fresh_machine() {
    local directory="$work/machine"
    rm -rf "$directory"
    INSTALLER_MACHINE="$directory" "$build/tools/machine" init >/dev/null
    echo "$directory"
}

# best_of COMMAND...: the shortest wall time of $runs runs, in ms.
best_of() {
    local best="" start end run
    for ((run = 0; run < runs; run++)); do
        start=$(now_ns)
        "$@"
        end=$(now_ns)
        best=$(min "$best" "$(elapsed_ms "$start" "$end")")
    done
    echo "$best"
}

# best_of_fresh CHECK COMMAND...: like best_of, but every run gets a fresh
# machine at $work/machine (made off the clock), and CHECK judges each run
# after it (and exits when it failed). The machine is removed at the end.
best_of_fresh() {
    local check=$1 best="" start end run
    shift
    for ((run = 0; run < runs; run++)); do
        fresh_machine >/dev/null
        sync
        start=$(now_ns)
        "$@"
        end=$(now_ns)
        "$check"
        best=$(min "$best" "$(elapsed_ms "$start" "$end")")
    done
    rm -rf "$work/machine"
    echo "$best"
}

bzip2_to_null() { bzip2 -dc "$1" >/dev/null; }

# peak_memory_of OUTPUT COMMAND...: runs the command once, its standard
# output to OUTPUT, and prints "RSSANON_KB HWM_KB MAXRSS_KB": the largest
# anonymous resident size seen while sampling /proc every few milliseconds,
# the high-water mark of the resident size at the last sample, and the
# maximum resident size that time(1) reports. Environment assignments before
# the call reach the command.
peak_memory_of() {
    local output=$1 timer pid anon=0 hwm=0 value
    shift
    /usr/bin/time -f '%M' -o "$work/time.out" "$@" >"$output" &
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
    echo "$anon $hwm $(tail -n 1 "$work/time.out")"
}

# print_memory_table SMALL_FIGURES LARGE_FIGURES: the 10 MB and 500 MB rows
# of peak_memory_of figures, and their difference.
print_memory_table() {
    local small_anon small_hwm small_rss large_anon large_hwm large_rss
    read -r small_anon small_hwm small_rss <<<"$1"
    read -r large_anon large_hwm large_rss <<<"$2"
    printf '%-10s %14s %14s %14s\n' package "RssAnon peak" "VmHWM" "time max RSS"
    printf '%-10s %14s %14s %14s\n' "10 MB" "$small_anon" "$small_hwm" "$small_rss"
    printf '%-10s %14s %14s %14s\n' "500 MB" "$large_anon" "$large_hwm" "$large_rss"
    printf '%-10s %14s %14s %14s   (target: within 16384)\n' difference \
        "$((large_anon - small_anon))" "$((large_hwm - small_hwm))" "$((large_rss - small_rss))"
    printf '%-10s %14s   (target: both below 98304)\n' "RssAnon" "$((large_anon > small_anon ? large_anon : small_anon))"
}
