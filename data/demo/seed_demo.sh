#!/usr/bin/env bash
# Seeds a device root with a small demonstration background map around the simulated receiver's
# start (46.0512345 N, 14.5054321 E, UTM 33N 461740 5099859), when the device has no background map:
#
#   data/demo/seed_demo.sh DEVICE_ROOT
#
# \My Documents\Map.bkg names, in EPSG:32633:
#   demo_points.csv   a CSV layer of 25 points on a 60 m grid
#   demo_lines.shp    three roads through the area
#   demo_areas.shp    two plots, one with a courtyard (a hole)
#   demo_ortho.tif    a 1,000 x 1,000 m RGB GeoTIFF with 1 m pixels and overviews
# Needs gdal-bin and proj-bin; a background map already there is left alone.
set -euo pipefail
root="${1:?usage: data/demo/seed_demo.sh DEVICE_ROOT}"
docs="$root/My Documents"
mkdir -p "$docs"
[[ -e "$docs/Map.bkg" ]] && exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

wkt=$(projinfo EPSG:32633 -o WKT1_ESRI -q --single-line)
cx=461740
cy=5099859

# The picture: fields in soft colours, with darker hedges every 100 m.
python3 - "$tmp/ortho.ppm" <<'PY'
import sys
w = h = 1000
rows = []
for y in range(h):
    row = bytearray()
    for x in range(w):
        fx, fy = x // 100, y // 100
        if x % 100 < 3 or y % 100 < 3:
            row += bytes((60, 90, 50))
        elif (fx + fy) % 3 == 0:
            row += bytes((200, 210, 150))
        elif (fx + fy) % 3 == 1:
            row += bytes((150, 190, 120))
        else:
            row += bytes((215, 195, 160))
    rows.append(bytes(row))
with open(sys.argv[1], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (w, h))
    out.writelines(rows)
PY
gdal_translate -q -of GTiff -co TILED=YES -a_srs EPSG:32633 \
    -a_ullr $((cx - 500)) $((cy + 500)) $((cx + 500)) $((cy - 500)) "$tmp/ortho.ppm" "$docs/demo_ortho.tif"
gdaladdo -q -r nearest "$docs/demo_ortho.tif" 2 4 8

# The points: a CSV layer with its system on line 1, then the header and one point a row.
python3 - "$docs/demo_points.csv" "$wkt" "$cx" "$cy" <<'PY'
import sys
path, wkt, cx, cy = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
header = "Id,Description,X,Y,Z"
with open(path, "w", newline="") as out:
    out.write(wkt + "\r\n" + header + "\r\n")
    n = 1
    for j in range(-2, 3):
        for i in range(-2, 3):
            out.write("P%d,demo,%.3f,%.3f,%.3f\r\n" % (n, cx + 60 * i + 7, cy + 60 * j - 5, 300.0 + n))
            n += 1
PY

python3 - "$tmp" "$cx" "$cy" <<'PY'
import json, sys
d, cx, cy = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
def fc(features):
    return {"type": "FeatureCollection", "features": features}
def feature(geometry, name):
    return {"type": "Feature", "properties": {"Name": name}, "geometry": geometry}
def ring(points):
    return [[cx + x, cy + y] for x, y in points + points[:1]]
lines = [
    feature({"type": "LineString", "coordinates": [[cx - 450, cy - 30], [cx - 100, cy - 10], [cx + 450, cy + 40]]}, "Main road"),
    feature({"type": "LineString", "coordinates": [[cx + 20, cy - 450], [cx + 35, cy], [cx + 10, cy + 450]]}, "Field track"),
    feature({"type": "LineString", "coordinates": [[cx - 300, cy + 300], [cx - 120, cy + 150], [cx - 60, cy - 10]]}, "Lane"),
]
areas = [
    feature({"type": "Polygon", "coordinates": [ring([(-220, 60), (-80, 60), (-80, 180), (-220, 180)]),
                                                 ring([(-180, 100), (-180, 140), (-120, 140), (-120, 100)])]}, "Farm"),
    feature({"type": "Polygon", "coordinates": [ring([(80, -200), (240, -170), (220, -60), (90, -80)])]}, "Orchard"),
]
json.dump(fc(lines), open(d + "/lines.geojson", "w"))
json.dump(fc(areas), open(d + "/areas.geojson", "w"))
PY
ogr2ogr -q -f "ESRI Shapefile" -a_srs EPSG:32633 "$docs/demo_lines.shp" "$tmp/lines.geojson"
ogr2ogr -q -f "ESRI Shapefile" -a_srs EPSG:32633 "$docs/demo_areas.shp" "$tmp/areas.geojson"

# Display settings (symbol, colour, pen width and style, fill pattern, visibility limit, label field):
# labelled circles, blue roads two pixels wide, red hatched plots.
printf '2\n0\n1\n0\n0\n10000000\n0\n' >"$docs/demo_points.drw"
printf '0\n3\n2\n0\n0\n10000000\n-1\n' >"$docs/demo_lines.drw"
printf '0\n6\n1\n0\n4\n10000000\n-1\n' >"$docs/demo_areas.drw"

printf '%s\r\ndemo_points.csv\r\ndemo_lines.shp\r\ndemo_areas.shp\r\ndemo_ortho.tif\r\n' "$wkt" >"$docs/Map.bkg"
echo "seeded the demonstration background map in $docs/Map.bkg"
