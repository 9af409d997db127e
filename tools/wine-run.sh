#!/bin/sh
# Runs a Windows program under 64-bit Wine with the project's own prefix
# (CTest's emulator for the win64 build). The prefix lives in the build tree.
here=$(cd "$(dirname "$0")/.." && pwd)
# YZ_DPI (say 144) selects a prefix of its own set to that many dots per inch.
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix${YZ_DPI:+-${YZ_DPI}dpi}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# A GoogleTest program keeps this file while its tests run: left behind, it
# tells that the program ended before its tests did (a code tested that ends
# the process would otherwise pass with exit code 0). Other programs ignore it.
premature=$(mktemp -u /tmp/yz-premature-exit.XXXXXX)
export TEST_PREMATURE_EXIT_FILE="$premature"
/usr/lib/wine/wine64 "$@"
status=$?
if [ -e "$premature" ]; then
  rm -f "$premature"
  echo "wine-run: $1 ended before its tests finished" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit $status
