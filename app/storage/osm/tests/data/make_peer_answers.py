#!/usr/bin/env python3
"""Makes the peer answers the OpenStreetMap tests compare the program's map with, from osmium-tool
(Debian osmium-tool 1.15) and PROJ's cct (Debian proj-bin). Run from this folder; the outputs are
committed, so the tests need neither tool.

For each sample S (karlsruhe, karlsruhe-simple, planet, west-oakland, small and its two recodings):
  S.counts   node, way and relation counts from `osmium fileinfo -e`;
  S.dump     `osmium cat -f opl` reduced to ids, coordinates (the file's 7 decimals), tags and refs,
             one element a line in file order; refs to nodes the file does not hold are left out,
             as the program's reader drops them;
  S.layers   per rule of peer_rules.txt, the ids it takes, from `osmium tags-filter -R`; the first
             rule that accepts an element wins, reproduced by filtering out with inverted filters
             (-i) what earlier rules of the same element kind took;
  S.reltags  tags that only relations carry, which must appear nowhere in the program's map.
karlsruhe.utm32 holds every Karlsruhe node in WGS 84 / UTM zone 32N from cct (0.1 mm).

Text escapes in .dump and .reltags: a character outside printable ASCII, and each of % , = and
space, is written %<lowercase hex code point>%.
"""
import os
import re
import subprocess
import tempfile

SAMPLES = {
    "karlsruhe": "karlsruhe.osm.bz2",
    "karlsruhe-simple": "karlsruhe-simple.osm",
    "planet": "planet_10.068,48.135_10.071,48.137.osm",
    "west-oakland": "West-Oakland.osm.bz2",
    "small": "small.osm",
    "small-utf16": "small-utf16.osm",
    "small-latin1": "small-latin1.osm",
}


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def escape(text):
    out = []
    for c in text:
        if 0x21 <= ord(c) <= 0x7E and c not in "%,=":
            out.append(c)
        else:
            out.append("%%%x%%" % ord(c))
    return "".join(out)


def unopl(text):
    return re.sub(r"%([0-9a-fA-F]+)%", lambda m: chr(int(m.group(1), 16)), text)


def parse_tags(field):
    if field == "":
        return []
    return [tuple(unopl(part) for part in pair.split("=", 1)) for pair in field.split(",")]


def tags_text(tags):
    return ",".join(escape(k) + "=" + escape(v) for k, v in tags)


def opl(path):
    """Elements of a file as (kind, id, fields) in file order."""
    for line in run("osmium", "cat", "-f", "opl,add_metadata=false", path).splitlines():
        fields = {}
        head, *rest = line.split(" ")
        for field in rest:
            fields[field[0]] = field[1:]
        yield head[0], int(head[1:]), fields


def dump(path):
    lines, nodes = [], set()
    for kind, ident, f in opl(path):
        if kind == "n":
            nodes.add(ident)
            lines.append("n%d x%s y%s T%s" % (ident, f["x"], f["y"], tags_text(parse_tags(f.get("T", "")))))
        elif kind == "w":
            refs = [int(r[1:]) for r in f.get("N", "").split(",") if r]
            refs = [r for r in refs if r in nodes]
            lines.append("w%d N%s T%s" % (ident, ",".join(map(str, refs)), tags_text(parse_tags(f.get("T", "")))))
    return lines


def relation_only_tags(path):
    others, relations = set(), set()
    for kind, _, f in opl(path):
        (relations if kind == "r" else others).update(parse_tags(f.get("T", "")))
    return sorted(escape(k) + "=" + escape(v) for k, v in relations - others)


def read_rules():
    rules = []
    for line in open("peer_rules.txt", encoding="ascii"):
        name, rest = line.split(":", 1)
        key, rest = rest.split("=", 1)
        value, rest = rest.split(";", 1)
        geometry = int(rest.split(",")[0])
        kind = "n" if geometry == 1 else "w"
        rules.append((name, kind, key if value == "*" else key + "=" + value))
    return rules


def layers(path, tmp):
    rules = read_rules()
    out = []
    for i, (name, kind, expression) in enumerate(rules):
        current = path
        for j, (_, earlier_kind, earlier) in enumerate(rules[:i]):
            if earlier_kind != kind:
                continue
            step = os.path.join(tmp, "step%d_%d.osm" % (i, j))
            run("osmium", "tags-filter", "-R", "-i", "-O", "-f", "osm", "-o", step, current, kind + "/" + earlier)
            current = step
        final = os.path.join(tmp, "rule%d.osm" % i)
        run("osmium", "tags-filter", "-R", "-O", "-f", "osm", "-o", final, current, kind + "/" + expression)
        ids = [str(ident) for k, ident, _ in opl(final) if k == kind]
        out.append("%s %s" % (escape(name), ",".join(ids)))
    return out


def counts(path):
    return ["%s %s" % (what, run("osmium", "fileinfo", "-e", "-g", "data.count." + what, path).strip())
            for what in ("nodes", "ways", "relations")]


def write(name, lines):
    with open(name, "w", encoding="ascii", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    # The derived samples: a "simple" extract of the west of Karlsruhe (ways keep references to
    # nodes outside the box) and the small file recoded.
    run("osmium", "extract", "-s", "simple", "-b", "8.27,48.94,8.41,49.1", "-O", "-f", "osm",
        "-o", "karlsruhe-simple.osm", "karlsruhe.osm.bz2")
    small = open("small.osm", encoding="utf-8").read()
    with open("small-utf16.osm", "wb") as f:
        f.write(b"\xff\xfe" + small.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16-le"))
    with open("small-latin1.osm", "wb") as f:
        f.write(small.replace('encoding="UTF-8"', 'encoding="ISO-8859-1"').encode("latin-1"))

    with tempfile.TemporaryDirectory() as tmp:
        for name, path in SAMPLES.items():
            # osmium reads the recodings only as UTF-8: their answers are the small file's.
            source = "small.osm" if name.startswith("small") else path
            write(name + ".counts", counts(source))
            write(name + ".dump", dump(source))
            write(name + ".layers", layers(source, tmp))
            write(name + ".reltags", relation_only_tags(source))

    lonlat = [(ident, f["x"], f["y"]) for kind, ident, f in opl("karlsruhe.osm.bz2") if kind == "n"]
    converted = run("cct", "-d", "4", "+proj=utm", "+zone=32", "+ellps=WGS84",
                    input="".join("%s %s 0 0\n" % (x, y) for _, x, y in lonlat)).splitlines()
    write("karlsruhe.utm32", ["%d %s %s" % (ident, *line.split()[:2]) for (ident, _, _), line in zip(lonlat, converted)])


if __name__ == "__main__":
    main()
