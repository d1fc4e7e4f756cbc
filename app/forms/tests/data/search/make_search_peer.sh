#!/bin/sh
# Makes the search fixture and GDAL's answers: pts.shp from pts.csv (pts.csvt gives the field
# types) with ogr2ogr, then for each criterion the feature numbers ogrinfo's SQL selects, written to
# search_peer.txt as "<name criterion>|<height criterion>|<FIDs>" ("-" for no criterion).
set -e
cd "$(dirname "$0")"
rm -f pts.shp pts.shx pts.dbf pts.prj
ogr2ogr -q -f "ESRI Shapefile" pts.shp pts.csv -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo KEEP_GEOM_COLUMNS=NO
out=search_peer.txt
echo "# name|height|FIDs, from ogrinfo -ro -q pts.shp -sql by make_search_peer.sh" > $out
for criterion in "ab|-" "-|2.5" "ab|2.5" "b|-" "-|2.50000001" "a b|-" "AB|-" "-|-" "zz|-" "-|3.75"; do
    name=${criterion%%|*}
    height=${criterion##*|}
    where=""
    [ "$name" != "-" ] && where="name ILIKE '%$name%'"
    if [ "$height" != "-" ]; then
        [ -n "$where" ] && where="$where AND "
        where="${where}height = $height"
    fi
    sql="SELECT FID FROM pts"
    [ -n "$where" ] && sql="$sql WHERE $where"
    fids=$(ogrinfo -ro -q pts.shp -sql "$sql" | sed -n 's/^  FID (Integer) = //p' | tr '\n' ' ' | sed 's/ $//')
    echo "$name|$height|$fids" >> $out
done
