#!/bin/bash
# The win64 release zip unpacked into a fresh folder outside the build tree
# and run there under Wine (tests/dist/dist_smoke_win.cpp does the checking).
# Usage: dist-smoke.sh DIST_DIR VERSION SMOKE_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dist=$1 version=$2 smoke=$3
zip="$dist/yanzhou-$version-win64.zip"
[ -f "$zip" ] || { echo "dist-smoke: no $zip (make dist makes it)"; exit 1; }
folder=$(mktemp -d /tmp/yanzhou-unpacked.XXXXXX)
trap 'rm -rf "$folder"' EXIT
# The names are GBK, as Windows' unpacker on a Chinese system reads them.
python3 - "$zip" "$folder" <<'PY'
import pathlib, sys, zipfile
archive, folder = sys.argv[1], pathlib.Path(sys.argv[2])
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        name = info.filename if info.flag_bits & 0x800 else info.filename.encode("cp437").decode("gbk")
        target = folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(z.read(info))
PY
# The licences of what the exe carries stand beside the guide.
notices="$folder/第三方软件许可.txt"
for text in "Apache License" "Version 2.0, January 2004" "Leptonica" "chi_sim.traineddata"; do
  grep -q "$text" "$notices" || { echo "dist-smoke: $notices lacks \"$text\""; exit 1; }
done
# The version check asks a port on this machine where nobody listens.
printf '\xb9\xab\xb8\xe6\xa3\xbahttp://127.0.0.1:9/thread-10870471-1-1.html*\r\n' >"$folder/jtpz.txt"
"$here/tools/wine-run.sh" "$smoke" "$(winepath -w "$folder" 2>/dev/null || echo "Z:${folder//\//\\}")" "$version" | tr -d '\r'
