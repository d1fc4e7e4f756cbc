#!/bin/sh
# Expected values of the calibration check, made by PROJ's cs2cs: the points' stored WGS 84
# positions in the fitted system the test's sheet gives, WGS 84 / UTM zone 34N (EPSG:32634).
#   calibration_utm34.txt  latitude longitude height, then easting northing height
# Run from this folder: sh make_calibration_data.sh
set -e
for p in "46.05123456 17.80543219 342.251" "47.5 18.25 0.5" "45.81234567 18.01234567 1234.567" "46.5 17.6 -12.25"; do
    set -- $p
    printf '%s %s %s ' "$1" "$2" "$3"
    echo "$1 $2 $3" | cs2cs -f %.6f EPSG:4326 EPSG:32634
done | awk '{ print $1, $2, $3, $4, $5, $6 }' > calibration_utm34.txt
