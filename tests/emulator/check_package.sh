#!/bin/sh
# Checks the kit's zip: it holds exactly the files that its README.md names
# in the "What the kit holds" list, each XML file in it is well formed, every
# link between its pages leads to a file of the kit, its SHA256SUMS gives the
# sum of every other file and no other, and README.md names the version in
# the zip's name.
# Usage: check_package.sh ZIP (dist/kvr_p3d_tessel_quorin_x64-VERSION.zip)
set -eu
zip_file=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -q "$zip_file" -d "$work"
root=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
if [ "$(printf '%s\n' "$root" | wc -l)" -ne 1 ] || [ ! -f "$root/README.md" ]; then
    echo "FAIL: $zip_file must hold one folder with README.md in it" >&2
    exit 1
fi

# The guide's list: the lines between the two markers, "- `path`".
sed -n '/<!-- kit contents/,/<!-- end of kit contents/p' "$root/README.md" |
    sed -n 's/^- `\(.*\)`$/\1/p' | sort >"$work/named"
(cd "$root" && find . -type f | sed 's|^\./||' | sort) >"$work/held"

# Each check below counts one, and each that fails one failure.
failed=0
checks=0
checks=$((checks + 1))
if [ ! -s "$work/named" ]; then
    echo "FAIL: README.md names no file in its kit contents list" >&2
    failed=$((failed + 1))
fi
missing=$(comm -23 "$work/named" "$work/held")
unnamed=$(comm -13 "$work/named" "$work/held")
checks=$((checks + 1))
if [ -n "$missing" ]; then
    echo "FAIL: named in README.md but not in the zip:" $missing >&2
    failed=$((failed + 1))
fi
checks=$((checks + 1))
if [ -n "$unnamed" ]; then
    echo "FAIL: in the zip but not named in README.md:" $unnamed >&2
    failed=$((failed + 1))
fi
for xml in $(cd "$root" && find . -name '*.xml' | sed 's|^\./||'); do
    checks=$((checks + 1))
    if ! xmllint --noout "$root/$xml"; then
        echo "FAIL: $xml is not well formed" >&2
        failed=$((failed + 1))
    fi
done

# Markdown links "](target)" that are neither web addresses nor anchors.
for page in $(cd "$root" && find . -name '*.md' | sed 's|^\./||'); do
    folder=$(dirname "$page")
    for target in $(grep -o '](\([^)#]*\)[#)]' "$root/$page" | sed 's/^](//; s/[#)]$//' |
        grep -v '^[a-z]*:' | grep -v '^$' | sort -u); do
        checks=$((checks + 1))
        if [ ! -e "$root/$folder/$target" ]; then
            echo "FAIL: $page links to $target, which is not in the kit" >&2
            failed=$((failed + 1))
        fi
    done
done

if [ -f "$root/SHA256SUMS" ]; then
    sed 's/^[0-9a-f]\{64\}  //' "$root/SHA256SUMS" | sort >"$work/summed"
    grep -v '^SHA256SUMS$' "$work/held" >"$work/to-sum"
    checks=$((checks + 1))
    if ! cmp -s "$work/summed" "$work/to-sum"; then
        echo "FAIL: SHA256SUMS does not list exactly the kit's other files" >&2
        failed=$((failed + 1))
    fi
    checks=$((checks + 1))
    if ! (cd "$root" && sha256sum --check --quiet --strict SHA256SUMS); then
        echo "FAIL: a file of the kit does not match its line in SHA256SUMS" >&2
        failed=$((failed + 1))
    fi
fi
version=$(basename "$zip_file" .zip | sed -n 's/^.*-\([0-9][0-9.]*\)$/\1/p')
checks=$((checks + 1))
if [ -z "$version" ] || ! grep -q "^Version $version\." "$root/README.md"; then
    echo "FAIL: README.md does not name the version of $(basename "$zip_file")" >&2
    failed=$((failed + 1))
fi
checks=$((checks + 1))
if grep -q '@VERSION@' "$root/README.md"; then
    echo "FAIL: README.md still holds @VERSION@" >&2
    failed=$((failed + 1))
fi
echo "checks: $((checks - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] || exit 1
echo "package: $(wc -l <"$work/held") files, as README.md names them; XML well formed;" \
    "sums match; version $version"
