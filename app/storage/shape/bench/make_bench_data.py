#!/ usr / bin / python3
"""Makes the benchmark layers in the folder given (the build folder): 1,000,000 POINT Z and
100,000 LINESTRING Z of 2 to 50 vertices, with the fields id (N9), name (C20), height (N10.3) and
day (D), written by ogr2ogr from generated CSV files."""
import os
import random
import subprocess
import sys


def write(folder, name, count, geometry):
    csv = os.path.join(folder, name + ".csv")
    random.seed(19)
    with open(csv, "w") as f:
        f.write("WKT,id,name,height,day\n")
        for i in range(count):
            f.write('"%s",%d,name %d,%.3f,%04d/%02d/%02d\n' % (
                geometry(i), i, i, random.uniform(-500, 3000), 2000 + i % 25, 1 + i % 12, 1 + i % 28))
    with open(os.path.join(folder, name + ".csvt"), "w") as f:
        f.write("WKT,Integer(9),String(20),Real(10.3),Date\n")
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-overwrite", os.path.join(folder, name + ".shp"), csv,
                    "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO", "-lco",
                    "SHPT=" + ("POINTZ" if name.startswith("points") else "ARCZ")], check=True)
    os.remove(csv)
    os.remove(os.path.join(folder, name + ".csvt"))


def point(i):
    return "POINT Z (%.3f %.3f %.3f)" % (400000 + (i % 1000) * 10.5, 5000000 + (i // 1000) * 10.25, i % 500)


def line(i):
    n = 2 + i % 49
    return "LINESTRING Z (%s)" % ",".join(
        "%.3f %.3f %.3f" % (400000 + i + k * 1.5, 5000000 + k * 2.25, k) for k in range(n))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "points", 1000000, point)
    write(folder, "lines", 100000, line)


if __name__ == "__main__":
    main()
