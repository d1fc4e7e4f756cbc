#!/bin/sh
# The distance on the sphere of radius 6371 km from the simulator's start position to the station
# VELTRA1 of the caster test (46.50 N, 14.80 E), as PROJ's geod computes it; the caster test checks
# the station dialog's distance against this figure. Run from this folder; writes station_distance.txt.
echo "46.0512345 14.5054321 46.50 14.80" | geod +a=6371000 +b=6371000 -I +units=m -f %.3f | awk '{print $3}' > station_distance.txt
