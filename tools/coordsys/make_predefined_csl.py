#!/usr/bin/python3
"""Writes the delivered coordinate-system list "Predefined.csl" from PROJ's EPSG database:

    /usr/bin/python3 tools/coordsys/make_predefined_csl.py [OUTPUT]

OUTPUT defaults to data/program/Predefined.csl. The file is in the device's ANSI code page
(Windows-1252), one system a line, each line its WKT, ";" and a line feed. The transformation each
datum took is printed. Needs python3-pyproj (Debian's, on Debian's proj.db).
"""

import os
import sys
import warnings

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import predefined_systems  # noqa: E402

MAX_LINE_BYTES = 2047


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "program", "Predefined.csl")
    warnings.simplefilter("ignore")
    data = bytearray()
    taken = {}
    for name, code in predefined_systems.SYSTEMS:
        line, operation = predefined_systems.system_line(name, code)
        encoded = (line + ";\n").encode("cp1252")
        if len(encoded) > MAX_LINE_BYTES:
            raise SystemExit("%s: %d bytes, over the line limit" % (name, len(encoded)))
        data += encoded
        taken.setdefault(operation, []).append(code)
    with open(output + ".tmp", "wb") as f:
        f.write(data)
    os.replace(output + ".tmp", output)
    for operation, codes in sorted(taken.items()):
        print("%s: EPSG:%s" % (operation, ",".join(str(c) for c in codes[:4]) + (",..." if len(codes) > 4 else "")))
    print("%d systems, %d bytes in %s" % (len(predefined_systems.SYSTEMS), len(data), output))


if __name__ == "__main__":
    main()
