#!/usr/bin/env bash
# Takes the screenshots of view_shots.cpp on a fresh device root: the program's data, the demonstration
# background map without its raster (a raster background keeps the view north up), and the simulated
# receiver moving east (course 90) at 1.5 m/s, RTK fixed, linked as the internal port COM2:.
#   app/frame/bench/view_shots.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds rudizodiv's data tools, simreceiver and veltra_view_shots (a Release build).
set -euo pipefail
here=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
mkdir -p "${2:?output folder}"
out=$(cd "$2" && pwd)
root=$(mktemp -d)
sim_out=$(mktemp)
sim_pid=
cleanup() {
    [[ -n "$sim_pid" ]] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    rm -rf "$root" "$sim_out"
}
trap cleanup EXIT
"$here/data/install.sh" "$root" "$build" >/dev/null
"$here/data/demo/seed_demo.sh" "$root" >/dev/null
sed -i '/demo_ortho\.tif/d' "$root/My Documents/Map.bkg"
"$build/tools/simreceiver/simreceiver" --lat 46.0512345 --lon 14.5054321 --speed 1.5 --heading 90 --fix 5 \
    --link "$root/Devices/COM2" >"$sim_out" &
sim_pid=$!
for _ in $(seq 50); do
    [[ -s "$sim_out" ]] && break
    sleep 0.1
done
[[ -s "$sim_out" ]] || { echo "view_shots.sh: the simulated receiver did not start"; exit 1; }
QT_QPA_PLATFORM=offscreen "$build/app/frame/bench/veltra_view_shots" --device-root="$root" --out="$out"
