#!/bin/sh
# Makes what GDAL reads from the "new" copy of a five-point layer after a Numeric field of 6 digits
# and a Text field widened to 30 were applied: reference layers written by ogr2ogr with that
# schema and the old values (the new field zero, as a cleared slot stores it), read back by
# ogrinfo -al and dbfdump. Only the schema, feature and geometry lines are kept (see Keep below),
# so paths and the coordinate system do not enter. Run from this folder; the .txt files are
# committed beside it.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    echo '{"type":"FeatureCollection","features":['
    for i in 1 2 3 4 5; do
        sep=","; [ "$i" = 5 ] && sep=""
        x=$((500000 + 10 * (i - 1))); y=$((6000000 + 20 * (i - 1)))
        echo "{\"type\":\"Feature\",\"properties\":{\"Name\":\"Tree $i\",\"Height\":$((9 + i)).5,\"Planted\":\"2024-05-0$i\",\"Count\":0},\"geometry\":{\"type\":\"Point\",\"coordinates\":[$x,$y]}}$sep"
    done
    echo ']}'
} > "$work/src.geojson"

# The schema lines ("Name: String (30.0)"), every line from the first feature on, and the field
# lines of dbfdump -h, without MIF symbol styles (not kept by our storage); the layer tests apply the same rule to what GDAL reads from our copies.
Keep() {
    awk '/^OGRFeature\(/ { features = 1 }
         (features || /^[A-Za-z0-9_ ]+: [A-Za-z]+ \([0-9]+\.[0-9]+\)$/ || /^Field [0-9]+:/) && !/^  Style = /'
}

select="SELECT CAST(Name AS character(30)) AS Name, CAST(Height AS numeric(8,2)) AS Height,
        CAST(Planted AS date) AS Planted, CAST(Count AS integer(7)) AS Count FROM src"
mkdir "$work/shp"
ogr2ogr -f "ESRI Shapefile" "$work/shp/newtrees.shp" "$work/src.geojson" -sql "$select"
ogrinfo -ro -al "$work/shp/newtrees.shp" | Keep > shp_ogrinfo.txt
dbfdump -h "$work/shp/newtrees.dbf" | Keep > shp_dbfdump.txt

# MIF integers have no width of their own; dates are stored as dates.
select_mif="SELECT CAST(Name AS character(30)) AS Name, CAST(Height AS numeric(8,2)) AS Height,
        CAST(Planted AS date) AS Planted, CAST(Count AS integer) AS Count FROM src"
mkdir "$work/mif"
ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF "$work/mif/newtrees.mif" "$work/src.geojson" -sql "$select_mif"
ogrinfo -ro -al "$work/mif/newtrees.mif" | Keep > mif_ogrinfo.txt
