#!/usr/bin/env bash
# Writes the seed corpus of the AXF job fuzz target: the test jobs, made by the sqlite3 tool from
# the committed scripts with the smallest page size, so that the seeds stay a few kilobytes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../tests/data"
out="$here/job_corpus"
mkdir -p "$out"
make() {
    local name=$1; shift
    rm -f "$out/$name"
    { echo "PRAGMA page_size=512;"; for script in "$@"; do cat "$data/$script"; done; } | sqlite3 -batch "$out/$name"
}
make standard.axf job.sql line_records.sql
make refusing.axf job.sql refusing.sql
make hostile.axf hostile.sql
