#!/bin/bash
# Runs every benchmark and prints its figures: the native Google Benchmark
# programs, then the window's latency under Wine. The near-match and options
# benchmarks' data (a real-text bank, lines and blocks read by an OCR engine)
# is prepared first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
echo "== near-match data (build/bench-data)"
"$here/tools/nearbench/prepare.sh"
echo "== options data: questions drawn with their options, read as blocks (build/bench-data)"
"$here/tools/nearbench/prepare-options.sh"
for bin in "$here"/build/bench/bench/*_bench; do
  echo "== $(basename "$bin")"
  "$bin" --benchmark_counters_tabular=true
done
echo "== main_window_latency (win64 under Wine)"
"$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/main_window_latency.exe" | tr -d '\r'
echo "== ocr_latency (win64 under Wine)"
"$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/ocr_latency.exe" | tr -d '\r'
echo "== capture_latency (win64 under Wine, on a 1920x1080 screen)"
YZ_SCREEN=1920x1080x24 "$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/capture_latency.exe" | tr -d '\r'
echo "== local_ocr_latency (win64 under Wine)"
"$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/local_ocr_latency.exe" | tr -d '\r'
echo "== local_ocr_home_latency (win64 under Wine): Home to results with the local engine, no keys"
"$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/local_ocr_home_latency.exe" | tr -d '\r'
echo "== auto_read_latency (win64 under Wine): 自动识别 over question panels drawn one after another"
"$here/tools/with-display.sh" "$here/tools/wine-run.sh" "$here/build/win64/bench/auto_read_latency.exe" | tr -d '\r'
echo "== the near-match benchmark's drawn lines read by the tool's local engine (build/bench-data-local), 100,000-entry banks"
"$here/tools/nearbench/prepare-local.sh"
YZ_NEAR_QUICK=1 YZ_BENCH_DATA="$here/build/bench-data-local" "$here/build/bench/bench/near_match_bench" |
  grep -E '^== near|^query|^OCR (first|middle) line|^  (read right|misread) |^target|^OCR-read lines right first'
echo "== exe sizes: the tool (carries the model) and local_ocr_latency (the engine and the model); win32 ships, within 12 MB"
for arch in win32 win64; do
  for exe in "$here/build/$arch/src/yanzhou.exe" "$here/build/$arch/bench/local_ocr_latency.exe"; do
    if [ -f "$exe" ]; then
      stat -c '%s %n' "$exe" | awk -v arch=$arch '{ printf "  %s  %6.2f MB  %s\n", arch, $1 / 1048576, $2 }'
    else
      echo "  $arch  not built: $exe"
    fi
  done
done
