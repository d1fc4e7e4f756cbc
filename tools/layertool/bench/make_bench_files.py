#!/usr/bin/python3
"""Makes the layer benchmark's files in FOLDER from the OpenStreetMap extract of Debian's
python-osmnx-doc (West-Oakland.osm.bz2), repeated to size with shifted positions: COUNT points
(its nodes) and COUNT lines (its ways), each with the fields osm_id, name and height. GDAL's
ogr2ogr writes the shapefiles, MIF pairs, the CSV layer and the DXF drawings from CSV files of
WKT; sqlite3 makes the AXF job; the OpenStreetMap file is the extract itself repeated with new ids.
points.dump and lines.dump are the same features in layertool's dump form, for the writing runs.
Usage: make_bench_files.py FOLDER [COUNT]   (COUNT defaults to 100000)"""
import bz2
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SOURCE = "/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2"


def read_extract():
    root = ElementTree.fromstring(bz2.open(SOURCE).read())
    nodes, ways = [], []
    positions = {}
    for node in root.iter("node"):
        tags = {t.get("k"): t.get("v") for t in node.iter("tag")}
        lon, lat = float(node.get("lon")), float(node.get("lat"))
        positions[node.get("id")] = (lon, lat)
        nodes.append((lon, lat, tags))
    for way in root.iter("way"):
        refs = [positions[nd.get("ref")] for nd in way.iter("nd") if nd.get("ref") in positions]
        if len(refs) >= 2:
            ways.append((refs, {t.get("k"): t.get("v") for t in way.iter("tag")}))
    return nodes, ways


def shift(repeat):
    # Copies side by side, 40 a row, each a little larger than the extract.
    return (repeat % 40) * 0.005, (repeat // 40) * 0.004


def name_of(tags, fallback):
    return (tags.get("name") or tags.get("highway") or tags.get("building") or fallback).replace('"', "'")[:40]


def features(items, count, place):
    for i in range(count):
        repeat, item = divmod(i, len(items))
        dx, dy = shift(repeat)
        yield i, place(items[item], dx, dy), name_of(items[item][-1], "feature"), (i % 4000) * 0.25


def write_csv(path, rows, wkt):
    with open(path, "w") as out:
        out.write("WKT,osm_id,name,height\n")
        for i, vertices, name, height in rows:
            out.write('"%s",%d,"%s",%.2f\n' % (wkt(vertices), i, name, height))
    with open(path + "t", "w") as out:
        out.write("WKT,Integer(10),String(40),Real(12.2)\n")


def write_dump(path, rows, geometry):
    with open(path, "w") as out:
        out.write("geometry\t%d\t0\nfield\tosm_id\t1\t10\t0\nfield\tname\t0\t40\t0\nfield\theight\t1\t12\t2\n" % geometry)
        for i, vertices, name, height in rows:
            out.write("feature\t%d\t%d\t%s\t%d\t%s\t%.2f\n" % (
                i, geometry, ";".join("%r %r 0" % v for v in vertices), i, name, height))


def ogr2ogr(target, source, *options):
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["ogr2ogr", *options, target, source, "-oo", "GEOM_POSSIBLE_NAMES=WKT",
                    "-oo", "KEEP_GEOM_COLUMNS=NO"], check=True,
                   # DXF holds no attribute fields: GDAL says so for each, and writes the geometry.
                   stderr=subprocess.DEVNULL if target.endswith(".dxf") else None)


def write_axf(path, rows):
    if os.path.exists(path):
        os.remove(path)
    sql = ["BEGIN;",
           "CREATE TABLE geometry_columns(f_table_name nvarchar(128), g_table_name nvarchar(128), "
           "f_geometry_column nvarchar(128), coord_dimension int, geometry_type int, srid int);",
           "CREATE TABLE spatial_ref_sys(srid int PRIMARY KEY, srtext nvarchar(2048));",
           "CREATE TABLE axf_deleted_rows(table_name nvarchar(128), objectid int, status int, timestamp datetime);",
           "CREATE TABLE axf_table_constraints(table_name nvarchar(128), column_name nvarchar(128), "
           "constraint_type nvarchar(20), constraint_name nvarchar(128));",
           "CREATE TABLE axf_range_constraints(constraint_name nvarchar(128), minimum_value nvarchar(40), "
           "maximum_value nvarchar(40));",
           "CREATE TABLE points(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime, "
           "shape_x float, shape_y float, osm_id int, name nvarchar(40), height float);",
           "INSERT INTO geometry_columns VALUES('points', 'points', 'shape', 2, 1, 0);"]
    for i, vertices, name, height in rows:
        sql.append("INSERT INTO points(objectid, axf_status, shape_x, shape_y, osm_id, name, height) "
                   "VALUES(%d, 0, %r, %r, %d, '%s', %.2f);" % (i, vertices[0][0], vertices[0][1], i,
                                                                name.replace("'", "''"), height))
    sql.append("COMMIT;")
    subprocess.run(["sqlite3", "-batch", path], input="\n".join(sql).encode(), check=True)


def write_osm(path, count):
    """The extract repeated until it has `count` nodes, each copy with its ids moved by 10^10 and
    its positions shifted; every node before every way, each kind in the order of its ids, as
    osmium expects."""
    root = ElementTree.fromstring(bz2.open(SOURCE).read())
    nodes = sorted(root.iter("node"), key=lambda e: int(e.get("id")))
    ways = sorted(root.iter("way"), key=lambda e: int(e.get("id")))
    repeats = (count + len(nodes) - 1) // len(nodes)
    with open(path, "w") as out:
        out.write("<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n")
        for elements in (nodes, ways):
            for repeat in range(repeats):
                dx, dy = shift(repeat)
                for element in elements:
                    copy = ElementTree.Element(element.tag, dict(element.attrib))
                    copy.set("id", str(int(element.get("id")) + repeat * 10 ** 10))
                    if element.tag == "node":
                        copy.set("lon", "%.7f" % (float(element.get("lon")) + dx))
                        copy.set("lat", "%.7f" % (float(element.get("lat")) + dy))
                    for child in element:
                        item = ElementTree.SubElement(copy, child.tag, dict(child.attrib))
                        if child.tag == "nd":
                            item.set("ref", str(int(child.get("ref")) + repeat * 10 ** 10))
                    out.write(ElementTree.tostring(copy, encoding="unicode"))
                    out.write("\n")
        out.write("</osm>\n")


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    os.makedirs(folder, exist_ok=True)
    nodes, ways = read_extract()
    points = list(features(nodes, count, lambda node, dx, dy: [(node[0] + dx, node[1] + dy)]))
    lines = list(features(ways, count, lambda way, dx, dy: [(x + dx, y + dy) for x, y in way[0]]))
    for name, rows, wkt, geometry in (
            ("points", points, lambda v: "POINT (%r %r)" % v[0], 1),
            ("lines", lines, lambda v: "LINESTRING (%s)" % ",".join("%r %r" % p for p in v), 2)):
        csv = os.path.join(folder, name + "_source.csv")
        write_csv(csv, rows, wkt)
        write_dump(os.path.join(folder, name + ".dump"), rows, geometry)
        ogr2ogr(os.path.join(folder, name + ".shp"), csv, "-f", "ESRI Shapefile")
        ogr2ogr(os.path.join(folder, name + ".mif"), csv, "-f", "MapInfo File", "-dsco", "FORMAT=MIF",
                "-a_srs", "EPSG:4326")
        ogr2ogr(os.path.join(folder, name + ".dxf"), csv, "-f", "DXF")
        if geometry == 1:
            ogr2ogr(os.path.join(folder, "points.csv"), csv, "-f", "CSV", "-lco", "GEOMETRY=AS_XYZ",
                    "-lco", "STRING_QUOTING=IF_NEEDED", "-nlt", "POINT25D")
        os.remove(csv)
        os.remove(csv + "t")
    write_axf(os.path.join(folder, "points.axf"), points)
    write_osm(os.path.join(folder, "extract.osm"), count)


if __name__ == "__main__":
    main()
