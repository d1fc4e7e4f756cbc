#!/usr/bin/python3
"""Makes the peer fixtures of the shapefile tests and the peers' readings of them.

Run from anywhere: ./make_fixtures.py. Writes, into gdal/ beside this script:
- shapefiles made by GDAL (ogr2ogr from WKT CSVs, and osgeo with AUTO_REPACK=NO for rows deleted
  without repacking) and by shapelib (shpcreate, shpadd, dbfcreate, dbfadd);
- NAME.shpdump: `shpdump -precision 17` of each, our reference for vertices and part starts;
- NAME.ogrinfo: `ogrinfo -al -oo ENCODING=CP437` (CP437 fixture) or `ogrinfo -al`, our reference
  for attributes and deleted rows;
and copies the files into the fuzz corpora (the .shp/.shx pair joined as the fuzz target reads it).
Needs gdal-bin, python3-gdal and shapelib.
"""
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "gdal")
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus")


def run(*args, env=None, stdout=None):
    subprocess.run(args, check=True, env=env, stdout=stdout, cwd=OUT)


def csv_layer(name, header, rows, *options):
    csv = os.path.join(OUT, name + ".csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write(header + "\n")
        for row in rows:
            f.write(row + "\n")
    run("ogr2ogr", "-f", "ESRI Shapefile", name + ".shp", name + ".csv", "-oo", "GEOM_POSSIBLE_NAMES=WKT",
        "-oo", "KEEP_GEOM_COLUMNS=NO", *options)
    os.remove(csv)


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    # POINT Z with C, N (integer and real), D and L fields.
    csv_layer("pointz", "WKT,name,count,height,day,ok",
              ['"POINT Z (500100.25 5100200.5 301.125)",alpha,1,12.5,2016/03/09,T',
               '"POINT Z (500200 5100300 -4.75)",beta,22,-0.001,2020/12/31,F',
               '"POINT Z (500300.125 5100100 0)",,333,,,'],
              "-lco", "SHPT=POINTZ", "-oo", "AUTODETECT_TYPE=YES", "-a_srs", "EPSG:32633")
    # Multi-part LINESTRING Z.
    csv_layer("linez", "WKT,name",
              ['"MULTILINESTRING Z ((1 2 3,4 5 6,7 8 9),(10 11 12,13 14 15))",two parts',
               '"LINESTRING Z (0.1 0.2 0.3,1e-7 2.5e6 -1)",one part'],
              "-lco", "SHPT=ARCZ")
    # Polygons with holes, and multipolygons.
    csv_layer("areas", "WKT,name",
              ['"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2),(6 6,8 6,8 8,6 8,6 6))",holes',
               '"MULTIPOLYGON (((20 0,20 5,25 5,25 0,20 0)),((30 0,30 5,35 5,35 0,30 0),(31 1,32 1,32 2,31 2,31 1)))",multi'],
              "-lco", "SHPT=POLYGON")
    # LINESTRING M (type 23).
    csv_layer("linem", "WKT,name", ['"LINESTRING M (1 1 10,2 2 20,3 1 30)",measured'], "-lco", "SHPT=ARCM")
    # A null shape between two points.
    csv_layer("nullshape", "WKT,name", ['"POINT (1 2)",first', '"POINT EMPTY",empty', '"POINT (3 4)",third'],
              "-lco", "SHPT=POINT")
    # CP437 text: the table gets language byte 0 and a ".cpg".
    csv_layer("cp437", "WKT,name", ['"POINT (1 1)",Café', '"POINT (2 2)",Zürich Straße', '"POINT (3 3)",ÆØÅ'],
              "-lco", "ENCODING=CP437", "-lco", "SHPT=POINT")
    # Rows deleted without repacking: GDAL marks them '*' in the table and keeps the records.
    csv_layer("deleted", "WKT,name", ['"POINT (%d %d)",p%d' % (i, 2 * i, i) for i in range(5)],
              "-lco", "SHPT=POINT")
    code = ("from osgeo import gdal, ogr\n"
            "gdal.SetConfigOption('SHAPE_RESTORE_SHX', 'NO')\n"
            "ds = gdal.OpenEx('deleted.shp', gdal.OF_VECTOR | gdal.OF_UPDATE, open_options=['AUTO_REPACK=NO'])\n"
            "layer = ds.GetLayer(0)\n"
            "layer.DeleteFeature(1)\n"
            "layer.DeleteFeature(3)\n"
            "ds = None\n")
    subprocess.run(["/usr/bin/python3", "-c", code], check=True, cwd=OUT)
    # Every field type GDAL writes (C, N, N with decimals, D, L), made through osgeo.
    code = ("from osgeo import ogr, osr\n"
            "ds = ogr.GetDriverByName('ESRI Shapefile').CreateDataSource('fields.shp')\n"
            "layer = ds.CreateLayer('fields', None, ogr.wkbPoint)\n"
            "def field(name, kind, width, precision=0, subtype=None):\n"
            "    d = ogr.FieldDefn(name, kind)\n"
            "    d.SetWidth(width)\n"
            "    d.SetPrecision(precision)\n"
            "    if subtype is not None:\n"
            "        d.SetSubType(subtype)\n"
            "    layer.CreateField(d)\n"
            "field('text', ogr.OFTString, 12)\n"
            "field('id', ogr.OFTInteger, 9)\n"
            "field('height', ogr.OFTReal, 10, 3)\n"
            "field('day', ogr.OFTDate, 8)\n"
            "field('flag', ogr.OFTInteger, 1, 0, ogr.OFSTBoolean)\n"
            "rows = [('one', 1, 12.5, (2016, 3, 9), 1), ('two', -22, -0.125, (1999, 12, 31), 0), ('', 0, 0.0, None, None)]\n"
            "for i, (t, n, h, day, flag) in enumerate(rows):\n"
            "    f = ogr.Feature(layer.GetLayerDefn())\n"
            "    f.SetField('text', t)\n"
            "    f.SetField('id', n)\n"
            "    f.SetField('height', h)\n"
            "    if day: f.SetField('day', day[0], day[1], day[2], 0, 0, 0, 0)\n"
            "    if flag is not None: f.SetField('flag', flag)\n"
            "    g = ogr.Geometry(ogr.wkbPoint)\n"
            "    g.AddPoint_2D(i + 0.5, -i)\n"
            "    f.SetGeometry(g)\n"
            "    layer.CreateFeature(f)\n"
            "ds = None\n")
    subprocess.run(["/usr/bin/python3", "-c", code], check=True, cwd=OUT)
    # GDAL writes its booleans as N1 fields: the flag field is turned into an L field ('T', 'F',
    # '?' for none), which GDAL reads as a boolean.
    with open(os.path.join(OUT, "fields.dbf"), "r+b") as f:
        table = bytearray(f.read())
        header, record = struct.unpack_from("<HH", table, 8)
        count = struct.unpack_from("<I", table, 4)[0]
        descriptor = 32 + 32 * 4
        assert table[descriptor:descriptor + 4] == b"flag" and table[descriptor + 11:descriptor + 12] == b"N"
        table[descriptor + 11:descriptor + 12] = b"L"
        for i in range(count):
            at = header + record * i + record - 1
            table[at:at + 1] = {b"1": b"T", b"0": b"F"}.get(bytes(table[at:at + 1]), b"?")
        f.seek(0)
        f.write(table)
    # An F field: GDAL writes reals as N, so the type letter of a GDAL table is changed to F.
    csv_layer("ffield", "WKT,value", ['"POINT (1 1)",1.5', '"POINT (2 2)",-2.25'],
              "-lco", "SHPT=POINT", "-oo", "AUTODETECT_TYPE=YES")
    with open(os.path.join(OUT, "ffield.dbf"), "r+b") as f:
        f.seek(32 + 11)
        assert f.read(1) == b"N"
        f.seek(32 + 11)
        f.write(b"F")
    # shapelib: a polygon with a hole, a triangle and their table.
    run("shpcreate", "shapelib", "polygon")
    run("shpadd", "shapelib", "0", "0", "0", "5", "5", "5", "5", "0", "0", "0", "+", "1", "1", "2", "1", "2", "2",
        "1", "2", "1", "1")
    run("shpadd", "shapelib", "10", "10", "10", "12", "12", "12", "10", "10")
    run("dbfcreate", "shapelib", "-s", "name", "12", "-n", "size", "8", "2")
    run("dbfadd", "shapelib", "square", "25.5")
    run("dbfadd", "shapelib", "tri", "2")

    names = sorted(n[:-4] for n in os.listdir(OUT) if n.endswith(".shp"))
    for name in names:
        with open(os.path.join(OUT, name + ".shpdump"), "w") as f:
            run("shpdump", "-precision", "17", name + ".shp", stdout=f)
        encoding = ["-oo", "ENCODING=CP437"] if name == "cp437" else []
        with open(os.path.join(OUT, name + ".ogrinfo"), "w") as f:
            run("ogrinfo", "-al", "-nomd", *encoding, name + ".shp", stdout=f)
    # Seeds of the fuzz targets.
    for sub in ("shape", "dbf"):
        os.makedirs(os.path.join(CORPUS, sub), exist_ok=True)
    for name in names:
        with open(os.path.join(OUT, name + ".shp"), "rb") as f:
            shp = f.read()
        with open(os.path.join(OUT, name + ".shx"), "rb") as f:
            shx = f.read()
        with open(os.path.join(CORPUS, "shape", name), "wb") as f:
            f.write(struct.pack("<I", len(shp)) + shp + shx)
        shutil.copy(os.path.join(OUT, name + ".dbf"), os.path.join(CORPUS, "dbf", name + ".dbf"))


if __name__ == "__main__":
    sys.exit(main())
