#!/usr/bin/env bash
# Remakes geo_peer.txt with GeographicLib (libgeographiclib-dev); not run by the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/make_geo_peer" "$here/make_geo_peer.cpp" -lGeographicLib
cd "$here" && "$work/make_geo_peer"
