#!/usr/bin/env bash
# Writes installed_peer.txt: what PROJ's cs2cs gives, on the grids data/install.sh installs, for
# WGS 84 positions taken into NAD27 (NADCON conus, rewritten as NTv2 by nadcon_to_ntv2.py), into
# DHDN (BETA2007.gsb) and to EGM96 heights (egm96_15.gtx). Lines "case lon lat h lon' lat' h'",
# degrees and metres. Needs proj-bin and proj-data.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$(cd "$here/../.." && pwd)"
proj_data="${PROJ_DATA:-/usr/share/proj}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/nadcon_to_ntv2.py" "$data/required/Datum/Nadcon/conus" "$work/conus.gsb"

# run <case> <target definition> <lon lat h>...: from WGS 84 (EPSG:4979, latitude first, so that
# a geoid grid on the target side applies) into the target.
run() {
    local name=$1 target=$2; shift 2
    while (($#)); do
        printf '%s %s %s %s ' "$name" "$1" "$2" "$3"
        echo "$2 $1 $3" | cs2cs -f %.10f EPSG:4979 +to "$target +vunits=m" | awk '{print $1, $2, $3}'
        shift 3
    done
}
# NAD27 ends, through NADCON, in the fixed NAD 83 (HARN) datum, whose seven parameters (coordinate
# frame rotations) take it to WGS 84. The points lie in the conus grid but off the coast, outside
# every state's HPGN grid, which would come between the two.
nad27() {
    while (($#)); do
        printf 'nad27 %s %s %s ' "$1" "$2" "$3"
        echo "$1 $2 $3" | cct -d 10 +proj=pipeline +step +proj=cart +ellps=WGS84 \
            +step +inv +proj=helmert +x=-0.9991 +y=1.9048 +z=0.519 +rx=-0.02625 +ry=-0.005641 +rz=-0.011344 \
            +s=-0.00028 +convention=coordinate_frame +exact \
            +step +inv +proj=cart +ellps=GRS80 +step +inv +proj=hgridshift +grids="$work/conus.gsb" |
            awk '{print $1, $2, $3}'
        shift 3
    done
}
{
    nad27 -70 35 0  -125.5 40 0  -88 26.5 0  -75 30 0  -128 45 0  -66.5 42 0
    run dhdn "+proj=longlat +ellps=bessel +nadgrids=$proj_data/BETA2007.gsb" \
        10 50 100  13.405 52.52 35  11.576 48.137 520  6.96 50.94 50  9.99 53.55 10  7.2 47.9 300
    run egm96 "+proj=longlat +datum=WGS84 +geoidgrids=$proj_data/egm96_15.gtx" \
        8.55 47.3 500  -74.006 40.713 10  151.21 -33.87 50  179.9 -16.5 0  -179.95 65.2 0  0 -89.9 2800  45.1 89.95 0  79.9 6.9 100
} > "$here/../installed_peer.txt"
