#!/usr/bin/python3
"""Makes the layer tool's peer fixtures: small layers written by GDAL (shapefile, MIF/MID, CSV,
DXF) and by ezdxf (DXF R12 and R2000), and, for each, GDAL's own reading of it in the dump's
feature form (FILE.expected: "count N", then "KIND<TAB>VERTICES<TAB>VALUES..." a feature, numbers
printed %.17g, dates YYYY-MM-DD; for DXF the geometry alone, since a drawing has no attribute
fields); and osmium's reading of an OpenStreetMap sample sorted by the program's rules file.
Coordinates have few binary digits, so every peer prints them exactly.
Run with /usr/bin/python3 (python3-gdal, python3-ezdxf) in this folder."""
import os
import re
import subprocess

import ezdxf
from osgeo import ogr

ogr.UseExceptions()

POINTS = [((15.125, 48.0625), 11, "Oak", 12.25, "2016/03/09"),
          ((15.75, 48.25), 12, "Birch", 0.5, "2020/12/31"),
          ((-122.3125, 37.8046875), 13, "Elm Street", 1024.125, "1999/01/01")]
LINES = [([(1.5, 2.25), (3.0, 4.5), (5.125, 6.0)], 21, "Main", 2.0, "2001/02/03"),
         ([(10.0, 20.0), (30.0, 40.0)], 22, "Side", 1.0, "2002/03/04")]


def number(value):
    return "%.17g" % value


def source_csv(name, rows, wkt):
    with open(name + ".csv", "w") as out:
        out.write("WKT,osm_id,name,height,day\n")
        for vertices, osm_id, label, height, day in rows:
            out.write('"%s",%d,"%s",%r,%s\n' % (wkt(vertices), osm_id, label, height, day))
    with open(name + ".csvt", "w") as out:
        out.write("WKT,Integer(10),String(40),Real(12.3),Date\n")


def vertices(geometry):
    if geometry.GetGeometryCount() > 0:
        return "|".join(vertices(geometry.GetGeometryRef(k)) for k in range(geometry.GetGeometryCount()))
    return ";".join("%s %s %s" % (number(geometry.GetX(k)), number(geometry.GetY(k)), number(geometry.GetZ(k)))
                    for k in range(geometry.GetPointCount()))


def value(feature, k):
    if not feature.IsFieldSet(k):
        return ""
    kind = feature.GetFieldDefnRef(k).GetType()
    if kind in (ogr.OFTInteger, ogr.OFTInteger64, ogr.OFTReal):
        return number(feature.GetFieldAsDouble(k))
    if kind == ogr.OFTDate:
        year, month, day = feature.GetFieldAsDateTime(k)[:3]
        return "%04d-%02d-%02d" % (year, month, day)
    return feature.GetFieldAsString(k)


def expected(path, with_values=True, open_options=()):
    source = gdal_open(path, open_options)
    lines = []
    for index in range(source.GetLayerCount()):
        for feature in source.GetLayer(index):
            geometry = feature.GetGeometryRef()
            kind = {ogr.wkbPoint: 1, ogr.wkbLineString: 2, ogr.wkbPolygon: 3}[ogr.GT_Flatten(geometry.GetGeometryType())]
            fields = [value(feature, k) for k in range(feature.GetFieldCount())] if with_values else []
            lines.append("\t".join([str(kind), vertices(geometry)] + fields))
    with open(path + ".expected", "w") as out:
        out.write("count %d\n" % len(lines))
        out.write("".join(line + "\n" for line in lines))


def gdal_open(path, open_options):
    from osgeo import gdal
    return gdal.OpenEx(path, gdal.OF_VECTOR, open_options=list(open_options))


SIDE_FILES = {".shp": (".shx", ".dbf", ".prj", ".cpg"), ".mif": (".mid",)}


def ogr2ogr(target, source, *options):
    stem, extension = os.path.splitext(target)
    for name in [target] + [stem + side for side in SIDE_FILES.get(extension, ())]:
        if os.path.exists(name):
            os.remove(name)
    subprocess.run(["ogr2ogr", *options, target, source, "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo",
                    "KEEP_GEOM_COLUMNS=NO"], check=True, stderr=subprocess.DEVNULL if target.endswith(".dxf") else None)


def ezdxf_drawing(path, version):
    drawing = ezdxf.new(version)
    space = drawing.modelspace()
    drawing.layers.add("Roads")
    drawing.layers.add("Wells")
    for points, *_ in LINES:
        if version == "R12":
            space.add_polyline3d([(x, y, 0.5) for x, y in points], dxfattribs={"layer": "Roads"})
        else:
            space.add_lwpolyline(points, dxfattribs={"layer": "Roads"})
    for (x, y), *_ in POINTS:
        space.add_point((x, y, 2.5), dxfattribs={"layer": "Wells"})
    drawing.saveas(path)


OSM_FILE = "../../../../app/storage/osm/tests/data/planet_10.068,48.135_10.071,48.137.osm"
RULES_FILE = "../../../../data/program/osm_rules.txt"


def osm_expected():
    """osmium's reading of the OpenStreetMap sample sorted into the layers of the program's rules:
    each element goes to the first rule whose kind fits (nodes to point layers, ways to the others)
    and that some tag of it matches; a way keeps the nodes the file has; tags print as NAME=VALUE."""
    rules = []
    for line in open(RULES_FILE):
        head, settings = line.split(";", 1)
        key, value = head.split(":", 1)[1].split("=", 1)
        rules.append((key, value, int(settings.split(",")[0])))
    decode = lambda text: re.sub(r"%([0-9a-fA-F]+)%", lambda m: chr(int(m.group(1), 16)), text)
    positions, lines = {}, []
    opl = subprocess.run(["osmium", "cat", OSM_FILE, "-f", "opl"], check=True, capture_output=True, text=True).stdout
    for record in opl.splitlines():
        fields = {part[0]: part[1:] for part in record.split(" ")[1:]}
        kind = record[0]
        if kind == "n":
            positions[record.split(" ")[0][1:]] = (float(fields["x"]), float(fields["y"]))
        tags = [tuple(decode(item) for item in tag.split("=", 1)) for tag in fields["T"].split(",")] if fields["T"] else []
        for key, value, geometry in rules:
            if (kind == "n") != (geometry == 1) or not any(k == key and (value == "*" or v == value) for k, v in tags):
                continue
            if kind == "n":
                points = [positions[record.split(" ")[0][1:]]]
            else:
                refs = [ref[1:] for ref in fields["N"].split(",")] if fields["N"] else []
                points = [positions[ref] for ref in refs if ref in positions]
            lines.append("\t".join([str(geometry), ";".join("%s %s 0" % (number(x), number(y)) for x, y in points)] +
                                   ["%s=%s" % (k.replace("=", "\\="), v) for k, v in tags]))
            break
    with open("osmnx_planet.osm.expected", "w") as out:
        out.write("count %d\n" % len(lines))
        out.write("".join(line + "\n" for line in lines))


def main():
    source_csv("points_source", POINTS, lambda v: "POINT (%r %r)" % v)
    source_csv("lines_source", LINES, lambda v: "LINESTRING (%s)" % ",".join("%r %r" % p for p in v))
    for name in ("points", "lines"):
        source = name + "_source.csv"
        ogr2ogr("gdal_%s.shp" % name, source, "-f", "ESRI Shapefile")
        expected("gdal_%s.shp" % name)
        ogr2ogr("gdal_%s.mif" % name, source, "-f", "MapInfo File", "-dsco", "FORMAT=MIF")
        expected("gdal_%s.mif" % name)
        ogr2ogr("gdal_%s.dxf" % name, source, "-f", "DXF")
        expected("gdal_%s.dxf" % name, with_values=False)
    ogr2ogr("gdal_points.csv", "points_source.csv", "-f", "CSV", "-lco", "GEOMETRY=AS_XYZ", "-lco",
            "STRING_QUOTING=IF_NEEDED", "-nlt", "POINT25D")
    expected("gdal_points.csv", open_options=["X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y", "Z_POSSIBLE_NAMES=Z",
                                              "KEEP_GEOM_COLUMNS=NO"])
    for version in ("R12", "R2000"):
        ezdxf_drawing("ezdxf_%s.dxf" % version, version)
        expected("ezdxf_%s.dxf" % version, with_values=False)
    osm_expected()
    for name in ("points_source", "lines_source"):
        os.remove(name + ".csv")
        os.remove(name + ".csvt")


if __name__ == "__main__":
    main()
