#!/usr/bin/env bash
# Makes the voice bases of a device root from the tables beside this script (one line a piece, 136
# pieces: the numbers 0 to 100, the turn phrases, the fix kinds, the unit words in their three forms,
# the point, the lead-in and the directions):
#   make_voice_base.sh <device root> [English|French|German|Russian ...]   (default: all four)
# Each piece is spoken by espeak-ng and passed through sox to 22050 Hz mono 16-bit PCM with a plain
# 44-byte header; the pieces are packed into "<Lang>TTSBase.dat" with "<Lang>TTSBaseIndex.dat" (136
# little-endian pairs of offset and length) in "Program Files/TTSBase" of the device root. With
# KEEP_PIECES=<folder> the pieces are also left there as <Lang>/<n>.wav, for the checks.
# The bases are made, never committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: $0 <device root> [language ...]" >&2; exit 2; }
root=$1
shift
languages=("$@")
((${#languages[@]})) || languages=(English French German Russian)
for tool in espeak-ng sox python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

folder="$root/Program Files/TTSBase"
mkdir -p "$folder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for language in "${languages[@]}"; do
    case "$language" in
    English) voice=en ;;
    French) voice=fr ;;
    German) voice=de ;;
    Russian) voice=ru ;;
    *) echo "$0: no table for $language" >&2; exit 2 ;;
    esac
    mapfile -t texts <"$here/$language.txt"
    [[ ${#texts[@]} -eq 136 ]] || { echo "$0: $language.txt has ${#texts[@]} lines, not 136" >&2; exit 1; }
    pieces="$work/$language"
    mkdir -p "$pieces"
    for n in "${!texts[@]}"; do
        espeak-ng -v "$voice" -w "$pieces/raw.wav" -- "${texts[$n]}"
        sox "$pieces/raw.wav" -t wav -r 22050 -c 1 -b 16 -e signed-integer "$pieces/$n.wav"
    done
    rm -f "$pieces/raw.wav"
    python3 - "$pieces" "$folder" "$language" <<'PY'
import os, struct, sys
pieces, folder, language = sys.argv[1:]
base, index = bytearray(), bytearray()
for n in range(136):
    data = open(os.path.join(pieces, f"{n}.wav"), "rb").read()
    # A plain header: RIFF/WAVE, a 16-byte PCM fmt chunk, then the data chunk at 36.
    if len(data) < 44 or data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt " or data[36:40] != b"data":
        sys.exit(f"piece {n} of {language} has no plain 44-byte header")
    index += struct.pack("<II", len(base), len(data))
    base += data
for name, content in ((f"{language}TTSBase.dat", base), (f"{language}TTSBaseIndex.dat", index)):
    path = os.path.join(folder, name)
    with open(path + ".tmp", "wb") as out:
        out.write(content)
    os.replace(path + ".tmp", path)
PY
    if [[ -n "${KEEP_PIECES:-}" ]]; then
        mkdir -p "$KEEP_PIECES/$language"
        cp "$pieces"/*.wav "$KEEP_PIECES/$language/"
    fi
    echo "$language: $folder/${language}TTSBase.dat"
done
