#!/usr/bin/python3
"""Writes the serial device fixtures: the sentences of the device tests with their checksums, the
scripts of tools/simdevice and the seed corpora of the protocol fuzz targets.

The checksums are computed here, on their own (XOR of the bytes between "$" and "*", two upper-case
hexadecimal digits), not by the program's code. Run from anywhere: paths are relative to this file.

  device_cases.txt                  one case a line: kind, name, the bytes with \\r \\n \\\\ \\xHH escapes
  tools/simdevice/scripts/*.txt     the good readings of each kind, as the device sends them
  app/devices/fuzz/corpus/<kind>/*  every case, one file each
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", ".."))


def checked(body):
    """'$' + body + '*' + checksum."""
    total = 0
    for b in body.encode("latin-1"):
        total ^= b
    return "$%s*%02X" % (body, total)


def wrong(sentence):
    """The sentence with its checksum digits changed."""
    star = sentence.rindex("*")
    value = int(sentence[star + 1:star + 3], 16) ^ 0x01
    return "%s*%02X" % (sentence[:star], value)


def status_word(protocol=0, azimuth=0, position=0, antenna=0, accessory=0, depth_type=0, battery=0, volume=0):
    return "%X" % ((protocol << 29) | (azimuth << 20) | (position << 16) | (antenna << 12) | (accessory << 8)
                   | (depth_type << 7) | (battery << 4) | (volume << 2))


RD = lambda *fields: checked(",".join(("RD8K",) + fields)) + "\r\n"
TP = lambda *fields: checked(",".join(("PRNGF",) + fields)) + "\r\n"

# (kind, name, bytes, good) - good readings also go into the simulator's scripts.
CASES = [
    ("rd8000", "layout11_status_zero",
     RD("1", "1", "12", "1", "33000", "7", "0", "1.25", "62.5", "0.125", "45", "78", "30"), True),
    ("rd8000", "layout11_status_fields",
     RD("1", "1", "13", "8", "8192", "9",
        status_word(protocol=3, azimuth=300, position=2, antenna=6, accessory=8, depth_type=1, battery=3, volume=2),
        "2.5", "", "1.5", "", "40", "12", "extra", "more"), True),
    ("rd8000", "layout11_status_clamped", RD("1", "1", "1", "13", "1", "2", "FFFFFFFF"), True),
    ("rd8000", "position_9", RD("1", "1", "", "", "", "", status_word(position=9)), True),
    ("rd8000", "position_6", RD("1", "1", "", "", "", "", status_word(position=6)), True),
    ("rd8000", "position_13", RD("1", "1", "", "", "", "", status_word(position=13)), True),
    ("rd8000", "layout22",
     RD("2", "2", "ignored", "17", "FF", "512Hz", "40", "88", "S", "N", "m", "1.2", "mA", "", "A", "0.5", "", "70",
        "extra"), True),
    ("rd8000", "layout22_avoidance", RD("2", "2", "", "18", "AVOIDANCE", "33kHz", "", " ", "L", "X"), True),
    ("rd8000", "other_layout", RD("1", "2", "a", "b"), True),
    # A damaged sentence, one without "*", and a false start: each is dropped and the next one read.
    ("rd8000", "bad_checksum_then_good",
     wrong(RD("1", "1", "99").rstrip("\r\n")) + "\r\n" + "$RD8K,1,1,98\r\n" + "$RD8KX,1,1,97*00\r\n"
     + RD("1", "1", "20"), False),
    ("vlocpro", "loc", "LOG1,LOC,12,33,1200,450,0,1\r\n", True),
    ("vlocpro", "lfff_spaces", "LOG2,LFFF,3,8 192,1 500,20,5,0,x y\r\n", True),
    ("vlocpro", "pcm", "LOG3,PCM,4,900,12,7\r\n", True),
    ("vlocpro", "cps", "LOG4,CPS,5,950,'13'\r\n", True),
    ("vlocpro", "acvg", "LOG5,ACVG,6,71,0\r\n", True),
    ("vlocpro", "cips", "LOG6,CIPS,7,1,,3\r\n", True),
    ("vlocpro", "unknown_mode", "LOG7,WIDGET,8,9\r\n", True),
    ("vlocpro", "empty_mode", "noise LOG8,,9,10\r\n", False),
    ("marker", "gas", "HL,0001,20250114,2,Gas\r\n01,02,Depth :  1.25 m\r\n01,03,Frequency: 83.0 kHz\r\n", True),
    ("marker", "colon_in_value", "HL,0002,20250114,1,Telecom\r\n01,02,Time: 12:30:05\r\n", True),
    ("marker", "continuation",
     "HL,0003,20250114,4,Water\r\n01,02,Note: first\r\n01,02,second,part\r\n01,03,Empty:\r\n01,03,tail\r\n",
     True),
    ("marker", "empty_line", "HL,0004,20250114,3,Power\r\n01,02,Depth: 2\r\n\r\n01,03,Kind: cable\r\n", True),
    ("marker", "count_50", "HL,0005,20250114,50,Big\r\n" + "01,02,Line: x\r\n" * 50, False),
    ("marker", "no_name", "HL,0006,20250114,1,\r\n01,02,Depth: 3\r\n", False),
    ("trupulse", "hv_feet", TP("HV", "10", "F", "45.2", "D", "-2.5", "D", "10.0", "F"), True),
    ("trupulse", "hv_yards", TP("HV", "10", "Y", "45.2", "G"), True),
    ("trupulse", "hv_metres", TP("HV", "10", "M", "123.5", "D"), True),
    ("trupulse", "odd_mode", TP("AH", "10", "M", "1", "D"), True),
    ("trupulse", "empty_value", TP("HT", "", "M", "2.5", "Y", "1", "Q", "4", "I", "5", "C"), True),
    ("trupulse", "bad_checksum_then_good",
     wrong(TP("HV", "99", "M").rstrip("\r\n")) + "\r\n" + TP("HV", "7", "M", "8", "D"), False),
]


def escape(data):
    out = []
    for ch in data:
        if ch == "\r":
            out.append("\\r")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x20 or ord(ch) > 0x7E:
            out.append("\\x%02X" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def main():
    with open(os.path.join(HERE, "device_cases.txt"), "w", newline="\n") as f:
        f.write("# Written by make_device_fixtures.py: kind, case name, the bytes the device sends.\n")
        for kind, name, data, _ in CASES:
            f.write("%s %s %s\n" % (kind, name, escape(data)))
    scripts = os.path.join(ROOT, "tools", "simdevice", "scripts")
    os.makedirs(scripts, exist_ok=True)
    for kind in ("rd8000", "vlocpro", "marker", "trupulse"):
        with open(os.path.join(scripts, kind + ".txt"), "wb") as f:
            f.write("".join(d for k, _, d, good in CASES if k == kind and good).encode("latin-1"))
        corpus = os.path.join(ROOT, "app", "devices", "fuzz", "corpus", kind)
        os.makedirs(corpus, exist_ok=True)
        for k, name, data, _ in CASES:
            if k == kind:
                with open(os.path.join(corpus, name), "wb") as f:
                    f.write(data.encode("latin-1"))


if __name__ == "__main__":
    main()
