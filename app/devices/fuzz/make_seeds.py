#!/usr/bin/python3
"""Writes the seed corpus of the calibration fuzzer from ../tests/data/calib_python.bin:
the whole file, its binary part alone, one byte short, and an empty file."""
import os

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "tests", "data", "calib_python.bin"), "rb") as f:
    whole = f.read()
out = os.path.join(here, "corpus", "calibration")
os.makedirs(out, exist_ok=True)
for name, data in (("whole.bin", whole), ("binary_part.bin", whole[:864]), ("one_short.bin", whole[:863]),
                   ("empty.bin", b"")):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
