#!/usr/bin/env bash
# A start on a freshly installed device root finds every grid the transformation library looks for:
# the grid error log "_err.err" is not even created.
#   installed_start_test.sh BUILD_FOLDER INSTALLED_DEVICE_ROOT
set -euo pipefail
build=$1
# The program runs on a copy: the installed root is shared, read only, by the tests that copy it
# while this one runs (a running program leaves its instance socket in its root).
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cp -a "$2/." "$root/"
rm -f "$root/_err.err"
QT_QPA_PLATFORM=offscreen "$build/app/frame/rudizodiv" --device-root="$root" --quit-after=2 >/dev/null 2>&1
if [[ -e "$root/_err.err" ]]; then
    echo "a start on the installed device root wrote to _err.err:"
    head -c 2000 "$root/_err.err"
    exit 1
fi
