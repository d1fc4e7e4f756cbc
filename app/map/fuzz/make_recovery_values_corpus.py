#!/usr/bin/env python3
"""Writes the seed corpus of the values-file fuzz target: the field count, the field types, then a
values file as the program writes it (type byte, value by type, little-endian)."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "recovery_values_corpus")
os.makedirs(here, exist_ok=True)


def text(t):
    units = t.encode("utf-16-le", "surrogatepass")
    return b"\0" + struct.pack("<I", len(units) // 2) + units


def seed(name, types, records):
    with open(os.path.join(here, name), "wb") as f:
        f.write(bytes([len(types)]) + bytes(types) + b"".join(records))


seed("every_type", [0, 1, 2, 3, 4, 5, 0], [
    text("Oak \u00e9 \U0001D11E"), b"\1" + struct.pack("<d", 4.5), b"\2\1", b"\3" + struct.pack("<3i", 18, 12, 2026),
    b"\4" + struct.pack("<6i", 18, 12, 2026, 3, 4, 5), b"\5" + struct.pack("<3i", 5, 4, 3), text("x" * 250)])
seed("texts", [0, 0, 0], [text(""), text("Site 7, north"), text("\ud800")])
seed("cut_short", [1, 3], [b"\1" + struct.pack("<d", -0.0), b"\3" + struct.pack("<2i", 1, 2)])
