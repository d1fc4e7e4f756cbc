#!/usr/bin/env bash
# Makes the GDAL and ezdxf readings the exchange tests compare with (needs gdal-bin and
# python3-ezdxf):
#   export_<separator>.txt, .ogrinfo.txt  our survey text export per separator, as the test writes
#                                          it, and "ogrinfo -ro -al -oo HEADERS=NO CSV:" of it
#   gdal_points.csv                        ogr2ogr's semicolon CSV of a shapefile of points.geojson
#   job_export.dxf, .ogrinfo.txt, .ezdxf.txt  our DXF export of a point, line and area job, GDAL's
#                                          and ezdxf's reading of it (ezdxf_reading.py)
# Usage: make_peer_outputs.sh BUILD_DIR   (a build with veltra_survey_text_tests and
#                                          veltra_frame_document_tests built)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

VELTRA_PEER_OUT="$work" "$build/app/forms/veltra_survey_text_tests" \
    --gtest_filter='SurveyText.gdal_reads_the_export_of_every_separator_as_the_job' >/dev/null || true
for name in comma semicolon tab space; do
    cp "$work/export_$name.txt" "$here/export_$name.txt"
    ogrinfo -ro -al -oo HEADERS=NO "CSV:$here/export_$name.txt" | sed "s|$here/||" > "$here/export_$name.ogrinfo.txt"
done

ogr2ogr -f "ESRI Shapefile" "$work/points.shp" "$here/points.geojson"
rm -f "$here/gdal_points.csv"
ogr2ogr -f CSV -lco GEOMETRY=AS_XY -lco SEPARATOR=SEMICOLON "$here/gdal_points.csv" "$work/points.shp"

VELTRA_PEER_OUT="$work" "$build/app/frame/tests/veltra_frame_document_tests" \
    --gtest_filter='Exchange.dxf_export_of_a_job_reads_in_gdal_and_ezdxf_as_the_job' >/dev/null || true
cp "$work/job_export.dxf" "$here/job_export.dxf"
ogrinfo -ro -al "$here/job_export.dxf" | sed "s|$here/||" > "$here/job_export.dxf.ogrinfo.txt"
/usr/bin/python3 "$here/ezdxf_reading.py" "$here/job_export.dxf" > "$here/job_export.dxf.ezdxf.txt"
ogrinfo --version > "$here/gdal_version.txt"
/usr/bin/python3 -c 'import ezdxf; print("ezdxf", ezdxf.__version__)' >> "$here/gdal_version.txt"
