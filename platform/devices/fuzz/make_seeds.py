#!/usr/bin/python3
"""Writes the seed corpus of the stream reply fuzzer: four bytes of output capacity (little-endian),
then reply bytes as the simulated sensor board sends them: a 12-byte compass reading, a 6-byte
reading, a bare result, a 20-byte accelerometer record, a short frame and one longer than its
capacity."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "stream_reply")
os.makedirs(out, exist_ok=True)


def reply(result, payload):
    return struct.pack("<iI", result, len(payload)) + payload


seeds = {
    "compass_int32.bin": struct.pack("<I", 12) + reply(1, struct.pack("<3i", 1300, 800, 850)),
    "compass_int16.bin": struct.pack("<I", 6) + reply(1, struct.pack("<3h", -17200, 21700, 21150)),
    "power_ok.bin": struct.pack("<I", 0) + reply(1, b""),
    "failed.bin": struct.pack("<I", 12) + reply(0, b""),
    "accel_record.bin": struct.pack("<I", 20) + reply(1, struct.pack("<3h", -5, 6, -1000) + bytes(14)),
    "short_frame.bin": struct.pack("<I", 12) + reply(1, struct.pack("<3i", 1, 2, 3))[:10],
    "oversized.bin": struct.pack("<I", 2) + reply(1, struct.pack("<3h", 1, 2, 3)),
    "request.bin": struct.pack("<I", 12) + struct.pack("<II", 0x42F3C, 1) + b"\x01" + struct.pack("<I", 0),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
