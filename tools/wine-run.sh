#!/bin/sh
# Runs a Windows program under 64-bit Wine with the project's own prefix
# (CTest's emulator for the win64 build). The prefix lives in the build tree.
here=$(cd "$(dirname "$0")/.." && pwd)
# YZ_DPI (say 144) selects a prefix of its own set to that many dots per inch.
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix${YZ_DPI:+-${YZ_DPI}dpi}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
