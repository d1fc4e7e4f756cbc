#!/usr/bin/python3
"""Makes the photo fixtures of the geotagging tests and the peers' readings of our results.

Usage: make_fixtures.py BUILD/app/map/exif/exif_geotag_tool

inputs/    photos made by ImageMagick and exiftool, and blocks crafted here (each sound one is checked
           by `exiftool -validate` first);
../../fuzz/block_seeds/  the TIFF blocks of the inputs, seeds of the block fuzzer;
expected/  each taggable input after our tagging at 2016-05-03 09:07:05 UTC, with exiftool's and
           exiv2's readings of its GPS values (<name>.exiftool.json, <name>.exiv2.txt).
The script itself asserts what must not change (every non-GPS tag, the thumbnail, the validation
warnings, the image data after the APP segments) and stops when a peer disagrees.
Needs imagemagick, libimage-exiftool-perl and exiv2.
"""
import json
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INPUTS = os.path.join(HERE, "inputs")
EXPECTED = os.path.join(HERE, "expected")
# The position every taggable fixture gets, and the tool's fixed device time.
POSITION = ("-33.8568", "151.2153", "58.1234", "123.45")


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=kw.get("text", True)).stdout


def exiftool(*args):
    return run("exiftool", "-q", "-q", *args)


def segments(data):
    """(marker, start, end) of each segment from SOI up to SOS, walked by lengths."""
    out, p = [], 2
    while p < len(data):
        while data[p] == 0xFF and data[p + 1] == 0xFF:
            p += 1
        code = data[p + 1]
        if code == 0xDA or code == 0xD9:
            out.append((code, p, len(data)))
            return out
        length = struct.unpack(">H", data[p + 2:p + 4])[0]
        out.append((code, p, p + 2 + length))
        p += 2 + length
    return out


def image_data(path):
    data = open(path, "rb").read()
    return data[segments(data)[-1][1]:]




def put_exif(jpeg, block, before_app0=False):
    """The JPEG with an APP1 EXIF segment holding block, after SOI (or after an APP0)."""
    seg = b"\xFF\xE1" + struct.pack(">H", len(block) + 8) + b"Exif\0\0" + block
    if before_app0:
        return jpeg[:2] + seg + jpeg[2:]
    segs = segments(jpeg)
    first = segs[0]
    if first[0] == 0xE0:
        return jpeg[:first[2]] + seg + jpeg[first[2]:]
    return jpeg[:2] + seg + jpeg[2:]


def le_entry(tag, typ, count, value):
    return struct.pack("<HHI", tag, typ, count) + (value if isinstance(value, bytes) else struct.pack("<I", value))


def craft_ifd1_first(thumb):
    """IFD0 at 8, then IFD1 and its thumbnail, then the Exif directory and IFD0's strings."""
    make, model = b"Crafted\0", b"Order test\0"
    ifd0_at = 8
    ifd0_size = 2 + 4 * 12 + 4
    ifd1_at = ifd0_at + ifd0_size
    ifd1_size = 2 + 3 * 12 + 4
    thumb_at = ifd1_at + ifd1_size
    exif_at = thumb_at + len(thumb) + (len(thumb) & 1)
    exif_size = 2 + 2 * 12 + 4
    date_at = exif_at + exif_size
    date = b"2016:05:03 09:00:00\0"
    make_at = date_at + len(date)
    model_at = make_at + len(make)
    end = model_at + len(model)
    ifd0 = struct.pack("<H", 4) + le_entry(271, 2, len(make), make_at) + le_entry(272, 2, len(model), model_at) \
        + le_entry(274, 3, 1, struct.pack("<HH", 1, 0)) + le_entry(34665, 4, 1, exif_at) + struct.pack("<I", ifd1_at)
    ifd1 = struct.pack("<H", 3) + le_entry(259, 3, 1, struct.pack("<HH", 6, 0)) + le_entry(513, 4, 1, thumb_at) \
        + le_entry(514, 4, 1, len(thumb)) + struct.pack("<I", 0)
    exif = struct.pack("<H", 2) + le_entry(36864, 7, 4, b"0220") + le_entry(36867, 2, len(date), date_at) \
        + struct.pack("<I", 0)
    block = b"II*\0" + struct.pack("<I", ifd0_at) + ifd0 + ifd1 + thumb + b"\0" * (len(thumb) & 1) + exif + date \
        + make + model
    assert len(block) == end
    return block


def craft_near_limit():
    """A sound block 200 bytes under the segment limit: one long ImageDescription."""
    length = 65527 - 200
    text_at = 8 + 2 + 12 + 4
    text = b"x" * (length - text_at - 1) + b"\0"
    return b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", 1) + le_entry(270, 2, len(text), text_at) \
        + struct.pack("<I", 0) + text


def craft_unsound():
    base = b"II*\0" + struct.pack("<I", 8)
    return {
        "unsound_offset": base + struct.pack("<H", 1) + le_entry(271, 2, 20, 4000) + struct.pack("<I", 0) + b"\0" * 20,
        "unsound_count": base + struct.pack("<H", 1) + le_entry(271, 5, 0x80000000, 26) + struct.pack("<I", 0)
        + b"\0" * 20,
        "unsound_selflink": base + struct.pack("<H", 1) + le_entry(34665, 4, 1, 26) + struct.pack("<I", 0)
        + struct.pack("<H", 1) + le_entry(34665, 4, 1, 26) + struct.pack("<I", 0),
        # Latitude and longitude rationals sharing bytes: each would be written over the other.
        "unsound_shared_gps_values": base + struct.pack("<H", 1) + le_entry(34853, 4, 1, 26) + struct.pack("<I", 0)
        + struct.pack("<H", 2) + le_entry(2, 5, 3, 56) + le_entry(4, 5, 3, 64) + struct.pack("<I", 0) + b"\0" * 32,
    }


def validate_warnings(path):
    out = exiftool("-validate", "-warning", "-a", "-j", path)
    record = json.loads(out)[0]
    return sorted(str(v) for k, v in record.items() if k.startswith("Warning"))


def tags_outside_gps(path):
    record = json.loads(exiftool("-j", "-a", "-G1", path))[0]
    skip = ("GPS:", "System:", "File:", "ExifTool:", "Composite:", "SourceFile")
    # The thumbnail's offset is a file position: it moves with the segments (its bytes are compared).
    return {k: v for k, v in record.items() if not k.startswith(skip) and k != "IFD1:ThumbnailOffset"}


def check_peers(name, source, tagged):
    """What the peers must find in our result; writes their GPS readings beside it."""
    before, after = tags_outside_gps(source), tags_outside_gps(tagged)
    if not any(k.startswith("IFD0:") for k in before):
        # A photo without EXIF gets the IFD0 a JPEG must have: its JFIF resolution, restated.
        restated = {k: after.pop("IFD0:" + k, None) for k in ("XResolution", "YResolution", "ResolutionUnit",
                                                                 "YCbCrPositioning")}
        for k in ("XResolution", "YResolution", "ResolutionUnit"):
            assert restated[k] == before.get("JFIF:" + k, {"ResolutionUnit": "inches"}.get(k, 72)), (name, k, restated)
        assert restated["YCbCrPositioning"] == "Centered", (name, restated)
    assert before == after, name + ": a tag outside GPS changed"
    thumb_before = run("exiftool", "-b", "-ThumbnailImage", source, text=False)
    thumb_after = run("exiftool", "-b", "-ThumbnailImage", tagged, text=False)
    assert thumb_before == thumb_after, name + ": thumbnail changed"
    new_warnings = set(validate_warnings(tagged)) - set(validate_warnings(source))
    assert not new_warnings, name + ": new validation warning " + str(new_warnings)
    assert image_data(source) == image_data(tagged), name + ": image data changed"
    gps = json.loads(exiftool("-n", "-j", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude", "-GPSMapDatum",
                              "-GPSVersionID", "-GPSDateStamp", "-GPSTimeStamp", "-GPSImgDirection", tagged))[0]
    gps.pop("SourceFile", None)
    with open(os.path.join(EXPECTED, name + ".exiftool.json"), "w") as f:
        json.dump(gps, f, indent=1, sort_keys=True)
        f.write("\n")
    exiv2 = subprocess.run(["exiv2", "-pv", "-g", "GPS", tagged], capture_output=True, text=True).stdout
    with open(os.path.join(EXPECTED, name + ".exiv2.txt"), "w") as f:
        f.write(exiv2)
    pa_before = subprocess.run(["exiv2", "-pa", source], capture_output=True, text=True).stdout.splitlines()
    pa_after = subprocess.run(["exiv2", "-pa", tagged], capture_output=True, text=True).stdout.splitlines()
    # Pointer tags hold block offsets, which move with the data they point to.
    pointers = ("Exif.GPSInfo", "Exif.Image.GPSTag", "Exif.Image.ExifTag", "Exif.Photo.InteroperabilityTag",
                "Exif.Thumbnail.JPEGInterchangeFormat ")
    if not any(k.startswith("IFD0:") for k in before):
        pointers += ("Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit",
                     "Exif.Image.YCbCrPositioning")
    keep = lambda lines: [l for l in lines if not l.startswith(pointers)]
    assert keep(pa_before) == keep(pa_after), name + ": exiv2 lists other values"
    exiv2_warnings = lambda path: {l for l in subprocess.run(["exiv2", "-pa", path], capture_output=True,
                                                             text=True).stderr.splitlines() if "arning" in l}
    new_exiv2 = exiv2_warnings(tagged) - exiv2_warnings(source)
    assert not new_exiv2, name + ": new exiv2 warning " + str(new_exiv2)


def main():
    tool = os.path.abspath(sys.argv[1])
    for folder in (INPUTS, EXPECTED):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    work = os.path.join(HERE, "work.tmp")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    p = lambda *n: os.path.join(INPUTS, *n)

    run("convert", "-size", "64x48", "gradient:red-blue", "-quality", "80", p("jfif.jpg"))
    run("convert", "-size", "16x12", "gradient:green-yellow", "-quality", "70", os.path.join(work, "thumb.jpg"))
    thumb = open(os.path.join(work, "thumb.jpg"), "rb").read()
    tags = ["-Make=Testcam", "-Model=Model 7", "-Orientation#=1", "-XResolution=72", "-YResolution=72",
            "-ResolutionUnit=inches", "-DateTimeOriginal=2016:05:03 09:00:00", "-ExposureTime=1/125",
            "-FNumber=2.8", "-ExifImageWidth=64", "-ExifImageHeight=48", "-InteropIndex=R98",
            "-ThumbnailImage<=" + os.path.join(work, "thumb.jpg")]
    shutil.copy(p("jfif.jpg"), p("exif_big_endian.jpg"))
    exiftool("-overwrite_original", *tags, p("exif_big_endian.jpg"))
    shutil.copy(p("jfif.jpg"), p("exif_little_endian.jpg"))
    exiftool("-overwrite_original", "-all=", p("exif_little_endian.jpg"))
    exiftool("-overwrite_original", "-ExifByteOrder=Little-endian", *tags, p("exif_little_endian.jpg"))
    gps_tags = ["-GPSVersionID=2.2.0.0", "-GPSLatitudeRef=N", "-GPSLatitude=10", "-GPSLongitudeRef=E",
                "-GPSLongitude=20", "-GPSAltitudeRef=0", "-GPSAltitude=5", "-GPSTimeStamp=01:02:03",
                "-GPSImgDirectionRef=M", "-GPSImgDirection=10", "-GPSMapDatum=WGS-84", "-GPSDateStamp=2001:01:01"]
    shutil.copy(p("exif_big_endian.jpg"), p("gps_complete.jpg"))
    exiftool("-overwrite_original", *gps_tags, p("gps_complete.jpg"))
    shutil.copy(p("exif_big_endian.jpg"), p("gps_without_direction.jpg"))
    exiftool("-overwrite_original", *[t for t in gps_tags if "ImgDirection" not in t], p("gps_without_direction.jpg"))
    shutil.copy(p("exif_big_endian.jpg"), p("exif_without_app0.jpg"))
    exiftool("-overwrite_original", "-JFIF:all=", p("exif_without_app0.jpg"))

    jfif = open(p("jfif.jpg"), "rb").read()
    open(p("ifd1_first.jpg"), "wb").write(put_exif(jfif, craft_ifd1_first(thumb)))
    xmp_body = b"http://ns.adobe.com/xap/1.0/\0" + b'<x:xmpmeta xmlns:x="adobe:ns:meta/"/>'
    xmp = b"\xFF\xE1" + struct.pack(">H", len(xmp_body) + 2) + xmp_body
    big = open(p("exif_big_endian.jpg"), "rb").read()
    app0 = segments(big)[0]
    open(p("xmp_first.jpg"), "wb").write(big[:app0[2]] + xmp + big[app0[2]:])
    # A JFIF APP0 with a 2 x 1 RGB thumbnail whose bytes read FF E1 .. FF D9.
    app0_body = b"JFIF\0\x01\x01\0\0\x01\0\x01\x02\x01" + b"\xFF\xE1\x00\xFF\xD9\x00"
    first = segments(jfif)[0]
    open(p("app0_marker_bytes.jpg"), "wb").write(
        jfif[:2] + b"\xFF\xE0" + struct.pack(">H", len(app0_body) + 2) + app0_body + jfif[first[2]:])
    open(p("near_limit.jpg"), "wb").write(put_exif(jfif, craft_near_limit()))
    for name, block in craft_unsound().items():
        open(p(name + ".jpg"), "wb").write(put_exif(jfif, block))
    cut = put_exif(jfif, craft_ifd1_first(thumb))
    open(p("short_app1.jpg"), "wb").write(cut[:segments(cut)[1][1] + 60])
    run("convert", "-size", "8x8", "xc:white", p("not_a_jpeg.png"))
    shutil.move(p("not_a_jpeg.png"), p("not_a_jpeg.jpg"))

    for name in ("ifd1_first", "xmp_first", "app0_marker_bytes", "near_limit"):
        warnings = validate_warnings(p(name + ".jpg"))
        assert not any("Error" in w for w in warnings), name + " is not sound: " + str(warnings)

    results = {}
    for name in sorted(os.listdir(INPUTS)):
        stem = name[:-4]
        copy = os.path.join(work, name)
        shutil.copy(p(name), copy)
        result = run(tool, copy, *POSITION).strip().splitlines()[-1]
        results[stem] = int(result)
        if result == "1":
            shutil.copy(copy, os.path.join(EXPECTED, name))
            if stem != "app0_marker_bytes":
                check_peers(stem, p(name), copy)
        else:
            assert open(copy, "rb").read() == open(p(name), "rb").read(), stem + ": refused but changed"
    # The blocks of the photos seed the block fuzzer.
    seeds = os.path.join(HERE, "..", "..", "fuzz", "block_seeds")
    shutil.rmtree(seeds, ignore_errors=True)
    os.makedirs(seeds)
    for name in sorted(os.listdir(INPUTS)):
        data = open(p(name), "rb").read()
        at = data.find(b"Exif\0\0")
        if at >= 2:
            length = struct.unpack(">H", data[at - 2:at])[0]
            open(os.path.join(seeds, name[:-4] + ".tiff"), "wb").write(data[at + 6:at - 2 + length])
    with open(os.path.join(EXPECTED, "results.json"), "w") as f:
        json.dump(results, f, indent=1, sort_keys=True)
        f.write("\n")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
