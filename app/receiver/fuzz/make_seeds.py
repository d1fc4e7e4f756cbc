#!/usr/bin/env python3
"""Writes the seed corpora of the SiRF and caster-table fuzz targets from the committed fixtures:
one file per SiRF message id found in the real log (its first frame), a run of the log's stream,
and the caster tables of the link fixtures from their "SOURCETABLE" line on, with CR LF."""
import pathlib

here = pathlib.Path(__file__).resolve().parent
data = here.parent / "tests" / "data"


def sirf_frames(stream):
    i = 0
    while True:
        i = stream.find(b"\xa0\xa2", i)
        if i < 0 or i + 4 > len(stream):
            return
        length = (stream[i + 2] << 8 | stream[i + 3]) & 0x7FFF
        end = i + 8 + length
        if end <= len(stream) and stream[end - 2:end] == b"\xb0\xb3":
            yield stream[i:end]
            i = end
        else:
            i += 2


def frame(payload):
    total = sum(payload) & 0x7FFF
    return (b"\xa0\xa2" + len(payload).to_bytes(2, "big") + payload + total.to_bytes(2, "big") + b"\xb0\xb3")


# The driver's replies that the log does not hold: software version (6), acknowledgement (11),
# refusal (12), OK to send (18) and navigation parameters (19, 65 bytes).
BUILT = {
    6: b"\x06" + b"GSW3.5.0_3.5.00.00-SDK-3EP2.01" + b"\x00" * 50,
    11: b"\x0b\x80",
    12: b"\x0c\x80",
    18: b"\x12\x01",
    19: b"\x13" + b"\x00" * 19 + b"\x00\x96" + b"\x00" * 5 + b"\x01" + b"\x00" * 37,
}


def main():
    log = (data / "sirf" / "sirfstarv.log").read_bytes()
    stream = b"".join(l for l in log.splitlines(keepends=True) if not l.startswith(b"#"))
    out = here / "corpus" / "sirf"
    out.mkdir(parents=True, exist_ok=True)
    seen = {}
    for f in sirf_frames(stream):
        seen.setdefault(f[4], f)
    for mid, payload in BUILT.items():
        seen.setdefault(mid, frame(payload))
    for mid, f in sorted(seen.items()):
        (out / f"mid_{mid:03d}").write_bytes(f)
    (out / "stream_head").write_bytes(stream[:4096])
    (out / "nmea_and_ack").write_bytes(b"$PZEBR,ACK*3A\r\n$GPGGA,1*00\r\n" + seen.get(41, b""))

    out = here / "corpus" / "caster_table"
    out.mkdir(parents=True, exist_ok=True)
    for name in ("ntrip_sourcetable.log", "str2str_sourcetable.txt"):
        text = (data / "links" / name).read_bytes()
        text = text[text.find(b"SOURCETABLE"):]
        text = b"\r\n".join(text.splitlines()) + b"\r\n"
        (out / pathlib.Path(name).stem).write_bytes(text)


if __name__ == "__main__":
    main()
