#!/bin/sh
# Expected values of the frame's peer checks, made by the peers themselves:
#   stakeout_deviation.txt  position (lat lon h), target (lat lon h), then CartConvert -l's east,
#                           north and up of the target seen from the position (GeographicLib)
#   averaged_utm.txt        the mean of the six epochs (lat lon h) that a five-second stop-and-go
#                           average takes, in WGS 84 / UTM zone 33N by cs2cs (PROJ): x y z
# Run from this folder: sh make_peer_data.sh
set -e
{
    for pair in "0 15 10 0.0001 15.0002 12" "60.1 15.2 50 60.1003 15.1995 48.5" \
                "-33.9 18.4 30 -33.9008 18.4011 30.2" "45 -120 1000 45.00001 -119.99999 1000"; do
        set -- $pair
        printf '%s %s %s %s %s %s ' "$1" "$2" "$3" "$4" "$5" "$6"
        echo "$4 $5 $6" | CartConvert -l "$1" "$2" "$3" -p 9
    done
} > stakeout_deviation.txt
# Epoch k: latitude 60.1 + k * 1e-6, longitude 15.2 + k * 2e-6, height 50 + k / 10, k = 0 to 5.
awk 'BEGIN { for (k = 0; k <= 5; ++k) { la += 60.1 + k * 1e-6; lo += 15.2 + k * 2e-6; h += 50 + k / 10 }
             printf "%.12f %.12f %.6f\n", la / 6, lo / 6, h / 6 }' |
    cs2cs -f %.6f EPSG:4326 EPSG:32633 | awk '{ print $1, $2, $3 }' > averaged_utm.txt
