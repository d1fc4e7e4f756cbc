#!/bin/sh
# The plug-in exports both entry points by name (the host maps ordinals 240 and 241 to them).
set -eu
symbols=$(nm -D --defined-only "$1")
for name in InitializePanelItem PanelOptionsDlgProc; do
    echo "$symbols" | grep -qw "T $name" || { echo "missing export: $name"; exit 1; }
done
