#!/usr/bin/env bash
# Runs Veltra Field on the simulated receiver:
#   1. installs the Debian packages that are missing (.ci/install_packages.sh);
#   2. builds the program and the simulated receiver (Release, in build/run);
#   3. prepares a device root (build/run/device, or $VELTRA_DEVICE_ROOT) and installs the program's
#      data into it (data/install.sh: only what is missing, so a second run is quick), with the voice
#      bases made by tools/voicebase/make_voice_base.sh when they are missing;
#   4. starts tools/simreceiver on a pseudo-terminal with a moving track and links the handheld's
#      internal receiver port to it: the device class 2 handheld's "COM2:", Devices/COM2 in the
#      device root (the default rover settings use the internal receiver);
#   4a. seeds the device with a demonstration background map when it has none (data/demo/seed_demo.sh);
#   5. starts tools/simsensors: the sensor board's drivers in the device root's Devices folder, the
#      unit turning slowly (the e-compass reads it when UseECompass is set);
#   6. with RUN_DEVICES=1, starts tools/simdevice four times: the rangefinder on COM4 (4800 baud), the
#      marker locator on COM5 (9600), the RD8000 on COM6 (19200) and the vLocPro on COM7 (115200), each
#      from its script, and sets the program's device port settings to them, so start-up opens them;
#   7. starts the program: in a window when a display is present ($DISPLAY or $WAYLAND_DISPLAY);
#      otherwise under Qt's offscreen platform for a few seconds (RUN_SECONDS, default 8), writing a
#      screenshot of the main window and printing its path.
# `./run.sh home` starts the home-screen host with the launcher panel on the same device root instead
# (steps 1 to 3, then the host: in a window, or offscreen with a screenshot as above).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

./.ci/install_packages.sh

build=build/run
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
mode="${1:-}"
targets=(rudizodiv simreceiver simsensors make_gr3df97a_bin veltra_raster_gdal)
[[ "${RUN_DEVICES:-0}" == 1 ]] && targets+=(simdevice)
[[ "$mode" == home ]] && targets+=(homescreen homelauncher)
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

root="${VELTRA_DEVICE_ROOT:-$here/$build/device}"
./data/install.sh "$root" "$build"

# The voice bases of spoken guidance are made on the machine (espeak-ng and sox), once: only the
# languages whose base is missing.
missing=()
for language in English French German Russian; do
    [[ -f "$root/Program Files/TTSBase/${language}TTSBase.dat" ]] || missing+=("$language")
done
((${#missing[@]} == 0)) || ./tools/voicebase/make_voice_base.sh "$root" "${missing[@]}"

# The program file as the device's shell sees it: a link to the built program, with its icon module
# beside it, so the launcher panel can start it and show its icon.
program_folder="$root/Program Files/Veltra Field"
ln -sfn "$here/$build/app/frame/rudizodiv" "$program_folder/Rudizodiv.exe"
cp -f "$here/app/frame/resources/veltra.png" "$program_folder/veltra.png"
printf 'ICON 183 "veltra.png"\n' >"$program_folder/Rudizodiv.vrc"
mkdir -p "$root/Windows/StartUp"

if [[ "$mode" == home ]]; then
    # The panel plug-in is found in the program folder by its device name, "homelauncher.dll".
    ln -sfn "$here/$build/launcher/libhomelauncher.so" "$program_folder/libhomelauncher.so"
    host="$build/platform/shell/homescreen"
    if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
        exec "$host" --device-root="$root"
    fi
    shot="$here/$build/homescreen-screenshot.png"
    rm -f "$shot"
    QT_QPA_PLATFORM=offscreen "$host" --device-root="$root" --quit-after="${RUN_SECONDS:-8}" --screenshot="$shot"
    [[ -f "$shot" ]] || { echo "run.sh: no screenshot was written"; exit 1; }
    echo "no display: the home screen after ${RUN_SECONDS:-8} s is in $shot"
    exit 0
fi

# A small background map around the simulated start: survey points, roads, plots and a GeoTIFF.
./data/demo/seed_demo.sh "$root"

port_link="$root/Devices/COM2"
sim_out="$(mktemp)"
"$build/tools/simreceiver/simreceiver" --lat 46.0512345 --lon 14.5054321 --speed 1.5 --heading 60 \
    --fix 1:2,4:3,5 --link "$port_link" >"$sim_out" &
sim_pid=$!
sensors_out="$(mktemp)"
"$build/tools/simsensors/simsensors" --root "$root" --kind 0 --rate 6 >"$sensors_out" &
sensors_pid=$!
device_pids=()
cleanup() {
    kill "$sim_pid" "$sensors_pid" "${device_pids[@]}" 2>/dev/null || true
    wait "$sim_pid" "$sensors_pid" "${device_pids[@]}" 2>/dev/null || true
    rm -f "$sim_out" "$sensors_out"
}
trap cleanup EXIT
for _ in $(seq 50); do
    [[ -s "$sim_out" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "run.sh: the simulated receiver did not start"; exit 1; }
    sleep 0.1
done
echo "simulated receiver on $(head -n1 "$sim_out"), linked as COM2: ($port_link)"
for _ in $(seq 50); do
    [[ -s "$sensors_out" ]] && break
    kill -0 "$sensors_pid" 2>/dev/null || { echo "run.sh: the simulated sensor board did not start"; exit 1; }
    sleep 0.1
done
echo "simulated sensor board: $(head -n1 "$sensors_out")"

if [[ "${RUN_DEVICES:-0}" == 1 ]]; then
    # kind, port, baud rate, baud index of the setting (the rangefinder is always read at 4800)
    devices=("trupulse COM4 4800 0" "marker COM5 9600 1" "rd8000 COM6 19200 2" "vlocpro COM7 115200 5")
    for device in "${devices[@]}"; do
        read -r kind port baud _ <<<"$device"
        "$build/tools/simdevice/simdevice" --kind "$kind" --baud "$baud" --rate 1 \
            --script "tools/simdevice/scripts/$kind.txt" --link "$root/Devices/$port" >/dev/null &
        device_pids+=($!)
    done
    for port in COM4 COM5 COM6 COM7; do
        for _ in $(seq 50); do [[ -L "$root/Devices/$port" ]] && break; sleep 0.1; done
        [[ -L "$root/Devices/$port" ]] || { echo "run.sh: the simulated device on $port did not start"; exit 1; }
    done
    tools/simdevice/set_settings.py "$root/Windows/Registry/HKCU.reg" TruPulseDevicePort=COM4 \
        MarkerLocatorDevicePort=COM5 MarkerLocatorDeviceBaudRateIndex=dword:1 \
        RD8000LocatorDevicePort=COM6 RD8000LocatorDeviceBaudRateIndex=dword:2 \
        VLocProLocatorDevicePort=COM7 VLocProLocatorDeviceBaudRateIndex=dword:5
    echo "simulated devices: rangefinder COM4:, marker locator COM5:, RD8000 COM6:, vLocPro COM7:"
fi

program="$build/app/frame/rudizodiv"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    "$program" --device-root="$root"
else
    shot="$here/$build/rudizodiv-screenshot.png"
    rm -f "$shot"
    QT_QPA_PLATFORM=offscreen "$program" --device-root="$root" --quit-after="${RUN_SECONDS:-8}" --screenshot="$shot"
    [[ -f "$shot" ]] || { echo "run.sh: no screenshot was written"; exit 1; }
    echo "no display: the main window after ${RUN_SECONDS:-8} s is in $shot"
fi
