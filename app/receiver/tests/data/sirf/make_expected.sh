#!/bin/sh
# Regenerates sirfstarv.tpv: the fixes that gpsd's own decoder (gpsdecode, gpsd 3.22) reports for
# sirfstarv.log, one line per TPV report with a time: time,lat,lon,altHAE,altMSL,speed,track.
# The tests check that every geodetic message of the log decodes to one of these fixes.
set -e
cd "$(dirname "$0")"
gpsdecode < sirfstarv.log | python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    if r.get("class") == "TPV" and "time" in r and "lat" in r:
        print("%s,%.9f,%.9f,%.4f,%.4f,%.3f,%.4f" % (r["time"], r["lat"], r["lon"], r.get("altHAE", 0),
              r.get("altMSL", 0), r.get("speed", 0), r.get("track", 0)))
' > sirfstarv.tpv
