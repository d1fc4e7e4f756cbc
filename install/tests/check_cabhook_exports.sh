#!/bin/sh
# The setup hook exports exactly its four entry points.
set -eu
got=$(nm -D --defined-only "$1" | awk '$2 == "T" || $2 == "W" || $2 == "D" || $2 == "B" { print $3 }' | sort | tr '\n' ' ')
want="Install_Exit Install_Init Uninstall_Exit Uninstall_Init "
[ "$got" = "$want" ] || { echo "exports: $got"; exit 1; }
