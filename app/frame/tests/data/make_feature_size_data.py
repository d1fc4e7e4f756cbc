#!/usr/bin/python3
# Sizes of the features the logging tests walk, on the WGS 84 ellipsoid by pyproj's Geod:
#   feature_sizes.txt  one line per walk: its name, then the length of the open line in metres,
#                      and the perimeter (m) and area (m^2) of the closed ring.
# Walks (latitude longitude of each vertex):
#   equator  5 vertices east along the equator from 15 E, 0.0001 degree apart
#   block    60.1 N 15 E, then 0.001 degree east, 0.0005 north, 0.001 west
# Run from this folder: /usr/bin/python3 make_feature_size_data.py
from pyproj import Geod

walks = {
    "equator": [(0.0, 15.0 + 0.0001 * k) for k in range(5)],
    "block": [(60.1, 15.0), (60.1, 15.001), (60.1005, 15.001), (60.1005, 15.0)],
}
geod = Geod(ellps="WGS84")
with open("feature_sizes.txt", "w") as out:
    for name, walk in walks.items():
        lats = [p[0] for p in walk]
        lons = [p[1] for p in walk]
        length = geod.line_length(lons, lats)
        area, perimeter = geod.polygon_area_perimeter(lons, lats)
        out.write("%s %.6f %.6f %.6f\n" % (name, length, perimeter, abs(area)))
