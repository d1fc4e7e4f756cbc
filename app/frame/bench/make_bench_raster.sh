#!/usr/bin/env bash
# Makes the background of the drawing benchmark: an 8,000 x 8,000 RGB GeoTIFF of 0.5 m pixels in
# EPSG:32633 centred on the benchmark's job, with overviews, inside a device root whose program
# folder holds the raster plug-in as libtif.so:
#   make_bench_raster.sh DEVICE_ROOT PLUGIN.so
# then VELTRA_BENCH_PLUGIN_ROOT=DEVICE_ROOT VELTRA_BENCH_RASTER=bench.tif veltra_draw_benchmark
set -euo pipefail
root="${1:?device root}"
plugin="${2:?plug-in library}"
mkdir -p "$root/Program Files/Veltra Field"
cp "$plugin" "$root/Program Files/Veltra Field/libtif.so"
gdal_create -q -of GTiff -outsize 8000 8000 -bands 3 -ot Byte -burn 90 -burn 160 -burn 220 \
    -a_srs EPSG:32633 -a_ullr 498000 5102000 502000 5098000 -co TILED=YES "$root/bench.tif"
gdaladdo -q -r nearest "$root/bench.tif" 2 4 8 16 32
