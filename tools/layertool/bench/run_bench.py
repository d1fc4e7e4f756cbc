#!/usr/bin/python3
"""The layer tool's benchmark: each storage read and written by our program ("layertool read",
"layertool load") and by the peer doing the same work in the same run (GDAL's C API through
ogr_peer; sqlite3's own select and insert for AXF; osmium for OpenStreetMap), on the 100,000-feature
files of make_bench_files.py. Each case runs ours and the peer's in turn, RUNS times after one
warm-up pair; a run's time is its whole process's wall time and its memory the process's peak
resident size, as the kernel accounts the finished child. Printed: the median of each and the
median of the pairwise ratios ours/peer.
Usage: run_bench.py BUILD_FOLDER [DATA_FOLDER] [--runs N] [--only WORD]
(BUILD_FOLDER holds a Release build of layertool and ogr_peer; DATA_FOLDER defaults to
BUILD_FOLDER/layer-bench and is filled on first use.)"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RULES = os.path.join(HERE, "..", "..", "..", "data", "program", "osm_rules.txt")
APPENDED = 1000  # AXF rows appended: each is its own transaction, as the storage writes it


def run(argv, stdin_path):
    """Wall seconds and peak KiB of one run; fails loudly when the command does."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.monotonic()
    process = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    error = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if stdin_path:
        stdin.close()
    if process.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (process.returncode, " ".join(argv), error.decode(errors="replace")))
    return seconds, usage.ru_maxrss


def append_inputs(data):
    """The first APPENDED points as a dump and as sqlite3 statements, and the table they go to."""
    dump = os.path.join(data, "append.dump")
    sql = os.path.join(data, "append.sql")
    with open(os.path.join(data, "points.dump")) as source, open(dump, "w") as out_dump, open(sql, "w") as out_sql:
        out_sql.write("CREATE TABLE added(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, "
                      "axf_timestamp datetime, shape_x float, shape_y float, osm_id int, name nvarchar(40), "
                      "height float);\nINSERT INTO geometry_columns VALUES('added', 'added', 'shape', 2, 1, 0);\n")
        features = 0
        for line in source:
            if line.startswith("feature"):
                if features == APPENDED:
                    continue
                features += 1
                _, _, _, vertex, osm_id, name, height = line.rstrip("\n").split("\t")
                x, y, _ = vertex.split(" ")
                out_sql.write("INSERT INTO added(objectid, axf_status, axf_timestamp, shape_x, shape_y, osm_id, name, "
                              "height) VALUES(%s, 1, datetime('now'), %s, %s, %s, '%s', %s);\n" % (
                                  osm_id, x, y, osm_id, name.replace("'", "''"), height))
            out_dump.write(line)
    return dump, sql


def cases(build, data):
    layertool = os.path.join(build, "tools", "layertool", "layertool")
    peer = os.path.join(build, "tools", "layertool", "bench", "ogr_peer")
    out = os.path.join(data, "out")
    d = lambda name: os.path.join(data, name)
    o = lambda name: os.path.join(out, name)
    xyz = ["X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y", "Z_POSSIBLE_NAMES=Z"]
    append_dump, append_sql = append_inputs(data)

    def fresh_out():
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)

    def fresh_jobs():
        fresh_out()
        shutil.copyfile(d("points.axf"), o("ours.axf"))
        shutil.copyfile(d("points.axf"), o("peer.axf"))

    rows = []
    for name, file, options in (("shapefile points", "points.shp", []), ("shapefile lines", "lines.shp", []),
                                ("MIF points", "points.mif", []), ("MIF lines", "lines.mif", []),
                                ("CSV points", "points.csv", xyz), ("DXF points", "points.dxf", []),
                                ("DXF lines", "lines.dxf", [])):
        rows.append(("read " + name, [layertool, "read", d(file)], [peer, "read", d(file)] + options, None, None))
    rows.append(("read AXF points (sqlite3 select)", [layertool, "read", d("points.axf")],
                 ["sqlite3", "-batch", d("points.axf"), "select * from points"], None, None))
    rows.append(("read OSM (osmium export)", [layertool, "--rules", RULES, "read", d("extract.osm")],
                 ["osmium", "export", d("extract.osm"), "-f", "geojsonseq", "-O", "-o", "/dev/null"], None, None))
    for name, dump, kind, driver, file, options in (
            ("shapefile points", "points.dump", "shape", "ESRI Shapefile", "points.shp", []),
            ("shapefile lines", "lines.dump", "shape", "ESRI Shapefile", "lines.shp", []),
            ("MIF points", "points.dump", "mif", "MapInfo File", "points.mif", []),
            ("MIF lines", "lines.dump", "mif", "MapInfo File", "lines.mif", []),
            ("CSV points", "points.dump", "csv", "CSV", "points.csv", ["GEOMETRY=AS_XYZ"])):
        rows.append(("write " + name, [layertool, "load", kind, o("ours_" + file)],
                     [peer, "write", driver, o("peer_" + file)] + options, d(dump), fresh_out))
    rows.append(("append %d AXF points (sqlite3 insert)" % APPENDED, [layertool, "load", "axf", o("ours.axf") + ":added"],
                 ["sqlite3", "-batch", o("peer.axf")], (append_dump, append_sql), fresh_jobs))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("data", nargs="?")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    data = args.data or os.path.join(args.build, "layer-bench")
    if not os.path.exists(os.path.join(data, "extract.osm")):
        subprocess.run([os.path.join(HERE, "make_bench_files.py"), data], check=True)
    print("| case | ours s | peer s | time ours/peer | ours MiB | peer MiB | memory ours/peer |")
    print("|---|---|---|---|---|---|---|")
    for name, ours, peer, stdin, setup in cases(args.build, data):
        if args.only not in name:
            continue
        ours_in, peer_in = stdin if isinstance(stdin, tuple) else (stdin, stdin)
        figures = []
        for index in range(args.runs + 1):
            if setup:
                setup()
            a = run(ours, ours_in)
            b = run(peer, peer_in)
            if index > 0:  # the first pair warms the caches
                figures.append((a, b))
        median = lambda values: statistics.median(values)
        print("| %s | %.3f | %.3f | %.2f | %.1f | %.1f | %.2f |" % (
            name, median([a[0] for a, _ in figures]), median([b[0] for _, b in figures]),
            median([a[0] / b[0] for a, b in figures]), median([a[1] for a, _ in figures]) / 1024,
            median([b[1] for _, b in figures]) / 1024, median([a[1] / b[1] for a, b in figures])), flush=True)


if __name__ == "__main__":
    main()
