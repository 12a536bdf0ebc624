#!/bin/sh
# Runs clang-tidy (configured by .clang-tidy, and tests/.clang-tidy for the
# tests) and cppcheck (suppressions in .cppcheck-suppressions) over all our
# C++ files; fails on any finding.
#
# Usage: tools/lint.sh NATIVE_BUILD MINGW_BUILD [JOBS [FILE...]]
#
# With FILEs (paths from the repository's root), only those of them that a
# compile database holds are read (make lint-changed).
#
# NATIVE_BUILD's compile database (the native build with the benchmarks and
# the fuzzer) covers the portable code, the tests, bench/ and fuzz/. The
# files that build only for Windows (host/, the emulator's Windows program,
# tests/windows/, the command-line tests and their fixture DLLs) come from
# MINGW_BUILD's database: clang-tidy reads them as x86_64-w64-mingw32 code,
# with the MinGW sysroot and the MinGW compiler's own C++ headers.
#
# Files found clean are remembered in the user's cache (TQ_LINT_CACHE, by
# default ~/.cache/tessel-quorin-lint), by keys that hold no path outside the
# repository, so that a second run, or a run in another clone of the same
# sources, reads only what changed.
set -eu

# clang-tidy 22 (Debian's clang-tidy-22): it leaves the system headers'
# declarations out of its checks' matching, where clang-tidy 14, Debian's
# default, matched every check against the whole standard library and
# GoogleTest in each file; lint takes about two thirds of the time.
tidy=${CLANG_TIDY:-clang-tidy-22}

native_build=$(cd "$1" && pwd)
mingw_build=$(cd "$2" && pwd)
jobs=${3:-2}
[ $# -ge 3 ] && shift 3 || shift $#
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source files of a compile database that lie in our tree (not in build/
# nor in the GoogleTest sources built for Windows), one a line.
our_files() {
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" |
        grep "^$root/" | grep -v "^$root/build/" | grep -E '\.(cpp|cc)$' | sort -u
}

our_files "$native_build" >"$work/native"
our_files "$mingw_build" >"$work/mingw-all"
comm -23 "$work/mingw-all" "$work/native" >"$work/windows"
if [ $# -gt 0 ]; then
    printf "$root/%s\n" "$@" | sort -u >"$work/only"
    for list in native windows; do
        comm -12 "$work/$list" "$work/only" >"$work/$list.only"
        mv "$work/$list.only" "$work/$list"
    done
fi

# clang finds the MinGW sysroot by itself, but not the C++ headers of a GCC
# whose version folder is named "12-posix": take them from the compiler.
mingw_compiler=$(grep -o '"command": "[^ ]*g++[^ ]*' "$mingw_build/compile_commands.json" | head -n 1 |
    sed 's/^"command": "//')
printf '%s\n' "--target=x86_64-w64-mingw32" >"$work/mingw-args"
echo | "$mingw_compiler" -x c++ -E -v - 2>&1 |
    sed -n '/^#include <...> search starts here:/,/^End of search list./p' |
    sed -n 's|^ *\(.*/include/c++.*\)$|-isystem\1|p' >>"$work/mingw-args"

# The static analyser explores each function until it has built a budget of
# nodes (225,000 by default). In a test body every EXPECT is a branch, so the
# paths multiply until the budget runs out: with the default, half of lint's
# time went to the test bodies' paths (console_app_test.cpp alone took 45 s,
# 4 s of it without the analyser). Our test files (tests/) get a budget of
# 10,000 nodes a function (5.6 s for that file): the analyser still follows
# each test's first paths, and every line of a test runs, in every
# `make test`, under AddressSanitizer and UndefinedBehaviorSanitizer. The
# code under test keeps the full budget.
test_analyser_nodes=10000
printf '%s\n' "-Xclang" "-analyzer-config" "-Xclang" "max-nodes=$test_analyser_nodes" >"$work/test-args"

# A file found clean is not read again while it, our headers, the
# configuration, the compile databases and clang-tidy stay the same: its key
# is kept in the cache folder. Any change to one of these reads it again.
# The repository's own folder is taken out of the compile databases and of
# the files' names, so another clone's run finds the same keys.
cache=${TQ_LINT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel-quorin-lint}
mkdir -p "$cache"
{
    "$tidy" --version
    cat "$root/.clang-tidy" "$root/tests/.clang-tidy" "$work/mingw-args" "$work/test-args"
    cat "$native_build/compile_commands.json" "$mingw_build/compile_commands.json" | sed "s|$root|@ROOT@|g"
    find "$root" -path "$root/build" -prune -o -name '*.h' -print | sort | xargs cat
} | sha256sum | cut -d ' ' -f 1 >"$work/context"

{
    sed "s|^|$native_build |" "$work/native"
    sed "s|^|$mingw_build |" "$work/windows"
} >"$work/jobs"

echo "clang-tidy: $(wc -l <"$work/native") files (native), $(wc -l <"$work/windows") files (MinGW), $jobs at a time"
# One clang-tidy a file; the output of each is printed whole once it ends.
# xargs appends a build folder and a file to the fixed arguments.
tidy_status=0
# shellcheck disable=SC2016
xargs -r -P "$jobs" -n 2 sh -c '
    root=$1 mingw_build=$2 mingw_args=$3 test_args=$4 context=$5 cache=$6 tidy=$7 failed=$8 build=$9
    file=${10} extra=""
    key=$(cat "$context" "$file" | { cat; echo "${build#"$root"/} ${file#"$root"/}"; } |
        sha256sum | cut -d " " -f 1)
    [ -f "$cache/$key" ] && exit 0
    if [ "$build" = "$mingw_build" ]; then
        while read -r arg; do extra="$extra --extra-arg=$arg"; done <"$mingw_args"
    fi
    case $file in "$root"/tests/*)
        while read -r arg; do extra="$extra --extra-arg=$arg"; done <"$test_args" ;;
    esac
    # shellcheck disable=SC2086
    output=$("$tidy" --quiet -p "$build" $extra "$file" 2>&1) && status=0 || status=$?
    printf "%s\n" "$output" | grep -v -E "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$" || true
    if [ "$status" -eq 0 ]; then touch "$cache/$key"; else echo "$file" >>"$failed"; fi
    exit "$status"
' lint "$root" "$mingw_build" "$work/mingw-args" "$work/test-args" "$work/context" "$cache" "$tidy" \
    "$work/tidy-failed" <"$work/jobs" || tidy_status=1

run_cppcheck() {
    cppcheck --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
        --suppressions-list="$root/.cppcheck-suppressions" --std=c++17 --quiet -j "$jobs" \
        --template='{file}:{line}:{column}: {severity}: {message} [{id}]' --library=googletest "$@"
}
echo "cppcheck: the same files"
cppcheck_status=0
native_filters=""
if [ $# -gt 0 ]; then
    native_filters=$(sed 's/^/--file-filter=/' "$work/native")
fi
# shellcheck disable=SC2086
if [ $# -eq 0 ] || [ -s "$work/native" ]; then
    run_cppcheck --project="$native_build/compile_commands.json" $native_filters || cppcheck_status=$((cppcheck_status + 1))
fi
windows_filters=$(sed 's/^/--file-filter=/' "$work/windows")
# shellcheck disable=SC2086
if [ -s "$work/windows" ]; then
    run_cppcheck --project="$mingw_build/compile_commands.json" --library=windows --platform=win64 \
        $windows_filters || cppcheck_status=$((cppcheck_status + 1))
fi

# A check a file and tree for clang-tidy (one with findings, or whose run
# failed, is a failed one), and one a tree for cppcheck.
checks=$(wc -l <"$work/jobs")
tidy_failed=$(cat "$work/tidy-failed" 2>/dev/null | wc -l)
if [ "$tidy_status" -ne 0 ] && [ "$tidy_failed" -eq 0 ]; then tidy_failed=1; fi
cppcheck_runs=0
if [ $# -eq 0 ] || [ -s "$work/native" ]; then cppcheck_runs=1; fi
if [ -s "$work/windows" ]; then cppcheck_runs=$((cppcheck_runs + 1)); fi
failed=$((tidy_failed + cppcheck_status))
echo "checks: $((checks + cppcheck_runs - failed)) passed, $failed failed" \
    "(clang-tidy: $checks files and trees; cppcheck: $cppcheck_runs trees)"

if [ "$tidy_status" -ne 0 ] || [ "$cppcheck_status" -ne 0 ]; then
    echo "lint: findings above (clang-tidy: $tidy_status, cppcheck: $cppcheck_status)" >&2
    exit 1
fi
echo "lint: clean"
