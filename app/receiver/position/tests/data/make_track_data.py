#!/usr/bin/env python3
"""Builds the recorded tracks that the simulated receiver replays in the position tests, and the
UTM zone 33N coordinates that PROJ gives for the positions as the sentences write them.

  static.nmea  10 epochs of a static occupation with centimetre scatter (5 epochs a second)
  moving.nmea  40 epochs moving 2 m an epoch towards north-east
  *.expected   per epoch: UTC time of GGA, easting, northing, ellipsoidal height (cs2cs EPSG:4979 -> EPSG:32633)

Run from this folder: ./make_track_data.py (needs cs2cs of PROJ).
"""
import math
import subprocess

RATE = 5
START = 10 * 3600  # 10:00:00 UTC, 1 June 2026
LAT0, LON0 = 46.0512345, 14.5054321
ALT, SEP = 295.125, 47.125


def checksum(body):
    value = 0
    for ch in body:
        value ^= ord(ch)
    return "%02X" % value


def sentence(body):
    return "$%s*%s" % (body, checksum(body))


def nmea_time(seconds):
    h = int(seconds // 3600)
    m = int(seconds // 60) % 60
    s = seconds - h * 3600 - m * 60
    return "%02d%02d%05.2f" % (h, m, s)


def nmea_angle(value, width):
    hemisphere_positive = value >= 0
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60.0
    return "%0*d%09.6f" % (width, degrees, minutes), hemisphere_positive


def epoch(seconds, lat, lon, course, speed_ms):
    t = nmea_time(seconds)
    lat_text, north = nmea_angle(lat, 2)
    lon_text, east = nmea_angle(lon, 3)
    knots = speed_ms * 3600 / 1852
    lines = [
        sentence("GPGGA,%s,%s,%s,%s,%s,4,11,0.9,%.3f,M,%.3f,M,1.0,0012"
                 % (t, lat_text, "N" if north else "S", lon_text, "E" if east else "W", ALT, SEP)),
        sentence("GPZDA,%s,01,06,2026,00,00" % t),
        sentence("GPGSA,A,3,02,05,12,15,24,25,29,67,68,77,,,1.8,0.9,1.6"),
        sentence("GPGST,%s,0.012,0.010,0.007,90.0,0.007,0.010,0.020" % t),
        sentence("GPVTG,%.1f,T,,M,%.3f,N,%.3f,K,D" % (course, knots, speed_ms * 3.6)),
        sentence("PZEBR,SGP,10,2,48,62,47.0,41.0,0.0,U,0,5,121,35,44.0,38.0,0.0,U,0,12,201,71,49.0,44.0,0.0,U,0,"
                 "15,275,22,40.0,33.0,0.0,U,0,18,318,8,31.0,0.0,0.0,0,0,24,87,17,38.0,31.0,0.0,U,0,25,160,48,46.0,"
                 "40.0,0.0,U,0,29,240,54,47.0,42.0,0.0,U,0,37,140,31,39.0,0.0,0.0,0,0,49,165,34,41.0,0.0,0.0,0,0"),
        sentence("PZEBR,SGL,4,3,55,42,45.0,39.0,0.0,U,0,4,110,66,48.0,43.0,0.0,U,0,13,300,27,41.0,35.0,0.0,U,0,"
                 "22,12,5,29.0,0.0,0.0,0,0"),
        sentence("PZEBR,VEC,3,11,1.8,%.3f,%.3f,0.000,0.010,0.010,0.020,0.000,0.000,0.000,0"
                 % (speed_ms * math.sin(math.radians(course)), speed_ms * math.cos(math.radians(course)))),
    ]
    return t, lat_text, north, lon_text, east, lines


def degrees(text, positive, width):
    value = int(text[:width]) + float(text[width:]) / 60.0
    return value if positive else -value


def write(name, epochs, comment):
    expected_in = []
    with open(name + ".nmea", "w", newline="\n") as log:
        log.write("# %s\n# Source: make_track_data.py (synthetic, the simulated receiver's sentence set)\n" % comment)
        for t, lat_text, north, lon_text, east, lines in epochs:
            log.write("\n".join(lines) + "\n")
            # The position exactly as the sentence writes it, in degrees with full precision.
            expected_in.append((t, "%.12f %.12f %.3f" % (degrees(lat_text, north, 2), degrees(lon_text, east, 3),
                                                         ALT + SEP)))
    result = subprocess.run(["cs2cs", "-f", "%.6f", "EPSG:4979", "EPSG:32633"], input="\n".join(
        line for _, line in expected_in) + "\n", capture_output=True, text=True, check=True)
    with open(name + ".expected", "w", newline="\n") as out:
        out.write("# time easting northing height (cs2cs -f %.6f EPSG:4979 EPSG:32633 of the GGA positions)\n")
        for (t, _), line in zip(expected_in, result.stdout.strip().split("\n")):
            out.write("%s %s\n" % (t, " ".join(line.split())))


# Static occupation: scatter of a few centimetres around the start point (deterministic pattern).
scatter = [(0, 0), (2, -1), (-1, 3), (3, 2), (-2, -3), (1, 1), (-3, 0), (0, -2), (2, 3), (-1, -2)]
static = []
for i, (dn, de) in enumerate(scatter):
    lat = LAT0 + dn * 0.01 / 111132.0
    lon = LON0 + de * 0.01 / (111320.0 * math.cos(math.radians(LAT0)))
    static.append(epoch(START + i / RATE, lat, lon, 0.0, 0.0))
write("static", static, "Static occupation, 10 epochs at 5 Hz, RTK fixed")

# Moving track: 2 m an epoch at azimuth 45 degrees.
moving = []
for i in range(40):
    d = 2.0 * i
    lat = LAT0 + d * math.cos(math.radians(45)) / 111132.0
    lon = LON0 + d * math.sin(math.radians(45)) / (111320.0 * math.cos(math.radians(LAT0)))
    moving.append(epoch(START + 60 + i / RATE, lat, lon, 45.0, 10.0))
write("moving", moving, "Moving north-east 2 m an epoch, 40 epochs at 5 Hz, RTK fixed")
