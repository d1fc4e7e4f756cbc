#!/usr/bin/python3
"""Makes the benchmark drawings: 100,000 POINTs and 100,000 three-vertex 3D POLYLINEs on 10 layers, as R12 and
as R2000. About 40 s each with ezdxf; the files (43 and 72 MB) are not committed.

Usage: /usr/bin/python3 make_bench_drawings.py FOLDER [ENTITIES]   (default 200000; half POINTs, half POLYLINEs)
"""
import os
import sys

import ezdxf


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    pairs = (int(sys.argv[2]) if len(sys.argv) > 2 else 200000) // 2
    os.makedirs(folder, exist_ok=True)
    for version, name in (("R12", "bench_r12.dxf"), ("R2000", "bench_r2000.dxf")):
        doc = ezdxf.new(version)
        for k in range(10):
            doc.layers.add("LAYER%d" % k, color=k + 1)
        msp = doc.modelspace()
        for i in range(pairs):
            layer = "LAYER%d" % (i % 10)
            x, y = 500000.0 + i * 0.731, 4000000.0 + (i % 977) * 1.37
            msp.add_point((x, y, 100.0 + i % 50), dxfattribs={"layer": layer})
            msp.add_polyline3d([(x, y, 1.0), (x + 1.5, y + 0.25, 2.0), (x + 3.0, y - 1.0, 3.0)],
                               dxfattribs={"layer": layer})
        doc.saveas(os.path.join(folder, name))


if __name__ == "__main__":
    main()
