#!/usr/bin/python3
"""ezdxf's reading of a DXF file: the audit's error count, then per model-space INSERT its layer,
insertion point and the tag and text of each ATTRIB, and per POINT and polyline its layer and
vertices. Usage: /usr/bin/python3 ezdxf_reading.py FILE"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit errors %d" % len(auditor.errors))
for entity in doc.modelspace():
    kind = entity.dxftype()
    layer = entity.dxf.layer
    if kind == "INSERT":
        p = entity.dxf.insert
        print("INSERT %s (%.6f %.6f %.6f)" % (layer, p[0], p[1], p[2]))
        for attrib in entity.attribs:
            print("  ATTRIB %s=%s" % (attrib.dxf.tag, attrib.dxf.text))
    elif kind == "POINT":
        p = entity.dxf.location
        print("POINT %s (%.6f %.6f %.6f)" % (layer, p[0], p[1], p[2]))
    elif kind in ("POLYLINE", "LWPOLYLINE"):
        points = entity.points() if kind == "POLYLINE" else entity.vertices_in_wcs()
        print("%s %s %s" % (kind, layer, " ".join("(%.6f %.6f %.6f)" % (v[0], v[1], v[2]) for v in points)))
    else:
        print("%s %s" % (kind, layer))
