#!/bin/sh
# Makes the GDAL reference pairs of the MIF tests from the CSV files in input/ and, beside each
# pair, GDAL's own reading of it (dump_pair.py). Run from any folder; needs gdal-bin and
# python3-gdal. The outputs are committed, so the tests need no GDAL tools.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/gdal"
rm -rf "$out"
mkdir -p "$out"
make() { # name input srs [options]
    name=$1 input=$2 srs=$3
    shift 3
    ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF -a_srs "$srs" -oo AUTODETECT_TYPE=YES -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
        -nln "$name" "$out/$name.mif" "$here/input/$input" "$@"
}
make points_rd points.csv EPSG:28992
make points_rd_latin1 points.csv EPSG:28992 -lco ENCODING=CP1252
make lines_rd lines.csv EPSG:28992
make polygons_rd polygons.csv EPSG:28992
make wgs84 wgs84.csv EPSG:4326 -lco ENCODING=CP1252
for pair in "$out"/*.mif "$here"/hand/*.mif; do
    /usr/bin/python3 "$here/dump_pair.py" "$pair" > "${pair%.mif}.gdal.txt"
done
