#!/usr/bin/python3
"""Makes the DXF test drawings with ezdxf 0.18 and GDAL, and ezdxf's own reading of each as JSON.

Run from this folder: /usr/bin/python3 make_fixtures.py. The outputs are committed; CI does not run this.
"""
import json
import os
import subprocess

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def common_tables(doc):
    doc.layers.add("WALLS", color=1)
    doc.layers.add("POINTS", color=3)
    off = doc.layers.add("HIDDEN", color=5)
    off.off()  # stored as colour -5
    doc.styles.add("NOTES", font="txt")
    doc.linetypes.add("DOTTY", pattern=[0.5, 0.0, -0.25], description="Dots . . .")


def add_entities(doc, modern):
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (10, 5, 1), dxfattribs={"layer": "WALLS"})
    msp.add_line((1, 1), (2, 2), dxfattribs={"layer": "WALLS", "color": 1, "linetype": "DOTTY"})
    msp.add_point((1.25, 2.5, 3.75), dxfattribs={"layer": "POINTS"})
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": "HIDDEN"})
    msp.add_circle((7, 7), 1, dxfattribs={"thickness": 2})
    msp.add_arc((0, 0), 1, 0, 90)
    msp.add_arc((3, 3), 2, 350, 10)
    msp.add_text("Hello", dxfattribs={"height": 2.0, "insert": (1, 1), "width": 0.5})
    msp.add_text("  two blanks", dxfattribs={"height": 1.5, "insert": (2, 3), "rotation": 30,
                                            "halign": 1, "align_point": (4, 3)})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs={"invisible": 2})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(2, 0), (3, 0), (2, 1), (3, 1)])
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True, dxfattribs={"layer": "WALLS"})
    msp.add_polyline3d([(0, 0, 0), (1, 0, 1), (1, 1, 2)])
    mesh = msp.add_polymesh(size=(3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (m, n, (m * n) / 2.0))
    pface = msp.add_polyface()
    cube = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    for face in ((0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)):
        pface.append_face([cube[i] for i in face])
    pface.optimize()
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 0.5)
    block.add_line((-1, 0), (1, 0))
    block.add_attdef("NAME", (0, 1), dxfattribs={"height": 0.5})
    block.add_attdef("CODE", (0, 2), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("MARK", (5, 6), dxfattribs={"layer": "POINTS", "rotation": 15})
    ref.add_attrib("NAME", "P1", (5, 7))
    ref.add_attrib("CODE", "K-7", (5, 8))
    msp.add_blockref("MARK", (8, 9), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2})
    if modern:
        msp.add_ellipse((0, 0), major_axis=(2, 0, 0), ratio=0.5, start_param=0.25, end_param=3.0)
        msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (2, 0, 0, 0, 0), (2, 2, 0.3, 0.3, -1)], format="xyseb",
                           close=True, dxfattribs={"layer": "WALLS"})
        msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)], dxfattribs={"const_width": 0.25})
        msp.add_spline_control_frame([(0, 0, 0), (1, 2, 0), (3, 3, 0), (4, 0, 0)])
        msp.add_spline([(0, 0), (1, 1), (2, 0), (3, 1)])
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(0, 0), (3, 0), (3, 2)], is_closed=True)


def point(p):
    return [float(p[0]), float(p[1]), float(p[2]) if len(p) > 2 else 0.0]


def reading(doc):
    """ezdxf's reading of a drawing: its layers, block names and the model-space entities."""
    entities = []
    for e in doc.modelspace():
        kind = e.dxftype()
        item = {"type": kind, "layer": e.dxf.layer, "coords": [], "texts": []}
        if kind == "LINE":
            item["coords"] = [point(e.dxf.start), point(e.dxf.end)]
        elif kind in ("POINT",):
            item["coords"] = [point(e.dxf.location)]
        elif kind in ("CIRCLE", "ARC"):
            item["coords"] = [point(e.dxf.center)]
        elif kind == "ELLIPSE":
            item["coords"] = [point(e.dxf.center), point(e.dxf.major_axis)]
        elif kind == "TEXT":
            item["coords"] = [point(e.dxf.insert)]
            item["texts"] = [e.dxf.text]
        elif kind == "LWPOLYLINE":
            item["coords"] = [[x, y, 0.0] for x, y in e.vertices()]
        elif kind == "SPLINE":
            item["coords"] = [point(p) for p in e.control_points] + [point(p) for p in e.fit_points]
        elif kind in ("3DFACE", "SOLID", "TRACE"):
            item["coords"] = [point(e.dxf.get("vtx%d" % i)) for i in range(4)]
        elif kind == "POLYLINE":
            item["coords"] = [point(v.dxf.location) for v in e.vertices if not v.is_face_record]
            if e.is_poly_face_mesh:
                item["faces"] = [[point(v.dxf.location) for v in face[:-1]] for face in e.faces()]
            if e.is_polygon_mesh:
                m, n = e.dxf.m_count, e.dxf.n_count
                item["mesh"] = [[point(e.get_mesh_vertex((i, j)).dxf.location) for j in range(n)] for i in range(m)]
        elif kind == "INSERT":
            item["coords"] = [point(e.dxf.insert)]
            item["texts"] = [e.dxf.name] + ["%s=%s" % (a.dxf.tag, a.dxf.text) for a in e.attribs]
        entities.append(item)
    return {
        "layers": sorted(layer.dxf.name for layer in doc.layers),
        "blocks": sorted(b.name for b in doc.blocks if not b.name.startswith("*")),
        "entities": entities,
    }


def write_reading(name):
    doc = ezdxf.readfile(path(name))
    with open(path(name + ".json"), "w") as out:
        json.dump(reading(doc), out, indent=0, sort_keys=True)
        out.write("\n")


def main():
    for version, name in (("R12", "r12"), ("R2000", "r2000")):
        doc = ezdxf.new(version, setup=False)
        common_tables(doc)
        add_entities(doc, version != "R12")
        doc.saveas(path(name + ".dxf"))
        doc.saveas(path(name + "_bin.dxf"), fmt="bin")
    with open(path("r2000.dxf"), "rb") as source:
        lf = source.read()
    with open(path("r2000_crlf.dxf"), "wb") as out:
        out.write(lf.replace(b"\n", b"\r\n"))
    with open(path("r2000_cr.dxf"), "wb") as out:
        out.write(lf.replace(b"\n", b"\r"))
    geojson = path("gdal_source.geojson")
    with open(geojson, "w") as out:
        json.dump({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"Layer": "roads"},
             "geometry": {"type": "LineString", "coordinates": [[0, 0], [100.5, 20.25], [150, 75]]}},
            {"type": "Feature", "properties": {"Layer": "trees"},
             "geometry": {"type": "Point", "coordinates": [12.5, 40.125]}},
            {"type": "Feature", "properties": {"Layer": "parcels"},
             "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]]}},
        ]}, out)
    if os.path.exists(path("gdal.dxf")):
        os.remove(path("gdal.dxf"))
    subprocess.run(["ogr2ogr", "-f", "DXF", path("gdal.dxf"), geojson], check=True)
    os.remove(geojson)
    for name in ("r12.dxf", "r2000.dxf", "r12_bin.dxf", "r2000_bin.dxf", "gdal.dxf"):
        write_reading(name)


if __name__ == "__main__":
    main()
