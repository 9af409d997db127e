#!/bin/bash
# The near-match benchmark's drawn lines read by the tool's own local engine
# (bench/local_ocr_read_lines.exe of the win64 build, under Wine) rather than
# by Debian's tesseract: build/bench-data-local holds the same banks as
# build/bench-data (linked) and its own readings, which are what the tool would
# search. Lines read before are not read again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
data="$here/build/bench-data"
local_data="$here/build/bench-data-local"
mkdir -p "$local_data"
for f in npm poetry-absent.txt poetry-bank.stamp poetry-bank.txt poetry-stats.txt; do
  ln -sfn "$data/$f" "$local_data/$f"
done
"$here/build/bench/bench/near_match_bench" --ocr-requests "$local_data/ocr-requests.tsv" >/dev/null
"$here/tools/wine-prefix.sh"
python3 "$here/tools/nearbench/read_lines.py" --local-engine "$here/build/win64/bench/local_ocr_read_lines.exe" \
  "$local_data/ocr-requests.tsv" "$local_data/ocr-readings.tsv"
