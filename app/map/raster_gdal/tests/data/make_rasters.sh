#!/usr/bin/env bash
# Makes the small rasters of the plug-in tests and GDAL's own answers for them (gdal-bin):
#   utm.tif        48 x 32 RGB GeoTIFF in EPSG:32633, 10 m pixels, origin (500000, 5100000)
#   grey.png       40 x 30 grey PNG placed by its world file grey.pgw (2 m pixels)
#   palette.png    32 x 32 palette PNG with entry 0 transparent, placed by palette.pgw
#   nodata.tif     32 x 32 grey GeoTIFF with nodata 0 in its left half
#   plain.png      20 x 10 grey PNG without any georeference (for calibrations)
#   utm_crop.rgb   gdal_translate -projwin 500100 5099900 500300 5099800 -outsize 40 20 -r nearest of
#                  utm.tif, as raw 8-bit RGB rows
#   utm_info.json  gdalinfo -json of utm.tif (corner coordinates)
#   utm_esri.prj   projinfo EPSG:32633 -o WKT1_ESRI
# Run in this folder; the outputs are committed.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A picture whose pixels all differ: red = column * 5, green = row * 7, blue = (column + row) * 3.
python3 - "$tmp" <<'PY'
import sys, struct
d = sys.argv[1]
def ppm(path, w, h, f):
    with open(path, "wb") as o:
        o.write(b"P6\n%d %d\n255\n" % (w, h))
        for y in range(h):
            for x in range(w):
                o.write(bytes(f(x, y)))
def pgm(path, w, h, f):
    with open(path, "wb") as o:
        o.write(b"P5\n%d %d\n255\n" % (w, h))
        for y in range(h):
            o.write(bytes(f(x, y) for x in range(w)))
ppm(d + "/utm.ppm", 48, 32, lambda x, y: ((x * 5) % 256, (y * 7) % 256, ((x + y) * 3) % 256))
pgm(d + "/grey.pgm", 40, 30, lambda x, y: (x * 6 + y) % 256)
pgm(d + "/pal.pgm", 32, 32, lambda x, y: (x // 8 + y // 8 * 4) % 4)
pgm(d + "/nodata.pgm", 32, 32, lambda x, y: 0 if x < 16 else 100 + y)
pgm(d + "/plain.pgm", 20, 10, lambda x, y: x * 10 + y)
PY

gdal_translate -q -of GTiff -a_srs EPSG:32633 -a_ullr 500000 5100000 500480 5099680 "$tmp/utm.ppm" utm.tif
gdal_translate -q -of PNG "$tmp/grey.pgm" grey.png
rm -f grey.png.aux.xml
printf '2\n0\n0\n-2\n1001\n1999\n' > grey.pgw
cat > "$tmp/pal.vrt" <<VRT
<VRTDataset rasterXSize="32" rasterYSize="32">
  <SRS>EPSG:32633</SRS>
  <GeoTransform>0, 1, 0, 32, 0, -1</GeoTransform>
  <VRTRasterBand dataType="Byte" band="1">
    <ColorInterp>Palette</ColorInterp>
    <ColorTable>
      <Entry c1="0" c2="0" c3="0" c4="0"/>
      <Entry c1="255" c2="0" c3="0" c4="255"/>
      <Entry c1="0" c2="255" c3="0" c4="255"/>
      <Entry c1="0" c2="0" c3="255" c4="255"/>
    </ColorTable>
    <SimpleSource><SourceFilename relativeToVRT="0">$tmp/pal.pgm</SourceFilename><SourceBand>1</SourceBand></SimpleSource>
  </VRTRasterBand>
</VRTDataset>
VRT
gdal_translate -q -of PNG "$tmp/pal.vrt" palette.png
printf '1\n0\n0\n-1\n0.5\n31.5\n' > palette.pgw
gdal_translate -q -of GTiff -a_srs EPSG:32633 -a_ullr 0 32 32 0 -a_nodata 0 "$tmp/nodata.pgm" nodata.tif
gdal_translate -q -of PNG "$tmp/plain.pgm" plain.png
rm -f ./*.aux.xml

gdal_translate -q -of ENVI -projwin 500100 5099900 500300 5099800 -outsize 40 20 -r nearest -co INTERLEAVE=BIP \
    utm.tif "$tmp/crop.raw"
cp "$tmp/crop.raw" utm_crop.rgb
gdalinfo -json utm.tif | python3 -c 'import json,sys; d=json.load(sys.stdin); print(json.dumps(d["cornerCoordinates"]))' > utm_info.json
projinfo EPSG:32633 -o WKT1_ESRI -q > utm_esri.prj
