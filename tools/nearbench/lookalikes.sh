#!/bin/bash
# Learns the look-alike table of the near-match ranking (src/near/lookalike_table.inc)
# from tesseract's readings of lines no benchmark query is made from: the
# benchmark writes them (near_match_bench --training-requests), read_lines.py
# draws and reads them, one line at a time and, put together as panels with
# options under them (training_blocks.py), as a block; the readings are kept
# in build/bench-data-train, so a second run reads nothing again;
# lookalikes.py counts what was read as what. A maintainer's step, run after
# changing how lines are drawn; `make bench` does not run it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
data="$here/build/bench-data"
train="$here/build/bench-data-train"
lines=${1:-32000}
panels=${2:-6000}
mkdir -p "$train"
YZ_BENCH_DATA="$data" "$here/build/bench/bench/near_match_bench" --training-requests "$train/ocr-requests.tsv" "$lines"
python3 "$here/tools/nearbench/read_lines.py" "$train/ocr-requests.tsv" "$train/ocr-readings.tsv"
python3 "$here/tools/nearbench/training_blocks.py" "$train/ocr-requests.tsv" "$train/ocr-block-requests.tsv" "$panels"
python3 "$here/tools/nearbench/read_lines.py" --block "$train/ocr-block-requests.tsv" "$train/ocr-block-readings.tsv"
python3 "$here/tools/nearbench/lookalikes.py" "$train/ocr-readings.tsv" "$train/ocr-block-readings.tsv" \
  "$here/src/near/lookalike_table.inc"
