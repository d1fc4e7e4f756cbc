#!/bin/sh
# Expected values of the configuration command's base position, made by PROJ's cs2cs:
#   base_position_utm.txt  latitude longitude height (WGS 84), then easting northing height in
#                          WGS 84 / UTM zone 33N
# Run from this folder: sh make_configuration_data.sh
set -e
for p in "46.0512345 14.5054321 342.25" "45.3 13.9 12.5" "47.9999 16.0001 1000.0004" "44.123456789 15.987654321 -3.2"; do
    set -- $p
    printf '%s %s %s ' "$1" "$2" "$3"
    echo "$1 $2 $3" | cs2cs -f %.6f EPSG:4326 EPSG:32633
done | awk '{ print $1, $2, $3, $4, $5, $6 }' > base_position_utm.txt
