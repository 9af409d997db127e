#!/bin/sh
# Installs what the near-match benchmark's data needs and the tool does not:
# the OCR engine that reads drawn question lines (tesseract with its
# simplified Chinese model), the fonts a game draws them in, opencc for the
# real-text bank's simplified characters, and npm, which fetches that text.
# Only for `make bench`; only what is missing, so a second run installs nothing.
set -eu
packages="tesseract-ocr tesseract-ocr-chi-sim opencc fonts-noto-cjk fonts-wqy-microhei imagemagick python3"
# npm may come with a Node.js from elsewhere; Debian's npm only when there is none.
command -v npm >/dev/null 2>&1 || packages="$packages npm"
missing=
for p in $packages; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "installing for the benchmarks:$missing"
sudo=
[ "$(id -u)" = 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
