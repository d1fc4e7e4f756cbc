#!/usr/bin/env python3
"""Rewrites a NADCON pair (<area>.las, <area>.los) as one NTv2 grid file, so that PROJ reads the
very shifts the device holds.

  nadcon_to_ntv2.py <folder>/<area> <out.gsb>

NADCON: a header record (56 bytes of name, "NADGRD  ", columns, rows, z count, then west longitude,
column step, south latitude, row step and angle, all degrees) and one record a row from south to
north, each (columns + 1) 4-byte words of which the first is unused, the shifts in arc-seconds from
west to east (latitude north positive, longitude west positive). NTv2: 16-byte records, one
subfile, nodes from south to north and in each row from east to west, arc-seconds, west positive.
"""
import struct
import sys


def read_nadcon(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[56:62] != b"NADGRD":
        sys.exit("%s is no NADCON grid" % path)
    columns, rows, _ = struct.unpack("<3i", data[64:76])
    west, dx, south, dy, _ = struct.unpack("<5f", data[76:96])
    record = (columns + 1) * 4
    grid = []
    for r in range(rows):
        start = record * (r + 1) + 4
        grid.append(struct.unpack("<%df" % columns, data[start:start + 4 * columns]))
    return columns, rows, west, dx, south, dy, grid


def main():
    base, out = sys.argv[1], sys.argv[2]
    columns, rows, west, dx, south, dy, lat_shift = read_nadcon(base + ".las")
    _, _, _, _, _, _, lon_shift = read_nadcon(base + ".los")
    east = west + (columns - 1) * dx
    north = south + (rows - 1) * dy

    def text(key, value):
        return key.ljust(8).encode() + value.ljust(8).encode()

    def integer(key, value):
        return key.ljust(8).encode() + struct.pack("<i4x", value)

    def real(key, value):
        return key.ljust(8).encode() + struct.pack("<d", value)

    parts = [integer("NUM_OREC", 11), integer("NUM_SREC", 11), integer("NUM_FILE", 1),
             text("GS_TYPE", "SECONDS"), text("VERSION", "NTv2.0"), text("SYSTEM_F", "NAD27"),
             text("SYSTEM_T", "NAD83"), real("MAJOR_F", 6378206.4), real("MINOR_F", 6356583.8),
             real("MAJOR_T", 6378137.0), real("MINOR_T", 6356752.314),
             text("SUB_NAME", "NADCON"), text("PARENT", "NONE"), text("CREATED", ""), text("UPDATED", ""),
             real("S_LAT", south * 3600.0), real("N_LAT", north * 3600.0), real("E_LONG", -east * 3600.0),
             real("W_LONG", -west * 3600.0), real("LAT_INC", dy * 3600.0), real("LONG_INC", dx * 3600.0),
             integer("GS_COUNT", rows * columns)]
    for r in range(rows):
        for c in reversed(range(columns)):
            parts.append(struct.pack("<4f", lat_shift[r][c], lon_shift[r][c], 0.0, 0.0))
    parts.append(text("END", ""))
    with open(out, "wb") as f:
        f.write(b"".join(parts))


main()
