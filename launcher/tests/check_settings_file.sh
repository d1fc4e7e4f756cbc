#!/bin/sh
# The settings file as `file` and `iconv` see it: UTF-16LE text with CR LF, and after conversion the
# text tests/make_settings_files.py builds from the format's line list.
#   check_settings_file.sh WRITTEN_FILE EXPECTED_TEXT
set -eu
kind=$(file -b "$1")
[ "$kind" = "Unicode text, UTF-16, little-endian text, with CRLF line terminators" ] || { echo "file says: $kind"; exit 1; }
iconv -f UTF-16 -t UTF-8 "$1" | cmp - "$2"
