#!/usr/bin/env python3
"""Makes the real-receiver check data of this folder from gpsd's regression logs.

    make_expected.py [GPSD_SOURCE_DIR]

With the unpacked gpsd 3.22 source tree (Debian source package gpsd 3.22-4.1+deb12u1, fetched with
apt-get source) it first copies the chosen logs of test/daemon here, with a source header and, where
a log is long, only its first epochs. Then, for every capture here, it runs gpsdecode (package
gpsd-clients 3.22) and writes <capture>.expected: one row per cycle that gpsd reported, with the values
the receiver driver must read from the same sentences. Run it again only to change the data; its
output is committed and the tests never run gpsd.

Rows (tab-separated, "-" where gpsd reported nothing):
  time       UTC time of day of the cycle, hh:mm:ss.sss (gpsd's TPV time)
  date       UTC date, yyyy-mm-dd. gpsdecode, which starts without any notion of the current GPS week,
             dates old logs one week-number rollover (1024 weeks) late; the date is corrected by whole
             rollovers until it equals the date the log's own ZDA or RMC gives, and refused otherwise.
  lat lon    degrees, north and east positive
  alt_msl    height above mean sea level (GGA altitude), metres
  alt_hae    ellipsoidal height (altitude plus geoid separation), metres
  fix_status the system's fix status from gpsd's mode and status (see README.md)
  pdop hdop  dilutions of the epoch's last GPGSA, GLGSA or GNGSA, as the receiver printed them
  used       satellites listed as used in all GSA sentences of the epoch
             These three come from the log itself, not from gpsd: gpsdecode sends its SKY report when
             a GSV series ends, which falls inside the next cycle for some receivers and not at all
             in others, so it cannot be paired with a cycle reliably.
  lat_sd lon_sd alt_sd   standard deviations from GST, metres
  course     degrees true (gpsd's track)
  speed_kmh  speed over ground, km/h (gpsd's speed in m/s times 3.6)
  dgps_age dgps_station  age and reference station of differential corrections
"""
import datetime
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = "gpsd 3.22 (Debian source package gpsd 3.22-4.1+deb12u1)"

# capture name -> (log in test/daemon, epochs kept; 0 keeps all)
CAPTURES = {
    "isync.log": ("isync.log", 0),
    "skytraq-dgps.log": ("skytraq-dgps.log", 25),
    "polarx2.log": ("polarx2.log", 0),
    "skytraq.log": ("skytraq.log", 0),
    "nmea-rtk.log": ("nmea-rtk.log", 0),
}

ROLLOVER = datetime.timedelta(weeks=1024)

# gpsd TPV status -> the system's fix status (a fix of mode 2 or 3 without a status is status 1).
GPSD_STATUS_TO_FIX = {1: 1, 2: 3, 3: 5, 4: 4, 5: 1, 6: 1, 7: 1, 8: 1, 9: 1}
# GGA quality -> the system's fix status, the mapping the driver applies.
GGA_QUALITY_TO_FIX = {0: 0, 1: 1, 2: 3, 3: 1, 4: 5, 5: 4, 6: 1, 7: 1, 8: 1}

COLUMNS = ["time", "date", "lat", "lon", "alt_msl", "alt_hae", "fix_status", "pdop", "hdop", "used",
           "lat_sd", "lon_sd", "alt_sd", "course", "speed_kmh", "dgps_age", "dgps_station"]

TIMED = re.compile(r"^\$(?:GP|GN)(GGA|RMC|GLL|ZDA|GST|GNS),")


def sentence_time(line):
    """Time of day in milliseconds of the sentence's time field, or None."""
    m = TIMED.match(line)
    if not m:
        return None
    fields = line.split("*")[0].split(",")
    text = fields[5] if m.group(1) == "GLL" else fields[1]
    if len(text) < 6:
        return None
    seconds = float(text[4:])
    return (int(text[0:2]) * 3600 + int(text[2:4]) * 60) * 1000 + round(seconds * 1000)


def epochs_of(lines):
    """Sentences grouped by time of day: a timed sentence with a new time starts the next group."""
    groups = []
    current = None
    for line in lines:
        t = sentence_time(line)
        if t is not None and t != current:
            current = t
            groups.append((t, []))
        if groups:
            groups[-1][1].append(line)
    return groups


def copy_capture(source_dir, name, log, keep):
    with open(os.path.join(source_dir, "test", "daemon", log), encoding="latin-1", newline="") as f:
        lines = f.read().splitlines()
    header = [l for l in lines if l.startswith("#")]
    data = [l for l in lines if l and not l.startswith("#")]
    note = ""
    if keep:
        groups = epochs_of(data)
        if len(groups) > keep:
            cut = sum(len(g[1]) for g in groups[:keep]) + (len(data) - sum(len(g[1]) for g in groups))
            data = data[:cut]
            note = "# Kept: the first %d of its %d epochs.\n" % (keep, len(groups))
    with open(os.path.join(HERE, name), "w", encoding="latin-1", newline="") as f:
        f.write("# Source: %s, test/daemon/%s\n" % (PACKAGE, log))
        f.write("# Licence: BSD-2-Clause (the gpsd project; see COPYING.gpsd beside this file)\n")
        f.write(note)
        f.write("#\n")
        for l in header:
            f.write(l + "\n")
        for l in data:
            f.write(l + "\r\n")


def log_dates(lines):
    """Time of day in ms -> date from that epoch's ZDA or RMC."""
    dates = {}
    for t, group in epochs_of(lines):
        for line in group:
            fields = line.split("*")[0].split(",")
            try:
                if line[3:6] == "ZDA" and fields[4]:
                    dates[t] = datetime.date(int(fields[4]), int(fields[3]), int(fields[2]))
                elif line[3:6] == "RMC" and len(fields) > 9 and len(fields[9]) == 6:
                    d = fields[9]
                    dates[t] = datetime.date(2000 + int(d[4:6]), int(d[2:4]), int(d[0:2]))
            except ValueError:
                pass
    return dates


def gga_qualities(lines):
    """Time of day in ms -> GGA quality of that epoch's GP-talker GGA."""
    qualities = {}
    for t, group in epochs_of(lines):
        for line in group:
            if line.startswith("$GPGGA,"):
                q = line.split(",")[6]
                if q.isdigit():
                    qualities[t] = int(q)
    return qualities


def gsa_values(lines):
    """Time of day in ms -> (pdop, hdop, satellites used) from that epoch's GSA sentences."""
    values = {}
    for t, group in epochs_of(lines):
        used, dops = 0, None
        for line in group:
            if line[3:6] != "GSA":
                continue
            fields = line.split("*")[0].split(",")
            used += sum(1 for f in fields[3:15] if f)
            if line[1:3] in ("GP", "GL", "GN") and len(fields) > 16:
                dops = (fields[15], fields[16])
        if dops:
            values[t] = (float(dops[0]), float(dops[1]), used)
    return values


def number(value, digits):
    return "-" if value is None else ("%.*f" % (digits, value))


def expected_rows(capture):
    with open(os.path.join(HERE, capture), encoding="latin-1") as f:
        lines = [l.rstrip("\r\n") for l in f if l.startswith("$")]
    dates = log_dates(lines)
    qualities = gga_qualities(lines)
    gsa = gsa_values(lines)
    with open(os.path.join(HERE, capture), "rb") as f:
        decoded = subprocess.run(["gpsdecode"], stdin=f, capture_output=True, check=True).stdout
    rows = []
    gst = {}
    for report in (json.loads(l) for l in decoded.decode().splitlines() if l.startswith("{")):
        cls = report.get("class")
        if cls == "GST" and "time" in report:
            gst[report["time"]] = report
        elif cls == "TPV" and "time" in report:
            rows.append(report)
    out = []
    for tpv in rows:
        stamp = datetime.datetime.strptime(tpv["time"], "%Y-%m-%dT%H:%M:%S.%fZ")
        ms = ((stamp.hour * 60 + stamp.minute) * 60 + stamp.second) * 1000 + stamp.microsecond // 1000
        date = stamp.date()
        if ms in dates:
            while date > dates[ms] and date - dates[ms] >= ROLLOVER:
                date -= ROLLOVER
            if date != dates[ms]:
                sys.exit("%s %s: gpsd's date %s does not match the log's %s" % (capture, tpv["time"], date, dates[ms]))
        mode = tpv.get("mode", 0)
        fix = 0 if mode < 2 else GPSD_STATUS_TO_FIX[tpv.get("status", 1)]
        if ms in qualities and GGA_QUALITY_TO_FIX[qualities[ms]] != fix:
            sys.exit("%s %s: gpsd's fix (mode %d, status %s) disagrees with GGA quality %d"
                     % (capture, tpv["time"], mode, tpv.get("status"), qualities[ms]))
        g = gst.get(tpv["time"], {})
        alt_msl = tpv.get("altMSL")
        sep = tpv.get("geoidSep")
        speed = tpv.get("speed")
        values = {
            "time": "%02d:%02d:%02d.%03d" % (stamp.hour, stamp.minute, stamp.second, stamp.microsecond // 1000),
            "date": date.isoformat(),
            "lat": number(tpv.get("lat"), 9),
            "lon": number(tpv.get("lon"), 9),
            "alt_msl": number(alt_msl, 4),
            "alt_hae": number(tpv.get("altHAE"), 4),
            "fix_status": str(fix),
            "pdop": number(gsa[ms][0], 2) if ms in gsa else "-",
            "hdop": number(gsa[ms][1], 2) if ms in gsa else "-",
            "used": str(gsa[ms][2]) if ms in gsa else "-",
            "lat_sd": number(g.get("lat"), 3),
            "lon_sd": number(g.get("lon"), 3),
            "alt_sd": number(g.get("alt"), 3),
            "course": number(tpv.get("track"), 4),
            "speed_kmh": number(None if speed is None else speed * 3.6, 4),
            "dgps_age": number(tpv.get("dgpsAge"), 1),
            "dgps_station": str(tpv["dgpsSta"]) if "dgpsSta" in tpv else "-",
        }
        out.append("\t".join(values[c] for c in COLUMNS))
    return out


def speed_tolerance(capture):
    """km/h: half the last digit of the RMC knots (gpsd's source) plus half that of the VTG km/h field (the
    driver's), plus gpsd's rounding of m/s to three decimals."""
    knot_digits, kmh_digits = 3, 3
    with open(os.path.join(HERE, capture), encoding="latin-1") as f:
        for line in f:
            fields = line.split("*")[0].split(",")
            if line[3:6] == "RMC" and len(fields) > 7 and "." in fields[7]:
                knot_digits = min(knot_digits, len(fields[7].split(".")[1]))
            if line[3:6] == "VTG" and len(fields) > 7 and "." in fields[7]:
                kmh_digits = min(kmh_digits, len(fields[7].split(".")[1]))
    return 0.5 * 10 ** -knot_digits * 1.852 + 0.5 * 10 ** -kmh_digits + 0.0005 * 3.6


SEEDS = os.path.join(HERE, "..", "..", "fuzz_corpus")


def write_seed(capture, epochs):
    """A fuzz seed: the first epochs of a capture, as the receiver sent them."""
    with open(os.path.join(HERE, capture), encoding="latin-1") as f:
        lines = [l.rstrip("\r\n") for l in f if l.startswith("$")]
    groups = epochs_of(lines)[:epochs]
    os.makedirs(SEEDS, exist_ok=True)
    with open(os.path.join(SEEDS, "gpsd_" + capture.replace(".log", "").replace("-", "_")), "wb") as f:
        for _, group in groups:
            for line in group:
                f.write(line.encode("latin-1") + b"\r\n")


def main():
    if len(sys.argv) > 1:
        for name, (log, keep) in CAPTURES.items():
            copy_capture(sys.argv[1], name, log, keep)
    for capture in CAPTURES:
        write_seed(capture, 3)
    probe = subprocess.run(["gpsdecode", "-V"], capture_output=True, text=True)
    version = (probe.stdout + probe.stderr).strip()
    for capture in CAPTURES:
        rows = expected_rows(capture)
        with open(os.path.join(HERE, capture + ".expected"), "w") as f:
            f.write("# Expected values of %s from %s; made by make_expected.py, do not edit.\n" % (capture, version))
            f.write("# speed_tolerance_kmh %.4f\n" % speed_tolerance(capture))
            f.write("\t".join(COLUMNS) + "\n")
            for row in rows:
                f.write(row + "\n")
        print("%s: %d rows" % (capture, len(rows)))


if __name__ == "__main__":
    main()
