#!/bin/bash
# Reproducibility: clones the committed HEAD into two fresh folders, runs
# `make dist` in each, and compares the two SHA256SUMS byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for copy in a b; do
  git clone -q --no-hardlinks "$here" "$work/$copy"
  echo "dist-check: building $work/$copy"
  make -C "$work/$copy" --no-print-directory dist >"$work/$copy.log" 2>&1 || { tail -30 "$work/$copy.log"; exit 1; }
done
cat "$work/a/build/dist/SHA256SUMS"
if cmp -s "$work/a/build/dist/SHA256SUMS" "$work/b/build/dist/SHA256SUMS"; then
  echo "dist-check: the two builds agree byte for byte"
else
  diff "$work/a/build/dist/SHA256SUMS" "$work/b/build/dist/SHA256SUMS" || true
  echo "dist-check: the two builds differ" >&2
  exit 1
fi
