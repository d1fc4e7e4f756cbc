#!/usr/bin/python3
"""Peers read our DXF jobs: the job writer makes site.dxf (points, a line and an area with values,
one feature deleted, values rewritten, a value holding a line break) and export.dxf (a CSV survey job
exported), then
- GDAL's ogrinfo (with DXF_INLINE_BLOCKS FALSE) lists each feature's layer, geometry and, for the
  attribute INSERTs, their BlockAttributes;
- ezdxf lists every entity of model space: POINT locations, 3-D polyline vertices, and each INSERT's
  block name with the tag and text of its ATTRIBs.
Their readings, normalised, must equal job_peer_check.txt (committed; remade with --update). GDAL's
warnings, ezdxf's audit findings and a file mixing line ends are part of the reading, so none may appear.

Usage: /usr/bin/python3 job_peer_check.py JOB_WRITER WORK_FOLDER [--update]
"""
import os
import re
import shutil
import subprocess
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "job_peer_check.txt")
NUMBER = re.compile(r"-?\d+\.\d+")


def rounded(text):
    """Numbers to 6 decimals, so the report does not depend on a peer's number formatting."""
    return NUMBER.sub(lambda m: "%.6f" % float(m.group(0)), text)


def ogr_reading(path):
    run = subprocess.run(["ogrinfo", "--config", "DXF_INLINE_BLOCKS", "FALSE", "-ro", "-al", "-q", path],
                         check=True, capture_output=True, text=True)
    out = run.stdout
    lines = ["  ogrinfo says: " + line for line in run.stderr.splitlines() if line.strip()]
    for raw in out.splitlines():
        line = raw.strip()
        if line.startswith("OGRFeature"):
            lines.append("feature")
        elif line.startswith(("Layer (String) =", "BlockName (String) =", "BlockAttributes (StringList) =")):
            lines.append("  " + line)
        elif re.match(r"^(POINT|LINESTRING|POLYGON|MULTI)", line):
            lines.append("  " + rounded(line))
    return lines


def point(p):
    return "(%.6f %.6f %.6f)" % (p[0], p[1], p[2])


def ezdxf_reading(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    lines = ["  audit: %s" % e.message for e in auditor.errors]
    with open(path, "rb") as f:
        if b"\r" in f.read():
            lines.append("  line ends: CR found")
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POINT":
            lines.append("POINT %s %s" % (e.dxf.layer, point(e.dxf.location)))
        elif kind == "POLYLINE":
            flags = "3d" if e.is_3d_polyline else "2d"
            closed = " closed" if e.is_closed else ""
            lines.append("POLYLINE %s %s%s %s" % (e.dxf.layer, flags, closed,
                                                  " ".join(point(v.dxf.location) for v in e.vertices)))
        elif kind == "INSERT":
            lines.append("INSERT %s %s at %s" % (e.dxf.layer, e.dxf.name, point(e.dxf.insert)))
            for a in e.attribs:
                lines.append("  ATTRIB %s=%s at %s" % (a.dxf.tag, a.dxf.text, point(a.dxf.insert)))
        else:
            lines.append("%s %s" % (kind, e.dxf.layer))
    lines.append("blocks: " + " ".join(sorted(b.name for b in doc.blocks if not b.name.startswith("*"))))
    return lines


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    writer, work = sys.argv[1], sys.argv[2]
    update = "--update" in sys.argv[3:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([writer, work], check=True)
    report = []
    for name in ("site.dxf", "export.dxf"):
        path = os.path.join(work, name)
        report.append("== %s: ogrinfo" % name)
        report += ogr_reading(path)
        report.append("== %s: ezdxf" % name)
        report += ezdxf_reading(path)
    text = "\n".join(report) + "\n"
    if update:
        with open(EXPECTED, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    with open(EXPECTED, encoding="utf-8") as f:
        expected = f.read()
    if text != expected:
        with open(os.path.join(work, "job_peer_check.txt"), "w", encoding="utf-8") as f:
            f.write(text)
        import difflib
        sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), text.splitlines(True),
                                                   "expected", "peers now"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
