#!/usr/bin/env bash
# A device root that cannot be used (here a folder below a plain file) ends the program with a
# message box naming it, which an unattended run answers and prints, and a failing exit code.
#   unusable_device_root_test.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/plain-file"
root="$work/plain-file/device"
QT_QPA_PLATFORM=offscreen "$program" --device-root="$root" --quit-after=1 >/dev/null 2>"$work/stderr"
code=$?
if ((code == 0)); then
    echo "the program started on an unusable device root"
    exit 1
fi
if ! grep -qF "rudizodiv: message: The device folder $root cannot be used." "$work/stderr"; then
    echo "no message box named the device root; standard error was:"
    cat "$work/stderr"
    exit 1
fi
