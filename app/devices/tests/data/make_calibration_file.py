#!/usr/bin/python3
"""Writes calib_python.bin, a sensor calibration file made with Python's struct module, and checks
that the file reads back with struct to the same numbers.

Run from this folder: /usr/bin/python3 make_calibration_file.py
The tests load the file, and save the same numbers and compare the bytes with it.
The numbers per channel (accelerometer, compass, pressure, temperature) come from values(k).
"""
import struct

TITLES = ("Accelerometer", "Compass", "Pressure", "Temperature")


def values(k):
    """Range, Zero Off, Refr Off (three each), drift 0..8 and the rotation of channel k."""
    rng = [1000.5 + 100 * k, 1150.25 - k, 980.0 + k / 8]
    zero = [300.0 - k, -200.125 + k, 50.0 * (k + 1)]
    refr = [12.0 + k, -7.5, 0.0]
    drift = [0.01 * (k + 1), -0.02, 2147483647.0, 0, 0, 0, 0, 0, k + 0.5]
    rot = [1.0, 0.001 * k, 0.0, -0.001 * k, 1.0, 0.0, 0.0, 0.0, 1.0]
    return rng, zero, refr, drift, rot


def main():
    binary = b""
    text = ""
    for k in range(4):
        rng, zero, refr, drift, rot = values(k)
        binary += struct.pack("<3d3d3d9d9d", *rng, *zero, *refr, *drift, *rot)
    assert len(binary) == 864
    for k in range(4):
        rng, zero, refr, drift, rot = values(k)
        text += TITLES[k] + "\r\n"
        for i, axis in enumerate("XYZ"):
            text += "%s  Range = %10g  Zero Off = %10g  Refr Off = %10g\r\n" % (axis, rng[i], zero[i], refr[i])
        if k <= 1:
            text += "%s  Drift = %10g  %10g  %10g\r\n" % (" ", drift[0], drift[1], drift[2])
            text += "Rot Matrix:\r\n"
            for r in range(3):
                text += "   %10g  %10g  %10g\r\n" % tuple(rot[3 * r:3 * r + 3])
    with open("calib_python.bin", "wb") as out:
        out.write(binary + text.encode("ascii"))
    # Read back with struct: every block gives its numbers again.
    with open("calib_python.bin", "rb") as f:
        data = f.read()
    for k in range(4):
        got = struct.unpack_from("<27d", data, 216 * k)
        rng, zero, refr, drift, rot = values(k)
        assert list(got) == rng + zero + refr + drift + rot, k
    assert data[864:].count(b"Rot Matrix:\r\n") == 2


if __name__ == "__main__":
    main()
