#!/usr/bin/python3
"""Writes the seed corpora of the voice-base and WAV-reader fuzzers from an English voice base made by
tools/voicebase/make_voice_base.sh:
    make_voice_seeds.py "<device root>/Program Files/TTSBase"
Voice base (index, then base): the real index with the first pieces of the base, the index alone, an
index cut short, and a base whose headers are garbled. WAV reader: the shortest real piece, cut inside
its header and inside its samples, with its format tag, bits and data size garbled, and with an extra
chunk before the data."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
folder = sys.argv[1]
index = open(os.path.join(folder, "EnglishTTSBaseIndex.dat"), "rb").read()
base = open(os.path.join(folder, "EnglishTTSBase.dat"), "rb").read()
entries = list(struct.iter_unpack("<II", index))
# The first three pieces whole, so most entries pass the end of this base.
head = base[:entries[3][0]]


def garble(data, at, value):
    return data[:at] + value + data[at + len(value):]


def write(corpus, name, data):
    out = os.path.join(here, "..", "..", "..", "platform", "sound", "fuzz", "corpus", "wav") \
        if corpus == "wav" else os.path.join(here, "corpus", corpus)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


write("voicebase", "three_pieces.bin", index + head)
write("voicebase", "index_only.bin", index)
write("voicebase", "index_short.bin", index[:500])
second = entries[1][0]
write("voicebase", "garbled_headers.bin", index + garble(garble(head, 20, b"\x03\x00"), second + 4, b"\xff\xff\xff\x7f"))

shortest = min(range(136), key=lambda n: entries[n][1])
offset, length = entries[shortest]
piece = base[offset:offset + length][:8044]  # a few thousand samples are enough
piece = garble(garble(piece, 4, struct.pack("<I", len(piece) - 8)), 40, struct.pack("<I", len(piece) - 44))
write("wav", "piece.wav", piece)
write("wav", "cut_in_header.wav", piece[:30])
write("wav", "cut_in_samples.wav", piece[:101])
write("wav", "float_tag.wav", garble(piece, 20, b"\x03\x00"))
write("wav", "bits_24.wav", garble(piece, 34, b"\x18\x00"))
write("wav", "data_too_long.wav", garble(piece, 40, b"\xff\xff\xff\xff"))
write("wav", "list_chunk.wav", piece[:36] + b"LIST\x03\x00\x00\x00abc\x00" + piece[36:])
