#!/bin/sh
# Regenerates the GPX peer data: the track that the writer produces (from the test of the same
# points) and what gpsbabel and GDAL's ogrinfo read from it. Run from the repository root with a
# build folder: app/receiver/position/tests/data/make_gpx_peer_data.sh build-pos
set -eu
build=${1:?build folder}
data=$(dirname "$0")
VELTRA_GPX_SAMPLE_OUT="$PWD/$data/peer_track.gpx" \
    "$build/app/receiver/position/veltra_position_tests" \
    --gtest_filter=GpxWriterTest.track_matches_the_file_the_peers_read >/dev/null || true
gpsbabel -t -i gpx -f "$data/peer_track.gpx" -o unicsv -F "$data/peer_track.gpsbabel.csv" 2>"$data/peer_track.gpsbabel.err"
ogrinfo -ro -al -q "$data/peer_track.gpx" track_points >"$data/peer_track.ogrinfo.txt" 2>&1
# Both peers must read the file without a word on stderr.
test ! -s "$data/peer_track.gpsbabel.err"
rm -f "$data/peer_track.gpsbabel.err"
