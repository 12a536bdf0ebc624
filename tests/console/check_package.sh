#!/bin/sh
# Checks the kit's zip: it holds exactly the files that its INSTALL.md names
# in the "What the kit holds" list, and each XML file in it is well formed.
# Usage: check_package.sh ZIP
set -eu
zip_file=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -q "$zip_file" -d "$work"
root=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
if [ "$(printf '%s\n' "$root" | wc -l)" -ne 1 ] || [ ! -f "$root/INSTALL.md" ]; then
    echo "FAIL: $zip_file must hold one folder with INSTALL.md in it" >&2
    exit 1
fi

# The guide's list: the lines between the two markers, "- `path`".
sed -n '/<!-- kit contents/,/<!-- end of kit contents/p' "$root/INSTALL.md" |
    sed -n 's/^- `\(.*\)`$/\1/p' | sort >"$work/named"
(cd "$root" && find . -type f | sed 's|^\./||' | sort) >"$work/held"

failed=0
if [ ! -s "$work/named" ]; then
    echo "FAIL: INSTALL.md names no file in its kit contents list" >&2
    failed=1
fi
missing=$(comm -23 "$work/named" "$work/held")
unnamed=$(comm -13 "$work/named" "$work/held")
if [ -n "$missing" ]; then
    echo "FAIL: named in INSTALL.md but not in the zip:" $missing >&2
    failed=1
fi
if [ -n "$unnamed" ]; then
    echo "FAIL: in the zip but not named in INSTALL.md:" $unnamed >&2
    failed=1
fi
for xml in $(cd "$root" && find . -name '*.xml' | sed 's|^\./||'); do
    if ! xmllint --noout "$root/$xml"; then
        echo "FAIL: $xml is not well formed" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "package: $(wc -l <"$work/held") files, as INSTALL.md names them; XML well formed"
