#!/usr/bin/env bash
# Writes the seed corpus of the AXF job fuzz target: the test jobs, made by the sqlite3 tool from
# the committed scripts with the smallest page size, so that the seeds stay a few kilobytes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../tests/data"
out="$here/job_corpus"
mkdir -p "$out"
# make <job> <script>...: the scripts in order, then what stands on standard input.
make() {
    local name=$1; shift
    rm -f "$out/$name"
    { echo "PRAGMA page_size=512;"; for script in "$@"; do cat "$data/$script"; done; cat; } | sqlite3 -batch "$out/$name"
}
make standard.axf job.sql line_records.sql </dev/null
make refusing.axf job.sql refusing.sql </dev/null
make hostile.axf hostile.sql </dev/null
# A number of more digits than a literal keeps, and features whose coded number is empty.
make numbers.axf job.sql <<'SQL'
ALTER TABLE Trees ADD COLUMN Depth float;
UPDATE Trees SET Depth = 0.12345678901234567, Size = NULL;
SQL
