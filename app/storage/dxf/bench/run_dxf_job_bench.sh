#!/usr/bin/env bash
# The DXF job benchmark against GDAL in one run: the Google Benchmark rows of veltra_dxf_job_benchmark
# (the peak memory of opening the job against GDAL reading the same drawing, opening the job against
# GDAL reading the drawing, one point logged into jobs of 20,000 and of ENTITIES entities, 500 points
# into a new job against GDAL writing them, an export of 10,000 points). The drawings are made with
# ezdxf into DRAWINGS when missing.
# Usage: run_dxf_job_bench.sh BUILD_DIR DRAWINGS [ENTITIES]   (ENTITIES default 200000)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
drawings="$2"
entities="${3:-200000}"
bench="$build/app/storage/dxf/bench/veltra_dxf_job_benchmark"
mkdir -p "$drawings"
drawings="$(cd "$drawings" && pwd)"
if [[ ! -f "$drawings/bench_r12.dxf" || "$(cat "$drawings/entities" 2>/dev/null)" != "$entities" ]]; then
    /usr/bin/python3 "$here/make_bench_drawings.py" "$drawings" "$entities"
    echo "$entities" > "$drawings/entities"
fi
export VELTRA_DXF_BENCH_DIR="$drawings"
"$bench" --benchmark_counters_tabular=true
