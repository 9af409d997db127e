#!/bin/bash
# Prepares the near-match benchmark's data under build/bench-data: the
# real-text bank (npm's chinese-poetry, opencc t2s), then the question lines
# the benchmark asks for, drawn and read by tesseract. Each step keeps what an
# earlier run made: a second run reads no line again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
data="$here/build/bench-data"
bench="$here/build/bench/bench/near_match_bench"
mkdir -p "$data"
python3 "$here/tools/nearbench/poetry_bank.py" "$data"
"$bench" --ocr-requests "$data/ocr-requests.tsv"
python3 "$here/tools/nearbench/read_lines.py" "$data/ocr-requests.tsv" "$data/ocr-readings.tsv"
python3 "$here/tools/nearbench/engine_errors.py" "$data/ocr-readings.tsv"
