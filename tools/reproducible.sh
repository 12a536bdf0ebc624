#!/bin/sh
# Builds the kit twice, in two fresh clones of the last commit that lie in
# two different folders, one after the other, and compares the DLL, the
# emulator and the zip byte for byte. The first build compiles everything
# itself (ccache off); the second goes through ccache as every build does,
# so the check also shows that the cache gives the bytes a compiler gives.
# Prints their SHA-256 from each clone; fails when any of them differs.
# Uncommitted changes are not part of it.
#
# Usage: tools/reproducible.sh VERSION
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessel-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Folders of different names and depths, so that a build path kept in a
# binary shows.
first=$work/first
second=$work/second-clone/elsewhere
kit=kvr_p3d_tessel_quorin_x64-$1

for clone in "$first" "$second"; do
    echo "== building the kit in $clone"
    mkdir -p "$(dirname "$clone")"
    git clone -q --no-local "$root" "$clone"
    no_cache=""
    [ "$clone" = "$first" ] && no_cache=CCACHE_DISABLE=1
    # The whole build's log is kept; only its end is shown on failure.
    # shellcheck disable=SC2086
    if ! env $no_cache make -C "$clone" package >"$clone.log" 2>&1; then
        tail -n 30 "$clone.log" >&2
        echo "reproducible: the build in $clone failed" >&2
        exit 1
    fi
done

status=0
for file in build/mingw/kvr_p3d_tessel_quorin_x64.dll build/mingw/tessel-emulator.exe "dist/$kit.zip"; do
    first_sum=$(sha256sum <"$first/$file" | cut -d ' ' -f 1)
    second_sum=$(sha256sum <"$second/$file" | cut -d ' ' -f 1)
    echo "$first_sum  first   $file"
    echo "$second_sum  second  $file"
    if [ "$first_sum" != "$second_sum" ]; then
        echo "DIFFERENT: $file" >&2
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "reproducible: the DLL, the emulator and the zip are the same bytes from both clones"
fi
exit "$status"
