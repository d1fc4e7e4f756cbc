#!/bin/sh
# Expected values of the frame's peer checks, made by the peers themselves:
#   stakeout_deviation.txt  position (lat lon h), target (lat lon h), then CartConvert -l's east,
#                           north and up of the target seen from the position (GeographicLib)
#   averaged_utm.txt        the mean of the six epochs (lat lon h) that a five-second stop-and-go
#                           average takes, in WGS 84 / UTM zone 33N by cs2cs (PROJ): x y z
#   distance_walk.txt       the epochs of a straight walk logged by distance: k, lat lon h, and
#                           their WGS 84 / UTM zone 33N easting and northing by cs2cs
#   distance_geodesics.txt  i j and the geodesic distance in metres from epoch i to epoch j
#                           (0 <= i < j <= i + 12) by GeodSolve -i (GeographicLib)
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
# Epoch k of a walk north-east from 60.1 N 15.001 E, 55 m east of zone 33's central meridian:
# f(k) = 5k + (k * k mod 3) steps of 1e-6 degree of latitude and 2e-6 of longitude (0.47 to 1.1 m an epoch).
awk 'BEGIN { for (k = 0; k <= 60; ++k) { f = 5 * k + (k * k) % 3
                                          printf "%d %.9f %.9f %.3f\n", k, 60.1 + 1e-6 * f, 15.001 + 2e-6 * f, 50 + k / 10 } }' > walk.tmp
awk '{ print $2, $3, $4 }' walk.tmp | cs2cs -f %.6f EPSG:4326 EPSG:32633 | paste -d ' ' walk.tmp - |
    awk '{ print $1, $2, $3, $4, $5, $6 }' > distance_walk.txt
awk '{ lat[$1] = $2; lon[$1] = $3; n = $1 }
     END { for (i = 0; i <= n; ++i) for (j = i + 1; j <= n && j <= i + 12; ++j) print i, j, lat[i], lon[i], lat[j], lon[j] }' \
    walk.tmp > pairs.tmp
awk '{ print $3, $4, $5, $6 }' pairs.tmp | GeodSolve -i -p 9 | paste -d ' ' pairs.tmp - |
    awk '{ print $1, $2, $9 }' > distance_geodesics.txt
rm -f walk.tmp pairs.tmp
