#!/usr/bin/python3
"""GDAL's reading of a MIF pair, one line a fact, for the tests to compare with ours:
  srs <WKT>
  field <name> <OGR type name>
  feature <fid>
  value <index> <hex of the value's bytes as GDAL gives them, or -unset->
  style <OGR style string>
  part <geometry name> <x,y x,y ...> (17 significant digits; one line a ring, line or point)
"""
import sys
from osgeo import gdal, ogr

gdal.UseExceptions()


def parts(geometry, out):
    name = geometry.GetGeometryName()
    if name in ("POLYGON",):
        for i in range(geometry.GetGeometryCount()):
            parts(geometry.GetGeometryRef(i), out)
    elif geometry.GetGeometryCount() > 0:
        for i in range(geometry.GetGeometryCount()):
            parts(geometry.GetGeometryRef(i), out)
    else:
        points = " ".join("%.17g,%.17g" % (p[0], p[1]) for p in geometry.GetPoints())
        out.append("part %s %s" % (name, points))


def main(path):
    source = ogr.Open(path)
    layer = source.GetLayer(0)
    srs = layer.GetSpatialRef()
    print("srs %s" % (srs.ExportToWkt() if srs else ""))
    definition = layer.GetLayerDefn()
    for i in range(definition.GetFieldCount()):
        field = definition.GetFieldDefn(i)
        print("field %s %s" % (field.GetName(), field.GetFieldTypeName(field.GetType())))
    for feature in layer:
        print("feature %d" % feature.GetFID())
        for i in range(definition.GetFieldCount()):
            if feature.IsFieldSet(i):
                value = feature.GetFieldAsBinary(i) if False else feature.GetFieldAsString(i)
                data = value.encode("utf-8", "surrogateescape") if isinstance(value, str) else value
                print("value %d %s" % (i, data.hex()))
            else:
                print("value %d -unset-" % i)
        print("style %s" % (feature.GetStyleString() or ""))
        geometry = feature.GetGeometryRef()
        out = []
        if geometry is not None:
            parts(geometry, out)
        for line in out:
            print(line)


if __name__ == "__main__":
    main(sys.argv[1])
