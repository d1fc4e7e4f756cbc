#!/bin/sh
# Layer files and expected values of the add-layer checks, made by GDAL's ogr2ogr and PROJ's cs2cs:
#   layers/utm33.*      a point shapefile in WGS 84 / UTM zone 33N (EPSG:32633) with its ".prj"
#   layers/etrs33.*     the same points in ETRS89 / UTM zone 33N (EPSG:25833)
#   utm33_points.txt    latitude longitude height (WGS 84), then easting northing height by cs2cs
# Run from this folder: sh make_layer_data.sh
set -e
rm -f layers/utm33.* layers/etrs33.*
printf 'name,lon,lat\nP1,14.5,46.05\nP2,15.25,47.5\n' > layers/points.csv
for target in "utm33 EPSG:32633" "etrs33 EPSG:25833"; do
    set -- $target
    ogr2ogr -f "ESRI Shapefile" -s_srs EPSG:4326 -t_srs "$2" -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat \
        "layers/$1.shp" layers/points.csv
done
rm -f layers/points.csv
for p in "46.05 14.5 300" "47.5 15.25 0" "45.8 13.1 1234.5" "48.2 16.9 -20"; do
    set -- $p
    printf '%s %s %s ' "$1" "$2" "$3"
    echo "$1 $2 $3" | cs2cs -f %.6f EPSG:4326 EPSG:32633
done | awk '{ print $1, $2, $3, $4, $5, $6 }' > utm33_points.txt
