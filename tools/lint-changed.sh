#!/bin/sh
# The lint of the inner loop: the C++ files changed since BASE (committed or
# not, and new files that git does not ignore), with the files that include
# a changed header; their layout (clang-format), then clang-tidy and cppcheck
# through tools/lint.sh.
#
# Usage: tools/lint-changed.sh BASE NATIVE_BUILD MINGW_BUILD [JOBS]
set -eu

base=$1
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    git diff --name-only "$base" --
    git ls-files --others --exclude-standard
} | grep -E '\.(cpp|h)$' | sort -u | while read -r file; do
    [ -f "$file" ] && echo "$file"
done >"$work/changed" || true

if [ ! -s "$work/changed" ]; then
    echo "lint-changed: no C++ file changed since $base"
    exit 0
fi

# A changed header: the source files that include it by its name.
grep '\.h$' "$work/changed" | while read -r header; do
    git grep -l -E "#include \"([^\"]*/)?$(basename "$header" | sed 's/\./\\./g')\"" -- '*.cpp' || true
done >"$work/includers"
sort -u "$work/changed" "$work/includers" >"$work/files"

echo "lint-changed: $(wc -l <"$work/changed") files changed since $base, $(grep -c '\.cpp$' "$work/files") source files to read"
format_status=0
# shellcheck disable=SC2046
clang-format --dry-run --Werror $(cat "$work/changed") || format_status=1
lint_status=0
if grep -q '\.cpp$' "$work/files"; then
    # shellcheck disable=SC2046
    "$root/tools/lint.sh" "$2" "$3" "${4:-2}" $(grep '\.cpp$' "$work/files") || lint_status=1
fi
if [ "$format_status" -ne 0 ]; then
    echo "lint-changed: the layout above differs from .clang-format (make format)" >&2
fi
[ "$format_status" -eq 0 ] && [ "$lint_status" -eq 0 ]
