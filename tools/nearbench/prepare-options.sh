#!/bin/bash
# Prepares the options benchmark's data under build/bench-data: the questions
# bench/options_bench.cpp asks for, each drawn with its four options as one
# picture and read by tesseract as a block. The questions come from the
# near-match benchmark's banks, so prepare.sh runs first (it makes the
# real-text bank). A second run reads no picture again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
data="$here/build/bench-data"
bench="$here/build/bench/bench/options_bench"
mkdir -p "$data"
"$bench" --ocr-requests "$data/ocr-block-requests.tsv"
python3 "$here/tools/nearbench/read_lines.py" --block "$data/ocr-block-requests.tsv" "$data/ocr-block-readings.tsv"
