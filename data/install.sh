#!/usr/bin/env bash
# Installs the program's data into a device root, copying or making only what is missing:
#
#   data/install.sh DEVICE_ROOT [BUILD_FOLDER]
#
# data/program   -> \Program Files\Veltra Field\ (magnetic model, GPX template, OpenStreetMap rules)
# the build's raster plug-in -> \Program Files\Veltra Field\lib<ext>.so for tif, jpg, png, bmp, gif, jp2
# data/required  -> \Program Files\Required Data\ (the transformation library's grids and tables)
# made here, from data/sources with the build's make_gr3df97a_bin (BUILD_FOLDER, default build/run):
#                   \Program Files\Required Data\Datum\GR3DF97A\gr3df97a.bin
# taken from Debian's proj-data (/usr/share/proj, PROJ_DATA to read another copy):
#                   \Program Files\Required Data\Datum\NTV2\ (the NTv2 grids)
#                   \Program Files\Geoids Data\EGM96.geo (EGM96, whole world, by tools/geoid)
# and the empty folders a device has: My Documents\Brenlow, Program Files\Veltra Field\Lang, Devices.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
root="${1:?usage: data/install.sh DEVICE_ROOT [BUILD_FOLDER]}"
build="${2:-build/run}"
[[ "$build" = /* ]] || build="$here/$build"
proj_data="${PROJ_DATA:-/usr/share/proj}"

program="$root/Program Files/Veltra Field"
required="$root/Program Files/Required Data"
geoids="$root/Program Files/Geoids Data"
mkdir -p "$program/Lang" "$required" "$geoids" "$root/My Documents/Brenlow" "$root/Devices"

# Copies every file below $1 that $2 lacks; never replaces a file the device already holds.
copy_missing() {
    (cd "$1" && find . -type f ! -name README.md -print0) | while IFS= read -r -d '' file; do
        [[ -e "$2/$file" ]] && continue
        mkdir -p "$(dirname "$2/$file")"
        cp "$1/$file" "$2/$file"
    done
}
copy_missing "$here/data/program" "$program"

# The raster plug-in over GDAL, under the name of each extension it serves; a rebuilt one replaces
# the copies.
plugin="$build/app/map/raster_gdal/libveltra_raster_gdal.so"
if [[ -f "$plugin" ]]; then
    for ext in tif jpg png bmp gif jp2; do
        cmp -s "$plugin" "$program/lib$ext.so" || cp "$plugin" "$program/lib$ext.so"
    done
fi
copy_missing "$here/data/required" "$required"

gr3df97a="$required/Datum/GR3DF97A/gr3df97a.bin"
if [[ ! -e "$gr3df97a" ]]; then
    mkdir -p "$(dirname "$gr3df97a")"
    "$build/tools/gridtools/make_gr3df97a_bin" "$here/data/sources/gr3df97a_nodes.csv" "$gr3df97a.tmp"
    mv "$gr3df97a.tmp" "$gr3df97a"
fi

missing_proj=()
mkdir -p "$required/Datum/NTV2"
for grid in BETA2007.gsb ntf_r93.gsb nzgd2kgrid0005.gsb CHENYX06.gsb CHENYX06a.gsb CHENYX06_etrs.gsb; do
    [[ -e "$required/Datum/NTV2/$grid" ]] && continue
    if [[ -f "$proj_data/$grid" ]]; then cp "$proj_data/$grid" "$required/Datum/NTV2/$grid"; else missing_proj+=("$grid"); fi
done

geoid="$geoids/EGM96.geo"
if [[ ! -e "$geoid" ]]; then
    if [[ -f "$proj_data/egm96_15.gtx" ]]; then
        if python3 "$here/tools/geoid/make_geo_window.py" "$proj_data/egm96_15.gtx" "$geoid.tmp" -90 90 -180 180; then
            mv "$geoid.tmp" "$geoid"
        else
            rm -f "$geoid.tmp"
            echo "data/install.sh: the EGM96 geoid could not be converted; the device has no geoid grid" >&2
        fi
    else
        missing_proj+=(egm96_15.gtx)
    fi
fi
if ((${#missing_proj[@]})); then
    echo "data/install.sh: not in $proj_data (install proj-data): ${missing_proj[*]}" >&2
fi
