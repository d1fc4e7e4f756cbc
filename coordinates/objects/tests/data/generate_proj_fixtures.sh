#!/bin/sh
# Writes the PROJ fixtures of the WKT reader tests: one line of GDAL-dialect WKT per system in
# proj/gdal/, and the ESRI dialect of the horizontal systems in proj/esri/. Run once with PROJ's
# projinfo (Debian package proj-bin); the outputs are committed, the tests never run PROJ.
set -eu
cd "$(dirname "$0")"
# UTM, national grids, state planes (NAD27, NAD83, US feet), Cassini, Krovak, oblique Mercator,
# stereographic, geographic systems with other prime meridians and units.
horizontal="32631 32633 32717 26910 25832 27700 28992 2154 31370 5514 2065 26741 32040 26986 2227 2263 2927
3068 30200 2314 27572 3347 3375 21781 23700 2100 31287 31256 3031
4326 4269 4277 4807 4818 4801 4805 4813 4301 4312 4289 4258"
# Compound systems with a vertical part, vertical and geocentric systems: GDAL dialect only.
others="7405 7415 5555 32633+5773 4326+5773 5773 5703 4978"
mkdir -p proj/gdal proj/esri
for code in $horizontal $others; do
    projinfo -q --single-line -o WKT1_GDAL "EPSG:$code" > "proj/gdal/$code.wkt"
done
for code in $horizontal; do
    projinfo -q --single-line -o WKT1_ESRI "EPSG:$code" > "proj/esri/$code.prj"
done
# ESRI writes compound systems with VERTCS, a keyword outside the grammar: kept to be refused.
projinfo -q --single-line -o WKT1_ESRI "EPSG:7405" > proj/esri_compound_7405.prj
