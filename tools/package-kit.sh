#!/bin/sh
# Writes the kit for panel developers, dist/KIT.zip, and dist/SHA256SUMS with
# the zip's sum; the kit holds its own SHA256SUMS of the files in it.
#
# Usage: tools/package-kit.sh VERSION BUILD_DIR
#
# The zip is the same bytes from any clone at any time: its entries are
# sorted, every file has the time of the last commit (or SOURCE_DATE_EPOCH
# where it is set) in UTC and the same permissions, and no extra fields
# (owner, extended times) are stored.
set -eu

version=$1
build=$2
root=$(cd "$(dirname "$0")/.." && pwd)
kit_name=kvr_p3d_tessel_quorin_x64-$version
dist=$root/dist
kit=$dist/$kit_name

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export TZ=UTC LC_ALL=C

rm -rf "$kit" "$kit.zip" "$dist/SHA256SUMS"
mkdir -p "$kit/docs" "$kit/examples" "$kit/TesselQuorin/Gauges/TesselPanel"
# The emulator loads the DLL beside it for a scenario run.
cp "$build/kvr_p3d_tessel_quorin_x64.dll" "$build/tessel-emulator.exe" \
    "$root/LICENSE" "$root/CHANGELOG.md" "$kit/"
# The kit's README: its template with the sections it shares with the
# sources' README, and the version.
python3 "$root/tools/make-kit-readme.py" "$root/kit/README.md" "$root/README.md" "$version" \
    >"$kit/README.md"
# The user's pages keep the sources' layout, so that their links hold in the
# kit; docs/development.md is for developers and stays out.
cp "$root/docs/emulator.md" "$root/docs/check-and-try.md" "$root/docs/troubleshooting.md" \
    "$root/docs/scenario-language.md" "$root/docs/demo-timeline.svg" "$kit/docs/"
# The examples as the sources hold them, so that the pages' commands run in
# the kit as they are printed.
cp -R "$root/examples/panel.cfg" "$root/examples/add-on.xml" "$root/examples/demo.scenario" \
    "$root/examples/panel.scenario" "$root/examples/reload.scenario" \
    "$root/examples/TesselPanel" "$root/examples/broken-panel" "$kit/examples/"
# The add-on package, to be copied as it is into the simulator's add-on
# folder: the add-on.xml of the examples, the module and the example gauge
# in the Gauges folder it names.
cp "$root/examples/add-on.xml" "$kit/TesselQuorin/"
cp "$build/kvr_p3d_tessel_quorin_x64.dll" "$kit/TesselQuorin/Gauges/"
cp "$root/examples/TesselPanel/window_lamps.xml" "$kit/TesselQuorin/Gauges/TesselPanel/"

# Written to a name that the list does not see, so that it sums only the
# other files.
(cd "$kit" && find . -type f | sed 's|^\./||' | sort | xargs sha256sum >../SHA256SUMS.kit)
mv "$dist/SHA256SUMS.kit" "$kit/SHA256SUMS"

find "$kit" -type d -exec chmod 755 {} +
find "$kit" -type f -exec chmod 644 {} +
find "$kit" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$dist" && find "$kit_name" -type f | sort | zip -q -X -D "$kit_name.zip" -@)
(cd "$dist" && sha256sum "$kit_name.zip" >SHA256SUMS)
rm -rf "$kit"
echo "kit: dist/$kit_name.zip"
cat "$dist/SHA256SUMS"
