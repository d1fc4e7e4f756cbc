#!/usr/bin/env bash
# Makes the English voice base in a scratch device root and checks it with sox and against the
# program's own reading and playing (voicebase_tool):
#   - every piece is WAVE, 1 channel, 22050 Hz, 16-bit signed PCM, 0.1 to 3 s long, not silent;
#   - the index covers the base from its start without gap or overlap;
#   - each piece the program cuts out is byte for byte the piece the script packed;
#   - piece 103 played to ALSA's file PCM has exactly the samples sox reads from the piece.
#   check_voice_base.sh <voicebase_tool> <scratch folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
KEEP_PIECES="$scratch/pieces" "$here/make_voice_base.sh" "$scratch/root" English >/dev/null
pieces="$scratch/pieces/English"
folder="$scratch/root/Program Files/TTSBase"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

files=()
for n in $(seq 0 135); do files+=("$pieces/$n.wav"); done
# One soxi run a property over every piece, a line each.
paste <(seq 0 135) <(soxi -t "${files[@]}") <(soxi -c "${files[@]}") <(soxi -r "${files[@]}") \
    <(soxi -b "${files[@]}") <(soxi -e "${files[@]}" | tr ' ' _) <(soxi -D "${files[@]}") >"$scratch/soxi.txt"
[[ $(wc -l <"$scratch/soxi.txt") -eq 136 ]] || fail "soxi did not describe the 136 pieces"
while read -r n type channels rate bits encoding duration; do
    [[ "$type $channels $rate $bits $encoding" == "wav 1 22050 16 Signed_Integer_PCM" ]] ||
        fail "piece $n: $type $channels $rate $bits $encoding"
    awk -v d="$duration" 'BEGIN { exit !(d >= 0.1 && d <= 3) }' || fail "piece $n: $duration s"
done <"$scratch/soxi.txt"
for n in $(seq 0 135); do
    rms=$(sox "$pieces/$n.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
    awk -v r="$rms" 'BEGIN { exit !(r > 0.001) }' || fail "piece $n: RMS $rms"
done
"$tool" extract "$scratch/root" English "$scratch/cut" || fail "the pieces were not extracted"
for n in $(seq 0 135); do
    cmp -s "$scratch/cut/$n.wav" "$pieces/$n.wav" || fail "piece $n: extraction differs from the packed piece"
done

python3 - "$folder" <<'PY' || failed=1
import os, struct, sys
folder = sys.argv[1]
index = open(os.path.join(folder, "EnglishTTSBaseIndex.dat"), "rb").read()
size = os.path.getsize(os.path.join(folder, "EnglishTTSBase.dat"))
assert len(index) == 1088, len(index)
at = 0
for n, (offset, length) in enumerate(struct.iter_unpack("<II", index)):
    if offset != at or length == 0:
        sys.exit(f"FAIL: piece {n} at {offset}+{length}, expected at {at}")
    at += length
if at != size:
    sys.exit(f"FAIL: the index ends at {at}, the base at {size}")
PY

out="$scratch/alsa-out.wav"
VELTRA_SOUND_OUT="alsa:file:'$out',wav" "$tool" play "$pieces/103.wav" || fail "piece 103 did not play"
sox "$pieces/103.wav" -t s16 "$scratch/expected.raw"
sox --ignore-length "$out" -t s16 "$scratch/played.raw"
cmp -s "$scratch/expected.raw" "$scratch/played.raw" || fail "piece 103 through ALSA's file PCM differs"

((failed == 0)) && echo "voice base checks passed"
exit $failed
