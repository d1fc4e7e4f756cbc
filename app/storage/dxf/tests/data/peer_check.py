#!/usr/bin/python3
"""Peers read what we write: each fixture is rewritten by our library (dxf_rewrite), then
- ezdxf reads the rewrite, its audit finds no error, and its reading (entities, layers, coordinates, texts)
  equals its reading of the source;
- GDAL's ogrinfo lists the same features for the rewrite as for the source, with inline blocks and with
  DXF_INLINE_BLOCKS FALSE (the INSERT attributes). GDAL reads no binary DXF, so a binary source is compared
  through its ASCII twin.

Usage: /usr/bin/python3 peer_check.py DXF_REWRITE WORK_FOLDER [REPORT]. Exits 1 on any difference.
"""
import json
import os
import re
import subprocess
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_fixtures import reading  # noqa: E402

FIXTURES = [("r12.dxf", "r12.dxf"), ("r2000.dxf", "r2000.dxf"), ("r12_bin.dxf", "r12.dxf"),
            ("r2000_bin.dxf", "r2000.dxf"), ("r2000_cr.dxf", "r2000.dxf"), ("gdal.dxf", "gdal.dxf")]
TOLERANCE = 1e-6
NUMBER = re.compile(r"-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?")


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return abs(float(a) - float(b)) <= TOLERANCE
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def tuples(wkt):
    """The coordinate tuples of a WKT geometry, each padded to three values (a missing z is 0)."""
    out = []
    for group in re.findall(r"[-\d.eE+]+(?: [-\d.eE+]+)+", wkt):
        values = [float(v) for v in group.split()]
        out.append(values + [0.0] * (3 - len(values)))
    return out


def ogr_features(path, inline_blocks):
    command = ["ogrinfo", "-ro", "-al", "-q", path]
    if not inline_blocks:
        command[1:1] = ["--config", "DXF_INLINE_BLOCKS", "FALSE"]
    result = subprocess.run(command, capture_output=True, text=True)
    features, current = [], None
    for line in result.stdout.splitlines():
        line = line.strip()
        if line.startswith("OGRFeature"):
            current = {"fields": {}, "geometry": []}
            features.append(current)
        elif current is None or not line:
            continue
        elif " = " in line and "(" in line.split(" = ")[0]:
            name, value = line.split(" = ", 1)
            # Subclass markers differ by design: ARC and TEXT always write theirs.
            if not name.startswith("SubClasses"):
                current["fields"][name] = value
        elif re.match(r"^[A-Z]+( Z)? ?\(", line) or line.startswith("POINT"):
            current["geometry"] = tuples(line)
    return features


def compare_ogr(source, ours, inline_blocks):
    a, b = ogr_features(source, inline_blocks), ogr_features(ours, inline_blocks)
    if len(a) != len(b):
        return "feature count %d vs %d" % (len(a), len(b))
    for i, (x, y) in enumerate(zip(a, b)):
        if x["fields"] != y["fields"]:
            return "feature %d fields %s vs %s" % (i, x["fields"], y["fields"])
        if not same(x["geometry"], y["geometry"]):
            return "feature %d geometry differs" % i
    return None


def main():
    tool, work = sys.argv[1], sys.argv[2]
    report_path = sys.argv[3] if len(sys.argv) > 3 else None
    os.makedirs(work, exist_ok=True)
    lines, failed = [], False
    for name, twin in FIXTURES:
        source = os.path.join(HERE, name)
        ours = os.path.join(work, "rewritten_" + name)
        subprocess.run([tool, source, ours], check=True)
        doc = ezdxf.readfile(ours)
        audit = doc.audit()
        with open(source + ".json" if os.path.exists(source + ".json") else os.path.join(HERE, twin + ".json")) as f:
            expected = json.load(f)
        ok_reading = same(json.loads(json.dumps(reading(doc))), expected)
        problems = []
        if audit.errors:
            problems.append("ezdxf audit: %s" % "; ".join(e.message for e in audit.errors))
        if not ok_reading:
            problems.append("ezdxf reading differs from the source's")
        for inline in (True, False):
            difference = compare_ogr(os.path.join(HERE, twin), ours, inline)
            if difference:
                problems.append("ogrinfo%s: %s" % ("" if inline else " DXF_INLINE_BLOCKS=FALSE", difference))
        entities = len(list(doc.modelspace()))
        features = len(ogr_features(ours, True))
        status = "ok" if not problems else "DIFFERS: " + " | ".join(problems)
        lines.append("%-16s ezdxf %2d entities, audit %d errors %d fixes; ogrinfo %2d features: %s"
                     % (name, entities, len(audit.errors), len(audit.fixes), features, status))
        failed = failed or bool(problems)
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if report_path:
        with open(report_path, "w") as out:
            out.write(text)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
