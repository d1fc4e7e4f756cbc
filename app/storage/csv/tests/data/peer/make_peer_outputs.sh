#!/usr/bin/env bash
# Makes the GDAL outputs the CSV peer tests compare with (needs gdal-bin):
#   survey_job.csv          our survey job, as the peer test writes it (the test checks it stays so)
#   survey_job.ogrinfo.txt  ogrinfo's reading of it without its coordinate-system line
#   gdal_points.csv         ogr2ogr's CSV of points.geojson, which the GIS storage must open
# Usage: make_peer_outputs.sh BUILD_DIR   (a build with veltra_csv_tests built)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

VELTRA_PEER_OUT="$work" "$build/app/storage/csv/veltra_csv_tests" --gtest_filter='CsvPeer.survey_job_is_written_as_committed' >/dev/null || true
cp "$work/survey_job.csv" "$here/survey_job.csv"

# ogrinfo sees a CSV without the WKT line; the name of the copy shows in its output.
tail -n +2 "$here/survey_job.csv" > "$work/survey_job.csv"
(cd "$work" && ogrinfo -al -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo Z_POSSIBLE_NAMES=Z survey_job.csv) \
    > "$here/survey_job.ogrinfo.txt"

rm -f "$here/gdal_points.csv"
ogr2ogr -f CSV -lco GEOMETRY=AS_XYZ -lco STRING_QUOTING=IF_NEEDED "$here/gdal_points.csv" "$here/points.geojson"
ogrinfo --version > "$here/gdal_version.txt"
